/*
 * Tests ResolveSuiteFolders, which picks the data, config, log and state folders from the
 * program's folder and the environment through injected callbacks. Also tests the folder maker,
 * and the reading of USB converter details from a sysfs tree built in a temporary folder. The
 * callbacks stand in for the file system and the environment, so each case is a plain table row.
 */
#include "platform/SuiteFolders.h"
#include "platform/UsbConverterInfo.h"
#include "support/LogDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

using namespace tavo;
namespace fs = std::filesystem;

TEST(SuiteFolders, BuildTreeKeepsEverythingBesideTheProgramAndAnInstallUsesXdg)
{
    struct Case {
        const char* name;
        const char* program;
        std::set<std::string> folders;   // existing folders
        std::set<std::string> writable;  // of those, the writable ones
        std::map<std::string, std::string> env;
        // The expected result, given in field order: installed, data, config, logs, state.
        SuiteFolders want;
    };
    const std::map<std::string, std::string> xdg = {
        {"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "/home/ann/cfg"}, {"XDG_STATE_HOME", "/home/ann/st"}};
    // An existing share/tavo-motion/ beside bin/, or a program folder the user cannot write,
    // counts as installed; only then do config, logs and state move to the XDG folders or their
    // HOME fallbacks, and a trailing slash on HOME adds no double slash.
    const Case cases[] = {
        {"build tree (a bin/ folder without share/ beside it)",
         "/src/build/bin/",
         {},
         {"/src/build/bin/"},
         xdg,
         {false, "/src/build/bin/", "/src/build/bin/", "/src/build/bin/", "/src/build/bin/"}},
        {"install prefix, writable (root, or a prefix in the home folder)",
         "/opt/tavo/bin/",
         {"/opt/tavo/share/tavo-motion/"},
         {"/opt/tavo/bin/"},
         xdg,
         {true, "/opt/tavo/share/tavo-motion/", "/home/ann/cfg/tavo-motion/", "/home/ann/st/tavo-motion/logs/",
          "/home/ann/st/tavo-motion/"}},
        {"install prefix, XDG variables unset",
         "/usr/bin/",
         {"/usr/share/tavo-motion/"},
         {},
         {{"HOME", "/home/ann"}},
         {true, "/usr/share/tavo-motion/", "/home/ann/.config/tavo-motion/", "/home/ann/.local/state/tavo-motion/logs/",
          "/home/ann/.local/state/tavo-motion/"}},
        {"relative XDG paths are ignored",
         "/usr/bin/",
         {"/usr/share/tavo-motion/"},
         {},
         {{"HOME", "/home/ann/"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_STATE_HOME", "st"}},
         {true, "/usr/share/tavo-motion/", "/home/ann/.config/tavo-motion/", "/home/ann/.local/state/tavo-motion/logs/",
          "/home/ann/.local/state/tavo-motion/"}},
        {"a folder the user cannot write, not a prefix",
         "/mnt/tools/",
         {},
         {},
         xdg,
         {true, "/mnt/tools/", "/home/ann/cfg/tavo-motion/", "/home/ann/st/tavo-motion/logs/",
          "/home/ann/st/tavo-motion/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SuiteFolderInputs in;
        in.programFolder = c.program;
        // A variable missing from the case's map reads as empty, just as an unset one would.
        in.getEnv = [&](const char* name) {
            auto it = c.env.find(name);
            return it == c.env.end() ? std::string() : it->second;
        };
        // The program folder itself always counts as existing, so each case lists only the other
        // folders.
        in.isFolder = [&](const std::string& path) { return c.folders.count(path) > 0 || path == c.program; };
        in.isWritable = [&](const std::string& path) { return c.writable.count(path) > 0; };
        const SuiteFolders got = ResolveSuiteFolders(in);
        EXPECT_EQ(got.installed, c.want.installed);
        EXPECT_EQ(got.data, c.want.data);
        EXPECT_EQ(got.config, c.want.config);
        EXPECT_EQ(got.logs, c.want.logs);
        EXPECT_EQ(got.state, c.want.state);
    }
}

TEST(SuiteFolders, MakeFoldersCreatesTheMissingParents)
{
    test::CTempDir dir;
    const std::string deep = dir.Path() + "state/tavo-motion/logs/";
    ASSERT_TRUE(MakeFolders(deep));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_TRUE(MakeFolders(deep)) << "an existing folder is fine";
    std::ofstream(dir.Path() + "file") << "x";
    // A path that runs through an existing file cannot be created, so the call reports failure.
    EXPECT_FALSE(MakeFolders(dir.Path() + "file/below/"));
}

namespace {

// A small sysfs: one FTDI converter (ttyUSB0, a usb-serial port below the
// interface), one CDC-ACM device without a serial number (ttyACM0, the tty
// right below the interface) and an on-board UART (ttyS0).
void MakeSysfs(const std::string& root)
{
    // Creates each file's parent folders first, so building the tree needs no separate folder
    // steps.
    const auto write = [](const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    };
    const fs::path usb1 = fs::path(root) / "devices/pci0000:00/0000:00:14.0/usb1";
    const fs::path ftdi = usb1 / "1-2";
    // The ids and names sit on the USB device folder, two levels above the port folder that the
    // tty's device link points at.
    write(ftdi / "idVendor", "0403\n");
    write(ftdi / "idProduct", "6001\n");
    write(ftdi / "manufacturer", "FTDI\n");
    write(ftdi / "product", "FT232R USB UART\n");
    write(ftdi / "serial", "A10K3X2B\n");
    const fs::path port = ftdi / "1-2:1.0/ttyUSB0";
    fs::create_directories(port / "tty/ttyUSB0");
    // Relative to tty/ttyUSB0, the link climbs to the interface folder and then names the port, so
    // the device is the usb-serial port below the interface.
    fs::create_directory_symlink("../../../ttyUSB0", port / "tty/ttyUSB0/device");

    const fs::path acm = usb1 / "1-3";
    write(acm / "idVendor", "2341\n");
    write(acm / "idProduct", "0043\n");
    write(acm / "product", "Uno\n");
    fs::create_directories(acm / "1-3:1.0/tty/ttyACM0");
    // This device link resolves to the interface folder itself, whose parent 1-3 holds the ids.
    fs::create_directory_symlink("../../../1-3:1.0", acm / "1-3:1.0/tty/ttyACM0/device");

    const fs::path uart = fs::path(root) / "devices/platform/serial8250";
    fs::create_directories(uart / "tty/ttyS0");
    // The UART's device link resolves to serial8250, and no folder above it holds ids.
    fs::create_directory_symlink("../../../serial8250", uart / "tty/ttyS0/device");

    // The class/tty links are how a tty name is found; each climbs two levels to the root and then
    // descends to that tty's own folder.
    fs::create_directories(fs::path(root) / "class/tty");
    fs::create_directory_symlink("../../devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0",
                                 fs::path(root) / "class/tty/ttyUSB0");
    fs::create_directory_symlink("../../devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/tty/ttyACM0",
                                 fs::path(root) / "class/tty/ttyACM0");
    fs::create_directory_symlink("../../devices/platform/serial8250/tty/ttyS0", fs::path(root) / "class/tty/ttyS0");
}

} // namespace

TEST(UsbConverterInfo, ReadFromASysfsTree)
{
    test::CTempDir dir;
    const std::string sys = dir.Path() + "sys";
    MakeSysfs(sys);
    struct Case {
        const char* tty;
        std::optional<std::string> described;
    };
    // The description joins vendor:product, the manufacturer and the product, then the serial;
    // fields the device lacks, as for the second device, are left out. A bare name works like one
    // under /dev/, and ".." gives nothing.
    const Case cases[] = {
        {"/dev/ttyUSB0", "0403:6001 FTDI FT232R USB UART, serial A10K3X2B"},
        {"ttyACM0", "2341:0043 Uno"},
        {"/dev/ttyS0", std::nullopt},   // not on USB: no parent up to the root has ids
        {"/dev/ttyUSB7", std::nullopt}, // sysfs does not know it
        {"..", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tty);
        const auto info = ReadUsbConverterInfo(c.tty, sys);
        ASSERT_EQ(info.has_value(), c.described.has_value());
        if (info) {
            EXPECT_EQ(DescribeUsbConverter(*info), *c.described);
        }
    }
    // The fields hold the sysfs values without their trailing newlines.
    const auto ftdi = ReadUsbConverterInfo("ttyUSB0", sys);
    ASSERT_TRUE(ftdi);
    EXPECT_EQ(ftdi->vendorId, "0403");
    EXPECT_EQ(ftdi->productId, "6001");
    EXPECT_EQ(ftdi->serial, "A10K3X2B");
}
