#include "link/Rs232CB.h"

#include "link/Crc16.h"
#include "link/Frame.h"
#include "link/FrameTypes.h"
#include "platform/ComPorts.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tavo {

namespace {

namespace ft = frametype;
constexpr std::uint8_t kCrcRetryTypes[] = {
    ft::GetBoardInfo,     ft::GetMotorInfo,      ft::GetBaseResolution, ft::STEPGetCurrent,
    ft::STEPVersion,      ft::STEPGetMotorDB,    ft::GetROMParameter,   ft::GetParameter,
    ft::GetIOInput,       ft::GetIOOutput,       ft::GetIOAssignMap,    ft::IOAssignMapReadROM,
    ft::UnsentRead30,     ft::GetAxisStatus,     ft::UnsentRead41,      ft::UnsentRead42,
    ft::GetFullStatus,    ft::CheckAlive,        ft::UnsentRead53,      ft::UnsentRead54,
    ft::UnsentRead55,     ft::PosTableReadItem,  ft::PosTableReadROM,   ft::PosTableIsData,
    ft::UnsentRead66,     ft::PosTableStepState, ft::UnsentRead91};

constexpr std::uint32_t kMinResponseBody = 5;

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

bool IsCrcRetryAllowed(std::uint8_t frameType)
{
    return std::find(std::begin(kCrcRetryTypes), std::end(kCrcRetryTypes), frameType) !=
           std::end(kCrcRetryTypes);
}

CRs232CB::CRs232CB() = default;

CRs232CB::~CRs232CB()
{
    ClosePort();
    m_log.CloseLogFile();
}

std::uint8_t CRs232CB::GetTimeoutCount(std::uint8_t slave) const
{
    return slave < kSlaveCount ? m_timeoutCounts[slave].load() : 0;
}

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

void CRs232CB::AttachLine(CLineIo& line, std::uint8_t portNo, std::uint32_t baudrate)
{
    std::lock_guard lock(m_exchangeLock);
    ClosePortUnlocked();
    for (auto& c : m_timeoutCounts)
        c = 0;
    for (auto& w : m_lateAnswers)
        w = {};
    m_io = &line;
    m_portNo = portNo;
    m_baudrate = baudrate;
    m_open = true;
}

bool CRs232CB::OpenPort(std::uint8_t portNo, std::uint32_t baudrate, std::uint8_t byteSize,
                        std::uint8_t parity, std::uint8_t stopBits)
{
    std::lock_guard lock(m_exchangeLock);
    ClosePortUnlocked();
    m_open = false;
    for (auto& c : m_timeoutCounts)
        c = 0;
    for (auto& w : m_lateAnswers)
        w = {};
    m_io = &m_line;
    m_portNo = portNo;
    m_baudrate = baudrate;
    m_openRefusal = {};
    auto device = ResolveComPort(portNo);
    if (!device)
        return false;
    LineError error;
    if (!m_line.Open(*device, baudrate, byteSize, parity, stopBits, &error)) {
        m_openRefusal = {RefusalOf(error), *device};
        return false;
    }
    m_open = true;
    m_log.SetEnable(true);
    m_log.SetFolder({});
    return true;
}

void CRs232CB::ClosePort()
{
    std::lock_guard lock(m_exchangeLock);
    ClosePortUnlocked();
}

void CRs232CB::ClosePortUnlocked()
{
    m_log.SetEnable(false);
    // After a failed read or write the port already counts as closed; the
    // handle is still released here.
    m_open = false;
    m_line.Close();
}

void CRs232CB::DumpSendBuffer()
{
    m_log.Dump("Send_Buffer :", m_requestFrame, m_requestFrameLength);
}

void CRs232CB::DumpRecvBuffer(std::uint32_t count)
{
    m_log.Dump("Recv_Buffer :", m_recvBuffer, count);
}

void CRs232CB::LogLineError(const char* prefix, const LineError& e)
{
    m_log.WriteLog("CRs232CB::%s(P%d) %s : %s\r\n", prefix, m_portNo,
                   std::strcmp(prefix, "ReadComm") == 0 ? "Read Error" : "WriteFile error",
                   ErrorText(e).c_str());
    if (e.code != 0)
        m_open = false;
}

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
    // An answer that was already waiting cannot be the answer to this request.
    m_io->DiscardInput();
    return WriteComm(m_requestFrame, m_requestFrameLength);
}

