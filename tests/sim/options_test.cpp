/*
 * Checks ParseSimOptions, which turns an argument list into line, fault and drive settings, or
 * returns false with a message in error. A drive is given as slave:model, with comma-separated
 * options after a second colon. Without any --drive, a single default drive at slave 1, model 1 is
 * used.
 */
#include "sim/SimOptions.h"

#include <gtest/gtest.h>

namespace tavo::sim {
namespace {

TEST(SimOptions, ReadsTheLineTheDrivesAndTheFaults)
{
    SimProgramOptions o;
    std::string error;
    // Each flag takes its value from the next argument except --line-time, which stands alone. The
    // "1" given to --corrupt reads as the probability 1.0.
    ASSERT_TRUE(ParseSimOptions({"--com", "12", "--drive", "1:1", "--drive", "4:20:notype,noex,fw=8.0.0",
                                 "--drive", "7:30:model=2,fwtype=3,servo-on", "--baud", "9600", "--line-time",
                                 "--turnaround", "0.5", "--seed", "42", "--drop", "0.25", "--corrupt", "1",
                                 "--stray", "0", "--wrong-slave", "0.5", "--delay", "300", "--hang-up-after", "9"},
                                o, error))
        << error;
    EXPECT_EQ(o.line.com, 12u);
    EXPECT_EQ(o.line.baud, 9600u);
    EXPECT_TRUE(o.line.lineTime);
    EXPECT_DOUBLE_EQ(o.line.turnaroundMs, 0.5);
    EXPECT_EQ(o.line.hangUpAfter, 9u);
    EXPECT_EQ(o.faults.seed, 42u);
    EXPECT_DOUBLE_EQ(o.faults.drop, 0.25);
    EXPECT_DOUBLE_EQ(o.faults.corrupt, 1.0);
    EXPECT_DOUBLE_EQ(o.faults.wrongSlave, 0.5);
    EXPECT_EQ(o.faults.delayMs, 300);
    ASSERT_EQ(o.drives.size(), 3u);
    EXPECT_EQ(o.drives[1].slave, 4);
    EXPECT_EQ(o.drives[1].model, 20);
    EXPECT_TRUE(o.drives[1].options.refuseFirmwareType);
    EXPECT_TRUE(o.drives[1].options.noIsDataEx);
    // fw= puts the given version into the drive's info text. notype, noex, model=, fwtype= and
    // servo-on set the matching drive options.
    EXPECT_EQ(o.drives[1].options.infoText, "Tavo-STEP Vima-Q-ST (V8.0.0)");
    EXPECT_EQ(o.drives[2].options.reportedModel, 2);
    EXPECT_EQ(o.drives[2].options.firmwareType, 3);
    EXPECT_TRUE(o.drives[2].options.servoOnAtStart);
}

TEST(SimOptions, RefusesBadArgumentsWithAMessage)
{
    // Each list must be refused with a message. The cases are: COM numbers 0 and 256, slave 16,
    // unknown model 2, a repeated slave, an unknown or malformed drive option, a probability
    // outside 0 to 1, a flag without its value, a non-numeric baud and a stray argument.
    const std::vector<std::vector<std::string>> bad = {
        {},                                        // no --com
        {"--com", "0"},
        {"--com", "256"},
        {"--com", "3", "--drive", "16:1"},
        {"--com", "3", "--drive", "1:2"},          // no model 2
        {"--com", "3", "--drive", "1:1", "--drive", "1:20"},
        {"--com", "3", "--drive", "1:1:bogus"},
        {"--com", "3", "--drive", "1:1:fw=6.x"},
        {"--com", "3", "--drop", "1.5"},
        {"--com", "3", "--drop", "-0.1"},
        {"--com", "3", "--delay"},
        {"--com", "3", "--baud", "fast"},
        {"--com", "3", "extra"},
    };
    for (const auto& args : bad) {
        SimProgramOptions o;
        std::string error;
        // The joined arguments name the failing case in the test output.
        std::string joined;
        for (const auto& a : args)
            joined += a + " ";
        EXPECT_FALSE(ParseSimOptions(args, o, error)) << joined;
        EXPECT_FALSE(error.empty()) << joined;
    }
}

TEST(SimOptions, DefaultsToOneServoDrive)
{
    SimProgramOptions o;
    std::string error;
    ASSERT_TRUE(ParseSimOptions({"--com", "5"}, o, error));
    ASSERT_EQ(o.drives.size(), 1u);
    EXPECT_EQ(o.drives[0].slave, 1);
    EXPECT_EQ(o.drives[0].model, 1);
    EXPECT_FALSE(o.line.lineTime);
}

} // namespace
} // namespace tavo::sim
