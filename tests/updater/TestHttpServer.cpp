/*
 * Serves canned HTTP responses on loopback for tests. The constructor binds an ephemeral port and
 * starts an accept thread, which starts one thread running Handle per connection; routes and
 * request counts are shared under m_mutex. Stop writes one byte to a pipe that nobody reads, so
 * the pipe's read end stays readable and every poll in AcceptLoop, SendAll, Pause and Handle
 * returns, after which Stop joins all threads.
 */
#include "updater/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tavo::test {

namespace {

// Gives the text for the status line; codes not listed get the word "Status".
const char* Reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

CTestHttpServer::CTestHttpServer()
{
    // The stop pipe exists before the accept thread starts, because that thread polls it from its
    // first turn.
    if (pipe(m_stopPipe) != 0)
        throw std::runtime_error("pipe failed");
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    // getsockname gives back the port the kernel chose for port 0, and Url builds on it.
    if (m_listenFd < 0 || bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(m_listenFd, 16) != 0 ||
        getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    m_port = ntohs(addr.sin_port);
    m_acceptThread = std::thread(&CTestHttpServer::AcceptLoop, this);
}

CTestHttpServer::~CTestHttpServer()
{
    Stop();
    // The pipe is closed only after Stop has joined every thread that polls it.
    close(m_stopPipe[0]);
    close(m_stopPipe[1]);
}

void CTestHttpServer::Serve(const std::string& path, Response response)
{
    std::lock_guard lock(m_mutex);
    // Replaces any earlier response for the path. A connection already past its lookup keeps the
    // copy it took.
    m_routes[path] = std::move(response);
}

std::string CTestHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

int CTestHttpServer::RequestCount(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_requests.find(path);
    return it == m_requests.end() ? 0 : it->second;
}

void CTestHttpServer::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        // A second call, such as the destructor's after an explicit Stop, returns here.
        if (m_stopped)
            return;
        m_stopped = true;
    }
    char c = 'x';
    (void)!write(m_stopPipe[1], &c, 1);
    // The accept thread is joined before m_connections is taken, so no connection thread can be
    // added after the swap.
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(m_mutex);
        connections.swap(m_connections);
    }
    for (auto& t : connections)
        t.join();
    close(m_listenFd);
}

bool CTestHttpServer::Pause(int ms)
{
    pollfd p{m_stopPipe[0], POLLIN, 0};
    // poll returns 0 only on timeout. A readable stop pipe or a failed poll gives false, which
    // ends a slow body.
    return poll(&p, 1, ms) == 0;
}

void CTestHttpServer::AcceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        // A failed poll, for example one interrupted by a signal, is simply retried.
        if (poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            return;
        int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard lock(m_mutex);
        m_connections.emplace_back(&CTestHttpServer::Handle, this, fd);
    }
}

bool CTestHttpServer::SendAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        pollfd fds[2] = {{fd, POLLOUT, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 || fds[1].revents)
            return false;
        // With MSG_NOSIGNAL, a client that has gone away gives an error here rather than SIGPIPE.
        // A short send is continued from where it stopped.
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void CTestHttpServer::Handle(int fd)
{
    std::string request;
    // Reads until the blank line that ends the headers, or until 64 KiB; any request body after
    // that is never read.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 || fds[1].revents)
            break;
        char buf[4096];
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        request.append(buf, static_cast<std::size_t>(n));
    }
    std::size_t sp1 = request.find(' ');
    std::size_t sp2 = sp1 == std::string::npos ? std::string::npos : request.find(' ', sp1 + 1);
    if (sp2 == std::string::npos) {
        close(fd);
        return;
    }
    // "GET /v/app.bin?x=1 HTTP/1.1" gives "/v/app.bin?x=1" here, then "/v/app.bin" once the query
    // is cut.
    std::string path = request.substr(sp1 + 1, sp2 - sp1 - 1);
    path = path.substr(0, path.find('?'));
    Response response{404, "not found"};
    {
        std::lock_guard lock(m_mutex);
        // Counted for every request that parsed, including those answered with 404.
        ++m_requests[path];
        auto it = m_routes.find(path);
        if (it != m_routes.end())
            response = it->second;
    }
    // Content-Length always states the full body, in kStall and kSlow too, so the client waits for
    // bytes it never gets or gets late.
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + Reason(response.status) +
                       "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                       std::to_string(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    if (SendAll(fd, head.data(), head.size())) {
        const std::string& body = response.body;
        switch (response.mode) {
        case Response::kNormal:
            SendAll(fd, body.data(), body.size());
            break;
        case Response::kStall:
            // Half the body, then nothing until the client goes or the server stops.
            if (SendAll(fd, body.data(), body.size() / 2)) {
                // POLLRDHUP wakes when the client shuts down its side; the stop pipe ends the wait
                // when the server stops.
                pollfd fds[2] = {{fd, POLLRDHUP, 0}, {m_stopPipe[0], POLLIN, 0}};
                poll(fds, 2, -1);
            }
            break;
        case Response::kSlow:
            // For example, a 150 KiB body with 64 KiB chunks goes out as 64, 64 and 22 KiB, with a
            // pause after the first two only.
            for (std::size_t off = 0; off < body.size(); off += response.chunkSize) {
                std::size_t n = std::min(response.chunkSize, body.size() - off);
                if (!SendAll(fd, body.data() + off, n) || (off + n < body.size() && !Pause(response.chunkPauseMs)))
                    break;
            }
            break;
        }
    }
    shutdown(fd, SHUT_RDWR);
    close(fd);
}

} // namespace tavo::test
