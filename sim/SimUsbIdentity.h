#pragma once
#include "platform/UsbConverterInfo.h"

#include <string>

namespace tavo::sim {

// Makes the pseudo-terminal `devicePath` look like a USB converter with that
// identity to a program reading `sysfsRoot` (a test's stand-in for /sys):
// the tty's device link leads to an interface below a USB device holding the
// ids. Replaces an earlier entry of the same tty. False when it cannot write.
bool PublishUsbIdentity(const std::string& sysfsRoot, const std::string& devicePath, const UsbConverterInfo& info);

} // namespace tavo::sim
