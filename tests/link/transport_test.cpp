#include "link/Crc16.h"
#include "link/Frame.h"
#include "link/Rs232CB.h"
#include "platform/SerialLine.h"
#include "support/LogDir.h"
#include "support/PtyLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <iterator>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <set>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace tavo;
using namespace tavo::test;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr unsigned kCom = 7;
// An answer's deadline where the peer answers: it costs nothing when the
// answer comes, and a loaded machine may hold the peer thread up for a while.
constexpr std::uint32_t kTimeout = 2000;
// Where the peer stays silent, the deadline passes in every attempt.
constexpr std::uint32_t kSilentTimeout = 30;
// Where attempts that get some bytes and attempts that get none are told
// apart: the peer's bytes must come within it.
constexpr std::uint32_t kPartialTimeout = 250;

Bytes Response(std::uint8_t slave, std::uint8_t type, std::uint8_t status, Bytes data = {})
{
    return BuildResponseFrame(slave, type, status, data.data(), data.size());
}

// A response whose CRC does not match its body.
Bytes CorruptedResponse(std::uint8_t slave, std::uint8_t type, Bytes data = {})
{
    Bytes body = {slave, type, 0};
    body.insert(body.end(), data.begin(), data.end());
    std::uint16_t crc = Crc16Modbus(body.data(), body.size()) ^ 0x0101;
    body.push_back(crc & 0xFF);
    body.push_back(crc >> 8);
    return StuffFrame(body);
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::size_t Occurrences(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
        ++n;
    return n;
}

class Transport : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseUtc();
        ASSERT_TRUE(port.OpenPort(kCom, 115200, 8, 0, 0));
        port.SetLogFolder(logDir.Path());
        port.SerialLog().SetClock([] { return kFixedLogTime; });
    }

    std::uint8_t Send(std::uint8_t slave, std::uint8_t type, Bytes request, std::uint8_t* response,
                      std::uint32_t responseLength, bool quiet = false, std::uint32_t timeout = kTimeout)
    {
        return port.DoSendCommand(slave, type, request.data(), static_cast<std::uint32_t>(request.size()),
                                  response, responseLength, timeout, quiet);
    }

    std::string Log() { return ReadWholeFile(logDir.Path() + "Serial_Logfile_13_05_15.txt"); }

    CTempDir logDir;
    CPtyLine line{kCom};
    CScriptedPeer peer{line};
    CRs232CB port;
};

} // namespace

TEST_F(Transport, ExchangeSendsTheFrameAndUnpacksTheAnswer)
{
    peer.Push(Response(1, 0x40, 0, {0x00, 0x00, 0x10, 0x00}));
    std::uint8_t data[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Send(1, 0x40, {}, data, 4), 0);
    EXPECT_EQ(Bytes(data, data + 4), (Bytes{0x00, 0x00, 0x10, 0x00}));
    ASSERT_EQ(peer.RequestCount(), 1u);
    EXPECT_EQ(peer.Requests()[0], (Bytes{0x01, 0x40, 0x01, 0xD0}));
    EXPECT_EQ(Log(), "") << "a successful exchange writes nothing";
}

TEST_F(Transport, StrayBytesBeforeTheHeaderAreReportedOnceAndIgnored)
{
    peer.Push(Concat({{0x11, 0x22}, Response(1, 0x40, 0, {1, 2, 3, 4})}));
    std::uint8_t data[4] = {};
    EXPECT_EQ(Send(1, 0x40, {}, data, 4), 0);
    EXPECT_EQ(data[3], 4);
    EXPECT_EQ(Log(), "[00:00:00]CRs232CB::RecvPacket(P7, S1, C0x40) unknown bytes\r\n"
                     "Recv_Buffer :\r\n\t0x11 0x22 \r\n");
}

TEST_F(Transport, BrokenHeaderIsLoggedAndTheFollowingFrameReceived)
{
    peer.Push(Concat({{0xAA, 0x01}, Response(1, 0x40, 0, {1, 2, 3, 4})}));
    std::uint8_t data[4] = {};
    EXPECT_EQ(Send(1, 0x40, {}, data, 4), 0);
    EXPECT_EQ(Log(), "[00:00:00]CRs232CB::RecvPacket(P7, S1, C0x40) HEADER failed.\r\n"
                     "Recv_Buffer :\r\n\t0xAA 0x01 \r\n");
}

