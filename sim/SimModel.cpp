/*
 * Keeps the simulator's fixed table of drive models and looks a model up by its code. The table is
 * built once on first use, and both functions hand out references or pointers into it that stay
 * valid for the rest of the program.
 */
#include "sim/SimModel.h"

namespace tavo::sim {

// The function-local static is initialized on the first call, with thread-safe initialization
// guaranteed by C++11, and is never freed, so a SimModel pointer returned by FindSimModel outlives
// any caller.
const std::vector<SimModel>& AllSimModels()
{
    // Each entry gives SimModel's fields in declaration order: code, name, kind, type key,
    // parameter file, input pins, output pins, items, info text, motor number, motor text, base
    // resolution and STEP version. Codes are unique, so a lookup finds at most one entry, and
    // stepVersion is non-null only in the three Step entries.
    static const std::vector<SimModel> models = {
        {1, "Tavo-SERVO Vima-Q-ST", DriveKind::Servo, "TAVO_SERVO_VIMA_Q", "TavoSERVO_ParamDefault.ini",
         12, 10, 256, "Tavo-SERVO Vima-Q-ST (V6.3.2)", 43, "TS-60A400", 10000, nullptr},
        {3, "Tavo-SERVO Vima-Q-ADC", DriveKind::Servo, "TAVO_SERVO_VIMA_Q_ADC",
         "TavoSERVO_ADC_ParamDefault.ini", 12, 10, 512, "Tavo-SERVO Vima-Q-ADC (V6.4.1)", 44,
         "TS-80A750", 10000, nullptr},
        {10, "Tavo-Relaxis", DriveKind::Relaxis, "TAVO_RELAXIS", "TavoRelaxis_ParamDefault.ini", 10, 2,
         64, "Tavo-Relaxis NL (V5.2.0)", 42, "TS-60A200", 4000, nullptr},
        {20, "Tavo-STEP Vima-Q-ST", DriveKind::Step, "TAVO_STEP_VIMA_Q", "TavoSTEP_ParamDefault.ini", 12,
         10, 256, "Tavo-STEP Vima-Q-ST (V6.1.7)", 10, "TM-42M", 10000,
         "Tavo-STEP Bipolar Version 3.0 Build 2021/04/12"},
        {30, "Tavo-SERVO Vima-Q-ALL", DriveKind::Servo, "TAVO_SERVO_VIMA_Q_ALL",
         "TavoSERVO_All_ParamDefault.ini", 10, 2, 64, "Tavo-SERVO Vima-Q-ALL (V7.0.3)", 41, "TS-40A100",
         10000, nullptr},
        {31, "Tavo-SERVO Vima-Q-ALL 60i", DriveKind::Servo, "TAVO_SERVO_VIMA_Q_ALL_60I",
         "TavoSERVO_All60i_ParamDefault.ini", 10, 4, 64, "Tavo-SERVO Vima-Q-ALL 60i (V7.1.0)", 42,
         "TS-60A200", 10000, nullptr},
        {35, "Tavo-SERVO Vima-Q-ALL Abs", DriveKind::Servo, "TAVO_SERVO_VIMA_Q_ALL_ABS",
         "TavoSERVO_All_ABS_ParamDefault.ini", 9, 9, 64, "Tavo-SERVO Vima-Q-ALL Abs (V7.0.5)", 43,
         "TS-60A400", 16384, nullptr},
        {40, "Tavo-STEP Vima-Q-ALL", DriveKind::Step, "TAVO_STEP_VIMA_Q_ALL",
         "TavoSTEP_ALL_ParamDefault.ini", 10, 2, 64, "Tavo-STEP Vima-Q-ALL (V6.2.4)", 14, "TM-56M", 10000,
         "Tavo-STEP Bipolar Version 3.1 Build 2022/09/30"},
        {50, "Tavo-SERVO Vima-Q-Mini", DriveKind::Servo, "TAVO_SERVO_VIMA_Q_MINI",
         "TavoSERVO_mini_ParamDefault.ini", 10, 2, 64, "Tavo-SERVO Vima-Q-Mini (V5.8.1)", 40, "TS-40A050",
         10000, nullptr},
        {60, "Tavo-STEP Vima-Q-Mini", DriveKind::Step, "TAVO_STEP_VIMA_Q_MINI",
         "TavoSTEP_mini_ParamDefault.ini", 10, 2, 64, "Tavo-STEP Vima-Q-Mini (V5.9.2)", 9, "TM-42S", 10000,
         "Tavo-STEP Bipolar Version 2.0 Build 2019/11/05"},
    };
    return models;
}

// Linear scan over the ten entries that returns the matching entry. Any code not in the table,
// such as 0 or 2, yields nullptr, which ParseDriveSpec reports as an unknown model code.
const SimModel* FindSimModel(std::uint8_t code)
{
    for (const auto& m : AllSimModels())
        if (m.code == code)
            return &m;
    return nullptr;
}

} // namespace tavo::sim
