#pragma once
#include "platform/SerialLine.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavo {

// A line through an Ethernet serial gateway: "tcp://HOST:PORT" passes raw
// bytes, "rfc2217://HOST:PORT" also sets the gateway's baud rate and framing
// (Telnet COM-port control).
struct NetLineAddress {
    enum class Kind { Tcp, Rfc2217 };
    Kind kind = Kind::Tcp;
    std::string host;
    std::uint16_t port = 0;
    std::string name; // the name as written, scheme in lower case
};
std::optional<NetLineAddress> ParseNetLine(std::string_view text);

// Connecting gives up after this long.
constexpr int kNetConnectTimeoutMs = 3000;

// A gateway that vanished without closing is noticed after about
// idle + interval * count seconds (the system's own idle time is two hours).
constexpr int kNetKeepAliveIdleS = 5;
constexpr int kNetKeepAliveIntervalS = 2;
constexpr int kNetKeepAliveCount = 3;
// Keep-alive on a connected socket, with those times; false when the system
// refused one of them.
bool SetNetKeepAlive(int fd);

class CNetLine : public CLineIo {
public:
    // Opens the connection (and for RFC 2217 sets the line); on failure
    // `refusal` says why, as far as the user can mend it.
    virtual bool Open(const NetLineAddress& address, std::uint32_t baud, std::uint8_t byteSize, std::uint8_t parity,
                      std::uint8_t stopBits, PortRefusal* refusal) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    std::uint32_t NowMs() override;
};
std::unique_ptr<CNetLine> MakeNetLine(NetLineAddress::Kind kind);

// Network lines take port numbers of their own, so that everything that names
// a line by its number names them too. A name keeps its number for the life
// of the process; numbers are taken from 255 down, skipping those a device
// answers to.
std::optional<unsigned> NetworkPortNumber(const std::string& lineName);
std::optional<std::string> NetworkLineOf(unsigned portNo);
// "COM3" or the network line's name.
std::string LineNameOf(unsigned portNo);
// "COM3", "com3" or a network line name -> its port number; nullopt otherwise.
std::optional<unsigned> PortNumberOfLine(std::string_view text);

} // namespace tavo
