#pragma once
#include "link/Frame.h"
#include "link/SerialLog.h"
#include "platform/NetLine.h"
#include "platform/SerialLine.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace tavo {

// Return codes produced by the transport.
enum : std::uint8_t {
    DMC_DISCONNECTED = 0x05,
    DMC_TIMEOUT_ERROR = 0x06,
    DMC_CRCFAILED_ERROR = 0x07,
    DMC_RECVPACKET_ERROR = 0x08,
    DMP_PACKETERROR = 0x82,
    DMP_PACKETCRCERROR = 0xAA,
};

// Owns one open COM port and performs one request/response exchange at a time
// with the drives on it, with retries, per-slave time-out counting and the
// daily serial log.
class CRs232CB {
public:
    enum RecvResult {
        RecvOk = 0,
        RecvReadError = 1,
        RecvTimeoutEmpty = 2,
        RecvTimeoutPartial = 3,
        RecvTooShort = 4,
        RecvBadLength = 5,
        RecvOverflow = 6,
        RecvDriveCrcError = 7,
        RecvCrcFailed = 8,
        RecvDrivePacketError = 9,
        RecvTooLong = 10, // bytes kept coming past the attempt's bound (a babbling line)
    };

    // Where the receiver stands in the byte stream.
    enum class RecvState {
        Outside = 0,         // between frames
        EscapeOutside = 1,   // 0xAA seen between frames
        InBody = 2,          // inside a frame's body
        EscapeInBody = 3,    // 0xAA seen inside a body
        Done = 4,            // a frame of this exchange ended
    };

    // A steady failure is tried three times; a change in the kind of failure
    // restarts that count, so one exchange is capped overall.
    static constexpr int kMaxAttemptsPerExchange = 12;
    static constexpr unsigned kSlaveCount = 16;
    // One attempt receives for at most this many time-outs plus the wire time
    // of the longest frame, however many bytes keep coming.
    static constexpr std::uint32_t kAttemptBoundTimeouts = 3;

    CRs232CB();
    virtual ~CRs232CB();
    CRs232CB(const CRs232CB&) = delete;
    CRs232CB& operator=(const CRs232CB&) = delete;

    bool OpenPort(std::uint8_t portNo, std::uint32_t baudrate, std::uint8_t byteSize,
                  std::uint8_t parity, std::uint8_t stopBits);
    void ClosePort();
    // Runs the transport over a line that is not a serial port (a fuzzer's
    // line whose clock costs nothing). The line must outlive the port's use.
    void AttachLine(CLineIo& line, std::uint8_t portNo, std::uint32_t baudrate);

    // A line through a network gateway adds its latency to every answer: the
    // margin is measured at connect and added to every command's time-out.
    // A gateway's latency also changes with its load, so an answer that took
    // longer than its command's own time-out widens the margin to twice the
    // excess plus 20 ms (never narrowed until the next measurement).
    static constexpr std::uint32_t kMaxLatencyMarginMs = 1000;
    // Asks the slaves firstSlave..lastSlave whether they are there, one after
    // the other without waiting for the answers, then asks the first that
    // answered a few times more; the slowest round trip sets the margin
    // (twice it plus 20 ms, at most kMaxLatencyMarginMs). Returns the round
    // trip in ms, -1 when nobody answered (the margin stays 0). Only on a
    // network line; nothing else may use the line meanwhile.
    int MeasureRoundTrip(std::uint8_t firstSlave, std::uint8_t lastSlave, std::uint32_t commandTimeoutMs);
    static std::uint32_t LatencyMarginFor(std::uint32_t roundTripMs);
    // The margin an answer after `answerMs` to a command with the time-out
    // `commandTimeoutMs` asks for (0 when it came in time).
    static std::uint32_t LatencyMarginForAnswer(std::uint32_t answerMs, std::uint32_t commandTimeoutMs);
    bool IsNetworkLine() const { return m_network.load(); }
    // The round trip measured at connect; -1 when not measured.
    int GetRoundTripMs() const { return m_roundTripMs.load(); }
    std::uint32_t GetLatencyMarginMs() const { return m_latencyMarginMs.load(); }
    // "COM3" or the network line's name as the user gave it.
    std::string GetLineName() const { return LineNameOf(m_portNo); }

    std::uint8_t DoSendCommand(std::uint8_t slave, std::uint8_t frameType, const std::uint8_t* request,
                               std::uint32_t requestLength, std::uint8_t* response,
                               std::uint32_t responseLength, std::uint32_t timeoutMs, bool quiet);

    void SetLogEnable(bool on) { m_log.SetEnable(on); }
    void SetLogFolder(const std::string& folder) { m_log.SetFolder(folder); }
    CSerialLog& SerialLog() { return m_log; }

