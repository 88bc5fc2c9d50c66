#pragma once
#include "platform/UsbConverterInfo.h"
#include "sim/SimDrive.h"
#include "sim/SimFaults.h"
#include "sim/SimLine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavo::sim {

struct SimDriveSpec {
    std::uint8_t slave = 0;
    std::uint8_t model = 0;
    SimDriveOptions options;
};

// The command line of tavo-drive-sim.
// A drive that stops answering a while after the start, the line staying up.
struct SimSilenceSpec {
    std::uint8_t slave = 0;
    unsigned afterMs = 0;
};

struct SimProgramOptions {
    SimLineConfig line;
    SimFaultConfig faults;
    std::vector<SimDriveSpec> drives;
    std::vector<SimSilenceSpec> silences;
    std::string controlPath; // FIFO of commands while it runs
    // A USB converter's identity for the line, published under `sysfsRoot`
    // (a stand-in for /sys) at the start and after each re-plug.
    std::optional<UsbConverterInfo> usb;
    std::string sysfsRoot;
    bool help = false;
    bool version = false;
};

// Fills `out`; on a bad argument returns false with a message in `error`.
bool ParseSimOptions(const std::vector<std::string>& args, SimProgramOptions& out, std::string& error);
// "VID:PID:SERIAL[:MANUFACTURER[:PRODUCT]]"
bool ParseUsbIdentity(const std::string& text, UsbConverterInfo& out);
// "SLAVE:MODEL[:OPTION,...]"
bool ParseDriveSpec(const std::string& text, SimDriveSpec& out, std::string& error);
const char* SimUsage();

} // namespace tavo::sim
