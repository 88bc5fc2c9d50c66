/*
 * Drives a serial device through a POSIX file descriptor. Open takes the device exclusively and
 * sets raw framing, and Write pushes every byte and waits for transmission. ReadByte waits with
 * poll, reads a chunk into m_buffer and hands it out one byte per call. Close, Purge and
 * DiscardInput empty that buffer so no stale byte is served later. Errno values become LineError
 * codes here, and RefusalOf and RefusalText turn the ones a user can act on into an OpenRefusal
 * and a message.
 */
#include "platform/SerialLine.h"

#include "platform/Tick.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace tavo {

namespace {

speed_t SpeedOf(std::uint32_t baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    // 0 marks an unsupported rate; Open then leaves the speed the device already had.
    default: return 0;
    }
}

void SetError(LineError* error, int err)
{
    if (error)
        *error = LineErrorFromErrno(err);
}

} // namespace

LineError LineErrorFromErrno(int err)
{
    switch (err) {
    case EACCES:
    case EPERM:
    case EBUSY:
        return {kErrorAccessDenied, err};
    case EBADF:
        return {kErrorInvalidHandle, err};
    case EIO:
    case ENXIO:
    case ENODEV:
        return {kErrorGenFailure, err};
    default:
        // Errors outside these groups keep their errno with code 0.
        return {0, err};
    }
}

OpenRefusal RefusalOf(const LineError& e)
{
    switch (e.sysErrno) {
    case EACCES:
    case EPERM: return OpenRefusal::PermissionDenied;
    case EBUSY: return OpenRefusal::Busy;
    // Any other errno gives None, for which RefusalText returns an empty string.
    default: return OpenRefusal::None;
    }
}

std::string RefusalText(const PortRefusal& refusal)
{
    switch (refusal.reason) {
    case OpenRefusal::PermissionDenied:
        return "Permission denied on " + refusal.device +
               ": add your user to the 'dialout' group (sudo usermod -aG dialout $USER), then log out and in again.";
    case OpenRefusal::Busy:
        return refusal.device + " is in use by another program: close that program, then connect again.";
    case OpenRefusal::NetRefused:
        return refusal.device + " refused the connection: check the gateway's address and port, and that it is on.";
    case OpenRefusal::NetNoAnswer:
        return "No answer from " + refusal.device + " within 3 s: check the address and the network.";
    case OpenRefusal::NetUnknownHost:
        return "The host of " + refusal.device + " is not known: check the name.";
    case OpenRefusal::NetLineSetup:
        return refusal.device + " did not set the baud rate: is it an RFC 2217 gateway?";
    case OpenRefusal::None: break;
    }
    return {};
}

bool CSerialLine::IsSupportedBaud(std::uint32_t baud)
{
    return SpeedOf(baud) != 0;
}

CSerialLine::~CSerialLine()
{
    Close();
}

bool CSerialLine::Open(const std::string& device, std::uint32_t baud, std::uint8_t byteSize,
                       std::uint8_t parity, std::uint8_t stopBits, LineError* error)
{
    Close();
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, errno);
        return false;
    }
    // TIOCEXCL keeps other programs out, but not root; the advisory lock also
    // keeps out a second instance of our own programs running as root.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // A lock held through another descriptor comes back as EWOULDBLOCK; it is reported as
        // EBUSY so that RefusalOf names the line busy.
        SetError(error, errno == EWOULDBLOCK ? EBUSY : errno);
        ::close(fd);
        return false;
    }
    if (::ioctl(fd, TIOCEXCL) != 0) {
        SetError(error, errno);
        ::close(fd);
        return false;
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        SetError(error, errno);
        ::close(fd);
        return false;
    }
    ::cfmakeraw(&tio);
    // The size, parity, stop-bit and hardware flow bits are cleared first so that only the
    // requested framing remains. A byteSize other than 5, 6 or 7 gives 8; parity 1 is odd, 2 is
    // even and anything else is none.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    switch (byteSize) {
    case 5: tio.c_cflag |= CS5; break;
    case 6: tio.c_cflag |= CS6; break;
    case 7: tio.c_cflag |= CS7; break;
    default: tio.c_cflag |= CS8; break;
    }
    if (parity == 1)
        tio.c_cflag |= PARENB | PARODD;
    else if (parity == 2)
        tio.c_cflag |= PARENB;
    if (stopBits == 2)
        tio.c_cflag |= CSTOPB;
    // CLOCAL ignores the modem-status lines and CREAD turns the receiver on.
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
    // With VMIN and VTIME both 0, read returns at once with whatever is waiting; the waiting is
    // done by poll in ReadByte.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (speed_t s = SpeedOf(baud)) {
        ::cfsetispeed(&tio, s);
        ::cfsetospeed(&tio, s);
    }
    ::tcsetattr(fd, TCSANOW, &tio); // like the original, the result is not checked
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &lines); // pseudo-terminals refuse this; harmless
    ::tcflush(fd, TCIOFLUSH);
    // The flush above drops bytes left over from before the open, and the read buffer starts
    // empty.
    m_fd = fd;
    m_bufferLen = m_bufferPos = 0;
    return true;
}

