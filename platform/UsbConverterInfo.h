#pragma once
#include <optional>
#include <string>

namespace tavo {

// What the USB device behind a serial port says of itself, so that a user can
// tell two converters apart. Fields the device does not report stay empty.
struct UsbConverterInfo {
    std::string vendorId;  // "0403"
    std::string productId; // "6001"
    std::string manufacturer;
    std::string product;
    std::string serial;
};

// Reads sysfs for a tty such as "ttyUSB0" (a path such as "/dev/ttyUSB0" is
// taken by its last part): the tty's device link, then up its parents to the
// USB device. nullopt when the tty is not on USB or sysfs does not know it.
std::optional<UsbConverterInfo> ReadUsbConverterInfo(const std::string& tty, const std::string& sysfsRoot = "/sys");

// "0403:6001 FTDI FT232R USB UART, serial A10K3X2B"
std::string DescribeUsbConverter(const UsbConverterInfo& info);

} // namespace tavo
