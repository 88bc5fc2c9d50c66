/*
 * Checks the default-parameter files shipped in the program folder for each model code. The
 * parameterized ShippedDefaults fixture loads a file's section into a CDefaultParam. The first
 * test also reads the same lines raw through CProfile, so the split fields can be compared with
 * what the loader kept. kModels pairs each code with its file and section and feeds the
 * instantiation. kChoices states, for each group of codes, which parameters must range exactly
 * over their choice count. A separate test checks the motor-name file.
 */
#include "models/DefaultParam.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace tavo;

namespace {

// Drive family of a model. Only Servo selects an extra check, the one on parameter 27.
enum class Kind { Servo, Step, Relaxis };

// One shipped file: the code that the choice rules match against, its family, its file name in the
// program folder and the section that holds its definitions.
struct ModelFile {
    int code;
    Kind kind;
    const char* file;
    const char* section;
};

const ModelFile kModels[] = {
    {1, Kind::Servo, "TavoSERVO_ParamDefault.ini", "TAVO_SERVO_VIMA_Q"},
    {3, Kind::Servo, "TavoSERVO_ADC_ParamDefault.ini", "TAVO_SERVO_VIMA_Q_ADC"},
    {10, Kind::Relaxis, "TavoRelaxis_ParamDefault.ini", "TAVO_RELAXIS"},
    {20, Kind::Step, "TavoSTEP_ParamDefault.ini", "TAVO_STEP_VIMA_Q"},
    {30, Kind::Servo, "TavoSERVO_All_ParamDefault.ini", "TAVO_SERVO_VIMA_Q_ALL"},
    {31, Kind::Servo, "TavoSERVO_All60i_ParamDefault.ini", "TAVO_SERVO_VIMA_Q_ALL_60I"},
    {35, Kind::Servo, "TavoSERVO_All_ABS_ParamDefault.ini", "TAVO_SERVO_VIMA_Q_ALL_ABS"},
    {40, Kind::Step, "TavoSTEP_ALL_ParamDefault.ini", "TAVO_STEP_VIMA_Q_ALL"},
    {50, Kind::Servo, "TavoSERVO_mini_ParamDefault.ini", "TAVO_SERVO_VIMA_Q_MINI"},
    {60, Kind::Step, "TavoSTEP_mini_ParamDefault.ini", "TAVO_STEP_VIMA_Q_MINI"},
};

// Lets gtest print a failing parameter as its file name instead of raw bytes.
void PrintTo(const ModelFile& m, std::ostream* os)
{
    *os << m.file;
}

// Parameters shown with value texts: their range is exactly the list of texts.
struct ChoiceRule {
    std::vector<std::uint32_t> params;
    std::vector<int> codes;
    // Number of value texts. The parameter's range must be 0 to choices - 1; for example, 16
    // choices means a maximum of 15.
    std::int32_t choices;
};

// The code lists must match the codes in kModels, because a rule runs only for the codes it
// contains.
const std::vector<int> kAll = {1, 3, 10, 20, 30, 31, 35, 40, 50, 60};
const std::vector<int> kServo = {1, 3, 30, 31, 35, 50};
const std::vector<int> kStep = {20, 40, 60};
const std::vector<int> kRelaxis = {10};

// A parameter may appear in several rules for different code groups. For example, parameter 20 has
// 6, 5 or 3 choices by model. In each such group checked here, no code falls under two rules for
// the same parameter.
const ChoiceRule kChoices[] = {
    {{0}, kServo, 10}, // base resolution, then nine fixed resolutions
    {{0}, kRelaxis, 3},
    {{0}, kStep, 16},
    {{9, 10, 11, 16, 24}, kAll, 2},
    {{14, 15}, kAll, 2},
    {{20}, {1, 3, 30, 35, 50}, 6},
    {{20}, {31}, 5},
    {{20}, {10, 20, 40, 60}, 3},
    {{21}, kAll, 2},
    {{26}, kServo, 16},
    {{28, 29}, kServo, 2},
    {{32}, {1, 30, 50}, 2},
    {{43}, {3}, 2},
    {{25, 27, 28}, kRelaxis, 2},
    {{26}, kRelaxis, 2},
    {{29, 30, 31, 32}, kRelaxis, 2},
    {{26, 27, 29}, kStep, 2},
    {{28}, kStep, 4},
    {{30}, kStep, 2},
};

// Bound of the signed position parameters: they must span -kLimit to kLimit, and CheckValue must
// refuse kLimit + 1.
constexpr std::int32_t kLimit = 134217727;

bool Contains(const std::vector<int>& codes, int code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Splits on every '|' and keeps empty pieces, so a missing field shows as an empty piece instead
// of shifting the rest. The loop runs while start <= size, so a trailing bar yields a final empty
// piece. For example, "a||b|" gives "a", "", "b", "", and an empty line gives one empty piece.
std::vector<std::string> Pieces(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= line.size()) {
        // min turns npos into the line's size, so the last piece runs to the end of the line.
        std::size_t bar = std::min(line.find('|', start), line.size());
        out.push_back(line.substr(start, bar - start));
        start = bar + 1;
    }
    return out;
}

class ShippedDefaults : public testing::TestWithParam<ModelFile> {
protected:
    // Loads the model's section before each test. A failed load ends the test, because every check
    // reads m_table.
    void SetUp() override { ASSERT_TRUE(m_table.Load(GetParam().file, GetParam().section)); }
    const CParamItemInfo& Item(std::uint32_t n)
    {
        const CParamItemInfo* item = m_table.GetItem(n);
        EXPECT_NE(item, nullptr) << "parameter " << n;
        // A shared, default-made item is returned for a missing number. Callers can then go on
        // reading after the EXPECT_NE failure instead of dereferencing null.
        static const CParamItemInfo none;
        return item ? *item : none;
    }
    CDefaultParam m_table;
};

} // namespace

