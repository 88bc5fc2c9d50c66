/*
 * Runs request/answer exchanges with drives over a serial or network line. DoSendCommand takes the
 * exchange lock and calls FuncCommand, which frames and sends the request through SendPacket and
 * reads the answer with RecvPacket, repeating within a budget when the frame type and the failure
 * allow it. Every request sent is remembered per slave as an owed answer tagged with its exchange
 * number. SpotByte and AttributeFrame match later frames to those entries, so a late answer to an
 * earlier request is not taken for the current one. Before a request of a kind still owed,
 * WaitForQuietLine and SettleEarlierAnswers clear that backlog. Per-slave time-out and
 * damaged-frame counters and a latency margin are shared state: on network lines the margin is
 * learned from MeasureRoundTrip and from slow answers, and OpenPort, AttachLine and
 * ForgetOwedAnswers reset it all.
 */
#include "link/Rs232CB.h"

#include "link/Crc16.h"
#include "link/Frame.h"
#include "link/FrameTypes.h"
#include "platform/ComPorts.h"
#include "platform/NetLine.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tavo {

namespace {

// Slave, frame type, status and the two CRC bytes make the smallest body that carries a status;
// the data length of an answer is its count minus this.
constexpr std::uint32_t kMinResponseBody = 5;
// Requests remembered per slave whose answer may still come; beyond that the
// oldest is forgotten.
constexpr std::size_t kMaxOwedAnswers = 32;
// Keep-alives sent to settle the answers of earlier requests.
constexpr int kSettleAttempts = 3;

// Turns a line error into log text. Three known codes get their fixed names; any other code falls
// back to the system error number.
std::string ErrorText(const LineError& e)
{
    switch (e.code) {
    case kErrorAccessDenied: return "(ERROR_ACCESS_DENIED : Access is denied.)";
    case kErrorInvalidHandle: return "(ERROR_INVALID_HANDLE : The handle is invalid.)";
    case kErrorGenFailure:
        return "(ERROR_GEN_FAILURE : A device attached to the system is not functioning.)";
    default: return "(GetLastError " + std::to_string(e.sysErrno) + ")";
    }
}

} // namespace

CRs232CB::CRs232CB() = default;

// Closing takes the exchange lock, so destruction waits for a running exchange to finish before
// the log is closed.
CRs232CB::~CRs232CB()
{
    ClosePort();
    m_log.CloseLogFile();
}

// A slave number outside the table reads as 0 instead of indexing past it.
std::uint8_t CRs232CB::GetTimeoutCount(std::uint8_t slave) const
{
    return slave < kSlaveCount ? m_timeoutCounts[slave].load() : 0;
}

// Gone slaves are one bit each in an atomic mask, so DoSendCommand can test it before taking the
// exchange lock. Numbers at or beyond kSlaveCount are ignored.
void CRs232CB::SetSlaveGone(std::uint8_t slave, bool gone)
{
    if (slave >= kSlaveCount)
        return;
    const std::uint32_t bit = 1u << slave;
    if (gone)
        m_goneSlaves.fetch_or(bit);
    else
        m_goneSlaves.fetch_and(~bit);
}

bool CRs232CB::IsSlaveGone(std::uint8_t slave) const
{
    return slave < kSlaveCount && (m_goneSlaves.load() & (1u << slave)) != 0;
}

std::uint8_t CRs232CB::GetDamagedCount(std::uint8_t slave) const
{
    return slave < kSlaveCount ? m_damagedCounts[slave].load() : 0;
}

// Clears everything learned about earlier exchanges: both counters, every slave's owed answers and
// the spotter's half-read frame. It runs when a line is attached or opened, and after
// MeasureRoundTrip has discarded its input.
void CRs232CB::ForgetOwedAnswers()
{
    for (auto& c : m_timeoutCounts)
        c = 0;
    for (auto& c : m_damagedCounts)
        c = 0;
    for (auto& q : m_owed)
        q.clear();
    m_spotter = {};
}

// Puts a caller-owned line in place of the port's own serial line. Only a pointer is kept, so the
// caller must keep the line alive while it is attached. The line counts as open at once and never
// as a network line, and logging is left as it was.
void CRs232CB::AttachLine(CLineIo& line, std::uint8_t portNo, std::uint32_t baudrate)
{
    std::lock_guard lock(m_exchangeLock);
    ClosePortUnlocked();
    ForgetOwedAnswers();
    m_io = &line;
    m_portNo = portNo;
    m_logName = "P" + std::to_string(portNo);
    m_baudrate = baudrate;
    m_network = false;
    m_roundTripMs = -1;
    m_latencyMarginMs = 0;
    m_open = true;
}

// Closes whatever was open and resets the per-line state first, so a failed open leaves the port
// closed with no owed answers. Port numbers that name a network line go to OpenNetworkLine. Others
// must resolve to a device, and a device that refuses records the reason and the device in
// m_openRefusal.
bool CRs232CB::OpenPort(std::uint8_t portNo, std::uint32_t baudrate, std::uint8_t byteSize,
                        std::uint8_t parity, std::uint8_t stopBits)
{
    std::lock_guard lock(m_exchangeLock);
    ClosePortUnlocked();
    m_open = false;
    ForgetOwedAnswers();
    m_io = &m_line;
    m_portNo = portNo;
    m_logName = "P" + std::to_string(portNo);
    m_baudrate = baudrate;
    m_openRefusal = {};
    m_network = false;
    m_roundTripMs = -1;
    m_latencyMarginMs = 0;
    if (auto name = NetworkLineOf(portNo))
        return OpenNetworkLine(*name, byteSize, parity, stopBits);
    auto device = ResolveComPort(portNo);
    if (!device)
        return false;
    LineError error;
    if (!m_line.Open(*device, baudrate, byteSize, parity, stopBits, &error)) {
        m_openRefusal = {RefusalOf(error), *device};
        return false;
    }
    m_open = true;
    // Logging is switched back on only after a successful open, since ClosePortUnlocked switched
    // it off.
    m_log.SetEnable(true);
    m_log.SetFolder({});
    return true;
}

