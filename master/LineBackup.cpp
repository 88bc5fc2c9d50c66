/*
 * Writes the settings of every drive on a port into one backup folder, reads such a folder back
 * with its files checked, judges it against the line and restores it. A backup is built in a
 * hidden folder beside the target and filled drive by drive through SaveDriveSettings. The index
 * is written last, and only then is the folder swapped into the target name, so a failure leaves
 * the old folder as it was. Restoring takes three calls in order: ReadLineBackup fills the drive
 * list, PlanLineRestore sets each verdict, and RunLineRestore writes only the Ready ones.
 * DescribeRestoreProgress then turns verdicts and outcomes into one line per drive.
 */
#include "master/LineBackup.h"

#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "models/DriveFileRead.h"
#include "models/ModelFileHeader.h"
#include "models/ProgInterface.h"
#include "platform/Profile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavo {

namespace {

// The index's Line section lists the saved slaves under Drives, as in "1,3"; an index without that
// key is read as no backup at all.
constexpr const char* kLineSection = "Line";
constexpr const char* kDrivesKey = "Drives";

// Slave 3 gives the section "Drive3", without the zero padding the file names use.
std::string DriveSection(std::uint8_t slave)
{
    return "Drive" + std::to_string(slave);
}

// A slash is added only when the folder lacks one: "/x/" and "/x" with "a" both give "/x/a".
std::string JoinPath(const std::string& dir, const std::string& name)
{
    return !dir.empty() && dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Slave 3 gives "slave03", the stem form IsBackupFileName recognises.
std::string FileStem(std::uint8_t slave)
{
    char stem[16];
    std::snprintf(stem, sizeof stem, "slave%02u", static_cast<unsigned>(slave));
    return stem;
}

// Major 2 and minor 7 give "2.7", the text the index keeps and the line check later compares as
// text.
std::string FirmwareText(const CBoardInterface& drive)
{
    const XFirmwareVersion& v = drive.GetFirmwareVersion();
    return std::to_string(v.major) + "." + std::to_string(v.minor);
}

// An index names files beside it, never a path elsewhere.
bool IsPlainName(const std::string& name)
{
    // Refusing ".", ".." and any slash keeps JoinPath(dir, name) inside dir, so no index entry can
    // reach a file outside the backup folder.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Models match regardless of case, so "abc" and "ABC" count as the same model.
bool SameModel(const std::string& a, const std::string& b)
{
    return ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

void StartBar(CProgInterface* progress, int upper)
{
    // Without a progress object nothing is shown; otherwise the bar runs from 0 to upper, and
    // BackupLine advances it once per saved drive.
    if (!progress)
        return;
    progress->SetBarRange(0, upper);
    progress->SetBarStep(1);
    progress->SetBarPosition(0);
}

// The names a backup folder holds: its index and slaveNN.fpt/.fit/.txt.
bool IsBackupFileName(const std::string& name)
{
    // This test decides both which existing folders BackupLine may replace and which files
    // RemoveBackupFolder may delete.
    if (name == kBackupIndexName)
        return true;
    // Exactly 11 characters: "slave", two digits and a four-character extension, as in
    // "slave07.fit"; any other length or shape is no backup file.
    if (name.size() != 11 || name.compare(0, 5, "slave") != 0 || !std::isdigit(static_cast<unsigned char>(name[5])) ||
        !std::isdigit(static_cast<unsigned char>(name[6])))
        return false;
    const std::string ext = name.substr(7);
    return ext == ".fpt" || ext == ".fit" || ext == ".txt";
}

// The entries of a folder other than "." and ".."; false when it cannot be read.
bool ListFolder(const std::string& dir, std::vector<std::string>& names)
{
    // The list is cleared first, so it is empty when the folder cannot be opened; names come in
    // readdir's order.
    names.clear();
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return false;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(d);
    return true;
}

// Removes a folder that holds only backup files (leaves anything else).
void RemoveBackupFolder(const std::string& dir)
{
    // Only recognised backup files are unlinked, and errors are ignored; rmdir then fails on a
    // folder that still holds anything else, which stays in place.
    std::vector<std::string> names;
    if (ListFolder(dir, names))
        for (const std::string& name : names)
            if (IsBackupFileName(name))
                ::unlink(JoinPath(dir, name).c_str());
    ::rmdir(dir.c_str());
}

void SyncFolder(const std::string& dir)
{
    // Syncing the directory itself makes the entries created or renamed in it reach the disk; a
    // folder that cannot be opened is skipped without error.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

XBackupIdentity NewIdentity()
{
    // The id is 16 hex digits from two random draws, and the time is UTC to the second. Both go
    // into the index and, through SaveDriveSettings, into each file, where ReadLineBackup later
    // compares them.
    std::random_device random;
    char id[17];
    std::snprintf(id, sizeof id, "%08x%08x", random(), random());
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char time[32];
    std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return {id, time};
}

// "1,2,3" into slave numbers; false with the item that is none.
bool ParseSlaveList(const std::string& list, std::vector<std::uint8_t>& slaves, std::string& bad)
{
    // The output is cleared first; on failure it holds the slaves parsed before the bad item.
    slaves.clear();
    std::size_t start = 0;
    // The test is <= so that a text ending in a comma yields a final empty item and fails; an
    // empty text fails the same way. "1,2,3" gives "1", "2" and "3", and after the last item start
    // becomes size + 1 and the loop ends.
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, comma - start);
        start = comma + 1;
        char* end = nullptr;
        const unsigned long slave = std::strtoul(item.c_str(), &end, 10);
        // On its own, strtoul would accept " 1" or "+1". Requiring a leading digit and nothing
        // after the number refuses them, as slaves at or above kMaxDrives are refused, and bad
        // then holds the item.
        if (item.empty() || !std::isdigit(static_cast<unsigned char>(item[0])) || *end != '\0' ||
            slave >= CCommPort::kMaxDrives) {
            bad = item;
            return false;
        }
        slaves.push_back(static_cast<std::uint8_t>(slave));
    }
    return true;
}

// Puts the new folder in the place of `target`; the old one, when there was
// one, ends at `fresh` (to be removed).
bool PutInPlace(const std::string& fresh, const std::string& target, bool exists, std::string& problem)
{
    // With no folder at the target, a plain rename is enough, and it happens in one step within
    // the parent.
    if (!exists) {
        if (::rename(fresh.c_str(), target.c_str()) == 0)
            return true;
        problem = "cannot rename " + fresh + " to " + target + ": " + std::strerror(errno);
        return false;
    }
    // With an old folder present, RENAME_EXCHANGE swaps both names in one step, so the target is
    // never missing and the old backup ends up under fresh.
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0)
        return true;
    // A file system without the exchange: the old folder steps aside first.
    const std::string aside = fresh + ".old";
    // The old folder moves to fresh + ".old". If the new folder then cannot take the name, the old
    // one is moved back, so the target still holds the old backup.
    if (::rename(target.c_str(), aside.c_str()) != 0) {
        problem = "cannot move the old backup " + target + " aside: " + std::strerror(errno);
        return false;
    }
    if (::rename(fresh.c_str(), target.c_str()) != 0) {
        problem = "cannot rename " + fresh + " to " + target + ": " + std::strerror(errno);
        (void)::rename(aside.c_str(), target.c_str());
        return false;
    }
    (void)::rename(aside.c_str(), fresh.c_str());
    return true;
}

} // namespace

bool BackupLine(CCommPort& port, const std::string& dir, CProgInterface* progress, std::string& problem,
                std::vector<XBackupDrive>* saved)
{
    // Trailing slashes are dropped but "/" stays. "/data/bk/" gives parent "/data" and name "bk";
    // "bk" alone has parent "."; "/bk" has parent "/".
    std::string target = dir;
    while (target.size() > 1 && target.back() == '/')
        target.pop_back();
    const std::size_t slash = target.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // A target of "/" leaves an empty name and is refused, as are "." and "..".
    if (name.empty() || name == "." || name == "..") {
        problem = dir + ": not a folder name a backup can take";
        return false;
    }
    // A link to a folder: the backup replaces the folder it names.
    struct stat st {};
    // lstat sees the link itself. realpath resolves it and the call repeats on the resolved
    // folder, so the link is kept and the folder it names is replaced. realpath fails for a link
    // to nothing.
    if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(target.c_str(), resolved)) {
            problem = target + " is a link to nothing a backup can replace";
            return false;
        }
        return BackupLine(port, resolved, progress, problem, saved);
    }
    // What stands at the name is replaced only when it is a backup or nothing.
    const bool exists = ::lstat(target.c_str(), &st) == 0;
    // An empty folder passes. A target that is not a folder, or any entry that is not a backup
    // file name, refuses the backup before anything is written.
    if (exists) {
        std::vector<std::string> names;
        if (!S_ISDIR(st.st_mode) || !ListFolder(target, names)) {
            problem = target + " exists and is not a folder a backup can replace";
            return false;
        }
        for (const std::string& n : names)
            if (!IsBackupFileName(n)) {
                problem = target + " holds " + n + ", which is no file of a backup: choose a new or empty folder";
                return false;
            }
    }
    // A fresh name beside it, made as any new folder is (the umask applies).
    std::string fresh;
    // The hidden ".name.new-xxxxxxxx" folder sits in the same parent, so the final rename never
    // crosses file systems. A taken name (EEXIST) draws a new suffix, at most 100 times; any other
    // mkdir error stops at once, and its errno feeds the message.
    std::random_device random;
    for (int attempt = 0; attempt < 100 && fresh.empty(); ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".new-%08x", random());
        const std::string candidate = JoinPath(parent, "." + name + suffix);
        if (::mkdir(candidate.c_str(), 0777) == 0)
            fresh = candidate;
        else if (errno != EEXIST)
            break;
    }
    if (fresh.empty()) {
        problem = "cannot create a folder in " + parent + ": " + std::strerror(errno);
        return false;
    }
    // A failed chmod is ignored, leaving the umask permissions.
    if (exists)
        (void)::chmod(fresh.c_str(), st.st_mode & 07777); // the replaced folder's permissions
    // Every failure from here on removes the temporary folder and returns false, so the target
    // stays untouched.
    const auto abandon = [&](const std::string& why) {
        problem = why;
        RemoveBackupFolder(fresh);
        return false;
    };

    const XBackupIdentity identity = NewIdentity();
    CProfile index;
    std::string slaves;
    std::vector<XBackupDrive> drives;
    // The bar counts the drives present, while the loop walks every slave number and skips the
    // empty ones.
    StartBar(progress, port.GetDriveCount());
    for (unsigned s = 0; s < CCommPort::kMaxDrives; ++s) {
        CBoardInterface* drive = port.GetDrive(static_cast<std::uint8_t>(s));
        if (!drive)
            continue;
        XBackupDrive entry;
        entry.slave = static_cast<std::uint8_t>(s);
        entry.model = drive->GetModelName();
        entry.firmware = FirmwareText(*drive);
        const std::string stem = FileStem(entry.slave);
        const std::string section = DriveSection(entry.slave);
        index.SetInt(section, "Slave", s);
        index.SetString(section, "Model", entry.model);
        index.SetInt(section, "ModelCode", drive->GetModelCode());
        index.SetString(section, "Firmware", entry.firmware);
        index.SetString(section, "Parameters", stem + ".fpt");
        index.SetString(section, "IOMap", stem + ".fit");
        XDriveFiles files;
        // The files are written into the temporary folder, but the entry handed back through saved
        // names them at the target, where they lie once the swap succeeds.
        files.parameters = JoinPath(fresh, stem + ".fpt");
        files.ioMap = JoinPath(fresh, stem + ".fit");
        entry.files.parameters = JoinPath(target, stem + ".fpt");
        entry.files.ioMap = JoinPath(target, stem + ".fit");
        // A position table file is written and indexed only for a drive that has a table; a
        // missing PosTable key then reads back as no table.
        if (drive->GetPosTableCount() > 0) {
            index.SetString(section, "PosTable", stem + ".txt");
            files.posTable = JoinPath(fresh, stem + ".txt");
            entry.files.posTable = JoinPath(target, stem + ".txt");
        }
        if (progress)
            progress->SetText("Slave " + std::to_string(s));
        std::string why;
        // Passing the identity stamps each file with this backup's id, so a file from another
        // backup is caught later.
        if (!SaveDriveSettings(*drive, files, why, &identity))
            return abandon("slave " + std::to_string(s) + ": " + why);
        // Slaves 1 and 3 give "1,3", the list ParseSlaveList reads back.
        slaves += (slaves.empty() ? "" : ",") + std::to_string(s);
        drives.push_back(std::move(entry));
        if (progress)
            progress->Advance();
    }
    // A port with no drive produces no folder at all.
    if (drives.empty())
        return abandon("no drive on the line");
    index.SetString(kLineSection, kDrivesKey, slaves);
    index.SetInt(kLineSection, "Port", port.GetPortNo());
    index.SetString(kLineSection, kBackupIdKey, identity.id);
    index.SetString(kLineSection, kBackupTimeKey, identity.time);
    const std::string indexPath = JoinPath(fresh, kBackupIndexName);
    // The message names the index at the target, where the user looks, not the hidden path.
    if (!index.Save(indexPath))
        return abandon(JoinPath(target, kBackupIndexName) + ": " + index.LastError());
    // The new folder's entries are synced before the swap, so the name never points at a folder
    // whose entries are not yet on disk.
    SyncFolder(fresh);
    std::string why;
    if (!PutInPlace(fresh, target, exists, why))
        return abandon(why);
    if (exists)
        RemoveBackupFolder(fresh); // the older backup, now under the temporary name
    // Syncing the parent makes the rename itself durable.
    SyncFolder(parent);
    // saved is filled only on success, and it holds the target paths.
    if (saved)
        *saved = std::move(drives);
    return true;
}

