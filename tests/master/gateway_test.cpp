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
#include "support/Gateway.h"
#include "support/LogDir.h"
#include "support/PtyLine.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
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
using test::CGateway;
using test::FindTool;
using test::FreeTcpPort;

namespace {

constexpr int kSkipped = 77; // the test program's SKIP_RETURN_CODE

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

// Gateways are part of the test setup (install-deps brings them); only a
// machine without them skips the whole program.
class RequireGateways : public ::testing::Environment {
public:
    void SetUp() override
    {
        for (const char* tool : {"ser2net", "socat"}) {
            if (FindTool(tool).empty()) {
                std::fprintf(stderr, "gateway tests skipped: %s is not installed (scripts/install-deps)\n", tool);
                std::exit(kSkipped);
            }
        }
    }
};
[[maybe_unused]] const auto* const kRequireGateways = ::testing::AddGlobalTestEnvironment(new RequireGateways);

// A gateway on a slow network: every chunk, either way, is held `delay`
// before it is passed on.
class CDelayRelay {
public:
    CDelayRelay(std::uint16_t upstream, std::chrono::milliseconds delay) : m_upstream(upstream), m_delay(delay)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        ::listen(m_listen, 1);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~CDelayRelay()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    std::string LineName() const { return "tcp://127.0.0.1:" + std::to_string(m_port); }

private:
    struct Held {
        std::chrono::steady_clock::time_point due;
        std::vector<std::uint8_t> bytes;
    };

    void Run()
    {
        int client = -1;
        int server = -1;
        std::deque<Held> toServer, toClient;
        const auto end = std::chrono::steady_clock::now() + 120s; // never outlives a hung test
        while (!m_stop && std::chrono::steady_clock::now() < end) {
            if (client < 0) {
                pollfd p{m_listen, POLLIN, 0};
                if (::poll(&p, 1, 10) > 0) {
                    client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                    server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    sockaddr_in a{};
                    a.sin_family = AF_INET;
                    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                    a.sin_port = htons(m_upstream);
                    ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a);
                }
                continue;
            }
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            ::poll(p, 2, 2);
            const auto now = std::chrono::steady_clock::now();
            std::uint8_t buffer[1024];
            bool closed = false;
            for (int i = 0; i < 2; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::recv(p[i].fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                    continue; // woken with nothing to read after all
                if (n <= 0) {
                    // Said, so that a line lost in a test shows which side went.
                    std::fprintf(stderr, "delay relay: the %s closed (%zd, errno %d)\n", i == 0 ? "client" : "gateway",
                                 n, n < 0 ? errno : 0);
                    closed = true;
                    continue;
                }
                (i == 0 ? toServer : toClient).push_back({now + m_delay, {buffer, buffer + n}});
            }
            for (auto [queue, fd] : {std::pair{&toServer, server}, std::pair{&toClient, client}}) {
                while (!queue->empty() && queue->front().due <= now) {
                    ::send(fd, queue->front().bytes.data(), queue->front().bytes.size(), MSG_NOSIGNAL);
                    queue->pop_front();
                }
            }
            if (closed) {
                ::close(client);
                ::close(server);
                client = server = -1;
                toServer.clear();
                toClient.clear();
            }
        }
        if (client >= 0) {
            ::close(client);
            ::close(server);
        }
    }

    std::uint16_t m_upstream;
    std::chrono::milliseconds m_delay;
    int m_listen = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

const char* KindName(CGateway::Kind kind)
{
    switch (kind) {
    case CGateway::Kind::Ser2netRaw:
        return "ser2net raw TCP";
    case CGateway::Kind::Ser2netRfc2217:
        return "ser2net RFC 2217";
    case CGateway::Kind::SocatRaw:
        return "socat raw TCP";
    }
    return "";
}

std::uint8_t PortOf(const std::string& lineName)
{
    const auto n = NetworkPortNumber(lineName);
    EXPECT_TRUE(n.has_value()) << lineName;
    return static_cast<std::uint8_t>(n.value_or(0));
}

class Gateways : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::UsePrivatePortsDir();
        ASSERT_TRUE(master.LoadDefinitionTables());
        line = std::make_unique<CSimLine>(SimLineConfig{});
        SimDriveOptions servoOn;
        servoOn.servoOnAtStart = true;
        ASSERT_NE(line->AddDrive(0, 30, servoOn), nullptr);
        ASSERT_NE(line->AddDrive(3, 20), nullptr);
        std::string error;
        ASSERT_TRUE(line->Start(&error)) << error;
    }
    void TearDown() override
    {
        for (std::uint8_t no : connected)
            master.Disconnect(no);
    }

