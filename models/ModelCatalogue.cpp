/*
 * Holds the fixed per-model data of the drive family and the name and value texts that vary by
 * model. kCatalogue gives each model's code, names, parameter file and pin, item and user-output
 * counts; lookups by code either return nullptr for unknown codes or fall back to the first entry.
 * Logic name tables are built once per model by editing a common list and cached in a
 * function-local static. Parameter value texts are chosen by drive kind, model code and parameter
 * number, and axis status bit names by kind.
 */
#include "models/ModelCatalogue.h"

#include "protocol/DriveNumbers.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace tavo {

namespace {

using namespace modelcode;

// Same order as the master's parameter definition tables.
constexpr XModelInfo kCatalogue[] = {
    {ServoVimaQ, "CBoardTavoSERVOVimaQ", "Tavo-SERVO Vima-Q-ST", DriveKind::Servo, "TAVO_SERVO_VIMA_Q",
     "TavoSERVO_ParamDefault.ini", 12, 10, 256, 16, 24},
    {ServoVimaQADC, "CBoardTavoSERVOVimaQADC", "Tavo-SERVO Vima-Q-ADC", DriveKind::Servo, "TAVO_SERVO_VIMA_Q_ADC",
     "TavoSERVO_ADC_ParamDefault.ini", 12, 10, 512, 16, 24},
    {StepVimaQ, "CBoardTavoSTEPVimaQ", "Tavo-STEP Vima-Q-ST", DriveKind::Step, "TAVO_STEP_VIMA_Q",
     "TavoSTEP_ParamDefault.ini", 12, 10, 256, 16, 24},
    {Relaxis, "CBoardTavoRelaxis", "Tavo-Relaxis", DriveKind::Relaxis, "TAVO_RELAXIS", "TavoRelaxis_ParamDefault.ini",
     10, 2, 64, 16, 16},
    {ServoVimaQAll, "CBoardTavoSERVOVimaQAll", "Tavo-SERVO Vima-Q-ALL", DriveKind::Servo, "TAVO_SERVO_VIMA_Q_ALL",
     "TavoSERVO_All_ParamDefault.ini", 10, 2, 64, 16, 16},
    {ServoVimaQAllAbs, "CBoardTavoSERVOVimaQAllAbs", "Tavo-SERVO Vima-Q-ALL Abs", DriveKind::Servo,
     "TAVO_SERVO_VIMA_Q_ALL_ABS", "TavoSERVO_All_ABS_ParamDefault.ini", 9, 9, 64, 0, 0},
    {StepVimaQAll, "CBoardTavoSTEPVimaQAll", "Tavo-STEP Vima-Q-ALL", DriveKind::Step, "TAVO_STEP_VIMA_Q_ALL",
     "TavoSTEP_ALL_ParamDefault.ini", 10, 2, 64, 16, 16},
    {ServoVimaQMini, "CBoardTavoSERVOVimaQmini", "Tavo-SERVO Vima-Q-Mini", DriveKind::Servo, "TAVO_SERVO_VIMA_Q_MINI",
     "TavoSERVO_mini_ParamDefault.ini", 10, 2, 64, 16, 16},
    {StepVimaQMini, "CBoardTavoSTEPVimaQmini", "Tavo-STEP Vima-Q-Mini", DriveKind::Step, "TAVO_STEP_VIMA_Q_MINI",
     "TavoSTEP_mini_ParamDefault.ini", 10, 2, 64, 16, 16},
    {ServoVimaQAll60i, "CBoardTavoSERVOVimaQAll60i", "Tavo-SERVO Vima-Q-ALL 60i", DriveKind::Servo,
     "TAVO_SERVO_VIMA_Q_ALL_60I", "TavoSERVO_All60i_ParamDefault.ini", 10, 4, 64, 16, 16},
};
constexpr std::size_t kModelCount = std::size(kCatalogue);

constexpr const char* kReserved = "Reserved";

// Membership test over a brace list of model codes, used to give several models the same change.
bool In(std::uint8_t code, std::initializer_list<std::uint8_t> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

using InputNames = std::array<const char*, kInputLogicCount>;
using OutputNames = std::array<const char*, kOutputLogicCount>;

// Starts from the full 32-name list (index = logic - 1) and marks logics a model lacks as
// Reserved. For StepVimaQ only index 17 changes; for ServoVimaQAllAbs indexes 10, 11 and 26 to 31
// become Reserved.
InputNames BuildInputNames(std::uint8_t code)
{
    InputNames n = {"Limit +",   "Limit -",       "Origin",   "Clear Pos",   "PT A0",    "PT A1",    "PT A2",
                    "PT A3",     "PT A4",         "PT A5",    "PT A6",       "PT A7",    "PT Start", "Stop",
                    "Jog +",     "Jog -",         "Alarm Reset", "Servo On", "Pause",    "Origin Search",
                    "Teaching",  "E-Stop",        "JPT IN 0", "JPT IN 1",    "JPT IN 2", "JPT Start",
                    "User IN 0", "User IN 1",     "User IN 2", "User IN 3",  "User IN 4", "User IN 5"};
    if (In(code, {Relaxis, ServoVimaQAll, ServoVimaQAll60i, ServoVimaQAllAbs, StepVimaQAll, ServoVimaQMini,
                  StepVimaQMini}))
        n[10] = n[11] = kReserved;
    if (In(code, {StepVimaQ, StepVimaQAll, StepVimaQMini}))
        n[17] = kReserved;
    if (code == ServoVimaQAllAbs)
        std::fill(n.begin() + 26, n.end(), kReserved);
    return n;
}

OutputNames BuildOutputNames(std::uint8_t code)
{
    // Same approach for the 24 outputs. Tracing StepVimaQAll: indexes 1 and 9 become Reserved, 3
    // is renamed, 7 stays, and 16 to 23 become Reserved, leaving User OUT 0 at index 15 as its
    // only user output name.
    OutputNames n = {"Compare Out", "Inposition", "Alarm",     "Moving",     "Acc/Dec",    "ACK",
                     "END",         "AlarmBlink", "Org Search Ok", "Servo Ready", kReserved, "Brake",
                     "PT OUT 0",    "PT OUT 1",   "PT OUT 2",  "User OUT 0", "User OUT 1", "User OUT 2",
                     "User OUT 3",  "User OUT 4", "User OUT 5", "User OUT 6", "User OUT 7", "User OUT 8"};
    const bool step = In(code, {StepVimaQ, StepVimaQAll, StepVimaQMini});
    if (step) {
        n[1] = n[9] = kReserved;
        n[3] = "Run/Stop";
    }
    if (In(code, {Relaxis, ServoVimaQAll, ServoVimaQAll60i, ServoVimaQAllAbs, ServoVimaQMini}))
        n[7] = kReserved;
    if (code == Relaxis)
        n[11] = kReserved;
    if (code == ServoVimaQAllAbs)
        n[15] = "PT OUT 3";
    if (In(code, {Relaxis, ServoVimaQAll, ServoVimaQAllAbs, StepVimaQAll, ServoVimaQMini, StepVimaQMini}))
        n[16] = n[17] = kReserved;
    if (In(code, {Relaxis, ServoVimaQAll, ServoVimaQAll60i, ServoVimaQAllAbs, StepVimaQAll, ServoVimaQMini,
                  StepVimaQMini}))
        std::fill(n.begin() + 18, n.end(), kReserved);
    return n;
}

// Linear search; unknown codes map to index 0 so callers always get a valid row.
std::size_t IndexOf(std::uint8_t code)
{
    for (std::size_t i = 0; i < kModelCount; ++i)
        if (kCatalogue[i].code == code)
            return i;
    return 0; // the code-1 model
}

struct NameTables {
    std::array<InputNames, kModelCount> inputs;
    std::array<OutputNames, kModelCount> outputs;
};

const NameTables& Tables()
{
    // Built on first use; a function-local static is initialised once even with concurrent
    // callers, and the spans handed out point into it for the program's life.
    static const NameTables tables = [] {
        NameTables t{};
        for (std::size_t i = 0; i < kModelCount; ++i) {
            t.inputs[i] = BuildInputNames(kCatalogue[i].code);
            t.outputs[i] = BuildOutputNames(kCatalogue[i].code);
        }
        return t;
    }();
    return tables;
}

// Default bit names, used as they stand for SERVO drives; the STEP and Relaxis branches of
// GetAxisStatusName override only selected bits.
constexpr const char* kServoStatusNames[32] = {
    "Error All",        "H/W +Limit",     "H/W -Limit",     "S/W +Limit",      "S/W -Limit",    "Reserved",
    "Reserved",         "Err Pos Overflow", "Err Over Current", "Err Over Speed", "Err Pos Tracking",
    "Err Over load",    "Err Over heat",  "Err Back EMF",   "Err Motor Power", "Err Inposition", "Emg Stop",
    "Slow Stop",        "Org Returning",  "Inposition",     "Servo On",        "Alarm Reset",   "PT Stopped",
    "Origin Sensor",    "Z Pulse",        "Org Ret OK",     "Motion DIR",      "Motioning",     "Motion Pause",
    "Motion Accel",     "Motion Decel",   "Motion Constant"};

// Value texts.
constexpr const char* kLevels[] = {"Low Active", "High Active"};
constexpr const char* kStops[] = {"E-Stop", "Stop"};
constexpr const char* kDirections[] = {"CW", "CCW"};
constexpr const char* kPlusMinus[] = {"Plus & Minus", "Plus Only"};
// Entry 0 is nullptr, so SERVO resolution value 0 yields nullptr from FindParameterValueText.
constexpr const char* kServoResolutions[] = {nullptr, "500",  "1000", "1600", "2000",
                                             "3600",  "5000", "6400", "7200", "10000"};
constexpr const char* kRelaxisMultipliers[] = {"x1", "x2", "x4"};
constexpr const char* kStepResolutions[] = {"500",  "1000", "1600",  "2000",  "3200",  "3600",  "4000",  "5000",
                                            "6400", "8000", "10000", "20000", "25000", "36000", "40000", "50000"};
constexpr const char* kOriginMethods[] = {"Origin", "Z Origin", "Limit Origin", "Torque Origin", "Torque Z Origin",
                                          "Set Origin"};
constexpr const char* kInposValues[] = {"Fast0",     "Fast1",     "Fast2",     "Fast3",     "Fast4",     "Fast5",
                                        "Fast6",     "Fast7",     "Accurate0", "Accurate1", "Accurate2", "Accurate3",
                                        "Accurate4", "Accurate5", "Accurate6", "Accurate7"};
constexpr const char* kEncoderModes[] = {"No Encoder", "By 1", "By 2", "By 4"};
constexpr const char* kAdcModes[] = {"LC", "Seal"};
constexpr const char* kPulseTypes[] = {"1 pulse", "2 pulse"};

// A borrowed view of one static text list; count 0 means the parameter has no texts.
struct XTexts {
    const char* const* texts = nullptr;
    std::size_t count = 0;
};

// count lets a model use only the first entries of a list and is clipped to the list's size, so a
// larger count cannot run past it.
template <std::size_t N>
XTexts T(const char* const (&a)[N], std::size_t count = N)
{
    return {a, std::min(count, N)};
}

XTexts FindTexts(std::uint8_t code, DriveKind kind, std::uint32_t param)
{
    const bool servo = kind == DriveKind::Servo;
    const bool relaxis = kind == DriveKind::Relaxis;
    const bool step = kind == DriveKind::Step;
    // Parameters shared by all kinds are matched here first, before any kind-specific numbers
    // below are looked at.
    switch (param) {
    case param::Resolution:
        // SERVO, Relaxis and STEP each have their own resolution list.
        return servo ? T(kServoResolutions) : relaxis ? T(kRelaxisMultipliers) : T(kStepResolutions);
    case param::AlarmOutputLevel:
    case param::ServoOnInputLevel:
    case param::AlarmResetInputLevel:
    case param::LimitInputLevel:
    case param::OriginInputLevel:
        return T(kLevels);
    case param::StopMethod:
    case param::HwLimitStopMode:
        return T(kStops);
    case param::OrgMethod:
        if (In(code, {ServoVimaQ, ServoVimaQADC, ServoVimaQAll, ServoVimaQAllAbs, ServoVimaQMini}))
            return T(kOriginMethods);
        // Origin method lists shrink by model: Relaxis and the STEP models get 3 entries, so value
        // 4 gives nullptr there, while the SERVO models listed above accept all 6.
        return code == ServoVimaQAll60i ? T(kOriginMethods, 5) : T(kOriginMethods, 3);
    case param::OrgDir:
        return T(kDirections);
    default:
        break;
    }
    // Remaining parameters are matched by plain number per kind; a number has texts only for the
    // kinds and codes named.
    if (servo) {
        if (param == param::InPositionValue)
            return T(kInposValues);
        if (param == param::MotorDir || param == 29)
            return T(kDirections);
        if (param == 32 && In(code, {ServoVimaQ, ServoVimaQAll, ServoVimaQMini}))
            return T(kPlusMinus);
        if (param == 43 && code == ServoVimaQADC)
            return T(kAdcModes);
    } else if (relaxis) {
        if (param == 25 || param == param::EncoderDir || param == param::MotorDir)
            return T(kDirections);
        if (param == param::PulseType)
            return T(kPulseTypes);
        if (param >= 29 && param <= 32)
            return T(kLevels);
    } else if (step) {
        if (param == param::StepMotorDir || param == 27 || param == 29)
            return T(kDirections);
        if (param == 28)
            return T(kEncoderModes);
        if (param == 30)
            return T(kPlusMinus);
    }
    // An empty XTexts makes every value of the parameter fall outside the list.
    return {};
}

} // namespace

std::span<const XModelInfo> GetModelCatalogue()
{
    return kCatalogue;
}

const XModelInfo* FindModelInfo(std::uint8_t code)
{
    for (const XModelInfo& m : kCatalogue)
        if (m.code == code)
            return &m;
    return nullptr;
}

// Unlike FindModelInfo, this never fails: an unknown code returns the first catalogue entry.
const XModelInfo& ModelInfoForCode(std::uint8_t code)
{
    return kCatalogue[IndexOf(code)];
}

// The span covers the whole cached array, 32 entries for inputs and 24 for outputs.
std::span<const char* const> GetInputNames(std::uint8_t code)
{
    return Tables().inputs[IndexOf(code)];
}

std::span<const char* const> GetOutputNames(std::uint8_t code)
{
    return Tables().outputs[IndexOf(code)];
}

const char* GetAxisStatusName(DriveKind kind, unsigned bit)
{
    // Bits 32 and up have no name; below that every kind resolves to some text.
    if (bit >= 32)
        return nullptr;
    // STEP renames bits 7, 10 and 15 and reserves 11, 19 and 20; the rest fall through to the
    // SERVO table.
    if (kind == DriveKind::Step) {
        switch (bit) {
        case 7:
            return "Err Step Alarm";
        case 10:
            return "Err Step Out";
        case 15:
            return "Err Low Power";
        case 11:
        case 19:
        case 20:
            return kReserved;
        default:
            break;
        }
    } else if (kind == DriveKind::Relaxis) {
        if (bit == 0)
            return "Err Servo Alarm";
        if (bit >= 5 && bit <= 15)
            return kReserved;
    }
    return kServoStatusNames[bit];
}

const char* FindParameterValueText(std::uint8_t code, std::uint32_t param, std::int32_t value)
{
    // Going through ModelInfoForCode means an unknown code is read with the first entry's code and
    // kind.
    const XModelInfo& model = ModelInfoForCode(code);
    const XTexts texts = FindTexts(model.code, model.kind, param);
    // Negative values are rejected before the cast to size_t; values at or past count give
    // nullptr, e.g. value 2 for a two-entry level list.
    if (value < 0 || static_cast<std::size_t>(value) >= texts.count)
        return nullptr;
    return texts.texts[value];
}

} // namespace tavo
