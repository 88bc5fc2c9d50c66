/*
 * Exercises CIOInfo, a map between a drive's pins and its numbered logics, on the input side and
 * the output side. Each side has pins numbered from 0, logics numbered 1 to its logic count, and a
 * record 0 that every unwired pin resolves to. The tests wire pins as a drive reports them with
 * SetPin, rewire them with AssignPin, set a logic's level through a wired pin, and read back both
 * the pin's logic and the logic's record. SideOps bundles one side's sizes and calls as lambdas,
 * so each TEST_P body runs once per side. Plain tests cover what spans both sides: side
 * independence, Clear, and the conversions between masks and logics.
 */
#include "models/IOInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace tavo;

namespace {

// Thirty-two input names in logic order, so entry i names logic i + 1.
const char* const kInputNames[32] = {
    "Limit +", "Limit -", "Origin", "Clear Pos", "PT A0", "PT A1", "PT A2", "PT A3",
    "PT A4", "PT A5", "PT A6", "PT A7", "PT Start", "Stop", "Jog +", "Jog -",
    "Alarm Reset", "Servo On", "Pause", "Origin Search", "Teaching", "E-Stop", "JPT IN 0", "JPT IN 1",
    "JPT IN 2", "JPT Start", "User IN 0", "User IN 1", "User IN 2", "User IN 3", "User IN 4", "User IN 5"};
// Twenty-four output names, one per output logic passed to the map in MakeMap.
const char* const kOutputNames[24] = {
    "Compare Out", "Inposition", "Alarm", "Moving", "Acc/Dec", "ACK", "END", "AlarmBlink",
    "Org Search Ok", "Servo Ready", "Reserved", "Brake", "PT OUT 0", "PT OUT 1", "PT OUT 2", "User OUT 0",
    "User OUT 1", "User OUT 2", "User OUT 3", "User OUT 4", "User OUT 5", "User OUT 6", "User OUT 7",
    "User OUT 8"};

// A map of the size of the first SERVO model: 12 inputs, 10 outputs.
CIOInfo MakeMap()
{
    // The arguments are input pins, input logics, fixed input pins, output pins, output logics,
    // fixed output pins, then the two name tables, matching the sizes in Inputs() and Outputs().
    return CIOInfo(12, 32, 3, 10, 24, 1, kInputNames, kOutputNames);
}

// One side of the map seen through its own operations, so that every
// behaviour is checked on inputs and on outputs alike.
struct SideOps {
    // Names the side in test output and selects the expected names in
    // NamesAreIndexedByLogicMinusOne.
    std::string label;
    // Pins run from 0 to pins - 1, and logics run from 1 to logics.
    unsigned pins;
    unsigned logics;
    // The leading pins that keep their wiring through Clear, as
    // ClearKeepsTheFixedPinsAndResetsEverythingElse shows with 3 inputs and 1 output.
    unsigned fixedPins;
    // Takes pin, logic and level, in that order.
    std::function<bool(CIOInfo&, unsigned, unsigned, std::uint32_t)> setPin;
    std::function<bool(CIOInfo&, unsigned, unsigned)> assignPin;
    std::function<bool(CIOInfo&, unsigned, std::uint32_t)> setLevel;
    // Returns a mutable record, so tests may set level or levelChanged directly; nullptr means the
    // pin is out of range.
    std::function<IOLogicEntry*(CIOInfo&, unsigned)> recordOfPin;
    std::function<IOLogicEntry*(CIOInfo&, unsigned)> logicRecord;
    std::function<std::uint8_t(const CIOInfo&, unsigned)> pinLogic;
    std::function<const char*(const CIOInfo&, unsigned)> name;
};

// Lets GoogleTest print a parameter by its label.
void PrintTo(const SideOps& side, std::ostream* os)
{
    *os << side.label;
}

SideOps Inputs()
{
    // Must match the input half of MakeMap: 12 pins, 32 logics, 3 fixed pins.
    return {"Inputs", 12, 32, 3,
            [](CIOInfo& m, unsigned p, unsigned l, std::uint32_t v) { return m.SetInputPin(p, l, v); },
            [](CIOInfo& m, unsigned p, unsigned l) { return m.AssignInputPin(p, l); },
            [](CIOInfo& m, unsigned p, std::uint32_t v) { return m.SetInputLevel(p, v); },
            [](CIOInfo& m, unsigned p) { return m.GetInputRecordOfPin(p); },
            [](CIOInfo& m, unsigned l) { return m.GetInputLogicRecord(l); },
            [](const CIOInfo& m, unsigned p) { return m.GetInputPinLogic(p); },
            [](const CIOInfo& m, unsigned i) { return m.GetInputName(i); }};
}

SideOps Outputs()
{
    // Must match the output half of MakeMap: 10 pins, 24 logics, 1 fixed pin.
    return {"Outputs", 10, 24, 1,
            [](CIOInfo& m, unsigned p, unsigned l, std::uint32_t v) { return m.SetOutputPin(p, l, v); },
            [](CIOInfo& m, unsigned p, unsigned l) { return m.AssignOutputPin(p, l); },
            [](CIOInfo& m, unsigned p, std::uint32_t v) { return m.SetOutputLevel(p, v); },
            [](CIOInfo& m, unsigned p) { return m.GetOutputRecordOfPin(p); },
            [](CIOInfo& m, unsigned l) { return m.GetOutputLogicRecord(l); },
            [](const CIOInfo& m, unsigned p) { return m.GetOutputPinLogic(p); },
            [](const CIOInfo& m, unsigned i) { return m.GetOutputName(i); }};
}

// Each test builds a fresh map, so wiring made in one test never reaches another.
class IOInfoSide : public testing::TestWithParam<SideOps> {
protected:
    CIOInfo m_map = MakeMap();
    const SideOps& m_side = GetParam();
};

} // namespace

