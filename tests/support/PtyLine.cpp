/*
 * Gives tests a pseudo-terminal registered as a COM number and a thread that answers request
 * frames on it. The slave path is registered for the code under test, while the test uses the
 * master, gathering bytes in m_pending until ReadFrame finds a frame from AA CC to AA EE.
 * CScriptedPeer's thread records each unstuffed body and answers with the next scripted reply or
 * the fallback; tests read the record through the same mutex.
 */
#include "support/PtyLine.h"

#include "platform/ComPorts.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace tavo::test {

std::string UsePrivatePortsDir()
{
    // The static is initialized once per process, so all its lines share one folder.
    static std::string dir = [] {
        char tmpl[] = "/tmp/tavo-test-ports.XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        if (!made)
            throw std::runtime_error("mkdtemp failed");
        ::setenv("TAVO_PORTS_DIR", made, 1);
        return std::string(made);
    }();
    return dir;
}

CPtyLine::CPtyLine(unsigned comNumber) : m_com(comNumber)
{
    UsePrivatePortsDir();
    char name[256];
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    // Raw mode on the slave, so bytes pass without echo or translation by the terminal line
    // discipline.
    termios tio{};
    ::tcgetattr(m_slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(m_slave, TCSANOW, &tio);
    m_slavePath = name;
    RegisterVirtualPort(comNumber, m_slavePath);
}

CPtyLine::~CPtyLine()
{
    UnregisterVirtualPort(m_com);
    HangUp();
    if (m_slave >= 0)
        ::close(m_slave);
}

void CPtyLine::HangUp()
{
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
    // The transport's own handle must see the hang-up, so ours goes too.
    if (m_slave >= 0) {
        ::close(m_slave);
        m_slave = -1;
    }
}

std::optional<std::vector<std::uint8_t>> CPtyLine::ReadFrame(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Find a complete frame in what has arrived.
        for (std::size_t i = 0; i + 1 < m_pending.size(); ++i) {
            if (m_pending[i] != 0xAA || m_pending[i + 1] != 0xCC)
                continue;
            std::size_t j = i + 2;
            while (j + 1 < m_pending.size()) {
                if (m_pending[j] == 0xAA) {
                    if (m_pending[j + 1] == 0xEE) {
                        std::vector<std::uint8_t> frame(m_pending.begin() + static_cast<long>(i),
                                                        m_pending.begin() + static_cast<long>(j + 2));
                        // Bytes before the header go with the frame: from 00 AA CC 01 AA EE the
                        // frame is AA CC 01 AA EE and nothing stays pending.
                        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(j + 2));
                        return frame;
                    }
                    // After AA, any byte but EE makes a stuffed pair and both are skipped, so AA
                    // AA inside a body is never read as the tail.
                    j += 2;
                } else {
                    ++j;
                }
            }
            break;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || m_master < 0)
            return std::nullopt;
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        std::uint8_t buf[512];
        ssize_t n = ::read(m_master, buf, sizeof buf);
        // A failed or empty read, as after the slave is closed, ends the call with nullopt.
        if (n <= 0)
            return std::nullopt;
        m_pending.insert(m_pending.end(), buf, buf + n);
    }
}

void CPtyLine::Write(const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (m_master >= 0 && done < bytes.size()) {
        ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

std::vector<std::uint8_t> UnstuffFrame(const std::vector<std::uint8_t>& frame)
{
    std::vector<std::uint8_t> body;
    // Starts after the two header bytes and stops before the two tail bytes; an AA also skips the
    // stuffed byte after it, so AA CC 01 AA AA 02 AA EE gives 01 AA 02.
    for (std::size_t i = 2; i + 2 < frame.size(); ++i) {
        body.push_back(frame[i]);
        if (frame[i] == 0xAA)
            ++i;
    }
    return body;
}

// m_thread is declared last, so every other member is initialized before Run starts.
CScriptedPeer::CScriptedPeer(CPtyLine& line) : m_line(line), m_thread([this] { Run(); }) {}

CScriptedPeer::~CScriptedPeer()
{
    Stop();
}

void CScriptedPeer::Stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void CScriptedPeer::Push(Reply reply)
{
    std::lock_guard lock(m_mutex);
    m_script.push_back(std::move(reply));
}

void CScriptedPeer::SetFallback(Responder responder)
{
    std::lock_guard lock(m_mutex);
    m_fallback = std::move(responder);
}

std::vector<std::vector<std::uint8_t>> CScriptedPeer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::size_t CScriptedPeer::RequestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

bool CScriptedPeer::WaitForRequests(std::size_t count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return m_requestSeen.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return m_requests.size() >= count; });
}

void CScriptedPeer::Run()
{
    while (!m_stop) {
        // The 20 ms read limit bounds how long Stop waits for m_stop to be seen, apart from any
        // reply delay.
        auto frame = m_line.ReadFrame(20);
        if (!frame)
            continue;
        auto body = UnstuffFrame(*frame);
        Reply reply;
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(body);
            m_requestSeen.notify_all();
            // The fallback runs while m_mutex is held, so it must not call Requests, RequestCount
            // or Push, which lock the same mutex.
            if (m_next < m_script.size())
                reply = m_script[m_next++];
            else if (m_fallback)
                reply = m_fallback(body);
        }
        if (reply.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        if (reply.hangUp) {
            m_line.HangUp();
            // After a hang-up the thread ends, so later requests are neither recorded nor
            // answered.
            return;
        }
        if (!reply.bytes.empty())
            m_line.Write(reply.bytes);
    }
}

} // namespace tavo::test
