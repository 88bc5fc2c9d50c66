/*
 * Downloads one URL into a newly created file with libcurl, within the bounds of XDownloadLimits.
 * DownloadUrlToFile fills a CTransfer that both curl callbacks share. WriteData checks abort, the
 * final address (Begin, on the first chunk), the deadline and the byte limit before writing each
 * chunk; TransferInfo checks abort and deadline even while no data flows. After the transfer, the
 * flags in CTransfer decide which DownloadError is reported, then OnEnd, cleanup and removal of a
 * failed file follow. CCallbackRef holds the callback for the whole call, so its Release runs on
 * every return.
 */
#include "updater/Downloader.h"

#include "updater/DLCallback.h"
#include "updater/UrlPaths.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <curl/curl.h>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace tavo {

namespace {

struct CTransfer {
    CURL* curl = nullptr;
    int fd = -1;
    CDLCallback* callback = nullptr;
    // Points at the caller's function; an empty function never aborts, because Aborting tests it
    // before calling.
    const std::function<bool()>* shouldAbort = nullptr;
    bool begun = false;
    bool writeFailed = false;
    bool tooLarge = false;
    bool refusedAddress = false;
    std::uint64_t received = 0;
    std::uint64_t maxBytes = UINT64_MAX;
    const XDownloadLimits* limits = nullptr;
    std::chrono::steady_clock::time_point started;
    // Starts from maxBytes and is recomputed in Begin once Content-Length is known.
    std::uint64_t deadlineSeconds = 0;
    bool pastDeadline = false;

    bool Aborting() const { return *shouldAbort && (*shouldAbort)(); }

    // Once the size is declared the deadline follows it; before, the limit does.
    void SetDeadline(std::uint64_t declaredBytes) { deadlineSeconds = DownloadDeadlineSeconds(*limits, declaredBytes); }

    bool PastDeadline()
    {
        const auto elapsed = std::chrono::steady_clock::now() - started;
        // DownloadDeadlineSeconds can saturate at UINT64_MAX, which chrono seconds cannot hold, so
        // it is capped at INT32_MAX; once set, pastDeadline stays set.
        if (elapsed >=
            std::chrono::seconds(static_cast<std::int64_t>(std::min<std::uint64_t>(deadlineSeconds, INT32_MAX))))
            pastDeadline = true;
        return pastDeadline;
    }

    bool Begin()
    {
        begun = true;
        // A redirect may not lead anywhere the first address could not.
        const char* where = nullptr;
        // Checked on the first chunk, after curl has followed every redirect, so the final address
        // is the one tested.
        curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &where);
        if (!where || !IsAllowedDownloadUrl(where)) {
            refusedAddress = true;
            return false;
        }
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // A length of -1 (unknown) or 0 keeps the deadline from maxBytes; min keeps a huge
        // declared size from stretching the deadline past the byte limit.
        if (length > 0)
            SetDeadline(std::min(static_cast<std::uint64_t>(length), maxBytes));
        if (!callback)
            return true;
        const char* effective = nullptr;
        curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
        return callback->OnBegin(length > 0 ? static_cast<std::uint64_t>(length) : 0,
                                 effective ? effective : "");
    }
};

size_t WriteData(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<CTransfer*>(user);
    const size_t total = size * count;
    // Returning anything but total makes curl stop with a write error; the flags set here say why.
    if (t->Aborting() || (!t->begun && !t->Begin()) || t->PastDeadline())
        return 0;
    // Written as a subtraction so received + total cannot overflow: with maxBytes 1048576 and
    // 1048000 received, only 576 bytes remain, so a 1000-byte chunk is refused.
    if (total > t->maxBytes - t->received) {
        t->tooLarge = true;
        return 0;
    }
    size_t done = 0;
    while (done < total) {
        // Partial writes continue from where they stopped, and EINTR is retried.
        ssize_t n = write(t->fd, data + done, total - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            t->writeFailed = true;
            return 0;
        }
        done += static_cast<size_t>(n);
    }
    t->received += total;
    if (t->callback && !t->callback->OnData(t->received))
        return 0;
    return total;
}

// Called about once a second even while no data flows, so an abort is seen
// on a stalled connection too.
int TransferInfo(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* t = static_cast<CTransfer*>(user);
    // Also reads the callback's abort flag directly, because WriteData only sees it through OnData
    // while data arrives.
    if (t->Aborting() || (t->callback && t->callback->AbortRequested()) || t->PastDeadline())
        return 1;
    return 0;
}

void GlobalInit()
{
    static std::once_flag once;
    // curl_global_init is not thread-safe, so it runs once per process.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Holds a reference on the callback for the length of one download.
class CCallbackRef {
public:
    explicit CCallbackRef(CDLCallback* cb) : m_cb(cb)
    {
        if (m_cb)
            m_cb->AddRef();
    }
    ~CCallbackRef()
    {
        if (m_cb)
            m_cb->Release();
    }
    CCallbackRef(const CCallbackRef&) = delete;
    CCallbackRef& operator=(const CCallbackRef&) = delete;

private:
    CDLCallback* m_cb;
};

} // namespace