TEST_F(Transport, NewHeaderInsideABodyRestartsTheFrame)
{
    peer.Push(Concat({{0xAA, 0xCC, 0x01, 0x40}, Response(1, 0x40, 0, {9, 8, 7, 6})}));
    std::uint8_t data[4] = {};
    EXPECT_EQ(Send(1, 0x40, {}, data, 4), 0);
    EXPECT_EQ(data[0], 9);
    EXPECT_EQ(Log(), "[00:00:00]CRs232CB::RecvPacket(P7, S1, C0x40) DATA canceled.\r\n"
                     "Recv_Buffer :\r\n\t0x01 0x40 0xAA 0xCC \r\n");
}

TEST_F(Transport, EscapeFollowedByAnOrdinaryByteInsideABodyIsDropped)
{
    // A stray byte between the tail's 0xAA and 0xEE is dropped; the pair still ends the frame.
    Bytes frame = Response(1, 0x40, 0, {1, 2, 3, 4});
    frame.insert(frame.end() - 1, 0x55);
    peer.Push(frame);
    std::uint8_t data[4] = {};
    EXPECT_EQ(Send(1, 0x40, {}, data, 4), 0);
    EXPECT_EQ(Bytes(data, data + 4), (Bytes{1, 2, 3, 4}));
}

TEST_F(Transport, FramesOfAnotherExchangeAreSkipped)
{
    peer.Push(Concat({Response(2, 0x40, 0, {5, 5, 5, 5}), Response(1, 0x41, 0, {6, 6, 6, 6}),
                      Response(1, 0x40, 0, {1, 2, 3, 4})}));
    std::uint8_t data[4] = {};
    EXPECT_EQ(Send(1, 0x40, {}, data, 4), 0);
    EXPECT_EQ(data[0], 1);
    std::string log = Log();
    EXPECT_NE(log.find("[00:00:00]CRs232CB::RecvPacket(P7, S1, C0x40) Different Slave Number. (Recv_Slave 2)\r\n"
                       "Recv_Buffer :\r\n\t0x02 0x40 0x00 0x05 0x05 0x05 0x05 "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Different Command. (Recv_Cmd 0x41)\r\n"), std::string::npos) << log;
    // Skipped bytes are not dropped: they are reported again as unknown bytes.
    EXPECT_EQ(Occurrences(log, "unknown bytes"), 2u) << log;
    EXPECT_EQ(Occurrences(log, "Different Slave Number"), 1u) << log;
}

TEST_F(Transport, CrcFailureIsRetriedOnlyForHarmlessFrameTypes)
{
    peer.SetFallback([](const Bytes& body) { return CorruptedResponse(body[0], body[1]); });
    EXPECT_EQ(Send(1, 0x31, {}, nullptr, 0), DMC_CRCFAILED_ERROR);
    EXPECT_EQ(peer.RequestCount(), 1u);

    std::uint8_t data[4];
    EXPECT_EQ(Send(1, 0x40, {}, data, 4), DMC_CRCFAILED_ERROR);
    EXPECT_EQ(peer.RequestCount(), 4u);
    EXPECT_EQ(Occurrences(Log(), "CRC Failed.\r\n"), 4u);
}

TEST_F(Transport, DriveStatusBytes)
{
    struct Case {
        std::uint8_t status;
        std::uint8_t code;
        std::size_t attempts;
    };
    const Case cases[] = {
        {0x80, 0x80, 1}, // not recognised: returned as is, no retry
        {0x82, 0x82, 3}, // packet error: retried
        {0xAA, 0xAA, 3}, // the drive saw a CRC error: retried
        {0x81, 0x81, 1}, // no data in the answer: nothing to check for a command without data
    };
    std::size_t before = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << int(c.status));
        peer.SetFallback([&](const Bytes& body) { return Response(body[0], body[1], c.status); });
        EXPECT_EQ(Send(1, 0x34, {1, 2, 3, 4, 5, 6, 7, 8}, nullptr, 0), c.code);
        EXPECT_EQ(peer.RequestCount() - before, c.attempts);
        before = peer.RequestCount();
    }
    std::string log = Log();
    EXPECT_EQ(Occurrences(log, "[00:00:00]CRs232CB::FuncCommand(P7, S1, C0x34) Packet error.\r\nSend_Buffer :"), 3u);
    EXPECT_EQ(Occurrences(log, "[00:00:00]CRs232CB::FuncCommand(P7, S1, C0x34) Data error.\r\nSend_Buffer :"), 1u);
}

