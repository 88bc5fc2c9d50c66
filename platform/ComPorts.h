#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo {

// A port is named by its COM number N. It resolves first to COM<N> in the
// virtual ports folder (a link the simulator or a test registers), then to a
// hardware device by a fixed scheme:
//   /dev/ttyS<k> -> COM(k+1), ttyUSB<k> -> COM(k+33), ttyACM<k> -> COM(k+65),
//   ttyAMA<k> -> COM(k+97).
struct ComPortEntry {
    unsigned number;
    std::string device;
};

// $TAVO_PORTS_DIR, else $XDG_RUNTIME_DIR/tavo-ports, else /tmp/tavo-ports-<uid>.
std::string VirtualPortsDir();
// Device path that COM number n would open; nullopt when nothing of that number exists.
std::optional<std::string> ResolveComPort(unsigned n);
// Every COM number 1..255 that resolves to an existing device, in the order found
// (virtual ports first, then hardware); each number once.
std::vector<ComPortEntry> ListComPorts();
// "COM3", "com12" -> 3, 12; anything else (COM, COMX1, COM1A, LPT1) -> nullopt.
std::optional<unsigned> ComNumberFromName(std::string_view name);
// COM number of a hardware device name such as "ttyUSB0"; nullopt for others.
std::optional<unsigned> ComNumberOfDevice(std::string_view deviceName);

// Registers `device` as COM<n> in the virtual ports folder (replacing an old
// link); returns the link path, empty on failure.
std::string RegisterVirtualPort(unsigned n, const std::string& device);
void UnregisterVirtualPort(unsigned n);

} // namespace tavo
