#include "master/ScopeRecording.h"

#include "master/AlarmWatch.h"
#include "master/CommPort.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace tavo {

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
// A drive that gives no sample for this long is lost even while it is still
// in the table (it answers, but only with errors).
constexpr auto kNoSampleLimit = std::chrono::seconds(5);
constexpr auto kDrainPeriod = std::chrono::milliseconds(5);

std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string FormatSeconds(double s)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

} // namespace

XRecording RecordScope(CCommPort& firstPort, std::uint8_t slave, const XRecordPlan& plan)
{
    CCommPort* port = &firstPort;
    using Clock = std::chrono::steady_clock;
    const std::optional<XScopeTriggerRule>& rule = plan.trigger;
    const auto length = static_cast<std::int64_t>(plan.seconds * kNsPerSecond);
    const std::int64_t pre = rule ? length * plan.preTriggerPercent / 100 : 0;
    const std::string edge = rule && rule->rising ? "rise" : "fall";

    auto ring = std::make_shared<CScopeRing>(1u << 16);
    XRecording result;
    // The session stops it: one command at a time.
    auto startSampling = [&] {
        port->SetAlarmWatch(plan.alarms);
        port->StartWorker();
        return port->AttachScope(slave, ring);
    };
    auto stopSampling = [&] {
        port->DetachScope(slave, ring.get());
        port->StopWorker();
        port->SetAlarmWatch(nullptr);
    };
    if (!startSampling()) {
        stopSampling();
        result.failure = "slave " + std::to_string(slave) + " is sampled by another scope";
        return result;
    }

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
            if ((!port->HasScope(slave) || !port->IsWorkerRunning()) && plan.lineLost && !port->IsOpen()) {
                stopSampling();
                // Samples the worker took before it stopped are the drive's: kept.
                while (std::size_t n = ring->Pop(chunk))
                    samples.insert(samples.end(), chunk.begin(), chunk.begin() + static_cast<long>(n));
                const std::int64_t lostNs = samples.empty() ? NowNs() : samples.back().timeNs;
                port = plan.lineLost();
                if (!port) {
                    result.failure = "the line to slave " + std::to_string(slave) + " did not come back";
                    result.lineStayedAway = true;
                    break;
                }
                if (!startSampling()) {
                    stopSampling();
                    port = nullptr;
                    result.failure = "slave " + std::to_string(slave) + " could not be sampled again";
                    break;
                }
                // The gap ends with the first sample after it.
                result.gaps.push_back({lostNs, 0});
                lastSample = Clock::now();
                continue;
            }
            if (!port->HasScope(slave) || !port->IsWorkerRunning()) {
                result.failure = "slave " + std::to_string(slave) + " stopped answering";
                break;
            }
            if (now - lastSample > kNoSampleLimit) {
                result.failure =
                    "slave " + std::to_string(slave) + " gave no status for " +
                    std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kNoSampleLimit).count()) + " s";
                break;
            }
        }
        if (fresh && !result.gaps.empty() && result.gaps.back().toNs == 0) {
            // The first sample after the gap: the newest one before the chunk ends it.
            XRecordGap& gap = result.gaps.back();
            const auto after = std::upper_bound(samples.begin(), samples.end(), gap.fromNs,
                                                [](std::int64_t t, const XScopeSample& s) { return t < s.timeNs; });
            gap.toNs = after == samples.end() ? NowNs() : after->timeNs;
        }
        if (!samples.empty()) {
            const std::int64_t newest = samples.back().timeNs;
            if (!rule) {
                if (!start) {
                    start = samples.front().timeNs;
                    if (plan.verbose)
                        std::fprintf(stderr, "tavoctl: record: recording %s s of COM%u slave %u\n",
                                     FormatSeconds(plan.seconds).c_str(), port->GetPortNo(), slave);
                }
            } else if (!armed) {
                // Armed once the pre-trigger share is there to keep.
                if (newest - samples.front().timeNs >= pre) {
                    armed = true;
                    armedAt = now;
                    searchFrom = samples.size();
                    if (plan.verbose)
                        std::fprintf(stderr, "tavoctl: record: armed, waiting for %s %s (timeout %s s)\n",
                                     plan.flagName.c_str(), edge.c_str(), FormatSeconds(plan.timeoutSeconds).c_str());
                }
            } else if (!start) {
                if (auto i = FindScopeTrigger(samples, searchFrom, *rule)) {
                    start = samples[*i].timeNs - pre;
                    if (plan.verbose)
                        std::fprintf(stderr, "tavoctl: record: triggered\n");
                } else if (now - armedAt > std::chrono::duration<double>(plan.timeoutSeconds)) {
                    result.failure =
                        "no " + plan.flagName + " " + edge + " within " + FormatSeconds(plan.timeoutSeconds) + " s";
                    break;
                } else {
                    // Keep what the pre-trigger share needs and a little more.
                    const std::size_t keepFrom =
                        SamplesBetween(samples, samples.front().timeNs, newest - pre - kNsPerSecond).second;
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
    if (port)
        stopSampling();
    result.dropped = ring->Dropped();
    if (result.failure.empty()) {
        const auto [from, to] = SamplesBetween(samples, *start, *start + length);
        samples.erase(samples.begin() + static_cast<long>(to), samples.end());
        samples.erase(samples.begin(), samples.begin() + static_cast<long>(from));
        // Only what falls into the capture, cut to it.
        const std::int64_t end = *start + length;
        std::erase_if(result.gaps, [&](const XRecordGap& g) { return g.toNs <= *start || g.fromNs >= end; });
        for (XRecordGap& g : result.gaps) {
            g.fromNs = std::max(g.fromNs, *start);
            g.toNs = std::min(g.toNs, end);
        }
    }
    return result;
}

} // namespace tavo
