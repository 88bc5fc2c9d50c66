// The ring between the status worker and a scope window.
#include "models/ScopeCsv.h"
#include "models/ScopeRing.h"
#include "models/ScopeTrigger.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace tavo;

namespace {
// Every field is derived from n, so a sample made of two different writes would show a mismatch
// between timeNs, actualPos and axisStatus.
XScopeSample Numbered(std::int64_t n)
{
    XScopeSample s;
    s.timeNs = n;
    s.actualPos = static_cast<std::int32_t>(n * 3);
    s.axisStatus = static_cast<std::uint32_t>(n);
    return s;
}
} // namespace

TEST(ScopeRing, FullRingDropsNewSamplesWithoutWaitingAndKeepsTheOldInOrder)
{
    CScopeRing ring(5); // rounds up to 8
    ASSERT_EQ(ring.Capacity(), 8u);
    // Nobody reads: the writer must come back every time.
    int accepted = 0;
    // When the ring is full, Push returns false instead of waiting: samples 0 to 7 go in and the
    // other 12 are counted as dropped.
    for (int n = 0; n < 20; ++n)
        accepted += ring.Push(Numbered(n)) ? 1 : 0;
    EXPECT_EQ(accepted, 8);
    EXPECT_EQ(ring.Dropped(), 12u);

    std::vector<XScopeSample> out(3);
    // Pop fills at most out.size() slots, oldest first, giving 0, 1 and 2, where sample 2 has
    // actualPos 2 × 3 = 6.
    ASSERT_EQ(ring.Pop(out), 3u);
    EXPECT_EQ(out[0].timeNs, 0);
    EXPECT_EQ(out[2].actualPos, 6);
    EXPECT_TRUE(ring.Push(Numbered(100))) << "room again after a read";
    out.resize(16);
    // The remaining samples 3 to 7 plus the new sample 100 make six, and the dropped ones never
    // appear.
    ASSERT_EQ(ring.Pop(out), 6u);
    EXPECT_EQ(out[0].timeNs, 3);
    EXPECT_EQ(out[4].timeNs, 7);
    EXPECT_EQ(out[5].timeNs, 100);
    EXPECT_EQ(ring.Pop(out), 0u);
}

TEST(ScopeRing, SlowReaderOnAnotherThreadSeesEverySampleIntactOrCounted)
{
    CScopeRing ring(64);
    constexpr std::int64_t kCount = 200000;
    // One writer and one reader run on different threads, and the 64 slots are far fewer than the
    // 200000 samples, so drops are expected.
    std::thread writer([&] {
        for (std::int64_t n = 1; n <= kCount; ++n)
            ring.Push(Numbered(n));
    });
    std::vector<XScopeSample> out(48);
    std::int64_t last = 0;
    std::uint64_t received = 0;
    bool intact = true;
    for (;;) {
        const std::size_t got = ring.Pop(out);
        for (std::size_t i = 0; i < got; ++i) {
            // Each sample must be newer than the one read before it, and its fields must be
            // consistent with one another.
            intact = intact && out[i].timeNs > last && out[i].actualPos == out[i].timeNs * 3 &&
                     out[i].axisStatus == static_cast<std::uint32_t>(out[i].timeNs);
            last = out[i].timeNs;
        }
        received += got;
        // The loop ends only once every sample is received or counted as dropped and a read has
        // come back empty.
        if (received + ring.Dropped() == static_cast<std::uint64_t>(kCount) && got == 0)
            break;
        if (got == 0)
            std::this_thread::yield();
    }
    writer.join();
    EXPECT_TRUE(intact) << "samples arrive whole and in order";
    EXPECT_EQ(received + ring.Dropped(), static_cast<std::uint64_t>(kCount));
    // Pushed counts accepted samples only, so it must equal what the reader received.
    EXPECT_EQ(ring.Pushed(), received);
}

TEST(ScopeCsv, HeaderColumnsAndUnits)
{
    std::vector<XScopeSample> samples(3);
    samples[0] = {.timeNs = 5'000'000'000, .axisStatus = 0, .commandPos = 10, .actualPos = 9, .actualVel = 0, .posError = 1};
    samples[1] = {.timeNs = 5'001'500'000, .axisStatus = 1u << 7, .commandPos = 20, .actualPos = 18, .actualVel = -300, .posError = 2};
    samples[2] = {.timeNs = 6'250'000'000, .axisStatus = (1u << 7) | 1u, .commandPos = -5, .actualPos = -5, .actualVel = 0, .posError = 0};
    const ScopeTrace traces[] = {ScopeTrace::ActualPos, ScopeTrace::ActualVel};
    const XScopeFlagColumn flags[] = {{7, "Motioning"}, {0, "Alarm, \"odd\""}};
    // timeZeroNs is empty, so times are taken from the first sample: 5.0015 s minus 5 s gives
    // 0.001500.
    const std::string text = ScopeCsvText({.port = 21,
                                           .slave = 3,
                                           .model = "Vima-Q",
                                           .baud = 115200,
                                           .timeZeroNs = std::nullopt,
                                           .notes = {"gap: no samples from 1 s to 2 s"}},
                                          samples, traces, flags);
    // Each note becomes a line starting with #. Commas and quotes in flag names become underscores
    // while the space stays, and each flag column holds its bit of axisStatus as 0 or 1.
    EXPECT_EQ(text, "# drive: COM21 slave 3\n"
                    "# model: Vima-Q\n"
                    "# baud: 115200\n"
                    "# gap: no samples from 1 s to 2 s\n"
                    "time_s,actual_pos_pulse,actual_vel_pps,Motioning,Alarm_ _odd_\n"
                    "0.000000,9,0,0,0\n"
                    "0.001500,18,-300,1,0\n"
                    "1.250000,-5,0,1,1\n");
}

TEST(ScopeTrigger, EdgesAndLevelCrossings)
{
    // axisStatus bit 3 goes 0 0 1 1 0; actualVel goes 0 50 100 150 40.
    std::vector<XScopeSample> s(5);
    const std::uint32_t flags[] = {0, 0, 8, 8, 0};
    const std::int32_t vel[] = {0, 50, 100, 150, 40};
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i].axisStatus = flags[i];
        s[i].actualVel = vel[i];
    }
    using Src = XScopeTriggerRule::Source;
    struct Case {
        const char* what;
        XScopeTriggerRule rule;
        std::size_t from;
        std::optional<std::size_t> expected;
    };
    // A flag rule fires where the bit takes the wanted value, and a trace rule fires where the
    // value reaches or passes the level, so 100 at index 2 counts as rising and 40 at index 4 as
    // falling. Starting from 3 misses the rise at 2.
    const Case cases[] = {
        {"flag rises", {.source = Src::Flag, .flagBit = 3, .rising = true}, 0, 2},
        {"flag falls", {.source = Src::Flag, .flagBit = 3, .rising = false}, 0, 4},
        {"rise already past", {.source = Src::Flag, .flagBit = 3, .rising = true}, 3, std::nullopt},
        {"other flag never", {.source = Src::Flag, .flagBit = 4, .rising = true}, 0, std::nullopt},
        {"level up, reached exactly", {.source = Src::Trace, .trace = ScopeTrace::ActualVel, .level = 100, .rising = true}, 0, 2},
        {"level down", {.source = Src::Trace, .trace = ScopeTrace::ActualVel, .level = 100, .rising = false}, 0, 4},
        {"level never crossed", {.source = Src::Trace, .trace = ScopeTrace::ActualVel, .level = 200, .rising = true}, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindScopeTrigger(s, c.from, c.rule), c.expected) << c.what;
}