    // The whole line is scanned, or only `slave` where the scan is not the point.
    CCommPort* Connect(const std::string& name, std::optional<std::uint8_t> slave = std::nullopt)
    {
        const std::uint8_t no = PortOf(name);
        const int result = slave ? master.ConnectSlave(no, 115200, *slave) : master.Connect(no, 115200);
        EXPECT_EQ(result, CCommMaster::ConnectOk) << name << ": " << master.GetScanMessage();
        connected.push_back(no);
        return master.FindPort(no);
    }

    static speed_t DeviceSpeed(const std::string& device)
    {
        const int fd = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios t{};
        const bool ok = fd >= 0 && ::tcgetattr(fd, &t) == 0;
        if (fd >= 0)
            ::close(fd);
        return ok ? cfgetospeed(&t) : 0;
    }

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
    test::CPtyLine pty(255);
    const auto first = NetworkPortNumber("tcp://127.0.0.1:4001");
    ASSERT_TRUE(first.has_value());
    EXPECT_NE(*first, 255u);
    EXPECT_EQ(NetworkPortNumber("TCP://127.0.0.1:4001"), first);
    const auto second = NetworkPortNumber("rfc2217://127.0.0.1:4001");
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*second, *first);
    EXPECT_EQ(LineNameOf(*second), "rfc2217://127.0.0.1:4001");
    EXPECT_EQ(PortNumberOfLine("com12"), 12u);
    EXPECT_EQ(LineNameOf(12), "COM12");
    EXPECT_FALSE(PortNumberOfLine("tcp://nohost").has_value());
}

TEST_F(Gateways, EveryGatewayCarriesTheScanParametersThePositionTableAndTheScope)
{
    for (auto kind : {CGateway::Kind::Ser2netRaw, CGateway::Kind::Ser2netRfc2217, CGateway::Kind::SocatRaw}) {
        SCOPED_TRACE(KindName(kind));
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

        const std::int32_t value = 40 + static_cast<int>(kind);
        ASSERT_TRUE(step->SetParameter(3, value));
        line->WithDrive(3, [&](CSimDrive& d) { EXPECT_EQ(d.Params().Get(3), value); });
        std::int32_t read = 0;
        EXPECT_EQ(port->DRV_GetParameter(3, 3, read), 0);
        EXPECT_EQ(read, value);

        constexpr std::uint16_t kItems = 64;
        line->WithDrive(3, [&](CSimDrive& d) {
            for (std::uint16_t i = 0; i < kItems; ++i) {
                SimPosItem item;
                item.command = 0;
                item.position = 7000 + i + 100 * static_cast<int>(kind);
                d.PosTable().Write(i, item.ToRecord());
            }
        });
        step->RequestLoad(DriveCache::PosTable);
        ASSERT_TRUE(WaitUntil(
            [&] { return step->IsLoaded(DriveCache::PosTable) && !step->IsLoadRequested(DriveCache::PosTable); }, 60s));
        for (std::uint16_t i : {0, kItems / 2, kItems - 1})
            EXPECT_EQ(step->GetPosTableItem(i)->position, 7000 + i + 100 * static_cast<int>(kind));

        auto ring = std::make_shared<CScopeRing>(1u << 14);
        ASSERT_TRUE(port->AttachScope(0, ring));
        const std::int32_t target = 3000 + 1000 * static_cast<int>(kind);
        ASSERT_TRUE(servo->MoveSingleAxisAbsPos(target, 60000, false));
        std::vector<XScopeSample> samples;
        std::vector<XScopeSample> chunk(256);
        EXPECT_TRUE(WaitUntil([&] {
            while (std::size_t n = ring->Pop(chunk))
                samples.insert(samples.end(), chunk.begin(), chunk.begin() + static_cast<long>(n));
            return samples.size() > 5 && samples.back().actualPos == target &&
                   (samples.back().axisStatus & kAxisMotioning) == 0;
        })) << samples.size()
            << " samples";
        port->DetachScope(0);

        master.Disconnect(port->GetPortNo());
        connected.clear();
    }
}

