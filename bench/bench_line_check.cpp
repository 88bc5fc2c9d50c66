// A line check of 16 simulated drives at 115200 baud (the simulator emulating
// the wire) against the wire time of the exchanges it makes: the bytes of
// each exchange x 10 bits / baud plus the drive's turnaround. Prints the
// ratio (1.0 = the check costs no more than reading what it compares).
// In the same run, and taking turns with it so that both meet the same load,
// the same line is read without the check around it: bare parameter reads
// (the check's most common exchange) and full status polls (longer frames).
// Where the time went: the simulator tells how long the line stood idle
// between an answer and the next request (the master's share) and how late
// it answered itself; the check's file phase is timed apart.
// Arguments (all optional): DRIVES TURNAROUND-MS ROM(0|1) ROUNDS.
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "master/LineCheck.h"
#include "models/BoardInterface.h"
#include "models/ProgInterface.h"
#include "sim/SimLine.h"
#include "support/LogDir.h"
#include "support/PtyLine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Notes when the check leaves its file phase (it sets the bar's range then).
class CPhaseClock : public tavo::CProgInterface {
public:
    Clock::time_point filesDone{};
    bool Open(void*) override { return true; }
    bool IsCancelled() override { return false; }
    void SetText(const std::string&) override {}
    void SetBarRange(int, int) override { filesDone = Clock::now(); }
    void SetBarStep(int) override {}
    int SetBarPosition(int) override { return 0; }
    int AdvanceBy(int) override { return 0; }
    int Advance() override { return 0; }
};

double ThreadCpuS()
{
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

struct XRun {
    double elapsedS = 0;
    double wireS = 0;
    double idleS = 0;
    double lateS = 0;
    double exchanges = 0;
    double cpuS = 0; // of the thread that runs the exchanges
    double bytes = 0;
    double Ratio() const { return elapsedS > 0 ? wireS / elapsedS : 0; }
    // A real drive answers on time: the simulator's own lateness is not the master's.
    double MasterRatio() const { return elapsedS > lateS ? wireS / (elapsedS - lateS) : 0; }
};

XRun Measure(tavo::sim::CSimLine& line, const tavo::sim::SimLineConfig& config, const std::function<void()>& body)
{
    const auto before = line.Counts();
    const double cpu0 = ThreadCpuS();
    const auto t0 = Clock::now();
    body();
    XRun r;
    r.elapsedS = Seconds(t0, Clock::now());
    r.cpuS = ThreadCpuS() - cpu0;
    const auto after = line.Counts();
    r.exchanges = after.requests - before.requests;
    r.bytes =
        static_cast<double>((after.requestBytes - before.requestBytes) + (after.answerBytes - before.answerBytes));
    r.wireS = r.bytes * 10.0 / config.baud + r.exchanges * config.turnaroundMs / 1000.0;
    r.idleS = static_cast<double>(after.idleUs - before.idleUs) / 1e6;
    r.lateS = static_cast<double>(after.lateUs - before.lateUs) / 1e6;
    return r;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void Print(const char* name, const std::vector<XRun>& runs)
{
    std::vector<double> ratios, masterRatios, idle, late, elapsed, cpu;
    for (const XRun& r : runs) {
        ratios.push_back(r.Ratio());
        masterRatios.push_back(r.MasterRatio());
        idle.push_back(r.exchanges > 0 ? r.idleS / r.exchanges * 1e6 : 0);
        late.push_back(r.exchanges > 0 ? r.lateS / r.exchanges * 1e6 : 0);
        elapsed.push_back(r.elapsedS);
        cpu.push_back(r.exchanges > 0 ? r.cpuS / r.exchanges * 1e6 : 0);
    }
    const XRun& first = runs.front();
    std::printf("  %-16s %5.0f exchanges of %5.1f bytes, wire %.3f s, measured %.3f s (median)\n", name,
                first.exchanges, first.exchanges > 0 ? first.bytes / first.exchanges : 0, first.wireS, Median(elapsed));
    std::printf("  %-16s per exchange: line idle %.0f us, simulator late %.0f us, master CPU %.0f us (medians)\n", "",
                Median(idle), Median(late), Median(cpu));
    std::printf("  %-16s ratio %.3f (median; rounds:", "", Median(ratios));
    for (double r : ratios)
        std::printf(" %.3f", r);
    std::printf(")\n");
    std::printf("  %-16s without the simulator's lateness %.3f (median)\n", "", Median(masterRatios));
}

} // namespace

int main(int argc, char** argv)
{
    using namespace tavo;
    const int drives = argc > 1 ? std::atoi(argv[1]) : 16;
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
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

    std::vector<XRun> checks, reads, polls;
    std::vector<double> filePhase;
    std::map<int, int> asked; // frame type -> requests of one check
    bool matched = true;
    unsigned failedReads = 0;
    for (int round = 0; round < rounds; ++round) {
        XLineCheck check;
        CPhaseClock phases;
        Clock::time_point t0{};
        checks.push_back(Measure(line, config, [&] {
            t0 = Clock::now();
            check = CheckLineAgainstBackup(port, backup, rom, &phases);
        }));
        filePhase.push_back(Seconds(t0, phases.filesDone));
        if (round == 0) {
            const auto log = line.RequestLog();
            for (std::size_t i = log.size() - static_cast<std::size_t>(checks.back().exchanges); i < log.size(); ++i)
                ++asked[log[i].type];
        }
        matched = matched && check.Matches();
        if (!check.Matches())
            std::fprintf(stderr, "round %d: %zu differences, %zu failures\n", round, check.differences.size(),
                         check.failures.size());
        // The same number of exchanges as the check, read bare.
        const unsigned count = static_cast<unsigned>(checks.back().exchanges);
        reads.push_back(Measure(line, config, [&] {
            unsigned done = 0;
            while (done < count)
                for (const XBackupDrive& entry : backup) {
                    const unsigned params = port.GetDrive(entry.slave)->GetParameterCount();
                    for (unsigned p = 0; p < params && done < count; ++p, ++done) {
                        std::int32_t value = 0;
                        failedReads += port.DRV_GetParameter(entry.slave, static_cast<std::uint8_t>(p), value) != 0;
                    }
                }
        }));
        polls.push_back(Measure(line, config, [&] {
            CCommInterface::XFullStatus status;
            for (unsigned i = 0; i < count / 2; ++i)
                failedReads += port.DoCmdGetFullStatus(backup[i % backup.size()].slave, status) != 0;
        }));
    }
    master.Disconnect(78);
    line.Stop();

    std::printf("line check of %d drives at %u baud, turnaround %.1f ms%s, %d rounds\n", drives, config.baud,
                config.turnaroundMs, rom ? ", ROM too" : "", rounds);
    std::printf("  one check asks");
    for (auto [type, n] : asked)
        std::printf(" 0x%02X x %d", type, n);
    std::printf("\n");
    Print("line check", checks);
    std::printf("  %-16s file phase %.3f s (median)\n", "", Median(filePhase));
    Print("parameter reads", reads);
    Print("status polls", polls);
    if (failedReads != 0)
        std::printf("  %u bare reads failed\n", failedReads);
    return matched && failedReads == 0 ? 0 : 1;
}
