#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavo::test {

// Points TAVO_PORTS_DIR at a fresh folder of this test process (once), so that
// test programs running side by side never see each other's ports.
std::string UsePrivatePortsDir();

// A real pseudo-terminal registered as COM<n>. The transport under test opens
// the COM number; the test speaks from the master side.
class CPtyLine {
public:
    explicit CPtyLine(unsigned comNumber);
    ~CPtyLine();
    CPtyLine(const CPtyLine&) = delete;
    CPtyLine& operator=(const CPtyLine&) = delete;

    unsigned ComNumber() const { return m_com; }
    std::string SlavePath() const { return m_slavePath; }
    int MasterFd() const { return m_master; }

    // Reads one whole stuffed frame (AA CC .. AA EE) from the line; nullopt on time-out.
    std::optional<std::vector<std::uint8_t>> ReadFrame(int timeoutMs);
    void Write(const std::vector<std::uint8_t>& bytes);
    // Pulls the plug: closes the master side so the other side sees a hang-up.
    void HangUp();

private:
    unsigned m_com;
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
    std::vector<std::uint8_t> m_pending;
};

// Unstuffed body of a stuffed frame (between header and tail).
std::vector<std::uint8_t> UnstuffFrame(const std::vector<std::uint8_t>& frame);

// What the peer does with one request: write `bytes` (nothing: stay silent),
// optionally after a pause, or pull the plug.
struct PeerReply {
    PeerReply() = default;
    PeerReply(std::vector<std::uint8_t> b) : bytes(std::move(b)) {}
    static PeerReply HangUp()
    {
        PeerReply r;
        r.hangUp = true;
        return r;
    }
    std::vector<std::uint8_t> bytes;
    int delayMs = 0;
    bool hangUp = false;
};

// A peer thread answering each request frame with the next scripted reply.
// When the script runs out the `fallback` answers, if set; otherwise the peer
// stays silent.
class CScriptedPeer {
public:
    using Reply = PeerReply;
    using Responder = std::function<Reply(const std::vector<std::uint8_t>& requestBody)>;

    explicit CScriptedPeer(CPtyLine& line);
    ~CScriptedPeer();

    void Push(Reply reply);
    void SetFallback(Responder responder);
    // Bodies of the requests seen so far.
    std::vector<std::vector<std::uint8_t>> Requests() const;
    std::size_t RequestCount() const;
    // Waits until `count` requests have been seen; false when the time is up.
    bool WaitForRequests(std::size_t count, int timeoutMs = 10000) const;
    void Stop();

private:
    void Run();

    CPtyLine& m_line;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_requestSeen;
    std::vector<Reply> m_script;
    std::size_t m_next = 0;
    Responder m_fallback;
    std::vector<std::vector<std::uint8_t>> m_requests;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace tavo::test