TEST_F(Transport, DriveErrorWithoutDataForACommandExpectingDataIsABadLength)
{
    peer.SetFallback([](const Bytes& body) { return Response(body[0], body[1], 0x81); });
    std::uint8_t data[4];
    EXPECT_EQ(Send(1, 0x40, {}, data, 4), DMC_RECVPACKET_ERROR);
    EXPECT_EQ(peer.RequestCount(), 3u);
    std::string log = Log();
    EXPECT_EQ(Occurrences(log, "Packet data must be 5. [received 1]\r\n"), 3u) << log;
    // Each attempt carried status 0x81, so each leaves a data-error line with a send dump.
    EXPECT_EQ(Occurrences(log, "Data error.\r\nSend_Buffer :\r\n\t0xAA 0xCC 0x01 0x40 0x01 0xD0 0xAA 0xEE \r\n"), 3u);
}

TEST_F(Transport, ShortAndEmptyInformationAnswers)
{
    // Body of four bytes (slave, type, two CRC bytes) is too short for a status.
    Bytes shortBody = {1, 0x05};
    std::uint16_t crc = Crc16Modbus(shortBody.data(), shortBody.size());
    shortBody.push_back(crc & 0xFF);
    shortBody.push_back(crc >> 8);
    peer.SetFallback([&](const Bytes&) { return StuffFrame(shortBody); });
    std::uint8_t text[32];
    EXPECT_EQ(Send(1, 0x05, {}, text, sizeof text), DMC_RECVPACKET_ERROR);
    EXPECT_EQ(Occurrences(Log(), "Packet is smaller than 5.\r\n"), 3u);

    peer.SetFallback([](const Bytes& body) { return Response(body[0], body[1], 0); });
    EXPECT_EQ(Send(1, 0x05, {}, text, sizeof text), DMC_RECVPACKET_ERROR);
    EXPECT_EQ(Occurrences(Log(), "Packet must be bigger than 5 if it has data.\r\n"), 3u);
}

TEST_F(Transport, TimeoutsAreLoggedExceptInQuietMode)
{
    EXPECT_EQ(Send(1, 0x40, {}, nullptr, 0, /*quiet=*/true, kSilentTimeout), DMC_TIMEOUT_ERROR);
    ASSERT_TRUE(peer.WaitForRequests(3));
    EXPECT_EQ(peer.RequestCount(), 3u);
    EXPECT_EQ(Log(), "");

    // Another kind of request each time: a request of the kind that timed out
    // is preceded by a keep-alive (see LateAnswers below).
    EXPECT_EQ(Send(1, 0x43, {}, nullptr, 0, /*quiet=*/false, kSilentTimeout), DMC_TIMEOUT_ERROR);
    EXPECT_EQ(Log(), "[00:00:00]CRs232CB::RecvPacket(P7, S1, C0x43) Recv Timeout [Nothing received]\r\n"
                     "[00:00:00]CRs232CB::RecvPacket(P7, S1, C0x43) Recv Timeout [Nothing received]\r\n"
                     "[00:00:00]CRs232CB::RecvPacket(P7, S1, C0x43) Recv Timeout [Nothing received]\r\n");

    // The silent attempts' requests are all read before the peer starts answering.
    ASSERT_TRUE(peer.WaitForRequests(6));
    peer.SetFallback([](const Bytes&) { return Bytes{0xAA, 0xCC, 0x01}; });
    EXPECT_EQ(Send(1, 0x22, {}, nullptr, 0, /*quiet=*/false, kPartialTimeout), DMC_TIMEOUT_ERROR);
    EXPECT_EQ(Occurrences(Log(), "Recv Timeout [levl:2, Read:1]\r\nRecv_Buffer :\r\n\t0x01 \r\n"), 3u);
}

