#include "platform/NetLine.h"

#include "platform/ComPorts.h"
#include "platform/Tick.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavo {

namespace {

// A gateway that takes no more bytes for this long is gone.
constexpr int kWriteStallMs = 3000;

std::string Lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

LineError NetError(int err)
{
    // Every failure of an open connection means the line is gone.
    return {kErrorGenFailure, err};
}

class CTcpLine final : public CNetLine {
public:
    ~CTcpLine() override { Close(); }

    // The unnamed line settings are ignored; only the address is used.
    bool Open(const NetLineAddress& address, std::uint32_t, std::uint8_t, std::uint8_t, std::uint8_t,
              PortRefusal* refusal) override
    {
        // Any earlier connection is dropped first, so Open can be called again on the same object.
        Close();
        const auto reason = Connect(address);
        if (reason == OpenRefusal::None)
            return true;
        if (refusal)
            *refusal = {reason, address.name};
        return false;
    }

    void Close() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        // Buffered bytes are dropped as well, so nothing from an old connection is read after a
        // reopen.
        m_len = m_pos = 0;
    }

    bool IsOpen() const override { return m_fd >= 0; }

    bool Write(const std::uint8_t* data, std::size_t length, LineError* error) override
    {
        if (m_fd < 0) {
            if (error)
                *error = {kErrorInvalidHandle, EBADF};
            return false;
        }
        std::size_t done = 0;
        while (done < length) {
            // MSG_NOSIGNAL turns a peer that has closed into an EPIPE error instead of a signal.
            const ssize_t n = ::send(m_fd, data + done, length - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // A full send buffer waits up to kWriteStallMs for room; a poll that reports no room,
            // or fails, ends the write as ETIMEDOUT.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd p{m_fd, POLLOUT, 0};
                if (::poll(&p, 1, kWriteStallMs) > 0)
                    continue;
                if (error)
                    *error = NetError(ETIMEDOUT);
                return false;
            }
            // n is 0 only when send took no bytes, which is reported as a broken pipe.
            if (error)
                *error = NetError(n < 0 ? errno : EPIPE);
            return false;
        }
        return true;
    }

    ReadStatus ReadByte(std::uint8_t& out, int timeoutMs, LineError* error) override
    {
        // Bytes left from the last recv are handed out first, without a system call.
        if (m_pos < m_len) {
            out = m_buffer[m_pos++];
            return ReadStatus::Byte;
        }
        if (m_fd < 0) {
            if (error)
                *error = {kErrorInvalidHandle, EBADF};
            return ReadStatus::Error;
        }
        const std::uint32_t start = NowMs();
        for (;;) {
            // One recv takes up to 512 bytes; the first is returned and the rest wait in m_buffer
            // for later calls.
            const ssize_t n = ::recv(m_fd, m_buffer, sizeof m_buffer, 0);
            if (n > 0) {
                m_len = static_cast<std::size_t>(n);
                m_pos = 1;
                out = m_buffer[0];
                return ReadStatus::Byte;
            }
            if (n == 0) { // the gateway closed the connection
                if (error)
                    *error = NetError(ECONNRESET);
                return ReadStatus::Error;
            }
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                if (error)
                    *error = NetError(errno);
                return ReadStatus::Error;
            }
            // The time left is recomputed after each wakeup that brought nothing, so wakeups
            // cannot stretch the wait: a 100 ms timeout with 60 ms spent leaves 40.
            const int left = timeoutMs - static_cast<int>(NowMs() - start);
            if (left <= 0)
                return ReadStatus::Timeout;
            pollfd p{m_fd, POLLIN, 0};
            // A poll that returns 0 is a timeout; readiness, an error or an interruption goes back
            // to recv, which reports any error itself.
            if (::poll(&p, 1, left) == 0)
                return ReadStatus::Timeout;
        }
    }

    void DiscardInput() override
    {
        m_len = m_pos = 0;
        if (m_fd < 0)
            return;
        std::uint8_t sink[512];
        // Bounded: a line that keeps sending is cut off by the reads that follow.
        for (int i = 0; i < 64 && ::recv(m_fd, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {}
    }

private:
    OpenRefusal Connect(const NetLineAddress& address)
    {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* list = nullptr;
        const std::string service = std::to_string(address.port);
        // A resolver failure, or an empty list, is reported as an unknown host.
        if (::getaddrinfo(address.host.c_str(), service.c_str(), &hints, &list) != 0 || !list)
            return OpenRefusal::NetUnknownHost;
        // The default reason is no answer; a refusal from any address changes it to refused, and
        // it stays refused even if later addresses time out.
        OpenRefusal reason = OpenRefusal::NetNoAnswer;
        const std::uint32_t start = NowMs();
        for (addrinfo* a = list; a; a = a->ai_next) {
            // All addresses share one kNetConnectTimeoutMs budget measured from the first attempt;
            // once it is spent, the remaining addresses are not tried.
            const int left = kNetConnectTimeoutMs - static_cast<int>(NowMs() - start);
            if (left <= 0)
                break;
            int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
            if (fd < 0)
                continue;
            int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
            int err = rc == 0 ? 0 : errno;
            // A non-blocking connect normally returns EINPROGRESS; the socket becoming writable
            // ends the attempt, and SO_ERROR then holds the outcome, 0 on success.
            if (err == EINPROGRESS) {
                pollfd p{fd, POLLOUT, 0};
                if (::poll(&p, 1, left) > 0) {
                    socklen_t len = sizeof err;
                    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                } else {
                    err = ETIMEDOUT;
                }
            }
            if (err == 0) {
                Configure(fd);
                m_fd = fd;
                reason = OpenRefusal::None;
                break;
            }
            ::close(fd);
            if (err == ECONNREFUSED)
                reason = OpenRefusal::NetRefused;
        }
        ::freeaddrinfo(list);
        return reason;
    }

    static void Configure(int fd)
    {
        // TCP_NODELAY sends small frames at once instead of holding them back to join them;
        // failures of these options are ignored.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        SetNetKeepAlive(fd);
    }

    int m_fd = -1;
    std::uint8_t m_buffer[512];
    std::size_t m_len = 0;
    std::size_t m_pos = 0;
};

struct NetPortTable {
    std::mutex lock;
    std::map<unsigned, std::string> byNumber;
};

NetPortTable& Table()
{
    // A function-local static is built on first use, and its construction is thread-safe by the
    // language rules.
    static NetPortTable table;
    return table;
}

} // namespace

