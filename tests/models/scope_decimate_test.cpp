// What the scope draws of many samples in few pixel columns: no peak lost,
// time order kept, the number of points bounded by the columns.
#include "models/ScopeDecimate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace tavo;

namespace {

// Samples whose actual position follows `values`, one per millisecond.
std::vector<XScopeSample> Positions(const std::vector<std::int32_t>& values)
{
    // commandPos is the negation of actualPos, so reading the wrong trace would swap least and
    // greatest and change the kept indexes.
    std::vector<XScopeSample> samples;
    for (std::size_t i = 0; i < values.size(); ++i) {
        XScopeSample s;
        // Times are in nanoseconds, so sample i lies at i ms.
        s.timeNs = static_cast<std::int64_t>(i) * 1000000;
        s.actualPos = values[i];
        s.commandPos = -values[i];
        samples.push_back(s);
    }
    return samples;
}

} // namespace

TEST(ScopeDecimate, KeepsTheLeastAndGreatestOfEachColumnInTimeOrder)
{
    struct Case {
        const char* what;
        std::vector<std::int32_t> values;
        int columns;
        std::vector<std::size_t> kept;
    };
    // Samples are cut into runs of ceil(n / columns), and each run keeps the indexes of its least
    // and its greatest value, a single index when they are the same. For example, 5 samples in 2
    // columns make runs [0..2] and [3, 4], giving 0, 2, 3 and 4.
    const Case cases[] = {
        {"fewer samples than columns: all", {5, 1, 7}, 10, {0, 1, 2}},
        {"a flat run: its first sample only", {3, 3, 3, 3, 3, 3}, 2, {0, 3}},
        {"a one-sample spike in a long run survives", {0, 0, 0, 0, 90, 0, 0, 0}, 1, {0, 4}},
        {"least after greatest: greatest first", {5, 9, 1, 6}, 1, {1, 2}},
        {"more samples than columns: runs rounded up", {1, 2, 3, 4, 5}, 2, {0, 2, 3, 4}},
        {"a dip and a peak in one column", {2, -8, 2, 2, 8, 2}, 1, {1, 4}},
        {"no columns: one run", {4, 6, 1, 5}, 0, {1, 2}},
        {"nothing to draw", {}, 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto samples = Positions(c.values);
        // The result is a list of sample indexes, not of values.
        EXPECT_EQ(DecimateMinMax(samples, ScopeTrace::ActualPos, c.columns), c.kept);
    }
}

TEST(ScopeDecimate, ReadsTheChosenTraceAndBoundsThePointsByTheColumns)
{
    std::vector<std::int32_t> values;
    // Values fall between -1000 and 1000, so the planted 5000 and -5000 are the overall extremes
    // and show only if each column keeps its own.
    for (int i = 0; i < 100000; ++i)
        values.push_back((i * 7919) % 2001 - 1000);
    values[54321] = 5000;
    values[77777] = -5000;
    const auto samples = Positions(values);
    for (int columns : {1, 7, 640, 1920}) {
        SCOPED_TRACE(columns);
        for (ScopeTrace trace : {ScopeTrace::ActualPos, ScopeTrace::CommandPos}) {
            const auto kept = DecimateMinMax(samples, trace, columns);
            // There are at most two points per column, in ascending order, with no index repeated.
            EXPECT_LE(kept.size(), 2u * static_cast<std::size_t>(columns));
            EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
            EXPECT_EQ(std::adjacent_find(kept.begin(), kept.end()), kept.end()) << "a sample twice";
            // The extremes of the whole trace are drawn whatever the width.
            std::int32_t least = ScopeTraceValue(samples[kept[0]], trace), greatest = least;
            for (std::size_t i : kept) {
                least = std::min(least, ScopeTraceValue(samples[i], trace));
                greatest = std::max(greatest, ScopeTraceValue(samples[i], trace));
            }
            EXPECT_EQ(least, -5000);
            EXPECT_EQ(greatest, 5000);
        }
    }
}

TEST(ScopeDecimate, FlagEdgesKeepEveryChangeAndBothEnds)
{
    struct Case {
        const char* what;
        std::vector<std::uint32_t> status;
        unsigned bit;
        std::vector<std::size_t> kept;
    };
    // A sample is kept where the bit differs from the previous sample, and the first and last
    // samples are always kept. In the second case bit 2 changes at 2, 4 and 5, and 6 is added as
    // the end; a change on the last sample is listed only once.
    const Case cases[] = {
        {"steady: first and last", {4, 4, 4, 4}, 2, {0, 3}},
        {"each change", {0, 0, 4, 4, 0, 4, 4}, 2, {0, 2, 4, 5, 6}},
        {"other bits do not count", {1, 3, 1, 3}, 2, {0, 3}},
        {"a change on the last sample", {0, 0, 0, 8}, 3, {0, 3}},
        {"one sample", {8}, 3, {0}},
        {"none", {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<XScopeSample> samples(c.status.size());
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i].axisStatus = c.status[i];
        EXPECT_EQ(FlagEdges(samples, c.bit), c.kept);
    }
}
