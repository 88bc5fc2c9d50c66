/*
 * A SERVO-family drive built from the ServoVimaQAll60i catalogue entry, which supplies its name.
 * The overridden table count limits every table loop, including file save and load.
 */
#pragma once
#include "models/BoardServoKind.h"

namespace tavo {

class CBoardTavoSERVOVimaQAll60i : public CBoardServoKind {
public:
    static constexpr std::uint8_t kModelCode = modelcode::ServoVimaQAll60i;

    CBoardTavoSERVOVimaQAll60i(std::uint8_t slave, CCommInterface& comm, const XBoardInfo* info, const CDefaultParam& params)
        : CBoardServoKind(slave, comm, info, params, ModelInfoForCode(kModelCode))
    {
    }

    std::uint8_t GetModelCode() const override { return kModelCode; }
    const char* GetModelName() const override { return m_model.displayName; }
    // This model always answers 64, whatever its catalogue entry says.
    std::uint16_t GetPosTableCount() const override { return 64; }
};

} // namespace tavo
