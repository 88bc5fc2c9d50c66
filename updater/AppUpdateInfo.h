#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tavo {

using UpdateVersion = std::array<std::uint32_t, 4>; // major, minor, build, revision

// The facts of one update run.
struct CAppUpdateInfo {
    std::string m_guid;
    UpdateVersion m_currentVersion{0, 0, 0, 0};
    std::string m_mainWindowTitle;
    std::string m_manifestUrl;
    std::string m_appTitle;
    std::string m_installerUrl;
    // Base64 Ed25519 signature of the installer, from the manifest entry.
    std::string m_installerSignature;
    std::string m_installerPath;
    // What the manifest offers: the version and the installer's size, both
    // covered by the signature.
    std::optional<UpdateVersion> m_offeredVersion;
    std::optional<std::uint64_t> m_installerSize;
};

} // namespace tavo
