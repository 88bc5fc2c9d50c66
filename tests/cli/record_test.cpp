// tavoctl record: the scope's capture of a simulated drive, as the scope's CSV.
#include "sim/SimLine.h"
#include "support/LogDir.h"
#include "support/Process.h"
#include "support/PtyLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace tavo;
using namespace tavo::sim;
using namespace tavo::test;

namespace {

// COM number every test here passes to tavoctl through Args; the simulated line is created under
// it, so the capture's header comment reads COM24.
constexpr unsigned kCom = 24;
// Target and speed of the move StartMove orders on slave 1. At 60000 pulses/s the 30000-pulse move
// needs 0.5 s at full speed plus acceleration, short enough to end inside the 2 s and 3 s
// captures. The tests expect the recorded top speed to equal kSpeed exactly.
constexpr std::int32_t kTarget = 30000;
constexpr std::uint32_t kSpeed = 60000;

// Header line expected for a SERVO drive, compared byte for byte. Five numeric columns (time,
// command and actual position, velocity, position error) come first, then one 0/1 column per
// status flag. The tests index rows by this order: column 2 is actual position, and columns from 5
// on are flags.
const char* const kServoColumns =
    "time_s,command_pos_pulse,actual_pos_pulse,actual_vel_pps,pos_error_pulse,Error All,H/W +Limit,H/W -Limit,"
    "S/W +Limit,S/W -Limit,Reserved bit5,Reserved bit6,Err Pos Overflow,Err Over Current,Err Over Speed,"
    "Err Pos Tracking,Err Over load,Err Over heat,Err Back EMF,Err Motor Power,Err Inposition,Emg Stop,Slow Stop,"
    "Org Returning,Inposition,Servo On,Alarm Reset,PT Stopped,Origin Sensor,Z Pulse,Org Ret OK,Motion DIR,Motioning,"
    "Motion Pause,Motion Accel,Motion Decel,Motion Constant";

// A CSV file as the scope writes it: comment lines, column line, rows.
struct Csv {
    std::vector<std::string> comments;
    std::string columns;
    std::vector<std::string> names;
    std::vector<std::vector<double>> rows;

    // Index of a column by exact name, or -1 when no column has that name; callers assert the
    // result is not negative before indexing rows with it.
    int Column(const std::string& name) const
    {
        auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : static_cast<int>(it - names.begin());
    }
};

// Splits on commas, with no quoting. std::getline drops a trailing empty field, so "a,b," gives
// two fields and an empty line gives none, which would show up as a short row in the width check.
std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string f;
    while (std::getline(in, f, ','))
        fields.push_back(f);
    return fields;
}

// Any line starting with # is a comment wherever it appears; the first other line is the column
// line, and every line after it is a row. Fields go through strtod, so a non-numeric field becomes
// 0 rather than failing. A missing file yields an empty Csv with no columns.
Csv ReadCsv(const std::string& path)
{
    Csv csv;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("#")) {
            csv.comments.push_back(line);
        } else if (csv.columns.empty()) {
            csv.columns = line;
            csv.names = Split(line);
        } else {
            std::vector<double> row;
            for (const std::string& f : Split(line))
                row.push_back(std::strtod(f.c_str(), nullptr));
            csv.rows.push_back(std::move(row));
        }
    }
    return csv;
}

