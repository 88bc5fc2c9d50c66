/*
 * Simulates a serial line of drives on a pseudo-terminal. Start opens the pty, may register it
 * under a COM number, and starts a thread whose Run loop feeds received bytes to a frame receiver.
 * HandleBody takes each complete request body and, under m_mutex, counts it, finds the addressed
 * drive, gets its answer from the command set, applies the fault decision and builds the frame.
 * Outside the lock it then waits until the wire time would have passed and writes the frame. An
 * activity counter with its own mutex and condition variable lets callers wait for requests, and a
 * wake pipe cuts the thread's polls short for Stop and HangUp.
 */
#include "sim/SimLine.h"

#include "link/Crc16.h"
#include "link/Frame.h"
#include "platform/ComPorts.h"
#include "sim/SimCommandSet.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace tavo::sim {

namespace {
// Slave addresses run from 0 to 15. AddDrive refuses higher ones, and the wrong-slave fault wraps
// within this range.
constexpr std::uint8_t kMaxSlave = 15;
constexpr int kSimulatorNice = -5;
constexpr int kBitsPerByte = 10; // start bit, 8 data bits, stop bit
// Caps the request log at 4194304 entries; requests past the cap are still counted but not logged.
constexpr std::size_t kMaxLoggedRequests = 4u << 20;
} // namespace

CSimLine::CSimLine(SimLineConfig config) : m_config(config), m_clock(config.manualClock) {}

CSimLine::~CSimLine()
{
    Stop();
}

CSimDrive* CSimLine::AddDrive(std::uint8_t slave, std::uint8_t modelCode, SimDriveOptions options)
{
    const SimModel* model = FindSimModel(modelCode);
    std::lock_guard lock(m_mutex);
    // Returns nullptr for an unknown model code, an address above 15 or an address already taken.
    // The map owns the drive, and the returned pointer stays valid until RemoveDrive erases it.
    if (!model || slave > kMaxSlave || m_drives.count(slave))
        return nullptr;
    auto drive = std::make_unique<CSimDrive>(slave, *model, std::move(options), m_clock);
    CSimDrive* raw = drive.get();
    m_drives[slave] = std::move(drive);
    return raw;
}

bool CSimLine::RemoveDrive(std::uint8_t slave)
{
    std::lock_guard lock(m_mutex);
    return m_drives.erase(slave) != 0;
}

double CSimLine::ByteTimeUs() const
{
    // At 10 bits per byte, 9600 baud gives 10 * 1e6 / 9600 ≈ 1041.7 us per byte. Baud 0 gives 0,
    // so wire time then adds nothing.
    return m_config.baud ? kBitsPerByte * 1e6 / m_config.baud : 0.0;
}

void CSimLine::SetFaults(const SimFaultConfig& faults)
{
    std::lock_guard lock(m_mutex);
    m_faults.Configure(faults);
}

SimFaultCounts CSimLine::FaultCounts() const
{
    std::lock_guard lock(m_mutex);
    return m_faults.Counts();
}

SimLineCounts CSimLine::Counts() const
{
    std::lock_guard lock(m_mutex);
    return m_counts;
}

std::vector<SimRequest> CSimLine::RequestLog() const
{
    std::lock_guard lock(m_mutex);
    return m_requestLog;
}

bool CSimLine::Replug(unsigned com, std::string* error)
{
    // The thread is stopped first, so the receiver and hang-up state are reset without racing it.
    // A com of 0 keeps the former COM number.
    Stop();
    m_hangUpRequested = false;
    m_hungUp = false;
    m_receiver = CSimReceiver();
    m_lastAnswerUs = 0;
    if (com != 0)
        m_config.com = com;
    return Start(error);
}

