// The position table cache and the item commands.
#include "models/BoardInterface.h"

#include <algorithm>

namespace tavo {

// Returns nullptr for any item that IsItemInRange rejects.
PosTableItem* CBoardInterface::GetPosTableItem(std::uint32_t item)
{
    return IsItemInRange(item) ? &m_posTable[item] : nullptr;
}

const PosTableItem* CBoardInterface::GetPosTableItem(std::uint32_t item) const
{
    return IsItemInRange(item) ? &m_posTable[item] : nullptr;
}

// Makes one direct call, not through RunQuiet. On failure the cached item is reset to a default
// PosTableItem, so the cache no longer shows the old contents.
bool CBoardInterface::ReadPosTableItem(std::uint32_t item)
{
    if (!IsItemInRange(item))
        return false;
    PosTableItem::Bytes bytes{};
    const std::uint8_t code = m_comm.DRV_PosTableReadItem(m_slave, static_cast<std::uint16_t>(item), bytes.data());
    m_posTable[item] = code == 0 ? PosTableItem::FromBytes(bytes.data()) : PosTableItem{};
    return code == 0;
}

// Reads through RunQuiet and keeps the old cached item on failure. It has no range check; the
// loaders call it only for items below m_itemCount.
bool CBoardInterface::ReadPosItemRetrying(std::uint32_t item)
{
    PosTableItem::Bytes bytes{};
    const bool ok = RunQuiet("DRV_PosTableReadItem", [&] {
        return m_comm.DRV_PosTableReadItem(m_slave, static_cast<std::uint16_t>(item), bytes.data());
    });
    if (ok)
        m_posTable[item] = PosTableItem::FromBytes(bytes.data());
    return ok;
}

// Reads an item from the drive without touching the cache; it returns nullopt when out of range or
// on a failed read.
std::optional<PosTableItem> CBoardInterface::ReadPosItemFromDrive(std::uint32_t item)
{
    if (!IsItemInRange(item))
        return std::nullopt;
    PosTableItem::Bytes bytes{};
    const bool ok = RunQuiet("DRV_PosTableReadItem", [&] {
        return m_comm.DRV_PosTableReadItem(m_slave, static_cast<std::uint16_t>(item), bytes.data());
    });
    if (!ok)
        return std::nullopt;
    return PosTableItem::FromBytes(bytes.data());
}

// For each block it queries a bitmap, reads only the marked items and marks the rest empty. The
// last block is cut at count: if the block size were 32 and the count 70, block 2 would cover
// items 64 to 69. A give-up or failure clears m_tableLoaded, leaving the earlier items loaded.
bool CBoardInterface::LoadPosTableByBlocks()
{
    const std::uint32_t count = m_itemCount;
    for (std::uint32_t block = 0; block * kPosTableBlockItems < count; ++block) {
        std::uint8_t bitmap[kPosTableIsDataExSize] = {};
        const bool ok = !IsLoadGivenUp() && RunQuiet("DoCmdPosTableIsDataEx",
                                 [&] { return m_comm.DoCmdPosTableIsDataEx(m_slave, block, bitmap); });
        if (!ok) {
            m_tableLoaded = false;
            return false;
        }
        const std::uint32_t first = block * kPosTableBlockItems;
        const std::uint32_t end = std::min(first + kPosTableBlockItems, count);
        for (std::uint32_t item = first; item < end; ++item) {
            // The bit to test is the item's offset within its block.
            if (IsItemMarked(bitmap, kPosTableIsDataExSize, item - first)) {
                if (IsLoadGivenUp() || !ReadPosItemRetrying(item)) {
                    m_tableLoaded = false;
                    return false;
                }
            } else {
                m_posTable[item].MarkEmpty();
            }
            // m_itemsRead counts empty items as well as read ones, so it tracks progress against
            // m_itemCount.
            ++m_itemsRead;
        }
    }
    return true;
}

// Fallback path with one bitmap for the start of the table. If the bitmap query fails, it returns
// false without touching m_tableLoaded.
bool CBoardInterface::LoadPosTableByBitmap()
{
    std::uint8_t bitmap[kPosTableIsDataSize] = {};
    if (!RunQuiet("DoCmdPosTableIsData", [&] { return m_comm.DoCmdPosTableIsData(m_slave, bitmap); }))
        return false;
    for (std::uint32_t item = 0; item < m_itemCount; ++item) {
        // The bitmap covers items 0 to 255; later items are always read.
        if (item < kPosTableIsDataSize * 8 && !IsItemMarked(bitmap, kPosTableIsDataSize, item)) {
            m_posTable[item].MarkEmpty();
        } else if (IsLoadGivenUp() || !ReadPosItemRetrying(item)) {
            m_tableLoaded = false;
            return false;
        }
        ++m_itemsRead;
    }
    return true;
}

// Loads the table once, until m_tableLoaded is cleared. m_itemsRead is reset so that progress
// starts again from 0.
bool CBoardInterface::LoadPosTable()
{
    if (m_tableLoaded)
        return true;
    m_itemsRead = 0;
    // Drives that know the block query answer it; older ones only know the
    // 256-item bitmap.
    std::uint8_t probe[kPosTableIsDataExSize] = {};
    // The probe is not made through RunQuiet, and its answer only chooses the path. Block 0 is
    // queried again by LoadPosTableByBlocks.
    const bool blocks = m_comm.DoCmdPosTableIsDataEx(m_slave, 0, probe) == 0;
    if (!(blocks ? LoadPosTableByBlocks() : LoadPosTableByBitmap()))
        return false;
    m_tableLoaded = true;
    return true;
}

// Writes an item's bytes. On success the record is copied into the cache and carried as unsaved
// through CarryUnsavedPosItem. notify posts kNotifyItemWritten even when the write failed.
bool CBoardInterface::PosTableWriteItem(std::uint32_t item, const PosTableItem& record, bool notify)
{
    if (!IsItemInRange(item))
        return false;
    const PosTableItem::Bytes bytes = record.ToBytes();
    const PosTableItem& r = record;
    const bool ok = RunCommand(
        "DRV_PosTableWriteItem",
        [&] {
            const auto index = static_cast<std::uint16_t>(item);
            // The timeout counter is read before and after the write, so a change between the two
            // shows that this exchange timed out.
            const std::uint8_t timeoutsBefore = m_comm.GetTimeoutCount(m_slave);
            std::uint8_t code = m_comm.DRV_PosTableWriteItem(m_slave, index, bytes.data());
            // The catalogue reports an answer it could not accept as a table
            // error; when the exchange timed out, say so instead.
            const std::uint8_t timeoutsAfter = m_comm.GetTimeoutCount(m_slave);
            // A counter already at 255, the largest uint8_t value, is also treated as a timeout.
            if (code == DMM_POSTABLE_ERROR && (timeoutsAfter != timeoutsBefore || timeoutsAfter == 255))
                code = DMC_TIMEOUT_ERROR;
            // Table errors and lost answers go on to the read-back. Any other code is returned
            // directly.
            if (code != DMM_POSTABLE_ERROR && !IsAnswerLost(code))
                return code;
            Log("DRV_PosTableWriteItem(%d, %d, %d, ...); Return : 0x%02X", PortForLog(), m_slave,
                static_cast<int>(item), code);
            return JudgeLostWrite(code, [&](bool& holds) {
                PosTableItem::Bytes held{};
                const std::uint8_t read = m_comm.DRV_PosTableReadItem(m_slave, index, held.data());
                Log("DRV_PosTableReadItem(%d, %d, %d); Return : 0x%02X", PortForLog(), m_slave,
                    static_cast<int>(item), read);
                // The write holds only when every byte read back equals the bytes that were
                // written.
                holds = held == bytes;
                return read;
            });
        },
        [&](std::uint8_t code) {
            // The final log line lists every field of the record along with the result code.
            Log("DRV_PosTableWriteItem(%d, %d, %d, [%d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, "
                "%d, %d, %d, %d, %d, %d, %d]); Return : 0x%02X",
                PortForLog(), m_slave, static_cast<int>(item), r.position, static_cast<int>(r.lowSpeed),
                static_cast<int>(r.highSpeed), r.accelTime, r.decelTime, r.command, r.waitTime, r.continuous,
                r.jumpTarget, r.jpt0, r.jpt1, r.jpt2, r.loopCount, r.loopJumpTarget, r.ptSet, r.loopClearItem,
                r.checkInpos, r.triggerPos, r.triggerTime, r.pushRatio, static_cast<int>(r.pushSpeed),
                r.pushPosition, r.pushMode, code);
        });
    if (ok) {
        m_posTable[item] = record;
        CarryUnsavedPosItem(item, record);
    }
    if (notify)
        Post(kNotifyItemWritten, item);
    return ok;
}

} // namespace tavo