TEST_F(Transport, RetryBudgetRestartsWhenTheKindOfFailureChanges)
{
    // Silence, a partial frame, silence, then the answer: four attempts in all.
    peer.Push(Bytes{});
    peer.Push(Bytes{0x33});
    peer.Push(Bytes{});
    peer.Push(Response(1, 0x40, 0, {1, 1, 1, 1}));
    std::uint8_t data[4];
    EXPECT_EQ(Send(1, 0x40, {}, data, 4, true, kPartialTimeout), 0);
    EXPECT_EQ(peer.RequestCount(), 4u);
}

TEST_F(Transport, AnExchangeOfEverChangingFailuresIsCapped)
{
    int n = 0;
    peer.SetFallback([&](const Bytes&) { return (n++ % 2) ? Bytes{0x33} : Bytes{}; });
    EXPECT_EQ(Send(1, 0x40, {}, nullptr, 0, true, kPartialTimeout), DMC_TIMEOUT_ERROR);
    ASSERT_TRUE(peer.WaitForRequests(CRs232CB::kMaxAttemptsPerExchange));
    EXPECT_EQ(peer.RequestCount(), static_cast<std::size_t>(CRs232CB::kMaxAttemptsPerExchange));
}

TEST_F(Transport, TimeoutCounterPerSlave)
{
    EXPECT_EQ(Send(3, 0x40, {}, nullptr, 0, true, 5), DMC_TIMEOUT_ERROR);
    EXPECT_EQ(port.GetTimeoutCount(3), 3);
    EXPECT_EQ(port.GetTimeoutCount(1), 0);
    // Keep-alives: their answers all say the same, so no earlier one is waited for.
    for (int i = 0; i < 90; ++i)
        Send(3, 0x51, {}, nullptr, 0, true, 2);
    EXPECT_EQ(port.GetTimeoutCount(3), 255) << "the counter stops at 255";
    // Every one of them tried three times. A peer that lags behind would
    // answer a stale request below and leave the current one for later.
    ASSERT_TRUE(peer.WaitForRequests(3 + 90 * 3));

    // Any frame from the slave clears it, whatever its status.
    peer.SetFallback([](const Bytes& body) { return Response(body[0], body[1], 0x80); });
    EXPECT_EQ(Send(3, 0x40, {}, nullptr, 0), 0x80);
    EXPECT_EQ(port.GetTimeoutCount(3), 0);

    // Slave 16 and above are sent normally but have no counter.
    peer.SetFallback(nullptr);
    std::size_t before = peer.RequestCount();
    EXPECT_EQ(Send(16, 0x40, {}, nullptr, 0, true, 5), DMC_TIMEOUT_ERROR);
    // The peer reads on its own thread; once it has answered a later request
    // it has read every request before it.
    peer.SetFallback([](const Bytes& body) { return Response(body[0], body[1], 0); });
    EXPECT_EQ(Send(1, 0x40, {}, nullptr, 0), 0);
    EXPECT_EQ(peer.RequestCount() - before, 3u + 1u);
    EXPECT_EQ(peer.Requests()[before + 2][0], 16);
    EXPECT_EQ(port.GetTimeoutCount(16), 0);
}

TEST_F(Transport, ReceiveOverflowEndsWithoutRetry)
{
    Bytes flood = {0xAA, 0xCC};
    flood.insert(flood.end(), 300, 0x01);
    peer.Push(flood);
    EXPECT_EQ(Send(1, 0x40, {}, nullptr, 0), DMC_RECVPACKET_ERROR);
    EXPECT_EQ(peer.RequestCount(), 1u);
    std::string log = Log();
    EXPECT_NE(log.find("[00:00:00]CRs232CB::RecvPacket(P7, S1, C0x40) Recv. queue was overflowed.\r\nRecv_Buffer :"),
              std::string::npos);
}

