// The folders only look down: every #include of the source tree is checked
// against the layer order, and the checker itself against a table of lines.
#include "layering/IncludeRules.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tavo::test {
namespace {

TEST(Layering, EveryIncludeOfTheTreeLooksDown)
{
    std::size_t files = 0;
    std::vector<std::string> folders;
    // TAVO_SOURCE_DIR names the real source tree. Both vectors are sorted, SourceFolders by map
    // order and the seen folders through a std::set, so they compare equal exactly when every top
    // folder had at least one file.
    const auto violations = CIncludeRules::Scan(TAVO_SOURCE_DIR, files, folders);

    // A scan that read nothing would pass; it must have seen every folder.
    EXPECT_EQ(folders, CIncludeRules::SourceFolders());
    // Together with the folder check above, this catches a scan pointed at the wrong root.
    EXPECT_GT(files, 100u);

    // All violations go into one failure message, one per line, as file:line: "include": reason.
    std::ostringstream list;
    for (const auto& v : violations)
        list << v.file << ":" << v.line << ": \"" << v.include << "\": " << v.reason << "\n";
    EXPECT_TRUE(violations.empty()) << list.str();
}

// Each row gives a file path, an include line, and whether Check should allow it. "tests/..." lies
// outside every rule folder and so is always allowed. "#  include <QObject>" still matches because
// the pattern allows spaces after '#'. The comment line passes because it does not start with '#'.
// "python/src/..." follows the python rules.
TEST(Layering, TheRulesTellDownFromUpAndSideways)
{
    struct Case {
        const char* file;
        const char* line;
        bool allowed;
    };
    const Case cases[] = {
        {"link/Rs232CB.cpp", "#include \"platform/SerialLine.h\"", true},
        {"link/Rs232CB.cpp", "#include \"protocol/FrameTypes.h\"", false},
        {"protocol/CommInterface.h", "#include \"link/Rs232CB.h\"", true},
        {"protocol/CommInterface.h", "#include \"models/BoardInterface.h\"", false},
        {"models/BoardInterface.h", "#include \"master/CommPort.h\"", false},
        {"master/CommPort.cpp", "#include \"models/BoardFactory.h\"", true},
        {"master/CommPort.cpp", "#include \"app/MainFrame.h\"", false},
        {"platform/Tick.cpp", "#include \"link/Frame.h\"", false},
        {"cli/main.cpp", "#include \"master/CommMaster.h\"", true},
        {"cli/main.cpp", "#include \"app/WindowKind.h\"", false},
        {"python/src/Module.cpp", "#include \"sim/SimLine.h\"", true},
        {"python/src/Module.cpp", "#include \"cli/CliSession.h\"", false},
        {"cli/main.cpp", "#include \"python/src/Line.h\"", false},
        {"master/CommPort.cpp", "#include \"python/src/Line.h\"", false},
        {"app/MainFrame.cpp", "#include \"cli/CliArgs.h\"", false},
        {"app/MainFrame.cpp", "#include \"sim/SimLine.h\"", false},
        {"sim/SimParams.cpp", "#include \"protocol/WireBytes.h\"", true},
        {"sim/SimParams.cpp", "#include \"models/DefaultParam.h\"", false},
        {"updater/Downloader.cpp", "#include \"link/SerialLog.h\"", true},
        {"updater/Downloader.cpp", "#include \"protocol/ReturnCodes.h\"", false},
        {"framebench/FrameComposer.cpp", "#include \"link/Crc16.h\"", true},
        {"framebench/FrameComposer.cpp", "#include \"models/IOInfo.h\"", false},
        {"framebench/FrameComposer.cpp", "#include \"updater/VersionText.h\"", false},
        // The application's layers: widgets <- kit <- views <- shell.
        {"app/views/motion/ViewMotion.cpp", "#include \"app/widgets/Lamp.h\"", true},
        {"app/views/motion/ViewMotion.cpp", "#include \"app/kit/DriveView.h\"", true},
        {"app/views/motion/ViewMotion.cpp", "#include \"app/views/pos_table/ViewPosTable.h\"", true},
        {"app/views/motion/ViewMotion.cpp", "#include \"app/shell/ChildFrame.h\"", false},
        {"app/kit/DriveView.cpp", "#include \"app/widgets/Lamp.h\"", true},
        {"app/kit/ChildView.cpp", "#include \"app/shell/ChildFrame.h\"", false},
        {"app/kit/DriveView.cpp", "#include \"app/views/motion/ViewMotion.h\"", false},
        {"app/widgets/Lamp.cpp", "#include \"app/kit/WindowKind.h\"", false},
        {"app/shell/ViewClasses.cpp", "#include \"app/views/motion/ViewMotion.h\"", true},
        {"app/shell/MainFrame.cpp", "#include \"app/kit/DriveView.h\"", true},
        {"app/main.cpp", "#include \"app/shell/MainFrame.h\"", true},
        {"app/shell/MainFrame.cpp", "#include \"master/CommPort.h\"", true},
        {"app/widgets/Lamp.cpp", "#include \"cli/CliLink.h\"", false},
        {"app/kit/DriveView.cpp", "#include \"cli/CliLink.h\"", false},
        // Qt only in the Qt programs.
        {"app/shell/MainFrame.cpp", "#include <QMainWindow>", true},
        {"updater/NovaroDlg.cpp", "#include <QtWidgets/QDialog>", true},
        {"models/BoardInterface.cpp", "#include <QString>", false},
        {"cli/main.cpp", "#include <QtCore/QCoreApplication>", false},
        {"sim/SimLine.cpp", "#  include <QObject>", false},
        {"master/CommPort.cpp", "#include \"ui_MainFrame.h\"", false},
        {"app/MainFrame.cpp", "#include \"ui_MainFrame.h\"", true},
        // Other lines and files.
        {"protocol/CommInterface.cpp", "#include <mutex>", true},
        {"protocol/CommInterface.cpp", "#include \"CommInterface.h\"", true},
        {"protocol/CommInterface.cpp", "#include \"../models/IOInfo.h\"", false},
        {"protocol/CommInterface.cpp", "#include \"vendor/thing.h\"", false},
        {"protocol/CommInterface.cpp", "// #include-free comment about models/", true},
        {"tests/models/board_status_test.cpp", "#include \"master/CommPort.h\"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.line);
        // Check returns a reason only for a forbidden line, so an empty result means allowed.
        EXPECT_EQ(!CIncludeRules::Check(c.file, c.line).has_value(), c.allowed);
    }
}

// An application file deeper than its layer still resolves to the layer, while files directly
// under app resolve to "app".
TEST(Layering, AFileBelongsToTheTopFolderOfItsPath)
{
    EXPECT_EQ(CIncludeRules::FolderOf("app/views/motion/ViewMotion.h"), "app/views");
    EXPECT_EQ(CIncludeRules::FolderOf("app/kit/DriveView.h"), "app/kit");
    EXPECT_EQ(CIncludeRules::FolderOf("app/main.cpp"), "app");
    EXPECT_EQ(CIncludeRules::FolderOf("master/CommPort.h"), "master");
    EXPECT_EQ(CIncludeRules::FolderOf("tests/app/x.cpp"), std::nullopt);
    EXPECT_EQ(CIncludeRules::FolderOf("README.md"), std::nullopt);
}

} // namespace
} // namespace tavo::test
