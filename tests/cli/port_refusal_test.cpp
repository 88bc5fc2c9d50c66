#include "platform/ComPorts.h"
#include "platform/SerialLine.h"
#include "support/LogDir.h"
#include "support/Process.h"
#include "support/PtyLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavo;
using namespace tavo::test;

namespace {

constexpr const char* kNotFound = "Connection failed. Communication Converter was NOT found.\n";

// tavoctl as the unprivileged user, as a user without the dialout group is.
ProcessResult RunAsNobody(const std::vector<std::string>& tavoctlArgs, const std::string& home)
{
    std::vector<std::string> args = {"--reuid=65534", "--regid=65534", "--clear-groups", ProgramBesideTest("tavoctl")};
    args.insert(args.end(), tavoctlArgs.begin(), tavoctlArgs.end());
    return RunProgramAt("/usr/bin/setpriv", args, {"HOME=" + home, "XDG_CONFIG_HOME", "XDG_STATE_HOME"});
}

} // namespace

// A device that exists but cannot be opened keeps the system's message and
// adds the reason: the device node's permissions (EACCES at open) or another
// open holding the line (TIOCEXCL for other users, our lock for root).
TEST(PortRefusal, TavoctlSaysWhyAnExistingPortCouldNotBeOpened)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching to another user needs root";
    UsePrivatePortsDir();
    // The unprivileged user must reach the COM link; the device decides.
    ASSERT_EQ(::chmod(VirtualPortsDir().c_str(), 0755), 0);
    CTempDir home;

    struct Case {
        const char* name;
        unsigned com;
        bool asNobody;
        mode_t deviceMode;
        bool held;
        int exitCode;
        std::string reason; // the line after the system's message; empty: none
    };
    const std::string permission =
        ": add your user to the 'dialout' group (sudo usermod -aG dialout $USER), then log out and in again.\n";
    const std::string busy = " is in use by another program: close that program, then connect again.\n";
    const Case cases[] = {
        {"root-owned 0600 device, another user", 61, true, 0600, false, 3, "Permission denied on #" + permission},
        {"held by another open, another user", 62, true, 0666, true, 3, "#" + busy},
        {"held by another open, root", 63, false, 0600, true, 3, "#" + busy},
        // The same device, open to the user and not held, is opened: no drive answers the bare line.
        {"open to the user and free", 64, true, 0666, false, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPtyLine line(c.com);
        ASSERT_EQ(::chmod(line.SlavePath().c_str(), c.deviceMode), 0);
        const std::string link = *ResolveComPort(c.com);
        std::optional<CSerialLine> holder;
        if (c.held) {
            holder.emplace();
            LineError error;
            ASSERT_TRUE(holder->Open(link, 115200, 8, 0, 0, &error)) << error.sysErrno;
        }
        const std::vector<std::string> args = {"-p", std::to_string(c.com), "-s", "1", "scan"};
        const ProcessResult r = c.asNobody ? RunAsNobody(args, home.Path()) : RunProgram("tavoctl", args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        if (c.exitCode == 3) {
            std::string reason = c.reason;
            reason.replace(reason.find('#'), 1, link);
            EXPECT_EQ(r.err, kNotFound + reason);
        } else {
            EXPECT_EQ(r.err.find("Connection failed."), std::string::npos) << r.err;
        }
    }
}

TEST(PortRefusal, AMissingDeviceHasNoReasonLine)
{
    UsePrivatePortsDir();
    const ProcessResult r = RunProgram("tavoctl", {"-p", "198", "scan"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.err, kNotFound);
}
