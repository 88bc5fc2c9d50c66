// What the motion test window costs on the UI thread while its drive never
// stands still: the drive jogs back and forth (positions, velocity and the
// motion lamps change on every status read) and its servo goes off and on
// (the enable button and picture change), driven on the simulator from a
// thread of its own so that none of it is counted on the UI thread.
#include "app/shell/MainFrame.h"
#include "bench/CpuClock.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "protocol/MainWindowLink.h"
#include "sim/SimLine.h"
#include "support/PtyLine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

using namespace tavo;
using bench::ProcessCpuSeconds;
using bench::ThreadCpuSeconds;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    constexpr unsigned kCom = 61;
    constexpr std::uint8_t kSlave = 1;
    constexpr double kLimitPercent = 3.0;

    test::UsePrivatePortsDir();
    sim::CSimLine line{sim::SimLineConfig{kCom, 115200, true}};
    line.AddDrive(kSlave, 1);
    if (!line.Start()) {
        std::fprintf(stderr, "bench_app_motion: the simulated line did not start\n");
        return 1;
    }
    CMainFrame frame;
    frame.StopStartupTimer();
    frame.show();
    CCommMaster& master = CCommMaster::GetInstance();
    if (master.Connect(kCom, 115200) != CCommMaster::ConnectOk) {
        std::fprintf(stderr, "bench_app_motion: connect failed\n");
        return 1;
    }
    frame.UpdateCommandStates();
    frame.OnNotification(kNotifyWindowMotion, 1, MakePortSlave(kCom, kSlave));

    std::atomic<bool> stop{false};
    std::atomic<unsigned> turns{0};
    std::thread mover([&] {
        bool plus = true;
        while (!stop) {
            line.WithDrive(kSlave, [&](sim::CSimDrive& d) {
                if (turns % 8 == 7)
                    d.ServoEnable(false);
                d.ServoEnable(true);
                d.MoveVelocity(20000 + 1000 * (turns % 5), plus);
            });
            plus = !plus;
            ++turns;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    });

    // Measured once the parameters are in and the status timer runs.
    double uiStart = 0;
    unsigned requestsBefore = 0;
    QElapsedTimer wall;
    QTimer::singleShot(2000, &app, [&] {
        uiStart = ThreadCpuSeconds();
        requestsBefore = line.Counts().requests;
        wall.start();
        QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    });
    QApplication::exec();
    const double wallS = wall.elapsed() / 1000.0;
    const double uiShare = (ThreadCpuSeconds() - uiStart) / wallS * 100.0;
    stop = true;
    mover.join();
    const unsigned requests = line.Counts().requests - requestsBefore;

    std::printf("motion test window open, drive jogging back and forth, %.1f s:\n", wallS);
    std::printf("  UI thread CPU          %6.3f %% of one core (limit %.0f %%)  %s\n", uiShare, kLimitPercent,
                uiShare < kLimitPercent ? "ok" : "OVER");
    std::printf("  direction changes      %u\n", turns.load());
    std::printf("  line requests          %u (%.1f per second)\n", requests, requests / wallS);

    master.Disconnect(kCom);
    line.Stop();
    return uiShare < kLimitPercent ? 0 : 2;
}
