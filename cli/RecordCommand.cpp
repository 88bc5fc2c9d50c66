// record: the scope's capture from a script, written as the scope's CSV.
#include "cli/CliSession.h"
#include "cli/DriveCommands.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "models/ScopeCsv.h"
#include "models/ScopeFlagNames.h"
#include "models/ScopeRing.h"
#include "models/ScopeTrigger.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tavo::cli {

namespace {

constexpr const char* kRecordUsage =
    "usage: record --seconds S [--trigger FLAG:rise|fall [--timeout T]] --csv FILE";
constexpr double kMinSeconds = 0.1;
constexpr double kMaxSeconds = 3600;
constexpr double kMaxTimeout = 86400;
constexpr double kDefaultTimeout = 60;
constexpr int kPreTriggerPercent = 10;
constexpr std::int64_t kNsPerSecond = 1'000'000'000;
// A drive that gives no sample for this long is lost even while it is still
// in the table (it answers, but only with errors).
constexpr auto kNoSampleLimit = std::chrono::seconds(5);
constexpr auto kDrainPeriod = std::chrono::milliseconds(5);

struct XRecordArgs {
    double seconds = 0;
    std::string csv;
    std::optional<std::string> flag;
    bool rising = true;
    double timeout = kDefaultTimeout;
};

// Seconds as plain decimals ("2", "0.5"): no sign, exponent, hex or "inf".
std::optional<double> ParseSeconds(const std::string& text, double min, double max)
{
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
    bool haveSeconds = false, haveCsv = false, haveTimeout = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a != "--seconds" && a != "--csv" && a != "--trigger" && a != "--timeout")
            return "record: unexpected argument '" + a + "'";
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
    if (haveTimeout && !out.flag)
        return "record: --timeout bounds the wait for a --trigger; there is none";
    // Found out now rather than after the capture.
    const std::size_t slash = out.csv.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : out.csv.substr(0, slash);
    if (slash + 1 == out.csv.size())
        return "record: --csv names a folder, not a file: " + out.csv;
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

std::string FormatSeconds(double s)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

// Samples in [from, to] of a time-ordered list.
std::pair<std::size_t, std::size_t> Span(const std::vector<XScopeSample>& s, std::int64_t from, std::int64_t to)
{
    auto lo = std::lower_bound(s.begin(), s.end(), from,
                               [](const XScopeSample& a, std::int64_t t) { return a.timeNs < t; });
    auto hi = std::upper_bound(s.begin(), s.end(), to,
                               [](std::int64_t t, const XScopeSample& a) { return t < a.timeNs; });
    return {static_cast<std::size_t>(lo - s.begin()), static_cast<std::size_t>(hi - s.begin())};
}

// What the capture loop ended with.
struct XCapture {
    std::vector<XScopeSample> samples;
    std::string failure; // empty when the capture is whole
};

// Samples the drive through the port's status worker until the capture is
// complete, the drive is lost or the trigger's wait runs out.
XCapture Capture(CCommPort& port, std::uint8_t slave, const XRecordArgs& args,
                 const std::optional<XScopeTriggerRule>& rule, const std::string& flagName, bool verbose)
{
    using Clock = std::chrono::steady_clock;
    const auto length = static_cast<std::int64_t>(args.seconds * kNsPerSecond);
    const std::int64_t pre = rule ? length * kPreTriggerPercent / 100 : 0;
    const std::string edge = rule && rule->rising ? "rise" : "fall";

    auto ring = std::make_shared<CScopeRing>(1u << 16);
    port.StartWorker(); // the session stops it: one command at a time
    port.AttachScope(slave, ring);

    XCapture result;
    std::vector<XScopeSample>& samples = result.samples;
    std::vector<XScopeSample> chunk(4096);
    std::optional<std::int64_t> start; // the capture's first instant
    bool armed = false;
    Clock::time_point armedAt;
    std::size_t searchFrom = 0;
    auto lastSample = Clock::now();
    for (;;) {
        bool fresh = false;
        while (std::size_t n = ring->Pop(chunk)) {
            samples.insert(samples.end(), chunk.begin(), chunk.begin() + static_cast<long>(n));
            fresh = true;
        }
        const auto now = Clock::now();
        if (fresh) {
            lastSample = now;
        } else {
            // The worker takes a drive that stops answering off the line, and its scope with it.
            // A lost line ends the same way: the drive does not answer.
            if (!port.HasScope(slave) || !port.IsWorkerRunning()) {
                result.failure = "slave " + std::to_string(slave) + " stopped answering";
                break;
            }
            if (now - lastSample > kNoSampleLimit) {
                result.failure = "slave " + std::to_string(slave) + " gave no status for " +
                                 std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kNoSampleLimit).count()) +
                                 " s";
                break;
            }
        }
        if (!samples.empty()) {
            const std::int64_t newest = samples.back().timeNs;
            if (!rule) {
                if (!start) {
                    start = samples.front().timeNs;
                    if (verbose)
                        std::fprintf(stderr, "tavoctl: record: recording %s s of COM%u slave %u\n",
                                     FormatSeconds(args.seconds).c_str(), port.GetPortNo(), slave);
                }
            } else if (!armed) {
                // Armed once the pre-trigger share is there to keep.
                if (newest - samples.front().timeNs >= pre) {
                    armed = true;
                    armedAt = now;
                    searchFrom = samples.size();
                    if (verbose)
                        std::fprintf(stderr, "tavoctl: record: armed, waiting for %s %s (timeout %s s)\n",
                                     flagName.c_str(), edge.c_str(), FormatSeconds(args.timeout).c_str());
                }
            } else if (!start) {
                if (auto i = FindScopeTrigger(samples, searchFrom, *rule)) {
                    start = samples[*i].timeNs - pre;
                    if (verbose)
                        std::fprintf(stderr, "tavoctl: record: triggered\n");
                } else if (now - armedAt > std::chrono::duration<double>(args.timeout)) {
                    result.failure = "no " + flagName + " " + edge + " within " + FormatSeconds(args.timeout) + " s";
                    break;
                } else {
                    // Keep what the pre-trigger share needs and a little more.
                    const std::size_t keepFrom = Span(samples, samples.front().timeNs, newest - pre - kNsPerSecond).second;
                    if (keepFrom > samples.size() / 2 && keepFrom > 4096) {
                        samples.erase(samples.begin(), samples.begin() + static_cast<long>(keepFrom));
                    }
                    // The last sample stays in view: the next edge is against it.
                    searchFrom = samples.size();
                }
            }
            if (start && newest >= *start + length)
                break;
        }
        std::this_thread::sleep_for(kDrainPeriod);
    }
    port.DetachScope(slave, ring.get());
    port.StopWorker();
    if (const std::uint64_t dropped = ring->Dropped(); dropped > 0 && result.failure.empty())
        std::fprintf(stderr, "tavoctl: record: warning: %llu samples were dropped; the capture has gaps\n",
                     static_cast<unsigned long long>(dropped));
    if (result.failure.empty()) {
        const auto [from, to] = Span(samples, *start, *start + length);
        samples.erase(samples.begin() + static_cast<long>(to), samples.end());
        samples.erase(samples.begin(), samples.begin() + static_cast<long>(from));
    }
    return result;
}

} // namespace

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
        if (bits.empty())
            return UsageError("record: a " + header.model + " has no flag '" + *parsed.flag + "'; its flags: " +
                              FlagList(flags) + "; or a bit number 0 to 31");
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

    const XCapture capture = Capture(port, slave, parsed, rule, flagName, session.Options().verbose);
    if (!capture.failure.empty()) {
        std::fprintf(stderr, "tavoctl: record: %s; %s not written\n", capture.failure.c_str(), parsed.csv.c_str());
        return kExitCommandFailed;
    }
    const std::vector<XScopeSample>& samples = capture.samples;
    const ScopeTrace traces[] = {ScopeTrace::CommandPos, ScopeTrace::ActualPos, ScopeTrace::ActualVel,
                                 ScopeTrace::PosError};
    std::string why;
    if (!WriteFileAtomically(parsed.csv, ScopeCsvText(header, samples, traces, flags), &why)) {
        std::fprintf(stderr, "tavoctl: record: %s not written: %s\n", parsed.csv.c_str(), why.c_str());
        return kExitCommandFailed;
    }
    const double span =
        samples.size() > 1 ? static_cast<double>(samples.back().timeNs - samples.front().timeNs) / 1e9 : 0.0;
    const double rate = span > 0 ? static_cast<double>(samples.size() - 1) / span : 0.0;
    std::printf("%zu samples in %.3f s (%.0f samples/s) -> %s\n", samples.size(), span, rate, parsed.csv.c_str());
    return kExitOk;
}

} // namespace tavo::cli
