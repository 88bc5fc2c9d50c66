#pragma once
#include "models/BoardInterface.h"

#include <memory>

namespace tavo {

// The drive object of a model code; a code outside the catalogue gets the
// code-1 model. `info` may be null (no board information record). The
// definitions and the port must outlive the drive object.
std::unique_ptr<CBoardInterface> CreateBoard(std::uint8_t modelCode, std::uint8_t slave, CCommInterface& comm,
                                             const XBoardInfo* info, const CDefaultParam& params);

} // namespace tavo
