/*
 * Implements the scan, status and watch commands on a session. scan lists each drive the port
 * holds, status prints one full status of the selected drive, and watch repeats that status on a
 * fixed period until a time limit, SIGINT or SIGTERM. PrintStatus is the shared path: it requests
 * a full status, then prints either tab-separated text or one JSON line from the drive's readings.
 * watch shares g_interrupted with its signal handlers and with the session's reconnect wait, and
 * passes each reading to an alarm watch that writes to a fault journal.
 */
#include "cli/CliJson.h"
#include "cli/CliSession.h"
#include "cli/DriveCommands.h"
#include "master/AlarmWatch.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <thread>

namespace tavo::cli {

namespace {

// Set only by the SIGINT and SIGTERM handlers that RunWatch installs; the watch loop and
// AwaitLineBack both poll it.
std::atomic<bool> g_interrupted{false};
// Returned by PrintStatus only when a quiet loss was asked for; RunWatch takes it as a round to
// skip, not as an exit code.
constexpr int kLineLost = -1;

// Wall-clock milliseconds since the epoch for the time_ms field, unlike the steady clock that
// RunWatch paces with.
std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// With `lineLostQuietly`, a lost line is no failure to report: kLineLost. A
// watch's JSON line carries the time of the reading.
int PrintStatus(CCliSession& session, bool lineLostQuietly = false, bool withTime = false)
{
    CBoardInterface& drive = session.Drive();
    // The getters below are read only after this request returns 0, so a failed request ends here
    // before anything is printed.
    if (std::uint8_t code = drive.RequestFullStatus(); code != 0) {
        // A nonzero code with the port still open is a reported failure even in quiet mode; only a
        // closed port counts as a lost line.
        if (lineLostQuietly && !session.Port().IsOpen())
            return kLineLost;
        return session.FailedWithCode("status", "DoCmdGetFullStatus", code);
    }
    const std::uint32_t axis = drive.GetAxisStatus();
    if (session.Options().json) {
        CJsonWriter json;
        json.BeginObject();
        if (withTime)
            json.Field("time_ms", NowMs());
        json.Field("slave", drive.GetSlaveNo()).Field("axis", axis).Key("flags").BeginArray();
        // Each set bit of the 32-bit axis word is listed by name, and bits with no name are
        // skipped but stay in the raw value; e.g. axis 0x5 lists the names of bits 0 and 2.
        for (unsigned bit = 0; bit < 32; ++bit)
            if (axis & (1u << bit))
                if (const char* name = drive.GetAxisStatusBitName(bit))
                    json.Value(name);
        json.EndArray()
            .Field("command_pos", drive.GetCommandPos())
            .Field("actual_pos", drive.GetActualPos())
            .Field("actual_vel", drive.GetActualVel())
            .Field("pos_error", drive.GetPosError())
            .Field("input", drive.GetInputWord())
            .Field("output", drive.GetOutputWord())
            .EndObject();
        PrintJsonLine(json);
        return kExitOk;
    }
    // Text form: the axis word in hex and its set bits' names on one tab-separated line, then one
    // name-tab-value line per reading.
    std::printf("axis\t0x%08X", axis);
    for (unsigned bit = 0; bit < 32; ++bit)
        if (axis & (1u << bit))
            if (const char* name = drive.GetAxisStatusBitName(bit))
                std::printf("\t%s", name);
    std::printf("\ncommand_pos\t%d\nactual_pos\t%d\nactual_vel\t%d\npos_error\t%d\n"
                "input\t0x%08X\noutput\t0x%08X\n",
                drive.GetCommandPos(), drive.GetActualPos(), drive.GetActualVel(), drive.GetPosError(),
                drive.GetInputWord(), drive.GetOutputWord());
    // Flushed so each watch reading appears at once even when stdout is a pipe.
    std::fflush(stdout);
    return kExitOk;
}

} // namespace

// Visits every slave address below kMaxDrives and skips those without a drive; text mode prints a
// line per drive as it goes, JSON mode one document at the end.
int RunScan(CCliSession& session, const Args& args)
{
    if (!args.empty())
        return UsageError("scan takes no arguments");
    if (int rc = session.Connect(); rc != kExitOk)
        return rc;
    CCommPort& port = session.Port();
    CJsonWriter json;
    // The JSON object is built even in text mode but printed only when json is set.
    json.BeginObject().Key("drives").BeginArray();
    for (std::uint8_t s = 0; s < CCommPort::kMaxDrives; ++s) {
        CBoardInterface* drive = port.GetDrive(s);
        if (!drive)
            continue;
        // A null info text becomes an empty string so neither printf nor the JSON field gets a
        // null pointer.
        const char* info = drive->GetInfoText() ? drive->GetInfoText() : "";
        if (!session.Options().json) {
            std::printf("%u\t%u\t%s\t%s\n", s, drive->GetModelCode(), drive->GetModelName(), info);
            continue;
        }
        json.BeginObject()
            .Field("slave", s)
            .Field("model_code", drive->GetModelCode())
            .Field("model_name", drive->GetModelName())
            .Field("info", info)
            .Field("firmware_major", drive->GetFirmwareVersion().major)
            .Field("firmware_minor", drive->GetFirmwareVersion().minor)
            .EndObject();
    }
    if (session.Options().json)
        PrintJsonLine(json.EndArray().EndObject());
    return kExitOk;
}

int RunStatus(CCliSession& session, const Args& args)
{
    if (!args.empty())
        return UsageError("status takes no arguments");
    if (int rc = session.ConnectDrive(); rc != kExitOk)
        return rc;
    return PrintStatus(session);
}

// Prints the status again every kPollPeriodMs until SECONDS have passed or a signal arrives; with
// --reconnect a lost line is waited for instead of ending the run.
int RunWatch(CCliSession& session, const Args& args)
{
    constexpr long long kDefaultReconnectS = 30;
    std::optional<long long> seconds;
    std::optional<long long> reconnect;
    bool bad = false;
    std::size_t i = 0;
    // The first argument is the duration unless it is the flag itself. E.g. "watch 10 --reconnect"
    // gives seconds 10 and reconnect 30; "watch --reconnect 5" gives no limit and reconnect 5.
    if (i < args.size() && args[i] != "--reconnect")
        bad = !(seconds = ParseNumberIn(args[i++], 0, INT32_MAX));
    if (!bad && i < args.size()) {
        // Anything after SECONDS must be --reconnect; its own number is optional, defaults to 30
        // and must be at least 1.
        bad = args[i++] != "--reconnect";
        reconnect = kDefaultReconnectS;
        if (!bad && i < args.size())
            bad = !(reconnect = ParseNumberIn(args[i++], 1, INT32_MAX));
    }
    // A leftover argument, e.g. a third value, is a usage error too.
    bad = bad || i < args.size();
    if (bad)
        return UsageError("usage: watch [SECONDS] [--reconnect [SECONDS]] (0 to 2147483647)");
    if (int rc = session.ConnectDrive(); rc != kExitOk)
        return rc;
    // Captureless lambdas convert to plain function pointers, as std::signal needs; they only
    // store the flag.
    std::signal(SIGINT, [](int) { g_interrupted = true; });
    std::signal(SIGTERM, [](int) { g_interrupted = true; });
    // Every alarm seen goes into the fault journal; watching goes on without one.
    CFaultJournal journal;
    // A journal that fails to open is reported once and watching continues; alarms are then not
    // observed at all.
    if (!journal.Open(CFaultJournal::DefaultPath()))
        std::fprintf(stderr, "tavoctl: watch: no fault journal: %s\n", journal.LastError().c_str());
    CAlarmWatch alarms(journal);
    bool toldFailure = false;
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    while (!g_interrupted) {
        // With seconds 0 the loop ends before the first reading, since the elapsed time is already
        // at least 0.
        if (seconds && std::chrono::steady_clock::now() - start >= std::chrono::seconds(*seconds))
            break;
        if (reconnect && !session.Port().IsOpen()) {
            // No status is invented for the gap: the next line is the drive's again.
            switch (session.AwaitLineBack(*reconnect, &g_interrupted)) {
            case CCliSession::LineBack::Interrupted:
                return kExitOk;
            case CCliSession::LineBack::TooLate:
                return kExitNoConverter;
            case CCliSession::LineBack::Back:
                break;
            }
            // Pacing restarts from now, so the periods missed during the gap are not fired back to
            // back.
            next = std::chrono::steady_clock::now();
        }
        // Quiet loss only with --reconnect: without it a lost line ends watch with the failure
        // code; with it the round is skipped and the next pass waits for the line.
        if (int rc = PrintStatus(session, reconnect.has_value(), true); rc == kLineLost)
            continue;
        else if (rc != kExitOk)
            return rc;
        // Journal failures are told once per run, only when the journal opened and the alarm watch
        // counts a failure; later ones stay silent.
        if (journal.IsOpen() && !alarms.Observe(session.Drive(), &session.Port().SentCommands()) &&
            alarms.Failures() > 0 && !toldFailure) {
            std::fprintf(stderr, "tavoctl: watch: an alarm could not be journaled: %s\n", journal.LastError().c_str());
            toldFailure = true;
        }
        // A blank line separates text readings; JSON readings are one per line already.
        if (!session.Options().json)
            std::printf("\n");
        // The deadline advances from the previous one, not from now, so a slow request does not
        // slow the rate; when behind, sleep_until returns at once.
        next += std::chrono::milliseconds(CCommPort::kPollPeriodMs);
        std::this_thread::sleep_until(next);
    }
    return kExitOk;
}

} // namespace tavo::cli
