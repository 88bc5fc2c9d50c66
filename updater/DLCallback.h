#pragma once
#include "updater/DownloadNotify.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace tavo {

// Status callback of the installer download: turns the begin, data and end
// reports of the download into notifications of the target window, at most
// one progress notification per 200 ms, and carries the abort flag.
class CDLCallback {
public:
    enum Status : int { kNone = 0, kDownloading = 1, kEnded = 2, kReleased = 3, kAborted = 4 };
    static constexpr std::uint32_t kProgressPeriodMs = 200;

    // `clock` gives milliseconds; the platform tick unless a test gives one.
    explicit CDLCallback(std::function<std::uint32_t()> clock = {});

    // Clears the counters, status and abort flag and sets the target.
    void Reset(CDownloadNotifyTarget* target);

    void AddRef();
    // The last release records kReleased and posts the complete notification.
    void Release();

    // Each returns false when the download must abort.
    bool OnBegin(std::uint64_t totalBytes, const std::string& statusText);
    bool OnData(std::uint64_t receivedBytes);
    bool OnEnd(std::uint64_t receivedBytes);

    void RequestAbort() { m_abort = true; }
    bool AbortRequested() const { return m_abort; }

    int GetStatus() const { return m_status; }
    std::string StatusText() const;
    std::uint64_t BytesReceived() const { return m_received; }
    std::uint64_t TotalBytes() const { return m_total; }

private:
    bool CheckAbort();

    std::function<std::uint32_t()> m_clock;
    std::atomic<int> m_refCount{0};
    std::atomic<bool> m_abort{false};
    std::atomic<CDownloadNotifyTarget*> m_target{nullptr};
    std::uint32_t m_lastTime = 0;
    std::atomic<int> m_status{kNone};
    mutable std::mutex m_textMutex;
    std::string m_statusText;
    std::atomic<std::uint64_t> m_received{0};
    std::atomic<std::uint64_t> m_total{0};
};

} // namespace tavo