std::unique_ptr<CNetLine> MakeRfc2217Line(); // Rfc2217Line.cpp

std::unique_ptr<CNetLine> MakeNetLine(NetLineAddress::Kind kind)
{
    if (kind == NetLineAddress::Kind::Rfc2217)
        return MakeRfc2217Line();
    return std::make_unique<CTcpLine>();
}

bool SetNetKeepAlive(int fd)
{
    const int on = 1;
    bool ok = ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0;
    // Each option is tried even when an earlier one failed, and the result is true only if all of
    // them succeeded.
    ok = ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kNetKeepAliveIdleS, sizeof kNetKeepAliveIdleS) == 0 && ok;
    ok =
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kNetKeepAliveIntervalS, sizeof kNetKeepAliveIntervalS) == 0 && ok;
    ok = ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kNetKeepAliveCount, sizeof kNetKeepAliveCount) == 0 && ok;
    // Unacknowledged data also ends the connection after the same time.
    const unsigned userTimeout = (kNetKeepAliveIdleS + kNetKeepAliveIntervalS * kNetKeepAliveCount) * 1000;
    // For example, an idle time of 30 s, an interval of 10 s and 3 probes give (30 + 30) × 1000 =
    // 60000 ms.
    ok = ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout) == 0 && ok;
    return ok;
}

std::uint32_t CNetLine::NowMs()
{
    return TickMs();
}

std::optional<NetLineAddress> ParseNetLine(std::string_view text)
{
    NetLineAddress a;
    // A name without :// is not a network line.
    const auto sep = text.find("://");
    if (sep == std::string_view::npos)
        return std::nullopt;
    const std::string scheme = Lower(text.substr(0, sep));
    if (scheme == "tcp")
        a.kind = NetLineAddress::Kind::Tcp;
    else if (scheme == "rfc2217")
        a.kind = NetLineAddress::Kind::Rfc2217;
    else
        return std::nullopt;
    std::string_view rest = text.substr(sep + 3);
    std::string_view host;
    std::string_view port;
    // IPv6 addresses contain colons, so they must be bracketed, and the closing bracket must be
    // followed directly by :port.
    if (!rest.empty() && rest.front() == '[') { // [v6 address]:port
        const auto close = rest.find(']');
        if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
            return std::nullopt;
        host = rest.substr(1, close - 1);
        port = rest.substr(close + 2);
    } else {
        // Without brackets the last colon splits host from port, and a host that still contains a
        // colon, as a bare IPv6 address does, is refused.
        const auto colon = rest.rfind(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        if (host.find(':') != std::string_view::npos)
            return std::nullopt;
    }
    // A port of more than five digits is refused before conversion, so value cannot overflow;
    // characters that would make the host part of a path or URL are refused.
    if (host.empty() || port.empty() || port.size() > 5 || host.find_first_of(" \t/@?#") != std::string_view::npos)
        return std::nullopt;
    unsigned value = 0;
    for (char c : port) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // Port 0 and the five-digit values above 65535 are out of range.
    if (value == 0 || value > 65535)
        return std::nullopt;
    a.host = std::string(host);
    a.port = static_cast<std::uint16_t>(value);
    a.name = scheme + "://" + std::string(rest);
    return a;
}

std::optional<unsigned> NetworkPortNumber(const std::string& lineName)
{
    const auto address = ParseNetLine(lineName);
    if (!address)
        return std::nullopt;
    auto& t = Table();
    std::lock_guard lock(t.lock);
    // A line that was seen before gets its old number back.
    for (const auto& [n, name] : t.byNumber)
        if (name == address->name)
            return n;
    // New numbers are handed out from 255 downward, skipping numbers taken by a network line or
    // resolving to a port, so they stay away from the low numbers the hardware table uses; nullopt
    // when all 255 are in use.
    for (unsigned n = 255; n >= 1; --n) {
        if (t.byNumber.count(n) || ResolveComPort(n))
            continue;
        t.byNumber[n] = address->name;
        return n;
    }
    return std::nullopt;
}

std::optional<std::string> NetworkLineOf(unsigned portNo)
{
    auto& t = Table();
    std::lock_guard lock(t.lock);
    const auto it = t.byNumber.find(portNo);
    if (it == t.byNumber.end())
        return std::nullopt;
    return it->second;
}

std::string LineNameOf(unsigned portNo)
{
    // A number without a network line falls back to its COM name, so every number has a name.
    if (auto name = NetworkLineOf(portNo))
        return *name;
    return "COM" + std::to_string(portNo);
}

std::optional<unsigned> PortNumberOfLine(std::string_view text)
{
    // COM names are tried first; anything else is tried as a network line, which may be given a
    // new number by this call.
    if (auto com = ComNumberFromName(text))
        return com;
    return NetworkPortNumber(std::string(text));
}

} // namespace tavo
