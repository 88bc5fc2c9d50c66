/*
 * Builds a small sysfs-like tree. A USB device folder named after the ids and the serial holds the
 * attribute files and one interface folder per tty. A class/tty entry has a device symlink that
 * points at that interface.
 */
#include "sim/SimUsbIdentity.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace tavo::sim {

namespace fs = std::filesystem;

namespace {

bool WriteAttribute(const fs::path& folder, const char* name, const std::string& value)
{
    std::ofstream out(folder / name, std::ios::trunc);
    out << value << '\n';
    // The result is true only when the stream is still good after the flush, so a file that could
    // not be opened also gives false.
    return static_cast<bool>(out.flush());
}

} // namespace

bool PublishUsbIdentity(const std::string& sysfsRoot, const std::string& devicePath, const UsbConverterInfo& info)
{
    const std::string tty = fs::path(devicePath).filename().string();
    if (tty.empty())
        return false;
    std::error_code ec;
    // One USB device per identity, one interface per tty it has carried.
    const fs::path device =
        fs::path(sysfsRoot) / "devices" / ("usb-" + info.vendorId + "-" + info.productId + "-" + info.serial);
    const fs::path interface = device / ("if-" + tty);
    fs::create_directories(interface, ec);
    if (ec)
        return false;
    if (!WriteAttribute(device, "idVendor", info.vendorId) || !WriteAttribute(device, "idProduct", info.productId) ||
        !WriteAttribute(device, "manufacturer", info.manufacturer) ||
        !WriteAttribute(device, "product", info.product) || !WriteAttribute(device, "serial", info.serial))
        return false;
    const fs::path ttyFolder = fs::path(sysfsRoot) / "class" / "tty" / tty;
    fs::create_directories(ttyFolder, ec);
    if (ec)
        return false;
    // An existing link is removed first because a symlink cannot be created over it; an error from
    // the removal is overwritten by the next call.
    fs::remove(ttyFolder / "device", ec);
    fs::create_directory_symlink(fs::absolute(interface), ttyFolder / "device", ec);
    return !ec;
}

} // namespace tavo::sim
