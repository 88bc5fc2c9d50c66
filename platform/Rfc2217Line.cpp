#include "platform/NetLine.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <gensio/gensio.h>
#include <gensio/gensio_err.h>
#include <gensio/gensio_os_funcs.h>
#include <gensio/gensio_os_funcs_public.h>
#include <gensio/gensio_unix.h>
#include <gensio/selector.h>
#include <gensio/sergensio.h>
#include <mutex>
#include <vector>

namespace tavo {

namespace {

// How long the gateway may take to confirm a line setting.
constexpr int kSetupTimeoutMs = 3000;
constexpr int kWriteTimeoutMs = 3000;

gensio_time TimeOf(int ms)
{
    return {ms / 1000, static_cast<std::int32_t>((ms % 1000) * 1000000)};
}

// The library turns keep-alive on with the system's times (the first probe
// after two hours) and offers no option for them; its socket set-up, which
// every connection it opens goes through, is wrapped to put ours.
using SocketSetupFn = int (*)(gensio_iod*, unsigned int, gensio_addr*);
std::atomic<SocketSetupFn> g_librarySocketSetup{nullptr};

int SocketSetupWithKeepAlive(gensio_iod* iod, unsigned int flags, gensio_addr* bindAddress)
{
    flags |= GENSIO_SET_OPENSOCK_KEEPALIVE | GENSIO_OPENSOCK_KEEPALIVE;
    const int rv = g_librarySocketSetup.load()(iod, flags, bindAddress);
    if (rv == 0)
        SetNetKeepAlive(iod->f->iod_get_fd(iod));
    return rv;
}

void WrapSocketSetup(gensio_os_funcs* o)
{
    if (o->socket_set_setup == SocketSetupWithKeepAlive)
        return;
    SocketSetupFn expected = nullptr;
    g_librarySocketSetup.compare_exchange_strong(expected, o->socket_set_setup);
    o->socket_set_setup = SocketSetupWithKeepAlive;
}

// An os handler of the library with its own selector; only the thread that
// holds the line's exchange waits in it, so no wake signal is needed.
struct XHandler {
    selector_s* sel = nullptr;
    gensio_os_funcs* o = nullptr;
    gensio_waiter* waiter = nullptr;
};

// The library keeps process-wide state made through the first handler it
// sees (the lock of its class registry holds that handler), so a freed one
// is read again by the next line's first gensio. Handlers are never freed: a
// closed line's goes back here for the next line.
std::mutex g_handlerLock;
std::vector<XHandler> g_idleHandlers;

bool TakeHandler(XHandler& out)
{
    XHandler h;
    {
        std::lock_guard lock(g_handlerLock);
        if (!g_idleHandlers.empty()) {
            h = g_idleHandlers.back();
            g_idleHandlers.pop_back();
        }
    }
    if (!h.o) {
        if (sel_alloc_selector_nothread(&h.sel) != 0)
            return false;
        if (gensio_unix_funcs_alloc(h.sel, 0, &h.o) != 0) {
            sel_free_selector(h.sel); // the library never saw it
            return false;
        }
        WrapSocketSetup(h.o);
    }
    if (!h.waiter)
        h.waiter = gensio_os_funcs_alloc_waiter(h.o);
    if (!h.waiter) {
        std::lock_guard lock(g_handlerLock);
        g_idleHandlers.push_back(h);
        return false;
    }
    out = h;
    return true;
}

void GiveBackHandler(const XHandler& h)
{
    std::lock_guard lock(g_handlerLock);
    g_idleHandlers.push_back(h);
}

// The Telnet side (option negotiation, COM-port control) is the library's.
class CRfc2217Line final : public CNetLine {
public:
    ~CRfc2217Line() override { Close(); }

    bool Open(const NetLineAddress& address, std::uint32_t baud, std::uint8_t byteSize, std::uint8_t parity,
              std::uint8_t stopBits, PortRefusal* refusal) override
    {
        Close();
        const OpenRefusal reason = Connect(address, baud, byteSize, parity, stopBits);
        if (reason == OpenRefusal::None)
            return true;
        Close();
        if (refusal)
            *refusal = {reason, address.name};
        return false;
    }