// True for any path stat can reach, a folder as well as a file; used to prove that a refused run
// created nothing.
bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Sorted names in a folder, so comparing with a one-element list catches any temporary file left
// beside the capture. directory_iterator throws if the folder is missing.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Truncates and writes through a temporary stream, which is flushed and closed at the end of the
// statement, before tavoctl is started.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// Each test gets a simulated line on COM24 with two drives, a fresh folder for the capture and its
// own fault journal.
class TavoctlRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        UsePrivatePortsDir();
        // The children journal alarms into this test's journal, not the build's.
        ::setenv("TAVO_FAULT_JOURNAL", (journalDir.Path() + "journal.sqlite").c_str(), 1);
        // Slave 1 starts with its servo on so that a move is accepted; slave 2 keeps the default
        // options and serves the name checks for the other drive kind.
        SimDriveOptions servoOn;
        servoOn.servoOnAtStart = true;
        ASSERT_NE(line.AddDrive(1, 30, servoOn), nullptr);
        ASSERT_NE(line.AddDrive(2, 20), nullptr);
        std::string error;
        ASSERT_TRUE(line.Start(&error)) << error;
        // Parameters 3 and 4 of slave 1 are set to 50 before any test starts; each set must return
        // 0, and WithDrive must report that the drive exists.
        ASSERT_TRUE(line.WithDrive(1, [](CSimDrive& d) {
            EXPECT_EQ(d.SetParameter(3, 50), 0);
            EXPECT_EQ(d.SetParameter(4, 50), 0);
        }));
        // Only the path is formed here. No file exists at it until a test writes one, which the
        // usage-error test relies on.
        csv = dir.Path() + "capture.csv";
    }

    // Later tests in the same process, and their children, do not inherit this test's journal
    // path.
    void TearDown() override { ::unsetenv("TAVO_FAULT_JOURNAL"); }

    // Puts -p 24 first so every run talks to the fixture's line; the vector is taken by value and
    // returned changed.
    static std::vector<std::string> Args(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"-p", std::to_string(kCom)});
        return args;
    }

    // Runs tavoctl and, once its stderr says `cue`, does `action` (once).
    ProcessResult RunActingOn(const std::vector<std::string>& args, const std::string& cue,
                              const std::function<void()>& action)
    {
        // The watcher may be called again after the cue has appeared, so done keeps action to a
        // single run. action runs inside the watcher, while tavoctl is still running.
        bool done = false;
        return RunProgramWatching("tavoctl", Args(args), [&](const std::string& err) {
            if (!done && err.find(cue) != std::string::npos) {
                done = true;
                action();
            }
        });
    }

    void StartMove()
    {
        EXPECT_TRUE(line.WithDrive(1, [](CSimDrive& d) { EXPECT_EQ(d.MoveAbs(kTarget, kSpeed), 0); }));
    }

    // Runs tavoctl; once its stderr says `pullCue` the line is pulled, and
    // with `replug` plugged in again (new pseudo-terminal, same COM number)
    // once it says the line is lost.
    ProcessResult RunPullingTheLine(const std::vector<std::string>& args, const std::string& pullCue, bool replug)
    {
        // pulled and plugged make each fault happen once. The replug branch needs pulled, so a
        // "line lost" message before the pull cannot trigger a replug. With replug false, the line
        // stays hung up for the rest of the test.
        bool pulled = false, plugged = false;
        return RunProgramWatching("tavoctl", Args(args), [&](const std::string& err) {
            if (!pulled && err.find(pullCue) != std::string::npos) {
                pulled = true;
                line.HangUp();
            }
            if (replug && pulled && !plugged && err.find("tavoctl: line lost\n") != std::string::npos) {
                plugged = true;
                EXPECT_TRUE(line.Replug());
            }
        });
    }

    // Answers at the pace of a real line: samples come as evenly as on the wire.
    CSimLine line{SimLineConfig{.com = kCom, .lineTime = true}};
    CTempDir dir;
    CTempDir journalDir;
    std::string csv;
};

} // namespace

