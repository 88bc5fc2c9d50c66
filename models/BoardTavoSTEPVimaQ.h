/*
 * A STEP-family drive for the StepVimaQ code. It is built from that code's catalogue entry, which
 * also supplies the model name.
 */
#pragma once
#include "models/BoardStepKind.h"

namespace tavo {

class CBoardTavoSTEPVimaQ : public CBoardStepKind {
public:
    static constexpr std::uint8_t kModelCode = modelcode::StepVimaQ;

    CBoardTavoSTEPVimaQ(std::uint8_t slave, CCommInterface& comm, const XBoardInfo* info, const CDefaultParam& params)
        : CBoardStepKind(slave, comm, info, params, ModelInfoForCode(kModelCode))
    {
    }

    std::uint8_t GetModelCode() const override { return kModelCode; }
    const char* GetModelName() const override { return m_model.displayName; }
};

} // namespace tavo
