// Drives behind real Ethernet serial gateways on 127.0.0.1: ser2net (raw TCP
// and RFC 2217) and socat in front of the simulator's pseudo-terminal.
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "models/BoardServoKind.h"
#include "models/ScopeRing.h"
#include "platform/NetLine.h"
#include "protocol/CommInterface.h"
#include "sim/SimLine.h"
#include "sim/SimPosTable.h"
#include "support/DelayRelay.h"
#include "support/Gateway.h"
#include "support/LogDir.h"
#include "support/PtyLine.h"
#include "support/SilentListener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tavo;
using namespace tavo::sim;
using namespace std::chrono_literals;
using test::CDelayRelay;
using test::CGateway;
using test::FreeTcpPort;
using test::GatewayKindName;

namespace {

// Polls `done` every 2 ms until it holds or `limit` passes. `done` is checked before the deadline,
// so even a zero limit gives it one try. A false return means the deadline passed with `done`
// still false.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// A global environment whose SetUp gtest runs once before the first test of the binary, so every
// test here is gated by ExitUnlessGatewaysInstalled.
class RequireGateways : public ::testing::Environment {
public:
    void SetUp() override { test::ExitUnlessGatewaysInstalled(); }
};
// Registered during static initialisation, so it is in place before gtest runs any test. gtest
// owns the environment and deletes it; the pointer only gives the call a place to run.
[[maybe_unused]] const auto* const kRequireGateways = ::testing::AddGlobalTestEnvironment(new RequireGateways);

// Turns a line name into the port number the master uses. A name NetworkPortNumber cannot number
// records a non-fatal failure and yields 0, so the test goes on and fails at the connect instead
// of reading an empty optional.
std::uint8_t PortOf(const std::string& lineName)
{
    const auto n = NetworkPortNumber(lineName);
    EXPECT_TRUE(n.has_value()) << lineName;
    return static_cast<std::uint8_t>(n.value_or(0));
}

// Each test gets a fresh simulated line with drives at slaves 0 and 3 and a fresh master. Ports
// opened through Connect are disconnected in TearDown.
class Gateways : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first, before anything in the test asks for a port number.
        test::UsePrivatePortsDir();
        ASSERT_TRUE(master.LoadDefinitionTables());
        line = std::make_unique<CSimLine>(SimLineConfig{});
        // Drive 0 starts with its servo on, so the scope test can move it without enabling it
        // first; drive 3 keeps the default options.
        SimDriveOptions servoOn;
        servoOn.servoOnAtStart = true;
        ASSERT_NE(line->AddDrive(0, 30, servoOn), nullptr);
        ASSERT_NE(line->AddDrive(3, 20), nullptr);
        std::string error;
        ASSERT_TRUE(line->Start(&error)) << error;
    }
    void TearDown() override
    {
        // Only numbers that went through Connect are here. A test that disconnects a port itself
        // clears the list, so the port is not disconnected twice.
        for (std::uint8_t no : connected)
            master.Disconnect(no);
    }

    // The whole line is scanned, or only `slave` where the scan is not the point.
    CCommPort* Connect(const std::string& name, std::optional<std::uint8_t> slave = std::nullopt)
    {
        // The number is recorded even when the connect fails, so TearDown still disconnects it.
        // The returned port may be null, and callers assert on it.
        const std::uint8_t no = PortOf(name);
        const int result = slave ? master.ConnectSlave(no, 115200, *slave) : master.Connect(no, 115200);
        EXPECT_EQ(result, CCommMaster::ConnectOk) << name << ": " << master.GetScanMessage();
        connected.push_back(no);
        return master.FindPort(no);
    }

    static speed_t DeviceSpeed(const std::string& device)
    {
        // O_NONBLOCK keeps the open from waiting on the device, and O_NOCTTY keeps it from
        // becoming a controlling terminal. The result is the output speed set on the simulator's
        // device, or 0 when it cannot be opened or read.
        const int fd = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios t{};
        const bool ok = fd >= 0 && ::tcgetattr(fd, &t) == 0;
        if (fd >= 0)
            ::close(fd);
        return ok ? cfgetospeed(&t) : 0;
    }

    // Working directory handed to every gateway a test starts.
    test::CTempDir dir;
    CCommMaster master;
    std::unique_ptr<CSimLine> line;
    std::vector<std::uint8_t> connected;
};

} // namespace