TEST_F(TavoctlRecord, AMoveRecordedReplacesTheFileWithTheScopesCsv)
{
    // Older content is put in place first, so the test proves that the recording replaces it
    // rather than appending to it or leaving it.
    WriteText(csv, "an older capture\n");
    // The move is a fraction of the recording, started once tavoctl samples.
    auto r = RunActingOn({"-v", "-s", "1", "record", "--seconds", "3", "--csv", csv}, "record: recording",
                         [&] { StartMove(); });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(" samples in "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("samples/s) -> " + csv + "\n"), std::string::npos) << r.out;
    // stdout carries exactly one summary line; the verbose messages go to stderr.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one line on stdout: " << r.out;

    // Exactly these three header comments are expected, in this order, so a run with no gap adds
    // no note.
    const Csv c = ReadCsv(csv);
    EXPECT_EQ(c.comments,
              (std::vector<std::string>{"# drive: COM24 slave 1", "# model: Tavo-SERVO Vima-Q-ALL", "# baud: 115200"}));
    EXPECT_EQ(c.columns, kServoColumns);
    ASSERT_GT(c.rows.size(), 20u);
    // Each row is checked for the header's width, a rising time and 0/1 flags. Columns from index
    // 5 on are the flag columns; column 3 is actual velocity, whose largest absolute value must
    // equal kSpeed.
    bool widthsMatch = true, timeRises = true, flagsAreBits = true;
    double topSpeed = 0;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        widthsMatch = widthsMatch && c.rows[i].size() == c.names.size();
        if (i > 0)
            timeRises = timeRises && c.rows[i][0] > c.rows[i - 1][0];
        for (std::size_t k = 5; k < c.rows[i].size(); ++k)
            flagsAreBits = flagsAreBits && (c.rows[i][k] == 0 || c.rows[i][k] == 1);
        topSpeed = std::max(topSpeed, std::abs(c.rows[i][3]));
    }
    EXPECT_TRUE(widthsMatch);
    EXPECT_TRUE(timeRises);
    EXPECT_TRUE(flagsAreBits);
    EXPECT_EQ(c.rows.front()[0], 0.0) << "time counts from the first sample";
    EXPECT_LE(c.rows.back()[0], 3.0);
    EXPECT_EQ(c.rows.front()[2], 0) << "the recording saw the drive standing first";
    // Column 1 is command position. It already equals 30000 in the last row, so the move ended
    // before the 3 s were up.
    EXPECT_EQ(c.rows.back()[1], kTarget);
    EXPECT_EQ(c.rows.back()[2], kTarget) << "actual position ends at the target";
    EXPECT_EQ(topSpeed, kSpeed);
    // Motioning is looked up by name, so the test does not depend on its index. It must be 1 in
    // some row and 0 in the last, which shows that the capture covers the whole move.
    const int motioning = c.Column("Motioning");
    ASSERT_GE(motioning, 0);
    EXPECT_TRUE(std::any_of(c.rows.begin(), c.rows.end(), [&](const auto& row) { return row[motioning] == 1; }));
    EXPECT_EQ(c.rows.back()[motioning], 0);
}