// Parses the name into an address, opens a line of that kind and only then makes it current. A
// failed open therefore leaves m_io on the serial line, and Open writes the refusal into
// m_openRefusal.
bool CRs232CB::OpenNetworkLine(const std::string& name, std::uint8_t byteSize, std::uint8_t parity,
                               std::uint8_t stopBits)
{
    const auto address = ParseNetLine(name);
    if (!address)
        return false;
    auto line = MakeNetLine(address->kind);
    if (!line->Open(*address, m_baudrate, byteSize, parity, stopBits, &m_openRefusal))
        return false;
    m_net = std::move(line);
    m_io = m_net.get();
    m_network = true;
    // The log names the line as the user gave it: its number is ours alone.
    m_logName = address->name;
    m_open = true;
    m_log.SetEnable(true);
    m_log.SetFolder({});
    return true;
}

// The margin added to answer time-outs for a measured round trip is twice the round trip plus 20
// ms, capped at kMaxLatencyMarginMs; a 40 ms round trip gives 100 ms.
std::uint32_t CRs232CB::LatencyMarginFor(std::uint32_t roundTripMs)
{
    return std::min<std::uint32_t>(kMaxLatencyMarginMs, 2 * roundTripMs + 20);
}

// Only the part of an answer's time beyond the command time-out counts as delay. An answer after
// 150 ms with a 100 ms time-out gives LatencyMarginFor(50), which is 120 ms; an answer within the
// time-out gives 0.
std::uint32_t CRs232CB::LatencyMarginForAnswer(std::uint32_t answerMs, std::uint32_t commandTimeoutMs)
{
    return answerMs > commandTimeoutMs ? LatencyMarginFor(answerMs - commandTimeoutMs) : 0;
}

// On network lines the margin only grows: a wanted margin no larger than the current one is
// ignored. Serial lines never learn one.
void CRs232CB::LearnFromAnswer(std::uint8_t slave, std::uint32_t answerMs, std::uint32_t commandTimeoutMs)
{
    if (!m_network)
        return;
    const std::uint32_t wanted = LatencyMarginForAnswer(answerMs, commandTimeoutMs);
    if (wanted <= m_latencyMarginMs.load())
        return;
    m_latencyMarginMs = wanted;
    m_log.WriteLog("CRs232CB::RecvPacket(%s, S%d) an answer took %u ms; answer time-outs + %u ms.\r\n",
                   m_logName.c_str(), slave, answerMs, wanted);
}

// Sends keep-alives to each slave from firstSlave to lastSlave, one command time-out apart, and
// records the slowest answer time. The first slave that answered is then asked up to kRepeats more
// times, so the result rests on more than one sample. The method returns -1 and sets a zero margin
// when no drive answered, and returns -1 at once when the port is closed or the line is not a
// network line. A lost line closes the port.
int CRs232CB::MeasureRoundTrip(std::uint8_t firstSlave, std::uint8_t lastSlave, std::uint32_t commandTimeoutMs)
{
    std::lock_guard lock(m_exchangeLock);
    if (!m_open || !m_network)
        return -1;
    constexpr int kRepeats = 3;
    // This is the longest any single wait may last: the largest margin LatencyMarginFor can give,
    // plus one command time-out.
    const std::uint32_t bound = kMaxLatencyMarginMs + commandTimeoutMs;
    // Both arrays are indexed by slave number, and a uint8_t slave always fits in 256 entries.
    std::uint32_t sentAt[256] = {};
    bool asked[256] = {};
    int firstAnswering = -1;
    std::uint32_t slowest = 0;
    bool lineLost = false;
    FrameSpotter spotter;
    // Reads until `until` (ms from `from`) has passed or `done` says so;
    // `answered` gets each sound check-alive answer and its arrival time.
    auto listen = [&](std::uint32_t from, std::uint32_t until, auto&& answered, auto&& done) {
        while (!done()) {
            const std::uint32_t spent = Now() - from;
            if (spent >= until)
                return;
            std::uint8_t b = 0;
            LineError e;
            const auto status = m_io->ReadByte(b, static_cast<int>(until - spent), &e);
            if (status == CLineIo::ReadStatus::Error) {
                LogLineError("ReadComm", e);
                lineLost = true;
                return;
            }
            if (status != CLineIo::ReadStatus::Byte)
                continue;
            const RecvState before = spotter.state;
            SpotByte(spotter, b);
            // Only a check-alive frame with a sound CRC and at least a status counts. The byte
            // before the tail must be an escape inside a body, which is what completes a frame in
            // SpotByte.
            if (before == RecvState::EscapeInBody && b == kFrameTail && spotter.count >= kMinResponseBody &&
                Crc16Modbus(spotter.body, spotter.count) == 0 && spotter.body[1] == frametype::CheckAlive)
                answered(spotter.body[0], Now());
        }
    };
    auto send = [&](std::uint8_t slave) {
        const auto frame = StuffFrame(BuildBody(slave, frametype::CheckAlive, nullptr, 0));
        LineError e;
        if (!m_io->Write(frame.data(), frame.size(), &e)) {
            LogLineError("FuncCommand", e);
            lineLost = true;
            return false;
        }
        sentAt[slave] = Now();
        asked[slave] = true;
        return true;
    };
    // An answer from a slave not asked, or already counted, is ignored, so each request is counted
    // once. Its time is taken by unsigned subtraction from the send time, which holds across a
    // wrap of the tick.
    auto sweepAnswer = [&](std::uint8_t slave, std::uint32_t at) {
        if (!asked[slave])
            return;
        asked[slave] = false;
        slowest = std::max(slowest, at - sentAt[slave]);
        if (firstAnswering < 0)
            firstAnswering = slave;
    };
    auto never = [] { return false; };
    // Bytes already waiting belong to no request of this measurement.
    m_io->DiscardInput();
    // Requests go out one command time-out apart, as the drives expect them; the
    // answers come back in the same order however long the way is.
    for (unsigned s = firstSlave; s <= lastSlave && !lineLost; ++s) {
        if (!send(static_cast<std::uint8_t>(s)))
            break;
        listen(Now(), commandTimeoutMs, sweepAnswer, never);
    }
    // Once one drive has answered, the others' answers are not much slower.
    const std::uint32_t lastSent = Now();
    // Listening stops when every asked slave has answered, or when the first answer is in and the
    // wait has exceeded the margin implied by the slowest time plus one time-out; otherwise it
    // stops at bound.
    if (!lineLost)
        listen(lastSent, bound, sweepAnswer, [&] {
            return std::none_of(asked, asked + 256, [](bool a) { return a; }) ||
                   (firstAnswering >= 0 && Now() - lastSent > LatencyMarginFor(slowest) + commandTimeoutMs);
        });
    // Answers still missing from the sweep are forgotten, so a late one cannot count in the
    // repeats below.
    std::fill(asked, asked + 256, false);
    // Each repeat waits for its own answer, which clears asked[slave]. slowest keeps the maximum
    // across the sweep and the repeats.
    for (int i = 0; i < kRepeats && firstAnswering >= 0 && !lineLost; ++i) {
        const auto slave = static_cast<std::uint8_t>(firstAnswering);
        if (!send(slave))
            break;
        listen(Now(), bound, sweepAnswer, [&] { return !asked[slave]; });
    }
    // These keep-alives never enter the owed lists, so whatever is left of them is discarded and
    // the lists are cleared.
    m_io->DiscardInput();
    ForgetOwedAnswers();
    if (lineLost)
        m_open = false;
    const int roundTrip = firstAnswering >= 0 ? static_cast<int>(slowest) : -1;
    m_roundTripMs = roundTrip;
    // The margin is replaced, not grown, so a new measurement can lower it.
    m_latencyMarginMs = roundTrip >= 0 ? LatencyMarginFor(static_cast<std::uint32_t>(roundTrip)) : 0;
    if (roundTrip >= 0)
        m_log.WriteLog("CRs232CB::MeasureRoundTrip(%s): round trip %d ms; answer time-outs + %u ms.\r\n",
                       m_logName.c_str(), roundTrip, m_latencyMarginMs.load());
    else
        m_log.WriteLog("CRs232CB::MeasureRoundTrip(%s): no drive answered.\r\n", m_logName.c_str());
    return roundTrip;
}