TEST_P(ShippedDefaults, EveryLineIsACompleteDefinitionWithItsDefaultInRange)
{
    const ModelFile& m = GetParam();
    // Each shipped file must define between 30 and 60 parameters.
    EXPECT_GE(m_table.GetCount(), 30);
    EXPECT_LE(m_table.GetCount(), 60);

    CProfile raw;
    ASSERT_TRUE(raw.Load(ProgramFolder() + m.file));
    std::set<std::string> names;
    for (std::uint32_t n = 0; n < m_table.GetCount(); ++n) {
        SCOPED_TRACE(testing::Message() << m.file << " parameter " << n);
        // Five fields with none empty, so no value slides into another's place,
        // and texts short enough to be shown whole.
        const std::vector<std::string> f = Pieces(raw.GetString(m.section, std::to_string(n), {}, 256));
        ASSERT_EQ(f.size(), 5u);
        for (const std::string& piece : f)
            EXPECT_FALSE(piece.empty());
        EXPECT_LE(f[0].size(), CParamItemInfo::NameChars);
        EXPECT_LE(f[1].size(), CParamItemInfo::UnitChars);

        const CParamItemInfo& item = Item(n);
        EXPECT_EQ(item.GetName(), f[0]);
        // Parameter names must be unique within one file.
        EXPECT_TRUE(names.insert(item.GetName()).second) << "duplicate name " << item.GetName();
        EXPECT_LE(item.GetMin(), item.GetMax());
        EXPECT_TRUE(item.IsInRange(item.GetDefault()));
    }
}

TEST_P(ShippedDefaults, ParametersWithValueTextsRangeOverExactlyTheirChoices)
{
    const ModelFile& m = GetParam();
    for (const ChoiceRule& rule : kChoices) {
        // Only rules whose code list holds this model apply. Each parameter they cover must have
        // minimum 0 and maximum choices - 1.
        if (!Contains(rule.codes, m.code))
            continue;
        for (std::uint32_t n : rule.params) {
            SCOPED_TRACE(testing::Message() << "code " << m.code << " parameter " << n);
            const CParamItemInfo& item = Item(n);
            EXPECT_EQ(item.GetMin(), 0);
            EXPECT_EQ(item.GetMax(), rule.choices - 1);
        }
    }
}

