/*
 * Two commands that need no open line. One lists the serial ports, with the USB converter of each
 * hardware port. The other builds a request frame from bytes given on the command line. Each
 * prints tab-separated text or one JSON line.
 */
#include "cli/LinkCommands.h"

#include "cli/CliArgs.h"
#include "cli/CliJson.h"
#include "link/Frame.h"
#include "platform/ComPorts.h"
#include "platform/UsbConverterInfo.h"

#include <cstdint>
#include <cstdio>

namespace tavo::cli {

int RunPorts(const std::vector<std::string>& args, bool json)
{
    if (!args.empty()) {
        std::fprintf(stderr, "tavoctl: ports takes no arguments\n");
        return kExitUsage;
    }
    CJsonWriter out;
    out.BeginObject().Key("ports").BeginArray();
    for (const auto& port : ListComPorts()) {
        // A hardware port names its USB converter, so that two can be told apart.
        const auto usb = ComNumberOfDevice(port.device.substr(port.device.rfind('/') + 1))
                             ? ReadUsbConverterInfo(port.device)
                             : std::nullopt;
        if (json) {
            out.BeginObject().Field("com", port.number).Field("device", port.device).Key("converter");
            if (usb)
                out.Value(DescribeUsbConverter(*usb));
            else
                out.Null();
            out.EndObject();
        } else if (usb)
            std::printf("COM%u\t%s\t%s\n", port.number, port.device.c_str(), DescribeUsbConverter(*usb).c_str());
        else
            std::printf("COM%u\t%s\n", port.number, port.device.c_str());
    }
    if (json)
        PrintJsonLine(out.EndArray().EndObject());
    return kExitOk;
}

int RunFrame(const std::vector<std::string>& args, bool json)
{
    if (args.size() < 2) {
        std::fprintf(stderr, "tavoctl: usage: frame SLAVE TYPE [BYTE...]\n");
        return kExitUsage;
    }
    // The data count is checked before parsing; subtracting 2 is sound because there are at least
    // two arguments. For example, slave, type and kMaxRequestData + 1 data bytes are refused.
    if (args.size() - 2 > kMaxRequestData) {
        std::fprintf(stderr, "tavoctl: frame: at most %zu data bytes\n", kMaxRequestData);
        return kExitUsage;
    }
    std::vector<std::uint8_t> bytes;
    static const char* const kRoles[] = {"slave number", "frame type"};
    // Slave, type and data are all parsed as bytes. kRoles names only the first two in the error,
    // and every later argument is called a data byte.
    for (std::size_t i = 0; i < args.size(); ++i) {
        auto v = ParseNumber(args[i]);
        if (!v || *v < 0 || *v > 255) {
            std::fprintf(stderr, "tavoctl: frame: %s '%s' is not a byte (0 to 255, decimal or 0x hex)\n",
                         i < 2 ? kRoles[i] : "data byte", args[i].c_str());
            return kExitUsage;
        }
        bytes.push_back(static_cast<std::uint8_t>(*v));
    }
    // bytes[0] is the slave, bytes[1] the frame type, and the rest is the data, which may be
    // empty.
    auto frame = BuildRequestFrame(bytes[0], bytes[1], bytes.data() + 2, bytes.size() - 2);
    if (json) {
        CJsonWriter out;
        out.BeginObject().Key("frame").BeginArray();
        for (std::uint8_t b : frame)
            out.Value(b);
        PrintJsonLine(out.EndArray().EndObject());
        return kExitOk;
    }
    for (std::size_t i = 0; i < frame.size(); ++i)
        std::printf(i ? " %02X" : "%02X", frame[i]);
    std::printf("\n");
    return kExitOk;
}

} // namespace tavo::cli