TEST_P(IOInfoSide, NewMapHasEveryPinUnwiredAndEveryEntryNumbered)
{
    for (unsigned pin = 0; pin < m_side.pins; ++pin) {
        EXPECT_EQ(m_side.pinLogic(m_map, pin), 0) << pin;
        // An unwired pin resolves to record 0 rather than to nullptr.
        EXPECT_EQ(m_side.recordOfPin(m_map, pin), m_side.logicRecord(m_map, 0)) << pin;
    }
    // The bound is inclusive because the side holds logics + 1 records: record 0 plus one for each
    // logic, each carrying its own number.
    for (unsigned logic = 0; logic <= m_side.logics; ++logic) {
        const IOLogicEntry* e = m_side.logicRecord(m_map, logic);
        ASSERT_NE(e, nullptr) << logic;
        EXPECT_EQ(e->logicNo, logic);
        EXPECT_FALSE(e->wired);
        EXPECT_EQ(e->pin, 0u);
        EXPECT_EQ(e->level, 0u);
        EXPECT_FALSE(e->levelChanged);
    }
    // One past the last logic and one past the last pin both give nullptr.
    EXPECT_EQ(m_side.logicRecord(m_map, m_side.logics + 1), nullptr);
    EXPECT_EQ(m_side.recordOfPin(m_map, m_side.pins), nullptr);
}

TEST_P(IOInfoSide, NamesAreIndexedByLogicMinusOne)
{
    EXPECT_STREQ(m_side.name(m_map, 0), m_side.label == "Inputs" ? "Limit +" : "Compare Out");
    EXPECT_STREQ(m_side.name(m_map, m_side.logics - 1), m_side.label == "Inputs" ? "User IN 5" : "User OUT 8");
    // Index logics would be logic logics + 1, which does not exist.
    EXPECT_EQ(m_side.name(m_map, m_side.logics), nullptr);

    // With empty name tables, every index gives nullptr.
    CIOInfo unnamed(12, 32, 3, 10, 24, 1, {}, {});
    EXPECT_EQ(m_side.name(unnamed, 0), nullptr);
    // A table shorter than the number of logics is never read past its end.
    CIOInfo shortNames(12, 32, 3, 10, 24, 1, {kInputNames, 4}, {kOutputNames, 4});
    EXPECT_NE(m_side.name(shortNames, 3), nullptr);
    EXPECT_EQ(m_side.name(shortNames, 4), nullptr);
}