TEST_F(TavoctlRecord, ATriggerOnMotioningRisingKeepsATenthOfTheCaptureBeforeTheEdge)
{
    // Any spelling of the drive kind's flag name.
    auto r = RunActingOn(
        {"-v", "-s", "1", "record", "--seconds", "2", "--trigger", "MOTIONING:rise", "--timeout", "60", "--csv", csv},
        "record: armed", [&] { StartMove(); });
    // The cue "record: armed" starts the move only once tavoctl waits for the edge, so the samples
    // before the edge are pre-trigger samples of a standing drive.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The flag is reported in the drive kind's own spelling, Motioning, though it was given as
    // MOTIONING.
    EXPECT_NE(r.err.find("armed, waiting for Motioning rise"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("triggered"), std::string::npos) << r.err;

    const Csv c = ReadCsv(csv);
    ASSERT_EQ(c.columns, kServoColumns);
    const int motioning = c.Column("Motioning");
    // The first row with Motioning at 1 is the edge. at must be above 0, because a tenth of the 2
    // s capture, 0.2 s, comes before it.
    const auto edge = std::find_if(c.rows.begin(), c.rows.end(), [&](const auto& row) { return row[motioning] == 1; });
    ASSERT_NE(edge, c.rows.end());
    const auto at = static_cast<std::size_t>(edge - c.rows.begin());
    ASSERT_GT(at, 0u) << "samples before the edge";
    for (std::size_t i = 0; i < at; ++i)
        ASSERT_EQ(c.rows[i][2], 0) << "standing before the edge, row " << i;
    // The capture holds the drive's samples of [edge - 0.2 s, edge + 1.8 s]
    // and its time counts from the first of them: the edge sits at 0.2 s less
    // at most one sample's gap, the last sample at 2 s less at most two.
    double gap = 0;
    // gap is the largest interval between neighbouring samples. With samples every 10 ms, for
    // example, the edge must lie between 0.19 s and 0.2 s and the last sample between 1.98 s and 2
    // s; the 1e-6 absorbs rounding in times read back from text.
    for (std::size_t i = 1; i < c.rows.size(); ++i)
        gap = std::max(gap, c.rows[i][0] - c.rows[i - 1][0]);
    const double edgeTime = (*edge)[0];
    EXPECT_LE(edgeTime, 0.2 + 1e-6);
    EXPECT_GE(edgeTime, 0.2 - gap - 1e-6);
    EXPECT_LE(c.rows.back()[0], 2.0 + 1e-6);
    EXPECT_GE(c.rows.back()[0], 2.0 - 2 * gap - 1e-6);
    EXPECT_EQ(c.rows.back()[2], kTarget) << "the move ends within the capture";
    // Prints the share of samples before the edge for information only; nothing is asserted on it.
    std::printf("%zu of %zu samples before the edge (%.1f %%)\n", at, c.rows.size(),
                100.0 * static_cast<double>(at) / static_cast<double>(c.rows.size()));
}

TEST_F(TavoctlRecord, BadArgumentsAndUnknownFlagsAreUsageErrorsThatWriteNothing)
{
    // A path inside a folder that does not exist; the run must neither write the capture nor
    // create the folder.
    const std::string missingFolder = dir.Path() + "no-such-folder/capture.csv";
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> said; // each in the message
    };
    // Start of the SERVO flag list the error message must contain, in the header's order and
    // separated by commas.
    const std::string servoList = "its flags: Error All, H/W +Limit, H/W -Limit, S/W +Limit, S/W -Limit, "
                                  "Reserved bit5, Reserved bit6, Err Pos Overflow,";
    // Cases without -s are refused while the arguments are read. Cases with -s name a flag, which
    // can only be checked after connecting and learning the drive's kind. Both kinds must still
    // end with exit 2 and write nothing.
    const std::vector<Case> cases = {
        {{"record", "--csv", csv}, {"--seconds and --csv are needed"}},
        {{"record", "--seconds", "1"}, {"--seconds and --csv are needed"}},
        {{"record", "--seconds", "0", "--csv", csv}, {"from 0.1 to 3600, not '0'"}},
        {{"record", "--seconds", "0.05", "--csv", csv}, {"not '0.05'"}},
        {{"record", "--seconds", "3601", "--csv", csv}, {"not '3601'"}},
        {{"record", "--seconds", "-1", "--csv", csv}, {"not '-1'"}},
        {{"record", "--seconds", "1e1", "--csv", csv}, {"not '1e1'"}},
        {{"record", "--seconds", "inf", "--csv", csv}, {"not 'inf'"}},
        {{"record", "--seconds", "1", "--csv", csv, "--seconds", "2"}, {"--seconds given twice"}},
        {{"record", "--seconds", "1", "--csv", csv, "extra"}, {"unexpected argument 'extra'"}},
        {{"record", "--seconds", "1", "--csv"}, {"--csv needs a value"}},
        {{"record", "--seconds", "1", "--csv", missingFolder}, {"cannot write into the folder"}},
        {{"record", "--seconds", "1", "--csv", csv, "--trigger", "Motioning"}, {"FLAG:rise or FLAG:fall"}},
        {{"record", "--seconds", "1", "--csv", csv, "--trigger", "Motioning:up"}, {"FLAG:rise or FLAG:fall"}},
        {{"record", "--seconds", "1", "--csv", csv, "--trigger", ":rise"}, {"FLAG:rise or FLAG:fall"}},
        {{"record", "--seconds", "1", "--csv", csv, "--timeout", "1"}, {"there is none"}},
        {{"record", "--seconds", "1", "--csv", csv, "--reconnect", "0"}, {"--reconnect takes", "not '0'"}},
        {{"record", "--seconds", "1", "--reconnect", "x", "--csv", csv}, {"--reconnect takes", "not 'x'"}},
        {{"record", "--seconds", "1", "--reconnect", "--reconnect", "--csv", csv}, {"--reconnect given twice"}},
        {{"record", "--seconds", "1", "--csv", csv, "--trigger", "Motioning:rise", "--timeout", "0"},
         {"--timeout takes"}},
        // Names are checked against the drive's kind once connected; the
        // answer lists the names the kind has.
        {{"-s", "1", "record", "--seconds", "1", "--csv", csv, "--trigger", "Err Step Alarm:rise"},
         {"a Tavo-SERVO Vima-Q-ALL has no flag 'Err Step Alarm'", servoList, ", Motioning, "}},
        {{"-s", "1", "record", "--seconds", "1", "--csv", csv, "--trigger", "32:fall"}, {"no flag '32'", servoList}},
        {{"-s", "1", "record", "--seconds", "1", "--csv", csv, "--trigger", "reserved:rise"},
         {"'reserved' names several flags of a Tavo-SERVO Vima-Q-ALL: Reserved bit5, Reserved bit6; give one"}},
        {{"-s", "2", "record", "--seconds", "1", "--csv", csv, "--trigger", "Warp Drive:rise"},
         {"a Tavo-STEP Vima-Q-ST has no flag 'Warp Drive'", ", Err Step Alarm, Err Over Current, "}},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        // The joined arguments label any failure with the case that produced it.
        SCOPED_TRACE(joined);
        auto r = RunProgram("tavoctl", Args(c.args));
        EXPECT_EQ(r.exitCode, 2) << r.err;
        // rfind from position 0 is a prefix test: every message must start with "tavoctl: record:
        // ".
        EXPECT_EQ(r.err.rfind("tavoctl: record: ", 0), 0u) << r.err;
        for (const std::string& part : c.said)
            EXPECT_NE(r.err.find(part), std::string::npos) << part << "\n" << r.err;
        EXPECT_EQ(r.out, "");
        // csv never existed in this test, so a file at it could only have been created by the
        // refused run.
        EXPECT_FALSE(Exists(csv));
        EXPECT_FALSE(Exists(missingFolder));
    }
}

