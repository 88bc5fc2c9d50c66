/*
 * Runs a loopback TCP relay on its own thread that passes each chunk between one client and the
 * upstream port after a settable delay. The constructor binds before the thread starts, so Port()
 * is known at once. Run accepts one client, connects it upstream and holds received chunks in two
 * time-stamped queues until they are due. GoOffline and GoOnline only set m_wantOnline; the thread
 * acts on it at its next pass and reports m_online under m_lock, which WaitUntilState waits on.
 */
#include "support/DelayRelay.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace tavo::test {

namespace {

sockaddr_in Loopback(std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

} // namespace

CDelayRelay::CDelayRelay(std::uint16_t upstream, std::chrono::milliseconds delay)
    : m_upstream(upstream),
      m_delayMs(static_cast<int>(delay.count()))
{
    // If this first bind fails, m_listen stays -1 and, with m_wantOnline still true, Run keeps
    // calling Listen until it succeeds.
    Listen();
    m_thread = std::thread([this] { Run(); });
}

CDelayRelay::~CDelayRelay()
{
    m_stop = true;
    m_thread.join();
    if (m_listen >= 0)
        ::close(m_listen);
}

bool CDelayRelay::Listen()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = Loopback(m_port); // 0 the first time: any free port
    socklen_t len = sizeof a;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0 || ::listen(m_listen, 4) != 0) {
        std::fprintf(stderr, "delay relay: cannot listen on port %u (errno %d)\n", m_port, errno);
        ::close(m_listen);
        m_listen = -1;
        return false;
    }
    // Only the first successful bind records the port, so going back online rebinds the same one
    // and LineName stays valid.
    if (m_port == 0)
        m_port = ntohs(a.sin_port);
    return true;
}

bool CDelayRelay::GoOffline()
{
    m_wantOnline = false;
    return WaitUntilState(false);
}

bool CDelayRelay::GoOnline()
{
    m_wantOnline = true;
    return WaitUntilState(true);
}

bool CDelayRelay::WaitUntilState(bool online)
{
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_online == online; });
}

void CDelayRelay::Run()
{
    struct Held {
        std::chrono::steady_clock::time_point due;
        std::vector<std::uint8_t> bytes;
    };
    int client = -1;
    int server = -1;
    std::deque<Held> toServer, toClient;
    // Chunks still held in either queue are discarded along with the sockets.
    auto closeConnection = [&] {
        if (client >= 0) {
            ::close(client);
            ::close(server);
        }
        client = server = -1;
        toServer.clear();
        toClient.clear();
    };
    auto say = [&](bool online) {
        std::lock_guard lock(m_lock);
        m_online = online;
        m_changed.notify_all();
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(300); // never outlives a hung test
    while (!m_stop && std::chrono::steady_clock::now() < end) {
        const bool wantOnline = m_wantOnline;
        // Closing the listening socket makes new connections be refused, while m_port is kept for
        // going back online.
        if (!wantOnline && m_listen >= 0) {
            closeConnection();
            ::close(m_listen);
            m_listen = -1;
            say(false);
        } else if (wantOnline && m_listen < 0) {
            if (Listen())
                say(true);
        }
        if (m_listen < 0) {
            ::poll(nullptr, 0, 5);
            continue;
        }
        // One client is served at a time; others wait in the listen backlog, since it is not
        // polled until this connection closes.
        if (client < 0) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) {
                client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                const sockaddr_in a = Loopback(m_upstream);
                // A client is kept only when the upstream port accepts too; otherwise both sockets
                // are closed and the next pass waits for another client.
                if (client < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
                    std::fprintf(stderr, "delay relay: no connection to the gateway behind (errno %d)\n", errno);
                    if (client >= 0)
                        ::close(client);
                    ::close(server);
                    client = server = -1;
                }
            }
            continue;
        }
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        ::poll(p, 2, 2);
        const auto now = std::chrono::steady_clock::now();
        // Read on every pass, so SetDelay applies to chunks read from now on: a chunk read at time
        // t with 200 ms delay is due at t + 200 ms and is sent on the first pass at or after that.
        const auto delay = std::chrono::milliseconds(m_delayMs.load());
        std::uint8_t buffer[1024];
        bool closed = false;
        for (int i = 0; i < 2; ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::recv(p[i].fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue; // woken with nothing to read after all
            if (n <= 0) {
                // Said, so that a line lost in a test shows which side went.
                std::fprintf(stderr, "delay relay: the %s closed (%zd, errno %d)\n", i == 0 ? "client" : "gateway", n,
                             n < 0 ? errno : 0);
                // Closing waits until the chunks already due have been flushed below.
                closed = true;
                continue;
            }
            (i == 0 ? toServer : toClient).push_back({now + delay, {buffer, buffer + n}});
        }
        // The 2 ms poll above bounds how late a due chunk goes out; MSG_NOSIGNAL keeps a closed
        // peer from raising SIGPIPE.
        for (auto [queue, fd] : {std::pair{&toServer, server}, std::pair{&toClient, client}}) {
            while (!queue->empty() && queue->front().due <= now) {
                ::send(fd, queue->front().bytes.data(), queue->front().bytes.size(), MSG_NOSIGNAL);
                queue->pop_front();
            }
        }
        if (closed)
            closeConnection();
    }
    closeConnection();
}

} // namespace tavo::test
