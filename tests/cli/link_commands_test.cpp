/*
 * Runs tavoctl as a child process to check three things: the request frames that frame prints, how
 * it rejects bad arguments, and how ports lists a virtual port. Frame cases compare the exact
 * stdout. Failure cases need exit code 2, empty stdout and something on stderr.
 */
#include "support/Process.h"
#include "support/PtyLine.h"

#include <gtest/gtest.h>

using namespace tavo::test;

TEST(TavoctlFrame, PrintsTheStuffedRequestFrame)
{
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // Each expected line is written out in full, ending in a newline, and compared exactly.
    const Case cases[] = {
        {{"frame", "1", "0x40"}, "AA CC 01 40 01 D0 AA EE\n"},
        {{"frame", "0", "81"}, "AA CC 00 51 C0 4C AA EE\n"},
        {{"frame", "2", "0x12", "3", "0xAA", "0", "0", "0"}, "AA CC 02 12 03 AA AA 00 00 00 5E 6A AA EE\n"},
        {{"frame", "4", "0x26"}, "AA CC 04 26 82 AA AA AA EE\n"},
    };
    for (const auto& c : cases) {
        auto r = RunProgram("tavoctl", c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(TavoctlFrame, BadArgumentsGiveOneLineAndExitCode2)
{
    // Missing numbers, a first number of 256, a bad hex digit, a negative or non-numeric data
    // byte, an unknown command and no arguments at all.
    const std::vector<std::vector<std::string>> cases = {
        {"frame"}, {"frame", "1"}, {"frame", "256", "0x40"}, {"frame", "1", "0x1g"},
        {"frame", "1", "0x40", "-1"}, {"frame", "1", "0x40", "12a"}, {"bogus"}, {},
    };
    for (const auto& args : cases) {
        auto r = RunProgram("tavoctl", args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.empty());
        EXPECT_FALSE(r.err.empty());
    }
    auto r = RunProgram("tavoctl", {"frame", "1", "0x1g"});
    // A bad hex digit must give exactly one line on stderr.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST(TavoctlPorts, ListsVirtualPortsWithTheirDevice)
{
    CPtyLine line(42); // sets TAVO_PORTS_DIR for this process and its children
    auto r = RunProgram("tavoctl", {"ports"});
    EXPECT_EQ(r.exitCode, 0);
    // The device shown is COM42 under the private ports directory, so the line must match in full.
    EXPECT_NE(r.out.find("COM42\t" + UsePrivatePortsDir() + "/COM42\n"), std::string::npos) << r.out;
}