TEST_F(Transport, ConcurrentExchangesNeverInterleave)
{
    peer.SetFallback([](const Bytes& body) { return Response(body[0], body[1], 0, {body[0], 0, 0, 0}); });
    auto worker = [&](std::uint8_t slave, int* failures) {
        for (int i = 0; i < 50; ++i) {
            std::uint8_t data[4] = {};
            if (Send(slave, 0x40, {}, data, 4) != 0 || data[0] != slave)
                ++*failures;
        }
    };
    int failuresA = 0, failuresB = 0;
    std::thread a(worker, 1, &failuresA);
    std::thread b(worker, 2, &failuresB);
    a.join();
    b.join();
    EXPECT_EQ(failuresA, 0);
    EXPECT_EQ(failuresB, 0);
    EXPECT_EQ(peer.RequestCount(), 100u);
    EXPECT_EQ(Log(), "");
}

TEST_F(Transport, HangUpClosesThePort)
{
    peer.Push(PeerReply::HangUp());
    EXPECT_EQ(Send(1, 0x40, {}, nullptr, 0), DMC_DISCONNECTED);
    EXPECT_FALSE(port.IsOpen());
    // The peer hangs up once it has read the request. Whether the end of our
    // write (the wait for the bytes to leave) or the read of the answer meets
    // the hang-up first is up to the scheduler; each is logged as its own failure.
    const std::string closed = "[00:00:00]CRs232CB::DoSendCommand(P7) Port will be closed.\r\n";
    const std::string readFailed = "[00:00:00]CRs232CB::ReadComm(P7) Read Error : (ERROR_GEN_FAILURE : A device "
                                   "attached to the system is not functioning.)\r\n";
    const std::string writeFailed = "[00:00:00]CRs232CB::FuncCommand(P7) WriteFile error : (ERROR_GEN_FAILURE : A "
                                    "device attached to the system is not functioning.)\r\n";
    std::string log = Log();
    EXPECT_TRUE(log == readFailed + closed || log == writeFailed + closed) << log;
    EXPECT_EQ(peer.RequestCount(), 1u);

    // Every later command answers 5 at once, and nothing more is logged.
    EXPECT_EQ(Send(1, 0x40, {}, nullptr, 0), DMC_DISCONNECTED);
    EXPECT_EQ(Send(2, 0x31, {}, nullptr, 0), DMC_DISCONNECTED);
    EXPECT_EQ(Log(), log);
}

TEST_F(Transport, HangUpBeforeTheRequestFailsTheWrite)
{
    peer.Stop(); // the line is pulled from this thread
    line.HangUp();
    EXPECT_EQ(Send(1, 0x40, {}, nullptr, 0), DMC_DISCONNECTED);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(Log(), "[00:00:00]CRs232CB::FuncCommand(P7) WriteFile error : (ERROR_GEN_FAILURE : A device attached "
                     "to the system is not functioning.)\r\n"
                     "[00:00:00]CRs232CB::DoSendCommand(P7) Port will be closed.\r\n");
}

namespace {

std::set<int> FdsOn(const std::string& device)
{
    std::set<int> fds;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(entry.path(), ec) == device)
            fds.insert(std::stoi(entry.path().filename().string()));
    }
    return fds;
}

// Runs `call` on a thread of its own on which every write() to `fd` fails
// with `err`: the kernel's own failure path, without touching the port.
// False when the kernel refuses the filter.
bool RunWithFailingWrites(int fd, int err, const std::function<void()>& call)
{
    bool installed = false;
    std::thread worker([&] {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_write, 0, 3),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(fd), 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(err) & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        // Both apply to this thread only, which ends right after the call.
        installed = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                     ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
        if (installed)
            call();
    });
    worker.join();
    return installed;
}

} // namespace