bool CRs232CB::WriteComm(const std::uint8_t* buffer, std::uint32_t length)
{
    LineError e;
    if (m_io->Write(buffer, length, &e))
        return true;
    LogLineError("FuncCommand", e);
    return false;
}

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

void CRs232CB::CountTimeout(std::uint8_t slave)
{
    if (slave < kSlaveCount && m_timeoutCounts[slave] < 255)
        ++m_timeoutCounts[slave];
}

std::uint32_t CRs232CB::LongestFrameWireMs() const
{
    // Eleven bits a byte covers parity or a second stop bit.
    const std::uint32_t baud = m_baudrate ? m_baudrate : 9600;
    return static_cast<std::uint32_t>((kMaxRequestFrame * 11 * 1000 + baud - 1) / baud);
}

void CRs232CB::NoteLateAnswerPossible(std::uint8_t slave, std::uint32_t timeoutMs)
{
    m_lateAnswers[slave] = LateAnswerWatch{true, Now(), std::max<std::uint32_t>(timeoutMs, 1)};
}

void CRs232CB::WaitForQuietLine(std::uint8_t slave, std::uint8_t frameType)
{
    LateAnswerWatch& w = m_lateAnswers[slave];
    if (!w.pending)
        return;
    w.pending = false;
    const std::uint32_t start = Now();
    const std::uint32_t bound = kAttemptBoundTimeouts * w.guardMs + LongestFrameWireMs();
    std::uint32_t lastActivity = w.since;
    std::uint32_t discarded = 0;
    for (;;) {
        const std::uint32_t now = Now();
        const std::uint32_t quiet = now - lastActivity;
        if (quiet >= w.guardMs || now - start >= bound)
            break;
        std::uint8_t b = 0;
        const auto status = m_io->ReadByte(b, static_cast<int>(w.guardMs - quiet), nullptr);
        if (status == CLineIo::ReadStatus::Error)
            break; // the send or the read that follows reports it
        if (status == CLineIo::ReadStatus::Byte) {
            lastActivity = Now();
            ++discarded;
        }
    }
    if (discarded)
        m_log.WriteLog("CRs232CB::FuncCommand(P%d, S%d, C0x%02X) %u late bytes discarded.\r\n", m_portNo, slave,
                       frameType, discarded);
}

