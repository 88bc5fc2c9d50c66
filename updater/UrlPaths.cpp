/*
 * Turns update URLs into checked local download paths and decides which URLs may be fetched, all
 * through uriparser. CParsedUri owns one parsed URI and frees its members when it goes out of
 * scope, so each early return below releases it. LocalPathForUrl joins PrivateDownloadFolder with
 * LocalFileNameFromUrl, which percent-decodes the last path segment and rejects names that could
 * leave that folder. ResolveRelativeUrl builds absolute addresses from relative ones, and
 * IsAllowedDownloadUrl limits schemes and hosts.
 */
#include "updater/UrlPaths.h"

#include "platform/ProgramFolder.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <uriparser/Uri.h>
#include <vector>

namespace tavo {

namespace {

class CParsedUri {
public:
    // m_ok records whether parsing succeeded; the destructor frees the members either way, so
    // callers must check Ok() before using Get().
    explicit CParsedUri(const std::string& text)
    {
        const char* errorPos = nullptr;
        m_ok = uriParseSingleUriA(&m_uri, text.c_str(), &errorPos) == URI_SUCCESS;
    }
    ~CParsedUri() { uriFreeUriMembersA(&m_uri); }
    CParsedUri(const CParsedUri&) = delete;
    CParsedUri& operator=(const CParsedUri&) = delete;
    bool Ok() const { return m_ok; }
    UriUriA* Get() { return &m_uri; }

private:
    UriUriA m_uri{};
    bool m_ok = false;
};

// Value of one hex digit in either case, or -1, which PercentDecode treats as a malformed escape.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> PercentDecode(const char* first, const char* afterLast)
{
    std::string out;
    for (const char* p = first; p < afterLast; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        // An escape needs '%' plus two digits inside the range, so a trailing "%4" makes the whole
        // name invalid instead of being copied.
        if (afterLast - p < 3)
            return std::nullopt;
        int hi = HexValue(p[1]);
        int lo = HexValue(p[2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // For example "%41" gives 4*16+1 = 65, 'A'; "%2F" yields '/', which IsSafeFileName then
        // refuses.
        out += static_cast<char>(hi * 16 + lo);
        // Skips the two digits just read; the loop's ++p moves past the second one.
        p += 2;
    }
    return out;
}

bool IsSafeFileName(const std::string& name)
{
    // The checks run on the decoded bytes, so an encoded ".." or an encoded slash is caught here
    // too.
    if (name.empty() || name == "." || name == ".." || name.size() > 255)
        return false;
    for (unsigned char c : name) {
        // Slashes of both kinds and control bytes, including a decoded NUL, would split or cut the
        // path that LocalPathForUrl builds.
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string> LocalFileNameFromUrl(const std::string& url)
{
    if (url.size() > kMaxUrlLength)
        return std::nullopt;
    CParsedUri uri(url);
    // Without a pathTail the URL has no path segment that could name the file.
    if (!uri.Ok() || uri.Get()->pathTail == nullptr)
        return std::nullopt;
    const UriTextRangeA& seg = uri.Get()->pathTail->text;
    if (seg.first == nullptr)
        return std::nullopt;
    auto name = PercentDecode(seg.first, seg.afterLast);
    if (!name || !IsSafeFileName(*name))
        return std::nullopt;
    return name;
}

std::optional<std::string> ResolveRelativeUrl(const std::string& base, const std::string& reference)
{
    CParsedUri baseUri(base);
    CParsedUri relUri(reference);
    if (!baseUri.Ok() || !relUri.Ok())
        return std::nullopt;
    UriUriA resolved{};
    // resolved is freed on the failure path as well as after success.
    if (uriAddBaseUriA(&resolved, relUri.Get(), baseUri.Get()) != URI_SUCCESS) {
        uriFreeUriMembersA(&resolved);
        return std::nullopt;
    }
    std::optional<std::string> out;
    int chars = 0;
    // The needed length is asked for first and refused above kMaxUrlLength, so the buffer is never
    // larger than 260 bytes, terminator included.
    if (uriNormalizeSyntaxA(&resolved) == URI_SUCCESS &&
        uriToStringCharsRequiredA(&resolved, &chars) == URI_SUCCESS && chars >= 0 &&
        static_cast<std::size_t>(chars) <= kMaxUrlLength) {
        std::vector<char> buf(static_cast<std::size_t>(chars) + 1, '\0');
        int written = 0;
        // The size passed counts the terminator, hence chars + 1.
        if (uriToStringA(buf.data(), &resolved, chars + 1, &written) == URI_SUCCESS)
            out = std::string(buf.data());
    }
    uriFreeUriMembersA(&resolved);
    return out;
}

std::optional<std::string> PrivateDownloadFolder()
{
    std::string dir = TempFolder() + "novaro-" + std::to_string(getuid());
    // EEXIST is accepted because the folder is reused across runs; whatever is already there is
    // checked next.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    struct stat st {};
    // lstat rather than stat, so a symlink at this path is refused instead of followed; the folder
    // must also belong to this user.
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return std::nullopt;
    // An existing folder with any group or other permission bits is tightened to 0700 rather than
    // refused.
    if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0)
        return std::nullopt;
    return dir + "/";
}

std::optional<std::string> LocalPathForUrl(const std::string& url)
{
    auto name = LocalFileNameFromUrl(url);
    if (!name)
        return std::nullopt;
    auto dir = PrivateDownloadFolder();
    if (!dir)
        return std::nullopt;
    std::string path = *dir + *name;
    if (path.size() > kMaxUrlLength)
        return std::nullopt;
    return path;
}

bool IsAllowedDownloadUrl(const std::string& url)
{
    if (url.size() > kMaxUrlLength)
        return false;
    CParsedUri uri(url);
    if (!uri.Ok())
        return false;
    const UriUriA* u = uri.Get();
    auto text = [](const UriTextRangeA& r) {
        return r.first && r.afterLast ? std::string(r.first, r.afterLast) : std::string();
    };
    std::string scheme = text(u->scheme);
    // The scheme is compared case-insensitively: "HTTPS" is lowered to "https".
    for (char& c : scheme)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const std::string host = text(u->hostText);
    if (host.empty() || !text(u->userInfo).empty())
        return false;
    if (scheme == "https")
        return true;
    // Hosts compare as plain text, so "localhost" or "127.1" is refused for plain http.
    return scheme == "http" && host == "127.0.0.1";
}

} // namespace tavo
