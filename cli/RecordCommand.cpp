// record: the scope's capture from a script, written as the scope's CSV.
#include "cli/CliJson.h"
#include "cli/CliSession.h"
#include "cli/DriveCommands.h"
#include "master/AlarmWatch.h"
#include "master/CommPort.h"
#include "master/ScopeRecording.h"
#include "models/BoardInterface.h"
#include "models/ScopeCsv.h"
#include "models/ScopeFlagNames.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>
#include <vector>

namespace tavo::cli {

namespace {

constexpr const char* kRecordUsage =
    "usage: record --seconds S [--trigger FLAG:rise|fall [--timeout T]] [--reconnect [SECONDS]] --csv FILE";
// Used when --reconnect has no number after it.
constexpr long long kDefaultReconnectS = 30;
constexpr double kMinSeconds = 0.1;
constexpr double kMaxSeconds = 3600;
constexpr double kMaxTimeout = 86400;
constexpr double kDefaultTimeout = 60;
// Passed as the plan's pre-trigger share of the capture.
constexpr int kPreTriggerPercent = 10;

// The parsed record arguments. The timeout applies only with a trigger, and "rising" is meaningful
// only when a flag is set.
struct XRecordArgs {
    double seconds = 0;
    std::string csv;
    std::optional<std::string> flag;
    bool rising = true;
    double timeout = kDefaultTimeout;
    std::optional<long long> reconnect; // seconds to wait for a lost line
};

// Seconds as plain decimals ("2", "0.5"): no sign, exponent, hex or "inf".
std::optional<double> ParseSeconds(const std::string& text, double min, double max)
{
    // Digits with at most one point are accepted, so ".5" and "5." pass. A lone "." fails because
    // it has no digit.
    bool digit = false, point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digit)
        return std::nullopt;
    // strtod needs no error check here, since the text is already known to be digits and one
    // point. For --seconds, "0.05" then fails the 0.1 minimum.
    const double v = std::strtod(text.c_str(), nullptr);
    if (v < min || v > max)
        return std::nullopt;
    return v;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The message for a bad argument, or empty when they are sound.
std::string ParseRecordArgs(const Args& args, XRecordArgs& out)
{
    // These flags turn a second --seconds, --csv or --timeout into an error.
    bool haveSeconds = false, haveCsv = false, haveTimeout = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--reconnect") {
            if (out.reconnect)
                return "record: --reconnect given twice";
            out.reconnect = kDefaultReconnectS;
            // Its number is optional: the next argument is one only when it is no option.
            if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
                auto limit = ParseNumberIn(args[++i], 1, INT32_MAX);
                if (!limit)
                    return "record: --reconnect takes a number of seconds from 1 to 2147483647, not '" + args[i] + "'";
                out.reconnect = *limit;
            }
            continue;
        }
        if (a != "--seconds" && a != "--csv" && a != "--trigger" && a != "--timeout")
            return "record: unexpected argument '" + a + "'";
        // The next argument is taken as the value even when it starts with "--". So "--csv
        // --seconds" names a file "--seconds".
        if (i + 1 >= args.size())
            return "record: " + a + " needs a value";
        const std::string& value = args[++i];
        if (a == "--seconds") {
            if (haveSeconds)
                return "record: --seconds given twice";
            auto s = ParseSeconds(value, kMinSeconds, kMaxSeconds);
            if (!s)
                return "record: --seconds takes a number of seconds from 0.1 to 3600, not '" + value + "'";
            out.seconds = *s;
            haveSeconds = true;
        } else if (a == "--csv") {
            if (haveCsv)
                return "record: --csv given twice";
            if (value.empty())
                return "record: --csv needs a file name";
            out.csv = value;
            haveCsv = true;
        } else if (a == "--trigger") {
            if (out.flag)
                return "record: --trigger given twice";
            // The last colon splits the text, so a flag name may itself contain colons: "a:b:Rise"
            // gives flag "a:b", rising. A colon at position 0 leaves an empty flag and is refused.
            const std::size_t colon = value.rfind(':');
            const std::string edge = colon == std::string::npos ? "" : Lower(value.substr(colon + 1));
            if (colon == std::string::npos || colon == 0 || (edge != "rise" && edge != "fall"))
                return "record: --trigger takes FLAG:rise or FLAG:fall, not '" + value + "'";
            out.flag = value.substr(0, colon);
            out.rising = edge == "rise";
        } else {
            if (haveTimeout)
                return "record: --timeout given twice";
            auto t = ParseSeconds(value, kMinSeconds, kMaxTimeout);
            if (!t)
                return "record: --timeout takes a number of seconds from 0.1 to 86400, not '" + value + "'";
            out.timeout = *t;
            haveTimeout = true;
        }
    }
    if (!haveSeconds || !haveCsv)
        return std::string("record: --seconds and --csv are needed; ") + kRecordUsage;
    // A trigger without --timeout waits kDefaultTimeout seconds.
    if (haveTimeout && !out.flag)
        return "record: --timeout bounds the wait for a --trigger; there is none";
    // Found out now rather than after the capture.
    const std::size_t slash = out.csv.rfind('/');
    // "out.csv" gives ".", "/out.csv" gives "/", and "d/out.csv" gives "d". With no slash, slash +
    // 1 wraps to 0, which a non-empty name never equals.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : out.csv.substr(0, slash);
    if (slash + 1 == out.csv.size())
        return "record: --csv names a folder, not a file: " + out.csv;
    // Write and search access to the folder are checked before connecting, so a long capture is
    // not lost to a folder that cannot be written.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "record: cannot write into the folder " + folder + " of " + out.csv;
    return {};
}

