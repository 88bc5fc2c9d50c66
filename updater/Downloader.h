#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace tavo {

class CDLCallback;

// Downloads a URL to a new local file (an old file at the path is removed
// first). `callback` may be null; the download also aborts as soon as
// `shouldAbort` returns true. False on any failure, an HTTP error status or
// an abort; the partial file is then removed. TLS certificates are verified.
bool DownloadUrlToFile(const std::string& url, const std::string& path, CDLCallback* callback,
                       const std::function<bool()>& shouldAbort = {});

// Bounds of one download: a server that does not answer, stalls or sends more
// than expected ends it.
struct XDownloadLimits {
    std::uint64_t maxBytes = 1u << 20;
    long connectTimeoutMs = 15000;
    long stallSeconds = 30; // no byte for this long
    // The whole download must end within deadlineBaseSeconds plus the time
    // its declared size (Content-Length, else maxBytes) takes at
    // minBytesPerSecond: a server that trickles bytes just often enough to
    // escape the stall limit still ends it.
    long deadlineBaseSeconds = 60;
    std::uint64_t minBytesPerSecond = 4096;
};

// The deadline of a download of `declaredBytes`, in seconds.
std::uint64_t DownloadDeadlineSeconds(const XDownloadLimits& limits, std::uint64_t declaredBytes);

enum class DownloadError {
    None,
    RefusedAddress, // not https, nor http to 127.0.0.1 (also after a redirect)
    TooLarge,       // more bytes than the limit
    Unreachable,    // no connection, or none within the connect time-out
    Stalled,        // no byte for the stall time
    TooSlow,        // not done by its deadline (size at the minimum rate)
    Failed,         // anything else: HTTP error, local file, abort
};

struct XDownloadFailure {
    DownloadError kind = DownloadError::None;
    std::string detail; // the library's own words, for the curious
};

// The same within limits, on an allowed address only (IsAllowedDownloadUrl,
// after every redirect too); `failure` says why it failed.
bool DownloadUrlToFile(const std::string& url, const std::string& path, CDLCallback* callback,
                       const std::function<bool()>& shouldAbort, const XDownloadLimits& limits,
                       XDownloadFailure* failure);

} // namespace tavo
