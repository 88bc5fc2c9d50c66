#pragma once
#include "models/BoardInterface.h"

namespace tavo {

// The STEP models.
class CBoardStepKind : public CBoardInterface {
public:
    using CBoardInterface::CBoardInterface;

    static constexpr std::uint32_t kVersionBufferSize = 256;

    bool SetParameter(std::uint32_t param, std::int32_t value) override;
    bool SetInputPinLevel(std::uint32_t pin, std::uint32_t level) override;
    bool SetOutputPinLevel(std::uint32_t pin, std::uint32_t level) override;
    const char* GetParameterValueText(std::uint32_t param, std::int32_t value) override;

    virtual bool GetMotorInfo(std::uint8_t& motorNo, char* text, std::uint32_t textSize);
    virtual bool IsAlarmResetOn() const;
    virtual bool StepAlarmReset(bool flag);
    virtual bool STEPGetCurrent(std::uint8_t selector, std::uint16_t& value);
    virtual bool STEPSetCurrent(std::uint16_t value);
    virtual bool STEPVersion(char* text, std::uint32_t size);
    // Kind 0 or 1 from the drive's version text.
    virtual bool GetSTEPVersionKind(int& kind);
    virtual bool STEPGetMotorDB(std::uint8_t* block /* kMotorDBSize */);
    virtual bool STEPSetMotorDB(std::uint8_t selector);
};

// Kind from a STEP version text: "Tavo-STEP Bipolar Version <x> <0|1> <more>".
bool ParseSTEPVersionKind(const char* text, int& kind);

} // namespace tavo
