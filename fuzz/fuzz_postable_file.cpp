// A position table file (.txt) checked whole: whatever passes holds only
// items of the table, and jump targets inside it.
#include "FuzzModel.h"
#include "models/PosTableFileCheck.h"

#include <cstdlib>

namespace {

// A target passes when it is kNoTarget, an item index below count, or, where offsetAllowed is set,
// an index plus kJumpTargetOffset.
bool TargetInTable(std::uint16_t t, unsigned count, bool offsetAllowed)
{
    return t == tavo::PosTableItem::kNoTarget || t < count ||
           (offsetAllowed && t >= tavo::PosTableItem::kJumpTargetOffset &&
            t < tavo::PosTableItem::kJumpTargetOffset + count);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the model, and every item is checked against that model's table size.
    const unsigned count = tavo::fuzz::ModelFor(data[0]).info->items;
    std::vector<std::optional<tavo::PosTableItem>> items;
    if (tavo::CheckPosTableFile(tavo::fuzz::FileText(data, size), count, items))
        return 0;
    // A passing file gives exactly one optional slot per table item.
    if (items.size() != count)
        std::abort();
    for (const auto& item : items) {
        if (!item)
            continue;
        const tavo::PosTableItem& r = *item;
        for (std::uint16_t t : {r.jumpTarget, r.jpt0, r.jpt1, r.jpt2, r.loopJumpTarget})
            if (!TargetInTable(t, count, true))
                std::abort();
        // The loop-clear item takes plain indexes only, never the offset form.
        if (!TargetInTable(r.loopClearItem, count, false))
            std::abort();
    }
    return 0;
}
