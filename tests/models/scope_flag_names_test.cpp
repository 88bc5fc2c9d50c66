// The flag columns of a capture and the names a user may give a flag by.
#include "models/ScopeFlagNames.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

using namespace tavo;

TEST(ScopeFlagNames, EveryKindHas32ColumnsThatCanBeToldApart)
{
    struct Case {
        DriveKind kind;
        unsigned bit;
        const char* name;
    };
    // Bits without a meaning are named Reserved bitN, so the 32 names of a kind stay distinct; bit
    // 27 is Motioning on both Servo and Step.
    const Case cases[] = {
        {DriveKind::Servo, 0, "Error All"},          {DriveKind::Servo, 5, "Reserved bit5"},
        {DriveKind::Servo, 6, "Reserved bit6"},      {DriveKind::Servo, 27, "Motioning"},
        {DriveKind::Step, 7, "Err Step Alarm"},      {DriveKind::Step, 11, "Reserved bit11"},
        {DriveKind::Step, 20, "Reserved bit20"},     {DriveKind::Step, 27, "Motioning"},
        {DriveKind::Relaxis, 0, "Err Servo Alarm"},  {DriveKind::Relaxis, 15, "Reserved bit15"},
        {DriveKind::Relaxis, 31, "Motion Constant"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto columns = ScopeFlagColumns(c.kind);
        ASSERT_EQ(columns.size(), 32u);
        EXPECT_EQ(columns[c.bit].bit, c.bit);
        EXPECT_EQ(columns[c.bit].name, c.name);
    }
    // Gathering the names into a set proves that a kind has no duplicate name.
    for (DriveKind kind : {DriveKind::Servo, DriveKind::Step, DriveKind::Relaxis}) {
        std::set<std::string> names;
        for (const auto& column : ScopeFlagColumns(kind))
            names.insert(column.name);
        EXPECT_EQ(names.size(), 32u) << "kind " << static_cast<int>(kind);
    }
}

TEST(ScopeFlagNames, AFlagIsFoundByAnySpellingOfItsNameOrByItsBit)
{
    struct Case {
        DriveKind kind;
        const char* text;
        std::optional<unsigned> bit;
    };
    // Matching ignores case, spaces, underscores and hyphens, and a bare number from 0 to 31 picks
    // that bit. Only whole names match, so Motion finds nothing.
    const Case cases[] = {
        {DriveKind::Servo, "Motioning", 27u},
        {DriveKind::Servo, "MOTIONING", 27u},
        {DriveKind::Servo, "motion_dir", 26u},
        {DriveKind::Servo, "Motion-Constant", 31u},
        {DriveKind::Servo, "h/w +limit", 1u},
        {DriveKind::Servo, "S/W_-Limit", 4u},
        {DriveKind::Servo, "reserved_bit6", 6u},
        {DriveKind::Servo, "0", 0u},
        {DriveKind::Servo, "31", 31u},
        {DriveKind::Step, "err step alarm", 7u},
        {DriveKind::Relaxis, "ErrServoAlarm", 0u},
        // Several bits share it: the user must say which.
        {DriveKind::Servo, "Reserved", std::nullopt},
        {DriveKind::Servo, "32", std::nullopt},
        {DriveKind::Servo, "-1", std::nullopt},
        {DriveKind::Servo, "", std::nullopt},
        {DriveKind::Servo, " _-", std::nullopt},
        {DriveKind::Servo, "Motion", std::nullopt},
        // Names of another kind.
        {DriveKind::Servo, "Err Step Alarm", std::nullopt},
        {DriveKind::Relaxis, "Error All", std::nullopt},
        {DriveKind::Step, "Err Over load", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "' kind " + std::to_string(static_cast<int>(c.kind)));
        // A bit comes back only when exactly one column matches the text.
        EXPECT_EQ(FindScopeFlag(c.kind, c.text), c.bit);
    }
    // MatchScopeFlags lists every matching bit in ascending order, and "reserved" matches each
    // Reserved bitN column.
    EXPECT_EQ(MatchScopeFlags(DriveKind::Servo, "reserved"), (std::vector<unsigned>{5, 6}));
    EXPECT_EQ(MatchScopeFlags(DriveKind::Step, "Reserved"), (std::vector<unsigned>{5, 6, 11, 19, 20}));
    EXPECT_EQ(MatchScopeFlags(DriveKind::Step, "motioning"), (std::vector<unsigned>{27}));
}
