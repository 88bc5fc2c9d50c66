// The tavo-drive-sim program as a user starts it.
#include "platform/ComPorts.h"
#include "platform/UsbConverterInfo.h"
#include "protocol/CommInterface.h"
#include "support/Process.h"
#include "support/PtyLine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The spawned simulator inherits this process's environment through this variable.
extern char** environ;

namespace tavo::sim {
namespace {

// The simulator running as a child process; ended by the test.
class CSimProcess {
public:
    // Starts the simulator program found beside the test binary, with its standard output on a
    // pipe the test reads. If the pipe or the spawn fails, m_pid stays −1.
    explicit CSimProcess(const std::vector<std::string>& args)
    {
        tavo::test::UsePrivatePortsDir();
        int out[2];
        if (::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child, standard output becomes the pipe's write end, and the read end is closed.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string path = tavo::test::ProgramBesideTest("tavo-drive-sim");
        std::vector<char*> argv{path.data()};
        // posix_spawn takes mutable char pointers, so argv points into a local copy of the
        // arguments that lives until the spawn returns.
        std::vector<std::string> copy = args;
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_out = out[0];
    }
    // Kills and reaps the child if the test did not already Wait for it.
    ~CSimProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            ::close(m_out);
    }

    // First line of standard output, waiting at most timeoutMs.
    std::string ReadLine(int timeoutMs)
    {
        std::string line;
        char c = 0;
        // Reads one byte at a time so nothing past the newline is consumed. Later lines, such as
        // the one printed after a re-plug, stay in the pipe for the next call. The timeout applies
        // to each byte, and a timeout or end of file returns what was read so far, possibly
        // without a newline.
        while (line.empty() || line.back() != '\n') {
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0 || ::read(m_out, &c, 1) != 1)
                break;
            line += c;
        }
        return line;
    }

