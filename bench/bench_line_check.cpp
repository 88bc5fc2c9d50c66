// A line check of 16 simulated drives at 115200 baud (the simulator emulating
// the wire) against the wire time of the exchanges it makes: the bytes of
// each exchange x 10 bits / baud plus the drive's turnaround. Prints the
// ratio (1.0 = the check costs no more than reading what it compares).
// Arguments (all optional): DRIVES TURNAROUND-MS ROM(0|1).
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "master/LineCheck.h"
#include "sim/SimLine.h"
#include "support/LogDir.h"
#include "support/PtyLine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    using namespace tavo;
    const int drives = argc > 1 ? std::atoi(argv[1]) : 16;
    test::UsePrivatePortsDir();
    sim::SimLineConfig config;
    config.com = 78;
    config.baud = 115200;
    config.lineTime = true;
    config.turnaroundMs = argc > 2 ? std::atof(argv[2]) : 1.0;
    const bool rom = argc > 3 && std::atoi(argv[3]) != 0;
    sim::CSimLine line(config);
    for (int s = 0; s < drives; ++s)
        line.AddDrive(static_cast<std::uint8_t>(s), s % 2 ? 30 : 1);
    std::string error;
    if (!line.Start(&error)) {
        std::fprintf(stderr, "cannot start the line: %s\n", error.c_str());
        return 1;
    }
    CCommMaster& master = CCommMaster::GetInstance();
    if (!master.LoadDefinitionTables())
        std::fprintf(stderr, "warning: a default-parameter file is missing beside the program\n");
    if (master.Connect(78, config.baud) != CCommMaster::ConnectOk) {
        std::fprintf(stderr, "cannot connect to COM78\n");
        return 1;
    }
    CCommPort& port = *master.FindPort(78);
    port.StopWorker(); // the check alone on the line, as tavoctl runs it
    test::CTempDir dir;
    const std::string folder = dir.Path() + "line";
    std::string problem;
    std::vector<XBackupDrive> backup;
    if (!BackupLine(port, folder, nullptr, problem) || !ReadLineBackup(folder, backup, problem)) {
        std::fprintf(stderr, "backup: %s\n", problem.c_str());
        return 1;
    }
    const auto before = line.Counts();
    const auto t0 = std::chrono::steady_clock::now();
    const XLineCheck check = CheckLineAgainstBackup(port, backup, rom, nullptr);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const auto after = line.Counts();
    master.Disconnect(78);
    line.Stop();

    const double exchanges = after.requests - before.requests;
    const double bytes =
        static_cast<double>((after.requestBytes - before.requestBytes) + (after.answerBytes - before.answerBytes));
    const double wireS = bytes * 10.0 / config.baud + exchanges * config.turnaroundMs / 1000.0;
    std::printf("line check of %d drives at %u baud, turnaround %.1f ms%s\n", drives, config.baud, config.turnaroundMs,
                rom ? ", ROM too" : "");
    std::printf("  exchanges            %.0f (%.1f bytes each)\n", exchanges, bytes / exchanges);
    std::printf("  wire time            %.3f s\n", wireS);
    std::printf("  measured             %.3f s (%zu differences, %zu failures)\n", elapsed, check.differences.size(),
                check.failures.size());
    std::printf("  ratio                %.3f\n", wireS / elapsed);
    return check.Matches() ? 0 : 1;
}
