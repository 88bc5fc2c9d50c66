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

namespace tavo {

// Where the USB identities of serial ports are read: $TAVO_SYSFS_ROOT (a
// test's stand-in), else /sys.
std::string UsbSysfsRoot();
// The converter behind COM<n> (a virtual port's link is followed to its
// device); nullopt when it is not a USB converter or the port is not there.
std::optional<UsbConverterInfo> ReadComPortConverter(unsigned n);
// The same converter by what it says of itself: vendor, product and a serial
// number (without one, two converters of a kind cannot be told apart).
bool IsSameConverter(const UsbConverterInfo& a, const UsbConverterInfo& b);
// The COM number under which that converter is present now; nullopt when none.
std::optional<unsigned> FindComPortOfConverter(const UsbConverterInfo& converter);

} // namespace tavo
