// What the I/O monitor costs the UI thread: its CPU share with the window
// open on a drive whose inputs and outputs change all the time, every lamp
// and pin label redrawn as its signal changes.
#include "app/shell/ChildFrame.h"
#include "app/shell/MainFrame.h"
#include "app/views/io_monitor/ViewIOMonitor.h"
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
    // When no Qt platform is set in the environment, the offscreen one is used so the bench runs
    // without a display; a platform that is already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The first argument is the length of the measured run in seconds, 10 when it is absent.
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    constexpr unsigned kCom = 61;
    constexpr std::uint8_t kSlave = 1;

    test::UsePrivatePortsDir();
    sim::CSimLine line{sim::SimLineConfig{kCom, 115200, true}};
    line.AddDrive(kSlave, 1);
    if (!line.Start()) {
        std::fprintf(stderr, "bench_app_io_monitor: the simulated line did not start\n");
        return 1;
    }
    CMainFrame frame;
    frame.StopStartupTimer();
    frame.show();
    CCommMaster& master = CCommMaster::GetInstance();
    if (master.Connect(kCom, 115200) != CCommMaster::ConnectOk) {
        std::fprintf(stderr, "bench_app_io_monitor: connect failed\n");
        return 1;
    }
    // The command states are refreshed after the connect and before the monitor window is opened
    // through the same notification the main window link sends.
    frame.UpdateCommandStates();
    frame.OnNotification(kNotifyWindowIOMonitor, 1, MakePortSlave(kCom, kSlave));
    // The window is looked up again on each call because it may not exist yet; the lambda gives
    // null when there is no child frame or its view is not an I/O monitor.
    auto view = [&] {
        CChildFrame* w = frame.Window(WindowKind::IOMonitor);
        return w ? qobject_cast<CViewIOMonitor*>(w->View()) : nullptr;
    };
    QElapsedTimer waited;
    waited.start();
    // Events are pumped in 50 ms slices for up to 20 s, until the monitor's status timer runs,
    // which is taken as the sign that it shows the drive.
    while (!(view() && view()->IsStatusTimerRunning()) && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!view() || !view()->IsStatusTimerRunning()) {
        std::fprintf(stderr, "bench_app_io_monitor: the monitor did not show the drive\n");
        return 1;
    }

    // Every input pin, every unwired input logic and every user output
    // change state about every 30 ms, as on a busy machine.
    std::atomic<bool> stop{false};
    std::atomic<unsigned> changes{0};
    std::thread wiggle([&] {
        unsigned n = 0;
        while (!stop) {
            ++n;
            line.WithDrive(kSlave, [&](sim::CSimDrive& d) {
                // On round n pin p is asserted when n + p is odd, so neighbouring pins differ and
                // each pin flips every round; for n = 1, pin 3 is off and pin 4 is on.
                for (std::uint8_t pin = 3; pin < 12; ++pin)
                    d.AssertInputPin(pin, ((n + pin) & 1) != 0);
                const std::uint32_t inputs = 0xFC000000u; // "User IN" and friends, not wired
                // The two masks swap places each round: odd rounds pass the bits first and 0
                // second, even rounds the reverse.
                d.SetVirtualInputs(n & 1 ? inputs : 0, n & 1 ? 0 : inputs);
                const std::uint32_t outputs = 0x00FF8000u; // user outputs 16 to 24
                d.SetUserOutputs(n & 1 ? outputs : 0, n & 1 ? 0 : outputs);
            });
            ++changes;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    });

    // This is read on the main thread, which runs exec, so the wiggle thread's work is not
    // counted.
    const double uiStart = ThreadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    QApplication::exec();
    const double wallS = wall.elapsed() / 1000.0;
    // CPU seconds over wall seconds as a percentage; for example, 0.15 s of CPU in 10 s of wall
    // time is 1.5 %.
    const double uiShare = (ThreadCpuSeconds() - uiStart) / wallS * 100.0;
    // The wiggle thread is stopped only after the measurement, so signals changed for the whole
    // window.
    stop = true;
    wiggle.join();

    std::printf("I/O monitor open, signals changing every 30 ms, %.1f s:\n", wallS);
    std::printf("  UI thread CPU          %6.3f %% of one core (limit 3 %%)  %s\n", uiShare,
                uiShare < 3.0 ? "ok" : "OVER");
    std::printf("  signal changes         %u, line requests %u\n", changes.load(), line.Counts().requests);
    master.Disconnect(kCom);
    line.Stop();
    // The exit code is 0 under the 3 % limit and 2 over it; setup failures return 1.
    return uiShare < 3.0 ? 0 : 2;
}
