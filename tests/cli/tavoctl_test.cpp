/*
 * Runs the tavoctl program as a child process against simulated drives on pseudo-terminal lines
 * and checks its output, files and exit codes. The codes are 0 for success, 2 for usage errors, 3
 * when no converter is found or the line does not come back, 4 when no drive answers, and 5 when a
 * command, file or drive fails. The Tavoctl fixture starts three simulated drives on COM14 before
 * each test, and Run puts -p 14 first in every command. Tests set drive state through WithDrive
 * and read it back the same way to prove what tavoctl changed or left alone. Some tests use their
 * own lines on other COM numbers, or none at all.
 */
#include "platform/Profile.h"
#include "sim/SimLine.h"
#include "support/LogDir.h"
#include "support/Process.h"
#include "support/PtyLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using namespace tavo;
using namespace tavo::sim;
using namespace tavo::test;

namespace {

constexpr unsigned kCom = 14;

class Tavoctl : public ::testing::Test {
protected:
    void SetUp() override
    {
        UsePrivatePortsDir(); // the child inherits the folder
        // Slave 1 starts with its servo on. Slave 3 has default options, so its servo is off and
        // it refuses to move, which the refusal tests rely on.
        line.AddDrive(1, 30, servoOn);
        line.AddDrive(2, 20);
        line.AddDrive(3, 1);
        std::string error;
        ASSERT_TRUE(line.Start(&error)) << error;
    }

    // args is taken by value and -p 14 is put first, so each command talks to this fixture's line.
    ProcessResult Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"-p", std::to_string(kCom)});
        return RunProgram("tavoctl", args);
    }

    static SimDriveOptions ServoOn()
    {
        SimDriveOptions o;
        o.servoOnAtStart = true;
        return o;
    }

    // Set as a member initializer, before SetUp runs, so that AddDrive can use it.
    SimDriveOptions servoOn = ServoOn();
    CSimLine line{SimLineConfig{kCom}};
    CTempDir dir;
};

} // namespace

