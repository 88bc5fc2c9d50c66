/*
 * Checks how COM numbers are read from device names and how tty device names map to numbers. Also
 * checks how virtual ports, made by CPtyLine or registered by hand, are resolved and listed.
 */
#include "link/PortEnumeration.h"
#include "platform/ComPorts.h"
#include "support/PtyLine.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tavo;

TEST(ComPorts, NumbersFromDeviceNames)
{
    struct Case {
        const char* name;
        std::optional<unsigned> number;
    };
    // Only "COM", in any case, followed by digits alone yields a number; a bare COM, letters in
    // between or trailing characters give none.
    const Case cases[] = {{"COM3", 3u},        {"com12", 12u},          {"COM255", 255u},
                          {"COM", std::nullopt}, {"COMX1", std::nullopt}, {"COM1A", std::nullopt},
                          {"LPT1", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComNumberFromName(c.name), c.number);
    }
}

TEST(ComPorts, HardwareSchemeNumbers)
{
    struct Case {
        const char* device;
        std::optional<unsigned> number;
    };
    // The cases put ttyS0 to ttyS31 at 1 to 32, ttyUSB0 at 33, ttyACM2 at 67 and ttyAMA0 at 97;
    // ttyS32 falls outside its block and gets no number.
    const Case cases[] = {{"ttyS0", 1u},       {"ttyS31", 32u},         {"ttyS32", std::nullopt},
                          {"ttyUSB0", 33u},    {"ttyACM2", 67u},        {"ttyAMA0", 97u},
                          {"tty0", std::nullopt}, {"ttyUSBx", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        EXPECT_EQ(ComNumberOfDevice(c.device), c.number);
    }
}

TEST(ComPorts, VirtualPortsAreResolvedAndListedFirst)
{
    // Each CPtyLine provides a virtual port for its number while it lives; 5 is also the number
    // ttyS4 gets under the scheme above.
    tavo::test::CPtyLine a(201), b(5);
    EXPECT_EQ(ResolveComPort(201), VirtualPortsDir() + "/COM201");
    EXPECT_FALSE(ResolveComPort(202).has_value());
    EXPECT_FALSE(ResolveComPort(0).has_value());
    EXPECT_FALSE(ResolveComPort(256).has_value());

    std::vector<unsigned> numbers;
    EnumerateComPorts(numbers);
    ASSERT_GE(numbers.size(), 2u);
    // The first two listed numbers must be the virtual ports, in either order, hence the sort.
    std::vector<unsigned> first(numbers.begin(), numbers.begin() + 2);
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<unsigned>{5, 201}));
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 5u), 1) << "a virtual port shadows ttyS4";
}

TEST(ComPorts, ADanglingLinkIsNoPort)
{
    tavo::test::UsePrivatePortsDir();
    // The link names a missing device, so it must neither resolve nor appear among the listed
    // numbers.
    RegisterVirtualPort(77, "/dev/does-not-exist");
    EXPECT_FALSE(ResolveComPort(77).has_value());
    std::vector<unsigned> numbers;
    EnumerateComPorts(numbers);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 77u), 0);
    UnregisterVirtualPort(77);
}
