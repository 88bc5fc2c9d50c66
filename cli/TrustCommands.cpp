// param diff, backup, restore: what differs, and a whole line saved and put back.
#include "cli/CliJson.h"
#include "cli/CliSession.h"
#include "cli/DriveCommands.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "master/LineBackup.h"
#include "models/BoardInterface.h"
#include "models/ParamCompare.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace tavo::cli {

namespace {

// Shared by every way RunParamDiff rejects its arguments.
constexpr const char* kDiffUsage = "usage: param diff FILE|--slave S|--defaults [--csv PATH]";

// One stderr line per failure the checked write collected, then a cancelled line if it was cut
// short; a report with neither prints nothing.
void PrintFailures(std::uint8_t slave, const XCheckedWriteReport& report)
{
    for (const std::string& f : report.failures)
        std::fprintf(stderr, "tavoctl: slave %u: %s\n", slave, f.c_str());
    if (report.cancelled)
        std::fprintf(stderr, "tavoctl: slave %u: cancelled\n", slave);
}

// Text for the restore table; VerdictKey gives the same verdicts as JSON keys, so both switches
// must keep the same cases.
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
    // Reached only for a value outside the enumerators.
    return "";
}

const char* VerdictKey(RestoreVerdict verdict)
{
    switch (verdict) {
    case RestoreVerdict::Ready:
        return "ready";
    case RestoreVerdict::NoDrive:
        return "no_drive";
    case RestoreVerdict::ModelMismatch:
        return "model_mismatch";
    case RestoreVerdict::DamagedFile:
        return "damaged_file";
    }
    return "";
}

// JSON key for how far one part of a drive's restore got.
const char* PartKey(PartState state)
{
    switch (state) {
    case PartState::Untouched:
        return "untouched";
    case PartState::Partly:
        return "partly";
    case PartState::Written:
        return "written";
    }
    return "";
}

// Writes key and an array of the texts; an empty vector gives an empty array, not a missing key.
void WriteStrings(CJsonWriter& json, std::string_view key, const std::vector<std::string>& texts)
{
    json.Key(key).BeginArray();
    for (const std::string& t : texts)
        json.Value(t);
    json.EndArray();
}

} // namespace

// Compares the selected drive's parameter values with one source, a parameter file, another slave
// of the same model or the drive's defaults, and prints the rows that differ, optionally also as
// CSV.
int RunParamDiff(CCliSession& session, const Args& args)
{
    Args rest = args;
    std::string csvPath;
    // --csv and its path are taken out wherever they stand; only the first pair goes, so a second
    // --csv or a trailing --csv without a path stays in rest and fails the checks below.
    for (std::size_t i = 0; i + 1 < rest.size(); ++i)
        if (rest[i] == "--csv") {
            csvPath = rest[i + 1];
            rest.erase(rest.begin() + static_cast<long>(i), rest.begin() + static_cast<long>(i) + 2);
            break;
        }
    std::optional<long long> otherSlave;
    // Exactly one of --defaults, --slave S, or one FILE not starting with "--" may remain; e.g.
    // "a.par --csv out.csv" leaves rest = {a.par}.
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
    // This drive's values are read before the other source, so a read failure here stops the
    // command before any other source is tried.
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
        // Only drives of the same model code are compared.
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
        // The title is the file name after the last '/'; with no '/', find_last_of gives npos and
        // npos + 1 wraps to 0, so the whole argument is kept.
        otherTitle = rest[0].substr(rest[0].find_last_of('/') + 1);
    }
    // Each row carries the parameter number, this drive's value, the other value and the default.
    const std::vector<XParamDiff> rows = CompareParameters(drive, other);
    CJsonWriter json;
    json.BeginObject().Field("slave", drive.GetSlaveNo()).Field("compared_with", otherTitle);
    // The JSON array is built even in text mode but printed only with --json.
    json.Key("differences").BeginArray();
    for (const XParamDiff& row : rows) {
        const CParamItemInfo* info = drive.GetParamItemInfo(row.param);
        // A parameter without item info gets an empty name.
        const std::string name = info ? info->GetName() : std::string();
        if (session.Options().json)
            json.BeginObject()
                .Field("param", row.param)
                .Field("this", row.mine)
                .Field("other", row.other)
                .Field("default", row.def)
                .Field("name", name)
                .EndObject();
        else
            std::printf("%u\t%d\t%d\t%d\t%s\n", row.param, row.mine, row.other, row.def, name.c_str());
    }
    // A CSV write failure fails the whole command after the text rows were already printed, and
    // the JSON document is then not printed.
    if (!csvPath.empty()) {
        std::string error;
        const std::string thisTitle = "Slave " + std::to_string(drive.GetSlaveNo());
        if (!WriteFileAtomically(csvPath, FormatParamDiffCsv(drive, rows, thisTitle, otherTitle), &error)) {
            std::fprintf(stderr, "tavoctl: param diff: %s\n", error.c_str());
            return kExitCommandFailed;
        }
    }
    if (session.Options().json)
        PrintJsonLine(json.EndArray().EndObject());
    return kExitOk;
}

