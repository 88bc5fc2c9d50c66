/*
 * A SERVO-family drive for the ServoVimaQADC code. Its base class is built from that code's
 * catalogue entry, which also supplies the model name.
 */
#pragma once
#include "models/BoardServoKind.h"

namespace tavo {

class CBoardTavoSERVOVimaQADC : public CBoardServoKind {
public:
    static constexpr std::uint8_t kModelCode = modelcode::ServoVimaQADC;

    CBoardTavoSERVOVimaQADC(std::uint8_t slave, CCommInterface& comm, const XBoardInfo* info, const CDefaultParam& params)
        : CBoardServoKind(slave, comm, info, params, ModelInfoForCode(kModelCode))
    {
    }

    std::uint8_t GetModelCode() const override { return kModelCode; }
    const char* GetModelName() const override { return m_model.displayName; }
};

} // namespace tavo
