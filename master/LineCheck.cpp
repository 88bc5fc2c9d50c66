/*
 * Compares the drives on a port with a line backup and writes chosen differences back to them.
 * CheckLineAgainstBackup runs in two passes. The first reads only the backup files and each
 * drive's identity, and any file that cannot be read ends the check before any setting is read
 * from a drive. The second reads each matching drive's settings, and its ROM values on request,
 * and adds one XLineDifference per parameter, pin or table item that differs. WriteLineDifferences
 * takes the writable rows, groups them by slave, writes them, and reads pins and items back to
 * confirm them.
 */
#include "master/LineCheck.h"

#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "models/CsvField.h"
#include "models/DriveBackup.h"
#include "models/ParamCompare.h"
#include "models/ProgInterface.h"

#include <strings.h>

namespace tavo {

namespace {

// The contents of one drive's backup files: values by parameter number, pin settings, and table
// items where nullopt marks an empty slot.
struct XBackupValues {
    std::vector<std::int32_t> values;
    std::vector<XPinFileSetting> pins;
    std::vector<std::optional<PosTableItem>> items;
};

std::string Firmware(const CBoardInterface& drive)
{
    // Major 2 and minor 7 give "2.7", compared as text with the backup's firmware entry.
    const XFirmwareVersion& v = drive.GetFirmwareVersion();
    return std::to_string(v.major) + "." + std::to_string(v.minor);
}

const char* LogicName(const CIOInfo& io, bool output, std::uint32_t logic)
{
    // Logic 0 means no logic is assigned; other numbers are one-based, so logic 4 names entry 3.
    if (logic == 0)
        return nullptr;
    return output ? io.GetOutputName(logic - 1) : io.GetInputName(logic - 1);
}

std::string PinText(bool fixed, std::uint32_t logic, std::uint32_t level)
{
    // A fixed pin shows only its level, while logic 4 at level 1 shows "logic 4 level 1".
    if (fixed)
        return "level " + std::to_string(level);
    if (logic == 0)
        return "none";
    return "logic " + std::to_string(logic) + " level " + std::to_string(level);
}

bool PinMatches(const IOLogicEntry* held, const XPinFileSetting& s)
{
    // Levels compare as zero or non-zero, so levels 1 and 2 both count as set. A fixed setting
    // needs only the same level; logic 0 needs an unwired pin; any other logic needs the same
    // logic and level. A pin with no record fails every case except logic 0.
    const bool wired = held && held->logicNo != 0;
    const auto sameLevel = [&] { return held && (held->level != 0) == (s.level != 0); };
    if (s.fixed)
        return sameLevel();
    if (s.logic == 0)
        return !wired;
    return wired && held->logicNo == s.logic && sameLevel();
}

bool IsEmptyItem(const PosTableItem* item)
{
    return !item || item->IsEmpty();
}

// The item's values as the file holds them, comma-separated.
std::string ItemText(const PosTableItem* item)
{
    if (IsEmptyItem(item))
        return "empty";
    std::string text;
    // Tabs become commas, spaces and line ends are dropped, and trailing commas are cut: "100\t
    // 200\t\t\r\n" gives "100,200".
    for (char c : FormatPosTableLine(*item)) {
        if (c == '\t')
            text += ',';
        else if (c != ' ' && c != '\r' && c != '\n')
            text += c;
    }
    while (!text.empty() && text.back() == ',')
        text.pop_back();
    return text;
}

// The values a file keeps; the record's reserved tail is not one of them.
bool SameItem(const PosTableItem* held, const PosTableItem* want)
{
    // Two empty items match and an empty item never matches a filled one; filled items compare
    // after the reserved tail of both copies is zeroed.
    if (IsEmptyItem(want) || IsEmptyItem(held))
        return IsEmptyItem(want) && IsEmptyItem(held);
    PosTableItem a = *held, b = *want;
    a.reserved = {};
    b.reserved = {};
    return a == b;
}

void Advance(CProgInterface* progress)
{
    if (progress)
        progress->Advance();
}

XLineDifference Difference(std::uint8_t slave, LineDiffKind kind, std::string what, std::string onDrive,
                           std::string inBackup, std::string name = {})
{
    XLineDifference d;
    d.slave = slave;
    d.kind = kind;
    d.what = std::move(what);
    d.onDrive = std::move(onDrive);
    d.inBackup = std::move(inBackup);
    d.name = std::move(name);
    return d;
}

void CompareParameters(CBoardInterface& drive, const std::vector<std::int32_t>& backup,
                       const std::vector<std::int32_t>* rom, XLineCheck& check)
{
    const std::uint8_t slave = drive.GetSlaveNo();
    const std::uint32_t count = drive.GetParameterCount();
    // Only parameter numbers present both on the drive and in the file are compared.
    for (std::uint32_t p = 0; p < count && p < backup.size(); ++p) {
        const std::int32_t ram = drive.GetParameter(p);
        const std::int32_t want = backup[p];
        const CParamItemInfo* info = drive.GetParamItemInfo(p);
        const std::string name = info ? info->GetName() : std::string();
        const std::string what = "parameter " + std::to_string(p);
        if (ram != want) {
            // With ROM values, ROM equal to the backup means RAM was changed but not stored
            // (unsaved), and ROM equal to RAM means the change is stored (saved). Backup 10, RAM
            // 20 and ROM 10 give "parameter 5 unsaved"; with ROM 20 the row is "parameter 5
            // saved".
            ParamDiffPlace place = ParamDiffPlace::Ram;
            if (rom)
                place = (*rom)[p] == want  ? ParamDiffPlace::Unsaved
                        : (*rom)[p] == ram ? ParamDiffPlace::Saved
                                           : ParamDiffPlace::Ram;
            const char* suffix = place == ParamDiffPlace::Unsaved ? " unsaved"
                                 : place == ParamDiffPlace::Saved ? " saved"
                                                                  : "";
            XLineDifference d = Difference(slave, LineDiffKind::Parameter, what + suffix, std::to_string(ram),
                                           std::to_string(want), name);
            d.writable = true;
            d.place = place;
            // The pair of number and backup value is what WriteLineDifferences writes back.
            d.param = {p, want};
            check.differences.push_back(std::move(d));
        }
        // A stored value that is neither the backup's nor the one in RAM.
        if (rom && (*rom)[p] != want && (*rom)[p] != ram) {
            // Backup 10, RAM 20 and ROM 30 give both a plain "parameter 5" row and this "parameter
            // 5 ROM" row; RAM 10 with ROM 30 gives only this one, which is not set writable here.
            XLineDifference d = Difference(slave, LineDiffKind::Parameter, what + " ROM", std::to_string((*rom)[p]),
                                           std::to_string(want), name);
            d.place = ParamDiffPlace::Rom;
            d.param = {p, want};
            check.differences.push_back(std::move(d));
        }
    }
}

void ComparePins(CBoardInterface& drive, const std::vector<XPinFileSetting>& pins, XLineCheck& check)
{
    const CIOInfo& io = drive.GetIOInfo();
    for (const XPinFileSetting& s : pins) {
        const IOLogicEntry* held = s.output ? io.GetOutputRecordOfPin(s.pin) : io.GetInputRecordOfPin(s.pin);
        if (PinMatches(held, s))
            continue;
        const std::uint32_t heldLogic = held ? held->logicNo : 0;
        const std::uint32_t heldLevel = held ? held->level : 0;
        // The row is named after the backup's logic, or after the pin's current logic when the
        // backup leaves the pin unassigned.
        const std::uint32_t named = s.logic != 0 ? s.logic : heldLogic;
        const char* name = LogicName(io, s.output, named);
        XLineDifference d =
            Difference(drive.GetSlaveNo(), LineDiffKind::Pin,
                       std::string(s.output ? "output" : "input") + " pin " + std::to_string(s.pin),
                       PinText(s.fixed, heldLogic, heldLevel), PinText(s.fixed, s.logic, s.level), name ? name : "");
        d.writable = true;
        d.pin = s;
        check.differences.push_back(std::move(d));
    }
}

void CompareTable(CBoardInterface& drive, const std::vector<std::optional<PosTableItem>>& items, XLineCheck& check)
{
    // Only items the file lists are compared; items past its end on the drive are not looked at.
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        const PosTableItem* want = items[i] ? &*items[i] : nullptr;
        const PosTableItem* held = drive.GetPosTableItem(i);
        if (SameItem(held, want))
            continue;
        XLineDifference d = Difference(drive.GetSlaveNo(), LineDiffKind::TableItem, "table item " + std::to_string(i),
                                       ItemText(held), ItemText(want));
        d.writable = true;
        d.item = static_cast<std::uint16_t>(i);
        // A nullopt record is later written back as an erased item.
        d.record = items[i];
        check.differences.push_back(std::move(d));
    }
}

} // namespace

