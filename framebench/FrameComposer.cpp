/*
 * Builds one request frame in a fixed buffer: appends are all-or-nothing against kCapacity,
 * AppendCrc adds a CRC-16 Modbus over everything after the two header bytes, and SendImage gives
 * the escaped byte stream.
 */
#include "framebench/FrameComposer.h"

#include "link/Crc16.h"
#include "link/Frame.h"

namespace tavo {

bool CFrameComposer::Append(const std::uint8_t* bytes, std::size_t count)
{
    // Written as count against the free space so m_length + count is never formed; a refused
    // append leaves the frame unchanged.
    if (count > kCapacity - m_length)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        m_frame[m_length++] = bytes[i];
    return true;
}

// The low width bytes of value, lowest first; e.g. 0x1234 with width 2 gives 0x34 0x12.
bool CFrameComposer::AppendLittleEndian(std::uint32_t value, int width)
{
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return Append(bytes, static_cast<std::size_t>(width));
}

CFrameComposer::CrcResult CFrameComposer::AppendCrc()
{
    if (m_length < 2)
        return CrcResult::NoData;
    // The first two bytes are taken for the header without looking at them.
    std::uint16_t crc = Crc16Modbus(m_frame.data() + 2, m_length - 2);
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(crc & 0xFF),
                                   static_cast<std::uint8_t>(crc >> 8)};
    return Append(bytes, 2) ? CrcResult::Appended : CrcResult::Full;
}

std::vector<std::uint8_t> CFrameComposer::Frame() const
{
    return {m_frame.begin(), m_frame.begin() + static_cast<std::ptrdiff_t>(m_length)};
}

std::vector<std::uint8_t> CFrameComposer::SendImage() const
{
    std::vector<std::uint8_t> image;
    image.reserve(2 * m_length);
    for (std::size_t i = 0; i < m_length; ++i) {
        std::uint8_t b = m_frame[i];
        image.push_back(b);
        // An escape byte is sent doubled unless it is followed by a header or tail byte; one in
        // the last position is always doubled.
        if (b != kFrameEscape)
            continue;
        bool last = i + 1 == m_length;
        if (last || (m_frame[i + 1] != kFrameHeader && m_frame[i + 1] != kFrameTail))
            image.push_back(kFrameEscape);
    }
    return image;
}

} // namespace tavo
