#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

namespace tavo {

// One full-status answer of a drive and when it came.
struct XScopeSample {
    std::int64_t timeNs = 0; // steady clock
    std::uint32_t axisStatus = 0;
    std::int32_t commandPos = 0;
    std::int32_t actualPos = 0;
    std::int32_t actualVel = 0;
    std::int32_t posError = 0;
};

// Indices [first, end) of the samples taken from `from` to `to`, both
// included, in a list ordered by time.
std::pair<std::size_t, std::size_t> SamplesBetween(std::span<const XScopeSample> samples, std::int64_t from,
                                                   std::int64_t to);

// Hands samples from the status worker to one scope window. One writer, one
// reader, no lock: the writer never waits; when the reader falls a whole ring
// behind, new samples are dropped and counted rather than held up.
class CScopeRing {
public:
    explicit CScopeRing(std::size_t capacity = 1u << 14);
    CScopeRing(const CScopeRing&) = delete;
    CScopeRing& operator=(const CScopeRing&) = delete;

    // Writer side. False when the ring is full and the sample was dropped.
    bool Push(const XScopeSample& sample);
    // Reader side: moves up to out.size() samples, oldest first.
    std::size_t Pop(std::span<XScopeSample> out);

    std::size_t Capacity() const { return m_mask + 1; }
    std::uint64_t Pushed() const { return m_written.load(std::memory_order_relaxed); }
    std::uint64_t Dropped() const { return m_dropped.load(std::memory_order_relaxed); }

private:
    const std::size_t m_mask;
    std::unique_ptr<XScopeSample[]> m_slots;
    alignas(64) std::atomic<std::uint64_t> m_head{0}; // next to write
    alignas(64) std::atomic<std::uint64_t> m_tail{0}; // next to read
    std::atomic<std::uint64_t> m_written{0};
    std::atomic<std::uint64_t> m_dropped{0};
};

} // namespace tavo
