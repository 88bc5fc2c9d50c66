// Status polls per second of one simulated drive through the link, with the
// simulator emulating the wire at 115200 baud, against what the wire itself
// allows: the bytes of each exchange x 10 bits / baud, plus the drive's
// turnaround. Prints the ratio (1.0 = the link adds nothing).
// Arguments (all optional): POLLS TURNAROUND-MS LINE-TIME(0|1).
#include "protocol/CommInterface.h"
#include "sim/SimLine.h"
#include "support/PtyLine.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    using namespace tavo;
    const int polls = argc > 1 ? std::atoi(argv[1]) : 2000;
    test::UsePrivatePortsDir();
    sim::SimLineConfig config;
    config.com = 77;
    config.baud = 115200;
    config.lineTime = argc > 3 ? std::atoi(argv[3]) != 0 : true;
    config.turnaroundMs = argc > 2 ? std::atof(argv[2]) : 1.0;
    sim::CSimLine line(config);
    line.AddDrive(1, 1);
    std::string error;
    if (!line.Start(&error)) {
        std::fprintf(stderr, "cannot start the line: %s\n", error.c_str());
        return 1;
    }
    CCommInterface comm;
    if (!comm.Open(77, config.baud, 8, 0, 0)) {
        std::fprintf(stderr, "cannot open COM77\n");
        return 1;
    }
    CCommInterface::XFullStatus status;
    for (int i = 0; i < 20; ++i) // warm up
        comm.DoCmdGetFullStatus(1, status);
    const auto before = line.Counts();
    int failures = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < polls; ++i)
        failures += comm.DoCmdGetFullStatus(1, status) != 0;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const auto after = line.Counts();
    comm.ClosePort();
    line.Stop();

    const double exchanges = after.requests - before.requests;
    const double bytes = static_cast<double>((after.requestBytes - before.requestBytes) +
                                             (after.answerBytes - before.answerBytes));
    const double wireS = bytes * 10.0 / config.baud + exchanges * config.turnaroundMs / 1000.0;
    const double limit = polls / wireS;
    const double measured = polls / elapsed;
    std::printf("status polls through the link at %u baud, turnaround %.1f ms\n", config.baud,
                config.turnaroundMs);
    std::printf("  bytes per exchange   %.1f\n", bytes / exchanges);
    std::printf("  wire limit           %.1f polls/s\n", limit);
    std::printf("  measured             %.1f polls/s (%d failed)\n", measured, failures);
    std::printf("  ratio                %.3f\n", measured / limit);
    return failures == 0 ? 0 : 1;
}
