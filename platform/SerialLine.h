#pragma once
#include "platform/LineIo.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavo {

// Error codes of the serial layer, in the numbering the serial log names.
enum : int {
    kErrorAccessDenied = 5,   // EACCES, EPERM, EBUSY
    kErrorInvalidHandle = 6,  // EBADF
    kErrorGenFailure = 31,    // EIO, ENXIO, ENODEV: unplugged, pseudo-terminal hung up
};

// A failure of the serial layer: `code` is one of the three codes above, or 0
// when errno has no such meaning (then log `sysErrno`).
struct LineError {
    int code = 0;
    int sysErrno = 0;
};
LineError LineErrorFromErrno(int err);

// Why a port whose device exists could not be opened, as far as a person can
// do something about it.
enum class OpenRefusal {
    None,             // not refused (or for a reason the user cannot mend)
    PermissionDenied, // EACCES, EPERM: not a member of the device's group
    Busy,             // EBUSY: another program holds the line
    NetRefused,       // the gateway refused the connection
    NetNoAnswer,      // no connection within the connect time
    NetUnknownHost,   // the host name does not resolve
    NetLineSetup,     // connected, but the gateway would not set the line
};
OpenRefusal RefusalOf(const LineError& e);

// The refusal of the last open, with the device it was about.
struct PortRefusal {
    OpenRefusal reason = OpenRefusal::None;
    std::string device;
};

// The line added under "Connection failed. Communication Converter was NOT
// found." (empty for None). The windows show the same texts, translated.
std::string RefusalText(const PortRefusal& refusal);

// One open serial line over termios: raw 8N1-style settings, exclusive, no
// flow control, DTR and RTS raised.
class CSerialLine : public CLineIo {
public:
    CSerialLine() = default;
    ~CSerialLine() override;
    CSerialLine(const CSerialLine&) = delete;
    CSerialLine& operator=(const CSerialLine&) = delete;

    // byteSize 5..8; parity 0 none, 1 odd, 2 even; stopBits 0 one, 2 two.
    bool Open(const std::string& device, std::uint32_t baud, std::uint8_t byteSize,
              std::uint8_t parity, std::uint8_t stopBits, LineError* error = nullptr);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

    // Writes the whole buffer and waits until it has left.
    bool Write(const std::uint8_t* data, std::size_t length, LineError* error = nullptr) override;
    // One byte, waiting up to timeoutMs with poll(); buffered reads underneath.
    ReadStatus ReadByte(std::uint8_t& out, int timeoutMs, LineError* error = nullptr) override;
    // Drops everything received and not yet read, in both directions.
    void Purge();
    // Drops what was received and not yet read, also what the driver holds.
    void DiscardInput() override;
    std::uint32_t NowMs() override;

    static bool IsSupportedBaud(std::uint32_t baud);

private:
    int m_fd = -1;
    std::uint8_t m_buffer[256];
    std::size_t m_bufferLen = 0;
    std::size_t m_bufferPos = 0;
};

} // namespace tavo
