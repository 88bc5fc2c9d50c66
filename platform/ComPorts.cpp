/*
 * Maps COM numbers to device paths and back. A number resolves to a link in a per-user virtual
 * ports folder when one exists; otherwise it resolves to a hardware device through a fixed table
 * of name prefixes, each owning a block of 32 numbers. ListComPorts scans the virtual folder first
 * and then /dev, keeping the first path it finds for each number. RegisterVirtualPort and
 * UnregisterVirtualPort manage the links that take precedence.
 */
#include "platform/ComPorts.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace tavo {

namespace {

constexpr unsigned kMaxComNumber = 255; // port numbers travel in one byte

struct DeviceScheme {
    const char* prefix;
    unsigned offset;
    unsigned count;
};
// The blocks are 1..32, 33..64, 65..96 and 97..128, so ttyUSB5 is COM38; a device index of 32 or
// more has no number.
constexpr DeviceScheme kSchemes[] = {
    {"ttyS", 1, 32}, {"ttyUSB", 33, 32}, {"ttyACM", 65, 32}, {"ttyAMA", 97, 32}};

std::optional<unsigned> DigitsOnly(std::string_view s)
{
    // Nine digits at most keeps v inside 32 bits, since 999999999 still fits.
    if (s.empty() || s.size() > 9)
        return std::nullopt;
    unsigned v = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    return v;
}

bool Exists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0; // follows the link: a dangling one does not count
}

std::string VirtualLink(unsigned n)
{
    return VirtualPortsDir() + "/COM" + std::to_string(n);
}

} // namespace

std::string VirtualPortsDir()
{
    if (const char* d = std::getenv("TAVO_PORTS_DIR"); d && *d)
        return d;
    if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r)
        return std::string(r) + "/tavo-ports";
    return "/tmp/tavo-ports-" + std::to_string(::getuid());
}

std::optional<unsigned> ComNumberFromName(std::string_view name)
{
    // At least one character must follow COM, and DigitsOnly then requires that all of them be
    // digits.
    if (name.size() < 4)
        return std::nullopt;
    for (int i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i])
            return std::nullopt;
    return DigitsOnly(name.substr(3));
}

std::optional<unsigned> ComNumberOfDevice(std::string_view deviceName)
{
    for (const auto& s : kSchemes) {
        std::string_view prefix(s.prefix);
        if (deviceName.substr(0, prefix.size()) != prefix)
            continue;
        auto k = DigitsOnly(deviceName.substr(prefix.size()));
        if (k && *k < s.count)
            return s.offset + *k;
    }
    return std::nullopt;
}

std::optional<std::string> ResolveComPort(unsigned n)
{
    // Zero and numbers above 255 never resolve, even if a link or device of that number exists.
    if (n == 0 || n > kMaxComNumber)
        return std::nullopt;
    std::string link = VirtualLink(n);
    // Exists follows the link, so a virtual link whose device has gone falls through to the
    // hardware table.
    if (Exists(link))
        return link;
    for (const auto& s : kSchemes) {
        if (n >= s.offset && n < s.offset + s.count) {
            std::string dev = "/dev/" + std::string(s.prefix) + std::to_string(n - s.offset);
            if (Exists(dev))
                return dev;
        }
    }
    return std::nullopt;
}

std::vector<ComPortEntry> ListComPorts()
{
    std::vector<ComPortEntry> out;
    std::set<unsigned> seen;
    auto scan = [&](const std::string& dir, bool virtualFolder) {
        DIR* d = ::opendir(dir.c_str());
        if (!d)
            return;
        while (dirent* e = ::readdir(d)) {
            std::string_view name(e->d_name);
            auto n = virtualFolder ? ComNumberFromName(name) : ComNumberOfDevice(name);
            // COM0 parses, so 0 is rejected here as well; seen keeps the first path for each
            // number, which lets a virtual link win over a device found later.
            if (!n || *n == 0 || *n > kMaxComNumber || seen.count(*n))
                continue;
            std::string path = dir + "/" + std::string(name);
            if (!Exists(path))
                continue;
            // A virtual link shadows the hardware device of the same number.
            if (!virtualFolder && Exists(VirtualLink(*n)))
                continue;
            seen.insert(*n);
            out.push_back({*n, path});
        }
        ::closedir(d);
    };
    scan(VirtualPortsDir(), true);
    scan("/dev", false);
    return out;
}

std::string RegisterVirtualPort(unsigned n, const std::string& device)
{
    std::string dir = VirtualPortsDir();
    ::mkdir(dir.c_str(), 0700);
    std::string link = VirtualLink(n);
    ::unlink(link.c_str());
    if (::symlink(device.c_str(), link.c_str()) != 0)
        return {};
    return link;
}

void UnregisterVirtualPort(unsigned n)
{
    ::unlink(VirtualLink(n).c_str());
}

} // namespace tavo
