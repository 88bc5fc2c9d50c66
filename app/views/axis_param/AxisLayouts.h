#pragma once
#include "app/kit/ViewVariants.h"

#include <array>
#include <cstdint>
#include <span>

namespace tavo {

// The settings an axis window can show; which of them a form has, and on
// which parameter, depends on its layout.
enum class AxisControl {
    MotorDirection,
    EncoderDirection,
    OriginDirection,
    OriginOffset,
    OriginPosition,
    PulseType,
    InpValue,
    RunStopLogic,
    EncoderMultiply,
    HwLimitStopMode,
    SwPlusLimit,
    SwMinusLimit,
    PosTrackingLimit,
    MaxSpeedRatio,
};

// Where a setting sits in the forms: a value edit, or radio buttons whose
// place in the list is the value they write.
struct XAxisControlInfo {
    AxisControl control;
    const char* edit;                   // nullptr for a radio group
    std::array<const char*, 3> buttons; // by value; nullptr past the last
    bool digitsOnly;
};

struct XAxisField {
    AxisControl control;
    std::uint32_t parameter;
};

const XAxisControlInfo& AxisControlInfo(AxisControl control);
// The settings of a layout with their parameters, in the order they are shown.
std::span<const XAxisField> AxisFields(AxisLayout layout);

} // namespace tavo