CRs232CB::RecvResult CRs232CB::RecvPacket(std::uint8_t slave, std::uint8_t frameType,
                                          std::uint8_t& status, std::uint8_t* data,
                                          std::uint32_t dataLength, std::uint32_t timeoutMs,
                                          bool quiet)
{
    const int p = m_portNo, s = slave, c = frameType;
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
        m_log.WriteLog("CRs232CB::RecvPacket(P%d, S%d, C0x%02X) Recv. ended after %u ms, the line does not "
                       "fall quiet. [levl:%d, Read:%u]\r\n",
                       p, s, c, Now() - start, static_cast<int>(state), count);
        DumpRecvBuffer(count);
        return RecvTooLong;
    };

    while (state != RecvState::Done) {
        std::uint32_t elapsed = Now() - last;
        int waitMs = pastBound || elapsed > timeoutMs ? 0 : static_cast<int>(timeoutMs - elapsed) + 1;
        std::uint8_t b = 0;
        bool error = false;
        if (!ReadComm(b, error, waitMs)) {
            if (error)
                return RecvReadError;
            if (pastBound)
                return endTooLong();
            if (Now() - last <= timeoutMs)
                continue;
            CountTimeout(slave);
            if (count == 0) {
                if (!quiet)
                    m_log.WriteLog("CRs232CB::RecvPacket(P%d, S%d, C0x%02X) Recv Timeout [Nothing received]\r\n",
                                   p, s, c);
                return RecvTimeoutEmpty;
            }
            if (!quiet) {
                m_log.WriteLog("CRs232CB::RecvPacket(P%d, S%d, C0x%02X) Recv Timeout [levl:%d, Read:%u]\r\n",
                               p, s, c, static_cast<int>(state), count);
                DumpRecvBuffer(count);
            }
            return RecvTimeoutPartial;
        }
        if (count >= kMaxResponseBody) {
            m_log.WriteLog("CRs232CB::RecvPacket(P%d, S%d, C0x%02X) Recv. queue was overflowed.\r\n", p, s, c);
            DumpRecvBuffer(count);
            return RecvOverflow;
        }
        last = Now();
        // Bytes that never stop are no answer; the time-out alone would never
        // end the attempt.
        if (last - start > bound)
            pastBound = true;
        if (pastBound && ++bytesPastBound > kMaxResponseFrame)
            return endTooLong();
        switch (state) {
        case RecvState::Outside:
            if (b == kFrameEscape)
                state = RecvState::EscapeOutside;
            else
                append(b);
            break;
        case RecvState::EscapeOutside:
            if (b == kFrameHeader) {
                if (count > 0) {
                    m_log.WriteLog("CRs232CB::RecvPacket(P%d, S%d, C0x%02X) unknown bytes\r\n", p, s, c);
                    DumpRecvBuffer(count);
                    count = 0;
                }
                state = RecvState::InBody;
            } else {
                m_log.WriteLog("CRs232CB::RecvPacket(P%d, S%d, C0x%02X) HEADER failed.\r\n", p, s, c);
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
                m_log.WriteLog("CRs232CB::RecvPacket(P%d, S%d, C0x%02X) DATA canceled.\r\n", p, s, c);
                append(kFrameEscape);
                append(kFrameHeader);
                DumpRecvBuffer(count);
                count = 0;
                state = RecvState::InBody;
            } else if (b == kFrameTail) {
                if (count < 2 || Crc16Modbus(m_recvBuffer, count) != 0) {
                    m_log.WriteLog("CRs232CB::RecvPacket(P%d, S%d, C0x%02X) CRC Failed.\r\n", p, s, c);
                    return RecvCrcFailed;
                }
                if (m_recvBuffer[0] == slave && m_recvBuffer[1] == frameType) {
                    state = RecvState::Done;
                } else {
                    if (m_recvBuffer[0] != slave)
                        m_log.WriteLog("CRs232CB::RecvPacket(P%d, S%d, C0x%02X) Different Slave Number. (Recv_Slave %d)\r\n",
                                       p, s, c, m_recvBuffer[0]);
                    if (m_recvBuffer[1] != frameType)
                        m_log.WriteLog("CRs232CB::RecvPacket(P%d, S%d, C0x%02X) Different Command. (Recv_Cmd 0x%02X)\r\n",
                                       p, s, c, m_recvBuffer[1]);
                    DumpRecvBuffer(count);
                    state = RecvState::Outside; // the bytes stay and are reported again as unknown bytes
                }
            } // any other byte after 0xAA is dropped
            break;
        case RecvState::Done: break;
        }
    }

    if (slave < kSlaveCount)
        m_timeoutCounts[slave] = 0;
    if (count < kMinResponseBody) {
        m_log.WriteLog("CRs232CB::RecvPacket(P%d, S%d, C0x%02X) Packet is smaller than %d.\r\n", p, s, c,
                       static_cast<int>(kMinResponseBody));
        return RecvTooShort;
    }
    status = m_recvBuffer[2];
    if (status == kStatusFrameTypeError)
        return RecvOk;
    if (status == kStatusPacketError)
        return RecvDrivePacketError;
    if (status == kStatusPacketCrcError)
        return RecvDriveCrcError;
    if (data == nullptr || dataLength == 0)
        return RecvOk;
    if (IsVariableLengthFrameType(frameType)) {
        if (count <= kMinResponseBody) {
            m_log.WriteLog("CRs232CB::RecvPacket(P%d, S%d, C0x%02X) Packet must be bigger than %d if it has data.\r\n",
                           p, s, c, static_cast<int>(kMinResponseBody));
            return RecvBadLength;
        }
    } else if (count - kMinResponseBody != dataLength) {
        m_log.WriteLog("CRs232CB::RecvPacket(P%d, S%d, C0x%02X) Packet data must be %u. [received %u]\r\n", p, s, c,
                       dataLength + 1, count - 4);
        return RecvBadLength;
    }
    std::memcpy(data, m_recvBuffer + 3, std::min(count - kMinResponseBody, dataLength));
    return RecvOk;
}

