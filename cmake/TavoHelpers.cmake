# Shared build helpers.

# tavo_library(NAME DIR DEPS...) : one static library per source folder, its
# sources gathered from the folder so that adding a file needs no list edit.
function(tavo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# The time-out of a test program is also its cost: with no timings of an
# earlier run (a fresh clone), CTest starts the longest programs first, so that
# the parallel jobs end together instead of one long program ending alone.

# tavo_gtest(NAME LABEL SOURCES... DEPS...) : a GoogleTest executable under CTest.
function(tavo_gtest name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} tavo_private_ports tavo_testsupport GTest::gtest GTest::gmock
                                        GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT} COST ${ARG_TIMEOUT})
endfunction()

# tavo_version_record(TARGET) : embeds the product version in a section of the
# executable so that another program can read it without running it.
function(tavo_version_record target)
  set(out ${CMAKE_BINARY_DIR}/generated/${target}_version_record.cpp)
  configure_file(${CMAKE_SOURCE_DIR}/platform/VersionRecord.cpp.in ${out} @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()

# tavo_qttest(NAME SOURCES... DEPS... [LABEL l] [TIMEOUT s] [SHARDS VAR V1 V2...]) :
# a Qt Test executable under CTest, run on the offscreen platform (label gui
# unless told). With SHARDS the program runs as one test per value, NAME_V,
# with VAR=V in its environment: a program that mostly waits then overlaps
# with itself instead of being the one long test the others wait for.
function(tavo_qttest name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;DEPS;SHARDS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL gui)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} tavo_private_ports tavo_testsupport tavo_qttestsupport Qt6::Test
                                        Qt6::Widgets)
  if(TAVO_PRECOMPILE_HEADERS)
    # One test program compiles too little to pay for headers of its own.
    target_precompile_headers(${name} REUSE_FROM tavo_qttestsupport)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  set(environment "QT_QPA_PLATFORM=offscreen;MALLOC_CHECK_=3;MALLOC_PERTURB_=165")
  if(ARG_SHARDS)
    list(POP_FRONT ARG_SHARDS variable)
    foreach(value IN LISTS ARG_SHARDS)
      add_test(NAME ${name}_${value} COMMAND ${name})
      set_tests_properties(${name}_${value} PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT} COST ${ARG_TIMEOUT}
                           ENVIRONMENT "${environment};${variable}=${value}")
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT} COST ${ARG_TIMEOUT}
                         ENVIRONMENT "${environment}")
  endif()
endfunction()

# tavo_qt_precompile(TARGET) : with TAVO_PRECOMPILE_HEADERS, the Qt headers most
# sources of a Qt library include are parsed once for the whole library. Only
# scripts/test turns it on: ccache caches such compiles only when told to.
function(tavo_qt_precompile target)
  if(TAVO_PRECOMPILE_HEADERS)
    target_precompile_headers(${target} PRIVATE
      <QComboBox> <QDialog> <QGridLayout> <QHBoxLayout> <QLabel> <QLineEdit> <QMessageBox> <QPainter>
      <QPushButton> <QString> <QTimer> <QVBoxLayout> <QWidget>
      <functional> <memory> <string> <vector>)
  endif()
endfunction()
