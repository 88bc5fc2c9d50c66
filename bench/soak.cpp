// Soak of the whole drive path on a line that loses, damages, delays and
// mixes up answers: parameter writes and reads, and file round trips, against
// the simulator's own state. Prints what it saw; the one number that must be 0
// is "wrong values". Usage: soak MINUTES [SEED]
#include "models/BoardFactory.h"
#include "models/BoardInterface.h"
#include "models/ModelCatalogue.h"
#include "models/ModelFileHeader.h"
#include "models/PosTableItem.h"
#include "protocol/CommInterface.h"
#include "protocol/MainWindowLink.h"
#include "protocol/ReturnCodes.h"
#include "sim/SimLine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using namespace tavo;

// One drive, slave 1 of model code 30, on COM240; the same constants build the simulated drive,
// open the interface and create the board.
constexpr std::uint8_t kSlave = 1;
constexpr std::uint8_t kModel = 30;
constexpr unsigned kCom = 240;

// Counts every failed command by its return code; a failure is never retried.
class CCountingLink : public CMainWindowLink {
public:
    void SendText(const std::string&) override {}
    void SendNotification(std::uint32_t, std::uintptr_t, std::uintptr_t) override {}
    void PostNotification(std::uint32_t, std::uintptr_t, std::uintptr_t) override {}
    // Every failed command reaches this box, and answering GiveUp ends it there; the map keeps the
    // codes in order for the report.
    CommandErrorAnswer AskCommandError(const XCommandErrorBox& box) override
    {
        ++failures[box.code];
        return CommandErrorAnswer::GiveUp;
    }
    std::map<std::uint8_t, unsigned> failures;
};

// The three file-trip arrays are indexed by kind, 0 to 2, in the order of kFileKinds; tried minus
// completed minus differing gives the trips where a step failed.
struct Totals {
    unsigned rounds = 0;
    unsigned long valuesCompared = 0;
    unsigned long wrongValues = 0;
    unsigned fileTripsTried[3] = {};
    unsigned fileTripsDone[3] = {};
    unsigned fileTripsDiffering[3] = {};
};

const char* const kFileKinds[3] = {".fpt", ".fit", ".txt"};

} // namespace

