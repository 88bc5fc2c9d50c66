// Status polls per second of one simulated drive over a loopback TCP line
// (socat as the gateway in front of the simulator's pseudo-terminal) against
// the same drive over the pseudo-terminal itself, in one run. Prints the
// ratio (1.0 = the network line costs nothing).
// Arguments (all optional): POLLS.
#include "platform/NetLine.h"
#include "protocol/CommInterface.h"
#include "sim/SimLine.h"
#include "support/PtyLine.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using namespace tavo;

// Binds a loopback TCP socket to port 0, which the zero-initialised address carries, so the kernel
// chooses a free port; getsockname reads the chosen port back, and the socket is closed so that
// socat can bind it.
std::uint16_t FreeTcpPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Scans the kernel's TCP table for a socket whose local address is the loopback address on this
// port, in state 0A; the port goes in as four upper-case hex digits, so port 40000 is matched as
// 9C40.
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

// Polls per second on an open line; failures counted.
double Measure(CCommInterface& comm, int polls, int& failures)
{
    // The 20 warm-up polls are outside the timed span and their failures are not counted; failures
    // of the timed polls add to the caller's total, so one counter covers both lines. 2000 polls
    // in 0.5 s give 4000 polls/s.
    CCommInterface::XFullStatus status;
    for (int i = 0; i < 20; ++i) // warm up
        comm.DoCmdGetFullStatus(1, status);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < polls; ++i)
        failures += comm.DoCmdGetFullStatus(1, status) != 0;
    return polls / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int polls = argc > 1 ? std::atoi(argv[1]) : 2000;
    test::UsePrivatePortsDir();
    sim::SimLineConfig config;
    config.com = 78;
    sim::CSimLine line(config);
    line.AddDrive(1, 1);
    std::string error;
    if (!line.Start(&error)) {
        std::fprintf(stderr, "cannot start the line: %s\n", error.c_str());
        return 1;
    }
    int failures = 0;
    CCommInterface comm;
    if (!comm.Open(78, config.baud, 8, 0, 0)) {
        std::fprintf(stderr, "cannot open COM78\n");
        return 1;
    }
    // The pseudo-terminal is measured first and its port closed, so the same interface object can
    // then be opened on the network line.
    const double overPty = Measure(comm, polls, failures);
    comm.ClosePort();

    const std::uint16_t port = FreeTcpPort();
    std::string listen = "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr";
    // socat listens on loopback only and relays to the simulator's device in raw mode without
    // echo, so request and answer bytes pass unchanged.
    std::string file = "FILE:" + line.DevicePath() + ",raw,echo=0";
    std::string socat = "socat";
    char* args[] = {socat.data(), listen.data(), file.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "socat", nullptr, nullptr, args, environ) != 0) {
        std::fprintf(stderr, "socat is missing (scripts/install-deps)\n");
        return 1;
    }
    // Waits at most 2000 x 5 ms = 10 s for socat to listen; after that the open below is tried
    // anyway and its failure is reported.
    for (int i = 0; i < 2000 && !IsListening(port); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string name = "tcp://127.0.0.1:" + std::to_string(port);
    const auto no = NetworkPortNumber(name);
    double overTcp = 0;
    if (no && comm.Open(static_cast<std::uint8_t>(*no), config.baud, 8, 0, 0)) {
        comm.MeasureRoundTrip(1, 1, 50);
        overTcp = Measure(comm, polls, failures);
        comm.ClosePort();
    } else {
        std::fprintf(stderr, "cannot open %s\n", name.c_str());
        // -1 makes the failure count print as -1 and the exit status 1, even if every
        // pseudo-terminal poll succeeded.
        failures = -1;
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    line.Stop();

    std::printf("status polls of one drive, %d each way\n", polls);
    std::printf("  over the pseudo-terminal     %.1f polls/s\n", overPty);
    std::printf("  over loopback TCP (socat)    %.1f polls/s\n", overTcp);
    // A zero pseudo-terminal rate prints a ratio of 0 instead of dividing; 3000 over 4000 polls/s
    // prints 0.750.
    std::printf("  ratio TCP / pty              %.3f\n", overPty > 0 ? overTcp / overPty : 0.0);
    std::printf("  failed                       %d\n", failures);
    return failures == 0 ? 0 : 1;
}
