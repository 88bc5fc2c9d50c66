// What the position table window costs: reading the whole table of a
// 256-item drive at 115200 baud with line-time emulation, against the wire
// time of the same exchanges; and refreshing the list of a 512-item table.
#include "app/views/pos_table/PosTableModel.h"
#include "app/views/pos_table/ViewPosTable.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "protocol/DriveNumbers.h"
#include "sim/SimLine.h"
#include "support/PtyLine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace tavo;

namespace {

constexpr unsigned kCom = 62;
constexpr std::uint32_t kBaud = 115200;
constexpr double kTurnaroundMs = 1.0;
constexpr std::uint8_t kTableSlave = 1;  // 256 items
constexpr std::uint8_t kLargeSlave = 2;  // 512 items

// An item is built from an erased one, filled, serialised with ToBytes and copied into the
// simulator's record, so the drive holds the same bytes a real table item would.
sim::PosRecord Record(std::int32_t position)
{
    PosTableItem r = PosTableItem::Erased();
    r.command = 3;
    r.position = position;
    r.lowSpeed = 1000;
    r.highSpeed = 20000;
    r.accelTime = 100;
    r.decelTime = 100;
    r.waitTime = 10;
    const auto bytes = r.ToBytes();
    sim::PosRecord out;
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

// Mirrors the parameter wait for the position-table cache: both a pending request and a cache that
// is not yet loaded keep it waiting, with polls every 200 µs.
bool WaitForTable(CBoardInterface& drive, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (drive.IsLoadRequested(DriveCache::PosTable) || !drive.IsLoaded(DriveCache::PosTable)) {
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
    // The arguments are the table load rounds (default 3) and the list refreshes (default 50).
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    const int refreshes = argc > 2 ? std::atoi(argv[2]) : 50;

    test::UsePrivatePortsDir();
    sim::SimLineConfig config{kCom, kBaud, true};
    config.turnaroundMs = kTurnaroundMs;
    sim::CSimLine line{config};
    line.AddDrive(kTableSlave, modelcode::ServoVimaQ);
    line.AddDrive(kLargeSlave, modelcode::ServoVimaQADC);
    // Every item used, so that every item is read.
    for (std::uint8_t slave : {kTableSlave, kLargeSlave})
        line.WithDrive(slave, [](sim::CSimDrive& d) {
            // Every item gets position i × 10, for example item 5 at 50; this is done before the
            // line starts.
            for (std::uint16_t i = 0; i < d.PosTable().Count(); ++i)
                d.PosTable().Write(i, Record(i * 10));
        });
    if (!line.Start()) {
        std::fprintf(stderr, "bench_app_pos_table: the simulated line did not start\n");
        return 1;
    }
    CCommMaster& master = CCommMaster::GetInstance();
    master.LoadDefinitionTables();
    if (master.Connect(kCom, kBaud) != CCommMaster::ConnectOk) {
        std::fprintf(stderr, "bench_app_pos_table: connect failed\n");
        return 1;
    }
    CBoardInterface& drive = *master.FindPort(kCom)->GetDrive(kTableSlave);

    double loadS = 0;
    double wireS = 0;
    unsigned exchanges = 0;
    for (int r = 0; r < rounds; ++r) {
        // Forgetting the cache makes every round read the whole table over the line again.
        drive.ForgetCache(DriveCache::PosTable);
        const auto before = line.Counts();
        const auto start = std::chrono::steady_clock::now();
        drive.RequestLoad(DriveCache::PosTable);
        if (!WaitForTable(drive, std::chrono::seconds(60))) {
            std::fprintf(stderr, "bench_app_pos_table: the table load did not end\n");
            return 1;
        }
        loadS += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto after = line.Counts();
        const std::uint64_t bytes =
            (after.requestBytes - before.requestBytes) + (after.answerBytes - before.answerBytes);
        const unsigned n = after.requests - before.requests;
        exchanges += n;
        // The same wire-time formula as for the exchanges: bytes × 10 / baud plus 1 ms per
        // exchange.
        wireS += bytes * 10.0 / kBaud + n * kTurnaroundMs / 1000.0;
    }

    // The list of the 512-item drive, refreshed as a refresh notification does.
    CBoardInterface& large = *master.FindPort(kCom)->GetDrive(kLargeSlave);
    // The 512-item table is loaded once before the view opens, with twice the time limit of the
    // smaller table.
    large.RequestLoad(DriveCache::PosTable);
    if (!WaitForTable(large, std::chrono::seconds(120))) {
        std::fprintf(stderr, "bench_app_pos_table: the 512-item load did not end\n");
        return 1;
    }
    // A standalone view rather than one inside the main frame, so only the list and its model are
    // measured.
    CViewPosTable view;
    view.resize(1000, 700);
    view.show();
    view.OpenDrive(MakePortSlave(kCom, kLargeSlave));
    QElapsedTimer settle;
    settle.start();
    // Events are pumped until the view has stopped loading and shows 512 rows, or 60 s pass; a
    // timeout is not reported and the timing still runs.
    while ((view.IsLoading() || view.Model()->rowCount() != 512) && settle.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    double worstMs = 0;
    double totalMs = 0;
    for (int i = 0; i < refreshes; ++i) {
        QElapsedTimer t;
        t.start();
        // The repaint below draws synchronously, so each timed refresh includes redrawing the
        // visible rows.
        view.OnRefresh(kLargeSlave);
        // Until the rows on screen are drawn again.
        view.List()->viewport()->repaint();
        const double ms = t.nsecsElapsed() / 1e6;
        totalMs += ms;
        worstMs = std::max(worstMs, ms);
    }
    double scrollMs = 0;
    {
        QElapsedTimer t;
        t.start();
        // Steps of 16 rows from 0 to 496 make 32 scrolls, which is why the total is divided by 32.
        for (int row = 0; row < 512; row += 16) {
            view.List()->scrollTo(view.Model()->index(row, 0));
            view.List()->viewport()->repaint();
        }
        scrollMs = t.nsecsElapsed() / 1e6 / 32;
    }

    const double ratio = wireS / loadS;
    std::printf("position table load, model %u (%u items, all used), %u baud with line time, %d rounds:\n",
                modelcode::ServoVimaQ, drive.GetPosTableCount(), kBaud, rounds);
    std::printf("  load time              %8.1f ms per load (from the request to loaded)\n", loadS * 1000 / rounds);
    std::printf("  wire time              %8.1f ms per load (%u exchanges, bytes at 10 bits, %.1f ms turnaround)\n",
                wireS * 1000 / rounds, exchanges / static_cast<unsigned>(rounds), kTurnaroundMs);
    std::printf("  wire / load            %8.3f (goal 0.85)  %s\n", ratio, ratio >= 0.85 ? "ok" : "UNDER");
    std::printf("list refresh, 512 items, %d refreshes:\n", refreshes);
    // The goal is judged on the worst refresh, not the average.
    std::printf("  refresh and redraw     %8.2f ms average, %.2f ms worst (goal < 50 ms)  %s\n", totalMs / refreshes,
                worstMs, worstMs < 50.0 ? "ok" : "OVER");
    std::printf("  scroll a page, redraw  %8.2f ms average\n", scrollMs);

    master.Disconnect(kCom);
    line.Stop();
    // The result is 0 whatever the measurements; only setup failures return 1.
    return 0;
}
