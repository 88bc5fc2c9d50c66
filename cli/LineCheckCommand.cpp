// line check: is the line still set up as its backup records?
#include "cli/CliJson.h"
#include "cli/CliSession.h"
#include "cli/DriveCommands.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "master/LineCheck.h"
#include "platform/AtomicFile.h"

#include <cstdio>

namespace tavo::cli {

namespace {

// Each difference kind maps to the key a script sees in the JSON. The empty string comes back only
// for a value that none of the cases list.
const char* KindKey(LineDiffKind kind)
{
    switch (kind) {
    case LineDiffKind::Drive:
        return "drive";
    case LineDiffKind::Model:
        return "model";
    case LineDiffKind::Parameter:
        return "parameter";
    case LineDiffKind::Pin:
        return "pin";
    case LineDiffKind::TableItem:
        return "table_item";
    }
    return "";
}

// Notes and failures are on stderr as well; here a script has them with the
// differences, and knows whether the check was whole.
void PrintCheck(const XLineCheck& check)
{
    CJsonWriter json;
    // "whole" is true only when no failure was recorded. A script can then tell a partial check
    // that found no differences apart from a full match.
    json.BeginObject().Field("matches", check.Matches()).Field("whole", check.failures.empty());
    json.Key("differences").BeginArray();
    for (const XLineDifference& d : check.differences)
        json.BeginObject()
            .Field("slave", d.slave)
            .Field("kind", KindKey(d.kind))
            .Field("what", d.what)
            .Field("on_drive", d.onDrive)
            .Field("in_backup", d.inBackup)
            .Field("name", d.name)
            .EndObject();
    json.EndArray().Key("notes").BeginArray();
    for (const std::string& n : check.notes)
        json.Value(n);
    json.EndArray().Key("failures").BeginArray();
    for (const std::string& f : check.failures)
        json.Value(f);
    PrintJsonLine(json.EndArray().EndObject());
}

} // namespace

// Only the "check" subcommand is accepted. Exit codes: any failure gives kExitCommandFailed,
// differences with no failure give kExitFailure, and a full match gives kExitOk.
int RunLine(CCliSession& session, const Args& args)
{
    const char* usage = "usage: line check DIR [--rom] [--csv PATH]";
    if (args.empty() || args[0] != "check")
        return UsageError(usage);
    std::string dir, csvPath;
    bool rom = false;
    // Each option is taken at most once, and the single argument not starting with "--" is the
    // folder. A repeated "--rom", or a trailing "--csv" with no path, falls to the usage error.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--rom" && !rom) {
            rom = true;
        } else if (args[i] == "--csv" && csvPath.empty() && i + 1 < args.size()) {
            csvPath = args[++i];
        } else if (dir.empty() && args[i].rfind("--", 0) != 0) {
            dir = args[i];
        } else {
            return UsageError(usage);
        }
    }
    if (dir.empty())
        return UsageError(usage);
    // The backup is read whole before the line is opened.
    std::vector<XBackupDrive> backup;
    std::string problem, warning;
    // A backup that cannot be read stops the command before any connection is made. A warning is
    // only printed.
    if (!ReadLineBackup(dir, backup, problem, &warning)) {
        std::fprintf(stderr, "tavoctl: line check: %s\n", problem.c_str());
        return kExitCommandFailed;
    }
    if (!warning.empty())
        std::fprintf(stderr, "tavoctl: line check: warning: %s\n", warning.c_str());
    // A failed connection returns its own exit code unchanged.
    if (int rc = session.Connect(true); rc != kExitOk)
        return rc;
    // A drive of the backup whose answers to the scan were lost is asked once more.
    for (const XBackupDrive& d : backup)
        if (!session.Port().GetDrive(d.slave))
            CCommMaster::GetInstance().ScanAgain(session.Port(), d.slave);

    const XLineCheck check = CheckLineAgainstBackup(session.Port(), backup, rom, nullptr);
    for (const std::string& note : check.notes)
        std::fprintf(stderr, "tavoctl: line check: %s\n", note.c_str());
    if (session.Options().json)
        PrintCheck(check);
    else
        for (const XLineDifference& d : check.differences)
            std::printf("%u\t%s\t%s\t%s\t%s\n", d.slave, d.what.c_str(), d.onDrive.c_str(), d.inBackup.c_str(),
                        d.name.c_str());
    // stdout is flushed here, so the listing is written before the CSV error or the failure lines
    // go to stderr.
    std::fflush(stdout);
    if (!csvPath.empty()) {
        std::string error;
        // The CSV is written even when the check has failures. A failed write returns at once, so
        // those failures are then not printed.
        if (!WriteFileAtomically(csvPath, FormatLineCheckCsv(check.differences), &error)) {
            std::fprintf(stderr, "tavoctl: line check: %s\n", error.c_str());
            return kExitCommandFailed;
        }
    }
    if (!check.failures.empty()) {
        for (const std::string& f : check.failures)
            std::fprintf(stderr, "tavoctl: line check: %s\n", f.c_str());
        return kExitCommandFailed;
    }
    return check.differences.empty() ? kExitOk : kExitFailure;
}

} // namespace tavo::cli