    void Close() override
    {
        if (m_sbio)
            sergensio_b_free(m_sbio);
        m_sbio = nullptr;
        if (m_io) {
            if (m_connected)
                gensio_close_s(m_io);
            gensio_free(m_io);
        }
        m_io = nullptr;
        m_connected = false;
        // A handler whose open was abandoned may still call back into this
        // line: it is dropped, never waited in again.
        if (m_o && !m_openAbandoned)
            GiveBackHandler({m_sel, m_o, m_waiter});
        m_openAbandoned = false;
        m_waiter = nullptr;
        m_o = nullptr;
        m_sel = nullptr;
        m_len = m_pos = m_earlyLen = m_earlyPos = 0;
        m_setupFailed = false;
    }

    bool IsOpen() const override { return m_connected; }

    bool Write(const std::uint8_t* data, std::size_t length, LineError* error) override
    {
        if (!m_connected) {
            if (error)
                *error = {kErrorInvalidHandle, EBADF};
            return false;
        }
        gensio_time timeout = TimeOf(kWriteTimeoutMs);
        gensiods written = 0;
        const int rv = gensio_write_s(m_io, &written, data, length, &timeout);
        if (rv == 0 && written == length)
            return true;
        if (error)
            *error = {kErrorGenFailure, rv == GE_TIMEDOUT ? ETIMEDOUT : ECONNRESET};
        return false;
    }

    ReadStatus ReadByte(std::uint8_t& out, int timeoutMs, LineError* error) override
    {
        if (m_earlyPos < m_earlyLen) {
            out = m_early[m_earlyPos++];
            return ReadStatus::Byte;
        }
        if (m_pos < m_len) {
            out = m_buffer[m_pos++];
            return ReadStatus::Byte;
        }
        if (!m_connected || m_setupFailed) {
            if (error)
                *error = {kErrorInvalidHandle, EBADF};
            return ReadStatus::Error;
        }
        gensio_time timeout = TimeOf(timeoutMs > 0 ? timeoutMs : 0);
        gensiods count = 0;
        const int rv = gensio_read_s(m_io, &count, m_buffer, sizeof m_buffer, &timeout);
        if (rv == GE_TIMEDOUT || (rv == 0 && count == 0))
            return ReadStatus::Timeout;
        if (rv != 0) {
            if (error)
                *error = {kErrorGenFailure, ECONNRESET};
            return ReadStatus::Error;
        }
        m_len = count;
        m_pos = 1;
        out = m_buffer[0];
        return ReadStatus::Byte;
    }

    void DiscardInput() override
    {
        std::uint8_t b = 0;
        m_len = m_pos = m_earlyLen = m_earlyPos = 0;
        for (int i = 0; i < 4096 && ReadByte(b, 0, nullptr) == ReadStatus::Byte; ++i) {}
        m_len = m_pos = 0;
    }

private:
    // Only while the line is being set: afterwards reads are synchronous.
    static int Event(gensio* io, void* self, int event, int err, unsigned char* buf, gensiods* buflen,
                     const char* const*)
    {
        if (event != GENSIO_EVENT_READ)
            return GE_NOTSUP;
        auto* line = static_cast<CRfc2217Line*>(self);
        if (err) {
            gensio_set_read_callback_enable(io, false);
            line->m_setupFailed = true;
            return 0;
        }
        const std::size_t room = sizeof line->m_early - line->m_earlyLen;
        const std::size_t n = std::min<std::size_t>(room, *buflen);
        std::memcpy(line->m_early + line->m_earlyLen, buf, n);
        line->m_earlyLen += n;
        return 0;
    }

    static void OpenDone(gensio*, int err, void* self)
    {
        auto* line = static_cast<CRfc2217Line*>(self);
        line->m_openError = err;
        line->m_openFinished = true;
        gensio_os_funcs_wake(line->m_o, line->m_waiter);
    }

