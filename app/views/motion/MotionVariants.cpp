/*
 * Holds the per-model tables that the motion window reads: status-lamp labels for each of the 32
 * status bits, origin-method names, and for each model code how many methods it offers and which
 * lamp labels it overrides. Lookups go from a model code to its variant row, then from a variant
 * and a bit to a label. Texts are only marked with QT_TRANSLATE_NOOP, so they stay English here
 * and are translated later by the window's tr.
 */
#include "app/views/motion/MotionVariants.h"

#include <QtGlobal>

#include <array>
#include <cstring>

namespace tavo {

namespace {

// One shared text for every unused bit; IsReservedLampText compares by content, so any label with
// this text counts as reserved.
constexpr const char* kReserved = QT_TRANSLATE_NOOP("tavo::CViewMotion", "Reserved");

// Indexed by status bit, 0 to 31; any variant that gives no label of its own for a bit uses the
// one here.
constexpr std::array<const char*, kStatusLampCount> kServoLamps = {
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Error All"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "H/W +Limit"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "H/W -Limit"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "S/W +Limit"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "S/W -Limit"),
    kReserved,
    kReserved,
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Err Pos Overflow"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Err Over Current"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Err Over Speed"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Err Pos Tracking"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Err Over load"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Err Over heat"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Err Back EMF"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Err Motor Power"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Err Inposition"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Emg Stop"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Slow Stop"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Org Returning"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Inposition"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Servo On"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Alarm Reset"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "PT Stopped"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Origin Sensor"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Z Pulse"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Org Ret OK"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Motion DIR"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Motioning"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Motion Pause"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Motion Accel"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Motion Decel"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Motion Constant"),
};

// Index n is the value n of the origin-method parameter; a variant offers only the first
// originMethods entries.
constexpr std::array<const char*, kOriginMethodCount> kOriginMethods = {
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Origin"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Z Origin"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Limit Origin"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Torque Origin"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Torque Z Origin"),
    QT_TRANSLATE_NOOP("tavo::CViewMotion", "Set Origin"),
};

// Replaces bits 7, 10, 11, 15, 19 and 20; every other bit keeps its kServoLamps label.
constexpr XLampLabel kStepLamps[] = {
    {7, QT_TRANSLATE_NOOP("tavo::CViewMotion", "Err Step Alarm")},
    {10, QT_TRANSLATE_NOOP("tavo::CViewMotion", "Err Step Out")},
    {11, kReserved},
    {15, QT_TRANSLATE_NOOP("tavo::CViewMotion", "Err Low Power")},
    {19, kReserved},
    {20, kReserved},
};

// Relabels bit 0 and marks bits 5 to 15 reserved.
constexpr XLampLabel kRelaxisLamps[] = {
    {0, QT_TRANSLATE_NOOP("tavo::CViewMotion", "Err Servo Alarm")},
    {5, kReserved}, {6, kReserved}, {7, kReserved}, {8, kReserved}, {9, kReserved}, {10, kReserved},
    {11, kReserved}, {12, kReserved}, {13, kReserved}, {14, kReserved}, {15, kReserved},
};

// An empty override list, so StatusLampText returns the kServoLamps label for every bit.
constexpr std::span<const XLampLabel> kNone{};

// The first row serves codes without one of their own.
constexpr std::array<XMotionVariant, 10> kVariants = {{
    {1, 6, kNone},
    {3, 6, kNone},
    {10, 3, kRelaxisLamps},
    {20, 3, kStepLamps},
    {30, 6, kNone},
    {31, 5, kNone},
    {35, 6, kNone},
    {40, 3, kStepLamps},
    {50, 6, kNone},
    {60, 3, kStepLamps},
}};

} // namespace

// Callers see every row, including the fallback row for code 1.
std::span<const XMotionVariant> MotionVariants()
{
    return kVariants;
}

const XMotionVariant& MotionVariantFor(std::uint8_t modelCode)
{
    // A linear search in which the first matching row wins; an unknown code such as 99 gets the
    // code-1 row, with 6 methods and no overrides.
    for (const XMotionVariant& v : kVariants)
        if (v.modelCode == modelCode)
            return v;
    return kVariants.front();
}

const char* OriginMethodText(int method)
{
    // Returns nullptr outside 0 to 5, so callers must stay below kOriginMethodCount.
    return method >= 0 && method < kOriginMethodCount ? kOriginMethods[method] : nullptr;
}

const char* StatusLampText(const XMotionVariant& variant, unsigned bit)
{
    // Returns nullptr for bits 32 and above, because kServoLamps has only 32 entries.
    if (bit >= kStatusLampCount)
        return nullptr;
    // An override wins over the default label. With kStepLamps, bit 7 gives "Err Step Alarm" and
    // bit 8 falls through to "Err Over Current".
    for (const XLampLabel& label : variant.lampLabels)
        if (label.bit == bit)
            return label.text;
    return kServoLamps[bit];
}

bool IsReservedLampText(const char* text)
{
    // A null text is never reserved.
    return text && std::strcmp(text, kReserved) == 0;
}

} // namespace tavo