TEST_P(IOInfoSide, SetPinStoresWhatTheDriveReportedAndRefusesNumbersOutOfRange)
{
    // Pin 5 is reported on logic 11 at level 1, so record 11 becomes wired, remembers pin 5 and
    // takes the level.
    ASSERT_TRUE(m_side.setPin(m_map, 5, 11, 1));
    EXPECT_EQ(m_side.pinLogic(m_map, 5), 11);
    IOLogicEntry* e = m_side.recordOfPin(m_map, 5);
    ASSERT_EQ(e, m_side.logicRecord(m_map, 11));
    EXPECT_TRUE(e->wired);
    EXPECT_EQ(e->pin, 5u);
    EXPECT_EQ(e->level, 1u);

    // The highest logic and the last pin are in range.
    EXPECT_TRUE(m_side.setPin(m_map, m_side.pins - 1, m_side.logics, 0));
    EXPECT_TRUE(m_side.logicRecord(m_map, m_side.logics)->wired);

    // Out of range: nothing changes.
    EXPECT_FALSE(m_side.setPin(m_map, m_side.pins, 4, 1));
    EXPECT_FALSE(m_side.setPin(m_map, 5, m_side.logics + 1, 0));
    // Pin 255 is far past both pin counts and must be refused like any other pin out of range.
    EXPECT_FALSE(m_side.setPin(m_map, 255, 1, 0));
    // The refused calls leave pin 5 on logic 11 and never wire logic 4.
    EXPECT_EQ(m_side.pinLogic(m_map, 5), 11);
    EXPECT_FALSE(m_side.logicRecord(m_map, 4)->wired);
}

TEST_P(IOInfoSide, ReportedChangeOfLogicUnwiresTheLogicThePinCarried)
{
    ASSERT_TRUE(m_side.setPin(m_map, 6, 20, 1));
    // Moving pin 6 from logic 20 to logic 14 unwires record 20 but leaves its level at 1.
    ASSERT_TRUE(m_side.setPin(m_map, 6, 14, 0));
    EXPECT_FALSE(m_side.logicRecord(m_map, 20)->wired);
    EXPECT_TRUE(m_side.logicRecord(m_map, 14)->wired);
    EXPECT_EQ(m_side.logicRecord(m_map, 20)->level, 1u); // its level is not the pin's business

    // Reported as unwired: the logic is released and entry 0 stays unwired.
    ASSERT_TRUE(m_side.setPin(m_map, 6, 0, 1));
    EXPECT_EQ(m_side.pinLogic(m_map, 6), 0);
    EXPECT_FALSE(m_side.logicRecord(m_map, 14)->wired);
    // Even though level 1 was reported, record 0 keeps level 0.
    EXPECT_FALSE(m_side.logicRecord(m_map, 0)->wired);
    EXPECT_EQ(m_side.logicRecord(m_map, 0)->level, 0u);

    // A logic that moved to another pin meanwhile keeps that pin.
    ASSERT_TRUE(m_side.setPin(m_map, 7, 9, 0));
    ASSERT_TRUE(m_side.setPin(m_map, 8, 9, 0));
    // Pin 8 has taken logic 9, so moving pin 7 on to logic 10 leaves record 9 wired to pin 8.
    ASSERT_TRUE(m_side.setPin(m_map, 7, 10, 0));
    EXPECT_TRUE(m_side.logicRecord(m_map, 9)->wired);
    EXPECT_EQ(m_side.logicRecord(m_map, 9)->pin, 8u);
}

TEST_P(IOInfoSide, AssignRewiresAPinAndKeepsTheLevelOfTheNewLogic)
{
    ASSERT_TRUE(m_side.setPin(m_map, 5, 20, 1));
    // Level 1 is put on record 14 while it is unwired, to show that AssignPin keeps it rather than
    // taking pin 5's level.
    m_side.logicRecord(m_map, 14)->level = 1;
    ASSERT_TRUE(m_side.assignPin(m_map, 5, 14));
    EXPECT_FALSE(m_side.logicRecord(m_map, 20)->wired);
    const IOLogicEntry* e = m_side.logicRecord(m_map, 14);
    EXPECT_TRUE(e->wired);
    EXPECT_EQ(e->pin, 5u);
    EXPECT_EQ(e->level, 1u);
    EXPECT_EQ(m_side.recordOfPin(m_map, 5), e);

    // Assigning logic 0 releases record 14, and the pin falls back to record 0.
    ASSERT_TRUE(m_side.assignPin(m_map, 5, 0));
    EXPECT_FALSE(m_side.logicRecord(m_map, 14)->wired);
    EXPECT_EQ(m_side.recordOfPin(m_map, 5), m_side.logicRecord(m_map, 0));

    // A pin or logic out of range is refused, and pin 5 stays on logic 0.
    EXPECT_FALSE(m_side.assignPin(m_map, m_side.pins, 4));
    EXPECT_FALSE(m_side.assignPin(m_map, 5, m_side.logics + 1));
    EXPECT_EQ(m_side.pinLogic(m_map, 5), 0);
}