namespace {

// Comma-joined slave numbers for messages, e.g. {1,2,5} gives "1,2,5"; an empty list gives "none".
std::string SlaveList(const std::vector<std::uint8_t>& slaves)
{
    std::string text;
    for (std::uint8_t s : slaves)
        text += (text.empty() ? "" : ",") + std::to_string(s);
    return text.empty() ? "none" : text;
}

// Every slave number below kMaxDrives the port holds a drive for, in ascending order.
std::vector<std::uint8_t> SlavesOf(CCommPort& port)
{
    std::vector<std::uint8_t> slaves;
    for (unsigned s = 0; s < CCommPort::kMaxDrives; ++s)
        if (port.GetDrive(static_cast<std::uint8_t>(s)))
            slaves.push_back(static_cast<std::uint8_t>(s));
    return slaves;
}

} // namespace

// Saves every drive of the line into DIR, but only once each expected drive has answered a scan,
// counting a second scan of the missing ones.
int RunBackup(CCliSession& session, const Args& args)
{
    const char* usage = "usage: backup DIR [--drives LIST]  (LIST: slave numbers, e.g. 1,2,5)";
    std::string dir;
    std::optional<std::vector<std::uint8_t>> expected;
    // --drives may appear once and needs a value; the first argument not starting with "--" is
    // DIR, and a second one or any other flag is a usage error.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--drives") {
            if (i + 1 >= args.size() || expected)
                return UsageError(usage);
            const std::string& text = args[i + 1];
            std::vector<std::uint8_t> list;
            // Splits at commas, and start <= size lets the last field be read even when empty.
            // E.g. "1,2,5" (size 5): fields "1", "2", "5", then start becomes 6 and the loop ends;
            // "1,2," hands ParseNumberIn an empty last field.
            for (std::size_t start = 0; start <= text.size();) {
                const std::size_t comma = std::min(text.find(',', start), text.size());
                const auto slave = ParseNumberIn(text.substr(start, comma - start), 0, CCommPort::kMaxDrives - 1);
                if (!slave)
                    return UsageError("backup: --drives '" + text + "' is no list of slave numbers (0 to 15)");
                list.push_back(static_cast<std::uint8_t>(*slave));
                start = comma + 1;
            }
            expected = std::move(list);
            ++i;
        } else if (dir.empty() && args[i].rfind("--", 0) != 0) {
            dir = args[i];
        } else {
            return UsageError(usage);
        }
    }
    if (dir.empty())
        return UsageError(usage);
    // Without a list, the drives of the backup being replaced are expected.
    std::vector<std::uint8_t> previous;
    // previous stays empty when --drives was given or no earlier backup list could be read; that
    // emptiness also picks the wording of the missing-drive message below.
    if (!expected && ReadBackupSlaves(dir, previous))
        expected = previous;
    if (int rc = session.Connect(true); rc != kExitOk)
        return rc;
    CCommPort& port = session.Port();
    // A drive whose answers to the scan were lost is asked once more.
    for (unsigned s = 0; s < CCommPort::kMaxDrives; ++s) {
        const auto slave = static_cast<std::uint8_t>(s);
        // With no expectation every slave is wanted, so each address without a drive is scanned
        // once more.
        const bool wanted = !expected || std::find(expected->begin(), expected->end(), slave) != expected->end();
        if (wanted && !port.GetDrive(slave))
            CCommMaster::GetInstance().ScanAgain(port, slave);
    }
    std::fprintf(stderr, "tavoctl: backup: drives found: %s\n", SlaveList(SlavesOf(port)).c_str());
    // Any expected drive still absent stops the command before BackupLine runs, so DIR is left as
    // it was.
    if (expected) {
        std::vector<std::uint8_t> missing;
        for (std::uint8_t slave : *expected)
            if (!port.GetDrive(slave))
                missing.push_back(slave);
        if (!missing.empty()) {
            const std::string source = previous.empty() ? std::string("expected by --drives")
                                                        : "the backup in " + dir + " holds " + SlaveList(previous);
            std::fprintf(stderr, "tavoctl: backup: slave %s did not answer the scan, twice (%s): nothing was saved\n",
                         SlaveList(missing).c_str(), source.c_str());
            return kExitNoDrive;
        }
    }
    std::string problem;
    std::vector<XBackupDrive> saved;
    // saved receives the drives that were written; they are what gets reported below.
    if (!BackupLine(port, dir, nullptr, problem, &saved)) {
        std::fprintf(stderr, "tavoctl: backup: %s\n", problem.c_str());
        return kExitCommandFailed;
    }
    if (!session.Options().json) {
        for (const XBackupDrive& d : saved)
            std::printf("%u\t%s\t%s\n", d.slave, d.model.c_str(), d.firmware.c_str());
        return kExitOk;
    }
    CJsonWriter json;
    json.BeginObject().Field("dir", dir).Key("drives").BeginArray();
    for (const XBackupDrive& d : saved)
        json.BeginObject().Field("slave", d.slave).Field("model", d.model).Field("firmware", d.firmware).EndObject();
    PrintJsonLine(json.EndArray().EndObject());
    return kExitOk;
}

