// The share of a 16-drive line at 115200 baud that the status worker's reads
// of drives without a window take: the wire time of the worker's exchanges
// per second of running, with and without an alarm watch attached. Prints
// both shares and their difference.
// Arguments (all optional): DRIVES SECONDS TURNAROUND-MS.
#include "master/AlarmWatch.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "master/FaultJournal.h"
#include "sim/SimLine.h"
#include "support/LogDir.h"
#include "support/PtyLine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    using namespace tavo;
    // DRIVES defaults to 16 and SECONDS to 5; atoi and atof read a non-number as 0.
    const int drives = argc > 1 ? std::atoi(argv[1]) : 16;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 5.0;
    test::UsePrivatePortsDir();
    sim::SimLineConfig config;
    config.com = 79;
    config.baud = 115200;
    config.lineTime = true;
    config.turnaroundMs = argc > 3 ? std::atof(argv[3]) : 1.0;
    sim::CSimLine line(config);
    for (int s = 0; s < drives; ++s)
        line.AddDrive(static_cast<std::uint8_t>(s), s % 2 ? 30 : 1);
    std::string error;
    if (!line.Start(&error)) {
        std::fprintf(stderr, "cannot start the line: %s\n", error.c_str());
        return 1;
    }
    CCommMaster& master = CCommMaster::GetInstance();
    master.LoadDefinitionTables();
    if (master.Connect(79, config.baud) != CCommMaster::ConnectOk) {
        std::fprintf(stderr, "cannot connect to COM79\n");
        return 1;
    }
    CCommPort& port = *master.FindPort(79);
    test::CTempDir dir;
    CFaultJournal journal;
    if (!journal.Open(dir.Path() + "journal.sqlite")) {
        std::fprintf(stderr, "journal: %s\n", journal.LastError().c_str());
        return 1;
    }
    CAlarmWatch watch(journal);
    // Attaches or detaches the watch, lets 600 ms pass, then turns the line's counters over the
    // next SECONDS into wire time per second of running. For example, 2880 bytes and 250 exchanges
    // in 1 s at a 1 ms turnaround give 0.25 + 0.25 = 0.5.
    const auto share = [&](bool watching) {
        port.SetAlarmWatch(watching ? &watch : nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(600)); // one read of each first
        const auto before = line.Counts();
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const auto after = line.Counts();
        const double exchanges = after.requests - before.requests;
        const double bytes =
            static_cast<double>((after.requestBytes - before.requestBytes) + (after.answerBytes - before.answerBytes));
        return (bytes * 10.0 / config.baud + exchanges * config.turnaroundMs / 1000.0) / elapsed;
    };
    // The quiet share is taken first; each call sets the watch itself, so nothing needs undoing
    // between the two.
    const double quiet = share(false);
    const double watching = share(true);
    // The watch is detached before the port is disconnected, and the line stops only after the
    // master has let go of it.
    port.SetAlarmWatch(nullptr);
    master.Disconnect(79);
    line.Stop();
    std::printf("status worker on %d drives without windows at %u baud, turnaround %.1f ms\n", drives, config.baud,
                config.turnaroundMs);
    std::printf("  line share, keep-alives only      %.3f\n", quiet);
    std::printf("  line share, with the alarm watch  %.3f\n", watching);
    // The two runs differ only in the attached watch, so this difference is the share the watch
    // added.
    std::printf("  taken by the unwatched reads      %.3f\n", watching - quiet);
    return 0;
}