XLineCheck CheckLineAgainstBackup(CCommPort& port, const std::vector<XBackupDrive>& backup, bool rom,
                                  CProgInterface* progress)
{
    XLineCheck check;
    // The files first, each against its drive: nothing is read from a line
    // whose backup does not fit it.
    std::vector<std::pair<const XBackupDrive*, XBackupValues>> compared;
    for (const XBackupDrive& entry : backup) {
        CBoardInterface* drive = port.GetDrive(entry.slave);
        if (!drive) {
            // A backup slave with no drive, or with a drive of another model, is reported as a
            // difference and compared no further.
            check.differences.push_back(Difference(entry.slave, LineDiffKind::Drive, "drive", "none", entry.model));
            continue;
        }
        if (::strcasecmp(entry.model.c_str(), drive->GetModelName()) != 0) {
            check.differences.push_back(
                Difference(entry.slave, LineDiffKind::Model, "model", drive->GetModelName(), entry.model));
            continue;
        }
        // A firmware difference is only a note, never a difference row.
        if (!entry.firmware.empty() && entry.firmware != Firmware(*drive))
            check.notes.push_back("slave " + std::to_string(entry.slave) + ": firmware " + Firmware(*drive) +
                                  " on the drive, " + entry.firmware + " in the backup");
        XBackupValues values;
        const auto fail = [&](const std::string& path) {
            check.failures.push_back("slave " + std::to_string(entry.slave) + ": " + path + ": " +
                                     drive->GetFileProblem());
        };
        // A file the drive cannot read becomes a failure carrying the drive's own problem text.
        if (!drive->ReadParameterFile(entry.files.parameters, values.values)) {
            fail(entry.files.parameters);
            continue;
        }
        if (!entry.files.ioMap.empty() && !drive->ReadIOMapFile(entry.files.ioMap, values.pins)) {
            fail(entry.files.ioMap);
            continue;
        }
        if (!entry.files.posTable.empty() && !drive->ReadPosTableFile(entry.files.posTable, values.items)) {
            fail(entry.files.posTable);
            continue;
        }
        compared.emplace_back(&entry, std::move(values));
    }
    // Drives on the line that the backup does not list appear with "none" on the backup side.
    for (unsigned s = 0; s < CCommPort::kMaxDrives; ++s) {
        const auto slave = static_cast<std::uint8_t>(s);
        const CBoardInterface* drive = port.GetDrive(slave);
        bool inBackup = false;
        for (const XBackupDrive& entry : backup)
            inBackup = inBackup || entry.slave == slave;
        if (drive && !inBackup)
            check.differences.push_back(Difference(slave, LineDiffKind::Drive, "drive", drive->GetModelName(), "none"));
    }
    // Any file failure ends the check here, before anything is read from a drive, and the rows
    // found so far are returned with it.
    if (!check.failures.empty())
        return check;

    if (progress) {
        // The bar counts only the drives whose files were read.
        progress->SetBarRange(0, static_cast<int>(compared.size()));
        progress->SetBarStep(1);
        progress->SetBarPosition(0);
    }
    for (const auto& [entry, values] : compared) {
        // Cancel is checked before each drive, and the drives already done keep their rows.
        if (progress && progress->IsCancelled()) {
            check.failures.push_back("cancelled");
            break;
        }
        if (progress)
            progress->SetText("Slave " + std::to_string(entry->slave));
        // The drive is looked up again because it may have gone since the first pass.
        CBoardInterface* drive = port.GetDrive(entry->slave);
        if (!drive) {
            check.failures.push_back("slave " + std::to_string(entry->slave) + ": the drive was lost");
            continue;
        }
        std::string problem;
        if (!ReadDriveSettings(*drive, entry->files, problem)) {
            check.failures.push_back("slave " + std::to_string(entry->slave) + ": " + problem);
            continue;
        }
        std::vector<std::int32_t> romValues;
        if (rom) {
            // ROM parameters are read one by one; the first failure drops this drive with the
            // drive's failure cause, and the check moves on to the next drive.
            for (std::uint32_t p = 0; p < drive->GetParameterCount(); ++p) {
                std::int32_t value = 0;
                if (!drive->GetROMParameter(p, value)) {
                    problem = DriveFailureCause(*drive, "the ROM parameters could not be read");
                    break;
                }
                romValues.push_back(value);
            }
            if (!problem.empty()) {
                check.failures.push_back("slave " + std::to_string(entry->slave) + ": " + problem);
                continue;
            }
        }
        CompareParameters(*drive, values.values, rom ? &romValues : nullptr, check);
        ComparePins(*drive, values.pins, check);
        CompareTable(*drive, values.items, check);
        Advance(progress);
    }
    return check;
}

