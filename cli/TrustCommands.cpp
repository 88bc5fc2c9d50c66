// param diff, backup, restore: what differs, and a whole line saved and put back.
#include "cli/CliSession.h"
#include "cli/DriveCommands.h"
#include "master/CommPort.h"
#include "master/LineBackup.h"
#include "models/BoardInterface.h"
#include "models/ParamCompare.h"
#include "platform/AtomicFile.h"

#include <cstdio>

namespace tavo::cli {

namespace {

constexpr const char* kDiffUsage = "usage: param diff FILE|--slave S|--defaults [--csv PATH]";

void PrintFailures(std::uint8_t slave, const XCheckedWriteReport& report)
{
    for (const std::string& f : report.failures)
        std::fprintf(stderr, "tavoctl: slave %u: %s\n", slave, f.c_str());
    if (report.cancelled)
        std::fprintf(stderr, "tavoctl: slave %u: cancelled\n", slave);
}

const char* VerdictText(RestoreVerdict verdict)
{
    switch (verdict) {
    case RestoreVerdict::Ready:
        return "ready";
    case RestoreVerdict::NoDrive:
        return "no drive";
    case RestoreVerdict::ModelMismatch:
        return "refused, model mismatch";
    case RestoreVerdict::DamagedFile:
        return "refused, damaged file";
    }
    return "";
}

} // namespace

int RunParamDiff(CCliSession& session, const Args& args)
{
    Args rest = args;
    std::string csvPath;
    for (std::size_t i = 0; i + 1 < rest.size(); ++i)
        if (rest[i] == "--csv") {
            csvPath = rest[i + 1];
            rest.erase(rest.begin() + static_cast<long>(i), rest.begin() + static_cast<long>(i) + 2);
            break;
        }
    std::optional<long long> otherSlave;
    const bool defaults = rest.size() == 1 && rest[0] == "--defaults";
    if (rest.size() == 2 && rest[0] == "--slave") {
        otherSlave = ParseNumberIn(rest[1], 0, CCommPort::kMaxDrives - 1);
        if (!otherSlave)
            return UsageError(kDiffUsage);
    } else if (rest.size() != 1 || (rest[0].starts_with("--") && !defaults)) {
        return UsageError(kDiffUsage);
    }
    if (int rc = session.ConnectDrive(otherSlave.has_value()); rc != kExitOk)
        return rc;
    CBoardInterface& drive = session.Drive();
    std::vector<std::int32_t> mine;
    if (!ReadParameterValues(drive, mine))
        return session.Failed("param diff");
    std::vector<std::int32_t> other;
    std::string otherTitle;
    if (defaults) {
        other = DefaultParameterValues(drive);
        otherTitle = "Default";
    } else if (otherSlave) {
        CBoardInterface* peer = session.Port().GetDrive(static_cast<std::uint8_t>(*otherSlave));
        if (!peer) {
            std::fprintf(stderr, "tavoctl: param diff: no drive on slave %lld\n", *otherSlave);
            return kExitNoDrive;
        }
        if (peer->GetModelCode() != drive.GetModelCode()) {
            std::fprintf(stderr, "tavoctl: param diff: slave %lld is a %s, not a %s\n", *otherSlave,
                         peer->GetModelName(), drive.GetModelName());
            return kExitCommandFailed;
        }
        if (!ReadParameterValues(*peer, other))
            return session.Failed("param diff");
        otherTitle = "Slave " + std::to_string(*otherSlave);
    } else {
        if (!drive.ReadParameterFile(rest[0], other)) {
            std::fprintf(stderr, "tavoctl: param diff: %s: %s\n", rest[0].c_str(), drive.GetFileProblem().c_str());
            return kExitCommandFailed;
        }
        otherTitle = rest[0].substr(rest[0].find_last_of('/') + 1);
    }
    const std::vector<XParamDiff> rows = CompareParameters(drive, other);
    for (const XParamDiff& row : rows) {
        const CParamItemInfo* info = drive.GetParamItemInfo(row.param);
        std::printf("%u\t%d\t%d\t%d\t%s\n", row.param, row.mine, row.other, row.def,
                    info ? info->GetName().c_str() : "");
    }
    if (!csvPath.empty()) {
        std::string error;
        const std::string thisTitle = "Slave " + std::to_string(drive.GetSlaveNo());
        if (!WriteFileAtomically(csvPath, FormatParamDiffCsv(drive, rows, thisTitle, otherTitle), &error)) {
            std::fprintf(stderr, "tavoctl: param diff: %s\n", error.c_str());
            return kExitCommandFailed;
        }
    }
    return kExitOk;
}

int RunBackup(CCliSession& session, const Args& args)
{
    if (args.size() != 1)
        return UsageError("usage: backup DIR");
    if (int rc = session.Connect(true); rc != kExitOk)
        return rc;
    std::string problem;
    std::vector<XBackupDrive> saved;
    if (!BackupLine(session.Port(), args[0], nullptr, problem, &saved)) {
        std::fprintf(stderr, "tavoctl: backup: %s\n", problem.c_str());
        return kExitCommandFailed;
    }
    for (const XBackupDrive& d : saved)
        std::printf("%u\t%s\t%s\n", d.slave, d.model.c_str(), d.firmware.c_str());
    return kExitOk;
}

int RunRestore(CCliSession& session, const Args& args)
{
    const bool rom = args.size() == 2 && args[1] == "--rom";
    if (args.size() != 1 && !rom)
        return UsageError("usage: restore DIR [--rom]");
    std::vector<XBackupDrive> drives;
    std::string problem;
    // The index is read before the line is opened.
    if (!ReadLineBackup(args[0], drives, problem)) {
        std::fprintf(stderr, "tavoctl: restore: %s\n", problem.c_str());
        return kExitCommandFailed;
    }
    if (int rc = session.Connect(true); rc != kExitOk)
        return rc;
    // Every file is checked before anything is sent to any drive.
    PlanLineRestore(session.Port(), drives);
    bool failed = false;
    for (const XBackupDrive& d : drives) {
        std::printf("%u\t%s\t%s\n", d.slave, d.model.c_str(), VerdictText(d.verdict));
        if (d.verdict != RestoreVerdict::Ready) {
            std::fprintf(stderr, "tavoctl: restore: slave %u: %s\n", d.slave, d.problem.c_str());
            failed = true;
        }
    }
    for (const XRestoreOutcome& o : RunLineRestore(session.Port(), drives, rom, nullptr)) {
        PrintFailures(o.slave, o.report);
        if (!o.report.Ok())
            failed = true;
    }
    return failed ? kExitCommandFailed : kExitOk;
}

} // namespace tavo::cli
