#pragma once
#include "models/BoardInterface.h"

namespace tavo {

// Drives with a servo to switch on: the SERVO models and Relaxis.
class CBoardServoKind : public CBoardInterface {
public:
    using CBoardInterface::CBoardInterface;

    bool SetParameter(std::uint32_t param, std::int32_t value) override;
    bool SetInputPinLevel(std::uint32_t pin, std::uint32_t level) override;
    bool SetOutputPinLevel(std::uint32_t pin, std::uint32_t level) override;
    const char* GetParameterValueText(std::uint32_t param, std::int32_t value) override;

    virtual bool IsServoOn() const;
    virtual bool ServoEnable(bool on);
    virtual bool ServoAlarmReset();

    // The drive's base resolution as text ("500" when it does not answer);
    // valid until the next call.
    const char* GetBaseResolutionText();

private:
    char m_valueText[16] = {};
};

} // namespace tavo
