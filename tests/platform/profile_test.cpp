/*
 * Tests the INI-style profile functions: single-key reads and writes by file name, and CProfile,
 * which loads a file, changes it in memory and saves it. Section and key names match regardless of
 * case.
 */
#include "platform/Profile.h"
#include "support/LogDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace tavo;
using namespace tavo::test;

namespace {

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(Profile, SignedValuesRoundTrip)
{
    CTempDir dir;
    const std::string file = dir.Path() + "params.fpt";
    for (int v : {0, -1, 42, -134217727, 134217727, 2147483647, -2147483647 - 1})
        ASSERT_TRUE(WriteProfileString(file, "Parameter", "P" + std::to_string(v & 0xFF), std::to_string(v)));
    CProfile p;
    ASSERT_TRUE(p.Load(file));
    p.SetInt("Values", "min", -134217727);
    p.SetInt("Values", "low", -2147483647 - 1);
    ASSERT_TRUE(p.Save());
    // Reading by file name after Save shows that the values reached the disk, including the most
    // negative int.
    EXPECT_EQ(ReadProfileInt(file, "values", "MIN", 0), -134217727);
    EXPECT_EQ(ReadProfileInt(file, "Values", "low", 0), -2147483647 - 1);
}

TEST(Profile, WriteReplacesInPlaceAndKeepsEverythingElse)
{
    CTempDir dir;
    const std::string file = dir.Path() + "Connection.ini";
    WriteFile(file, "; settings\n[COMM]\nPortNo=3\nBaudrate=9600\n\n[Other]\nkey=value\n");
    ASSERT_TRUE(WriteProfileString(file, "comm", "portno", "7"));
    std::string text = ReadWholeFile(file);
    // Collapses runs of newlines, so the comparison ignores any blank lines the writer drops or
    // keeps between sections.
    text.erase(std::unique(text.begin(), text.end(), [](char a, char b) { return a == '\n' && b == '\n'; }),
               text.end());
    EXPECT_EQ(text, "; settings\n[COMM]\nPortNo=7\nBaudrate=9600\n[Other]\nkey=value\n");
    ASSERT_TRUE(WriteProfileString(file, "New", "Added", "1"));
    EXPECT_EQ(ReadProfileInt(file, "COMM", "Baudrate", 0), 9600);
    EXPECT_EQ(ReadProfileString(file, "other", "KEY", ""), "value");
    EXPECT_EQ(ReadProfileInt(file, "NEW", "added", 0), 1);
}

TEST(Profile, ReadsFollowTheProfileRules)
{
    CTempDir dir;
    const std::string file = dir.Path() + "x.ini";
    WriteFile(file, "[S]\nlead=-12abc\nword=abc\nempty=\nquoted=\"a b\"\nlong=abcdefghij\n");
    struct Case {
        const char* key;
        int expected;
    };
    // Integer reads take a leading signed number and stop at the first other character; text
    // without digits, or an empty value, reads as 0, and only a missing key gives the default.
    for (auto c : {Case{"lead", -12}, Case{"word", 0}, Case{"empty", 0}, Case{"missing", 99}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ReadProfileInt(file, "s", c.key, 99), c.expected);
    }
    // The surrounding quotes are stripped from the value.
    EXPECT_EQ(ReadProfileString(file, "S", "quoted", ""), "a b");
    EXPECT_EQ(ReadProfileString(file, "S", "long", "", 5), "abcd") << "a buffer of 5 holds 4 characters";
    EXPECT_EQ(ReadProfileString(file, "S", "none", "fallback"), "fallback");
    EXPECT_EQ(ReadProfileString(dir.Path() + "absent.ini", "S", "long", "d"), "d");
}

TEST(Profile, KeysComeInFileOrder)
{
    CTempDir dir;
    const std::string file = dir.Path() + "k.ini";
    WriteFile(file, "[P]\n10=a\n2=b\n7=c\n");
    CProfile p;
    ASSERT_TRUE(p.Load(file));
    // Keys come back in the order they stand in the file, and the section is found by a lower-case
    // name.
    EXPECT_EQ(p.Keys("p"), (std::vector<std::string>{"10", "2", "7"}));
    EXPECT_TRUE(p.HasSection("P"));
    EXPECT_FALSE(p.HasKey("P", "3"));
}
