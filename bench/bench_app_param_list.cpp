// What the parameter list costs: the time from the load-parameters request to
// "loaded" for the model with the most parameters at 115200 baud with line-time
// emulation, against the wire time of the same exchanges; and the UI thread's
// CPU share while the parameter list is open and idle.
#include "app/kit/WindowKind.h"
#include "app/shell/MainFrame.h"
#include "bench/CpuClock.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "protocol/DriveNumbers.h"
#include "protocol/MainWindowLink.h"
#include "sim/SimLine.h"
#include "support/PtyLine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

using namespace tavo;
using bench::ProcessCpuSeconds;
using bench::ThreadCpuSeconds;

namespace {

constexpr unsigned kCom = 61;
constexpr std::uint32_t kBaud = 115200;
constexpr std::uint8_t kSlave = 1;
// The simulator and the wire-time formula below use the same turnaround, so both count the same
// pause per exchange.
constexpr double kTurnaroundMs = 1.0;

// Waits (bounded) until the status worker has run the drive's parameter load.
bool WaitForLoad(CBoardInterface& drive, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // The wait ends only when the request is no longer pending and the cache is loaded, so a load
    // that is still queued is not taken as done; it polls every 200 µs and gives false past the
    // deadline.
    while (drive.IsLoadRequested(DriveCache::Parameters) || !drive.IsLoaded(DriveCache::Parameters)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The arguments are the number of load rounds (default 10) and the idle seconds with the list
    // open (default 10).
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int idleSeconds = argc > 2 ? std::atoi(argv[2]) : 10;

    test::UsePrivatePortsDir();
    sim::SimLineConfig config{kCom, kBaud, true};
    config.turnaroundMs = kTurnaroundMs;
    sim::CSimLine line{config};
    line.AddDrive(kSlave, modelcode::ServoVimaQADC); // the largest parameter file
    if (!line.Start()) {
        std::fprintf(stderr, "bench_app_param_list: the simulated line did not start\n");
        return 1;
    }

    CMainFrame frame;
    frame.StopStartupTimer();
    frame.show();
    CCommMaster& master = CCommMaster::GetInstance();
    if (master.Connect(kCom, kBaud) != CCommMaster::ConnectOk) {
        std::fprintf(stderr, "bench_app_param_list: connect failed\n");
        return 1;
    }
    // Taken from the master's port object, so the loads below go through the same drive object the
    // application uses.
    CBoardInterface& drive = *master.FindPort(kCom)->GetDrive(kSlave);

    // Load time against the wire time of the exchanges the load caused.
    double loadS = 0;
    double wireS = 0;
    unsigned exchanges = 0;
    for (int r = 0; r < rounds; ++r) {
        // The cache is forgotten each round so that every round reads the whole parameter set
        // again.
        drive.ForgetCache(DriveCache::Parameters);
        // These counters cover the whole line, so any other exchange in the interval, such as a
        // worker poll, is counted in this round as well.
        const auto before = line.Counts();
        const auto start = std::chrono::steady_clock::now();
        drive.RequestLoad(DriveCache::Parameters);
        if (!WaitForLoad(drive, std::chrono::seconds(30))) {
            std::fprintf(stderr, "bench_app_param_list: the load did not end\n");
            return 1;
        }
        loadS += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto after = line.Counts();
        const std::uint64_t bytes =
            (after.requestBytes - before.requestBytes) + (after.answerBytes - before.answerBytes);
        const unsigned n = after.requests - before.requests;
        exchanges += n;
        // Each byte costs 10 bits on the wire plus the turnaround per exchange; for example, 40000
        // bytes and 2000 exchanges give 400000 / 115200 ≈ 3.47 s plus 2 s.
        wireS += bytes * 10.0 / kBaud + n * kTurnaroundMs / 1000.0;
    }

    // Idle with the list open: only its timers and the worker's polls run.
    frame.UpdateCommandStates();
    frame.OnNotification(kNotifyWindowParamList, 1, MakePortSlave(kCom, kSlave));
    QElapsedTimer settle;
    settle.start();
    // One second of events lets the list open before the clock starts, so opening it is not billed
    // to the idle share.
    while (settle.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const double uiStart = ThreadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(idleSeconds * 1000, &app, &QApplication::quit);
    QApplication::exec();
    const double uiShare = (ThreadCpuSeconds() - uiStart) / (wall.elapsed() / 1000.0) * 100.0;

    // A ratio of 1.0 would mean the load takes no longer than its bytes on the wire; 0.85 is the
    // goal.
    const double ratio = wireS / loadS;
    std::printf("parameter load, model %u (%u parameters), %u baud with line time, %d rounds:\n",
                modelcode::ServoVimaQADC, drive.GetParameterCount(), kBaud, rounds);
    std::printf("  load time              %8.1f ms per load (from the request to loaded)\n", loadS * 1000 / rounds);
    std::printf("  wire time              %8.1f ms per load (%u exchanges, bytes at 10 bits, %.1f ms turnaround)\n",
                wireS * 1000 / rounds, exchanges / static_cast<unsigned>(rounds), kTurnaroundMs);
    std::printf("  wire / load            %8.3f (goal 0.85)  %s\n", ratio, ratio >= 0.85 ? "ok" : "UNDER");
    std::printf("parameter list open and idle, %d s:\n", idleSeconds);
    std::printf("  UI thread CPU          %8.3f %% of one core (goal < 2 %%)  %s\n", uiShare,
                uiShare < 2.0 ? "ok" : "OVER");

    master.Disconnect(kCom);
    line.Stop();
    // The result is 0 whether or not the goals are met; only setup failures return 1.
    return 0;
}
