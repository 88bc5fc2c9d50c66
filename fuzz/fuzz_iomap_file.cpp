// An I/O map file (.fit) checked whole: whatever passes names every pin once,
// each logic on one pin at most, and no logic beyond the drive's.
#include "FuzzModel.h"
#include "models/IOMapFileCheck.h"

#include <cstdlib>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const tavo::CIOInfo& io = *tavo::fuzz::ModelFor(data[0]).io;
    std::vector<tavo::XPinFileSetting> pins;
    if (tavo::CheckIOMapFile(tavo::fuzz::FileText(data, size), io, pins))
        return 0;
    if (pins.size() != static_cast<std::size_t>(io.GetInputPinCount()) + io.GetOutputPinCount())
        std::abort();
    std::set<std::pair<bool, std::uint32_t>> wired;
    for (const tavo::XPinFileSetting& s : pins) {
        const unsigned logics = s.output ? io.GetOutputLogicCount() : io.GetInputLogicCount();
        if (s.logic > logics || (s.logic != 0 && !wired.insert({s.output, s.logic}).second))
            std::abort();
    }
    return 0;
}
