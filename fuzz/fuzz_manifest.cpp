// An update manifest as the server sends it: parsed, its entry chosen, and
// every field Novaro reads taken out of it.
#include "updater/AppDescriptor.h"
#include "updater/UrlPaths.h"
#include "updater/VersionText.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string xml(reinterpret_cast<const char*>(data), size);
    tavo::CAppDescriptor d("https://updates.example.com/software/TavoMotion_VimaQ_V6.xml");
    if (!d.Parse(xml))
        return 0;
    if (!d.SelectEntry("{6C1F0A52-3B8E-4D7A-9E21-5F0C2A7B9D13}"))
        return 0;
    (void)d.Title();
    (void)d.InstallerSize();
    (void)d.InstallerSignature();
    if (const auto v = d.Version())
        (void)tavo::FormatVersion(*v);
    if (const auto url = d.InstallerUrl()) {
        if (url->size() > tavo::kMaxUrlLength)
            std::abort();
        (void)tavo::IsAllowedDownloadUrl(*url);
        (void)tavo::LocalFileNameFromUrl(*url);
    }
    return 0;
}
