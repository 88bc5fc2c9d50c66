// What the scope costs and whether it lets a Stop through: samples per second
// of one drive at 115200 with line time against the wire limit of full-status
// exchanges; the UI thread's CPU share with four traces over a 60 s window
// while the drive moves; the time from a sample to its point on the screen;
// and how long a Stop from another thread waits for the line.
//   bench_app_scope [SECONDS] [--picture PATH]   (PATH: the scope during a move)
#include "app/shell/BusdeskApp.h"
#include "app/shell/ChildFrame.h"
#include "app/shell/MainFrame.h"
#include "app/views/scope/ViewScope.h"
#include "bench/CpuClock.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "protocol/DriveNumbers.h"
#include "protocol/MainWindowLink.h"
#include "sim/SimLine.h"
#include "support/PtyLine.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

using namespace tavo;
using bench::ProcessCpuSeconds;
using bench::ThreadCpuSeconds;
using Clock = std::chrono::steady_clock;

namespace {

constexpr unsigned kCom = 62;
constexpr std::uint32_t kBaud = 115200;
constexpr std::uint8_t kSlave = 1;
constexpr double kTurnaroundMs = 1.0;

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A real event loop: spinning processEvents would bill its own busy wait to
// the UI thread and hide what the scope costs.
void RunEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallTavoMotionTranslator(app);
    int seconds = 10;
    const char* picture = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--picture") == 0 && i + 1 < argc)
            picture = argv[++i];
        else
            seconds = std::max(2, std::atoi(argv[i]));
    }

    test::UsePrivatePortsDir();
    sim::SimLineConfig config{kCom, kBaud, true};
    config.turnaroundMs = kTurnaroundMs;
    sim::CSimLine line{config};
    sim::SimDriveOptions options;
    options.servoOnAtStart = true;
    line.AddDrive(kSlave, 30, options);
    if (!line.Start()) {
        std::fprintf(stderr, "bench_app_scope: the simulated line did not start\n");
        return 1;
    }
    CMainFrame frame;
    frame.StopStartupTimer();
    frame.resize(1280, 800);
    frame.show();
    CCommMaster& master = CCommMaster::GetInstance();
    if (master.Connect(kCom, kBaud) != CCommMaster::ConnectOk) {
        std::fprintf(stderr, "bench_app_scope: connect failed\n");
        return 1;
    }
    CBoardInterface& drive = *master.FindPort(kCom)->GetDrive(kSlave);
    drive.SetParameter(3, 300);
    drive.SetParameter(4, 300);

    frame.UpdateCommandStates();
    frame.OnNotification(kNotifyWindowScope, 1, MakePortSlave(kCom, kSlave));
    CViewScope* scope = frame.findChild<CViewScope*>();
    if (!scope) {
        std::fprintf(stderr, "bench_app_scope: no scope window\n");
        return 1;
    }
    if (auto* child = qobject_cast<QWidget*>(scope->parent()); child && picture)
        for (QWidget* w = scope; w; w = w->parentWidget())
            if (auto* f = qobject_cast<CChildFrame*>(w)) {
                f->showMaximized();
                break;
            }
    scope->SetWindowSeconds(picture ? 4 : 60);
    scope->SetFlagShown(axisbit::Motioning, true);
    scope->SetFlagShown(axisbit::InPosition, true);

    // Sample to screen: the newest shown sample's age each time the plot is drawn.
    std::vector<double> toScreenMs;
    QObject::connect(scope->Plot(), &QCustomPlot::afterReplot, [&] {
        if (!scope->Shown().empty())
            toScreenMs.push_back(
                (Clock::now().time_since_epoch().count() - scope->Shown().back().timeNs) / 1e6);
    });
    RunEvents(1000);

    // The user's thread: moves back and forth, and a Stop now and then whose
    // wait for the line is timed.
    std::atomic<bool> done{false};
    std::vector<double> stopMs;
    std::vector<unsigned> stopExchanges;
    std::thread user([&] {
        std::int32_t target = 40000;
        while (!done) {
            drive.MoveSingleAxisAbsPos(target, 60000, false);
            target = target == 0 ? 40000 : 0;
            for (int i = 0; i < 12 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (done)
                break;
            const unsigned before = line.Counts().requests;
            const auto t0 = Clock::now();
            drive.MoveStop(false);
            stopMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            stopExchanges.push_back(line.Counts().requests - before);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });

    const auto lineBefore = line.Counts();
    const std::size_t samplesBefore = scope->History().size();
    const double uiStart = ThreadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    RunEvents(seconds * 1000);
    const double elapsedS = wall.elapsed() / 1000.0;
    const double uiShare = (ThreadCpuSeconds() - uiStart) / elapsedS * 100.0;
    scope->Tick();
    const std::size_t samples = scope->History().size() - samplesBefore;
    const auto lineAfter = line.Counts();
    done = true;
    user.join();

    // Gaps between samples: the median is the exchange itself, the tail is
    // where the line stood idle (commands, late wake-ups).
    std::vector<double> gapsMs;
    const auto& history = scope->History();
    for (std::size_t i = history.size() - samples + 1; i < history.size(); ++i)
        gapsMs.push_back((history[i].timeNs - history[i - 1].timeNs) / 1e6);
    std::sort(gapsMs.begin(), gapsMs.end());
    auto gapAt = [&](double share) { return gapsMs.empty() ? 0.0 : gapsMs[std::size_t(share * (gapsMs.size() - 1))]; };
    const unsigned exchanges = lineAfter.requests - lineBefore.requests;
    const double bytesPer = double((lineAfter.requestBytes - lineBefore.requestBytes) +
                                   (lineAfter.answerBytes - lineBefore.answerBytes)) /
                            std::max(1u, exchanges);
    const double wirePerExchangeS = bytesPer * 10.0 / kBaud + kTurnaroundMs / 1000.0;
    const double wireLimit = 1.0 / wirePerExchangeS;
    const double rate = samples / elapsedS;
    const double lineRate = exchanges / elapsedS;
    std::printf("scope on one drive, %u baud with line time, %.1f s, four traces and two flags, 60 s window:\n", kBaud,
                elapsedS);
    std::printf("  samples                %8.1f /s\n", rate);
    std::printf("  all exchanges          %8.1f /s (samples, moves, stops)\n", lineRate);
    std::printf("  wire limit             %8.1f /s (%.1f bytes per exchange at 10 bits, %.1f ms turnaround)\n",
                wireLimit, bytesPer, kTurnaroundMs);
    std::printf("  exchanges / limit      %8.3f (goal 0.9)  %s\n", lineRate / wireLimit,
                lineRate / wireLimit >= 0.9 ? "ok" : "UNDER");
    std::printf("  sample gaps            %8.2f ms median, %.2f ms at 90 %%, %.2f ms at 99 %%, %.2f ms longest\n",
                gapAt(0.5), gapAt(0.9), gapAt(0.99), gapAt(1.0));
    std::printf("  UI thread CPU          %8.3f %% of one core (goal < 10 %%)  %s\n", uiShare,
                uiShare < 10.0 ? "ok" : "OVER");
    std::printf("  sample to screen       %8.1f ms median over %zu redraws\n", Median(toScreenMs), toScreenMs.size());
    const unsigned worstExchanges = stopExchanges.empty() ? 0 : *std::max_element(stopExchanges.begin(), stopExchanges.end());
    std::printf("  Stop waits             %8.2f ms median, %.2f ms worst, at most %u exchanges on the line (goal <= 2)  %s\n",
                Median(stopMs), stopMs.empty() ? 0.0 : *std::max_element(stopMs.begin(), stopMs.end()),
                worstExchanges, worstExchanges <= 2 ? "ok" : "OVER");

    if (picture) {
        // The user's last move may still run; the drive refuses a new one meanwhile.
        drive.MoveStop(true);
        drive.MoveSingleAxisAbsPos(0, 60000, true);
        scope->SetTrigger(CViewScope::TriggerMode::Single, {.flagBit = axisbit::Motioning}, 15);
        drive.MoveSingleAxisAbsPos(40000, 60000, false);
        QElapsedTimer wait;
        wait.start();
        while (scope->IsTriggerArmed() && wait.elapsed() < 20000)
            RunEvents(20);
        RunEvents(300);
        const bool saved = frame.grab().save(QString::fromLocal8Bit(picture), "PNG");
        std::printf("picture %s: %s\n", picture, saved ? "saved" : "FAILED");
    }
    master.Disconnect(kCom);
    line.Stop();
    return 0;
}
