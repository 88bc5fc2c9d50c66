# Writes a man page from a program's --help text.
#   cmake -DPROGRAM=path -DNAME=name -DSUMMARY=text -DVERSION=v "-DEXIT=0=meaning^2=meaning"
#         -DOUT=file.1 -P ManPage.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help failed (${rc})")
endif()
# roff: a backslash is written \e; a line must not start with . or '.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(REGEX REPLACE "\n$" "" help "${help}")
string(TOUPPER "${NAME}" title)
set(exit_status)
string(REPLACE "^" ";" exit_items "${EXIT}")
foreach(item IN LISTS exit_items)
  string(FIND "${item}" "=" eq)
  string(SUBSTRING "${item}" 0 ${eq} code)
  math(EXPR eq "${eq} + 1")
  string(SUBSTRING "${item}" ${eq} -1 meaning)
  string(APPEND exit_status ".TP\n.B ${code}\n${meaning}\n")
endforeach()
file(WRITE ${OUT}
".TH ${title} 1 \"\" \"${NAME} ${VERSION}\" \"Tavo-MOTION suite\"\n"
".SH NAME\n${NAME} \\- ${SUMMARY}\n"
".SH DESCRIPTION\n.nf\n${help}\n.fi\n"
".SH FILES\n"
".TP\n.I /usr/share/tavo-motion/\nthe default-parameter files and MotorDefines.ini\n"
".TP\n.I $XDG_STATE_HOME/tavo-motion/logs/\nthe daily serial logs (default ~/.local/state/tavo-motion/logs/)\n"
".SH ENVIRONMENT\n"
".TP\n.B TAVO_PORTS_DIR\nthe virtual ports folder, where tavo\\-drive\\-sim registers its lines as COM<N>; "
"if unset, $XDG_RUNTIME_DIR/tavo\\-ports or else /tmp/tavo\\-ports\\-<uid>\n"
".TP\n.B XDG_STATE_HOME\nthe state folder, below which the serial logs are kept\n"
".SH EXIT STATUS\n${exit_status}"
".SH SEE ALSO\n.BR TavoMOTION (1),\n.BR tavoctl (1),\n.BR tavo-drive-sim (1)\n")
