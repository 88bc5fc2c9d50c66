#include "support/Process.h"

#include <gtest/gtest.h>

using namespace tavo::test;

TEST(TavoctlOptions, HelpAndVersionGoToStandardOutputAndSucceed)
{
    // -v before --help still gives the help, with nothing on stderr.
    const std::vector<std::vector<std::string>> helps = {{"-h"}, {"--help"}, {"-v", "--help"}, {"help"}};
    for (const auto& args : helps) {
        SCOPED_TRACE(args.back());
        const ProcessResult r = RunProgram("tavoctl", args);
        EXPECT_EQ(r.exitCode, 0);
        // rfind with position 0 checks that stdout begins with the usage line.
        EXPECT_EQ(r.out.rfind("usage: tavoctl ", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("exit codes:"), std::string::npos);
        EXPECT_EQ(r.err, "");
    }
    for (const char* program : {"tavoctl", "tavo-drive-sim"}) {
        SCOPED_TRACE(program);
        const ProcessResult r = RunProgram(program, {"--version"});
        EXPECT_EQ(r.exitCode, 0);
        // TAVO_TEST_PROJECT_VERSION is a string literal joined at compile time, so the line is the
        // program name, a space, the version and a newline.
        EXPECT_EQ(r.out, std::string(program) + " " TAVO_TEST_PROJECT_VERSION "\n");
    }
    // Without a command the usage is an error, on stderr.
    const ProcessResult bare = RunProgram("tavoctl", {});
    EXPECT_EQ(bare.exitCode, 2);
    EXPECT_EQ(bare.out, "");
    EXPECT_NE(bare.err.find("usage: tavoctl "), std::string::npos);
}

TEST(TavoctlOptions, PortTakesANetworkLine)
{
    // Nothing listens on port 1 of the loopback: the gateway refuses.
    const ProcessResult refused = RunProgram("tavoctl", {"-p", "tcp://127.0.0.1:1", "scan"});
    // A refused connection exits with 3, and the message names the address.
    EXPECT_EQ(refused.exitCode, 3) << refused.err;
    EXPECT_NE(refused.err.find("tcp://127.0.0.1:1 refused the connection"), std::string::npos) << refused.err;

    // A missing port number, an unknown scheme, and COM numbers 0 and 256, which lie outside 1 to
    // 255, all give exit 2 with the same message.
    for (const char* bad : {"tcp://127.0.0.1", "udp://127.0.0.1:4001", "0", "256"}) {
        SCOPED_TRACE(bad);
        const ProcessResult r = RunProgram("tavoctl", {"-p", bad, "scan"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("-p takes a COM number from 1 to 255, tcp://HOST:PORT or rfc2217://HOST:PORT"),
                  std::string::npos)
            << r.err;
    }
}
