#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace tavo::sim {

using PosRecord = std::array<std::uint8_t, 64>;

// The fields of a position table record that running it needs.
struct SimPosItem {
    std::int32_t position = 0;
    std::uint32_t lowSpeed = 0;
    std::uint32_t highSpeed = 0;
    std::uint16_t accel = 0;
    std::uint16_t decel = 0;
    std::uint16_t command = 0xFFFF;
    std::uint16_t waitTime = 0;
    std::uint16_t continuous = 0;
    std::uint16_t jump = 0xFFFF;
    std::uint16_t jpt[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    std::uint16_t loopCount = 0;
    std::uint16_t loopJump = 0xFFFF;
    std::uint16_t ptSet = 0;
    std::uint16_t loopClear = 0xFFFF;
    std::uint32_t pushSpeed = 0;
    std::int32_t pushPosition = 0;

    static SimPosItem From(const PosRecord& r);
    // Encodes the fields above; the rest of the record is 0.
    PosRecord ToRecord() const;
};

inline constexpr std::uint16_t kFirstEmptyCommand = 12;
inline constexpr std::uint16_t kNoTarget = 0xFFFF;

// A drive's position table in RAM and ROM; every item starts empty.
class CSimPosTable {
public:
    void Init(std::uint16_t items);
    std::uint16_t Count() const { return static_cast<std::uint16_t>(m_ram.size()); }
    const PosRecord& Read(std::uint16_t item) const { return m_ram.at(item); }
    void Write(std::uint16_t item, const PosRecord& r) { m_ram.at(item) = r; }
    bool HoldsData(std::uint32_t item) const;
    void SaveToRom() { m_rom = m_ram; }
    void LoadFromRom() { m_ram = m_rom; }
    const PosRecord& ReadRom(std::uint16_t item) const { return m_rom.at(item); }

private:
    std::vector<PosRecord> m_ram;
    std::vector<PosRecord> m_rom;
};

} // namespace tavo::sim