std::string FormatLineCheckCsv(const std::vector<XLineDifference>& differences)
{
    // Rows end in CRLF; text fields go through CsvField, and the slave number is written bare.
    std::string csv = "Slave,What,On the drive,In the backup,Name\r\n";
    for (const XLineDifference& d : differences)
        csv += std::to_string(d.slave) + "," + CsvField(d.what) + "," + CsvField(d.onDrive) + "," +
               CsvField(d.inBackup) + "," + CsvField(d.name) + "\r\n";
    return csv;
}

XCheckedWriteReport WriteLineDifferences(CCommPort& port, const std::vector<XLineDifference>& chosen,
                                         CProgInterface* progress)
{
    XCheckedWriteReport report;
    // Slaves are handled in order, and a cancel stops the loop before the next slave.
    for (unsigned s = 0; s < CCommPort::kMaxDrives && !report.cancelled; ++s) {
        const auto slave = static_cast<std::uint8_t>(s);
        std::vector<XParamWrite> params;
        std::vector<const XLineDifference*> others;
        for (const XLineDifference& d : chosen) {
            // Rows not marked writable are skipped; parameter rows are gathered for one write, and
            // pins and items keep their order.
            if (d.slave != slave || !d.writable)
                continue;
            if (d.kind == LineDiffKind::Parameter)
                params.push_back(d.param);
            else
                others.push_back(&d);
        }
        if (params.empty() && others.empty())
            continue;
        const std::string prefix = "slave " + std::to_string(s) + ": ";
        CBoardInterface* drive = port.GetDrive(slave);
        if (!drive) {
            report.failures.push_back(prefix + "the drive was lost");
            continue;
        }
        if (!params.empty()) {
            // Parameters go first, as one checked write whose failures get the slave prefix.
            const XCheckedWriteReport written = WriteParametersChecked(*drive, params, progress);
            for (const std::string& f : written.failures)
                report.failures.push_back(prefix + f);
            report.cancelled = report.cancelled || written.cancelled;
        }
        bool pins = false, items = false;
        for (const XLineDifference* d : others) {
            // A cancel seen here is stored in report.cancelled by the assignment inside the test,
            // which stops this slave's writes and the outer loop.
            if (report.cancelled || (progress && progress->IsCancelled() && (report.cancelled = true)))
                break;
            bool ok = false;
            std::string what;
            if (d->kind == LineDiffKind::Pin) {
                const XPinFileSetting& p = d->pin;
                pins = true;
                what = std::string(p.output ? "output" : "input") + " pin " + std::to_string(p.pin);
                if (p.fixed)
                    ok = p.output ? drive->SetOutputPinLevel(p.pin, p.level) : drive->SetInputPinLevel(p.pin, p.level);
                else
                    ok = p.output ? drive->AssignOutputLogicLevel(p.pin, p.logic, p.level)
                                  : drive->AssignInputLogicLevel(p.pin, p.logic, p.level);
            } else {
                items = true;
                what = "table item " + std::to_string(d->item);
                // A row without a record writes an erased item.
                ok = drive->PosTableWriteItem(d->item, d->record.value_or(PosTableItem::Erased()), false);
            }
            // The first refused write stops the remaining pins and items of this slave.
            if (!ok) {
                report.failures.push_back(prefix + DriveFailureCause(*drive, what + " was not written"));
                break;
            }
        }
        // A drive may answer success and keep its old value: read back.
        XDriveFiles kinds;
        // Only the kinds written get a non-empty entry, as a marker rather than a path; the
        // parameters entry stays empty, since their check lies with WriteParametersChecked.
        kinds.ioMap = pins ? "map" : "";
        kinds.posTable = items ? "table" : "";
        std::string problem;
        if ((pins || items) && !ReadDriveSettings(*drive, kinds, problem)) {
            report.failures.push_back(prefix + problem);
            continue;
        }
        XLineCheck after;
        // Each pin or item is compared again. A row added since before means the drive did not
        // keep the value, and it is reported as a failure.
        for (const XLineDifference* d : others) {
            const std::size_t before = after.differences.size();
            if (d->kind == LineDiffKind::Pin)
                ComparePins(*drive, {d->pin}, after);
            else {
                const PosTableItem* held = drive->GetPosTableItem(d->item);
                const PosTableItem* want = d->record ? &*d->record : nullptr;
                if (!SameItem(held, want))
                    after.differences.push_back(*d);
            }
            if (after.differences.size() != before)
                report.failures.push_back(prefix + d->what + " does not hold what was written");
        }
    }
    return report;
}

} // namespace tavo