bool ReadBackupSlaves(const std::string& dir, std::vector<std::uint8_t>& slaves)
{
    slaves.clear();
    CProfile index;
    // Only the Drives list is read; sections and files are not checked here.
    if (!index.Load(JoinPath(dir, kBackupIndexName)) || !index.HasKey(kLineSection, kDrivesKey))
        return false;
    std::string bad;
    return ParseSlaveList(index.GetString(kLineSection, kDrivesKey, ""), slaves, bad);
}

bool ReadLineBackup(const std::string& dir, std::vector<XBackupDrive>& drives, std::string& problem,
                    std::string* warning)
{
    // Both outputs are cleared first, so a failed call leaves no stale drives or warning.
    drives.clear();
    if (warning)
        warning->clear();
    const std::string indexPath = JoinPath(dir, kBackupIndexName);
    CProfile index;
    if (!index.Load(indexPath) || !index.HasKey(kLineSection, kDrivesKey)) {
        // The profile's own error, when it has one, is added in brackets.
        problem = indexPath + ": no backup index" + (index.LastError().empty() ? "" : " (" + index.LastError() + ")");
        return false;
    }
    std::vector<std::uint8_t> slaves;
    std::string bad;
    if (!ParseSlaveList(index.GetString(kLineSection, kDrivesKey, ""), slaves, bad)) {
        problem = indexPath + ": '" + bad + "' is no slave number";
        return false;
    }
    for (const std::uint8_t slave : slaves) {
        const std::string section = DriveSection(slave);
        XBackupDrive entry;
        entry.slave = slave;
        entry.model = index.GetString(section, "Model", "");
        entry.firmware = index.GetString(section, "Firmware", "");
        const std::string params = index.GetString(section, "Parameters", "");
        const std::string ioMap = index.GetString(section, "IOMap", "");
        const std::string table = index.GetString(section, "PosTable", "");
        // Each named file must be a plain name in this folder; an empty name is allowed and means
        // the backup lacks that kind.
        for (const std::string* name : {&params, &ioMap, &table})
            if (!name->empty() && !IsPlainName(*name)) {
                problem = indexPath + ": '" + *name + "' is not a file of this folder";
                return false;
            }
        // Model and parameter file are required; the I/O map and the position table are optional.
        if (entry.model.empty() || params.empty()) {
            problem = indexPath + ": section " + section + " names no model or parameter file";
            return false;
        }
        entry.files.parameters = JoinPath(dir, params);
        // An empty path stands for a missing kind, and every later loop skips it.
        entry.files.ioMap = ioMap.empty() ? std::string() : JoinPath(dir, ioMap);
        entry.files.posTable = table.empty() ? std::string() : JoinPath(dir, table);
        drives.push_back(std::move(entry));
    }

    // Every file is there, whole, and of the backup the index describes.
    const std::string id = index.GetString(kLineSection, kBackupIdKey, "");
    for (const XBackupDrive& entry : drives)
        for (const std::string* path : {&entry.files.parameters, &entry.files.ioMap, &entry.files.posTable}) {
            if (path->empty())
                continue;
            XDriveFileText file;
            // ReadDriveFileText returns a problem for a file that is missing or not whole, and the
            // first such problem ends the read.
            if (auto p = ReadDriveFileText(*path, file)) {
                problem = *path + ": " + p->Describe() + " (the backup is not whole)";
                return false;
            }
            // Ids must match exactly, so a file with an id fails under an index without one, and
            // the reverse also fails. Only when both are empty does the check pass, with the
            // warning below.
            if (file.backupId != id) {
                problem = *path +
                          (file.backupId.empty() ? std::string(" carries no backup id")
                                                 : " belongs to backup " + file.backupId) +
                          (id.empty() ? std::string(", the index none") : ", the index to backup " + id) +
                          ": the folder mixes two backups";
                return false;
            }
        }
    if (id.empty() && warning)
        *warning = dir + " is a backup from before backups carried an id: that its files belong together "
                         "cannot be checked";
    return true;
}

