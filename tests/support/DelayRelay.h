#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace tavo::test {

// A gateway on a slow network, in front of another gateway on 127.0.0.1:
// every chunk, either way, is held `delay` before it is passed on. It can be
// taken off the network (its connection dropped, new ones refused) and put
// back on the same port, with another delay.
class CDelayRelay {
public:
    CDelayRelay(std::uint16_t upstream, std::chrono::milliseconds delay);
    ~CDelayRelay();
    CDelayRelay(const CDelayRelay&) = delete;
    CDelayRelay& operator=(const CDelayRelay&) = delete;

    std::uint16_t Port() const { return m_port; }
    std::string LineName() const { return "tcp://127.0.0.1:" + std::to_string(m_port); }
    // For the chunks that come from now on.
    void SetDelay(std::chrono::milliseconds delay) { m_delayMs = static_cast<int>(delay.count()); }
    // Off the network: true once the connection is closed and nothing listens.
    bool GoOffline();
    // Back on its port: true once it listens again.
    bool GoOnline();

private:
    void Run();
    bool Listen();
    // Waits until the relay's thread has done what was asked.
    bool WaitUntilState(bool online);

    std::uint16_t m_upstream;
    std::atomic<int> m_delayMs;
    int m_listen = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_wantOnline{true};
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_online = true;
    std::thread m_thread;
};

} // namespace tavo::test
