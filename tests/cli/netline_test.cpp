// tavoctl over network lines: watch --reconnect across a gateway in front of
// the simulator that is stopped and started again on its port.
#include "sim/SimLine.h"
#include "support/Gateway.h"
#include "support/LogDir.h"
#include "support/Process.h"
#include "support/PtyLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace tavo;
using namespace tavo::sim;
using namespace tavo::test;

namespace {

// Registered once for the whole binary, so ExitUnlessGatewaysInstalled runs before any test in it.
class RequireGateways : public ::testing::Environment {
public:
    void SetUp() override { ExitUnlessGatewaysInstalled(); }
};
// Registering during static initialisation is what adds the environment. gtest owns it, and the
// pointer is kept only so that the call happens.
[[maybe_unused]] const auto* const kRequireGateways = ::testing::AddGlobalTestEnvironment(new RequireGateways);

// One drive, slave 1, servo-on at start, on a line with the default configuration. Tests reach it
// through a gateway in front of line.DevicePath().
class TavoctlNetLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        UsePrivatePortsDir();
        SimDriveOptions servoOn;
        servoOn.servoOnAtStart = true;
        ASSERT_NE(line.AddDrive(1, 30, servoOn), nullptr);
        std::string error;
        ASSERT_TRUE(line.Start(&error)) << error;
    }

    // Stops the gateway once the drive has answered a few more status reads.
    std::thread StopWhenWatching(CGateway& gateway)
    {
        // The count is taken before the thread starts, so the 15 further answers are counted from
        // this moment.
        const unsigned before = line.Counts().answers;
        return std::thread([this, &gateway, before] {
            // After 20 s the gateway is killed anyway, so a watch that gets no answers cannot hang
            // the test.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (line.Counts().answers < before + 15 && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            gateway.Kill();
        });
    }

    CSimLine line{SimLineConfig{}};
    CTempDir dir;
};

} // namespace

TEST_F(TavoctlNetLine, WatchWithReconnectGoesOnAcrossAStoppedGateway)
{
    // Each gateway kind in turn: ser2net raw, ser2net with RFC 2217, and socat raw.
    for (auto kind : {CGateway::Kind::Ser2netRaw, CGateway::Kind::Ser2netRfc2217, CGateway::Kind::SocatRaw}) {
        SCOPED_TRACE(GatewayKindName(kind));
        CGateway gateway(kind, line.DevicePath(), dir);
        ASSERT_TRUE(gateway.Running());
        const unsigned answersBefore = line.Counts().answers;
        std::thread stop = StopWhenWatching(gateway);
        bool restarted = false;
        unsigned answersAtRestart = 0;
        // The callback sees stderr as it grows, and it reacts only to the first "line lost"
        // message.
        auto r = RunProgramWatching("tavoctl", {"-p", gateway.LineName(), "watch", "10", "--reconnect", "20"},
                                    [&](const std::string& err) {
                                        // On the loss, the stopper is joined so the kill has
                                        // finished. The answer count is noted, and the gateway is
                                        // started again on its port.
                                        if (restarted || err.find("tavoctl: line lost\n") == std::string::npos)
                                            return;
                                        restarted = true;
                                        stop.join();
                                        answersAtRestart = line.Counts().answers;
                                        EXPECT_TRUE(gateway.Restart());
                                    });
        // If no loss was ever reported, the stopper is still joinable. Joining it here keeps the
        // std::thread destructor from calling std::terminate.
        if (stop.joinable())
            stop.join();
        EXPECT_EQ(r.exitCode, 0) << r.err;
        ASSERT_TRUE(restarted) << r.err;
        // The stop came only after at least 15 answers beyond the count taken before the watch.
        EXPECT_GE(answersAtRestart, answersBefore + 15);
        EXPECT_NE(r.err.find("tavoctl: line back after "), std::string::npos) << r.err;
        // Statuses after the gap, each the drive's answer.
        EXPECT_GE(line.Counts().answers, answersAtRestart + 5);
        // At least 5 * 8 = 40 lines on stdout over the whole run.
        EXPECT_GE(std::count(r.out.begin(), r.out.end(), '\n'), 5 * 8) << r.out;
    }
}

TEST_F(TavoctlNetLine, WatchWithReconnectEndsWithExit3WhenTheGatewayStaysAway)
{
    CGateway gateway(CGateway::Kind::SocatRaw, line.DevicePath(), dir);
    ASSERT_TRUE(gateway.Running());
    std::thread stop = StopWhenWatching(gateway);
    // With --reconnect 1 and the gateway never restarted, watch must give up and exit with 3.
    auto r = RunProgram("tavoctl", {"-p", gateway.LineName(), "watch", "--reconnect", "1"});
    // Joined before the checks, so the thread has killed the gateway and ended.
    stop.join();
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find("tavoctl: line lost\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("did not come back within 1 s"), std::string::npos) << r.err;
}
