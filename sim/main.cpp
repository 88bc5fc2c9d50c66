#include "sim/SimLine.h"
#include "sim/SimOptions.h"
#include "platform/ProgramFolder.h"
#include "platform/VersionRecord.h"

#include <csignal>
#include <cstdio>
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

    for (;;) {
        int sig = 0;
        if (sigwait(&signals, &sig) != 0)
            break;
        if (sig == SIGUSR1) {
            line.HangUp();
            std::fprintf(stderr, "tavo-drive-sim: line hung up\n");
            continue;
        }
        break;
    }
    line.Stop();
    return 0;
}