void CRs232CB::ClosePort()
{
    std::lock_guard lock(m_exchangeLock);
    ClosePortUnlocked();
}

// Both m_line and m_net are closed, which covers either kind of line whichever one m_io used.
void CRs232CB::ClosePortUnlocked()
{
    m_log.SetEnable(false);
    // After a failed read or write the port already counts as closed; the
    // handle is still released here.
    m_open = false;
    m_line.Close();
    if (m_net)
        m_net->Close();
}

// Shows the last request frame SendPacket built, which is filled even when the write did not
// happen.
void CRs232CB::DumpSendBuffer()
{
    m_log.Dump("Send_Buffer :", m_requestFrame, m_requestFrameLength);
}

void CRs232CB::DumpRecvBuffer(std::uint32_t count)
{
    m_log.Dump("Recv_Buffer :", m_recvBuffer, count);
}

// The wording depends on whether the failure was a read. Any error with a nonzero code marks the
// port closed, so later exchanges return DMC_DISCONNECTED.
void CRs232CB::LogLineError(const char* prefix, const LineError& e)
{
    m_log.WriteLog("CRs232CB::%s(%s) %s : %s\r\n", prefix, m_logName.c_str(),
                   std::strcmp(prefix, "ReadComm") == 0 ? "Read Error" : "WriteFile error", ErrorText(e).c_str());
    if (e.code != 0)
        m_open = false;
}

// The body and frame are copied into member buffers before the open check, so DumpSendBuffer shows
// this request even when nothing was written. A written request becomes an owed answer of the
// slave, tagged with the current exchange, the send time and the command time-out. At
// kMaxOwedAnswers the oldest entry is dropped.
bool CRs232CB::SendPacket(std::uint8_t slave, std::uint8_t frameType, const std::uint8_t* data,
                          std::uint32_t length)
{
    auto body = BuildBody(slave, frameType, data, length);
    static_assert(sizeof m_requestBody >= kMaxRequestBody && sizeof m_requestFrame >= kMaxRequestFrame);
    std::copy(body.begin(), body.end(), m_requestBody);
    auto frame = StuffFrame(body);
    std::copy(frame.begin(), frame.end(), m_requestFrame);
    m_requestFrameLength = static_cast<std::uint32_t>(frame.size());
    if (!m_open)
        return false;
    // An answer that was already waiting cannot be the answer to this request;
    // it may settle an earlier one.
    DrainInput();
    if (!WriteComm(m_requestFrame, m_requestFrameLength))
        return false;
    auto& owed = m_owed[slave];
    if (owed.size() >= kMaxOwedAnswers)
        owed.pop_front();
    owed.push_back({frameType, m_currentExchange, Now(), m_commandTimeoutMs});
    return true;
}

bool CRs232CB::WriteComm(const std::uint8_t* buffer, std::uint32_t length)
{
    LineError e;
    if (m_io->Write(buffer, length, &e))
        return true;
    LogLineError("FuncCommand", e);
    return false;
}

