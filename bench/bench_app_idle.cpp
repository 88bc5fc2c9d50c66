// What the TavoMOTION window costs while idle and connected: the UI thread's
// CPU share with the board list open and three drives polled by the status
// worker, and the time to append 10 000 lines to the command bar.
#include "app/shell/MainFrame.h"
#include "app/shell/MessageBar.h"
#include "app/shell/QtMainWindowLink.h"
#include "bench/CpuClock.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "protocol/MainWindowLink.h"
#include "sim/SimLine.h"
#include "support/PtyLine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

using namespace tavo;
using bench::ProcessCpuSeconds;
using bench::ThreadCpuSeconds;

int main(int argc, char** argv)
{
    // Runs without a display by default; a platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Seconds to stay idle come from the first argument, 10 when it is missing.
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    constexpr unsigned kCom = 60;

    test::UsePrivatePortsDir();
    // Three simulated drives, at slaves 1, 2 and 3, answer on the same port the master connects
    // to.
    sim::CSimLine line{sim::SimLineConfig{kCom, 115200, true}};
    for (auto [slave, model] : {std::pair{1, 1}, {2, 20}, {3, 10}})
        line.AddDrive(static_cast<std::uint8_t>(slave), static_cast<std::uint8_t>(model));
    if (!line.Start()) {
        std::fprintf(stderr, "bench_app_idle: the simulated line did not start\n");
        return 1;
    }

    CMainFrame frame;
    frame.StopStartupTimer();
    frame.show();
    CCommMaster& master = CCommMaster::GetInstance();
    if (master.Connect(kCom, 115200) != CCommMaster::ConnectOk) {
        std::fprintf(stderr, "bench_app_idle: connect failed\n");
        return 1;
    }
    frame.UpdateCommandStates();
    frame.OnNotification(kNotifyWindowBoardList, 1, 0);
    frame.OnCommandBar();

    // Idle: only the worker's polls and the window's own timers run.
    const double uiStart = ThreadCpuSeconds();
    const double procStart = ProcessCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    QApplication::exec();
    const double wallS = wall.elapsed() / 1000.0;
    // Share is CPU seconds over wall seconds: 0.1 s of UI-thread CPU over 10 s of wall time gives
    // 1 %.
    const double uiShare = (ThreadCpuSeconds() - uiStart) / wallS * 100.0;
    const double procShare = (ProcessCpuSeconds() - procStart) / wallS * 100.0;
    const unsigned polls = line.Counts().requests;

    // Command bar: 10 000 lines through the link, as the drives send them.
    CMessageBar* bar = frame.MessageBar();
    QElapsedTimer append;
    append.start();
    for (int i = 0; i < 10000; ++i)
        frame.Link()->SendText("DRV_MoveStop(60, 1); Return : 0x00 #" + std::to_string(i));
    // The clock is read only after the pending events these sends left behind have run, so that
    // work counts in the time.
    QCoreApplication::processEvents();
    const double appendMs = append.nsecsElapsed() / 1e6;

    std::printf("idle, connected, board list open, 3 drives polled, %.1f s:\n", wallS);
    std::printf("  UI thread CPU          %6.3f %% of one core (limit 2 %%)  %s\n", uiShare,
                uiShare < 2.0 ? "ok" : "OVER");
    std::printf("  whole process CPU      %6.3f %% (with the worker and the in-process simulator)\n", procShare);
    std::printf("  line requests          %u (%.1f per second)\n", polls, polls / wallS);
    std::printf("command bar: 10000 lines in %.1f ms (%.2f us per line), %d kept\n", appendMs,
                appendMs * 1000.0 / 10000, bar->LineCount());

    master.Disconnect(kCom);
    line.Stop();
    // A CPU share over the limit exits with 2, apart from the 1 returned when setup fails.
    return uiShare < 2.0 ? 0 : 2;
}
