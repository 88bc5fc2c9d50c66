/*
 * Puts either a serial line or a network line behind one CLineIo pointer. Open picks the kind by
 * port number, and Write and ReadByte use m_io only while m_open is set.
 */
#include "framebench/FrameTestPort.h"

#include "platform/ComPorts.h"

namespace tavo {

namespace {
// A read that finds nothing gives up after about as long as the drive line's
// one-byte read time-out.
constexpr int kReadTimeoutMs = 2;
} // namespace

CFrameTestPort::~CFrameTestPort()
{
    Close();
}

bool CFrameTestPort::Open(std::uint8_t portNo, std::uint32_t baudrate, std::uint8_t byteSize,
                          std::uint8_t parity, std::uint8_t stopBits)
{
    // Reopening first closes the previous line and resets the refusal and m_io, so a failed Open
    // leaves the port closed with m_io on the serial line.
    Close();
    m_portNo = portNo;
    m_baudrate = baudrate;
    m_openRefusal = {};
    m_io = &m_line;
    if (auto name = NetworkLineOf(portNo)) {
        const auto address = ParseNetLine(*name);
        if (!address)
            return false;
        auto line = MakeNetLine(address->kind);
        if (!line->Open(*address, baudrate, byteSize, parity, stopBits, &m_openRefusal))
            return false;
        m_net = std::move(line);
        m_io = m_net.get();
        m_open = true;
        return true;
    }
    auto device = ResolveComPort(portNo);
    // A number that does not resolve records no refusal, so LastOpenRefusal stays empty.
    if (!device)
        return false;
    LineError error;
    if (!m_line.Open(*device, baudrate, byteSize, parity, stopBits, &error)) {
        m_openRefusal = {RefusalOf(error), *device};
        return false;
    }
    m_open = true;
    return true;
}

void CFrameTestPort::Close()
{
    std::lock_guard lock(m_closeLock);
    m_open = false;
    m_line.Close();
    if (m_net)
        m_net->Close();
}

bool CFrameTestPort::Write(const std::uint8_t* data, std::size_t length, std::size_t* written)
{
    if (written)
        *written = 0;
    // The written count is all or nothing: 0 on failure, length on success.
    if (!m_open || !m_io->Write(data, length))
        return false;
    if (written)
        *written = length;
    return true;
}

bool CFrameTestPort::ReadByte(std::uint8_t& out)
{
    if (!m_open)
        return false;
    // Any status but a byte, a time-out among them, reads as false.
    return m_io->ReadByte(out, kReadTimeoutMs) == CLineIo::ReadStatus::Byte;
}

} // namespace tavo
