// What differs by drive model: identity, kind, sizes, names, value texts and rules.
#include "DriveFixture.h"
#include "models/BoardTavoRelaxis.h"
#include "models/BoardTavoSERVOVimaQ.h"

#include <cstring>

namespace tavo::test {
namespace {

class ModelCatalogueTest : public DriveFixture {
protected:
    // A drive object on a port that is not open: nothing can be sent.
    CBoardInterface& Offline(std::uint8_t code) { return MakeBoard(code); }
};

TEST_F(ModelCatalogueTest, EachModelCodeGetsItsClassNameKindAndSizes)
{
    // One row per model code: the expected class name, whether the board is servo kind or step
    // kind, its input and output pin counts, and its position-table size.
    struct Expect {
        std::uint8_t code;
        const char* name;
        bool servoKind;
        std::uint8_t inputs, outputs;
        std::uint16_t items;
    };
    const Expect table[] = {
        {1, "Tavo-SERVO Vima-Q-ST", true, 12, 10, 256},   {3, "Tavo-SERVO Vima-Q-ADC", true, 12, 10, 512},
        {10, "Tavo-Relaxis", true, 10, 2, 64},            {20, "Tavo-STEP Vima-Q-ST", false, 12, 10, 256},
        {30, "Tavo-SERVO Vima-Q-ALL", true, 10, 2, 64},   {31, "Tavo-SERVO Vima-Q-ALL 60i", true, 10, 4, 64},
        {35, "Tavo-SERVO Vima-Q-ALL Abs", true, 9, 9, 64}, {40, "Tavo-STEP Vima-Q-ALL", false, 10, 2, 64},
        {50, "Tavo-SERVO Vima-Q-Mini", true, 10, 2, 64},  {60, "Tavo-STEP Vima-Q-Mini", false, 10, 2, 64},
    };
    for (const Expect& e : table) {
        SCOPED_TRACE(int(e.code));
        CBoardInterface& b = Offline(e.code);
        EXPECT_EQ(b.GetModelCode(), e.code);
        EXPECT_STREQ(b.GetModelName(), e.name);
        // Exactly one of the two kind classes must match, so a board is never both or neither.
        EXPECT_EQ(dynamic_cast<CBoardServoKind*>(&b) != nullptr, e.servoKind);
        EXPECT_EQ(dynamic_cast<CBoardStepKind*>(&b) != nullptr, !e.servoKind);
        EXPECT_EQ(b.GetIOInfo().GetInputPinCount(), e.inputs);
        EXPECT_EQ(b.GetIOInfo().GetOutputPinCount(), e.outputs);
        // Logic counts and fixed pin counts are the same for every listed model; only the pin
        // counts differ.
        EXPECT_EQ(b.GetIOInfo().GetInputLogicCount(), 32);
        EXPECT_EQ(b.GetIOInfo().GetOutputLogicCount(), 24);
        EXPECT_EQ(b.GetIOInfo().GetFixedInputPinCount(), 3);
        EXPECT_EQ(b.GetIOInfo().GetFixedOutputPinCount(), 1);
        EXPECT_EQ(b.GetPosTableCount(), e.items);
        EXPECT_GT(b.GetParameterCount(), 0) << "the shipped definitions of the model";
        // Fixed output 1 defaults to level 0 on every listed model.
        EXPECT_EQ(b.GetFixedOutputDefaultLevel(1), 0u);
    }
    // Code 10 is servo kind by class, yet it reports a DriveKind of its own.
    EXPECT_EQ(dynamic_cast<CBoardTavoRelaxis*>(&Offline(10))->GetKind(), DriveKind::Relaxis);

    CDefaultParam none;
    // The unknown code 99 falls back to code 1 and its class rather than failing.
    auto unknown = CreateBoard(99, 0, comm, nullptr, none);
    EXPECT_EQ(unknown->GetModelCode(), 1);
    EXPECT_NE(dynamic_cast<CBoardTavoSERVOVimaQ*>(unknown.get()), nullptr);
}

TEST_F(ModelCatalogueTest, TheCatalogueIsInTheOrderOfTheDefinitionTables)
{
    // The order is not by code: 20 comes before 10 and 31 comes last.
    const std::uint8_t order[] = {1, 3, 20, 10, 30, 35, 40, 50, 60, 31};
    const auto catalogue = GetModelCatalogue();
    ASSERT_EQ(catalogue.size(), std::size(order));
    for (std::size_t i = 0; i < catalogue.size(); ++i)
        EXPECT_EQ(catalogue[i].code, order[i]);
    EXPECT_STREQ(FindModelInfo(31)->typeKey, "TAVO_SERVO_VIMA_Q_ALL_60I");
    EXPECT_STREQ(FindModelInfo(40)->paramFile, "TavoSTEP_ALL_ParamDefault.ini");
    // Code 2 is not in the catalogue, so FindModelInfo returns nullptr.
    EXPECT_EQ(FindModelInfo(2), nullptr);
}

TEST_F(ModelCatalogueTest, ValueTextsFollowTheModel)
{
    struct Case {
        std::uint8_t code;
        std::uint32_t param;
        std::int32_t value;
        const char* text; // nullptr: shown as a number
    };
    // The same parameter and value can have a text on one model and none on another. For example,
    // parameter 0 with value 10 is a plain number on code 1 but reads 10000 on code 20, and
    // parameter 20 with value 5 has a text on code 1 but none on code 31.
    const Case cases[] = {
        {1, 0, 10, nullptr},         {20, 0, 11, "20000"},       {1, 0, 1, "500"},
        {20, 0, 10, "10000"},        {40, 0, 15, "50000"},       {60, 0, 16, nullptr},
        {10, 0, 2, "x4"},            {10, 0, 3, nullptr},        {1, 20, 5, "Set Origin"},
        {31, 20, 5, nullptr},        {31, 20, 4, "Torque Z Origin"}, {60, 20, 2, "Limit Origin"},
        {60, 20, 3, nullptr},        {30, 32, 1, "Plus Only"},   {35, 32, 0, nullptr},
        {3, 43, 1, "Seal"},          {1, 43, 1, nullptr},        {20, 28, 3, "By 4"},
        {1, 26, 8, "Accurate0"},     {1, 26, 16, nullptr},       {10, 26, 1, "2 pulse"},
        {10, 29, 1, "High Active"},  {40, 30, 0, "Plus & Minus"}, {1, 9, -1, nullptr},
        {50, 14, 1, "Stop"},         {20, 21, 1, "CCW"},         {1, 1, 0, nullptr},
        {10, 28, 0, "CW"},           {20, 29, 1, "CCW"},         {1, 29, 1, "CCW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << int(c.code) << " p" << c.param << " = " << c.value);
        const char* text = Offline(c.code).GetParameterValueText(c.param, c.value);
        if (c.text == nullptr)
            EXPECT_EQ(text, nullptr) << text;
        else
            EXPECT_STREQ(text, c.text);
    }
}

TEST_F(ModelCatalogueTest, TheFirstServoResolutionIsTheDrivesBaseResolution)
{
    // Without an open port, this model's parameter 0 with value 0 reads as a fixed text.
    CBoardInterface& offline = Offline(30);
    EXPECT_STREQ(offline.GetParameterValueText(0, 0), "500") << "no answer reads as 500";

    // A connected board reads the same text from the drive, so the expected value is the simulated
    // drive's base resolution.
    CBoardInterface& board = Connect(35);
    std::string expected;
    OnDrive([&](sim::CSimDrive& d) { expected = std::to_string(d.Model().baseResolution); });
    // Reading this text costs exactly one request to the drive.
    const unsigned before = Requests();
    EXPECT_EQ(board.GetParameterValueText(0, 0), expected);
    EXPECT_EQ(Requests(), before + 1);
    EXPECT_TRUE(link.Texts().empty());
    EXPECT_STREQ(Offline(10).GetParameterValueText(0, 0), "x1") << "Relaxis has its own first text";
}

TEST_F(ModelCatalogueTest, UserOutputsByModel)
{
    struct Case {
        std::uint8_t code;
        std::uint32_t logic;
        bool user;
    };
    // The first user output differs by model: logic 17 is one on code 3 but not on code 31, logic
    // 16 is not one on code 35, and logic 25 is past the 24 output logics.
    const Case cases[] = {
        {3, 17, true},  {31, 17, false}, {31, 16, true}, {35, 16, false}, {1, 24, true},  {1, 15, false},
        {20, 16, true}, {20, 24, true},  {10, 16, true}, {10, 17, false}, {60, 16, true}, {1, 25, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Offline(c.code).IsUserOutput(c.logic), c.user) << int(c.code) << " logic " << c.logic;
    // Code 31 still names logic 17.
    EXPECT_STREQ(Offline(31).GetIOInfo().GetOutputName(16), "User OUT 1");
}

TEST_F(ModelCatalogueTest, SignalNamesByModel)
{
    struct Case {
        std::uint8_t code;
        bool output;
        unsigned index; // logic - 1
        const char* name;
    };
    // The index is logic - 1, and a model may name Reserved, or rename, a signal at an index where
    // another model has the usual name.
    const Case cases[] = {
        {1, false, 30, "User IN 4"}, {1, false, 31, "User IN 5"}, {35, false, 31, "Reserved"},
        {35, false, 26, "Reserved"}, {1, false, 10, "PT A6"},     {30, false, 10, "Reserved"},
        {1, false, 17, "Servo On"},  {20, false, 17, "Reserved"}, {20, false, 21, "E-Stop"},
        {1, true, 3, "Moving"},      {60, true, 3, "Run/Stop"},   {40, true, 1, "Reserved"},
        {35, true, 15, "PT OUT 3"},  {10, true, 11, "Reserved"},  {1, true, 11, "Brake"},
        {30, true, 7, "Reserved"},   {20, true, 7, "AlarmBlink"}, {30, true, 16, "Reserved"},
        {1, true, 23, "User OUT 8"}, {31, true, 18, "Reserved"},  {1, true, 10, "Reserved"},
    };
    for (const Case& c : cases) {
        const CIOInfo& io = Offline(c.code).GetIOInfo();
        EXPECT_STREQ(c.output ? io.GetOutputName(c.index) : io.GetInputName(c.index), c.name)
            << int(c.code) << (c.output ? " output " : " input ") << c.index + 1;
    }
    // Index 32 is one past the input logics and index 24 is one past the output logics, so neither
    // has a name.
    EXPECT_EQ(Offline(1).GetIOInfo().GetInputName(32), nullptr);
    EXPECT_EQ(Offline(1).GetIOInfo().GetOutputName(24), nullptr);
}

TEST_F(ModelCatalogueTest, AxisStatusNamesByKind)
{
    // Bit 7 is named differently on servo kind (code 1) and step kind (code 20), and code 10 has
    // names of its own.
    EXPECT_STREQ(Offline(1).GetAxisStatusBitName(7), "Err Pos Overflow");
    EXPECT_STREQ(Offline(20).GetAxisStatusBitName(7), "Err Step Alarm");
    EXPECT_STREQ(Offline(20).GetAxisStatusBitName(19), "Reserved");
    EXPECT_STREQ(Offline(20).GetAxisStatusBitName(21), "Alarm Reset");
    EXPECT_STREQ(Offline(10).GetAxisStatusBitName(0), "Err Servo Alarm");
    EXPECT_STREQ(Offline(10).GetAxisStatusBitName(12), "Reserved");
    EXPECT_STREQ(Offline(10).GetAxisStatusBitName(16), "Emg Stop");
    EXPECT_STREQ(Offline(30).GetAxisStatusBitName(31), "Motion Constant");
    // Status bits run from 0 to 31, so bit 32 has no name.
    EXPECT_EQ(Offline(30).GetAxisStatusBitName(32), nullptr);
}

TEST_F(ModelCatalogueTest, FixedInputDefaultLevelsComeFromTheLevelParameters)
{
    CBoardInterface& b = Offline(1);
    // The expected level is the low byte of a parameter's default value.
    const auto low = [&](std::uint32_t p) {
        return static_cast<std::uint32_t>(b.GetParamItemInfo(p)->GetDefault()) & 0xFFu;
    };
    // Fixed inputs 1 and 2 both take their level from parameter 16, and fixed input 3 from
    // parameter 24, while input 4 is not fixed and gives 0.
    EXPECT_EQ(b.GetFixedInputDefaultLevel(1), low(16));
    EXPECT_EQ(b.GetFixedInputDefaultLevel(2), low(16));
    EXPECT_EQ(b.GetFixedInputDefaultLevel(3), low(24));
    EXPECT_EQ(b.GetFixedInputDefaultLevel(4), 0u);
    CDefaultParam none;
    // Without default parameters the level is 0.
    EXPECT_EQ(CreateBoard(1, 0, comm, nullptr, none)->GetFixedInputDefaultLevel(3), 0u);
}

TEST(STEPVersionTest, TheKindIsTheFifthWordOfAWellFormedText)
{
    struct Case {
        const char* text;
        bool ok;
        int kind;
    };
    // Words are split on spaces, tabs, line breaks and slashes, so '2.1 / 1' makes 1 the fifth
    // word. The first word is matched without regard to case, the second must be Bipolar, the kind
    // must be 0 or 1, and a word must follow it.
    const Case cases[] = {
        {"Tavo-STEP Bipolar Version 2.1 / 1 build", true, 1},
        {"TAVO-step\tBipolar\r\nVersion 7/0/x", true, 0},
        {"Tavo-STEP Bipolar Version 2 1", false, 0},     // nothing after the kind
        {"Tavo-STEP Bipolar Version 2 2 x", false, 0},   // kind is neither 0 nor 1
        {"Tavo-SERVO Bipolar Version 2 1 x", false, 0},
        {"Tavo-STEP Unipolar Version 2 1 x", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        // kind starts at -1 and is compared only when the parse succeeds.
        int kind = -1;
        EXPECT_EQ(ParseSTEPVersionKind(c.text, kind), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(kind, c.kind) << c.text;
        }
    }
}

} // namespace
} // namespace tavo::test