// Reads a whole backup, judges each file against the drive on its slave, runs the restore, and
// reports each drive's verdict and outcome; --rom is passed on to RunLineRestore.
int RunRestore(CCliSession& session, const Args& args)
{
    // --rom counts only as the second of exactly two arguments.
    const bool rom = args.size() == 2 && args[1] == "--rom";
    if (args.size() != 1 && !rom)
        return UsageError("usage: restore DIR [--rom]");
    std::vector<XBackupDrive> drives;
    std::string problem;
    // The index and every file are read before the line is opened.
    std::string warning;
    if (!ReadLineBackup(args[0], drives, problem, &warning)) {
        std::fprintf(stderr, "tavoctl: restore: %s\n", problem.c_str());
        return kExitCommandFailed;
    }
    if (!warning.empty())
        std::fprintf(stderr, "tavoctl: restore: warning: %s\n", warning.c_str());
    if (int rc = session.Connect(true); rc != kExitOk)
        return rc;
    // Every file is checked before anything is sent to any drive.
    PlanLineRestore(session.Port(), drives);
    const bool json = session.Options().json;
    bool failed = false;
    // A drive that is not ready marks the run failed, but RunLineRestore is still called below for
    // the list.
    for (const XBackupDrive& d : drives) {
        if (!json)
            std::printf("%u\t%s\t%s\n", d.slave, d.model.c_str(), VerdictText(d.verdict));
        if (d.verdict != RestoreVerdict::Ready) {
            std::fprintf(stderr, "tavoctl: restore: slave %u: %s\n", d.slave, d.problem.c_str());
            failed = true;
        }
    }
    const std::vector<XRestoreOutcome> outcomes = RunLineRestore(session.Port(), drives, rom, nullptr);
    for (const XRestoreOutcome& o : outcomes) {
        PrintFailures(o.slave, o.report);
        if (!o.report.Ok())
            failed = true;
    }
    // A restore that did not end well says how far each drive got.
    const std::vector<std::string> progress =
        failed ? DescribeRestoreProgress(drives, outcomes) : std::vector<std::string>();
    for (const std::string& line : progress)
        std::fprintf(stderr, "tavoctl: restore: %s\n", line.c_str());
    if (json) {
        CJsonWriter out;
        out.BeginObject().Field("ok", !failed).Field("rom", rom).Key("drives").BeginArray();
        for (const XBackupDrive& d : drives) {
            out.BeginObject().Field("slave", d.slave).Field("model", d.model).Field("verdict", VerdictKey(d.verdict));
            if (d.verdict != RestoreVerdict::Ready)
                out.Field("problem", d.problem);
            // Outcomes are matched by slave number; a drive without one gets no written, parts or
            // failures fields.
            const auto o = std::find_if(outcomes.begin(), outcomes.end(),
                                        [&](const XRestoreOutcome& x) { return x.slave == d.slave; });
            if (o != outcomes.end()) {
                out.Field("written", o->report.Ok())
                    .Field("parameters", PartKey(o->parts.parameters))
                    .Field("io_map", PartKey(o->parts.ioMap))
                    .Field("pos_table", PartKey(o->parts.posTable))
                    .Field("saved_to_rom", o->savedToRom)
                    .Field("cancelled", o->report.cancelled);
                WriteStrings(out, "failures", o->report.failures);
            }
            out.EndObject();
        }
        out.EndArray();
        WriteStrings(out, "progress", progress);
        PrintJsonLine(out.EndObject());
    }
    // Any verdict other than ready or any failed report gives the command-failed exit code.
    return failed ? kExitCommandFailed : kExitOk;
}

} // namespace tavo::cli
