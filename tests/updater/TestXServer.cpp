/*
 * Runs a private Xvfb display and a plain X window on it for updater tests. CXvfb spawns Xvfb and
 * learns its display name through a pipe passed with -displayfd. CTestXWindow opens, names and
 * maps a window from a thread of its own and reports through a promise whether that worked. On a
 * window-manager close request it logs "closed" and sets m_closed; a byte on its stop pipe ends
 * the thread.
 */
#include "updater/TestXServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Passed to posix_spawnp, so Xvfb gets this process's environment.
extern char** environ;

namespace tavo::test {

CXvfb::CXvfb()
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    // Only the read end is close-on-exec: the write end must survive into Xvfb, whose -displayfd
    // argument names it.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::string fdText = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fdText, "-nolisten", "tcp", "-screen", "0", "640x480x24"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Xvfb's stderr goes to /dev/null.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end, so the read below sees end-of-file if Xvfb exits without
    // writing.
    close(fds[1]);
    if (rc != 0) {
        m_pid = -1;
        close(fds[0]);
        return;
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Reads until a newline, within 20 s in all. A timeout, a read error or end-of-file leaves
    // m_display empty; "1\n" gives ":1".
    while (number.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buf[32];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        number.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') != std::string::npos)
        m_display = ":" + number.substr(0, number.find('\n'));
}

CXvfb::~CXvfb()
{
    if (m_pid > 0) {
        // SIGTERM and then waitpid, so the server is gone and reaped before the destructor
        // returns.
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
}

CTestXWindow::CTestXWindow(const std::string& display, const std::string& title, std::string logPath)
    : m_logPath(std::move(logPath))
{
    if (pipe(m_stopPipe) != 0)
        return;
    auto started = m_started.get_future();
    m_thread = std::thread(&CTestXWindow::Run, this, display, title);
    // m_ready is true only when Run opened the display and mapped the window within 20 s.
    m_ready = started.wait_for(std::chrono::seconds(20)) == std::future_status::ready && started.get();
}

CTestXWindow::~CTestXWindow()
{
    if (m_stopPipe[1] >= 0) {
        char c = 'x';
        (void)!write(m_stopPipe[1], &c, 1);
    }
    if (m_thread.joinable())
        m_thread.join();
    close(m_stopPipe[0]);
    close(m_stopPipe[1]);
}

void CTestXWindow::Run(std::string displayName, std::string title)
{
    // Xlib requires this before any other Xlib call when it is used from more than one thread.
    XInitThreads();
    Display* d = XOpenDisplay(displayName.c_str());
    if (!d) {
        m_started.set_value(false);
        return;
    }
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 200, 100, 1, 0, 0xFFFFFF);
    XStoreName(d, w, title.c_str());
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    // Also sets the title as UTF-8 in _NET_WM_NAME, beside the WM_NAME that XStoreName sets.
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    // Asks the window manager to send a close request as a ClientMessage instead of breaking the
    // connection.
    XSetWMProtocols(d, w, &deleteWindow, 1);
    XMapWindow(d, w);
    // The window exists and is mapped on the server before the constructor learns that it is
    // ready.
    XSync(d, False);
    m_started.set_value(true);

    bool open = true;
    while (open) {
        // Xlib may already hold events it has read, which a poll on the socket cannot see, so the
        // queue is drained first.
        while (open && XPending(d) > 0) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type == ClientMessage && static_cast<Atom>(ev.xclient.data.l[0]) == deleteWindow) {
                if (!m_logPath.empty())
                    std::ofstream(m_logPath, std::ios::app) << "closed\n";
                // Marked before the window goes: a waiter that sees it gone
                // must also see it closed.
                m_closed = true;
                XDestroyWindow(d, w);
                XSync(d, False);
                open = false;
            }
        }
        if (!open)
            break;
        pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        // Waits for more X traffic or the stop byte; a failed poll also ends the thread.
        if (poll(fds, 2, -1) < 0 || fds[1].revents)
            break;
    }
    XCloseDisplay(d);
}

} // namespace tavo::test
