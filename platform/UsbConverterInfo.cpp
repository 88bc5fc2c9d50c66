/*
 * Finds out which USB device is behind a serial port. It starts at the tty's device link in sysfs
 * and walks up to the first parent that has an idVendor file, then reads that device's descriptive
 * attributes. The COM helpers resolve a port number to its device and canonicalise the path before
 * the lookup. FindComPortOfConverter then scans every listed port for one whose serial, vendor and
 * product match. An environment variable can point the sysfs root elsewhere.
 */
#include "platform/UsbConverterInfo.h"

#include "platform/ComPorts.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace tavo {

namespace {

// The first line of a sysfs attribute, without its line end; empty when absent.
std::string Attribute(const std::string& folder, const char* name)
{
    // When the attribute file is missing, the stream fails and getline leaves the line empty.
    std::ifstream in(folder + "/" + name);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

bool IsFile(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string RealPath(const std::string& path)
{
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

} // namespace

std::optional<UsbConverterInfo> ReadUsbConverterInfo(const std::string& tty, const std::string& sysfsRoot)
{
    // When there is no '/', rfind returns npos and npos + 1 wraps to 0, so the whole string is the
    // name; a trailing '/' gives an empty name and so nullopt.
    const std::string name = tty.substr(tty.rfind('/') + 1);
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    // Both paths are canonicalised so that the prefix test below compares resolved paths.
    const std::string root = RealPath(sysfsRoot);
    std::string folder = RealPath(sysfsRoot + "/class/tty/" + name + "/device");
    if (root.empty() || folder.empty())
        return std::nullopt;
    // The tty hangs on a USB interface; the device with the ids is a parent of
    // it. Never above the sysfs root.
    while (folder.size() > root.size() && folder.compare(0, root.size() + 1, root + "/") == 0) {
        if (IsFile(folder + "/idVendor")) {
            UsbConverterInfo info;
            info.vendorId = Attribute(folder, "idVendor");
            info.productId = Attribute(folder, "idProduct");
            info.manufacturer = Attribute(folder, "manufacturer");
            info.product = Attribute(folder, "product");
            info.serial = Attribute(folder, "serial");
            return info;
        }
        folder.erase(folder.rfind('/'));
    }
    return std::nullopt;
}

std::string DescribeUsbConverter(const UsbConverterInfo& info)
{
    std::string text = info.vendorId + ":" + info.productId;
    // Manufacturer and product are each added with a leading space, and only when present.
    for (const std::string* part : {&info.manufacturer, &info.product})
        if (!part->empty())
            text += " " + *part;
    if (!info.serial.empty())
        text += ", serial " + info.serial;
    return text;
}

std::string UsbSysfsRoot()
{
    if (const char* root = std::getenv("TAVO_SYSFS_ROOT"); root && *root)
        return root;
    return "/sys";
}

std::optional<UsbConverterInfo> ReadComPortConverter(unsigned n)
{
    const auto device = ResolveComPort(n);
    if (!device)
        return std::nullopt;
    const std::string real = RealPath(*device);
    // Canonicalising follows a virtual port's link to the real device, whose last component then
    // names the tty.
    return real.empty() ? std::nullopt : ReadUsbConverterInfo(real, UsbSysfsRoot());
}

bool IsSameConverter(const UsbConverterInfo& a, const UsbConverterInfo& b)
{
    // An empty serial never matches, even against itself, so converters without serial numbers are
    // never taken as the same one.
    return !a.serial.empty() && a.serial == b.serial && a.vendorId == b.vendorId && a.productId == b.productId;
}

std::optional<unsigned> FindComPortOfConverter(const UsbConverterInfo& converter)
{
    for (const ComPortEntry& entry : ListComPorts())
        if (const auto info = ReadComPortConverter(entry.number); info && IsSameConverter(*info, converter))
            return entry.number;
    return std::nullopt;
}

} // namespace tavo