TEST(TransportWrite, FailedWriteIsLoggedByItsCodeAndClosesThePort)
{
    UseUtc();
    struct Case {
        int err;
        const char* text;
    };
    const Case cases[] = {
        {EACCES, "(ERROR_ACCESS_DENIED : Access is denied.)"},
        {EPERM, "(ERROR_ACCESS_DENIED : Access is denied.)"},
        {EBADF, "(ERROR_INVALID_HANDLE : The handle is invalid.)"},
        {EIO, "(ERROR_GEN_FAILURE : A device attached to the system is not functioning.)"},
        {ENOSPC, "(GetLastError 28)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CTempDir logDir;
        CPtyLine line{kCom};
        CScriptedPeer peer{line};
        const std::set<int> before = FdsOn(line.SlavePath());
        CRs232CB port;
        ASSERT_TRUE(port.OpenPort(kCom, 115200, 8, 0, 0));
        port.SetLogFolder(logDir.Path());
        port.SerialLog().SetClock([] { return kFixedLogTime; });
        std::set<int> opened;
        std::ranges::set_difference(FdsOn(line.SlavePath()), before, std::inserter(opened, opened.end()));
        ASSERT_EQ(opened.size(), 1u) << "the port's own handle";

        std::uint8_t code = 0xFF;
        const bool filtered = RunWithFailingWrites(*opened.begin(), c.err, [&] {
            code = port.DoSendCommand(1, 0x40, nullptr, 0, nullptr, 0, kTimeout, false);
        });
        if (!filtered)
            GTEST_SKIP() << "this kernel does not let a thread filter its own system calls";
        EXPECT_EQ(code, DMC_DISCONNECTED);
        EXPECT_FALSE(port.IsOpen());
        const std::string log = ReadWholeFile(logDir.Path() + "Serial_Logfile_13_05_15.txt");
        EXPECT_EQ(log, std::string("[00:00:00]CRs232CB::FuncCommand(P7) WriteFile error : ") + c.text +
                           "\r\n[00:00:00]CRs232CB::DoSendCommand(P7) Port will be closed.\r\n");
        EXPECT_EQ(port.DoSendCommand(1, 0x40, nullptr, 0, nullptr, 0, kTimeout, false), DMC_DISCONNECTED);
        EXPECT_EQ(peer.RequestCount(), 0u) << "nothing reached the line";
        EXPECT_EQ(ReadWholeFile(logDir.Path() + "Serial_Logfile_13_05_15.txt"), log) << "logged once";
    }
}

TEST(TransportOpen, UnknownPortFailsAndCommandsAnswerDisconnected)
{
    UsePrivatePortsDir();
    CRs232CB port;
    EXPECT_FALSE(port.OpenPort(250, 115200, 8, 0, 0));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.DoSendCommand(1, 0x40, nullptr, 0, nullptr, 0, 50, false), DMC_DISCONNECTED);
}

TEST(TransportOpen, LineIsExclusive)
{
    CPtyLine line(9);
    CRs232CB first;
    ASSERT_TRUE(first.OpenPort(9, 115200, 8, 0, 0));
    EXPECT_EQ(first.GetPortNo(), 9);
    EXPECT_EQ(first.GetBaudrate(), 115200u);
    CRs232CB second;
    EXPECT_FALSE(second.OpenPort(9, 115200, 8, 0, 0));
    first.ClosePort();
    EXPECT_TRUE(second.OpenPort(9, 9600, 8, 0, 0));
}

TEST_F(Transport, TheLargestRequestOfStuffingBytesGoesOutWhole)
{
    // Every body byte is 0xAA except slave and type: the frame is at its longest.
    const Bytes payload(kMaxRequestData, 0xAA);
    const Bytes frame = BuildRequestFrame(0xAA, 0xAA, payload.data(), payload.size());
    ASSERT_FALSE(frame.empty());
    EXPECT_LE(frame.size(), kMaxRequestFrame);

    peer.SetFallback([](const Bytes& body) { return Response(body[0], body[1], 0); });
    EXPECT_EQ(Send(0xAA, 0xAA, payload, nullptr, 0), 0);
    ASSERT_EQ(peer.RequestCount(), 1u);
    EXPECT_EQ(peer.Requests()[0], UnstuffFrame(frame));
}