    bool IsOpen() const { return m_open.load(); }
    // Why the last OpenPort failed when the device was there but refused.
    PortRefusal LastOpenRefusal() const { return m_openRefusal; }
    std::uint8_t GetPortNo() const { return m_portNo; }
    std::uint32_t GetBaudrate() const { return m_baudrate; }
    // Attempts in a row that got no answer or a damaged one; any sound frame
    // from the slave sets it back to 0.
    std::uint8_t GetTimeoutCount(std::uint8_t slave) const;
    // A slave taken off the line (its drive was lost): nothing more is sent
    // to it; its exchanges fail at once with DMC_DISCONNECTED.
    void SetSlaveGone(std::uint8_t slave, bool gone);
    bool IsSlaveGone(std::uint8_t slave) const;
    // Of those, the attempts answered with a damaged frame.
    std::uint8_t GetDamagedCount(std::uint8_t slave) const;
    // Exchanges that wait for the line; a thread that exchanges back to back
    // lets them go first.
    unsigned WaitingExchanges() const { return m_waitingExchanges.load(); }

protected:
    // After each exchange DoSendCommand took the line for, on the thread that
    // sent it, with the line free again.
    virtual void CommandDone(std::uint8_t slave, std::uint8_t frameType, const std::uint8_t* request,
                             std::uint32_t requestLength, std::uint8_t code)
    {
        (void)slave, (void)frameType, (void)request, (void)requestLength, (void)code;
    }
    void WriteLogText(const std::string& text) { m_log.WriteLogText(text); }
    void DumpSendBuffer();
    void DumpRecvBuffer(std::uint32_t count);

private:
    void ClosePortUnlocked();
    bool SendPacket(std::uint8_t slave, std::uint8_t frameType, const std::uint8_t* data,
                    std::uint32_t length);
    bool WriteComm(const std::uint8_t* buffer, std::uint32_t length);
    bool ReadComm(std::uint8_t& byte, bool& error, int waitMs);
    std::uint32_t Now() { return m_io->NowMs(); }
    std::uint32_t LongestFrameWireMs() const;
    // Answers the drive may still send: one per request sent whose answer
    // has not come. A drive answers in the order it was asked, so a frame of
    // a type answers the oldest such request of that type, and the ones
    // before it will not be answered any more.
    struct OwedAnswer {
        std::uint8_t frameType;
        std::uint32_t exchange;
        std::uint32_t sentAtMs;
        std::uint32_t commandTimeoutMs; // without the latency margin
    };
    struct FrameSpotter {
        RecvState state = RecvState::Outside;
        std::uint32_t count = 0;
        std::uint8_t body[kMaxResponseBody + 2] = {};
    };
    // The exchange whose request a frame of `slave` and `frameType` answers;
    // 0 when no request is owed one.
    std::uint32_t AttributeFrame(std::uint8_t slave, std::uint8_t frameType);
    bool OwesEarlierAnswer(std::uint8_t slave, std::uint8_t frameType) const;
    // A network line's margin follows the slowest answer seen.
    void LearnFromAnswer(std::uint8_t slave, std::uint32_t answerMs, std::uint32_t commandTimeoutMs);
    // Reads bytes already waiting and settles the answers among them.
    void DrainInput();
    // Follows the byte stream; when a frame ends, the exchange it answers (0: none).
    std::uint32_t SpotByte(FrameSpotter& spotter, std::uint8_t b);
    // After a time-out, lets the line fall quiet (each byte restarts the
    // guard time; bounded overall), settling the late answers that come.
    // With ownToo, answers owed to this exchange's earlier attempts count too,
    // and true means one of them came: it is in the spotter.
    bool WaitForQuietLine(std::uint8_t slave, std::uint8_t frameType, std::uint32_t guardMs, bool ownToo);
    RecvResult TakeSpottedAnswer(std::uint8_t slave, std::uint8_t frameType, std::uint8_t& status, std::uint8_t* data,
                                 std::uint32_t dataLength);
    // An answer to an earlier request of this type may still be on its way:
    // a keep-alive's answer shows that every request before it is done.
    bool SettleEarlierAnswers(std::uint8_t slave, std::uint32_t timeoutMs);
    void LogLineError(const char* prefix, const LineError& e);
    RecvResult RecvPacket(std::uint8_t slave, std::uint8_t frameType, std::uint8_t& status,
                          std::uint8_t* data, std::uint32_t dataLength, std::uint32_t timeoutMs,
                          bool quiet);
    std::uint8_t FuncCommand(std::uint8_t slave, std::uint8_t frameType, const std::uint8_t* request,
                             std::uint32_t requestLength, std::uint8_t* response, std::uint32_t responseLength,
                             std::uint32_t commandTimeoutMs, bool quiet);
    void CountTimeout(std::uint8_t slave);
    void CountDamaged(std::uint8_t slave);
    void ForgetOwedAnswers();

    bool OpenNetworkLine(const std::string& name, std::uint8_t byteSize, std::uint8_t parity, std::uint8_t stopBits);

    CSerialLine m_line;
    std::unique_ptr<CNetLine> m_net;
    std::atomic<bool> m_network{false};
    std::atomic<int> m_roundTripMs{-1};
    std::atomic<std::uint32_t> m_latencyMarginMs{0};
    // The own time-out of the command being sent, for the answers it is owed.
    std::uint32_t m_commandTimeoutMs = 0;
    PortRefusal m_openRefusal;
    CLineIo* m_io = &m_line;
    std::uint8_t m_portNo = 0;
    // How the serial log names the line: "P3", or a network line's name.
    std::string m_logName = "P0";
    std::uint32_t m_baudrate = 0;
    std::atomic<bool> m_open{false};
    std::uint8_t m_recvBuffer[258] = {};
    std::uint8_t m_requestBody[256] = {};
    std::uint8_t m_requestFrame[kMaxRequestFrame] = {};
    std::uint32_t m_requestFrameLength = 0;
    std::mutex m_exchangeLock;
    std::atomic<unsigned> m_waitingExchanges{0};
    std::atomic<std::uint8_t> m_timeoutCounts[kSlaveCount] = {};
    std::atomic<std::uint32_t> m_goneSlaves{0};
    std::atomic<std::uint8_t> m_damagedCounts[kSlaveCount] = {};
    std::deque<OwedAnswer> m_owed[256];
    std::uint32_t m_lastTimeoutMs[256] = {};
    std::uint32_t m_exchangeNo = 0;
    std::uint32_t m_currentExchange = 0;
    bool m_settling = false;
    FrameSpotter m_spotter;
    CSerialLog m_log;
};

} // namespace tavo