// Returns true only with a byte. A time-out returns false with error clear; a line error returns
// false with error set after logging, which can close the port.
bool CRs232CB::ReadComm(std::uint8_t& byte, bool& error, int waitMs)
{
    error = false;
    LineError e;
    switch (m_io->ReadByte(byte, waitMs, &e)) {
    case CLineIo::ReadStatus::Byte: return true;
    case CLineIo::ReadStatus::Timeout: return false;
    case CLineIo::ReadStatus::Error: break;
    }
    error = true;
    LogLineError("ReadComm", e);
    return false;
}

// The count saturates at 255, so a drive that stays silent for long never wraps back to a low
// count.
void CRs232CB::CountTimeout(std::uint8_t slave)
{
    if (slave < kSlaveCount && m_timeoutCounts[slave] < 255)
        ++m_timeoutCounts[slave];
}

void CRs232CB::CountDamaged(std::uint8_t slave)
{
    // A drive that answers only with damaged frames is as lost as a silent one.
    CountTimeout(slave);
    if (slave < kSlaveCount && m_damagedCounts[slave] < 255)
        ++m_damagedCounts[slave];
}

// This is the time to send the longest possible request frame, rounded up. kMaxRequestFrame is 516
// bytes, so 9600 baud gives 592 ms and 115200 baud gives 50 ms; a baud rate of 0 is treated as
// 9600.
std::uint32_t CRs232CB::LongestFrameWireMs() const
{
    // Eleven bits a byte covers parity or a second stop bit.
    const std::uint32_t baud = m_baudrate ? m_baudrate : 9600;
    return static_cast<std::uint32_t>((kMaxRequestFrame * 11 * 1000 + baud - 1) / baud);
}

// Matches a sound frame to the oldest owed request of its slave with the same frame type and
// returns that request's exchange number, or 0 when none is owed. That entry and every entry ahead
// of it are removed together.
std::uint32_t CRs232CB::AttributeFrame(std::uint8_t slave, std::uint8_t frameType)
{
    auto& owed = m_owed[slave];
    auto it = std::find_if(owed.begin(), owed.end(), [&](const OwedAnswer& o) { return o.frameType == frameType; });
    if (it == owed.end())
        return 0;
    // Which of the requests of this type it answers is not certain: timed
    // from the last of them, the answer is never thought slower than it was.
    const auto last =
        std::find_if(owed.rbegin(), owed.rend(), [&](const OwedAnswer& o) { return o.frameType == frameType; });
    LearnFromAnswer(slave, Now() - last->sentAtMs, last->commandTimeoutMs);
    const std::uint32_t exchange = it->exchange;
    owed.erase(owed.begin(), it + 1);
    return exchange;
}

// True while an answer is owed for a request of this type sent by an exchange other than the
// current one; the current exchange's own requests do not count.
bool CRs232CB::OwesEarlierAnswer(std::uint8_t slave, std::uint8_t frameType) const
{
    const auto& owed = m_owed[slave];
    return std::any_of(owed.begin(), owed.end(), [&](const OwedAnswer& o) {
        return o.frameType == frameType && o.exchange != m_currentExchange;
    });
}

// Follows the frame markers of bytes read outside RecvPacket and keeps the body in the spotter. A
// complete frame of at least four bytes whose CRC comes out as 0 is attributed, and its owner's
// exchange number is returned; every other byte returns 0. Bytes past kMaxResponseBody are not
// stored.
std::uint32_t CRs232CB::SpotByte(FrameSpotter& f, std::uint8_t b)
{
    std::uint32_t owner = 0;
    auto append = [&](std::uint8_t v) {
        if (f.count < kMaxResponseBody)
            f.body[f.count++] = v;
    };
    switch (f.state) {
    case RecvState::Outside:
    case RecvState::Done:
        // Done is treated like Outside, so a finished frame leaves no state behind for the next
        // one.
        f.state = b == kFrameEscape ? RecvState::EscapeOutside : RecvState::Outside;
        break;
    case RecvState::EscapeOutside:
        // Any byte after an escape outside a body resets the count, but only a header opens a
        // body.
        f.state = b == kFrameHeader ? RecvState::InBody : RecvState::Outside;
        f.count = 0;
        break;
    case RecvState::InBody:
        if (b == kFrameEscape)
            f.state = RecvState::EscapeInBody;
        else
            append(b);
        break;
    case RecvState::EscapeInBody:
        if (b == kFrameEscape) {
            append(b);
            f.state = RecvState::InBody;
        } else if (b == kFrameHeader) {
            f.count = 0;
            f.state = RecvState::InBody;
        } else if (b == kFrameTail) {
            if (f.count >= 4 && Crc16Modbus(f.body, f.count) == 0)
                owner = AttributeFrame(f.body[0], f.body[1]);
            f.state = RecvState::Outside;
        }
        break;
    }
    return owner;
}

// Reads, without waiting, whatever the line already holds and runs it through the spotter, so
// complete frames settle owed answers. At most 2 * kMaxResponseFrame bytes (1032) are read, and
// reaching that many discards the rest.
void CRs232CB::DrainInput()
{
    std::uint32_t n = 0;
    std::uint8_t b = 0;
    m_spotter = {};
    while (n < 2 * kMaxResponseFrame && m_io->ReadByte(b, 0, nullptr) == CLineIo::ReadStatus::Byte) {
        SpotByte(m_spotter, b);
        ++n;
    }
    if (n == 2 * kMaxResponseFrame)
        m_io->DiscardInput(); // a babbling line: what stays settles nothing
}