TEST_F(Transport, ABabblingLineEndsTheExchangeAndTheLogStopsAtItsCap)
{
    constexpr std::size_t kCap = 4096;
    port.SerialLog().SetSizeCap(kCap);
    std::atomic<bool> stop{false};
    std::thread babbler([&] {
        // "AA 01" without end: a broken header again and again, never a pause.
        std::uint8_t next = 0xAA;
        while (!stop) {
            pollfd p{line.MasterFd(), POLLOUT, 0};
            if (::poll(&p, 1, 10) == 1 && ::write(line.MasterFd(), &next, 1) == 1)
                next = next == 0xAA ? 0x01 : 0xAA;
        }
    });
    const std::uint8_t code = Send(1, 0x40, {}, nullptr, 0);
    stop = true;
    babbler.join();
    EXPECT_EQ(code, DMC_TIMEOUT_ERROR);

    const std::string log = Log();
    EXPECT_LE(log.size(), kCap);
    const std::string last = "Serial log stopped: this day's file reached its size limit of 4096 bytes.\r\n";
    ASSERT_GE(log.size(), last.size());
    EXPECT_EQ(log.substr(log.size() - last.size()), last);

    // Once the babble is over the line serves again; what it left is dropped.
    // The babble may have hidden an answer still to come: a keep-alive first.
    peer.Push(Response(1, 0x51, 0, {0, 0, 0, 0}));
    peer.Push(Response(1, 0x40, 0, {4, 3, 2, 1}));
    std::uint8_t data[4] = {};
    EXPECT_EQ(Send(1, 0x40, {}, data, 4), 0);
    EXPECT_EQ(Bytes(data, data + 4), (Bytes{4, 3, 2, 1}));
    // The answered request came after every earlier one was read.
    EXPECT_EQ(peer.RequestCount(), 3u) << "a babbling line is not asked again";
}

namespace {

// The serial line of a thread the machine holds up: the first read after a
// request comes only after `holdMs`, when the whole answer is waiting.
class CHeldUpLine : public CLineIo {
public:
    explicit CHeldUpLine(int holdMs) : m_holdMs(holdMs) {}
    CSerialLine line;
    bool Write(const std::uint8_t* data, std::size_t length, LineError* error) override
    {
        m_holdNext = m_holdsLeft > 0;
        return line.Write(data, length, error);
    }
    ReadStatus ReadByte(std::uint8_t& out, int timeoutMs, LineError* error) override
    {
        if (m_holdNext) {
            m_holdNext = false;
            --m_holdsLeft;
            std::this_thread::sleep_for(std::chrono::milliseconds(m_holdMs));
        }
        return line.ReadByte(out, timeoutMs, error);
    }
    void DiscardInput() override { line.DiscardInput(); }
    std::uint32_t NowMs() override { return line.NowMs(); }

private:
    int m_holdMs;
    int m_holdsLeft = 1;
    bool m_holdNext = false;
};

} // namespace

TEST(TransportHeldUp, AnAnswerWaitingWholeIsTakenHoweverLateTheThreadComesToIt)
{
    // Far past the attempt's bound of three time-outs plus the longest frame.
    constexpr std::uint32_t kTimeout = 30;
    CPtyLine line{kCom + 1};
    CScriptedPeer peer{line};
    CHeldUpLine held(400);
    ASSERT_TRUE(held.line.Open(line.SlavePath(), 115200, 8, 0, 0));
    CRs232CB port;
    port.AttachLine(held, kCom + 1, 115200);
    peer.Push(Response(3, 0x40, 0, {9, 8, 7, 6}));
    std::uint8_t data[4] = {};
    EXPECT_EQ(port.DoSendCommand(3, 0x40, nullptr, 0, data, 4, kTimeout, false), 0);
    EXPECT_EQ(Bytes(data, data + 4), (Bytes{9, 8, 7, 6}));
    EXPECT_EQ(peer.RequestCount(), 1u) << "answered on the first attempt";
    EXPECT_EQ(port.GetTimeoutCount(3), 0u);
}