TEST_P(IOInfoSide, LevelIsSetOnlyThroughAWiredPin)
{
    // Pin 4 carries no logic, so the level has nowhere to go and record 0 must stay at 0.
    EXPECT_FALSE(m_side.setLevel(m_map, 4, 1)); // unwired
    EXPECT_EQ(m_side.logicRecord(m_map, 0)->level, 0u);
    EXPECT_FALSE(m_side.setLevel(m_map, m_side.pins, 1));

    ASSERT_TRUE(m_side.setPin(m_map, 4, 13, 0));
    // Once pin 4 carries logic 13, its level goes into record 13, from 0 to 1 and back.
    EXPECT_TRUE(m_side.setLevel(m_map, 4, 1));
    EXPECT_EQ(m_side.logicRecord(m_map, 13)->level, 1u);
    EXPECT_TRUE(m_side.setLevel(m_map, 4, 0));
    EXPECT_EQ(m_side.logicRecord(m_map, 13)->level, 0u);
}

// Runs every IOInfoSide test twice, named Inputs and Outputs after the label.
INSTANTIATE_TEST_SUITE_P(BothSides, IOInfoSide, testing::Values(Inputs(), Outputs()),
                         [](const testing::TestParamInfo<SideOps>& info) { return info.param.label; });

TEST(IOInfo, OneSideNeverTouchesTheOther)
{
    CIOInfo map = MakeMap();
    // Input pins 4 and 5 now carry logics 7 and 8, and the output pins and records with the same
    // numbers must not change.
    ASSERT_TRUE(map.SetInputPin(4, 7, 1));
    ASSERT_TRUE(map.AssignInputPin(5, 8));
    EXPECT_EQ(map.GetOutputPinLogic(4), 0);
    EXPECT_EQ(map.GetOutputPinLogic(5), 0);
    EXPECT_FALSE(map.GetOutputLogicRecord(7)->wired);
    EXPECT_FALSE(map.GetOutputLogicRecord(8)->wired);

    // The reverse also holds: output logic 3 on output pin 4 leaves input pin 4 on logic 7 and
    // input record 3 unwired.
    ASSERT_TRUE(map.SetOutputPin(4, 3, 1));
    EXPECT_EQ(map.GetInputPinLogic(4), 7);
    EXPECT_FALSE(map.GetInputLogicRecord(3)->wired);
    EXPECT_FALSE(map.SetOutputLevel(5, 1)); // output pin 5 is unwired although input pin 5 is not
}

