#pragma once
#include <cstdint>

namespace tavo {

// Download notifications to the updater window, in the numbering of the
// window messages they stand for.
inline constexpr unsigned kMsgDownloadStatus = 0x8000 + 1100;
inline constexpr unsigned kMsgDownloadComplete = 0x8000 + 1101;
enum DownloadStatusKind : int {
    kDownloadBegin = 4,
    kDownloadProgress = 5,
    kDownloadEnd = 6,
};

// Receives the notifications; called on the worker thread, so an
// implementation only queues them for its own thread.
class CDownloadNotifyTarget {
public:
    virtual ~CDownloadNotifyTarget() = default;
    virtual void PostDownloadStatus(int kind, std::uint64_t bytes) = 0;
    virtual void PostDownloadComplete() = 0;
};

} // namespace tavo
