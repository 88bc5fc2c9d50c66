/*
 * Checks how CParamItemInfo parses one "name|unit|min|max|default" line, and how CDefaultParam
 * loads a counted section of such lines from a file in the program folder. In the parse cases,
 * fields are split on '|' with empty fields dropped, so an empty unit moves the numbers one place
 * left. The load cases show which files leave the table unloaded, in which state CheckValue
 * accepts anything, and how missing keys become empty definitions. DefaultParamFile writes a
 * per-process, per-test file into the program folder, because Load takes a name relative to it,
 * and removes the file after each test.
 */
#include "models/DefaultParam.h"
#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace tavo;

// Expected fields of one parsed line. Numbers absent from the line are expected as 0.
struct ParseCase {
    const char* what;
    std::string line;
    std::string name;
    std::string unit;
    std::int32_t min;
    std::int32_t max;
    std::int32_t def;
};

TEST(ParamItemInfo, ParseSplitsTheLineIntoItsNonEmptyFields)
{
    // Empty fields are dropped before they are assigned, so "Speed||5|10|7" gives unit "5",
    // minimum 10, maximum 7 and default 0. A single blank unit still counts as a field but is
    // trimmed to empty. Names are cut to 27 characters and units to 11.
    const ParseCase cases[] = {
        {"plain line", "Move Speed|pps|1|2500000|10000", "Move Speed", "pps", 1, 2500000, 10000},
        {"empty unit shifts the numbers", "Speed||5|10|7", "Speed", "5", 10, 7, 0},
        {"name keeps leading blanks, unit loses both", "  Org Speed \t|  pps  |0|9|1",
         "  Org Speed", "pps", 0, 9, 1},
        {"blank unit stays a field", "Alarm Logic| |0|1|0", "Alarm Logic", "", 0, 1, 0},
        {"leading separator is skipped", "|Jog Speed|pps|-3|3|2", "Jog Speed", "pps", -3, 3, 2},
        {"empty line", "", "", "", 0, 0, 0},
        {"missing numbers read as 0", "Dir|x|1", "Dir", "x", 1, 0, 0},
        {"numbers are leading decimal integers", "N|u|abc|-12x|+5", "N", "u", 0, -12, 5},
        {"extremes of the value type", "N|u|-2147483648|2147483647|0", "N", "u", INT_MIN, INT_MAX, 0},
        {"fields after the fifth are ignored", "N|u|1|2|3|4|5", "N", "u", 1, 2, 3},
        {"trailing carriage return", "N|u|1|2|3\r", "N", "u", 1, 2, 3},
        {"long texts are cut to their field size", std::string(40, 'n') + "|" + std::string(20, 'u') + "|0|1|1",
         std::string(27, 'n'), std::string(11, 'u'), 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CParamItemInfo item;
        // Parse returns 1 for every case here, the empty line included, so its result does not
        // tell a bad line from a good one.
        EXPECT_EQ(item.Parse(c.line), 1);
        EXPECT_EQ(item.GetName(), c.name);
        EXPECT_EQ(item.GetUnit(), c.unit);
        EXPECT_EQ(item.GetMin(), c.min);
        EXPECT_EQ(item.GetMax(), c.max);
        EXPECT_EQ(item.GetDefault(), c.def);
    }
}

TEST(ParamItemInfo, CuttingNeverSplitsAMultiByteCharacter)
{
    std::string name;
    for (int i = 0; i < 30; ++i)
        name += "\xC3\xA9"; // e with acute accent, two bytes
    CParamItemInfo item;
    item.Parse(name + "|\xC2\xB5s\xC2\xB5s\xC2\xB5s\xC2\xB5s\xC2\xB5s\xC2\xB5s|1|2|3");
    // The cut counts characters, not bytes: 27 two-byte characters are 54 bytes.
    EXPECT_EQ(item.GetName().size(), 27u * 2);
    EXPECT_EQ(item.GetName(), name.substr(0, 54));
    // "µs" six times is 12 characters: eleven are kept, ending on a whole "µ".
    EXPECT_EQ(item.GetUnit(), "\xC2\xB5s\xC2\xB5s\xC2\xB5s\xC2\xB5s\xC2\xB5s\xC2\xB5");
    EXPECT_EQ(item.GetMin(), 1);
}

TEST(ParamItemInfo, RangeIsInclusiveAndAFreshDefinitionAcceptsOnlyZero)
{
    // A default-made item has minimum and maximum both 0, so 0 is the only value in range.
    CParamItemInfo fresh;
    EXPECT_EQ(fresh.GetParamNo(), 0u);
    EXPECT_TRUE(fresh.GetName().empty());
    EXPECT_TRUE(fresh.IsInRange(0));
    EXPECT_FALSE(fresh.IsInRange(1));
    EXPECT_FALSE(fresh.IsInRange(-1));

    CParamItemInfo item;
    item.Parse("S/W Limit|pulse|-134217727|134217727|0");
    EXPECT_TRUE(item.IsInRange(-134217727));
    EXPECT_TRUE(item.IsInRange(134217727));
    EXPECT_FALSE(item.IsInRange(-134217728));
    EXPECT_FALSE(item.IsInRange(134217728));
    EXPECT_FALSE(item.IsInRange(INT_MIN));

    CParamItemInfo inverted; // "Speed||5|10|7": minimum 10 above maximum 7
    // With the minimum above the maximum no value can satisfy both bounds, so every probe is
    // refused.
    inverted.Parse("Speed||5|10|7");
    for (std::int32_t v : {0, 5, 7, 8, 10})
        EXPECT_FALSE(inverted.IsInRange(v)) << v;
}

// A default-parameter file written into the program folder, where Load looks.
class DefaultParamFile : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep parallel runs and separate tests from sharing one
        // file.
        m_name = "defaults_test_" + std::to_string(getpid()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
    }
    // Runs after each test, even a failed one, so no test file is left in the program folder.
    void TearDown() override { std::remove((ProgramFolder() + m_name).c_str()); }
    void Write(const std::string& text)
    {
        // Binary mode writes "\n" unchanged, so the file holds exactly the text each test gives.
        std::ofstream(ProgramFolder() + m_name, std::ios::binary) << text;
    }
    std::string m_name;
};