std::uint8_t CRs232CB::FuncCommand(std::uint8_t slave, std::uint8_t frameType, const std::uint8_t* request,
                                   std::uint32_t requestLength, std::uint8_t* response,
                                   std::uint32_t responseLength, std::uint32_t timeoutMs, bool quiet)
{
    int budget = 3;
    RecvResult previous = RecvOk;
    std::vector<std::uint8_t> statuses; // of every attempt, logged innermost first
    std::uint8_t code = 0;
    for (int attempt = 1;; ++attempt) {
        // Quiet exchanges (scan, keep-alive) repeat a request whose answers
        // all say the same, so a late one may answer the repeat; the next
        // exchange with that slave still waits for the quiet line.
        if (attempt == 1 || !quiet)
            WaitForQuietLine(slave, frameType);
        if (!m_open || !SendPacket(slave, frameType, request, requestLength)) {
            code = DMC_DISCONNECTED;
            break;
        }
        if (response && responseLength)
            std::memset(response, 0, responseLength);
        std::uint8_t status = 0;
        RecvResult r = RecvPacket(slave, frameType, status, response, responseLength, timeoutMs, quiet);
        statuses.push_back(status);
        budget = (previous != RecvOk && r != previous) ? 3 : budget - 1;
        previous = r;

        bool retriable = false;
        switch (r) {
        case RecvOk: code = status; break;
        case RecvReadError: code = DMC_DISCONNECTED; break;
        case RecvTimeoutEmpty:
        case RecvTimeoutPartial:
            code = DMC_TIMEOUT_ERROR;
            retriable = true;
            NoteLateAnswerPossible(slave, timeoutMs);
            break;
        case RecvTooLong:
            // Sending into a babbling line again would only hold it longer.
            code = DMC_TIMEOUT_ERROR;
            NoteLateAnswerPossible(slave, timeoutMs);
            break;
        case RecvTooShort:
        case RecvBadLength: code = DMC_RECVPACKET_ERROR; retriable = true; break;
        case RecvOverflow: code = DMC_RECVPACKET_ERROR; break;
        case RecvDriveCrcError: code = DMP_PACKETCRCERROR; retriable = true; break;
        case RecvCrcFailed: code = DMC_CRCFAILED_ERROR; retriable = IsCrcRetryAllowed(frameType); break;
        case RecvDrivePacketError: code = DMP_PACKETERROR; retriable = true; break;
        }
        if (!retriable || budget < 1 || attempt >= kMaxAttemptsPerExchange)
            break;
    }
    for (auto it = statuses.rbegin(); it != statuses.rend(); ++it) {
        if (*it == kStatusDataError) {
            m_log.WriteLog("CRs232CB::FuncCommand(P%d, S%d, C0x%02X) Data error.\r\n", m_portNo, slave, frameType);
            DumpSendBuffer();
        } else if (*it == kStatusPacketError) {
            m_log.WriteLog("CRs232CB::FuncCommand(P%d, S%d, C0x%02X) Packet error.\r\n", m_portNo, slave, frameType);
            DumpSendBuffer();
        }
    }
    return code;
}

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
    std::uint8_t code = FuncCommand(slave, frameType, request, requestLength, response, responseLength,
                                    timeoutMs, quiet);
    if (code == DMC_DISCONNECTED) {
        m_log.WriteLog("CRs232CB::DoSendCommand(P%d) Port will be closed.\r\n", m_portNo);
        ClosePortUnlocked();
    }
    return code;
}

} // namespace tavo