void PlanLineRestore(CCommPort& port, std::vector<XBackupDrive>& drives)
{
    for (XBackupDrive& entry : drives) {
        // Each call clears the problem and recomputes the verdict, so the plan can be redone after
        // the line changes.
        entry.problem.clear();
        CBoardInterface* drive = port.GetDrive(entry.slave);
        if (!drive) {
            entry.verdict = RestoreVerdict::NoDrive;
            entry.problem = "no drive on slave " + std::to_string(entry.slave);
            continue;
        }
        const std::string model = drive->GetModelName();
        // Presetting ModelMismatch means each continue below keeps it. That covers a file header
        // naming another model and a table file for a drive that has no table.
        entry.verdict = RestoreVerdict::ModelMismatch;
        if (!SameModel(entry.model, model)) {
            entry.problem = "the backup is of a " + entry.model + ", slave " + std::to_string(entry.slave) +
                            " is a " + model;
            continue;
        }
        bool mismatch = false;
        for (const std::string* path : {&entry.files.parameters, &entry.files.ioMap, &entry.files.posTable}) {
            if (path->empty())
                continue;
            // A header that names no model is not held against the file.
            const std::string named = ReadModelHeader(*path);
            if (!named.empty() && !SameModel(named, model)) {
                entry.problem = *path + " is for a " + named + ", slave " + std::to_string(entry.slave) + " is a " +
                                model;
                mismatch = true;
                break;
            }
        }
        if (mismatch)
            continue;
        if (!entry.files.posTable.empty() && drive->GetPosTableCount() == 0) {
            entry.problem = "slave " + std::to_string(entry.slave) + " has no position table";
            continue;
        }
        // DamagedFile is preset for the same reason: a failed CheckDriveSettings keeps it along
        // with its problem text, and only a drive that passes every step becomes Ready.
        entry.verdict = RestoreVerdict::DamagedFile;
        if (!CheckDriveSettings(*drive, entry.files, entry.problem))
            continue;
        entry.verdict = RestoreVerdict::Ready;
    }
}

