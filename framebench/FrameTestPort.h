#pragma once
#include "platform/NetLine.h"
#include "platform/SerialLine.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tavo {

// The tool's own serial port: the drive line settings, and nothing of the
// master's exchange logic.
class CFrameTestPort {
public:
    CFrameTestPort() = default;
    ~CFrameTestPort();
    CFrameTestPort(const CFrameTestPort&) = delete;
    CFrameTestPort& operator=(const CFrameTestPort&) = delete;

    // byteSize 8, parity 0 (none), stopBits 0 (one) are what the tool passes.
    bool Open(std::uint8_t portNo, std::uint32_t baudrate, std::uint8_t byteSize,
              std::uint8_t parity, std::uint8_t stopBits);
    void Close();
    bool IsOpen() const { return m_open; }
    // Why the last Open failed when the device was there but refused.
    const PortRefusal& LastOpenRefusal() const { return m_openRefusal; }

    // One write of the whole buffer, then the line is drained.
    bool Write(const std::uint8_t* data, std::size_t length, std::size_t* written);
    // True when a byte arrived within the short read time-out.
    bool ReadByte(std::uint8_t& out);

private:
    CSerialLine m_line;
    std::unique_ptr<CNetLine> m_net;
    CLineIo* m_io = &m_line;
    PortRefusal m_openRefusal;
    std::uint8_t m_portNo = 0;
    std::uint32_t m_baudrate = 0;
    bool m_open = false;
    std::mutex m_closeLock;
};

} // namespace tavo