TEST(IOInfo, ClearKeepsTheFixedPinsAndResetsEverythingElse)
{
    CIOInfo map = MakeMap();
    // The three fixed input pins carry logics 1 to 3 at level 1, and fixed output pin 0 carries
    // logic 1.
    for (unsigned pin = 0; pin < 3; ++pin)
        ASSERT_TRUE(map.SetInputPin(pin, pin + 1, 1));
    ASSERT_TRUE(map.SetOutputPin(0, 1, 1));
    // levelChanged on logic 2, which is held by a fixed pin, must survive Clear, while the same
    // flag on logic 20 must be reset.
    map.GetInputLogicRecord(2)->levelChanged = true;
    // Pin 11 takes logic 32 so that the highest input logic is checked as well, and output pin 9
    // takes logic 24 in the same way.
    ASSERT_TRUE(map.SetInputPin(5, 20, 1));
    ASSERT_TRUE(map.SetInputPin(11, 32, 1));
    map.GetInputLogicRecord(20)->levelChanged = true;
    ASSERT_TRUE(map.SetOutputPin(9, 24, 1));
    // Output pin 1 is not fixed because the output side has only one fixed pin, so its logic 2
    // must be reset.
    ASSERT_TRUE(map.SetOutputPin(1, 2, 1));

    map.Clear();

    for (unsigned pin = 0; pin < 3; ++pin) {
        EXPECT_EQ(map.GetInputPinLogic(pin), pin + 1);
        const IOLogicEntry* e = map.GetInputLogicRecord(pin + 1);
        EXPECT_TRUE(e->wired);
        EXPECT_EQ(e->pin, pin);
        EXPECT_EQ(e->level, 1u);
    }
    EXPECT_TRUE(map.GetInputLogicRecord(2)->levelChanged);
    EXPECT_EQ(map.GetOutputPinLogic(0), 1);
    EXPECT_TRUE(map.GetOutputLogicRecord(1)->wired);
    EXPECT_EQ(map.GetOutputLogicRecord(1)->level, 1u);

    // Every pin after the fixed ones is back on logic 0.
    for (unsigned pin = 3; pin < 12; ++pin)
        EXPECT_EQ(map.GetInputPinLogic(pin), 0) << pin;
    for (unsigned pin = 1; pin < 10; ++pin)
        EXPECT_EQ(map.GetOutputPinLogic(pin), 0) << pin;
    // Logics held by plain pins return to the state of a new map, keeping only their own number.
    for (unsigned logic : {20u, 32u}) {
        const IOLogicEntry* e = map.GetInputLogicRecord(logic);
        EXPECT_EQ(e->logicNo, logic);
        EXPECT_FALSE(e->wired);
        EXPECT_EQ(e->pin, 0u);
        EXPECT_EQ(e->level, 0u);
        EXPECT_FALSE(e->levelChanged);
    }
    for (unsigned logic : {2u, 24u}) {
        EXPECT_FALSE(map.GetOutputLogicRecord(logic)->wired) << logic;
        EXPECT_EQ(map.GetOutputLogicRecord(logic)->level, 0u) << logic;
    }
}

TEST(IOInfo, ClearOfAnEmptyMapChangesNothing)
{
    // A default-constructed map has no pins and no logics, so Clear has nothing to reset and every
    // lookup misses.
    CIOInfo empty;
    empty.Clear();
    EXPECT_EQ(empty.GetInputRecordOfPin(0), nullptr);
    EXPECT_EQ(empty.GetInputName(0), nullptr);
    EXPECT_FALSE(empty.SetInputPin(0, 0, 0));

    // Pins but no logics: nothing to reset, and the pins keep logic 0.
    CIOInfo noLogics(4, 0, 1, 2, 0, 1, {}, {});
    noLogics.Clear();
    // Logic 0 is the only valid logic here, so it is accepted while logic 1 is past the count of
    // 0.
    EXPECT_TRUE(noLogics.SetInputPin(2, 0, 0));
    EXPECT_FALSE(noLogics.SetInputPin(2, 1, 0));
    EXPECT_EQ(noLogics.GetInputRecordOfPin(3), noLogics.GetInputLogicRecord(0));
}

TEST(IOInfo, MasksAndLogicsConvertBothWays)
{
    struct Case {
        std::uint32_t mask;
        unsigned logics;
        std::uint8_t logic;
    };
    // Each mask gives one plus the index of its lowest set bit, or 0 if no bit is set or that
    // logic exceeds the count. For example, 0x00000400 has bit 10 set and gives 11, and 0x01000002
    // gives 2 from bit 1, so bit 24 plays no part.
    const Case cases[] = {
        {0x00000400, 32, 11},
        {0x00000000, 32, 0},
        {0x00000001, 32, 1},
        {0x80000000, 32, 32},
        {0x80000000, 24, 0}, // a bit beyond the logics of the side
        {0x00800000, 24, 24},
        {0x00000C00, 32, 11}, // the lowest set bit counts
        {0x01000002, 24, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CIOInfo::LogicOfMask(c.mask, c.logics), c.logic) << std::hex << c.mask;

    // MaskOfLogic has no bit for logic 0 or for logics past 32, and for logics 1 to 32 LogicOfMask
    // reverses it exactly.
    EXPECT_EQ(CIOInfo::MaskOfLogic(0), 0u);
    EXPECT_EQ(CIOInfo::MaskOfLogic(33), 0u);
    for (unsigned logic = 1; logic <= 32; ++logic)
        EXPECT_EQ(CIOInfo::LogicOfMask(CIOInfo::MaskOfLogic(logic), 32), logic);
}