TEST_P(ShippedDefaults, ParametersHaveTheRangesTheirRolesNeed)
{
    const ModelFile& m = GetParam();
    SCOPED_TRACE(m.file);

    // Speeds: move, start, jog, origin and origin search.
    for (std::uint32_t n : {1u, 2u, 6u, 17u, 18u}) {
        EXPECT_GE(Item(n).GetMin(), 1) << n;
        EXPECT_GT(Item(n).GetDefault(), 0) << n;
    }
    // Start speed may exceed move speed in neither maximum nor default.
    EXPECT_LE(Item(2).GetMax(), Item(1).GetMax());
    EXPECT_LE(Item(2).GetDefault(), Item(1).GetDefault());
    // Times travel as unsigned 16-bit values in position table items.
    for (std::uint32_t n : {3u, 4u, 8u, 19u}) {
        EXPECT_GE(Item(n).GetMin(), 1) << n;
        EXPECT_LE(Item(n).GetMax(), 65535) << n;
    }
    // Speed ratio in percent, typed without a sign.
    EXPECT_GE(Item(5).GetMin(), 0);
    EXPECT_TRUE(Item(5).IsInRange(100));
    EXPECT_EQ(Item(5).GetDefault(), 100);
    // Software limits, origin offset and origin position span both signs.
    for (std::uint32_t n : {12u, 13u, 22u, 23u}) {
        EXPECT_EQ(Item(n).GetMin(), -kLimit) << n;
        EXPECT_EQ(Item(n).GetMax(), kLimit) << n;
    }
    // The default of parameter 12 must lie above that of parameter 13, so the two limits leave
    // room between them by default.
    EXPECT_GT(Item(12).GetDefault(), Item(13).GetDefault());
    EXPECT_EQ(Item(22).GetDefault(), 0);
    EXPECT_EQ(Item(23).GetDefault(), 0);
    // Position tracking limit of servo drives: a positive pulse count.
    if (m.kind == Kind::Servo) {
        EXPECT_GE(Item(27).GetMin(), 1);
        EXPECT_TRUE(Item(27).IsInRange(Item(27).GetDefault()));
    }
}

// The number equal to the count has no definition, and CheckValue refuses it. Parameter 12 accepts
// exactly up to kLimit.
TEST_P(ShippedDefaults, EveryParameterBeyondTheCountIsUndefined)
{
    const std::uint32_t count = m_table.GetCount();
    EXPECT_EQ(m_table.GetItem(count), nullptr);
    EXPECT_FALSE(m_table.CheckValue(count, 0));
    EXPECT_TRUE(m_table.CheckValue(12, kLimit));
    EXPECT_FALSE(m_table.CheckValue(12, kLimit + 1));
}

INSTANTIATE_TEST_SUITE_P(AllModels, ShippedDefaults, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<ModelFile>& info) {
                             // Names each instance by its model code, such as Code30, instead of
                             // an index.
                             return "Code" + std::to_string(info.param.code);
                         });

// Each key of MOTOR_NUMBER must be a plain decimal from 0 to 255 with a non-empty name, and no two
// keys may share a name.
TEST(ShippedFiles, MotorNamesAreKeyedByOneByteMotorNumbers)
{
    CProfile motors;
    ASSERT_TRUE(motors.Load(ProgramFolder() + "MotorDefines.ini"));
    const std::vector<std::string> keys = motors.Keys("MOTOR_NUMBER");
    EXPECT_GE(keys.size(), 10u);
    std::set<std::string> names;
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        const int number = ParseLeadingInt(key);
        // Looked up by the decimal text of the number the drive reports.
        EXPECT_EQ(std::to_string(number), key);
        EXPECT_GE(number, 0);
        EXPECT_LE(number, 255);
        const std::string name = motors.GetString("MOTOR_NUMBER", key, {}, 256);
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(names.insert(name).second);
    }
}
