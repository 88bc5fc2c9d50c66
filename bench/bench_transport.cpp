// Exchanges per second of CRs232CB::DoSendCommand over a pseudo-terminal,
// against the floor of a raw write-then-read loop on the same kind of line,
// with the CPU time the transport spends per exchange.
#include "link/Frame.h"
#include "link/Rs232CB.h"
#include "support/PtyLine.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace tavo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kExchanges = 3000;

// User plus system CPU time of the calling thread only, in seconds; the microsecond parts are
// summed before the division by 1e6.
double ThreadCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Answers any request with a response frame that repeats its first two body bytes and carries 32
// zero data bytes, so the body needs at least two bytes. The same function gives the raw loop its
// expected answer size.
std::vector<std::uint8_t> StatusAnswer(const std::vector<std::uint8_t>& body)
{
    std::uint8_t data[32] = {};
    return BuildResponseFrame(body[0], body[1], 0, data, sizeof data);
}

// Writes the request straight to the pseudo-terminal's slave side and reads until a whole answer's
// worth of bytes has arrived, waiting at most 1 s per poll. It times the line with no framing or
// checks.
double RawLoopRate(test::CPtyLine& line)
{
    int fd = ::open(line.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    auto request = BuildRequestFrame(1, 0x40, nullptr, 0);
    const std::size_t answerSize = StatusAnswer({1, 0x40}).size();
    auto start = Clock::now();
    for (int i = 0; i < kExchanges; ++i) {
        if (::write(fd, request.data(), request.size()) < 0)
            break;
        std::size_t got = 0;
        std::uint8_t buf[512];
        while (got < answerSize) {
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, 1000);
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(fd);
    return kExchanges / seconds;
}

} // namespace

int main()
{
    test::CPtyLine line(61);
    test::CScriptedPeer peer(line);
    peer.SetFallback(StatusAnswer);

    // The raw loop runs and closes its descriptor before the port is opened, so the two never use
    // the line at once.
    double rawRate = RawLoopRate(line);

    CRs232CB port;
    if (!port.OpenPort(61, 115200, 8, 0, 0)) {
        std::fprintf(stderr, "cannot open the line\n");
        return 1;
    }
    std::uint8_t data[32];
    double cpuBefore = ThreadCpuSeconds();
    auto start = Clock::now();
    int failures = 0;
    for (int i = 0; i < kExchanges; ++i)
        failures += port.DoSendCommand(1, 0x40, nullptr, 0, data, sizeof data, 100, false) != 0;
    double wall = std::chrono::duration<double>(Clock::now() - start).count();
    double cpu = ThreadCpuSeconds() - cpuBefore;
    double rate = kExchanges / wall;

    std::printf("raw write-then-read loop : %8.0f exchanges/s\n", rawRate);
    std::printf("DoSendCommand            : %8.0f exchanges/s (%d failed)\n", rate, failures);
    std::printf("ratio transport/raw      : %8.2f (target >= 0.80)\n", rate / rawRate);
    std::printf("per exchange             : %8.1f us wall, %6.1f us CPU (CPU/wall %.2f)\n",
                1e6 * wall / kExchanges, 1e6 * cpu / kExchanges, cpu / wall);
    // Exits 0 whatever the failures or the ratio; the 0.80 target is only printed.
    return 0;
}