// Waits until no matching answer is owed, the line has been quiet for guardMs, or the bound has
// passed. With ownToo false it waits out answers owed by earlier exchanges. With ownToo true it
// also waits for the current exchange's own answer and returns true when that answer arrives,
// leaving it in m_spotter for TakeSpottedAnswer.
bool CRs232CB::WaitForQuietLine(std::uint8_t slave, std::uint8_t frameType, std::uint32_t guardMs, bool ownToo)
{
    bool answered = false;
    DrainInput();
    auto owes = [&] {
        if (!ownToo)
            return OwesEarlierAnswer(slave, frameType);
        const auto& owed = m_owed[slave];
        return std::any_of(owed.begin(), owed.end(), [&](const OwedAnswer& o) { return o.frameType == frameType; });
    };
    const std::uint32_t start = Now();
    // Like RecvPacket's bound, this is kAttemptBoundTimeouts guard periods plus one longest frame,
    // so a babbling line cannot hold the wait open.
    const std::uint32_t bound = kAttemptBoundTimeouts * guardMs + LongestFrameWireMs();
    // Quiet is counted from the last time-out, not from now.
    const std::uint32_t sinceTimeout = start - m_lastTimeoutMs[slave];
    // With guardMs at 100, a time-out 30 ms ago starts the quiet there and leaves 70 ms to wait. A
    // time-out 500 ms ago makes the quiet count as 100 ms already, so the loop ends before
    // reading.
    std::uint32_t lastActivity = sinceTimeout < guardMs ? m_lastTimeoutMs[slave] : start - guardMs;
    std::uint32_t discarded = 0;
    m_spotter = {};
    while (owes()) {
        const std::uint32_t now = Now();
        const std::uint32_t quiet = now - lastActivity;
        if (quiet >= guardMs || now - start >= bound)
            break;
        std::uint8_t b = 0;
        // The read waits only for the rest of the quiet period, so a silent line ends the loop on
        // the next pass.
        const auto status = m_io->ReadByte(b, static_cast<int>(guardMs - quiet), nullptr);
        if (status == CLineIo::ReadStatus::Error)
            break; // the send or the read that follows reports it
        if (status == CLineIo::ReadStatus::Byte) {
            lastActivity = Now();
            ++discarded;
            // A late answer of this very exchange is its answer.
            if (ownToo && SpotByte(m_spotter, b) == m_currentExchange && m_spotter.body[0] == slave &&
                m_spotter.body[1] == frameType) {
                answered = true;
                break;
            }
            // Without ownToo every byte still goes through the spotter, so its frames settle
            // earlier answers.
            if (!ownToo)
                SpotByte(m_spotter, b);
        }
    }
    if (discarded)
        m_log.WriteLog("CRs232CB::FuncCommand(%s, S%d, C0x%02X) %u late bytes %s.\r\n", m_logName.c_str(), slave,
                       frameType, discarded, answered ? "taken" : "discarded");
    return answered;
}

// Applies the same end checks as RecvPacket to the frame WaitForQuietLine spotted. A too-short
// frame, or a bad length with status 0, counts as damaged. Any other result shows the drive alive
// and clears its counters, yet a bad length with a nonzero status is still returned as
// RecvBadLength.
CRs232CB::RecvResult CRs232CB::TakeSpottedAnswer(std::uint8_t slave, std::uint8_t frameType, std::uint8_t& status,
                                                 std::uint8_t* data, std::uint32_t dataLength)
{
    const BodyCheckResult c =
        CheckResponseBody(m_spotter.body, m_spotter.count, slave, frameType, true, data, dataLength);
    status = c.status;
    if (c.check == BodyCheck::TooShort || (c.check == BodyCheck::BadLength && status == 0)) {
        CountDamaged(slave);
        return c.check == BodyCheck::TooShort ? RecvTooShort : RecvBadLength;
    }
    if (slave < kSlaveCount) {
        m_timeoutCounts[slave] = 0;
        m_damagedCounts[slave] = 0;
    }
    if (c.check == BodyCheck::BadLength)
        return RecvBadLength;
    if (status == kStatusPacketError)
        return RecvDrivePacketError;
    if (status == kStatusPacketCrcError)
        return RecvDriveCrcError;
    return RecvOk;
}

// Sends up to kSettleAttempts keep-alives under a fresh exchange number. Any answer to one of
// them, even a short one or one of bad length, ends the attempts, and every owed entry not of the
// caller's exchange is then dropped. m_settling keeps RecvPacket from accepting an earlier
// keep-alive's answer as this one's, and the caller's exchange number is restored either way.
bool CRs232CB::SettleEarlierAnswers(std::uint8_t slave, std::uint32_t timeoutMs)
{
    const std::uint32_t exchange = m_currentExchange;
    bool settled = false;
    m_currentExchange = ++m_exchangeNo;
    m_settling = true;
    for (int attempt = 0; attempt < kSettleAttempts && !settled; ++attempt) {
        if (!m_open || !SendPacket(slave, frametype::CheckAlive, nullptr, 0))
            break;
        std::uint8_t status = 0;
        std::uint8_t answer[4] = {};
        // The keep-alive is read quietly, so its time-outs are not logged.
        const RecvResult r = RecvPacket(slave, frametype::CheckAlive, status, answer, sizeof answer, timeoutMs, true);
        // Any frame of this keep-alive came after every answer owed before it.
        if (r == RecvOk || r == RecvDrivePacketError || r == RecvDriveCrcError || r == RecvTooShort ||
            r == RecvBadLength)
            settled = true;
        // A read error ends the attempts at once.
        if (r == RecvReadError)
            break;
    }
    m_currentExchange = exchange;
    m_settling = false;
    if (settled) {
        auto& owed = m_owed[slave];
        owed.erase(
            std::remove_if(owed.begin(), owed.end(), [&](const OwedAnswer& o) { return o.exchange != exchange; }),
            owed.end());
    }
    return settled;
}

