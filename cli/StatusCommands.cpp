#include "cli/CliSession.h"
#include "cli/DriveCommands.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <thread>

namespace tavo::cli {

namespace {

std::atomic<bool> g_interrupted{false};

int PrintStatus(CCliSession& session)
{
    CBoardInterface& drive = session.Drive();
    if (std::uint8_t code = drive.RequestFullStatus(); code != 0)
        return session.FailedWithCode("status", "DoCmdGetFullStatus", code);
    const std::uint32_t axis = drive.GetAxisStatus();
    std::printf("axis\t0x%08X", axis);
    for (unsigned bit = 0; bit < 32; ++bit)
        if (axis & (1u << bit))
            if (const char* name = drive.GetAxisStatusBitName(bit))
                std::printf("\t%s", name);
    std::printf("\ncommand_pos\t%d\nactual_pos\t%d\nactual_vel\t%d\npos_error\t%d\n"
                "input\t0x%08X\noutput\t0x%08X\n",
                drive.GetCommandPos(), drive.GetActualPos(), drive.GetActualVel(), drive.GetPosError(),
                drive.GetInputWord(), drive.GetOutputWord());
    std::fflush(stdout);
    return kExitOk;
}

} // namespace

int RunScan(CCliSession& session, const Args& args)
{
    if (!args.empty())
        return UsageError("scan takes no arguments");
    if (int rc = session.Connect(); rc != kExitOk)
        return rc;
    CCommPort& port = session.Port();
    for (std::uint8_t s = 0; s < CCommPort::kMaxDrives; ++s)
        if (CBoardInterface* drive = port.GetDrive(s))
            std::printf("%u\t%u\t%s\t%s\n", s, drive->GetModelCode(), drive->GetModelName(),
                        drive->GetInfoText() ? drive->GetInfoText() : "");
    return kExitOk;
}

int RunStatus(CCliSession& session, const Args& args)
{
    if (!args.empty())
        return UsageError("status takes no arguments");
    if (int rc = session.ConnectDrive(); rc != kExitOk)
        return rc;
    return PrintStatus(session);
}

int RunWatch(CCliSession& session, const Args& args)
{
    std::optional<long long> seconds;
    if (args.size() > 1 || (args.size() == 1 && !(seconds = ParseNumberIn(args[0], 0, INT32_MAX))))
        return UsageError("usage: watch [SECONDS] (0 to 2147483647)");
    if (int rc = session.ConnectDrive(); rc != kExitOk)
        return rc;
    std::signal(SIGINT, [](int) { g_interrupted = true; });
    std::signal(SIGTERM, [](int) { g_interrupted = true; });
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    while (!g_interrupted) {
        if (seconds && std::chrono::steady_clock::now() - start >= std::chrono::seconds(*seconds))
            break;
        if (int rc = PrintStatus(session); rc != kExitOk)
            return rc;
        std::printf("\n");
        next += std::chrono::milliseconds(CCommPort::kPollPeriodMs);
        std::this_thread::sleep_until(next);
    }
    return kExitOk;
}

} // namespace tavo::cli