TEST(NetLineNames, ParseAndNumber)
{
    struct Case {
        const char* text;
        bool ok;
        NetLineAddress::Kind kind;
        const char* host;
        unsigned port;
    };
    // Rejected cases: port 0 and 65536, a missing port or host, a second colon outside brackets, a
    // non-digit in the port, an unknown scheme and a plain COM name. The scheme is matched without
    // regard to case, and an IPv6 host comes back without its brackets.
    const Case cases[] = {
        {"tcp://127.0.0.1:4001", true, NetLineAddress::Kind::Tcp, "127.0.0.1", 4001},
        {"RFC2217://gw.local:2217", true, NetLineAddress::Kind::Rfc2217, "gw.local", 2217},
        {"tcp://[::1]:65535", true, NetLineAddress::Kind::Tcp, "::1", 65535},
        {"tcp://host:0", false, {}, "", 0},
        {"tcp://host:65536", false, {}, "", 0},
        {"tcp://host", false, {}, "", 0},
        {"tcp://:4001", false, {}, "", 0},
        {"tcp://a:b:4001", false, {}, "", 0},
        {"tcp://host:40x1", false, {}, "", 0},
        {"udp://host:4001", false, {}, "", 0},
        {"COM3", false, {}, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto a = ParseNetLine(c.text);
        ASSERT_EQ(a.has_value(), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(a->kind, c.kind);
        EXPECT_EQ(a->host, c.host);
        EXPECT_EQ(a->port, c.port);
    }

    // A name keeps its number; another name gets another one; a COM number a
    // device answers to is never handed out; COM names stay COM numbers.
    test::UsePrivatePortsDir();
    // Makes COM255 answer as a device, so the number given to the first network name must avoid
    // 255.
    test::CPtyLine pty(255);
    const auto first = NetworkPortNumber("tcp://127.0.0.1:4001");
    ASSERT_TRUE(first.has_value());
    EXPECT_NE(*first, 255u);
    // Only the case of the scheme differs, so the same number comes back.
    EXPECT_EQ(NetworkPortNumber("TCP://127.0.0.1:4001"), first);
    // The same host and port under another scheme is another name. It gets its own number, which
    // LineNameOf maps back to the text as given.
    const auto second = NetworkPortNumber("rfc2217://127.0.0.1:4001");
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*second, *first);
    EXPECT_EQ(LineNameOf(*second), "rfc2217://127.0.0.1:4001");
    // COM names are numbered by their digits and rendered back in upper case.
    EXPECT_EQ(PortNumberOfLine("com12"), 12u);
    EXPECT_EQ(LineNameOf(12), "COM12");
    EXPECT_FALSE(PortNumberOfLine("tcp://nohost").has_value());
}

TEST_F(Gateways, EveryGatewayCarriesTheScanParametersThePositionTableAndTheScope)
{
    // One simulator serves all three gateway kinds in turn, and each pass disconnects before the
    // next gateway starts.
    for (auto kind : {CGateway::Kind::Ser2netRaw, CGateway::Kind::Ser2netRfc2217, CGateway::Kind::SocatRaw}) {
        SCOPED_TRACE(GatewayKindName(kind));
        CGateway gateway(kind, line->DevicePath(), dir);
        ASSERT_TRUE(gateway.Running());
        CCommPort* port = Connect(gateway.LineName());
        ASSERT_NE(port, nullptr);
        EXPECT_TRUE(port->IsNetworkLine());
        EXPECT_GE(port->GetRoundTripMs(), 0);
        EXPECT_EQ(port->GetLineName(), gateway.LineName());
        CBoardInterface* servo = port->GetDrive(0);
        CBoardInterface* step = port->GetDrive(3);
        ASSERT_TRUE(servo && step);
        EXPECT_EQ(port->GetDriveCount(), 2u);

        // The value depends on the kind, so a value left in the simulator by an earlier pass
        // cannot satisfy this pass's checks.
        const std::int32_t value = 40 + static_cast<int>(kind);
        ASSERT_TRUE(step->SetParameter(3, value));
        // The write is checked at the simulator itself, then read back over the gateway.
        line->WithDrive(3, [&](CSimDrive& d) { EXPECT_EQ(d.Params().Get(3), value); });
        std::int32_t read = 0;
        EXPECT_EQ(port->DRV_GetParameter(3, 3, read), 0);
        EXPECT_EQ(read, value);

        constexpr std::uint16_t kItems = 64;
        // The table is filled inside the simulator directly, so the drive object can only learn
        // these positions through the load over the gateway.
        line->WithDrive(3, [&](CSimDrive& d) {
            for (std::uint16_t i = 0; i < kItems; ++i) {
                SimPosItem item;
                item.command = 0;
                item.position = 7000 + i + 100 * static_cast<int>(kind);
                d.PosTable().Write(i, item.ToRecord());
            }
        });
        step->RequestLoad(DriveCache::PosTable);
        // Done means loaded and the request flag cleared. Sixty seconds allows for 64 items over a
        // relayed line.
        ASSERT_TRUE(WaitUntil(
            [&] { return step->IsLoaded(DriveCache::PosTable) && !step->IsLoadRequested(DriveCache::PosTable); }, 60s));
        // Checks the first, middle and last items: 0, 32 and 63.
        for (std::uint16_t i : {0, kItems / 2, kItems - 1})
            EXPECT_EQ(step->GetPosTableItem(i)->position, 7000 + i + 100 * static_cast<int>(kind));

        // Holds 1 << 14 = 16384 samples, drained while the move runs.
        auto ring = std::make_shared<CScopeRing>(1u << 14);
        ASSERT_TRUE(port->AttachScope(0, ring));
        const std::int32_t target = 3000 + 1000 * static_cast<int>(kind);
        ASSERT_TRUE(servo->MoveSingleAxisAbsPos(target, 60000, false));
        std::vector<XScopeSample> samples;
        std::vector<XScopeSample> chunk(256);
        // The ring is drained inside the predicate, in chunks of 256, so it is emptied on every
        // poll and not only at the end. The move counts as done when more than five samples
        // arrived, the last one is at the target and its motion bit is clear.
        EXPECT_TRUE(WaitUntil([&] {
            while (std::size_t n = ring->Pop(chunk))
                samples.insert(samples.end(), chunk.begin(), chunk.begin() + static_cast<long>(n));
            return samples.size() > 5 && samples.back().actualPos == target &&
                   (samples.back().axisStatus & kAxisMotioning) == 0;
        })) << samples.size()
            << " samples";
        port->DetachScope(0);

        // Disconnected here and the list cleared, so TearDown does not disconnect the same number
        // again.
        master.Disconnect(port->GetPortNo());
        connected.clear();
    }
}

TEST_F(Gateways, Rfc2217SetsTheBaudRateOfTheDevice)
{
    CGateway gateway(CGateway::Kind::Ser2netRfc2217, line->DevicePath(), dir);
    ASSERT_TRUE(gateway.Running());
    const std::uint8_t no = PortOf(gateway.LineName());
    // Two rates in turn, each read back from the simulator's device through termios. A pass
    // therefore means the gateway applied the rate requested over RFC 2217, not a default.
    for (auto [baud, speed] : {std::pair{57600u, B57600}, std::pair{19200u, B19200}}) {
        SCOPED_TRACE(baud);
        ASSERT_EQ(master.ConnectSlave(no, baud, 0), CCommMaster::ConnectOk);
        EXPECT_EQ(DeviceSpeed(line->DevicePath()), speed);
        EXPECT_EQ(master.FindPort(no)->GetBaudrate(), baud);
        // Disconnected before the next rate because the same port number is connected again.
        master.Disconnect(no);
    }
}

TEST_F(Gateways, AGatewayStoppedInTheMiddleOfAnExchangeIsALostLine)
{
    for (auto kind : {CGateway::Kind::SocatRaw, CGateway::Kind::Ser2netRfc2217}) {
        SCOPED_TRACE(GatewayKindName(kind));
        CGateway gateway(kind, line->DevicePath(), dir);
        ASSERT_TRUE(gateway.Running());
        CCommPort* port = Connect(gateway.LineName(), 0);
        ASSERT_NE(port, nullptr);
        ASSERT_TRUE(port->IsWorkerRunning());
        SimFaultConfig slow;
        slow.delayMs = 30; // the worker spends most of its time inside an exchange
        line->SetFaults(slow);
        // The delayed count is taken first and then waited past, so the kill comes only after
        // slowed exchanges are under way.
        const unsigned delayed = line->FaultCounts().delayed;
        ASSERT_TRUE(WaitUntil([&] { return line->FaultCounts().delayed > delayed; }));
        gateway.Kill();
        ASSERT_TRUE(WaitUntil([&] { return !port->IsOpen() && !port->IsWorkerRunning(); }))
            << "a vanished gateway is a pulled plug";
        // With the line lost, a command reports disconnected at once instead of waiting for a
        // time-out.
        EXPECT_EQ(port->DoCmdCheckAlive(0, 50), DMC_DISCONNECTED);
        // Faults are switched off so the next gateway kind runs at full speed.
        line->SetFaults({});
        master.Disconnect(port->GetPortNo());
        connected.clear();
    }
}

TEST_F(Gateways, ARefusedOrSilentGatewayFailsTheConnectWithItsReason)
{
    // A port with no listener, so the loopback connect is refused.
    const std::string refused = "tcp://127.0.0.1:" + std::to_string(FreeTcpPort());
    EXPECT_EQ(master.Connect(PortOf(refused), 115200), CCommMaster::ConnectPortFailed);
    EXPECT_EQ(master.GetOpenRefusal().reason, OpenRefusal::NetRefused);
    // The refusal names the device by the line text as given, and RefusalText quotes that text.
    EXPECT_EQ(master.GetOpenRefusal().device, refused);
    EXPECT_NE(RefusalText(master.GetOpenRefusal()).find(refused), std::string::npos);

    // A listener whose queue is full never completes a handshake: the
    // connect gives up by itself.
    test::CSilentListener silent;
    ASSERT_TRUE(silent.Listening());
    EXPECT_EQ(master.Connect(PortOf(silent.LineName()), 115200), CCommMaster::ConnectPortFailed);
    EXPECT_EQ(master.GetOpenRefusal().reason, OpenRefusal::NetNoAnswer);
}

TEST_F(Gateways, ASlowGatewayIsMeasuredAndItsLatencyCoveredWhereTheCommandsOwnTimeOutFails)
{
    // ser2net takes one connection after another (socat serves only one).
    CGateway gateway(CGateway::Kind::Ser2netRaw, line->DevicePath(), dir);
    ASSERT_TRUE(gateway.Running());
    // 60 ms each way: longer than a parameter write's own 100 ms time-out.
    CDelayRelay slow(gateway.Port(), 60ms);
    const std::uint8_t no = PortOf(slow.LineName());

    {
        // The command's own time-out alone: the answer comes after it, and a request
        // that changes the drive is not sent twice.
        CCommInterface plain;
        // A bare interface, without the master's connect, starts with no latency margin.
        ASSERT_TRUE(plain.Open(no, 115200, 8, 0, 0));
        EXPECT_EQ(plain.GetLatencyMarginMs(), 0u);
        // The relay adds 120 ms per round trip against the write's own 100 ms, so the answer
        // arrives too late and the write reports a time-out.
        EXPECT_EQ(plain.DRV_SetParameter(0, 3, 11), DMC_TIMEOUT_ERROR);

        // Measured: twice 60 ms at least, and every exchange now succeeds.
        const int roundTrip = plain.MeasureRoundTrip(0, 3, 50);
        EXPECT_GE(roundTrip, 120);
        // The margin comes from the measured round trip by the rule tested in LatencyMargin. By
        // the twice-plus-20 pattern those expected values show, a 125 ms round trip gives 270 ms.
        EXPECT_EQ(plain.GetLatencyMarginMs(), CRs232CB::LatencyMarginFor(static_cast<std::uint32_t>(roundTrip)));
        for (std::int32_t v = 20; v < 30; ++v) {
            ASSERT_EQ(plain.DRV_SetParameter(0, 3, v), 0) << v;
            std::int32_t read = 0;
            ASSERT_EQ(plain.DRV_GetParameter(0, 3, read), 0) << v;
            EXPECT_EQ(read, v);
        }
        plain.ClosePort();
    }

    // The connect measures by itself before it asks the drive.
    CCommPort* port = Connect(slow.LineName(), 3);
    ASSERT_NE(port, nullptr);
    // The master's connect measured the round trip on its own, so the write to drive 3 succeeds
    // through the relay.
    EXPECT_GE(port->GetRoundTripMs(), 120);
    ASSERT_NE(port->GetDrive(3), nullptr);
    EXPECT_TRUE(port->GetDrive(3)->SetParameter(3, 99));
}

TEST_F(Gateways, AGatewayThatSlowsDownAfterTheConnectWidensTheTimeOutsFromItsLateAnswers)
{
    test::CTempDir logDir;
    CGateway gateway(CGateway::Kind::Ser2netRaw, line->DevicePath(), dir);
    ASSERT_TRUE(gateway.Running());
    // Starts with no delay so the measurement sees the fast line.
    CDelayRelay relay(gateway.Port(), 0ms);
    CCommInterface plain;
    ASSERT_TRUE(plain.Open(PortOf(relay.LineName()), 115200, 8, 0, 0));
    plain.SetLogFolder(logDir.Path());
    constexpr std::time_t kLogTime = 1368576000; // a fixed day names the file
    // A fixed clock makes the log file path computable afterwards.
    plain.SerialLog().SetClock([] { return kLogTime; });
    ASSERT_GE(plain.MeasureRoundTrip(0, 3, 50), 0);
    const std::uint32_t measured = plain.GetLatencyMarginMs();
    // Far more than a parameter write's own 100 ms plus what was measured.
    relay.SetDelay(std::chrono::milliseconds((measured + 100) / 2 + 60));

    // Reads may be asked again; their late answers show how slow the line is now.
    std::int32_t value = 0;
    // Up to 20 reads, stopping once the margin has grown. Reads may be retried, so their late
    // answers can raise the margin without losing anything.
    for (int i = 0; i < 20 && plain.GetLatencyMarginMs() == measured; ++i)
        plain.DRV_GetParameter(3, 7, value);
    ASSERT_GT(plain.GetLatencyMarginMs(), measured);

    // A write is never sent twice: only a time-out that fits the line lets it through.
    for (std::int32_t v = 40; v < 45; ++v) {
        ASSERT_EQ(plain.DRV_SetParameter(3, 7, v), 0) << v;
        ASSERT_EQ(plain.DRV_GetParameter(3, 7, value), 0) << v;
        EXPECT_EQ(value, v);
    }
    // However slow the line, the margin stays within the cap.
    EXPECT_LE(plain.GetLatencyMarginMs(), CRs232CB::kMaxLatencyMarginMs);
    plain.ClosePort();

    std::ifstream file(plain.SerialLog().FilePathFor(kLogTime));
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The widening is written to the serial log.
    EXPECT_NE(log.find("an answer took"), std::string::npos) << log;

    // Opened again, nothing learned stays: the connect measures anew.
    ASSERT_TRUE(plain.Open(PortOf(relay.LineName()), 115200, 8, 0, 0));
    EXPECT_EQ(plain.GetLatencyMarginMs(), 0u);
    plain.ClosePort();
}

TEST(LatencyMargin, TwiceTheRoundTripBounded)
{
    // The expected values fit twice the round trip plus 20 ms: 0 gives 20 and 85 gives 190. Twice
    // 5000 would exceed the cap, so it is clamped.
    EXPECT_EQ(CRs232CB::LatencyMarginFor(0), 20u);
    EXPECT_EQ(CRs232CB::LatencyMarginFor(85), 190u);
    EXPECT_EQ(CRs232CB::LatencyMarginFor(5000), CRs232CB::kMaxLatencyMarginMs);
    // An answer within its command's own time-out asks nothing; a later one
    // twice its excess.
    EXPECT_EQ(CRs232CB::LatencyMarginForAnswer(100, 100), 0u);
    EXPECT_EQ(CRs232CB::LatencyMarginForAnswer(30, 100), 0u);
    // An answer at 190 ms against a 100 ms time-out is 90 ms late; twice that plus 20 gives 200.
    // An answer at 9000 ms is clamped to the cap.
    EXPECT_EQ(CRs232CB::LatencyMarginForAnswer(190, 100), 200u);
    EXPECT_EQ(CRs232CB::LatencyMarginForAnswer(9000, 100), CRs232CB::kMaxLatencyMarginMs);
}

namespace {

// The process's own connections to 127.0.0.1:port.
std::vector<int> SocketsTo(std::uint16_t port)
{
    std::vector<int> found;
    // Walks every descriptor of this process, including the one the iterator holds open.
    // getpeername fails on anything that is not a connected socket, so only IPv4 connections to
    // loopback at the given port are kept.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0 && peer.sin_family == AF_INET &&
            ntohs(peer.sin_port) == port && peer.sin_addr.s_addr == htonl(INADDR_LOOPBACK))
            found.push_back(fd);
    }
    return found;
}

