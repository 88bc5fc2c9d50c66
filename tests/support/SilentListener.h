#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tavo::test {

// A TCP port on 127.0.0.1 that takes no connection and refuses none: its
// listen queue is full, so a connect waits until it gives up by itself (a
// gateway host that does not answer).
class CSilentListener {
public:
    // port 0: any free port.
    explicit CSilentListener(std::uint16_t port = 0);
    ~CSilentListener();
    CSilentListener(const CSilentListener&) = delete;
    CSilentListener& operator=(const CSilentListener&) = delete;

    bool Listening() const { return m_listener >= 0; }
    std::uint16_t Port() const { return m_port; }
    std::string LineName() const { return "tcp://127.0.0.1:" + std::to_string(m_port); }

private:
    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::vector<int> m_fillers;
};

} // namespace tavo::test