TEST_F(DefaultParamFile, LoadsEveryDefinitionInFileOrder)
{
    // The wanted section is written in lower case with "paramcount", so section and key names must
    // match regardless of case. The earlier [OTHER] section has the same key names and must not be
    // read.
    Write("[OTHER]\nParamCount=1\n0=Wrong|x|0|0|0\n"
          "[tavo_servo_vima_q]\nparamcount=3\n"
          "0=Resolution| |0|9|9\n1=Move Speed|pps|1|2500000|10000\n2=Start Speed|pps|1|35000|1\n");
    CDefaultParam table;
    ASSERT_TRUE(table.Load(m_name, "TAVO_SERVO_VIMA_Q"));
    EXPECT_TRUE(table.IsLoaded());
    ASSERT_EQ(table.GetCount(), 3);
    ASSERT_EQ(table.GetItems().size(), 3u);
    for (std::uint32_t n = 0; n < 3; ++n) {
        ASSERT_NE(table.GetItem(n), nullptr);
        EXPECT_EQ(table.GetItem(n)->GetParamNo(), n);
    }
    EXPECT_EQ(table.GetItem(1)->GetName(), "Move Speed");
    EXPECT_EQ(table.GetItem(2)->GetMax(), 35000);
    EXPECT_EQ(table.GetItem(3), nullptr);

    // CheckValue bounds are inclusive: 2500000 passes, while 2500001 and 0 fall outside
    // 1..2500000.
    EXPECT_TRUE(table.CheckValue(1, 2500000));
    EXPECT_FALSE(table.CheckValue(1, 2500001));
    EXPECT_FALSE(table.CheckValue(1, 0));
    EXPECT_FALSE(table.CheckValue(3, 0)); // at the count: no definition
    // The largest number is refused like any other number at or beyond the count.
    EXPECT_FALSE(table.CheckValue(0xFFFFFFFFu, 0));
}