// Each drive answers with one tab-separated line, in slave order: slave number, the number given
// to AddDrive, the model, and the model with its version.
TEST_F(Tavoctl, ScanListsEveryDrive)
{
    auto r = Run({"scan"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1\t30\tTavo-SERVO Vima-Q-ALL\tTavo-SERVO Vima-Q-ALL (V7.0.3)\n"
                     "2\t20\tTavo-STEP Vima-Q-ST\tTavo-STEP Vima-Q-ST (V6.1.7)\n"
                     "3\t1\tTavo-SERVO Vima-Q-ST\tTavo-SERVO Vima-Q-ST (V6.3.2)\n");
}

// Three failures before any command, each with its own exit code. Nothing on COM 199 gives 3, a
// line on COM15 with no drives gives 4, and no -p at all is a usage error, 2.
TEST(TavoctlConnect, ConnectFailuresHaveTheirOwnExitCodes)
{
    UsePrivatePortsDir();
    auto none = RunProgram("tavoctl", {"-p", "199", "scan"});
    EXPECT_EQ(none.exitCode, 3);
    EXPECT_EQ(none.err, "Connection failed. Communication Converter was NOT found.\n");

    CSimLine empty{SimLineConfig{15}};
    ASSERT_TRUE(empty.Start());
    auto noDrive = RunProgram("tavoctl", {"-p", "15", "scan"});
    EXPECT_EQ(noDrive.exitCode, 4);
    EXPECT_EQ(noDrive.err, "No drive of Tavo-MOTION Vima-Q product was found.\n");

    auto noPort = RunProgram("tavoctl", {"status"});
    EXPECT_EQ(noPort.exitCode, 2);
}

// -5000 is saved, overwritten with 7, then loaded back. Both tavoctl's get and the simulated drive
// must show -5000, so the negative value survived the round trip through the file.
TEST_F(Tavoctl, ParameterRoundTripThroughAFileKeepsNegativeValues)
{
    const std::string file = dir.Path() + "servo.fpt";
    ASSERT_EQ(Run({"param", "set", "12", "-5000"}).exitCode, 0);
    auto saved = Run({"param", "save-file", file});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    // The file's Info section must name the model of slave 1.
    EXPECT_EQ(ReadProfileString(file, "Info", "Model", ""), "Tavo-SERVO Vima-Q-ALL");

    ASSERT_EQ(Run({"param", "set", "12", "7"}).exitCode, 0);
    auto loaded = Run({"param", "load-file", file});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
    auto got = Run({"param", "get", "12"});
    EXPECT_EQ(got.out, "12\t-5000\n");
    std::int32_t onDrive = 0;
    line.WithDrive(1, [&](CSimDrive& d) { onDrive = d.Params().Get(12); });
    EXPECT_EQ(onDrive, -5000);

    // A file of another model is refused and changes nothing.
    auto refused = Run({"-s", "2", "param", "load-file", file});
    // Slave 2 is a STEP drive, so the SERVO file is refused with exit 5.
    EXPECT_EQ(refused.exitCode, 5);
    EXPECT_NE(refused.err.find("is not a parameter file of a Tavo-STEP Vima-Q-ST drive"), std::string::npos)
        << refused.err;
}

TEST_F(Tavoctl, MoveWithWaitEndsAtTheTarget)
{
    auto r = Run({"-v", "move", "abs", "3000", "20000", "--wait"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // -v traces each call with its arguments and return value on stderr: COM 14, slave 1, position
    // 3000, speed 20000.
    EXPECT_NE(r.err.find("DRV_MoveSingleAxisAbsPos(14, 1, 3000, 20000); Return : 0x00"), std::string::npos) << r.err;
    // status after --wait must already show the target and the Inposition flag, so --wait returned
    // only once the move had ended.
    auto status = Run({"status"});
    ASSERT_EQ(status.exitCode, 0) << status.err;
    EXPECT_NE(status.out.find("actual_pos\t3000\n"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("\tInposition\t"), std::string::npos) << status.out;
}

TEST_F(Tavoctl, WatchWithReconnectGoesOnAcrossAPulledLine)
{
    // Pulled once watch reads statuses; plugged in again (a new pseudo-terminal
    // under the same COM number) once tavoctl says the line is lost.
    std::thread pull([this] {
        // The thread waits for at least five answers, or 20 s at most, so watch is already reading
        // statuses when the line is hung up.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (line.Counts().answers < 5 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        line.HangUp();
    });
    bool replugged = false;
    unsigned answersAtReplug = 0;
    // The watcher reads tavoctl's stderr and replugs once on "line lost", recording how many
    // answers the drive had given by then.
    auto r = RunProgramWatching("tavoctl", {"-p", std::to_string(kCom), "watch", "8", "--reconnect", "20"},
                                [&](const std::string& err) {
                                    if (!replugged && err.find("tavoctl: line lost\n") != std::string::npos) {
                                        replugged = true;
                                        answersAtReplug = line.Counts().answers;
                                        EXPECT_TRUE(line.Replug());
                                    }
                                });
    // Joined before the checks, because a joinable std::thread destroyed at scope exit terminates
    // the program.
    pull.join();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(replugged) << r.err;
    EXPECT_NE(r.err.find("tavoctl: line back after "), std::string::npos) << r.err;
    // Statuses after the gap, each the drive's answer.
    EXPECT_GE(line.Counts().answers, answersAtReplug + 5);
    // At least 40 lines on stdout, five times the 8 given to watch.
    EXPECT_GE(std::count(r.out.begin(), r.out.end(), '\n'), 5 * 8) << r.out;
}

TEST_F(Tavoctl, WatchWithReconnectEndsWithExit3WhenTheLineStaysAway)
{
    std::thread pull([this] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (line.Counts().answers < 5 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        line.HangUp();
    });
    // With no replug the hung-up line stays away, and after 1 s tavoctl ends with exit 3.
    auto r = Run({"watch", "--reconnect", "1"});
    pull.join();
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find("tavoctl: line lost\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("did not come back within 1 s"), std::string::npos) << r.err;
}

TEST_F(Tavoctl, AFailedCommandNamesItsReturnCode)
{
    // Slave 3 is a SERVO drive whose servo is off: it refuses to move.
    auto r = Run({"-s", "3", "move", "abs", "100", "1000"});
    // Exit 5, and the message names the command and a return code starting with DMP_.
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_NE(r.err.find("Command : DRV_MoveSingleAxisAbsPos Return code : DMP_"), std::string::npos) << r.err;

    // Slave 2 is a STEP drive, which has no servo, and -5 lies outside parameter 1's range; both
    // end with exit 5.
    auto noServo = Run({"-s", "2", "servo", "on"});
    EXPECT_EQ(noServo.exitCode, 5);
    EXPECT_NE(noServo.err.find("has no servo"), std::string::npos) << noServo.err;

    auto outOfRange = Run({"param", "set", "1", "-5"});
    EXPECT_EQ(outOfRange.exitCode, 5);
    EXPECT_NE(outOfRange.err.find("out of the range of parameter 1"), std::string::npos) << outOfRange.err;
}

TEST_F(Tavoctl, UsageErrorsExitWith2)
{
    // Missing values, non-numbers, unknown words and a negative count: each must exit 2 with
    // exactly one line on stderr.
    const std::vector<std::vector<std::string>> cases = {
        {"param", "set", "12"}, {"move", "abs", "x", "100"}, {"move", "sideways", "1", "1"},
        {"io", "assign", "up", "1", "2"}, {"pt", "run"}, {"watch", "-1"}, {"bogus"},
    };
    for (const auto& args : cases) {
        auto r = Run(args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

namespace {

// Runs tavoctl with its files limited to `bytes`, as on a nearly full disk.
ProcessResult RunWithFileLimit(rlim_t bytes, const std::vector<std::string>& args)
{
    // Only the soft limit changes; the hard limit is kept, so the old soft limit can be restored
    // afterwards. The limit also applies to this test process until then.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const rlimit limited{bytes, old.rlim_max};
    std::signal(SIGXFSZ, SIG_IGN); // inherited: the write fails instead of killing the program
    ::setrlimit(RLIMIT_FSIZE, &limited);
    ProcessResult r = RunProgram("tavoctl", args);
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The test process gets back its own limit and the default SIGXFSZ handling for the tests that
    // follow.
    std::signal(SIGXFSZ, SIG_DFL);
    return r;
}

} // namespace

TEST_F(Tavoctl, ASaveThatCannotBeWrittenWholeFailsAndKeepsTheOldFile)
{
    // Every item of slave 1's position table gets a distinct, long negative position (item 0
    // -1000000, item 1 -1000001, and so on), so the saved text exceeds 4096 bytes and a 4096-byte
    // limit cuts it.
    line.WithDrive(1, [](CSimDrive& d) {
        SimPosItem item;
        item.command = 3;
        item.highSpeed = 100000;
        for (std::uint16_t i = 0; i < d.PosTable().Count(); ++i) {
            item.position = -1000000 - i;
            d.PosTable().Write(i, item.ToRecord());
        }
    });
    const std::string file = dir.Path() + "table.txt";
    auto saved = Run({"pt", "save-file", file});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    const std::string whole = ReadWholeFile(file);
    ASSERT_GT(whole.size(), 4096u);

    // The arguments are given in full here, because RunWithFileLimit calls RunProgram directly,
    // without the fixture's -p.
    auto cut = RunWithFileLimit(4096, {"-p", std::to_string(kCom), "pt", "save-file", file});
    EXPECT_EQ(cut.exitCode, 5);
    EXPECT_NE(cut.err.find("tavoctl: pt save-file: cannot write " + file + ": File too large"), std::string::npos)
        << cut.err;
    // The file still holds the whole first save, so the failed save must not truncate or replace
    // it.
    EXPECT_EQ(ReadWholeFile(file), whole);

    // /dev/full is refused as not a regular file, with exit 5.
    auto full = Run({"param", "save-file", "/dev/full"});
    EXPECT_EQ(full.exitCode, 5);
    EXPECT_NE(full.err.find("not a regular file"), std::string::npos) << full.err;
}

TEST_F(Tavoctl, ARefusedLoadNamesTheLineOrTheDrivesAnswer)
{
    const std::string file = dir.Path() + "servo.fpt";
    ASSERT_EQ(Run({"param", "save-file", file}).exitCode, 0);
    std::string text = ReadWholeFile(file);
    // Cut in the middle of the last value, as a full disk once left it.
    std::ofstream(file, std::ios::binary) << text.substr(0, text.size() - 2);
    // The number of newlines is the number of the last line, which the error must name.
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    auto cut = Run({"param", "load-file", file});
    EXPECT_EQ(cut.exitCode, 5);
    EXPECT_NE(cut.err.find("tavoctl: param load-file: " + file + ": line " + std::to_string(lines) +
                           ": the file ends inside this line"),
              std::string::npos)
        << cut.err;
    // The cut is reported as a cut, not as an out-of-range value.
    EXPECT_EQ(cut.err.find("Input data is out of the range"), std::string::npos) << cut.err;

    // A whole file whose value the drive refuses: the value and the drive's answer.
    std::ofstream(file, std::ios::binary) << text;
    ASSERT_TRUE(line.WithDrive(1, [](CSimDrive& d) {
        // Every parameter gets the definition {INT_MIN, INT_MAX, 0} except parameter 5, whose
        // definition {INT_MAX, INT_MAX, INT_MAX} makes the drive refuse the saved value, as the
        // test expects.
        std::vector<CSimParams::Definition> defs(d.Params().Count(), {INT_MIN, INT_MAX, 0});
        defs[5] = {INT_MAX, INT_MAX, INT_MAX};
        d.Params().SetDefinitions(defs, true);
    }));
    auto refused = Run({"param", "load-file", file});
    EXPECT_EQ(refused.exitCode, 5);
    // The error names parameter 5 and its value, then the drive's answer after "was not set: ".
    EXPECT_NE(refused.err.find(": parameter 5 = "), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("was not set: "), std::string::npos) << refused.err;
}

// Each reason a file cannot be loaded is named as itself, before anything is
// sent; a file saved before the end mark loads with a warning.
TEST_F(Tavoctl, ALoadFileNamesWhyTheFileCannotBeRead)
{
    const std::string fpt = dir.Path() + "servo.fpt";
    const std::string txt = dir.Path() + "table.txt";
    ASSERT_EQ(Run({"param", "save-file", fpt}).exitCode, 0);
    ASSERT_EQ(Run({"pt", "save-file", txt}).exitCode, 0);
    // Parameter 12 is set to 7 after the save, so a load that reached the drive would change it;
    // every case checks that it is still 7.
    ASSERT_EQ(Run({"param", "set", "12", "7"}).exitCode, 0);
    const std::string text = ReadWholeFile(fpt);
    // After a two-byte prefix, each byte of the saved text is followed by a zero byte, the layout
    // the loader is expected to report as UTF-16.
    std::string wide = "\xFF\xFE";
    for (char c : text)
        wide += std::string{c, '\0'};
    std::ofstream(dir.Path() + "wide.fpt", std::ios::binary) << wide;
    // A folder and a named pipe carry the .fpt name, so only their kind can make the load fail.
    ASSERT_EQ(::mkdir((dir.Path() + "folder.fpt").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo((dir.Path() + "pipe.fpt").c_str(), 0600), 0);
    const std::string table = ReadWholeFile(txt);
    // The table text up to its last [End], so the rest of the file is intact.
    std::ofstream(dir.Path() + "cut.txt", std::ios::binary) << table.substr(0, table.rfind("[End]"));
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"param", "load-file", dir.Path() + "none.fpt"}, "none.fpt: the file does not exist"},
        {{"param", "load-file", dir.Path() + "folder.fpt"}, "folder.fpt: this is a folder, not a file"},
        {{"param", "load-file", dir.Path() + "wide.fpt"}, "wide.fpt: the file is in UTF-16"},
        {{"param", "load-file", dir.Path() + "pipe.fpt"}, "pipe.fpt: this is not a regular file"},
        {{"io", "load-file", dir.Path() + "pipe.fpt"}, "pipe.fpt: this is not a regular file"},
        {{"pt", "load-file", dir.Path() + "cut.txt"}, "cut.txt: the file lacks its end mark ([End]): it was cut short"},
        {{"-s", "2", "param", "load-file", fpt},
         "is not a parameter file of a Tavo-STEP Vima-Q-ST drive (it is for a "
         "Tavo-SERVO Vima-Q-ALL drive)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        auto r = Run(c.args);
        EXPECT_EQ(r.exitCode, 5);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        std::int32_t p12 = 0;
        line.WithDrive(1, [&](CSimDrive& d) { p12 = d.Params().Get(12); });
        EXPECT_EQ(p12, 7) << "nothing was loaded";
    }

    // The suite's marks taken out: a file of before, loaded with a warning.
    std::string old;
    // Rebuilds the file line by line, stopping at the line that begins with [End] and dropping
    // lines that begin with Suite=, so the result has neither mark.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start) + 1;
        const std::string l = text.substr(start, end - start);
        start = end;
        if (l.rfind("[End]", 0) == 0)
            break;
        if (l.rfind("Suite=", 0) != 0)
            old += l;
    }
    std::ofstream(dir.Path() + "old.fpt", std::ios::binary) << old;
    auto loaded = Run({"param", "load-file", dir.Path() + "old.fpt"});
    // Such a file loads with exit 0 and a warning that it was not saved by Tavo-MOTION.
    EXPECT_EQ(loaded.exitCode, 0) << loaded.err;
    EXPECT_NE(loaded.err.find("warning: " + dir.Path() + "old.fpt was not saved by Tavo-MOTION"), std::string::npos)
        << loaded.err;
}

TEST(TavoctlNumbers, OutOfRangeNumbersAreRefusedBeforeTheLineIsOpened)
{
    // COM 198 has nothing behind it: a number that got as far as connecting
    // would end with exit code 3, not 2.
    UsePrivatePortsDir();
    // Each case goes out with -p 198, so exit 2 and a single stderr line prove the value was
    // refused before connecting. 2147483648 and -2147483649 lie just outside the signed 32-bit
    // range, and 4294967296 just outside the unsigned one.
    const std::vector<std::vector<std::string>> cases = {
        {"pt", "run", "4294967296"}, // once cut to item 0
        {"pt", "run", "512"},        // beyond the largest table of any model
        {"pt", "clear", "4294967297"},
        {"-b", "4295082496", "scan"}, // once cut to 115200
        {"-b", "-115200", "scan"},
        {"watch", "9223372037"},           // once overflowed when made a duration
        {"watch", "99999999999999999999"}, // beyond 64 bits
        {"param", "get", "1", "256"},
        {"param", "set", "256", "1"},
        {"param", "set", "4294967297", "1"},
        {"param", "set", "1", "2147483648"},
        {"param", "set", "1", "-2147483649"},
        {"move", "abs", "2147483648", "100"},
        {"move", "inc", "1", "4294967296"},
        {"io", "set", "in", "4294967296", "0"},
        {"jog", "+", "100", "3601"},
        {"-s", "16", "status"},
        {"-p", "256", "status"},
        {"param", "set", "0x0x10", "1"}, // once read as 16
        {"param", "get", "0x 10"},
        {"param", "set", "1", "0x-5"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> full = {"-p", "198"};
        full.insert(full.end(), args.begin(), args.end());
        // Cases that give their own -p are run as they are, so -p 256 is not preceded by -p 198.
        if (args[0] == "-p")
            full = args;
        auto r = RunProgram("tavoctl", full);
        std::string shown;
        for (const auto& a : args)
            shown += a + " ";
        EXPECT_EQ(r.exitCode, 2) << shown << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << r.err;
    }
    // In range, the same commands get as far as the line.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"pt", "run", "511"},
                                                std::vector<std::string>{"-b", "9600", "scan"},
                                                std::vector<std::string>{"param", "set", "255", "-2147483648"}}) {
        std::vector<std::string> full = {"-p", "198"};
        full.insert(full.end(), args.begin(), args.end());
        // In range, the same commands reach the connect and fail there with exit 3: item 511, 9600
        // baud, and the smallest 32-bit value for parameter 255.
        EXPECT_EQ(RunProgram("tavoctl", full).exitCode, 3) << args[0];
    }
}

TEST(TavoctlLine, ANamedDriveIsAskedAloneAndALostLineIsNamed)
{
    UsePrivatePortsDir();
    // How many answers a connect to slave 1 alone takes.
    unsigned connectAnswers = 0;
    {
        // This line, on COM16, counts how many answers a connect and scan of slave 1 take; it is
        // destroyed at the end of the block, before the second line starts.
        CSimLine line{SimLineConfig{16}};
        line.AddDrive(1, 30);
        line.AddDrive(2, 20);
        ASSERT_TRUE(line.Start());
        auto r = RunProgram("tavoctl", {"-p", "16", "-s", "1", "scan"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "1\t30\tTavo-SERVO Vima-Q-ALL\tTavo-SERVO Vima-Q-ALL (V7.0.3)\n")
            << "only the named drive is asked";
        connectAnswers = line.Counts().answers;
        EXPECT_EQ(line.Counts().unaddressed, 0u) << "no other slave was addressed";
    }
    // The plug is pulled right after the connect: the status read finds the line gone.
    SimLineConfig config{17};
    // The second line, on COM17, hangs up after that many answers, so status connects and then
    // finds the line gone on its first read.
    config.hangUpAfter = connectAnswers;
    CSimLine line{config};
    line.AddDrive(1, 30);
    ASSERT_TRUE(line.Start());
    auto r = RunProgram("tavoctl", {"-p", "17", "-s", "1", "status"});
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_NE(r.err.find("tavoctl: status: the line to COM17 was lost"), std::string::npos) << r.err;
    // The lost line is named as such and not reported as a 0x05 return code.
    EXPECT_EQ(r.err.find("returned 0x05"), std::string::npos) << r.err;
}

TEST_F(Tavoctl, ADrivesRefusalIsNamedAsSuch)
{
    // Slave 3 is a SERVO drive whose servo is off: it refuses to move.
    auto r = Run({"-s", "3", "move", "abs", "100", "1000"});
    EXPECT_EQ(r.exitCode, 5);
    // The move refused by slave 3 is reported as the drive's refusal, with exit 5.
    EXPECT_NE(r.err.find("tavoctl: move abs: the drive refused the command: "), std::string::npos) << r.err;
}
