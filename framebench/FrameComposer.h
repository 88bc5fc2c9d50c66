#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavo {

// A request frame composed by hand, part by part, and the image of it that
// goes on the wire.
class CFrameComposer {
public:
    static constexpr std::size_t kCapacity = 256;

    enum class CrcResult { Appended, NoData, Full };

    // Appends nothing and returns false when the frame would pass kCapacity.
    bool Append(const std::uint8_t* bytes, std::size_t count);
    // `value` little-endian in `width` bytes (1, 2 or 4).
    bool AppendLittleEndian(std::uint32_t value, int width);
    // CRC-16/MODBUS over everything after the first two bytes, low byte first.
    CrcResult AppendCrc();
    void Clear() { m_length = 0; }

    std::size_t Length() const { return m_length; }
    std::vector<std::uint8_t> Frame() const;
    // Every 0xAA is doubled except one directly before 0xCC or 0xEE, which is
    // taken for a header or tail marker.
    std::vector<std::uint8_t> SendImage() const;

private:
    std::array<std::uint8_t, kCapacity> m_frame{};
    std::size_t m_length = 0;
};

} // namespace tavo