int SocketOption(int fd, int level, int name)
{
    // When getsockopt fails, -1 is returned alongside a non-fatal failure.
    int value = -1;
    socklen_t len = sizeof value;
    EXPECT_EQ(::getsockopt(fd, level, name, &value, &len), 0) << name;
    return value;
}

} // namespace

TEST_F(Gateways, KeepAliveIsOnWithShortTimesOnEveryKindOfLine)
{
    // A gateway that vanishes without closing cannot be staged on 127.0.0.1
    // (the kernel answers the probes for it): the socket's own settings are read.
    for (auto kind : {CGateway::Kind::SocatRaw, CGateway::Kind::Ser2netRfc2217}) {
        SCOPED_TRACE(GatewayKindName(kind));
        CGateway gateway(kind, line->DevicePath(), dir);
        ASSERT_TRUE(gateway.Running());
        CCommPort* port = Connect(gateway.LineName(), 0);
        ASSERT_NE(port, nullptr);
        const std::vector<int> sockets = SocketsTo(gateway.Port());
        // Exactly one connection to the gateway, so the options read belong to the line's own
        // socket.
        ASSERT_EQ(sockets.size(), 1u);
        const int fd = sockets.front();
        EXPECT_EQ(SocketOption(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
        EXPECT_EQ(SocketOption(fd, IPPROTO_TCP, TCP_KEEPIDLE), kNetKeepAliveIdleS);
        EXPECT_EQ(SocketOption(fd, IPPROTO_TCP, TCP_KEEPINTVL), kNetKeepAliveIntervalS);
        EXPECT_EQ(SocketOption(fd, IPPROTO_TCP, TCP_KEEPCNT), kNetKeepAliveCount);
        // The user time-out, in milliseconds, equals the time keepalive takes to give up: idle
        // plus interval times count, in seconds, times 1000.
        EXPECT_EQ(SocketOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT),
                  (kNetKeepAliveIdleS + kNetKeepAliveIntervalS * kNetKeepAliveCount) * 1000);
        master.Disconnect(port->GetPortNo());
        connected.clear();
        // No socket to the gateway may outlive the disconnect.
        EXPECT_TRUE(SocketsTo(gateway.Port()).empty()) << "closed with the port";
    }
}

TEST_F(Gateways, TheSerialLogNamesANetworkLineAsGiven)
{
    constexpr std::time_t kLogTime = 1368576000; // a fixed day names the file
    for (auto kind : {CGateway::Kind::SocatRaw, CGateway::Kind::Ser2netRfc2217}) {
        SCOPED_TRACE(GatewayKindName(kind));
        test::CTempDir logDir;
        CGateway gateway(kind, line->DevicePath(), dir);
        ASSERT_TRUE(gateway.Running());
        const std::string name = gateway.LineName();
        const std::uint8_t no = PortOf(name);
        CCommInterface plain;
        ASSERT_TRUE(plain.Open(no, 115200, 8, 0, 0));
        plain.SetLogFolder(logDir.Path());
        plain.SerialLog().SetClock([] { return kLogTime; });
        // A round trip, an answer that never comes, and the gateway gone.
        ASSERT_GE(plain.MeasureRoundTrip(0, 3, 50), 0);
        std::int32_t value = 0;
        EXPECT_EQ(plain.DRV_GetParameter(9, 3, value), DMC_TIMEOUT_ERROR);
        gateway.Kill();
        ASSERT_TRUE(WaitUntil([&] { return plain.DRV_GetParameter(0, 3, value) == DMC_DISCONNECTED; }));
        plain.ClosePort();

        std::ifstream file(plain.SerialLog().FilePathFor(kLogTime));
        std::vector<std::string> named;
        for (std::string text; std::getline(file, text);) {
            const auto at = text.find("CRs232CB::");
            if (at == std::string::npos)
                continue;
            // The call text runs from the class prefix through the first '(' after it, for example
            // "CRs232CB::RecvPacket(".
            const std::string call = text.substr(at, text.find('(', at) + 1 - at);
            // The line name must follow the call's '(' exactly as given. The numeric "(P" plus
            // port number form must not appear anywhere in the line.
            EXPECT_EQ(text.compare(at + call.size(), name.size(), name), 0) << text;
            EXPECT_EQ(text.find("(P" + std::to_string(no)), std::string::npos) << text;
            named.push_back(call);
        }
        // Each of these three calls must have logged at least once.
        for (const char* expected :
             {"CRs232CB::MeasureRoundTrip(", "CRs232CB::RecvPacket(", "CRs232CB::DoSendCommand("})
            EXPECT_NE(std::find(named.begin(), named.end(), expected), named.end()) << expected;
    }
}