    OpenRefusal Connect(const NetLineAddress& address, std::uint32_t baud, std::uint8_t byteSize, std::uint8_t parity,
                        std::uint8_t stopBits)
    {
        XHandler handler;
        if (!TakeHandler(handler))
            return OpenRefusal::NetNoAnswer;
        m_sel = handler.sel;
        m_o = handler.o;
        m_waiter = handler.waiter;
        const std::string host = address.host.find(':') != std::string::npos ? "[" + address.host + "]" : address.host;
        const std::string spec = "telnet(rfc2217),tcp(nodelay),ipv4,ipv6," + host + "," + std::to_string(address.port);
        if (str_to_gensio(spec.c_str(), m_o, Event, this, &m_io) != 0) {
            // "ipv4,ipv6" names the families; some hosts have only one.
            const std::string plain = "telnet(rfc2217),tcp(nodelay)," + host + "," + std::to_string(address.port);
            if (str_to_gensio(plain.c_str(), m_o, Event, this, &m_io) != 0)
                return OpenRefusal::NetUnknownHost;
        }
        m_openFinished = false;
        m_openError = 0;
        if (int rv = gensio_open(m_io, OpenDone, this); rv != 0)
            return rv == GE_NOTFOUND ? OpenRefusal::NetUnknownHost : OpenRefusal::NetRefused;
        gensio_time timeout = TimeOf(kNetConnectTimeoutMs);
        while (!m_openFinished) {
            if (gensio_os_funcs_wait(m_o, m_waiter, 1, &timeout) == GE_TIMEDOUT && !m_openFinished) {
                // The open is still under way: it must end before the gensio goes.
                gensio_free(m_io);
                m_io = nullptr;
                m_openAbandoned = true;
                return OpenRefusal::NetNoAnswer;
            }
        }
        if (m_openError != 0) {
            switch (m_openError) {
            case GE_CONNREFUSE:
                return OpenRefusal::NetRefused;
            case GE_NOTFOUND:
                return OpenRefusal::NetUnknownHost;
            default:
                return OpenRefusal::NetNoAnswer;
            }
        }
        m_connected = true;
        // The gateway's answers to the line settings come in with the data:
        // reading stays on until the line is set, then goes synchronous.
        gensio_set_read_callback_enable(m_io, true);
        sergensio* sio = gensio_to_sergensio(m_io);
        if (!sio || sergensio_b_alloc(sio, m_o, &m_sbio) != 0)
            return OpenRefusal::NetLineSetup;
        int value = static_cast<int>(baud);
        gensio_time t = TimeOf(kSetupTimeoutMs);
        if (sergensio_baud_b_timeout(m_sbio, &value, &t) != 0 || value != static_cast<int>(baud))
            return OpenRefusal::NetLineSetup;
        int size = byteSize;
        int par = parity == 1 ? SERGENSIO_PARITY_ODD : parity == 2 ? SERGENSIO_PARITY_EVEN : SERGENSIO_PARITY_NONE;
        int stops = stopBits == 2 ? 2 : 1;
        t = TimeOf(kSetupTimeoutMs);
        if (sergensio_datasize_b_timeout(m_sbio, &size, &t) != 0)
            return OpenRefusal::NetLineSetup;
        t = TimeOf(kSetupTimeoutMs);
        if (sergensio_parity_b_timeout(m_sbio, &par, &t) != 0)
            return OpenRefusal::NetLineSetup;
        t = TimeOf(kSetupTimeoutMs);
        if (sergensio_stopbits_b_timeout(m_sbio, &stops, &t) != 0)
            return OpenRefusal::NetLineSetup;
        if (gensio_set_sync(m_io) != 0)
            return OpenRefusal::NetLineSetup;
        return OpenRefusal::None;
    }

    selector_s* m_sel = nullptr;
    gensio_os_funcs* m_o = nullptr;
    gensio_waiter* m_waiter = nullptr;
    gensio* m_io = nullptr;
    sergensio_b* m_sbio = nullptr;
    bool m_connected = false;
    bool m_openAbandoned = false;
    volatile bool m_openFinished = false;
    int m_openError = 0;
    bool m_setupFailed = false;
    // Bytes that came while the line was being set.
    std::uint8_t m_early[512];
    std::size_t m_earlyLen = 0;
    std::size_t m_earlyPos = 0;
    std::uint8_t m_buffer[512];
    std::size_t m_len = 0;
    std::size_t m_pos = 0;
};

} // namespace

std::unique_ptr<CNetLine> MakeRfc2217Line()
{
    return std::make_unique<CRfc2217Line>();
}

} // namespace tavo