// Reads one answer byte by byte until a frame that answers this exchange is complete, then checks
// its length and status. The time-out runs from the last byte received, not from the start, while
// bound limits the whole attempt. Frames of other slaves or types, and late answers to earlier
// requests, are logged and skipped while reading goes on.
CRs232CB::RecvResult CRs232CB::RecvPacket(std::uint8_t slave, std::uint8_t frameType,
                                          std::uint8_t& status, std::uint8_t* data,
                                          std::uint32_t dataLength, std::uint32_t timeoutMs,
                                          bool quiet)
{
    const char* p = m_logName.c_str();
    const int s = slave, c = frameType;
    std::uint32_t count = 0;
    RecvState state = RecvState::Outside;
    const std::uint32_t start = Now();
    const std::uint32_t bound = kAttemptBoundTimeouts * timeoutMs + LongestFrameWireMs();
    std::uint32_t last = start;
    // Past the bound only bytes already waiting may still complete the
    // answer: a thread the machine held up finds its answer there whole,
    // while a babbling line is cut off after one longest frame.
    bool pastBound = false;
    std::size_t bytesPastBound = 0;
    auto append = [&](std::uint8_t b) { m_recvBuffer[count++] = b; };
    auto endTooLong = [&] {
        CountTimeout(slave);
        m_log.WriteLog("CRs232CB::RecvPacket(%s, S%d, C0x%02X) Recv. ended after %u ms, the line does not "
                       "fall quiet. [levl:%d, Read:%u]\r\n",
                       p, s, c, Now() - start, static_cast<int>(state), count);
        DumpRecvBuffer(count);
        return RecvTooLong;
    };

    while (state != RecvState::Done) {
        std::uint32_t elapsed = Now() - last;
        // The wait is one millisecond past the time-out, so a read that ends on time finds Now() -
        // last beyond timeoutMs. Past the bound the read does not wait at all.
        int waitMs = pastBound || elapsed > timeoutMs ? 0 : static_cast<int>(timeoutMs - elapsed) + 1;
        std::uint8_t b = 0;
        bool error = false;
        if (!ReadComm(b, error, waitMs)) {
            if (error)
                return RecvReadError;
            if (pastBound)
                return endTooLong();
            // A read that returned before the time-out elapsed is retried with the remaining wait.
            if (Now() - last <= timeoutMs)
                continue;
            CountTimeout(slave);
            // The time-out is counted either way; the result tells whether any byte came.
            if (count == 0) {
                if (!quiet)
                    m_log.WriteLog("CRs232CB::RecvPacket(%s, S%d, C0x%02X) Recv Timeout [Nothing received]\r\n", p, s,
                                   c);
                return RecvTimeoutEmpty;
            }
            if (!quiet) {
                m_log.WriteLog("CRs232CB::RecvPacket(%s, S%d, C0x%02X) Recv Timeout [levl:%d, Read:%u]\r\n", p, s, c,
                               static_cast<int>(state), count);
                DumpRecvBuffer(count);
            }
            return RecvTimeoutPartial;
        }
        // The check runs before the state machine appends this byte, against the bytes already
        // kept.
        if (count >= kMaxResponseBody) {
            m_log.WriteLog("CRs232CB::RecvPacket(%s, S%d, C0x%02X) Recv. queue was overflowed.\r\n", p, s, c);
            DumpRecvBuffer(count);
            CountDamaged(slave);
            return RecvOverflow;
        }
        last = Now();
        // Bytes that never stop are no answer; the time-out alone would never
        // end the attempt.
        if (last - start > bound)
            pastBound = true;
        // Past the bound, at most kMaxResponseFrame more bytes are taken before giving up.
        if (pastBound && ++bytesPastBound > kMaxResponseFrame)
            return endTooLong();
        switch (state) {
        case RecvState::Outside:
            // Bytes outside a frame are kept so they can be logged as unknown when the next header
            // arrives.
            if (b == kFrameEscape)
                state = RecvState::EscapeOutside;
            else
                append(b);
            break;
        case RecvState::EscapeOutside:
            if (b == kFrameHeader) {
                if (count > 0) {
                    m_log.WriteLog("CRs232CB::RecvPacket(%s, S%d, C0x%02X) unknown bytes\r\n", p, s, c);
                    DumpRecvBuffer(count);
                    count = 0;
                }
                state = RecvState::InBody;
            } else {
                // A broken header is logged together with its two bytes and then dropped.
                m_log.WriteLog("CRs232CB::RecvPacket(%s, S%d, C0x%02X) HEADER failed.\r\n", p, s, c);
                append(kFrameEscape);
                append(b);
                DumpRecvBuffer(count);
                count = 0;
                state = RecvState::Outside;
            }
            break;
        case RecvState::InBody:
            if (b == kFrameEscape)
                state = RecvState::EscapeInBody;
            else
                append(b);
            break;
        case RecvState::EscapeInBody:
            if (b == kFrameEscape) {
                append(kFrameEscape);
                state = RecvState::InBody;
            } else if (b == kFrameHeader) {
                m_log.WriteLog("CRs232CB::RecvPacket(%s, S%d, C0x%02X) DATA canceled.\r\n", p, s, c);
                append(kFrameEscape);
                append(kFrameHeader);
                DumpRecvBuffer(count);
                count = 0;
                state = RecvState::InBody;
            } else if (b == kFrameTail) {
                // A sound body ends with its own CRC, so the CRC over all of it is 0. Fewer than 2
                // bytes cannot hold a slave and a type.
                if (count < 2 || Crc16Modbus(m_recvBuffer, count) != 0) {
                    m_log.WriteLog("CRs232CB::RecvPacket(%s, S%d, C0x%02X) CRC Failed.\r\n", p, s, c);
                    CountDamaged(slave);
                    // Whose it was cannot be read; when nothing earlier is owed
                    // it answered this exchange.
                    if (auto& owed = m_owed[slave]; !owed.empty() && owed.front().exchange == m_currentExchange)
                        owed.pop_front();
                    return RecvCrcFailed;
                }
                // Attribution uses the frame's own slave and type, so a frame from another slave
                // still settles that slave's owed entry.
                const std::uint32_t owner = count >= 2 ? AttributeFrame(m_recvBuffer[0], m_recvBuffer[1]) : 0;
                const bool ours = m_recvBuffer[0] == slave && m_recvBuffer[1] == frameType;
                // The frame is taken as this exchange's answer when no owed request claims it
                // (owner 0), when it answers the current exchange, or when its type always gets
                // the same answer. That last case does not apply while settling, where only the
                // keep-alive's own answer may end the read.
                if (ours && (owner == 0 || owner == m_currentExchange ||
                             (!m_settling && FrameRuleOf(frameType).sameAnswerAlways))) {
                    state = RecvState::Done;
                } else if (ours) {
                    // The answer to an earlier request of the same kind, late:
                    // its content is not this request's.
                    m_log.WriteLog("CRs232CB::RecvPacket(%s, S%d, C0x%02X) Late answer to an earlier request.\r\n", p,
                                   s, c);
                    DumpRecvBuffer(count);
                    count = 0;
                    state = RecvState::Outside;
                } else {
                    if (m_recvBuffer[0] != slave)
                        m_log.WriteLog(
                            "CRs232CB::RecvPacket(%s, S%d, C0x%02X) Different Slave Number. (Recv_Slave %d)\r\n", p, s,
                            c, m_recvBuffer[0]);
                    if (m_recvBuffer[1] != frameType)
                        m_log.WriteLog(
                            "CRs232CB::RecvPacket(%s, S%d, C0x%02X) Different Command. (Recv_Cmd 0x%02X)\r\n", p, s, c,
                            m_recvBuffer[1]);
                    DumpRecvBuffer(count);
                    state = RecvState::Outside; // the bytes stay and are reported again as unknown bytes
                }
            } // any other byte after 0xAA is dropped
            break;
        case RecvState::Done: break;
        }
    }

    // Clears the slave's time-out and damaged counts. It is applied only when the answer passes
    // its checks or carries a nonzero status.
    auto sound = [&] {
        if (slave < kSlaveCount) {
            m_timeoutCounts[slave] = 0;
            m_damagedCounts[slave] = 0;
        }
    };
    // The body holds slave, type, status, data and two CRC bytes, so a fixed answer of 4 data
    // bytes arrives as a 9-byte body.
    if (count < kMinResponseBody) {
        m_log.WriteLog("CRs232CB::RecvPacket(%s, S%d, C0x%02X) Packet is smaller than %d.\r\n", p, s, c,
                       static_cast<int>(kMinResponseBody));
        CountDamaged(slave);
        return RecvTooShort;
    }
    status = m_recvBuffer[2];
    // A frame the drive meant as it is, whatever it says, shows the drive alive.
    if (status != 0)
        sound();
    // Status 0x80 ends the exchange as RecvOk, and FuncCommand returns that status as its code.
    if (status == kStatusFrameTypeError)
        return RecvOk;
    if (status == kStatusPacketError)
        return RecvDrivePacketError;
    if (status == kStatusPacketCrcError)
        return RecvDriveCrcError;
    // When no data is wanted, an answer of any length will do.
    if (data == nullptr || dataLength == 0) {
        sound();
        return RecvOk;
    }
    if (IsVariableLengthFrameType(frameType)) {
        if (count <= kMinResponseBody) {
            m_log.WriteLog("CRs232CB::RecvPacket(%s, S%d, C0x%02X) Packet must be bigger than %d if it has data.\r\n",
                           p, s, c, static_cast<int>(kMinResponseBody));
            CountDamaged(slave);
            return RecvBadLength;
        }
    } else if (count - kMinResponseBody != dataLength) {
        m_log.WriteLog("CRs232CB::RecvPacket(%s, S%d, C0x%02X) Packet data must be %u. [received %u]\r\n", p, s, c,
                       dataLength + 1, count - 4);
        CountDamaged(slave);
        return RecvBadLength;
    }
    sound();
    // At most dataLength bytes are copied, so a longer variable-length answer is cut short.
    std::memcpy(data, m_recvBuffer + 3, std::min(count - kMinResponseBody, dataLength));
    return RecvOk;
}

