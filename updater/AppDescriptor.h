#pragma once
#include "updater/AppUpdateInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tinyxml2.h>

namespace tavo {

// The parsed update manifest and the application entry chosen in it.
class CAppDescriptor {
public:
    explicit CAppDescriptor(std::string manifestUrl = {});

    bool LoadFile(const std::string& path);
    bool Parse(const std::string& xml);

    // Picks the first element, from the first Application child of the root
    // on, whose GUID text matches ignoring ASCII case.
    bool SelectEntry(const std::string& guid);
    bool Found() const { return m_found; }

    std::string Title() const;
    // Nullopt when the entry gives no readable version.
    std::optional<UpdateVersion> Version() const;
    // The installer URL, resolved against the manifest URL when marked
    // relative; nullopt when missing, too long or not resolvable.
    std::optional<std::string> InstallerUrl() const;
    // The installer's size in bytes from Output/Size; nullopt when missing or
    // not a plain decimal number.
    std::optional<std::uint64_t> InstallerSize() const;
    // Base64 signature of the installer; empty when the entry has none.
    std::string InstallerSignature() const;

private:
    const tinyxml2::XMLElement* Path(std::initializer_list<const char*> names) const;

    tinyxml2::XMLDocument m_doc;
    const tinyxml2::XMLElement* m_app = nullptr;
    bool m_found = false;
    std::string m_manifestUrl;
};

} // namespace tavo