bool CSimLine::Start(std::string* error)
{
    // Each failure reports errno's text and closes whatever has been opened so far.
    auto fail = [&](const std::string& what) {
        if (error)
            *error = what + ": " + std::strerror(errno);
        CloseLine();
        return false;
    };
    // A running thread means the line is already open, so Start does nothing more.
    if (m_thread.joinable())
        return true;
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        return fail("openpty");
    // Raw on both sides until the master sets its own line settings.
    termios tio{};
    if (::tcgetattr(m_slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
    }
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    m_devicePath = name;
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail("pipe");
    // An empty path returned by RegisterVirtualPort is taken as failure.
    if (m_config.com != 0 && RegisterVirtualPort(m_config.com, m_devicePath).empty())
        return fail("cannot register COM" + std::to_string(m_config.com) + " in " + VirtualPortsDir());
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CSimLine::Stop()
{
    if (m_thread.joinable()) {
        // The byte on the wake pipe ends the thread's poll at once instead of after its 100 ms
        // timeout.
        m_stop = true;
        char c = 0;
        [[maybe_unused]] auto n = ::write(m_wake[1], &c, 1);
        m_thread.join();
    }
    // m_devicePath is set only after openpty succeeds, so a line that was never opened skips
    // unregistering.
    if (m_config.com != 0 && !m_devicePath.empty())
        UnregisterVirtualPort(m_config.com);
    m_devicePath.clear();
    CloseLine();
}

void CSimLine::CloseLine()
{
    // Each descriptor is reset to -1, so a later call, such as Stop from the destructor, closes
    // nothing twice.
    for (int* fd : {&m_master, &m_slave, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void CSimLine::HangUp()
{
    if (!m_thread.joinable())
        return;
    // Blocks until the thread has closed the pty. The wait releases m_mutex, which the thread
    // takes to do the closing.
    std::unique_lock lock(m_mutex);
    m_hangUpRequested = true;
    char c = 0;
    [[maybe_unused]] auto n = ::write(m_wake[1], &c, 1);
    m_hungUpCv.wait(lock, [this] { return m_hungUp; });
}

std::int64_t CSimLine::RealNowUs() const
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void CSimLine::SleepUntilUs(std::int64_t deadlineUs)
{
    constexpr std::int64_t kSpinUs = 300;
    // Long waits watch for a stop; the last stretch is slept precisely.
    for (;;) {
        std::int64_t left = deadlineUs - RealNowUs();
        if (left <= 0 || m_stop)
            return;
        // Beyond 3 ms the thread polls the wake pipe until about 2 ms remain, so a stop is seen;
        // for example, 10 ms left polls for 8 ms.
        if (left > 3000) {
            pollfd p{m_wake[0], POLLIN, 0};
            ::poll(&p, 1, static_cast<int>((left - 2000) / 1000));
            continue;
        }
        // A drive answers on time; a sleeping thread wakes late (idle cores of
        // a virtual machine by a few hundred microseconds), which would be
        // billed to the master. The last stretch is spun.
        if (left > kSpinUs) {
            // Sleeps to 300 us before the deadline, and the loop then spins the rest.
            const std::int64_t wakeUs = deadlineUs - kSpinUs;
            timespec ts{static_cast<time_t>(wakeUs / 1000000), static_cast<long>((wakeUs % 1000000) * 1000)};
            ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
            continue;
        }
        while (RealNowUs() < deadlineUs && !m_stop)
            ;
        return;
    }
}

void CSimLine::WriteAll(const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    // A hang-up sets m_master to -1, which ends the write. EAGAIN waits up to 10 ms for room, and
    // any other error or a zero-byte write abandons the rest.
    while (m_master >= 0 && done < bytes.size()) {
        ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{m_master, POLLOUT, 0};
            ::poll(&p, 1, 10);
            continue;
        }
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

void CSimLine::Run()
{
    // Answer times are kept to the microsecond, not to the default 50 us slack.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    // A drive answers whatever the host is busy with; where the system lets
    // us, the simulated one gets ahead of the program it tests. Not allowed
    // (an ordinary user): it stays where it is.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kSimulatorNice);
    std::uint8_t buf[512];
    std::int64_t frameStartUs = 0;
    // Makes the pulled-plug notification fire only once.
    bool pulledSaid = false;
    while (!m_stop) {
        // The pty is closed on this thread, between polls, so no poll or read is pending on it.
        // m_mutex is held because HangUp waits under it for m_hungUpCv.
        if (m_hangUpRequested && !m_hungUp) {
            std::lock_guard lock(m_mutex);
            // Closing both sides is what a pulled converter looks like to the master.
            ::close(m_master);
            ::close(m_slave);
            m_master = m_slave = -1;
            // The device goes with the converter: the COM number must not
            // lead to another program's pseudo-terminal that takes the number.
            if (m_config.com != 0)
                UnregisterVirtualPort(m_config.com);
            m_hungUp = true;
            m_hungUpCv.notify_all();
        }
        if (m_hungUp && m_master < 0 && !pulledSaid) {
            pulledSaid = true;
            // Observers hear once that the line went away, so waiters can check their conditions
            // again.
            NotifyRequest();
        }
        pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {m_master, POLLIN, 0}};
        // After a hang-up only the wake pipe is polled. The 100 ms timeout still rechecks m_stop
        // and the hang-up flag.
        int nfds = m_master >= 0 ? 2 : 1;
        int r = ::poll(fds, static_cast<nfds_t>(nfds), 100);
        if (r < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            // The wake pipe is nonblocking, so draining it ends when it is empty.
            while (::read(m_wake[0], buf, sizeof buf) > 0) {
            }
        }
        if (nfds < 2 || !(fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0) {
            // No master side open yet reads as EIO on Linux; wait for one.
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                pollfd p{m_wake[0], POLLIN, 0};
                ::poll(&p, 1, 20);
            }
            continue;
        }
        std::int64_t now = RealNowUs();
        for (ssize_t i = 0; i < n; ++i) {
            // A pseudo-terminal delivers a frame at once: the wire time of the
            // request counts from the moment its header came in.
            bool before = m_receiver.InFrame();
            auto body = m_receiver.Feed(buf[i]);
            // frameStartUs is taken only where a frame begins, so a request split over several
            // reads keeps the time of its header.
            if (!before && m_receiver.InFrame())
                frameStartUs = now;
            if (body)
                HandleBody(*body, frameStartUs, m_receiver.LastFrameWireBytes());
        }
    }
}

void CSimLine::HandleBody(const std::vector<std::uint8_t>& body, std::int64_t frameStartUs, std::size_t wireBytes)
{
    // Whichever way the request ends, the observer hears of it last.
    struct XSaid {
        CSimLine& line;
        ~XSaid() { line.NotifyRequest(); }
    } said{*this};
    std::vector<std::uint8_t> out;
    SimFaultDecision fault;
    {
        std::lock_guard lock(m_mutex);
        ++m_counts.requests;
        m_counts.requestBytes += wireBytes;
        // Idle time is the gap from the last answer written to this request's header.
        // m_lastAnswerUs is then zeroed, so a request left unanswered adds no gap to the next one.
        if (m_lastAnswerUs != 0 && frameStartUs > m_lastAnswerUs)
            m_counts.idleUs += static_cast<std::uint64_t>(frameStartUs - m_lastAnswerUs);
        m_lastAnswerUs = 0;
        // The plug is pulled on the request after the last answer, so that the
        // last answer is not lost with the line.
        if (m_config.hangUpAfter != 0 && m_counts.answers >= m_config.hangUpAfter) {
            // Run acts on this flag at the top of its next turn.
            m_hangUpRequested = true;
            return;
        }
        // A body shorter than two bytes has no slave and type and gets no answer.
        if (body.size() < 2)
            return;
        std::uint8_t slave = body[0];
        std::uint8_t type = body[1];
        auto it = m_drives.find(slave);
        // The Modbus CRC over the whole body, including its two CRC bytes, is 0 when the body is
        // intact. A 4-byte body is slave, type and CRC, with no data.
        bool crcOk = body.size() >= 4 && Crc16Modbus(body.data(), body.size()) == 0;
        if (!crcOk)
            ++m_counts.crcErrors;
        else if (m_requestLog.size() < kMaxLoggedRequests)
            m_requestLog.push_back({slave, type});
        // A bad CRC still earns a PacketCrcError answer from a present drive, but nothing from an
        // absent or silent one.
        if (it == m_drives.end() || it->second->IsSilent()) {
            ++m_counts.unaddressed;
            return;
        }
        SimAnswer answer;
        if (crcOk)
            answer = CSimCommandSet::Handle(*it->second, type, body.data() + 2, body.size() - 4);
        else
            answer.status = status::PacketCrcError;
        // Faults are drawn only for answers that would otherwise be sent.
        fault = m_faults.DecideFor(type);
        if (fault.drop)
            return;
        std::vector<std::uint8_t> payload{answer.status};
        payload.insert(payload.end(), answer.data.begin(), answer.data.end());
        out = fault.stray;
        if (fault.wrongSlave) {
            // The foreign answer comes from the next address, wrapping from 15 to 0.
            auto other = BuildResponseFrame(static_cast<std::uint8_t>((slave + 1) % (kMaxSlave + 1)), type,
                                            answer.status, answer.data.data(), answer.data.size());
            out.insert(out.end(), other.begin(), other.end());
        }
        auto responseBody = BuildBody(slave, type, payload.data(), payload.size());
        if (fault.corrupt)
            responseBody[responseBody.size() - 2] ^= 0x01;
        auto frame = StuffFrame(responseBody);
        out.insert(out.end(), frame.begin(), frame.end());
        ++m_counts.answers;
        m_counts.answerBytes += out.size();
    }
    NotifyRequest(); // taken; the answer's own word follows once it is written
    std::int64_t deadline = RealNowUs();
    if (m_config.lineTime) {
        // Wire time covers the request and the answer from the request header. At 9600 baud, a
        // 10-byte request and a 12-byte answer make 22 * 1041.7 ≈ 22917 us, plus the turnaround.
        double wire = static_cast<double>(wireBytes + out.size()) * ByteTimeUs();
        deadline = frameStartUs + static_cast<std::int64_t>(wire + m_config.turnaroundMs * 1000.0);
    }
    // The fault delay is added with or without line timing.
    deadline += static_cast<std::int64_t>(fault.delayMs) * 1000;
    SleepUntilUs(deadline);
    WriteAll(out);
    const std::int64_t written = RealNowUs();
    std::lock_guard lock(m_mutex);
    // Lateness is how far past the deadline the write finished.
    if (m_config.lineTime && written > deadline)
        m_counts.lateUs += static_cast<std::uint64_t>(written - deadline);
    m_lastAnswerUs = written;
}

void CSimLine::SetRequestObserver(std::function<void()> observer)
{
    std::lock_guard lock(m_observerMutex);
    m_requestObserver = std::move(observer);
}

void CSimLine::NotifyRequest()
{
    {
        std::lock_guard lock(m_activityMutex);
        // The count is raised before the observer runs. The observer is called under its own
        // mutex, so SetRequestObserver waits for a running call to finish.
        ++m_activity;
        m_activityCv.notify_all();
    }
    std::lock_guard lock(m_observerMutex);
    if (m_requestObserver)
        m_requestObserver();
}

std::uint64_t CSimLine::Activity()
{
    std::lock_guard lock(m_activityMutex);
    return m_activity;
}

bool CSimLine::WaitForActivity(std::uint64_t seen, std::chrono::steady_clock::time_point until)
{
    std::unique_lock lock(m_activityMutex);
    // True when activity moved past seen before until, false on timeout.
    return m_activityCv.wait_until(lock, until, [&] { return m_activity != seen; });
}

bool CSimLine::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Taken before looking: activity while `done` runs counts.
        const std::uint64_t seen = Activity();
        if (done())
            return true;
        // On timeout, done gets one last look.
        if (!WaitForActivity(seen, end))
            return done();
    }
}

bool CSimLine::WaitForDrive(std::uint8_t slave, const std::function<bool(CSimDrive&)>& done,
                            std::chrono::milliseconds limit)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + limit;
    for (;;) {
        const std::uint64_t seen = Activity();
        bool held = false;
        std::optional<double> next;
        double now = 0;
        // A false return from WithDrive ends the wait with false.
        if (!WithDrive(slave, [&](CSimDrive& d) {
                held = done(d);
                next = d.NextChange();
                now = m_clock.NowS();
            }))
            return false;
        if (held)
            return true;
        auto until = end;
        // A manual clock moves only when told, which is no request either.
        if (next && !m_clock.IsManual()) {
            // Wakes 1 us after the drive's next planned change, since no request need come to
            // bring it. For example, with next at 0.5 s and now at 0.2 s, it wakes in 300001 us.
            const auto due =
                Clock::now() + std::chrono::microseconds(static_cast<std::int64_t>((*next - now) * 1e6) + 1);
            until = std::min(until, due);
        }
        // The wait ended without activity and the limit has passed, so done gets one final check.
        if (!WaitForActivity(seen, until) && Clock::now() >= end) {
            bool last = false;
            WithDrive(slave, [&](CSimDrive& d) { last = done(d); });
            return last;
        }
    }
}

} // namespace tavo::sim