// Runs one exchange while the caller holds the lock. It first clears any backlog of earlier
// answers of this kind, then sends and reads, repeating within a budget. On success it returns the
// drive's status byte; otherwise it returns an error code.
std::uint8_t CRs232CB::FuncCommand(std::uint8_t slave, std::uint8_t frameType, const std::uint8_t* request,
                                   std::uint32_t requestLength, std::uint8_t* response, std::uint32_t responseLength,
                                   std::uint32_t commandTimeoutMs, bool quiet)
{
    m_commandTimeoutMs = commandTimeoutMs;
    // Read again for every attempt: an answer of this exchange may widen it.
    auto timeoutMs = [&] { return commandTimeoutMs + m_latencyMarginMs.load(); };
    auto guardMs = [&] { return std::max<std::uint32_t>(timeoutMs(), 1); };
    int budget = 3;
    RecvResult previous = RecvOk;
    std::vector<std::uint8_t> statuses; // of every attempt, logged innermost first
    std::uint8_t code = 0;
    const bool repeatable = IsRepeatable(frameType);
    // Each exchange gets a new number, and owed entries and attribution compare against it.
    m_currentExchange = ++m_exchangeNo;
    // An answer to an earlier request of this kind may still come and would
    // look like this one's: let it come, or make sure it never will.
    if (!FrameRuleOf(frameType).sameAnswerAlways && OwesEarlierAnswer(slave, frameType)) {
        // Answers owed by earlier exchanges are waited for first; whatever is still owed after
        // that is settled with keep-alives.
        WaitForQuietLine(slave, frameType, guardMs(), false);
        if (OwesEarlierAnswer(slave, frameType) && !SettleEarlierAnswers(slave, guardMs()))
            return m_open ? DMC_TIMEOUT_ERROR : DMC_DISCONNECTED; // nothing was sent
    }
    for (int attempt = 1;; ++attempt) {
        // Quiet exchanges (scan, keep-alive) ask what every answer says alike.
        const bool lateAnswer = attempt > 1 && !quiet &&
                                (previous == RecvTimeoutEmpty || previous == RecvTimeoutPartial) &&
                                WaitForQuietLine(slave, frameType, guardMs(), true);
        // When the late answer to the previous attempt has arrived, nothing is sent again and the
        // spotted frame is taken.
        if (!lateAnswer && (!m_open || !SendPacket(slave, frameType, request, requestLength))) {
            code = DMC_DISCONNECTED;
            break;
        }
        // The response buffer is zeroed on every attempt, as CheckResponseBody expects, so no
        // attempt leaves old bytes behind.
        if (response && responseLength)
            std::memset(response, 0, responseLength);
        std::uint8_t status = 0;
        RecvResult r = lateAnswer ? TakeSpottedAnswer(slave, frameType, status, response, responseLength)
                                  : RecvPacket(slave, frameType, status, response, responseLength, timeoutMs(), quiet);
        statuses.push_back(status);
        // Each repeat of the same failure spends one attempt from the budget, and a different
        // failure after a failure restores it to 3. Three time-outs in a row give budgets 2, 1 and
        // 0 and end the exchange, while a time-out followed by a CRC failure resets it to 3.
        // kMaxAttemptsPerExchange caps the total.
        budget = (previous != RecvOk && r != previous) ? 3 : budget - 1;
        previous = r;

        // A request the drive may have acted on is never sent twice: only a
        // frame that says the drive threw the request away lets it go again.
        bool retriable = false;
        switch (r) {
        case RecvOk: code = status; break;
        case RecvReadError: code = DMC_DISCONNECTED; break;
        case RecvTimeoutEmpty:
        case RecvTimeoutPartial:
            code = DMC_TIMEOUT_ERROR;
            retriable = repeatable;
            // Recorded so the next WaitForQuietLine counts the quiet from here.
            m_lastTimeoutMs[slave] = Now();
            break;
        case RecvTooLong:
            // Sending into a babbling line again would only hold it longer.
            code = DMC_TIMEOUT_ERROR;
            m_lastTimeoutMs[slave] = Now();
            break;
        case RecvTooShort:
        case RecvBadLength:
            code = DMC_RECVPACKET_ERROR;
            retriable = repeatable;
            break;
        // An overflowing answer is never sent again.
        case RecvOverflow: code = DMC_RECVPACKET_ERROR; break;
        // A drive CRC or packet error means the drive threw the request away, so even a once-only
        // type may be sent again.
        case RecvDriveCrcError: code = DMP_PACKETCRCERROR; retriable = true; break;
        case RecvCrcFailed:
            code = DMC_CRCFAILED_ERROR;
            retriable = repeatable;
            break;
        case RecvDrivePacketError: code = DMP_PACKETERROR; retriable = true; break;
        }
        if (!retriable || budget < 1 || attempt >= kMaxAttemptsPerExchange)
            break;
    }
    // The newest attempt is logged first. Only data and packet errors are reported, each with the
    // request frame.
    for (auto it = statuses.rbegin(); it != statuses.rend(); ++it) {
        if (*it == kStatusDataError) {
            m_log.WriteLog("CRs232CB::FuncCommand(%s, S%d, C0x%02X) Data error.\r\n", m_logName.c_str(), slave,
                           frameType);
            DumpSendBuffer();
        } else if (*it == kStatusPacketError) {
            m_log.WriteLog("CRs232CB::FuncCommand(%s, S%d, C0x%02X) Packet error.\r\n", m_logName.c_str(), slave,
                           frameType);
            DumpSendBuffer();
        }
    }
    return code;
}

