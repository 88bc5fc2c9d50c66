/*
 * Runs the drive simulator as a command-line program: it parses the options, starts a simulated
 * line with its drives and prints the line's COM number and device path. After that the main
 * thread takes signals synchronously and fires timed silences, while an optional thread reads text
 * commands from a FIFO. Both reach the line through XControl, whose mutex keeps hang-ups and
 * replugs from overlapping. Main stops the reader through a pipe before it stops the line.
 */
#include "platform/ProgramFolder.h"
#include "platform/VersionRecord.h"
#include "sim/SimLine.h"
#include "sim/SimOptions.h"
#include "sim/SimUsbIdentity.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// What the control FIFO and the signals act on. The line is pulled and
// plugged in by either thread: one at a time.
struct XControl {
    tavo::sim::CSimLine& line;
    const tavo::sim::SimProgramOptions& opts;
    std::mutex lineOps;
};

// The line's device as a USB converter, when asked for; under lineOps.
void PublishIdentity(XControl& control)
{
    // Skipped when no USB identity was given; a failure is only reported, and the line keeps
    // running.
    if (control.opts.usb &&
        !tavo::sim::PublishUsbIdentity(control.opts.sysfsRoot, control.line.DevicePath(), *control.opts.usb))
        std::fprintf(stderr, "tavo-drive-sim: cannot publish the USB identity under %s\n",
                     control.opts.sysfsRoot.c_str());
}

void Pull(XControl& control)
{
    std::lock_guard lock(control.lineOps);
    control.line.HangUp();
    std::fprintf(stderr, "tavo-drive-sim: line hung up\n");
}

void Replug(XControl& control, unsigned com)
{
    std::lock_guard lock(control.lineOps);
    std::string error;
    if (!control.line.Replug(com, &error)) {
        std::fprintf(stderr, "tavo-drive-sim: cannot plug in again: %s\n", error.c_str());
        return;
    }
    PublishIdentity(control);
    // The new COM and path are printed in the same form as at start-up, so a program watching
    // stdout sees each replug.
    std::printf("COM%u %s\n", control.line.Com(), control.line.DevicePath().c_str());
    std::fflush(stdout);
}

// Commands of the control FIFO, one a line: "alarm S [BIT]", "clear S",
// "pull", "replug [COM]", "power-cycle S", "silent S", "answer S".
void RunControlLine(XControl& control, const std::string& text)
{
    std::istringstream in(text);
    std::string verb, rest;
    in >> verb;
    auto cannot = [&] { std::fprintf(stderr, "tavo-drive-sim: control: cannot do '%s'\n", text.c_str()); };
    if (verb == "pull" || verb == "replug") {
        unsigned com = 0;
        const bool hasCom = static_cast<bool>(in >> com);
        // pull takes no words after it; replug takes an optional COM up to 255 and nothing else. A
        // word that is not a number fails the read without reaching the end, so 'replug x' is
        // refused while a bare 'replug' passes COM 0.
        if (verb == "pull" ? (hasCom || !in.eof()) : (!in.eof() && !hasCom) || com > 255 || (in >> rest)) {
            cannot();
            return;
        }
        if (verb == "pull")
            Pull(control);
        else
            Replug(control, com);
        return;
    }
    std::string bitText;
    unsigned slave = 0, bit = tavo::axisbit::ErrOverload;
    const bool read = static_cast<bool>(in >> slave);
    const bool takesBit = verb == "alarm";
    // A bit that is not a number comes out of strtoul as 0 and is then refused by the 1 to 15
    // check.
    if (takesBit && (in >> bitText))
        bit = static_cast<unsigned>(std::strtoul(bitText.c_str(), nullptr, 10));
    const bool known =
        verb == "alarm" || verb == "clear" || verb == "power-cycle" || verb == "silent" || verb == "answer";
    // Only slaves 0 to 15 are accepted, and any word left over refuses the line.
    if (!read || slave > 15 || !known || (in >> rest) || bit < 1 || bit > 15) {
        cannot();
        return;
    }
    const bool found = control.line.WithDrive(static_cast<std::uint8_t>(slave), [&](tavo::sim::CSimDrive& d) {
        if (verb == "alarm")
            d.RaiseAlarm(1u << bit);
        else if (verb == "clear")
            d.ClearAlarm();
        else if (verb == "power-cycle")
            d.PowerCycle();
        else
            d.SetSilent(verb == "silent");
    });
    // A false result is reported as no drive on that slave.
    std::fprintf(stderr, found ? "tavo-drive-sim: slave %u: %s\n" : "tavo-drive-sim: no drive on slave %u (%s)\n",
                 slave, verb.c_str());
}

// Reads the control FIFO until `stop` becomes readable.
void ReadControl(XControl& control, int fifo, int stop)
{
    std::string pending;
    for (;;) {
        // Polling the stop pipe together with the FIFO lets main end this thread without closing
        // the FIFO under it.
        pollfd fds[2] = {{fifo, POLLIN, 0}, {stop, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        char buffer[256];
        const ssize_t n = ::read(fifo, buffer, sizeof buffer);
        // A read of 0 or less, such as EAGAIN on the nonblocking FIFO, just goes back to poll.
        if (n <= 0)
            continue;
        pending.append(buffer, static_cast<std::size_t>(n));
        // One read may carry part of a command or several commands, so bytes are gathered until
        // each line end and empty lines are skipped.
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string text = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!text.empty())
                RunControlLine(control, text);
        }
        if (pending.size() > 4096)
            pending.clear(); // no line end in sight: not a command
    }
}

} // namespace

