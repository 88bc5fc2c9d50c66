#pragma once
#include <optional>
#include <string>

namespace tavo {

// URLs and local paths longer than this are refused, never cut.
inline constexpr std::size_t kMaxUrlLength = 259;

// The local file name for a download: the URL's last path segment,
// percent-decoded. Query and fragment never take part. Nullopt when the URL
// does not parse or the name is empty, "." or "..", or holds a path
// separator or a control character.
std::optional<std::string> LocalFileNameFromUrl(const std::string& url);

// Resolves `reference` against the absolute `base` URL, normalises the syntax
// and writes it back. Nullopt when either does not parse, the base is not
// absolute, or the result is longer than kMaxUrlLength.
std::optional<std::string> ResolveRelativeUrl(const std::string& base, const std::string& reference);

// The per-user folder downloads go to: "novaro-<uid>/" in the temporary
// folder, created with mode 0700. Nullopt when it cannot be made, or when the
// path is taken by something that is not a private directory of this user.
std::optional<std::string> PrivateDownloadFolder();

// Private folder + LocalFileNameFromUrl; nullopt when either fails or the path
// is longer than kMaxUrlLength.
std::optional<std::string> LocalPathForUrl(const std::string& url);

// Only https is fetched; plain http only from this machine (127.0.0.1), which
// is where the tests serve. No user name or password in the address.
bool IsAllowedDownloadUrl(const std::string& url);

} // namespace tavo