// Each broken file leaves IsLoaded false and the count 0. CheckValue then accepts any number and
// value, because an unloaded table limits nothing.
TEST_F(DefaultParamFile, TablesThatDoNotLoadDefineNothingAndAcceptEverything)
{
    struct Case {
        const char* what;
        const char* text; // nullptr: no file at all
    };
    // A count of 256 keeps its low eight bits, 0, and so fails like a count of zero.
    const Case cases[] = {
        {"missing file", nullptr},
        {"missing section", "[TAVO_STEP_VIMA_Q]\nParamCount=2\n0=A|u|0|1|0\n1=B|u|0|1|0\n"},
        {"count of zero", "[TAVO_SERVO_VIMA_Q]\nParamCount=0\n0=A|u|0|1|0\n"},
        {"count that is no number", "[TAVO_SERVO_VIMA_Q]\nParamCount=many\n0=A|u|0|1|0\n"},
        {"count of 256 wraps to zero", "[TAVO_SERVO_VIMA_Q]\nParamCount=256\n0=A|u|0|1|0\n"},
        {"missing count", "[TAVO_SERVO_VIMA_Q]\n0=A|u|0|1|0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's file, so that the missing-file case really finds none.
        std::remove((ProgramFolder() + m_name).c_str());
        if (c.text)
            Write(c.text);
        CDefaultParam table;
        EXPECT_FALSE(table.Load(m_name, "TAVO_SERVO_VIMA_Q"));
        EXPECT_FALSE(table.IsLoaded());
        EXPECT_EQ(table.GetCount(), 0);
        EXPECT_EQ(table.GetItem(0), nullptr);
        EXPECT_TRUE(table.CheckValue(0, 5));
        EXPECT_TRUE(table.CheckValue(200, INT_MIN));
    }
}

// A failed load clears the table that an earlier load filled, instead of keeping it.
TEST_F(DefaultParamFile, ReloadingReplacesTheTable)
{
    Write("[S]\nParamCount=2\n0=A|u|0|1|0\n1=B|u|0|1|0\n");
    CDefaultParam table;
    ASSERT_TRUE(table.Load(m_name, "S"));
    EXPECT_FALSE(table.Load(m_name, "NO_SUCH_SECTION"));
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.GetItem(0), nullptr);
    EXPECT_TRUE(table.CheckValue(1, 99));
}

TEST_F(DefaultParamFile, CountKeepsItsLowEightBits)
{
    Write("[S]\nParamCount=258\n0=A|u|0|1|0\n1=B|u|0|1|0\n2=C|u|0|1|0\n");
    CDefaultParam table;
    ASSERT_TRUE(table.Load(m_name, "S"));
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.GetItem(2), nullptr);
    EXPECT_FALSE(table.CheckValue(2, 0));
}

TEST_F(DefaultParamFile, MissingOrUnreadableKeysGiveEmptyDefinitions)
{
    const std::string longLine = "Long|u|" + std::string(260, ' ') + "|5|6|7";
    // Keys are looked up as plain decimals, so "01" does not answer for 1. Parameters 1 and 2 get
    // empty definitions that still carry their numbers and a range of 0 to 0.
    Write("[S]\nParamCount=4\n0=A|u|1|2|1\n01=Leading Zero|u|1|2|1\n" // key 1 is "1", not "01"
          "3=" + longLine + "\n"); // key 2 missing
    CDefaultParam table;
    ASSERT_TRUE(table.Load(m_name, "S"));
    ASSERT_EQ(table.GetCount(), 4);
    for (std::uint32_t n : {1u, 2u}) {
        SCOPED_TRACE(n);
        const CParamItemInfo* item = table.GetItem(n);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetParamNo(), n);
        EXPECT_TRUE(item->GetName().empty());
        EXPECT_TRUE(item->GetUnit().empty());
        EXPECT_TRUE(table.CheckValue(n, 0));
        EXPECT_FALSE(table.CheckValue(n, 1));
    }
    // A line is read up to 255 characters: the numbers beyond are lost.
    const CParamItemInfo* item = table.GetItem(3);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetName(), "Long");
    // The numbers cut off by the read limit come out as 0, the same as numbers missing from a
    // line.
    EXPECT_EQ(item->GetMax(), 0);
    EXPECT_EQ(item->GetDefault(), 0);
}