TEST_F(Gateways, Rfc2217SetsTheBaudRateOfTheDevice)
{
    CGateway gateway(CGateway::Kind::Ser2netRfc2217, line->DevicePath(), dir);
    ASSERT_TRUE(gateway.Running());
    const std::uint8_t no = PortOf(gateway.LineName());
    for (auto [baud, speed] : {std::pair{57600u, B57600}, std::pair{19200u, B19200}}) {
        SCOPED_TRACE(baud);
        ASSERT_EQ(master.ConnectSlave(no, baud, 0), CCommMaster::ConnectOk);
        EXPECT_EQ(DeviceSpeed(line->DevicePath()), speed);
        EXPECT_EQ(master.FindPort(no)->GetBaudrate(), baud);
        master.Disconnect(no);
    }
}

TEST_F(Gateways, AGatewayStoppedInTheMiddleOfAnExchangeIsALostLine)
{
    for (auto kind : {CGateway::Kind::SocatRaw, CGateway::Kind::Ser2netRfc2217}) {
        SCOPED_TRACE(KindName(kind));
        CGateway gateway(kind, line->DevicePath(), dir);
        ASSERT_TRUE(gateway.Running());
        CCommPort* port = Connect(gateway.LineName(), 0);
        ASSERT_NE(port, nullptr);
        ASSERT_TRUE(port->IsWorkerRunning());
        SimFaultConfig slow;
        slow.delayMs = 30; // the worker spends most of its time inside an exchange
        line->SetFaults(slow);
        const unsigned delayed = line->FaultCounts().delayed;
        ASSERT_TRUE(WaitUntil([&] { return line->FaultCounts().delayed > delayed; }));
        gateway.Kill();
        ASSERT_TRUE(WaitUntil([&] { return !port->IsOpen() && !port->IsWorkerRunning(); }))
            << "a vanished gateway is a pulled plug";
        EXPECT_EQ(port->DoCmdCheckAlive(0, 50), DMC_DISCONNECTED);
        line->SetFaults({});
        master.Disconnect(port->GetPortNo());
        connected.clear();
    }
}

TEST_F(Gateways, ARefusedOrSilentGatewayFailsTheConnectWithItsReason)
{
    const std::string refused = "tcp://127.0.0.1:" + std::to_string(FreeTcpPort());
    EXPECT_EQ(master.Connect(PortOf(refused), 115200), CCommMaster::ConnectPortFailed);
    EXPECT_EQ(master.GetOpenRefusal().reason, OpenRefusal::NetRefused);
    EXPECT_EQ(master.GetOpenRefusal().device, refused);
    EXPECT_NE(RefusalText(master.GetOpenRefusal()).find(refused), std::string::npos);

    // A listener whose queue is full never completes a handshake: the
    // connect gives up by itself.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(fd);
    }
    const std::string silent = "tcp://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    EXPECT_EQ(master.Connect(PortOf(silent), 115200), CCommMaster::ConnectPortFailed);
    EXPECT_EQ(master.GetOpenRefusal().reason, OpenRefusal::NetNoAnswer);
    for (int fd : fillers)
        ::close(fd);
    ::close(listener);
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
        ASSERT_TRUE(plain.Open(no, 115200, 8, 0, 0));
        EXPECT_EQ(plain.GetLatencyMarginMs(), 0u);
        EXPECT_EQ(plain.DRV_SetParameter(0, 3, 11), DMC_TIMEOUT_ERROR);

        // Measured: twice 60 ms at least, and every exchange now succeeds.
        const int roundTrip = plain.MeasureRoundTrip(0, 3, 50);
        EXPECT_GE(roundTrip, 120);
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
    EXPECT_GE(port->GetRoundTripMs(), 120);
    ASSERT_NE(port->GetDrive(3), nullptr);
    EXPECT_TRUE(port->GetDrive(3)->SetParameter(3, 99));
}

TEST(LatencyMargin, TwiceTheRoundTripBounded)
{
    EXPECT_EQ(CRs232CB::LatencyMarginFor(0), 20u);
    EXPECT_EQ(CRs232CB::LatencyMarginFor(85), 190u);
    EXPECT_EQ(CRs232CB::LatencyMarginFor(5000), CRs232CB::kMaxLatencyMarginMs);
}