void CSerialLine::Close()
{
    if (m_fd >= 0) {
        // The exclusive flag belongs to the tty, not to our handle: a peer that
        // keeps the line open (a simulator) would otherwise bar the next open.
        ::ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
        m_fd = -1;
    }
    m_bufferLen = m_bufferPos = 0;
}

bool CSerialLine::Write(const std::uint8_t* data, std::size_t length, LineError* error)
{
    if (m_fd < 0) {
        SetError(error, EBADF);
        return false;
    }
    std::size_t done = 0;
    // write may take fewer bytes than asked; the loop continues from where it stopped and retries
    // a call interrupted by a signal.
    while (done < length) {
        ssize_t n = ::write(m_fd, data + done, length - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetError(error, errno);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // Every byte was handed over; a drain that fails because the other side
    // hung up meanwhile is left to the read that follows, which reports it.
    ::tcdrain(m_fd);
    return true;
}

CSerialLine::ReadStatus CSerialLine::ReadByte(std::uint8_t& out, int timeoutMs, LineError* error)
{
    // Bytes left from the previous read are served first, without touching the device.
    if (m_bufferPos < m_bufferLen) {
        out = m_buffer[m_bufferPos++];
        return ReadStatus::Byte;
    }
    if (m_fd < 0) {
        SetError(error, EBADF);
        return ReadStatus::Error;
    }
    pollfd p{m_fd, POLLIN, 0};
    int r = ::poll(&p, 1, timeoutMs);
    if (r < 0) {
        // An interrupted wait counts as a timeout, so the caller simply asks again.
        if (errno == EINTR)
            return ReadStatus::Timeout;
        SetError(error, errno);
        return ReadStatus::Error;
    }
    if (r == 0)
        return ReadStatus::Timeout;
    if (p.revents & POLLNVAL) {
        SetError(error, EBADF);
        return ReadStatus::Error;
    }
    // If 10 bytes are waiting, the first is returned now and the next nine calls are served from
    // m_buffer without polling.
    ssize_t n = ::read(m_fd, m_buffer, sizeof m_buffer);
    if (n < 0) {
        if (errno == EAGAIN || errno == EINTR)
            return ReadStatus::Timeout;
        SetError(error, errno);
        return ReadStatus::Error;
    }
    if (n == 0) {
        // End of file on a tty: the other side hung up.
        SetError(error, EIO);
        return ReadStatus::Error;
    }
    m_bufferLen = static_cast<std::size_t>(n);
    m_bufferPos = 1;
    out = m_buffer[0];
    return ReadStatus::Byte;
}

void CSerialLine::Purge()
{
    m_bufferLen = m_bufferPos = 0;
    // Purge drops pending output as well as input; DiscardInput below keeps the output.
    if (m_fd >= 0)
        ::tcflush(m_fd, TCIOFLUSH);
}

void CSerialLine::DiscardInput()
{
    m_bufferLen = m_bufferPos = 0;
    if (m_fd < 0)
        return;
    ::tcflush(m_fd, TCIFLUSH);
    // Bytes a pseudo-terminal was still passing on when the flush ran are
    // read away too.
    std::uint8_t scratch[256];
    for (;;) {
        pollfd p{m_fd, POLLIN, 0};
        // A zero timeout makes each poll only a check; the loop stops as soon as nothing is
        // waiting or a read fails.
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN))
            break;
        if (::read(m_fd, scratch, sizeof scratch) <= 0)
            break;
    }
}

std::uint32_t CSerialLine::NowMs()
{
    return TickMs();
}

} // namespace tavo