TEST_F(TavoctlRecord, NoEdgeWithinTheTimeoutFailsAndLeavesTheOldFile)
{
    WriteText(csv, "an older capture\n");
    // The drive stands: Motioning never rises.
    auto r = RunProgram("tavoctl", Args({"-s", "1", "record", "--seconds", "1", "--trigger", "motion_accel:rise",
                                         "--timeout", "0.5", "--csv", csv}));
    // The test expects motion_accel to select the flag Motion Accel. The drive never moves, so no
    // edge comes within the 0.5 s timeout, and the run ends with exit 5.
    EXPECT_EQ(r.exitCode, 5) << r.err;
    EXPECT_NE(r.err.find("no Motion Accel rise within 0.5 s"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // Neither the old content nor the folder changed, so no partial or temporary file was left
    // beside it.
    EXPECT_EQ(ReadWholeFile(csv), "an older capture\n");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"capture.csv"}) << "nothing left beside it";
}

TEST_F(TavoctlRecord, ADriveLostDuringTheRecordingFailsItAndLeavesTheOldFile)
{
    struct Case {
        const char* what;
        std::function<void()> fault;
        std::string said;
    };
    // Both faults must end with the same last line, which names the slave that stopped answering
    // and the file that was not written.
    const std::string said = "tavoctl: record: slave 1 stopped answering; " + csv + " not written\n";
    const std::vector<Case> cases = {
        {"the drive falls silent", [&] { EXPECT_TRUE(line.WithDrive(1, [](CSimDrive& d) { d.SetSilent(true); })); },
         said},
        // Last: the line stays dead.
        {"the line hangs up", [&] { line.HangUp(); }, said},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old file is written again each round, so each case checks its own run against it.
        WriteText(csv, "an older capture\n");
        auto r =
            RunActingOn({"-v", "-s", "1", "record", "--seconds", "600", "--csv", csv}, "record: recording", c.fault);
        // 600 s is far longer than the test, so only the fault can end the recording.
        EXPECT_EQ(r.exitCode, 5) << r.err;
        EXPECT_TRUE(r.err.ends_with(c.said)) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadWholeFile(csv), "an older capture\n");
        EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"capture.csv"});
        // Silence is turned off so that the next case starts with an answering drive.
        EXPECT_TRUE(line.WithDrive(1, [](CSimDrive& d) { d.SetSilent(false); }));
    }
}