std::uint64_t DownloadDeadlineSeconds(const XDownloadLimits& limits, std::uint64_t declaredBytes)
{
    // The rate floor of 1 avoids division by zero; a negative base counts as 0. With the defaults,
    // 1048576 bytes take 256 s at 4096 bytes/s, plus 60 gives 316 s.
    const std::uint64_t rate = std::max<std::uint64_t>(limits.minBytesPerSecond, 1);
    const std::uint64_t base = static_cast<std::uint64_t>(std::max(limits.deadlineBaseSeconds, 0L));
    const std::uint64_t transfer = declaredBytes / rate + (declaredBytes % rate ? 1 : 0);
    return transfer > UINT64_MAX - base ? UINT64_MAX : base + transfer;
}

bool DownloadUrlToFile(const std::string& url, const std::string& path, CDLCallback* callback,
                       const std::function<bool()>& shouldAbort)
{
    XDownloadLimits limits;
    // The short form lifts only the byte cap and keeps the other defaults.
    limits.maxBytes = UINT64_MAX;
    return DownloadUrlToFile(url, path, callback, shouldAbort, limits, static_cast<XDownloadFailure*>(nullptr));
}

bool DownloadUrlToFile(const std::string& url, const std::string& path, CDLCallback* callback,
                       const std::function<bool()>& shouldAbort, const XDownloadLimits& limits,
                       XDownloadFailure* failure)
{
    auto fail = [&](DownloadError kind, const std::string& detail) {
        if (failure)
            *failure = {kind, detail};
        return false;
    };
    GlobalInit();
    CCallbackRef ref(callback);
    // The old file is removed first so that O_EXCL can create it; anything that reappears at the
    // path, a link included, makes open fail instead of being written through.
    unlink(path.c_str());
    if (!IsAllowedDownloadUrl(url))
        return fail(DownloadError::RefusedAddress, url);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(DownloadError::Failed, "cannot create " + path);
    CURL* curl = curl_easy_init();
    if (!curl) {
        close(fd);
        unlink(path.c_str());
        return fail(DownloadError::Failed, "no network library");
    }
    CTransfer t;
    t.curl = curl;
    t.fd = fd;
    t.callback = callback;
    t.shouldAbort = &shouldAbort;
    t.maxBytes = limits.maxBytes;
    t.limits = &limits;
    t.started = std::chrono::steady_clock::now();
    t.SetDeadline(limits.maxBytes);

    // No local cache exists here; ask proxies not to answer from theirs.
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Up to 10 redirects are followed, limited to http and https; Begin checks where they end.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // An HTTP status of 400 or above becomes a curl error, so an error page is never kept as the
    // installer.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &TransferInfo);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    // Enables TransferInfo, which curl skips otherwise.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    // Under 1 byte/s for stallSeconds ends with CURLE_OPERATION_TIMEDOUT, reported below as
    // Stalled once connected.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
    // Lets curl refuse a declared size over the limit before any data; WriteData catches
    // undeclared excess.
    if (limits.maxBytes < static_cast<std::uint64_t>(INT64_MAX))
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    char curlError[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);

    CURLcode rc = curl_easy_perform(curl);
    bool ok = rc == CURLE_OK && !t.writeFailed;
    // An empty body never calls WriteData, so the address check and OnBegin run here instead.
    if (ok && !t.begun)
        ok = t.Begin();
    // The flags come first because their own failures reach curl only as a write error or an
    // aborted transfer; a refused oversize chunk still reports TooLarge.
    if (!ok && failure) {
        const std::string said = curlError[0] ? curlError : curl_easy_strerror(rc);
        curl_off_t connectedAfter = 0;
        // A non-zero connect time means a connection was made, so a time-out is a stall rather
        // than an unreachable server.
        curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectedAfter);
        if (t.refusedAddress)
            fail(DownloadError::RefusedAddress, "redirected");
        else if (t.pastDeadline)
            fail(DownloadError::TooSlow, "not done within its deadline of " + std::to_string(t.deadlineSeconds) +
                                             " s (" + std::to_string(limits.deadlineBaseSeconds) + " s and " +
                                             std::to_string(limits.minBytesPerSecond) + " bytes/s for its size), " +
                                             std::to_string(t.received) + " bytes received");
        else if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
            fail(DownloadError::TooLarge, std::to_string(limits.maxBytes) + " bytes at most");
        else if (rc == CURLE_OPERATION_TIMEDOUT && connectedAfter > 0)
            fail(DownloadError::Stalled, said);
        else if (rc == CURLE_OPERATION_TIMEDOUT || rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST)
            fail(DownloadError::Unreachable, said);
        else if (t.writeFailed)
            fail(DownloadError::Failed, "cannot write " + path);
        else
            fail(DownloadError::Failed, rc != CURLE_OK ? said : "refused by the receiver");
    }
    // OnEnd runs only on success and can still turn it into a failure through a late abort.
    if (ok && callback)
        ok = callback->OnEnd(t.received);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    // A failed close counts as a failed download.
    if (close(fd) != 0)
        ok = false;
    // No partial or refused file is left at the path.
    if (!ok)
        unlink(path.c_str());
    return ok;
}

} // namespace tavo
