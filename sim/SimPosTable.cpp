/*
 * Converts between the 64-byte position record and the SimPosItem fields a run needs, and keeps
 * the table as a RAM copy and a ROM copy of those records. From and ToRecord use the same offsets,
 * so a record decoded and encoded again keeps every listed field. HoldsData reads the command word
 * straight from RAM without decoding the rest.
 */
#include "sim/SimPosTable.h"

#include "protocol/WireBytes.h"

namespace tavo::sim {

SimPosItem SimPosItem::From(const PosRecord& r)
{
    const std::uint8_t* p = r.data();
    SimPosItem it;
    it.position = GetI32(p + 0);
    it.lowSpeed = GetU32(p + 4);
    it.highSpeed = GetU32(p + 8);
    it.accel = GetU16(p + 12);
    it.decel = GetU16(p + 14);
    it.command = GetU16(p + 16);
    it.waitTime = GetU16(p + 18);
    it.continuous = GetU16(p + 20);
    it.jump = GetU16(p + 22);
    for (int k = 0; k < 3; ++k)
        it.jpt[k] = GetU16(p + 24 + 2 * k);
    it.loopCount = GetU16(p + 30);
    it.loopJump = GetU16(p + 32);
    it.ptSet = GetU16(p + 34);
    it.loopClear = GetU16(p + 36);
    it.pushSpeed = GetU32(p + 48);
    it.pushPosition = GetI32(p + 52);
    return it;
}

PosRecord SimPosItem::ToRecord() const
{
    PosRecord r{};
    std::uint8_t* p = r.data();
    PutU32(p + 0, static_cast<std::uint32_t>(position));
    PutU32(p + 4, lowSpeed);
    PutU32(p + 8, highSpeed);
    PutU16(p + 12, accel);
    PutU16(p + 14, decel);
    PutU16(p + 16, command);
    PutU16(p + 18, waitTime);
    PutU16(p + 20, continuous);
    PutU16(p + 22, jump);
    for (int k = 0; k < 3; ++k)
        PutU16(p + 24 + 2 * k, jpt[k]);
    PutU16(p + 30, loopCount);
    PutU16(p + 32, loopJump);
    PutU16(p + 34, ptSet);
    PutU16(p + 36, loopClear);
    PutU32(p + 48, pushSpeed);
    PutU32(p + 52, static_cast<std::uint32_t>(pushPosition));
    return r;
}

void CSimPosTable::Init(std::uint16_t items)
{
    PosRecord empty;
    // Every byte 0xFF makes the command word at offset 16 read 0xFFFF, which is at or above
    // kFirstEmptyCommand, so HoldsData is false for a fresh item.
    empty.fill(0xFF);
    m_ram.assign(items, empty);
    m_rom = m_ram;
}

bool CSimPosTable::HoldsData(std::uint32_t item) const
{
    return item < m_ram.size() && GetU16(m_ram[item].data() + 16) < kFirstEmptyCommand;
}

} // namespace tavo::sim
