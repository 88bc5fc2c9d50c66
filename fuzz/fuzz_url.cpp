// Addresses from a manifest: the allowed-address rule, the installer's file
// name and relative resolution. A file name never climbs out of its folder.
#include "updater/UrlPaths.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    // "base\nreference", or one address.
    const std::size_t nl = input.find('\n');
    const std::string first = input.substr(0, nl);
    (void)tavo::IsAllowedDownloadUrl(first);
    if (const auto name = tavo::LocalFileNameFromUrl(first)) {
        if (name->empty() || *name == "." || *name == ".." || name->find('/') != std::string::npos)
            std::abort();
    }
    if (nl != std::string::npos) {
        if (const auto resolved = tavo::ResolveRelativeUrl(first, input.substr(nl + 1))) {
            if (resolved->size() > tavo::kMaxUrlLength)
                std::abort();
            (void)tavo::IsAllowedDownloadUrl(*resolved);
        }
    }
    return 0;
}
