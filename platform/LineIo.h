#pragma once
#include <cstddef>
#include <cstdint>

namespace tavo {

struct LineError;

// What the transport needs of a line: bytes in and out, dropping what waits
// unread, and the clock its waits are measured by. The serial line is the one
// real implementation; a line whose clock costs nothing lets a fuzzer drive the
// receive path at full speed.
class CLineIo {
public:
    enum class ReadStatus { Byte, Timeout, Error };

    virtual ~CLineIo() = default;

    // Writes the whole buffer and waits until it has left.
    virtual bool Write(const std::uint8_t* data, std::size_t length, LineError* error = nullptr) = 0;
    // One byte, waiting up to timeoutMs.
    virtual ReadStatus ReadByte(std::uint8_t& out, int timeoutMs, LineError* error = nullptr) = 0;
    // Drops every byte received and not yet read.
    virtual void DiscardInput() = 0;
    // Milliseconds; compare only by unsigned difference.
    virtual std::uint32_t NowMs() = 0;
};

} // namespace tavo