TEST_F(TavoctlRecord, WithReconnectALostLineLeavesAGapInTheCaptureAndSaysHowLongItWas)
{
    // The line is hung up once recording starts and plugged in again when tavoctl reports it lost;
    // --reconnect 20 gives it 20 s to return, while the capture lasts 4 s.
    auto r = RunPullingTheLine({"-v", "-s", "1", "record", "--seconds", "4", "--reconnect", "20", "--csv", csv},
                               "record: recording", true);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("tavoctl: line back after "), std::string::npos) << r.err;
    const std::size_t said = r.err.find("tavoctl: record: gap: no samples from ");
    ASSERT_NE(said, std::string::npos) << r.err;

    const Csv c = ReadCsv(csv);
    // Three header comments plus the gap note, which is the fourth.
    ASSERT_EQ(c.comments.size(), 4u) << ReadWholeFile(csv);
    const std::string& note = c.comments[3];
    double from = -1, to = -1, length = -1;
    // All three numbers of the note must parse: from and to are capture times, and length is the
    // time without the line.
    ASSERT_EQ(std::sscanf(note.c_str(), "# gap: no samples from %lf s to %lf s (%lf s without the line)", &from, &to,
                          &length),
              3)
        << note;
    // substr(2) drops the leading "# ", so stderr must carry the same sentence as the file.
    EXPECT_NE(r.err.find(note.substr(2)), std::string::npos) << "stderr says what the file says\n" << r.err;
    EXPECT_GE(from, 0);
    EXPECT_LT(to, 4.0);
    EXPECT_GT(length, 0);
    // The length must agree with to minus from within 0.0006 s. For example, from 0.12 and to 1.5
    // need a length between 1.3794 and 1.3806.
    EXPECT_NEAR(to - from, length, 0.0006);
    // Samples on both sides, none invented inside, and the two around it are its ends.
    std::size_t before = 0, after = 0, inside = 0;
    double lastBefore = -1, firstAfter = -1;
    // Rows are sorted by time with a 1e-7 margin into three groups: at or before from, at or after
    // to, or strictly inside the gap.
    for (const auto& row : c.rows) {
        if (row[0] <= from + 1e-7) {
            ++before;
            lastBefore = row[0];
        } else if (row[0] >= to - 1e-7) {
            if (after++ == 0)
                firstAfter = row[0];
        } else {
            ++inside;
        }
    }
    // Pulled as the first samples came: at least the one that started the capture.
    EXPECT_GE(before, 1u);
    // More than five samples after the gap show that sampling resumed on the replugged line.
    EXPECT_GT(after, 5u);
    EXPECT_EQ(inside, 0u);
    EXPECT_NEAR(lastBefore, from, 1e-7) << "the gap starts at the last sample before it";
    EXPECT_NEAR(firstAfter, to, 1e-7) << "and ends at the first one after it";
}

TEST_F(TavoctlRecord, WithReconnectALineThatStaysAwayEndsWithExit3AndLeavesTheOldFile)
{
    WriteText(csv, "an older capture\n");
    auto r = RunPullingTheLine({"-v", "-s", "1", "record", "--seconds", "600", "--reconnect", "1", "--csv", csv},
                               "record: recording", false);
    // Without a replug the line stays away. With --reconnect 1, tavoctl gives up after 1 s and
    // ends with exit 3, not 5, and keeps the old file.
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find("tavoctl: line lost\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("did not come back within 1 s"), std::string::npos) << r.err;
    EXPECT_TRUE(r.err.ends_with("did not come back; " + csv + " not written\n")) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadWholeFile(csv), "an older capture\n");
}

TEST_F(TavoctlRecord, AnAlarmRisingAndClearingWhileRecordingIsJournaled)
{
    // Active when the recording starts, cleared while it runs.
    ASSERT_TRUE(line.WithDrive(1, [](CSimDrive& d) {
        // Command position 777 is set before the alarm, and the journal's raised entry must carry
        // it.
        d.SetCommandPos(777);
        d.RaiseAlarm();
    }));
    auto r = RunActingOn({"-v", "-s", "1", "record", "--seconds", "1", "--csv", csv}, "record: recording",
                         [&] { EXPECT_TRUE(line.WithDrive(1, [](CSimDrive& d) { d.ClearAlarm(); })); });
    // The alarm is active at the start and cleared once recording begins, so one run produces both
    // a raised and a cleared entry.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The journal is read through tavoctl itself, which inherits TAVO_FAULT_JOURNAL and so reads
    // this test's journal.
    auto journal = RunProgram("tavoctl", {"journal", "--slave", "1"});
    ASSERT_EQ(journal.exitCode, 0) << journal.err;
    // stdout has one entry per line, with fields separated by tabs; exactly two entries are
    // expected.
    std::vector<std::string> entries;
    std::istringstream in(journal.out);
    for (std::string entry; std::getline(in, entry);)
        entries.push_back(entry);
    ASSERT_EQ(entries.size(), 2u) << journal.out;
    // Newest first.
    EXPECT_NE(entries[0].find("\tCOM24\t1\tTavo-SERVO Vima-Q-ALL\tcleared\t"), std::string::npos) << entries[0];
    EXPECT_NE(entries[1].find("\tCOM24\t1\tTavo-SERVO Vima-Q-ALL\traised\t"), std::string::npos) << entries[1];
    // The raised entry names the active flags, Error All and Err Over load, and the command
    // position 777.
    EXPECT_NE(entries[1].find("\tError All, Err Over load\t777\t"), std::string::npos) << entries[1];
}