std::string FlagList(const std::vector<XScopeFlagColumn>& columns)
{
    std::string text;
    for (const XScopeFlagColumn& c : columns)
        text += (text.empty() ? "" : ", ") + c.name;
    return text;
}

} // namespace

// Parses and checks the arguments, connects, and resolves any trigger flag to one bit. It then
// records through RecordScope, notes the gaps, writes the CSV atomically, and prints a summary.
int RunRecord(CCliSession& session, const Args& args)
{
    XRecordArgs parsed;
    if (std::string error = ParseRecordArgs(args, parsed); !error.empty())
        return UsageError(error);
    if (int rc = session.ConnectDrive(); rc != kExitOk)
        return rc;
    CBoardInterface& drive = session.Drive();
    CCommPort& port = session.Port();
    // All that is needed of the drive object, taken now: the worker deletes
    // it when the drive stops answering.
    const std::uint8_t slave = drive.GetSlaveNo();
    XScopeCsvHeader header;
    header.port = port.GetPortNo();
    header.slave = slave;
    header.model = drive.GetModelName();
    header.baud = port.GetBaudrate();
    const std::vector<XScopeFlagColumn> flags = ScopeFlagColumns(drive.GetKind());

    std::optional<XScopeTriggerRule> rule;
    std::string flagName;
    if (parsed.flag) {
        const std::vector<unsigned> bits = MatchScopeFlags(drive.GetKind(), *parsed.flag);
        // A name matching no flag lists every flag of this kind. A name matching several asks for
        // one of them.
        if (bits.empty())
            return UsageError("record: a " + header.model + " has no flag '" + *parsed.flag +
                              "'; its flags: " + FlagList(flags) + "; or a bit number 0 to 31");
        if (bits.size() > 1) {
            std::vector<XScopeFlagColumn> named;
            for (unsigned b : bits)
                named.push_back(flags[b]);
            return UsageError("record: '" + *parsed.flag + "' names several flags of a " + header.model + ": " +
                              FlagList(named) + "; give one of them");
        }
        const unsigned bit = bits.front();
        rule.emplace();
        rule->source = XScopeTriggerRule::Source::Flag;
        rule->flagBit = bit;
        rule->rising = parsed.rising;
        flagName = flags[bit].name;
    }

    XRecordPlan plan;
    plan.seconds = parsed.seconds;
    plan.trigger = rule;
    plan.preTriggerPercent = kPreTriggerPercent;
    plan.timeoutSeconds = parsed.timeout;
    plan.flagName = flagName;
    plan.verbose = session.Options().verbose;
    // Every alarm seen while recording goes into the fault journal; recording goes on without one.
    CFaultJournal journal;
    if (!journal.Open(CFaultJournal::DefaultPath()))
        std::fprintf(stderr, "tavoctl: record: no fault journal: %s\n", journal.LastError().c_str());
    CAlarmWatch alarms(journal);
    if (journal.IsOpen())
        plan.alarms = &alarms;
    if (parsed.reconnect) {
        // Called when the line is lost. It waits up to the limit for the line to come back and
        // returns the session's port, or nullptr to give up. The session is captured by reference
        // and outlives RecordScope.
        plan.lineLost = [&session, limit = *parsed.reconnect]() -> CCommPort* {
            double gap = 0;
            if (session.AwaitLineBack(limit, nullptr, &gap) != CCliSession::LineBack::Back)
                return nullptr;
            return &session.Port();
        };
    }
    const XRecording capture = RecordScope(port, slave, plan);
    if (alarms.Failures() > 0)
        std::fprintf(stderr, "tavoctl: record: an alarm could not be journaled: %s\n", journal.LastError().c_str());
    if (!capture.failure.empty()) {
        std::fprintf(stderr, "tavoctl: record: %s; %s not written\n", capture.failure.c_str(), parsed.csv.c_str());
        // A line that never came back gives kExitNoConverter; any other failure gives
        // kExitCommandFailed. No CSV is written in either case.
        return capture.lineStayedAway ? kExitNoConverter : kExitCommandFailed;
    }
    if (capture.dropped > 0)
        std::fprintf(stderr, "tavoctl: record: warning: %llu samples were dropped; the capture has gaps\n",
                     static_cast<unsigned long long>(capture.dropped));
    const std::vector<XScopeSample>& samples = capture.samples;
    // The gaps are said, in the file and on stderr, and left empty.
    const std::int64_t t0 = samples.empty() ? 0 : samples.front().timeNs;
    header.timeZeroNs = t0;
    for (const XRecordGap& gap : capture.gaps) {
        // A gap that starts before the first sample is clamped to 0. A gap from t0 + 1.5e9 ns to
        // t0 + 2e9 ns reads "from 1.500000 s to 2.000000 s (0.500 s ...)".
        const double from = static_cast<double>(std::max(gap.fromNs, t0) - t0) / 1e9;
        const double to = static_cast<double>(std::max(gap.toNs, t0) - t0) / 1e9;
        // Times as the rows give them.
        char note[128];
        std::snprintf(note, sizeof note, "gap: no samples from %.6f s to %.6f s (%.3f s without the line)", from, to,
                      to - from);
        header.notes.push_back(note);
        std::fprintf(stderr, "tavoctl: record: %s\n", note);
    }
    // These four traces and the drive kind's flag columns make up the CSV.
    const ScopeTrace traces[] = {ScopeTrace::CommandPos, ScopeTrace::ActualPos, ScopeTrace::ActualVel,
                                 ScopeTrace::PosError};
    std::string why;
    if (!WriteFileAtomically(parsed.csv, ScopeCsvText(header, samples, traces, flags), &why)) {
        std::fprintf(stderr, "tavoctl: record: %s not written: %s\n", parsed.csv.c_str(), why.c_str());
        return kExitCommandFailed;
    }
    // The span runs from the first to the last sample. The rate counts intervals, so 1001 samples
    // over 1 s give 1000 samples/s. With fewer than two samples, both are 0.
    const double span =
        samples.size() > 1 ? static_cast<double>(samples.back().timeNs - samples.front().timeNs) / 1e9 : 0.0;
    const double rate = span > 0 ? static_cast<double>(samples.size() - 1) / span : 0.0;
    if (session.Options().json) {
        CJsonWriter json;
        PrintJsonLine(json.BeginObject()
                          .Field("samples", samples.size())
                          .Field("seconds", span)
                          .Field("rate", rate)
                          .Field("csv", parsed.csv)
                          .EndObject());
        return kExitOk;
    }
    std::printf("%zu samples in %.3f s (%.0f samples/s) -> %s\n", samples.size(), span, rate, parsed.csv.c_str());
    return kExitOk;
}

} // namespace tavo::cli
