/*
 * Starts and stops ser2net or socat as a child process serving a serial device on a loopback TCP
 * port, with helpers to find tools and probe ports. CGateway picks a port with FreeTcpPort, writes
 * any config into the test's folder, spawns the tool with its output appended to a per-port log,
 * and counts it started once IsListening sees the port. Exited reaps the child without blocking
 * and Stop signals and waits, so m_pid is -1 whenever no live child is tracked.
 */
#include "support/Gateway.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tavo::test {

namespace {

// Checks done every 2 ms; true as soon as it holds, false once the limit has passed.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace

std::string FindTool(const std::string& name)
{
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Appended so the sbin folders are searched even when PATH lacks them; the first executable
    // match wins and empty entries are skipped.
    path += ":/usr/sbin:/sbin:/usr/bin";
    std::stringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0)
            return dir + "/" + name;
    return {};
}

void ExitUnlessGatewaysInstalled()
{
    for (const char* tool : {"ser2net", "socat"}) {
        if (FindTool(tool).empty()) {
            std::fprintf(stderr, "skipped: %s is not installed (scripts/install-deps)\n", tool);
            std::exit(77);
        }
    }
}

const char* GatewayKindName(CGateway::Kind kind)
{
    switch (kind) {
    case CGateway::Kind::Ser2netRaw:
        return "ser2net raw TCP";
    case CGateway::Kind::Ser2netRfc2217:
        return "ser2net RFC 2217";
    case CGateway::Kind::SocatRaw:
        return "socat raw TCP";
    }
    return "";
}

std::uint16_t FreeTcpPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // Binding to port 0 makes the kernel assign a free port, read back with getsockname; closing
    // releases it, and 0 is returned if either call fails.
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

bool IsListening(std::uint16_t port)
{
    std::ifstream table("/proc/net/tcp");
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (local == wanted && state == "0A")
            return true;
    }
    return false;
}

CGateway::CGateway(Kind kind, const std::string& device, const CTempDir& dir)
    : m_kind(kind),
      m_device(device),
      m_dir(dir.Path())
{
    // The free port may be taken between the look and the gateway's bind.
    for (int attempt = 0; attempt < 3 && m_pid <= 0; ++attempt) {
        m_port = FreeTcpPort();
        // Exited is checked again after the wait because a child that could not bind ends the wait
        // by exiting, not by listening.
        if (Spawn() && WaitFor([&] { return IsListening(m_port) || Exited(); }, std::chrono::seconds(10)) && !Exited())
            break;
        Stop();
    }
}

bool CGateway::Restart()
{
    Stop();
    // The port is the line's name: it must be the same one. The program
    // before may still be letting it go.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (Spawn() && WaitFor([&] { return IsListening(m_port) || Exited(); }, std::chrono::seconds(10)) && !Exited())
            return true;
        Stop();
    }
    return false;
}

CGateway::~CGateway()
{
    Stop();
}

std::string CGateway::LineName() const
{
    return std::string(m_kind == Kind::Ser2netRfc2217 ? "rfc2217" : "tcp") + "://127.0.0.1:" + std::to_string(m_port);
}

bool CGateway::Spawn()
{
    const std::string& device = m_device;
    std::vector<std::string> args;
    if (m_kind == Kind::SocatRaw) {
        args = {FindTool("socat"), "TCP-LISTEN:" + std::to_string(m_port) + ",bind=127.0.0.1,reuseaddr",
                "FILE:" + device + ",raw,echo=0"};
    } else {
        const std::string config = m_dir + "ser2net-" + std::to_string(m_port) + ".yaml";
        std::ofstream(config) << "connection: &line\n  accepter: "
                              << (m_kind == Kind::Ser2netRfc2217 ? "telnet(rfc2217),tcp," : "tcp,") << "127.0.0.1,"
                              << m_port << "\n  connector: serialdev," << device << ",9600n81,local\n";
        args = {FindTool("ser2net"), "-n", "-d", "-c", config, "-P", config + ".pid"};
    }
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = m_dir + "gateway-" + std::to_string(m_port) + ".log";
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // stderr becomes a copy of the log opened on stdout, so both streams land in one file per
    // port.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    // argv[0] is the full path from FindTool; when the tool is missing it is empty, the spawn
    // fails and m_pid becomes -1.
    const bool ok = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    m_pid = ok ? pid : -1;
    return ok;
}

bool CGateway::Exited()
{
    int status = 0;
    // WNOHANG reaps a finished child without waiting; with no child tracked it also counts as
    // exited.
    if (m_pid > 0 && ::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return true;
    }
    return m_pid <= 0;
}

void CGateway::Stop(int signal)
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, signal);
    // A child still alive after 5 s gets SIGKILL and a blocking wait, so no zombie is left.
    if (!WaitFor([&] { return Exited(); }, std::chrono::seconds(5))) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
}

} // namespace tavo::test
