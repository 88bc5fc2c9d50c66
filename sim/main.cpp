#include "sim/SimLine.h"
#include "sim/SimOptions.h"
#include "platform/ProgramFolder.h"
#include "platform/VersionRecord.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <optional>
#include <pthread.h>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    using namespace tavo::sim;
    SimProgramOptions opts;
    std::string error;
    if (!ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), opts, error)) {
        std::fprintf(stderr, "tavo-drive-sim: %s\n%s", error.c_str(), SimUsage());
        return 2;
    }
    if (opts.help) {
        std::fputs(SimUsage(), stdout);
        return 0;
    }
    if (opts.version) {
        std::printf("tavo-drive-sim %s\n", tavo::FormatVersion(tavo::ReadVersionRecord(tavo::ProgramPath())).c_str());
        return 0;
    }

    // The signals are taken by sigwait below, never by a handler; the line's
    // thread inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGUSR2);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    CSimLine line(opts.line);
    for (const auto& d : opts.drives)
        line.AddDrive(d.slave, d.model, d.options);
    line.SetFaults(opts.faults);
    if (!line.Start(&error)) {
        std::fprintf(stderr, "tavo-drive-sim: %s\n", error.c_str());
        return 1;
    }
    std::printf("COM%u %s\n", line.Com(), line.DevicePath().c_str());
    std::fflush(stdout);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    std::vector<SimSilenceSpec> pending = opts.silences;
    auto silence = [&line](std::uint8_t slave) {
        line.WithDrive(slave, [](CSimDrive& d) { d.SetSilent(true); });
        std::fprintf(stderr, "tavo-drive-sim: slave %u silent\n", unsigned(slave));
    };
    for (;;) {
        // Silences that are due, then a wait bounded by the next one.
        const auto now = Clock::now();
        std::optional<Clock::time_point> next;
        std::erase_if(pending, [&](const SimSilenceSpec& s) {
            const auto due = start + std::chrono::milliseconds(s.afterMs);
            if (due <= now) {
                silence(s.slave);
                return true;
            }
            next = next ? std::min(*next, due) : due;
            return false;
        });
        int sig = 0;
        if (next) {
            const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(*next - now);
            timespec timeout{static_cast<time_t>(wait.count() / 1000000000),
                             static_cast<long>(wait.count() % 1000000000)};
            sig = sigtimedwait(&signals, nullptr, &timeout);
            if (sig < 0) {
                if (errno == EAGAIN || errno == EINTR)
                    continue;
                break;
            }
        } else if (sigwait(&signals, &sig) != 0) {
            break;
        }
        if (sig == SIGUSR1) {
            line.HangUp();
            std::fprintf(stderr, "tavo-drive-sim: line hung up\n");
            continue;
        }
        if (sig == SIGUSR2) {
            std::vector<std::uint8_t> slaves;
            for (const auto& d : opts.drives)
                slaves.push_back(d.slave);
            std::sort(slaves.begin(), slaves.end());
            for (std::uint8_t slave : slaves) {
                bool answering = false;
                line.WithDrive(slave, [&answering](CSimDrive& drive) { answering = !drive.IsSilent(); });
                if (answering) {
                    silence(slave);
                    break;
                }
            }
            continue;
        }
        break;
    }
    line.Stop();
    return 0;
}
