// The suite as `cmake --install` lays it out: programs in bin/, data in
// share/tavo-motion/, the user's files under the XDG folders.
#include "sim/SimLine.h"
#include "support/LogDir.h"
#include "support/Process.h"
#include "support/PtyLine.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tavo;
using namespace tavo::test;
namespace fs = std::filesystem;

namespace {

// COM number under which the simulated line is registered, and which every tavoctl and TavoMOTION
// run below is pointed at.
constexpr unsigned kCom = 57;

// Lists only the direct entries of the folder, not those of its subfolders, and sorts the names so
// that failures print in a stable order.
std::vector<std::string> FilesBelow(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One install into a temporary prefix serves every test of the suite, while each test gets its own
// simulated line with two drives.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder is allocated so that it outlives single tests; only TearDownTestSuite removes
        // it, after the last test.
        s_dir = new CTempDir;
        // cmake gets the build folder and the temporary prefix, so the layout checked below is the
        // one the project's install rules produce.
        const ProcessResult r =
            RunProgramAt(TAVO_TEST_CMAKE, {"--install", TAVO_TEST_BUILD_DIR, "--prefix", Prefix()});
        // A failed install is recorded and printed here rather than asserted, so each test's SetUp
        // then fails on s_installed instead of running against a missing prefix.
        s_installed = r.exitCode == 0;
        if (!s_installed)
            std::fprintf(stderr, "cmake --install failed:\n%s%s", r.out.c_str(), r.err.c_str());
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_installed);
        UsePrivatePortsDir();
        // The two drives answer the scan below as addresses 1 and 4, and their second numbers, 30
        // and 20, show up in the scan's second column.
        line.AddDrive(1, 30);
        line.AddDrive(4, 20);
        std::string error;
        ASSERT_TRUE(line.Start(&error)) << error;
    }

    // Prefix and Home are sibling folders inside the one temporary folder; both end in a slash, so
    // relative paths are appended as they are.
    static std::string Prefix() { return s_dir->Path() + "usr/"; }
    static std::string Home() { return s_dir->Path() + "home/"; }
    // An installed program in a user's session: HOME set, no XDG variables.
    static ProcessResult Run(const std::string& program, const std::vector<std::string>& args)
    {
        // offscreen is the Qt platform plugin that needs no display, which lets the GUI programs
        // run inside the test.
        return RunProgramAt(Prefix() + "bin/" + program, args,
                            {"HOME=" + Home(), "XDG_CONFIG_HOME", "XDG_STATE_HOME", "QT_QPA_PLATFORM=offscreen"});
    }

    sim::CSimLine line{sim::SimLineConfig{kCom}};
    static inline CTempDir* s_dir = nullptr;
    static inline bool s_installed = false;
};

} // namespace

