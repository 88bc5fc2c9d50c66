#pragma once
#include <atomic>
#include <future>
#include <string>
#include <sys/types.h>
#include <thread>

namespace tavo::test {

// An Xvfb server on a free display number, started by the test and ended
// with it.
class CXvfb {
public:
    CXvfb();
    ~CXvfb();
    CXvfb(const CXvfb&) = delete;
    CXvfb& operator=(const CXvfb&) = delete;
    bool Ok() const { return !m_display.empty(); }
    // ":N"
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// A top-level window with a title on an X display, served by its own thread.
// On WM_DELETE_WINDOW it appends "closed\n" to `logPath` (when given) and
// destroys itself.
class CTestXWindow {
public:
    CTestXWindow(const std::string& display, const std::string& title, std::string logPath = {});
    ~CTestXWindow();
    CTestXWindow(const CTestXWindow&) = delete;
    CTestXWindow& operator=(const CTestXWindow&) = delete;
    bool Ok() const { return m_ready; }
    bool Closed() const { return m_closed; }

private:
    void Run(std::string display, std::string title);

    std::string m_logPath;
    int m_stopPipe[2] = {-1, -1};
    std::promise<bool> m_started;
    bool m_ready = false;
    std::atomic<bool> m_closed{false};
    std::thread m_thread;
};

} // namespace tavo::test