int main(int argc, char** argv)
{
    const double minutes = argc > 1 ? std::atof(argv[1]) : 1.0;
    const std::uint32_t seed = argc > 2 ? static_cast<std::uint32_t>(std::atoi(argv[2])) : 1;
    // The negated test also rejects NaN and the 0 that atof returns for a non-number.
    if (!(minutes > 0)) {
        std::fprintf(stderr, "usage: soak MINUTES [SEED]\n");
        return 2;
    }
    // Without a ports directory from the caller, a per-process one under /tmp is made and exported
    // before the line and the interface are created.
    if (!std::getenv("TAVO_PORTS_DIR")) {
        static std::string dir = "/tmp/tavo-soak-ports-" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
        ::setenv("TAVO_PORTS_DIR", dir.c_str(), 1);
    }
    // Work files go to a per-process folder that is removed at the end.
    const std::string work = std::filesystem::temp_directory_path() / ("tavo-soak-" + std::to_string(::getpid()));
    std::filesystem::create_directories(work);

    sim::SimLineConfig config;
    config.com = kCom;
    sim::CSimLine line(config);
    if (!line.AddDrive(kSlave, kModel)) {
        std::fprintf(stderr, "soak: no simulated drive\n");
        return 1;
    }
    std::string error;
    if (!line.Start(&error)) {
        std::fprintf(stderr, "soak: %s\n", error.c_str());
        return 1;
    }
    sim::SimFaultConfig faults;
    faults.drop = 0.03;
    faults.corrupt = 0.03;
    faults.stray = 0.05;
    faults.wrongSlave = 0.05;
    faults.delayMs = 150;
    faults.delayRate = 0.03;
    // The fault generator and the round generator below take the same seed, so SEED chooses both.
    faults.seed = seed;

    CCountingLink link;
    // The counting link goes in before any board command, so failures during setup are counted
    // too.
    SetMainWindowLink(&link);
    CCommInterface comm;
    if (!comm.Open(kCom, 115200, 8, 0, 0)) {
        std::fprintf(stderr, "soak: cannot open COM%u\n", kCom);
        return 1;
    }
    comm.SetLogFolder(work + "/");
    const XModelInfo& info = ModelInfoForCode(kModel);
    CDefaultParam definitions;
    if (!definitions.Load(info.paramFile, info.typeKey)) {
        std::fprintf(stderr, "soak: %s not found beside the program\n", info.paramFile);
        return 1;
    }
    auto board = CreateBoard(kModel, kSlave, comm, nullptr, definitions);
    board->ResetState();
    // Faults start only after ResetState, so the board is set up over a clean line; setting
    // SOAK_CLEAN_LINE to any value keeps the whole run clean.
    if (!std::getenv("SOAK_CLEAN_LINE"))
        line.SetFaults(faults);

    std::mt19937 rng(seed);
    Totals t;
    // Reads the ground truth straight from the simulated drive, past the wire and its faults.
    auto simParam = [&](std::uint32_t p) {
        std::int32_t v = 0;
        line.WithDrive(kSlave, [&](sim::CSimDrive& d) { v = d.Params().Get(p); });
        return v;
    };
    auto compare = [&](std::int32_t got, std::int32_t truth) {
        ++t.valuesCompared;
        if (got != truth)
            ++t.wrongValues;
    };

    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(minutes * 60.0);
    const std::uint32_t count = board->GetParameterCount();
    while (std::chrono::steady_clock::now() < end) {
        ++t.rounds;
        // A write of a random value in the parameter's range, then a fresh read.
        const std::uint32_t p = rng() % count;
        const CParamItemInfo* item = board->GetParamItemInfo(p);
        // A parameter without item info still counts as a round, and if that round is a 25th one,
        // its file trip is skipped as well.
        if (!item)
            continue;
        // Both bounds are inclusive.
        std::uniform_int_distribution<std::int64_t> pick(item->GetMin(), item->GetMax());
        const auto value = static_cast<std::int32_t>(pick(rng));
        if (board->SetParameter(p, value))
            compare(value, simParam(p)); // a write reported good is on the drive
        // A failed write is not compared, but this read right after it still checks what the drive
        // holds.
        if (board->ReadParameter(p))
            compare(board->GetParameter(p), simParam(p));
        // A second, independent parameter is read; it may be the one just written.
        const std::uint32_t q = rng() % count;
        if (board->ReadParameter(q))
            compare(board->GetParameter(q), simParam(q));

        // Every 25th round runs a file trip, and the kind cycles with rounds/25: round 25 tries
        // .fit, round 50 .txt and round 75 .fpt.
        if (t.rounds % 25 != 0)
            continue;
        // A file round trip: save, let the drive drift, load, and the drive
        // must hold what was saved.
        const int kind = static_cast<int>((t.rounds / 25) % 3);
        const std::string path = work + "/soak" + kFileKinds[kind];
        ++t.fileTripsTried[kind];
        bool ok = false, same = false;
        if (kind == 0) {
            board->ForgetCache(DriveCache::Parameters);
            std::vector<std::int32_t> saved;
            // The chain stops at its first failing step, leaving ok false and the trip counted
            // only as tried.
            ok = board->LoadAllParameters() && WriteModelHeader(path, board->GetModelName(), true) &&
                 board->SaveParametersToFile(path);
            // The saved values come from the board's copy after the load, one per parameter index.
            for (std::uint32_t n = 0; ok && n < count; ++n)
                saved.push_back(board->GetParameter(n));
            if (ok) {
                // x % 9999 + 1 never equals x: 5 becomes 6, 9999 becomes 1 and -5 becomes -4, so
                // the drive really drifts before the load.
                board->SetParameter(3, saved[3] % 9999 + 1); // drifts through the drive object
                ok = board->LoadParametersFromFile(path, nullptr);
            }
            if (ok) {
                same = true;
                // Every parameter is checked on the simulated drive itself, not on the board's
                // copy.
                for (std::uint32_t n = 0; n < count; ++n)
                    same = same && simParam(n) == saved[n];
            }
        } else if (kind == 1) {
            board->ForgetCache(DriveCache::IOMap);
            std::vector<std::pair<std::uint32_t, std::uint8_t>> saved;
            // The pins are captured from the simulator before the board loads, as (mask, level)
            // pairs in pin order.
            line.WithDrive(kSlave, [&](sim::CSimDrive& d) {
                for (std::uint32_t i = 0; i < d.IoMap().PinCount(); ++i)
                    if (auto pin = d.IoMap().Get(i))
                        saved.emplace_back(pin->mask, pin->level);
            });
            ok = board->LoadIOAssignMap() && WriteModelHeader(path, board->GetModelName(), true) &&
                 board->SaveIOMapToFile(path);
            if (ok) {
                line.WithDrive(kSlave, [&](sim::CSimDrive& d) {
                    // Here the drift bypasses the board: the level of the last input pin is
                    // flipped directly in the simulator.
                    const std::uint32_t last = d.IoMap().InputPins() - 1;
                    if (auto pin = d.IoMap().Get(last))
                        d.IoMap().Set(last, pin->mask, pin->level ? 0 : 1);
                });
                // The board rereads the map, so it holds the drifted state before the file is
                // loaded over it.
                board->ForgetCache(DriveCache::IOMap);
                ok = board->LoadIOAssignMap() && board->LoadIOMapFromFile(path, nullptr);
            }
            if (ok) {
                std::vector<std::pair<std::uint32_t, std::uint8_t>> now;
                line.WithDrive(kSlave, [&](sim::CSimDrive& d) {
                    for (std::uint32_t i = 0; i < d.IoMap().PinCount(); ++i)
                        if (auto pin = d.IoMap().Get(i))
                            now.emplace_back(pin->mask, pin->level);
                });
                // The trip matches only if the same number of pins with data come back, each with
                // its saved mask and level.
                same = now == saved;
            }
        } else {
            // A few items with data, so that the file has something to carry.
            line.WithDrive(kSlave, [&](sim::CSimDrive& d) {
                for (std::uint16_t i = 0; i < 4; ++i) {
                    sim::SimPosItem item;
                    // Positions fall in -100000 to 99999, low speeds in 100 to 1099 and high
                    // speeds in 2000 to 11999.
                    item.position = static_cast<std::int32_t>(rng() % 200000) - 100000;
                    item.lowSpeed = 100 + rng() % 1000;
                    item.highSpeed = 2000 + rng() % 10000;
                    item.accel = item.decel = 100;
                    item.command = 0; // an item with data
                    d.PosTable().Write(i, item.ToRecord());
                }
            });
            // Only the items with data are compared: an empty item may be
            // written back in the drive object's own erased form.
            std::vector<sim::PosRecord> saved;
            line.WithDrive(kSlave, [&](sim::CSimDrive& d) {
                for (std::uint16_t i = 0; i < 4; ++i)
                    saved.push_back(d.PosTable().Read(i));
            });
            board->ForgetCache(DriveCache::PosTable);
            ok = board->LoadPosTable() && WriteModelHeader(path, board->GetModelName(), true) &&
                 board->SavePosTableToFile(path);
            if (ok) {
                // Item 1 is erased through the board, so the load must write it back.
                board->PosTableWriteItem(1, PosTableItem::Erased(), false); // drifts through the drive object
                ok = board->LoadPosTableFromFile(path, nullptr);
            }
            if (ok) {
                std::vector<sim::PosRecord> now;
                line.WithDrive(kSlave, [&](sim::CSimDrive& d) {
                    for (std::uint16_t i = 0; i < 4; ++i)
                        now.push_back(d.PosTable().Read(i));
                });
                same = true;
                // Only the position and the two speeds of items 0 to 3 are compared; acceleration,
                // deceleration and command are not.
                for (std::size_t i = 0; i < now.size(); ++i) {
                    const auto a = sim::SimPosItem::From(now[i]), b = sim::SimPosItem::From(saved[i]);
                    same = same && a.position == b.position && a.lowSpeed == b.lowSpeed && a.highSpeed == b.highSpeed;
                }
            }
        }
        // A trip that failed a step is counted only as tried.
        if (ok && same)
            ++t.fileTripsDone[kind];
        else if (ok)
            ++t.fileTripsDiffering[kind];
    }

    // These counts cover the whole run, setup and file trips included.
    const auto fc = line.FaultCounts();
    const auto lc = line.Counts();
    std::printf("soak: %.1f min, seed %u, line faults: %u dropped, %u corrupted, %u stray, %u wrong-slave, "
                "%u late of %u answers\n",
                minutes, seed, fc.dropped, fc.corrupted, fc.stray, fc.wrongSlave, fc.delayed, lc.answers);
    std::printf("rounds                %u\n", t.rounds);
    std::printf("values compared       %lu\n", t.valuesCompared);
    std::printf("wrong values          %lu\n", t.wrongValues);
    std::printf("failed commands by reason:\n");
    if (link.failures.empty())
        std::printf("  none\n");
    for (const auto& [code, n] : link.failures) {
        const char* name = GetReturnCodeName(code);
        // A code with no name, null or empty, prints as "-".
        std::printf("  %-22s [0x%02X] %u\n", name && *name ? name : "-", code, n);
    }
    std::printf("file round trips (completed / tried / loaded but differing):\n");
    for (int k = 0; k < 3; ++k)
        std::printf("  %s  %u / %u / %u\n", kFileKinds[k], t.fileTripsDone[k], t.fileTripsTried[k],
                    t.fileTripsDiffering[k]);
    // The link is removed and the board released before the port it talks through is closed, and
    // the line stops last.
    SetMainWindowLink(nullptr);
    board.reset();
    comm.ClosePort();
    line.Stop();
    std::filesystem::remove_all(work);
    // Only wrong values fail the run; failed commands and differing trips are reported but leave
    // the exit status 0.
    return t.wrongValues == 0 ? 0 : 1;
}
