#pragma once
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

} // namespace tavo