std::vector<XRestoreOutcome> RunLineRestore(CCommPort& port, const std::vector<XBackupDrive>& drives, bool saveToRom,
                                            CProgInterface* progress)
{
    std::vector<XRestoreOutcome> outcomes;
    for (const XBackupDrive& entry : drives) {
        // Drives that are not Ready get no outcome, which DescribeRestoreProgress reports as
        // refused.
        if (entry.verdict != RestoreVerdict::Ready)
            continue;
        XRestoreOutcome outcome;
        outcome.slave = entry.slave;
        CBoardInterface* drive = port.GetDrive(entry.slave);
        // A drive gone since planning gets an outcome carrying the failure, and the run moves on
        // to the next drive.
        if (!drive) {
            outcome.report.failures.push_back("no drive on slave " + std::to_string(entry.slave));
            outcomes.push_back(std::move(outcome));
            continue;
        }
        if (progress)
            progress->SetText("Slave " + std::to_string(entry.slave));
        outcome.report = RestoreDriveSettings(*drive, entry.files, progress, &outcome.parts);
        // A cancelled restore is recorded and ends the run, so later drives get no outcome.
        if (outcome.report.cancelled) {
            outcomes.push_back(std::move(outcome));
            break;
        }
        // ROM is written only after a restore whose report is Ok. The table is stored only when
        // the backup has one, and only after the parameters were stored, since && stops at the
        // first false.
        if (saveToRom && outcome.report.Ok()) {
            outcome.savedToRom = drive->SaveAllParameters() &&
                                 (entry.files.posTable.empty() || drive->PosTableWriteROM());
            if (!outcome.savedToRom)
                outcome.report.failures.push_back(DriveFailureCause(*drive, "saving to ROM failed"));
        }
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

std::vector<std::string> DescribeRestoreProgress(const std::vector<XBackupDrive>& drives,
                                                 const std::vector<XRestoreOutcome>& outcomes)
{
    std::vector<std::string> lines;
    for (const XBackupDrive& entry : drives) {
        const std::string slave = "slave " + std::to_string(entry.slave) + ": ";
        // A drive not judged Ready was never written by RunLineRestore.
        if (entry.verdict != RestoreVerdict::Ready) {
            lines.push_back(slave + "nothing written (refused)");
            continue;
        }
        const XRestoreOutcome* outcome = nullptr;
        // The last outcome for the slave wins; having none means the run stopped before it, as
        // after a cancel.
        for (const XRestoreOutcome& o : outcomes)
            if (o.slave == entry.slave)
                outcome = &o;
        if (!outcome) {
            lines.push_back(slave + "nothing written (not reached)");
            continue;
        }
        std::string written, partly, untouched;
        const auto add = [](std::string& list, const char* part) {
            list += (list.empty() ? "" : ", ") + std::string(part);
        };
        // Each kind the backup holds goes into one of three lists by its state; a state other than
        // Written or Partly counts as not written.
        const auto sort = [&](bool present, PartState state, const char* part) {
            if (present)
                add(state == PartState::Written ? written : state == PartState::Partly ? partly : untouched, part);
        };
        sort(!entry.files.parameters.empty(), outcome->parts.parameters, "parameters");
        sort(!entry.files.ioMap.empty(), outcome->parts.ioMap, "I/O map");
        sort(!entry.files.posTable.empty(), outcome->parts.posTable, "position table");
        std::string line;
        // Empty lists are left out, so a drive whose parameters were written whole and nothing
        // else gives only "written: parameters".
        for (const auto& [list, label] :
             {std::pair{&written, "written: "}, {&partly, "partly written: "}, {&untouched, "not written: "}})
            if (!list->empty())
                line += (line.empty() ? "" : "; ") + std::string(label) + *list;
        if (outcome->savedToRom)
            line += "; saved to ROM";
        lines.push_back(slave + line);
    }
    return lines;
}

} // namespace tavo
