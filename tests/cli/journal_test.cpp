// tavoctl watch journals the alarm it sees; tavoctl journal prints and filters it.
#include "sim/SimLine.h"
#include "support/LogDir.h"
#include "support/Process.h"
#include "support/PtyLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace tavo;
using namespace tavo::test;

namespace {

// Port number given to tavoctl with -p, and the one the simulated line listens on.
constexpr unsigned kCom = 22;

std::string FirstLineOf(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    // getline strips only '\n', so a CRLF file's first line keeps its '\r'.
    std::getline(in, line);
    return line;
}

} // namespace

TEST(TavoctlJournal, WatchJournalsTheAlarmAndJournalPrintsAndFiltersIt)
{
    UsePrivatePortsDir();
    CTempDir dir;
    // The children write into a journal of this test, not the build's.
    ::setenv("TAVO_FAULT_JOURNAL", (dir.Path() + "journal.sqlite").c_str(), 1);
    sim::CSimLine line{sim::SimLineConfig{kCom}};
    line.AddDrive(1, 1);
    line.AddDrive(2, 30);
    ASSERT_TRUE(line.Start());
    std::uint32_t axis = 0;
    // Slave 2 gets command position 12345 and actual position 12340 before its alarm, and both
    // values must show up in the entry.
    ASSERT_TRUE(line.WithDrive(2, [&](sim::CSimDrive& d) {
        d.SetCommandPos(12345);
        d.SetActualPos(12340);
        d.RaiseAlarm();
        // The axis status is captured after the alarm, so it holds the value the journal should
        // store.
        axis = d.Status().axis;
    }));

    auto watched = RunProgram("tavoctl", {"-p", std::to_string(kCom), "-s", "2", "watch", "1"});
    ASSERT_EQ(watched.exitCode, 0) << watched.err;
    EXPECT_NE(watched.out.find("Error All"), std::string::npos) << watched.out;
    // Slave 1 has no alarm, so watching it must add no entry.
    ASSERT_EQ(RunProgram("tavoctl", {"-p", std::to_string(kCom), "-s", "1", "watch", "1"}).exitCode, 0);

    auto all = RunProgram("tavoctl", {"journal"});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    char status[16];
    // Formatted as 0x followed by eight uppercase hex digits, the form the journal prints.
    std::snprintf(status, sizeof status, "0x%08X", axis);
    // The entry's fields after its time: port, slave, model, event, status, alarm names, then
    // command pos 12345, actual pos 12340 and 0, in the CSV's column order.
    const std::string tail = "\tCOM22\t2\tTavo-SERVO Vima-Q-ALL\traised\t" + std::string(status) +
                             "\tError All, Err Over load\t12345\t12340\t0\t";
    // One alarm, on slave 2 only; under it, indented, the commands tavoctl sent that drive before.
    std::vector<std::string> entries, commands;
    // Lines that start with a tab are the commands indented under an entry; every other line is an
    // entry.
    for (std::size_t at = 0, end; (end = all.out.find('\n', at)) != std::string::npos; at = end + 1)
        (all.out[at] == '\t' ? commands : entries).push_back(all.out.substr(at, end - at));
    ASSERT_EQ(entries.size(), 1u) << all.out;
    EXPECT_NE(entries.front().find(tail), std::string::npos) << all.out;
    // An ISO date such as 2024-05-01 fills ten characters, so its 'T' sits at index 10.
    EXPECT_EQ(all.out.find("T"), 10u) << "an ISO time first: " << all.out;
    // Those of the connect, each with its time and result.
    EXPECT_TRUE(std::any_of(commands.begin(), commands.end(), [](const std::string& line) {
        // A command line begins with a tab, which moves its time's 'T' to index 11.
        return line.size() > 26 && line[11] == 'T' && line.ends_with(" DoCmdGetBoardInfo() -> ok");
    })) << all.out;

    // Each case gives the journal arguments, the exit code they must give and whether the alarm is
    // listed.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        bool listed;
    } cases[] = {
        {{"--slave", "2"}, 0, true},
        {{"--slave", "1"}, 0, false},
        {{"--since", "2000-01-01"}, 0, true},
        {{"--since", "2999-01-01T00:00"}, 0, false},
        {{"--until", "2000-01-01"}, 0, false},
        {{"--since", "soon"}, 2, false},
        {{"--slave"}, 2, false},
        {{"--slave", "16"}, 2, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"journal"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = RunProgram("tavoctl", args);
        // The trace names the last argument so a failing case can be told apart.
        SCOPED_TRACE(args.back());
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_EQ(r.out.find(tail) != std::string::npos, c.listed) << r.out;
    }

    const std::string csv = dir.Path() + "journal.csv";
    ASSERT_EQ(RunProgram("tavoctl", {"journal", "--csv", csv}).exitCode, 0);
    // CSV rows end in CRLF, and getline leaves the '\r' in place.
    EXPECT_EQ(FirstLineOf(csv),
              "Time,Port,Slave,Model,Event,Status,Flags,Command Pos,Actual Pos,Velocity,Pos Error,Last Commands\r");
    ::unsetenv("TAVO_FAULT_JOURNAL");
}