    void Signal(int sig) { ::kill(m_pid, sig); }
    // Exit code after a signal asked it to end.
    int Wait()
    {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

TEST(SimProgram, ServesItsDrivesUntilTerminatedAndRemovesItsPort)
{
    CSimProcess sim({"--com", "41", "--drive", "2:20", "--drive", "5:30:fw=4.0"});
    // The program announces itself with one line, "COM<n> <device>", where the device is the
    // target of the COM link.
    std::string ready = sim.ReadLine(10000);
    // rfind at position 0 is a prefix test.
    ASSERT_EQ(ready.rfind("COM41 /dev/", 0), 0u) << ready;
    auto device = ResolveComPort(41);
    ASSERT_TRUE(device);
    EXPECT_EQ(ready, "COM41 " + std::filesystem::read_symlink(*device).string() + "\n");

    CCommInterface comm;
    ASSERT_TRUE(comm.Open(41, 115200, 8, 0, 0));
    std::uint8_t model = 0;
    char text[256];
    ASSERT_EQ(comm.DoCmdGetBoardInfo(2, model, text, sizeof text), 0);
    EXPECT_EQ(model, 20);
    ASSERT_EQ(comm.DoCmdGetBoardInfo(5, model, text, sizeof text), 0);
    EXPECT_STREQ(text, "Tavo-SERVO Vima-Q-ALL (V4.0)");
    // The check returns 6 for slave 3, where no drive was configured.
    EXPECT_EQ(comm.DoCmdCheckAlive(3, 50), 6) << "no drive at slave 3";
    comm.ClosePort();

    // SIGTERM ends the program with status 0, and the program removes its COM link.
    sim.Signal(SIGTERM);
    EXPECT_EQ(sim.Wait(), 0);
    EXPECT_FALSE(ResolveComPort(41)) << "link removed";
}

TEST(SimProgram, UserSignalPullsThePlug)
{
    CSimProcess sim({"--com", "42"});
    ASSERT_EQ(sim.ReadLine(10000).rfind("COM42 ", 0), 0u);
    CCommInterface comm;
    ASSERT_TRUE(comm.Open(42, 115200, 8, 0, 0));
    std::uint32_t status = 0;
    ASSERT_EQ(comm.DRV_GetAxisStatus(1, status), 0);
    // SIGUSR1 hangs up the simulated line. After that the open interface returns 5 and reports
    // itself closed.
    sim.Signal(SIGUSR1);
    // The hang-up is asynchronous: commands answer until it lands, then 5 for good. Bounded by
    // time, not by a count of exchanges: a loaded machine may not run the signal's handler for a while.
    std::uint8_t code = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (code != 5 && std::chrono::steady_clock::now() < giveUp)
        code = comm.DRV_GetAxisStatus(1, status);
    EXPECT_EQ(code, 5);
    EXPECT_FALSE(comm.IsOpen());
    sim.Signal(SIGINT);
    EXPECT_EQ(sim.Wait(), 0);
}

// Commands on the control FIFO raise and clear a drive's alarm while it runs;
// a command it cannot do changes nothing.
TEST(SimProgram, ControlFifoRaisesAndClearsAnAlarm)
{
    // A private temporary folder holds the control FIFO and is removed once the scope in which the
    // simulator ran has ended.
    char folder[] = "/tmp/tavo-sim-control.XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string fifo = std::string(folder) + "/control";
    {
        CSimProcess sim({"--com", "43", "--drive", "1:1", "--drive", "2:30", "--control", fifo});
        ASSERT_EQ(sim.ReadLine(10000).rfind("COM43 ", 0), 0u);
        CCommInterface comm;
        ASSERT_TRUE(comm.Open(43, 115200, 8, 0, 0));
        // Opening the FIFO for writing waits until the program has opened it for reading.
        const int control = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(control, 0);
        const auto send = [&](const std::string& line) {
            ASSERT_EQ(::write(control, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        };
        // Applied by the simulator's reader thread: read until the status shows it, for at
        // most 20 s (a loaded machine may not run that thread for a while).
        const auto statusAfter = [&](std::uint8_t slave, std::uint32_t mask, bool set) {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            std::uint32_t status = 0;
            while (std::chrono::steady_clock::now() < giveUp)
                if (comm.DRV_GetAxisStatus(slave, status) == 0 && ((status & mask) != 0) == set)
                    break;
            return status;
        };
        constexpr std::uint32_t kErrorAll = 1u << 0, kOverload = 1u << 11, kOverheat = 1u << 12;
        // "alarm 2" with no number sets the overload bit along with the general error bit. "alarm
        // 1 12" sets the overheat bit instead.
        send("alarm 2\n");
        EXPECT_EQ(statusAfter(2, kErrorAll, true) & (kErrorAll | kOverload), kErrorAll | kOverload);
        // The unknown command and alarm number 40 change nothing, so only the clear takes effect
        // and slave 2's error bit goes off.
        send("bogus 2\nalarm 2 40\nclear 2\n");
        EXPECT_EQ(statusAfter(2, kErrorAll, false) & kErrorAll, 0u);
        send("alarm 1 12\n");
        EXPECT_EQ(statusAfter(1, kErrorAll, true) & (kErrorAll | kOverheat), kErrorAll | kOverheat);
        std::uint32_t other = 0;
        ASSERT_EQ(comm.DRV_GetAxisStatus(2, other), 0);
        EXPECT_EQ(other & kErrorAll, 0u) << "only the drive named";
        ::close(control);
        comm.ClosePort();
        sim.Signal(SIGTERM);
        EXPECT_EQ(sim.Wait(), 0) << "the FIFO's reader ends with the program";
    }
    std::filesystem::remove_all(folder);
}

// What tests do to a line in-process, done to the program through its FIFO:
// a re-plug under the same COM number with the USB identity published again,
// a power cycle, a drive silent and back.
TEST(SimProgram, ControlFifoReplugsPowerCyclesAndSilencesWithTheUsbIdentityFollowing)
{
    char folder[] = "/tmp/tavo-sim-replug.XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string fifo = std::string(folder) + "/control";
    const std::string sysfs = std::string(folder) + "/sys";
    {
        // --usb gives vendor, product, serial and manufacturer separated by colons. With
        // --sysfs-root, ReadUsbConverterInfo finds that identity for the device under the given
        // folder.
        CSimProcess sim({"--com", "44", "--drive", "1:1", "--drive", "3:30", "--control", fifo, "--usb",
                         "0403:6001:A10K3X2B:FTDI", "--sysfs-root", sysfs});
        const std::string first = sim.ReadLine(10000);
        ASSERT_EQ(first.rfind("COM44 /dev/", 0), 0u) << first;
        // Drops the six characters "COM44 " and the trailing newline, leaving the device path.
        const std::string firstDevice = first.substr(6, first.size() - 7);
        const auto identity = ReadUsbConverterInfo(firstDevice, sysfs);
        ASSERT_TRUE(identity);
        EXPECT_EQ(identity->vendorId, "0403");
        EXPECT_EQ(identity->serial, "A10K3X2B");
        EXPECT_EQ(identity->manufacturer, "FTDI");

        CCommInterface comm;
        ASSERT_TRUE(comm.Open(44, 115200, 8, 0, 0));
        std::int32_t romValue = 0;
        ASSERT_EQ(comm.DRV_GetParameter(3, 4, romValue), 0);
        // Raises parameter 4 of slave 3 by 7, so the checks below can show that a re-plug keeps
        // the change and a power cycle brings back the stored value.
        ASSERT_EQ(comm.DRV_SetParameter(3, 4, romValue + 7), 0);
        const int control = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(control, 0);
        const auto send = [&](const std::string& line) {
            ASSERT_EQ(::write(control, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        };

        // Pulled: the open line fails; plugged in again: a new device under the same number.
        send("pull\n");
        std::uint32_t status = 0;
        std::uint8_t code = 0;
        const auto pullGiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // As with SIGUSR1, after a pull exchanges fail until code 5 arrives, bounded here by 20 s.
        while (code != 5 && std::chrono::steady_clock::now() < pullGiveUp)
            code = comm.DRV_GetAxisStatus(1, status);
        ASSERT_EQ(code, 5);
        comm.ClosePort();
        // "replug x" changes nothing. Plain "replug" prints a new ready line for a new device, the
        // COM link must point at that device, and the USB identity must be published for it again.
        send("replug x\nreplug\n");
        const std::string again = sim.ReadLine(20000);
        ASSERT_EQ(again.rfind("COM44 /dev/", 0), 0u) << again;
        const std::string device = again.substr(6, again.size() - 7);
        const auto link = ResolveComPort(44);
        ASSERT_TRUE(link);
        EXPECT_EQ(std::filesystem::read_symlink(*link).string(), device);
        const auto replugged = ReadUsbConverterInfo(device, sysfs);
        ASSERT_TRUE(replugged) << "published for the new device";
        EXPECT_EQ(replugged->serial, "A10K3X2B");
        ASSERT_TRUE(comm.Open(44, 115200, 8, 0, 0));
        std::int32_t value = 0;
        ASSERT_EQ(comm.DRV_GetParameter(3, 4, value), 0);
        EXPECT_EQ(value, romValue + 7) << "the drives kept their RAM across the re-plug";

        // Applied by the reader thread: asked until it shows, for at most 20 s.
        const auto until = [&](const std::function<bool()>& shown) {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < giveUp)
                if (shown())
                    return true;
            return false;
        };
        send("power-cycle 3\n");
        EXPECT_TRUE(until([&] { return comm.DRV_GetParameter(3, 4, value) == 0 && value == romValue; }))
            << "RAM from ROM: " << value;
        // A silent drive stops answering while the line and slave 3 go on working. "answer 1"
        // brings the drive back.
        send("silent 1\n");
        EXPECT_TRUE(until([&] { return comm.DRV_GetAxisStatus(1, status) != 0; }));
        EXPECT_EQ(comm.DRV_GetAxisStatus(3, status), 0) << "the line stays, and the other drive on it";
        send("answer 1\n");
        EXPECT_TRUE(until([&] { return comm.DRV_GetAxisStatus(1, status) == 0; }));
        ::close(control);
        comm.ClosePort();
        sim.Signal(SIGTERM);
        EXPECT_EQ(sim.Wait(), 0);
    }
    std::filesystem::remove_all(folder);
}

TEST(SimProgram, HelpAndBadArguments)
{
    // RunProgram returns the exit code and both output streams. The help text must name every
    // option and every control command.
    auto help = tavo::test::RunProgram("tavo-drive-sim", {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option :
         {"--com", "--drive", "--baud", "--line-time", "--seed", "--drop", "--corrupt", "--stray", "--wrong-slave",
          "--delay", "--usb", "--sysfs-root", "replug [N]", "power-cycle S", "silent S", "answer S"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    auto bad = tavo::test::RunProgram("tavo-drive-sim", {"--com", "7", "--drive", "3:99"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("unknown model code 99"), std::string::npos) << bad.err;
    // Each of these --usb and --sysfs-root combinations must end with exit code 2.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--com", "7", "--usb", "0403:6001:X"},
                                               {"--com", "7", "--sysfs-root", "/tmp"},
                                               {"--com", "7", "--usb", "403:6001:X", "--sysfs-root", "/tmp"},
                                               {"--com", "7", "--usb", "0403:6001", "--sysfs-root", "/tmp"}}) {
        auto r = tavo::test::RunProgram("tavo-drive-sim", args);
        // Every case has at least four arguments, so the third and fourth identify it.
        EXPECT_EQ(r.exitCode, 2) << args[2] << " " << args[3];
    }
}

} // namespace
} // namespace tavo::sim