int main(int argc, char** argv)
{
    using namespace tavo::sim;
    SimProgramOptions opts;
    std::string error;
    if (!ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), opts, error)) {
        std::fprintf(stderr, "tavo-drive-sim: %s\n%s", error.c_str(), SimUsage());
        return 2;
    }
    if (opts.help) {
        std::fputs(SimUsage(), stdout);
        return 0;
    }
    if (opts.version) {
        std::printf("tavo-drive-sim %s\n", tavo::FormatVersion(tavo::ReadVersionRecord(tavo::ProgramPath())).c_str());
        return 0;
    }

    // The signals are taken by sigwait below, never by a handler; the line's
    // thread inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGUSR2);
    sigaddset(&signals, SIGHUP);
    // Blocking happens before the line and the control thread are started, so both inherit the
    // mask and only the sigwait calls below receive these signals.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    CSimLine line(opts.line);
    for (const auto& d : opts.drives)
        line.AddDrive(d.slave, d.model, d.options);
    line.SetFaults(opts.faults);
    if (!line.Start(&error)) {
        std::fprintf(stderr, "tavo-drive-sim: %s\n", error.c_str());
        return 1;
    }
    XControl lineControl{line, opts, {}};
    PublishIdentity(lineControl);
    // Opened for writing too, so that the last writer closing it is no end.
    int control = -1, stopPipe[2] = {-1, -1};
    std::thread controlThread;
    if (!opts.controlPath.empty()) {
        // An existing FIFO at the path is reused; any other mkfifo failure ends the program with
        // status 1.
        if (::mkfifo(opts.controlPath.c_str(), 0600) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "tavo-drive-sim: cannot make the FIFO %s\n", opts.controlPath.c_str());
            return 1;
        }
        struct stat st {};
        control = ::open(opts.controlPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        // An existing path may be anything, so fstat checks that it is a FIFO before a thread
        // reads it; the stop pipe is made here too, so a failure leaves no thread to undo.
        if (control < 0 || ::fstat(control, &st) != 0 || !S_ISFIFO(st.st_mode) || ::pipe2(stopPipe, O_CLOEXEC) != 0) {
            std::fprintf(stderr, "tavo-drive-sim: %s is no FIFO to read\n", opts.controlPath.c_str());
            return 1;
        }
        controlThread = std::thread(ReadControl, std::ref(lineControl), control, stopPipe[0]);
    }
    {
        // Printed under the lock so this line cannot interleave with replug output from the
        // control thread.
        std::lock_guard lock(lineControl.lineOps);
        std::printf("COM%u %s\n", line.Com(), line.DevicePath().c_str());
        std::fflush(stdout);
    }

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    std::vector<SimSilenceSpec> pending = opts.silences;
    auto silence = [&line](std::uint8_t slave) {
        line.WithDrive(slave, [](CSimDrive& d) { d.SetSilent(true); });
        std::fprintf(stderr, "tavo-drive-sim: slave %u silent\n", unsigned(slave));
    };
    for (;;) {
        // Silences that are due, then a wait bounded by the next one.
        const auto now = Clock::now();
        std::optional<Clock::time_point> next;
        // Each pass silences and removes every spec that is due and keeps the earliest remaining
        // due time for the wait; delays count from start-up, so afterMs 1500 fires 1.5 s in.
        std::erase_if(pending, [&](const SimSilenceSpec& s) {
            const auto due = start + std::chrono::milliseconds(s.afterMs);
            if (due <= now) {
                silence(s.slave);
                return true;
            }
            next = next ? std::min(*next, due) : due;
            return false;
        });
        int sig = 0;
        if (next) {
            const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(*next - now);
            timespec timeout{static_cast<time_t>(wait.count() / 1000000000),
                             static_cast<long>(wait.count() % 1000000000)};
            sig = sigtimedwait(&signals, nullptr, &timeout);
            if (sig < 0) {
                // EAGAIN means the timeout ran out without a signal, so the loop goes back to fire
                // the silence that is now due.
                if (errno == EAGAIN || errno == EINTR)
                    continue;
                break;
            }
        } else if (sigwait(&signals, &sig) != 0) {
            break;
        }
        if (sig == SIGUSR1) {
            Pull(lineControl);
            continue;
        }
        if (sig == SIGUSR2) {
            // Each SIGUSR2 silences one drive: the lowest slave number still answering. Repeated
            // signals silence the drives in that order.
            std::vector<std::uint8_t> slaves;
            for (const auto& d : opts.drives)
                slaves.push_back(d.slave);
            std::sort(slaves.begin(), slaves.end());
            for (std::uint8_t slave : slaves) {
                bool answering = false;
                line.WithDrive(slave, [&answering](CSimDrive& drive) { answering = !drive.IsSilent(); });
                if (answering) {
                    silence(slave);
                    break;
                }
            }
            continue;
        }
        break;
    }
    if (controlThread.joinable()) {
        // One byte on the stop pipe wakes the reader's poll; the write is retried when a signal
        // interrupts it.
        while (::write(stopPipe[1], "x", 1) < 0 && errno == EINTR) {}
        controlThread.join();
        ::close(control);
        ::close(stopPipe[0]);
        ::close(stopPipe[1]);
    }
    // The line stops only after the control thread has joined, so no FIFO command can reach a
    // stopped line.
    line.Stop();
    return 0;
}
