/*
 * Implements the one-writer, one-reader sample ring and a binary search for a time range in
 * ordered samples. Push and Pop share only two 64-bit counters that only grow and are masked into
 * a power-of-two slot array. The writer publishes a filled slot with a release store of head,
 * which the reader's acquire load pairs with. The reader frees slots with a release store of tail,
 * which the writer acquires before it reuses them.
 */
#include "models/ScopeRing.h"

#include <algorithm>
#include <bit>

namespace tavo {

std::pair<std::size_t, std::size_t> SamplesBetween(std::span<const XScopeSample> samples, std::int64_t from,
                                                   std::int64_t to)
{
    // lower_bound finds the first sample at or after from, and upper_bound the first sample after
    // to, so a sample stamped exactly `to` is still inside.
    auto lo = std::lower_bound(samples.begin(), samples.end(), from,
                               [](const XScopeSample& a, std::int64_t t) { return a.timeNs < t; });
    auto hi = std::upper_bound(samples.begin(), samples.end(), to,
                               [](std::int64_t t, const XScopeSample& a) { return t < a.timeNs; });
    return {static_cast<std::size_t>(lo - samples.begin()), static_cast<std::size_t>(hi - samples.begin())};
}


// Capacity is rounded up to a power of two, at least 2, so masking can stand in for a modulo: 1000
// gives 1024 slots and a mask of 1023.
CScopeRing::CScopeRing(std::size_t capacity)
    : m_mask(std::bit_ceil(capacity < 2 ? std::size_t{2} : capacity) - 1),
      m_slots(new XScopeSample[m_mask + 1])
{
}

bool CScopeRing::Push(const XScopeSample& sample)
{
    const std::uint64_t head = m_head.load(std::memory_order_relaxed);
    // head minus tail is the count of unread samples, and unsigned subtraction keeps it right
    // across a wrap; a count above the mask means every slot is unread.
    if (head - m_tail.load(std::memory_order_acquire) > m_mask) {
        m_dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    m_slots[head & m_mask] = sample;
    m_head.store(head + 1, std::memory_order_release);
    m_written.fetch_add(1, std::memory_order_relaxed);
    return true;
}

std::size_t CScopeRing::Pop(std::span<XScopeSample> out)
{
    const std::uint64_t tail = m_tail.load(std::memory_order_relaxed);
    const std::uint64_t head = m_head.load(std::memory_order_acquire);
    std::size_t n = static_cast<std::size_t>(head - tail);
    if (n > out.size())
        n = out.size();
    for (std::size_t i = 0; i < n; ++i)
        out[i] = m_slots[(tail + i) & m_mask];
    m_tail.store(tail + n, std::memory_order_release);
    return n;
}

} // namespace tavo
