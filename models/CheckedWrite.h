#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tavo {

class CBoardInterface;
class CProgInterface;

struct XParamWrite {
    std::uint32_t param = 0;
    std::int32_t value = 0;
};

// What a write with read-back came to: one line per value that was not
// written or that the drive did not keep.
struct XCheckedWriteReport {
    std::vector<std::string> failures;
    bool cancelled = false;
    bool Ok() const { return failures.empty() && !cancelled; }
};

// Writes the values in order, then reads every written parameter back from
// the drive: a drive may answer success and keep its old value. Cancel in the
// progress window stops the writes; what was written is still read back.
XCheckedWriteReport WriteParametersChecked(CBoardInterface& drive, const std::vector<XParamWrite>& writes,
                                           CProgInterface* progress);

// Reads back from the drive and reports each parameter that does not hold
// the value wanted.
void CheckParametersHeld(CBoardInterface& drive, const std::vector<XParamWrite>& wanted, XCheckedWriteReport& report,
                         CProgInterface* progress = nullptr);

} // namespace tavo