TEST_F(Installed, TheLayoutHoldsProgramsDataAndManPages)
{
    for (const char* file :
         {"bin/tavoctl", "bin/tavo-drive-sim", "share/tavo-motion/MotorDefines.ini",
          "share/tavo-motion/TavoSERVO_All_ParamDefault.ini", "share/tavo-motion/TavoSTEP_ParamDefault.ini",
          "share/man/man1/tavoctl.1.gz", "share/man/man1/tavo-drive-sim.1.gz", "share/doc/tavo-motion/copyright",
          "share/doc/tavo-motion/changelog.gz", "share/doc/tavo-motion/tavoctl-json.md",
          "share/lintian/overrides/tavo-motion"}) {
        SCOPED_TRACE(file);
        // Each path is relative to the prefix, so a file installed into the wrong folder fails
        // here.
        EXPECT_TRUE(fs::is_regular_file(Prefix() + file));
    }
    // Nothing of the data is left beside the programs.
    for (const auto& name : FilesBelow(Prefix() + "bin"))
        EXPECT_EQ(fs::path(name).extension(), "") << name;
    // gzip -dc writes the decompressed page to standard output, and that output is then checked as
    // text.
    const std::string man = RunProgramAt("/bin/gzip", {"-dc", Prefix() + "share/man/man1/tavoctl.1.gz"}).out;
    // rfind with a start of 0 only matches at the very beginning, so this checks that the page
    // opens with its title line.
    EXPECT_EQ(man.rfind(".TH TAVOCTL 1", 0), 0u) << man.substr(0, 80);
    EXPECT_NE(man.find("usage: tavoctl "), std::string::npos);
    EXPECT_NE(man.find("\n.SH EXIT STATUS\n"), std::string::npos);
    // Debian's changelog, newest entry first, names the version the programs report.
    const std::string changelog =
        RunProgramAt("/bin/gzip", {"-dc", Prefix() + "share/doc/tavo-motion/changelog.gz"}).out;
    // The version macro is pasted between two literals, so the newest entry must name exactly the
    // version the build was made with.
    EXPECT_EQ(changelog.rfind("tavo-motion (" TAVO_TEST_PROJECT_VERSION ") ", 0), 0u) << changelog.substr(0, 80);
#if TAVO_TEST_WITH_QT
    for (const char* file : {"bin/TavoMOTION", "bin/Framebench", "bin/Novaro",
                             "share/applications/io.github.tavo_motion.TavoMOTION.desktop",
                             "share/applications/io.github.tavo_motion.Framebench.desktop",
                             "share/metainfo/io.github.tavo_motion.TavoMOTION.metainfo.xml",
                             "share/icons/hicolor/scalable/apps/io.github.tavo_motion.TavoMOTION.svg",
                             "share/icons/hicolor/48x48/apps/io.github.tavo_motion.TavoMOTION.png",
                             "share/icons/hicolor/256x256/apps/io.github.tavo_motion.Framebench.png",
                             "share/tavo-motion/translations/tavomotion_ko.qm", "share/man/man1/TavoMOTION.1.gz",
                             "share/man/man1/Framebench.1.gz", "share/man/man1/Novaro.1.gz"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(fs::is_regular_file(Prefix() + file));
    }
    // Each desktop entry starts an installed program by name, with an installed icon.
    const std::string entry = ReadWholeFile(Prefix() + "share/applications/io.github.tavo_motion.TavoMOTION.desktop");
    // The newlines around each key force a whole-line match, so an Exec or Icon line that carries
    // a path or arguments fails.
    EXPECT_NE(entry.find("\nExec=TavoMOTION\n"), std::string::npos);
    EXPECT_NE(entry.find("\nIcon=io.github.tavo_motion.TavoMOTION\n"), std::string::npos);
#endif
}

TEST_F(Installed, TavoctlReadsItsDataFromShareAndLogsUnderTheStateFolder)
{
    const ProcessResult version = Run("tavoctl", {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "tavoctl " TAVO_TEST_PROJECT_VERSION "\n");

    // -p picks the port by the number the simulated line is registered under.
    const ProcessResult scan = Run("tavoctl", {"-p", std::to_string(kCom), "scan"});
    ASSERT_EQ(scan.exitCode, 0) << scan.err;
    // There is one tab-separated line per drive, in address order; the second column repeats the
    // numbers given to AddDrive in SetUp.
    EXPECT_EQ(scan.out, "1\t30\tTavo-SERVO Vima-Q-ALL\tTavo-SERVO Vima-Q-ALL (V7.0.3)\n"
                        "4\t20\tTavo-STEP Vima-Q-ST\tTavo-STEP Vima-Q-ST (V6.1.7)\n");
    EXPECT_EQ(scan.err, "") << "the default-parameter files were found in share/tavo-motion/";
    const ProcessResult get = Run("tavoctl", {"-p", std::to_string(kCom), "-s", "4", "param", "get", "1"});
    ASSERT_EQ(get.exitCode, 0) << get.err;
    // Only the leading parameter number and its tab are checked, since the value itself is the
    // drive's own.
    EXPECT_EQ(get.out.rfind("1\t", 0), 0u) << get.out;

    // Damaged answers are written to the serial log, which goes to
    // $HOME/.local/state, never beside the program.
    sim::SimFaultConfig faults;
    // A corrupt rate of 1.0 damages every answer of the selected frame type, so the read below
    // cannot get an intact answer.
    faults.corrupt = 1.0;
    faults.onlyFrameType = 0x13; // parameter reads
    line.SetFaults(faults);
    const ProcessResult damaged = Run("tavoctl", {"-p", std::to_string(kCom), "-s", "4", "param", "get", "1"});
    EXPECT_EQ(damaged.exitCode, 5) << damaged.err;
    // XDG_STATE_HOME is left unset for Run, so the logs fall back to HOME's .local/state.
    const fs::path logs = Home() + ".local/state/tavo-motion/logs";
    ASSERT_TRUE(fs::is_directory(logs)) << damaged.err;
    std::string logged;
    for (const auto& name : FilesBelow(logs)) {
        // Every file in the log folder must be a serial log; the CRC failure is looked for in all
        // of them joined, since the test does not fix which file holds it.
        EXPECT_EQ(name.rfind("Serial_Logfile_", 0), 0u) << name;
        logged += ReadWholeFile((logs / name).string());
    }
    EXPECT_NE(logged.find("CRC Failed"), std::string::npos) << logged;
    // npos means that no name in bin/ begins with the log prefix, so no log was written beside the
    // program.
    for (const auto& name : FilesBelow(Prefix() + "bin"))
        EXPECT_EQ(name.rfind("Serial_Logfile_", 0), std::string::npos) << name;
}

#if TAVO_TEST_WITH_QT
// The Qt programs' man pages are written by hand: every option a page lists
// must be one the program knows, taking a value exactly when the page says so.
// A misused known option is refused by name; an unknown one would be refused
// as unknown. The picture option ends a run that is wrongly accepted.
TEST_F(Installed, TheQtManPagesListOptionsTheProgramsKnow)
{
    // Each name is copied into a std::string so that it can be joined with the path pieces below.
    for (const std::string program : {"TavoMOTION", "Framebench"}) {
        SCOPED_TRACE(program);
        const std::string page =
            RunProgramAt("/bin/gzip", {"-dc", Prefix() + "share/man/man1/" + program + ".1.gz"}).out;
        const auto begin = page.find("\n.SH OPTIONS\n");
        ASSERT_NE(begin, std::string::npos);
        // The section runs up to the next ".SH "; when OPTIONS is the last section, find returns
        // npos and substr keeps the rest of the page.
        const std::string options = page.substr(begin, page.find("\n.SH ", begin + 1) - begin);
        int listed = 0;
        // Each ".TP" entry holds one option; at + 5 skips the five characters of "\n.TP\n" to
        // reach the option's own line.
        for (std::size_t at = options.find("\n.TP\n"); at != std::string::npos; at = options.find("\n.TP\n", at + 1)) {
            // ".BI \-\-name " VALUE"" or ".B \-\-name"
            std::string line = options.substr(at + 5, options.find('\n', at + 5) - at - 5);
            // The .BI macro marks an entry that has a value part, and .B marks one without.
            const bool takesValue = line.rfind(".BI ", 0) == 0;
            // Man source escapes each hyphen as backslash-hyphen, so ".BI \-\-name " VALUE""
            // becomes ".BI --name " VALUE"" and the "--" can then be found.
            for (std::size_t e; (e = line.find("\\-")) != std::string::npos;)
                line.replace(e, 2, "-");
            const auto nameBegin = line.find("--");
            ASSERT_NE(nameBegin, std::string::npos) << line;
            // The name ends at the first space or quote, which gives "--name" for both forms.
            const std::string name = line.substr(nameBegin, line.find_first_of(" \"", nameBegin) - nameBegin);
            SCOPED_TRACE(name);
            ++listed;
            const std::string shot = s_dir->Path() + "wrongly-accepted.png";
            // An option that needs a value is passed bare, and one that takes none is passed as
            // name=x, so a program that knows the option must refuse it by name.
            const ProcessResult r =
                RunProgramAt(Prefix() + "bin/" + program, {"--screenshot", shot, takesValue ? name : name + "=x"},
                             {"HOME=" + Home(), "LC_ALL=C", "QT_QPA_PLATFORM=offscreen"});
            EXPECT_EQ(r.exitCode, 1);
            // Exit code 1 together with this named message shows that the option parser refused
            // the option; an unknown option would be reported with other text.
            EXPECT_NE(r.err.find((takesValue ? "Missing value after '" : "Unexpected value after '") + name + "'"),
                      std::string::npos)
                << r.err;
        }
        // This guards against a page whose entries the loop never finds, which would otherwise
        // pass without a single check.
        EXPECT_GT(listed, 0);
    }
}

TEST_F(Installed, TavoMotionConnectsFromThePrefix)
{
    const std::string shot = s_dir->Path() + "main.png";
    const ProcessResult r = Run("TavoMOTION", {"--connect", std::to_string(kCom), "--screenshot", shot});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(fs::is_regular_file(shot));
    // A size above 1000 bytes shows that a real picture was drawn rather than an empty file.
    EXPECT_GT(fs::file_size(shot), 1000u);
    // Even after a full GUI session with a connection, nothing with an extension, such as a log or
    // a settings file, appears in bin/.
    for (const auto& name : FilesBelow(Prefix() + "bin"))
        EXPECT_EQ(fs::path(name).extension(), "") << name;
}
#endif
