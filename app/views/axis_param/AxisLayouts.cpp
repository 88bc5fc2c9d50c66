/*
 * Maps each axis setting to the widget names it uses in the forms, and each form layout to the
 * settings it shows with the parameter number behind each. AxisControlInfo searches the control
 * table and AxisFields picks one of three layout lists; the view combines both to find and bind
 * its widgets. The same setting can sit on different parameters: motor direction is 28 for Servo
 * and Relaxis but 26 for Step, while Relaxis puts the pulse type on 26.
 */
#include "app/views/axis_param/AxisLayouts.h"

#include <algorithm>

namespace tavo {

namespace {

// Each AxisControl needs a row here, because AxisControlInfo dereferences its search result
// without checking it. A radio button's place in its list is its value: multiply X1, X2 and X4
// write 0, 1 and 2.
constexpr std::array<XAxisControlInfo, 14> kControls = {{
    {AxisControl::MotorDirection, nullptr, {"radioMotorCW", "radioMotorCCW", nullptr}, false},
    {AxisControl::EncoderDirection, nullptr, {"radioEncoderCW", "radioEncoderCCW", nullptr}, false},
    {AxisControl::OriginDirection, nullptr, {"radioOriginCW", "radioOriginCCW", nullptr}, false},
    {AxisControl::OriginOffset, "editOriginOffset", {}, false},
    {AxisControl::OriginPosition, "editOriginPosition", {}, false},
    {AxisControl::PulseType, nullptr, {"radioPulse1", "radioPulse2", nullptr}, false},
    {AxisControl::InpValue, "editInpValue", {}, true},
    {AxisControl::RunStopLogic, nullptr, {"radioRunStopLow", "radioRunStopHigh", nullptr}, false},
    {AxisControl::EncoderMultiply, nullptr, {"radioMultiplyX1", "radioMultiplyX2", "radioMultiplyX4"}, false},
    {AxisControl::HwLimitStopMode, nullptr, {"radioHwLimitEStop", "radioHwLimitStop", nullptr}, false},
    {AxisControl::SwPlusLimit, "editSwPlusLimit", {}, false},
    {AxisControl::SwMinusLimit, "editSwMinusLimit", {}, false},
    {AxisControl::PosTrackingLimit, "editPosTrackingLimit", {}, false},
    {AxisControl::MaxSpeedRatio, "editMaxSpeedRatio", {}, true},
}};

using C = AxisControl;

constexpr XAxisField kServo[] = {
    {C::MotorDirection, 28}, {C::OriginDirection, 21}, {C::OriginOffset, 22},    {C::OriginPosition, 23},
    {C::InpValue, 26},       {C::HwLimitStopMode, 15}, {C::SwPlusLimit, 12},     {C::SwMinusLimit, 13},
    {C::PosTrackingLimit, 27}, {C::MaxSpeedRatio, 5},
};

constexpr XAxisField kStep[] = {
    {C::MotorDirection, 26}, {C::OriginDirection, 21}, {C::OriginOffset, 22}, {C::OriginPosition, 23},
    {C::RunStopLogic, 10},   {C::HwLimitStopMode, 15}, {C::SwPlusLimit, 12},  {C::SwMinusLimit, 13},
    {C::MaxSpeedRatio, 5},
};

constexpr XAxisField kRelaxis[] = {
    {C::MotorDirection, 28},  {C::EncoderDirection, 27}, {C::OriginDirection, 21}, {C::OriginOffset, 22},
    {C::OriginPosition, 23},  {C::HwLimitStopMode, 15},  {C::SwPlusLimit, 12},     {C::SwMinusLimit, 13},
    {C::MaxSpeedRatio, 5},    {C::EncoderMultiply, 0},   {C::PulseType, 26},
};

} // namespace

const XAxisControlInfo& AxisControlInfo(AxisControl control)
{
    return *std::find_if(kControls.begin(), kControls.end(),
                         [control](const XAxisControlInfo& c) { return c.control == control; });
}

std::span<const XAxisField> AxisFields(AxisLayout layout)
{
    switch (layout) {
    case AxisLayout::Step: return kStep;
    case AxisLayout::Relaxis: return kRelaxis;
    case AxisLayout::Servo: break;
    }
    // Servo is also the answer for any value the switch does not name.
    return kServo;
}

} // namespace tavo
