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
    Close();
    m_portNo = portNo;
    m_baudrate = baudrate;
    m_openRefusal = {};
    auto device = ResolveComPort(portNo);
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
}

bool CFrameTestPort::Write(const std::uint8_t* data, std::size_t length, std::size_t* written)
{
    if (written)
        *written = 0;
    if (!m_open || !m_line.Write(data, length))
        return false;
    if (written)
        *written = length;
    return true;
}

bool CFrameTestPort::ReadByte(std::uint8_t& out)
{
    if (!m_open)
        return false;
    return m_line.ReadByte(out, kReadTimeoutMs) == CSerialLine::ReadStatus::Byte;
}

} // namespace tavo