// Refuses at once, without locking, when the port is closed or the slave is marked gone, and
// refuses requests too long to frame. m_waitingExchanges counts callers waiting for the lock. A
// disconnection closes the port before the lock is released, and CommandDone runs after the
// release with the final code.
std::uint8_t CRs232CB::DoSendCommand(std::uint8_t slave, std::uint8_t frameType, const std::uint8_t* request,
                                     std::uint32_t requestLength, std::uint8_t* response,
                                     std::uint32_t responseLength, std::uint32_t timeoutMs, bool quiet)
{
    if (!m_open || IsSlaveGone(slave))
        return DMC_DISCONNECTED;
    if (requestLength > kMaxRequestData)
        return DMC_RECVPACKET_ERROR; // cannot be framed; nothing goes on the line
    m_waitingExchanges.fetch_add(1);
    std::unique_lock lock(m_exchangeLock);
    m_waitingExchanges.fetch_sub(1);
    std::uint8_t code =
        FuncCommand(slave, frameType, request, requestLength, response, responseLength, timeoutMs, quiet);
    if (code == DMC_DISCONNECTED) {
        m_log.WriteLog("CRs232CB::DoSendCommand(%s) Port will be closed.\r\n", m_logName.c_str());
        ClosePortUnlocked();
    }
    lock.unlock();
    CommandDone(slave, frameType, request, requestLength, code);
    return code;
}

} // namespace tavo
