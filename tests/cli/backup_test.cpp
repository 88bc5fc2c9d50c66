// tavoctl param diff, backup and restore against simulated lines.
#include "platform/Profile.h"
#include "sim/SimLine.h"
#include "support/LogDir.h"
#include "support/Process.h"
#include "support/PtyLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

using namespace tavo;
using namespace tavo::sim;
using namespace tavo::test;

namespace {

constexpr unsigned kCom = 17;
constexpr unsigned kFreshCom = 18;

enum class Memory { Ram, RamWithoutMap, Rom };

// What a drive holds in RAM (in ROM: parameters and table), as text, so that
// two drives compare in one line and a difference shows.
std::string Snapshot(CSimLine& line, std::uint8_t slave, Memory memory = Memory::Ram)
{
    // rom selects the ROM getters for parameters and table items; the IO map is added only in Ram
    // mode, so a RamWithoutMap snapshot and a Rom snapshot hold the same kinds of entries and can
    // be compared.
    const bool rom = memory == Memory::Rom;
    std::string text;
    EXPECT_TRUE(line.WithDrive(slave, [&](CSimDrive& d) {
        for (std::uint32_t p = 0; p < d.Params().Count(); ++p)
            text += "P" + std::to_string(p) + "=" + std::to_string(rom ? d.Params().GetRom(p) : d.Params().Get(p)) + " ";
        if (memory == Memory::Ram)
            for (std::uint32_t i = 0; i < d.IoMap().PinCount(); ++i)
                if (auto pin = d.IoMap().Get(i))
                    text += "IO" + std::to_string(i) + "=" + std::to_string(pin->mask) + "/" +
                            std::to_string(pin->level) + " ";
        for (std::uint16_t i = 0; i < d.PosTable().Count(); ++i) {
            const PosRecord& raw = rom ? d.PosTable().ReadRom(i) : d.PosTable().Read(i);
            // An item whose every byte is 0xFF counts as empty and is left out, so only written
            // items appear in the text.
            if (std::all_of(raw.begin(), raw.end(), [](std::uint8_t b) { return b == 0xFF; }))
                continue; // an empty item
            // The fields of the item; the record's unused tail is not one.
            const PosRecord r = SimPosItem::From(raw).ToRecord();
            // Each item gives "T<index>=" and then its field bytes, each followed by a comma, so
            // two drives compare only by the fields and not by the record's tail.
            text += "T" + std::to_string(i) + "=";
            for (std::uint8_t b : r)
                text += std::to_string(b) + ",";
        }
    }));
    // The text reads like "P0=... P1=... IO9=.../1 T5=3,...,", a form that EXPECT_EQ and EXPECT_NE
    // can report in full when drives differ.
    return text;
}

// Settings away from the shipped defaults on every drive of the line.
void ChangeSettings(CSimLine& line)
{
    // One parameter write: the slave it goes to, the parameter number and the value, each checked
    // to return 0.
    struct Change {
        std::uint8_t slave;
        std::uint32_t param;
        std::int32_t value;
    };
    // Four writes on three drives; slave 1 gets two of them (12 = -5000 and 22 = 777), which the
    // diff and check tests later expect as the backup's values.
    for (const Change& c : {Change{1, 12, -5000}, Change{1, 22, 777}, Change{2, 1, 12345}, Change{3, 13, -42}})
        EXPECT_TRUE(line.WithDrive(c.slave, [&](CSimDrive& d) { EXPECT_EQ(d.SetParameter(c.param, c.value), 0); }));
    EXPECT_TRUE(line.WithDrive(1, [](CSimDrive& d) {
        SimPosItem item;
        item.command = 3;
        item.highSpeed = 100000;
        item.position = -123456;
        // Table item 5 of slave 1 gets command 3, high speed 100000 and position -123456; line
        // check later shows these as "3,-123456,0,100000," on the backup side.
        d.PosTable().Write(5, item.ToRecord());
        // Input pin 9 carries logic 20.
        EXPECT_EQ(d.SetIoMap(9, LogicMask(20), 1), 0);
    }));
}

// Each test starts with three started drives on kCom, already moved off their defaults by
// ChangeSettings, and with a backup path inside a temporary folder that does not yet exist.
class TavoctlBackup : public ::testing::Test {
protected:
    void SetUp() override
    {
        UsePrivatePortsDir();
        line.AddDrive(1, 30);
        line.AddDrive(2, 20);
        line.AddDrive(3, 1);
        // ASSERT here ends the test before ChangeSettings if the simulated line cannot start.
        ASSERT_TRUE(line.Start());
        ChangeSettings(line);
        // Only a path is made here; the folder itself comes from tavoctl, which lets a test check
        // that a failed backup leaves nothing at it.
        backup = dir.Path() + "line";
    }

    // args is taken by value, so the "-p <com>" prefix goes on a copy: Run(17, {"backup", x}) runs
    // tavoctl -p 17 backup x.
    static ProcessResult Run(unsigned com, std::vector<std::string> args)
    {
        args.insert(args.begin(), {"-p", std::to_string(com)});
        return RunProgram("tavoctl", args);
    }

    CSimLine line{SimLineConfig{kCom}};
    CTempDir dir;
    std::string backup;
};

} // namespace

TEST_F(TavoctlBackup, ALineBackedUpAndRestoredIntoAFreshLineHoldsTheSameSettings)
{
    // A backup of the whole line on kCom; its stdout lists each drive as slave, model and
    // firmware, separated by tabs.
    auto saved = Run(kCom, {"backup", backup});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(saved.out, "1\tTavo-SERVO Vima-Q-ALL\t7.0\n2\tTavo-STEP Vima-Q-ST\t6.1\n3\tTavo-SERVO Vima-Q-ST\t6.3\n");
    const std::string index = backup + "/index.ini";
    // index.ini holds a [DriveN] section per drive with Model and Firmware, read here through the
    // profile helpers.
    EXPECT_EQ(ReadProfileString(index, "Drive2", "Model", ""), "Tavo-STEP Vima-Q-ST");
    EXPECT_EQ(ReadProfileString(index, "Drive1", "Firmware", ""), "7.0");

    // A second line of identically added drives on its own port, still at the shipped defaults.
    CSimLine fresh{SimLineConfig{kFreshCom}};
    fresh.AddDrive(1, 30);
    fresh.AddDrive(2, 20);
    fresh.AddDrive(3, 1);
    ASSERT_TRUE(fresh.Start());
    // Without this check, a fixture that changed nothing would let the equality after the restore
    // pass vacuously.
    ASSERT_NE(Snapshot(fresh, 1), Snapshot(line, 1)) << "the fixture must change something";

    auto restored = Run(kFreshCom, {"restore", backup, "--rom"});
    ASSERT_EQ(restored.exitCode, 0) << restored.err;
    for (std::uint8_t slave : {1, 2, 3}) {
        SCOPED_TRACE(int(slave));
        EXPECT_EQ(Snapshot(fresh, slave), Snapshot(line, slave));
        // With --rom the restore also stores parameters and table in ROM, so fresh ROM must equal
        // line RAM; the map is left out on both sides because Rom snapshots hold none.
        EXPECT_EQ(Snapshot(fresh, slave, Memory::Rom), Snapshot(line, slave, Memory::RamWithoutMap)) << "--rom stored it";
    }
}

TEST_F(TavoctlBackup, RestoreRefusesAModelMismatchPerDriveAndReportsAValueThatDidNotTake)
{
    ASSERT_EQ(Run(kCom, {"backup", backup}).exitCode, 0);
    // Slave 3's parameter file edited to name another model.
    const std::string slave3 = backup + "/slave03.fpt";
    // Slave 3's file now names a model other than the one on fresh's slave 3, so the file itself
    // is refused even though the drive in the index matches.
    WriteProfileString(slave3, "Info", "Model", "Tavo-SERVO Vima-Q-ALL");

    CSimLine fresh{SimLineConfig{kFreshCom}};
    fresh.AddDrive(1, 30);
    fresh.AddDrive(2, 1); // the backup holds a STEP drive here
    fresh.AddDrive(3, 1);
    ASSERT_TRUE(fresh.Start());
    // Parameter 22 of slave 1 no longer takes writes, so the 777 from the backup does not stick
    // and tavoctl must report the value the drive holds.
    ASSERT_TRUE(fresh.WithDrive(1, [](CSimDrive& d) { d.SetParameterStuck(22, true); }));
    const std::string before2 = Snapshot(fresh, 2);
    const std::string before3 = Snapshot(fresh, 3);

    auto r = Run(kFreshCom, {"restore", backup});

    // Exit 5 even though slave 1 was restored, because two drives were refused and one value did
    // not take.
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_EQ(r.out, "1\tTavo-SERVO Vima-Q-ALL\tready\n2\tTavo-STEP Vima-Q-ST\trefused, model mismatch\n"
                     "3\tTavo-SERVO Vima-Q-ST\trefused, model mismatch\n");
    EXPECT_NE(r.err.find("slave 2: the backup is of a Tavo-STEP Vima-Q-ST, slave 2 is a Tavo-SERVO Vima-Q-ST"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("slave03.fpt is for a Tavo-SERVO Vima-Q-ALL"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("slave 1: parameter 22: wrote 777, the drive holds 0"), std::string::npos) << r.err;
    // Refused drives must be left exactly as they were, not partly written.
    EXPECT_EQ(Snapshot(fresh, 2), before2) << "nothing was written to a refused drive";
    EXPECT_EQ(Snapshot(fresh, 3), before3);
    std::int32_t p12 = 0;
    // The WithDrive result goes unchecked here; p12 stays 0 if the lambda does not run, which
    // fails the check below anyway.
    fresh.WithDrive(1, [&](CSimDrive& d) { p12 = d.Params().Get(12); });
    EXPECT_EQ(p12, -5000) << "the drive that matches is restored";
}

TEST_F(TavoctlBackup, DiffListsWhatDiffersFromAFileAnotherDriveOrTheDefaults)
{
    const std::string file = dir.Path() + "servo.fpt";
    // The file holds slave 1's parameters as they stood after ChangeSettings, before the three
    // writes below.
    ASSERT_EQ(Run(kCom, {"param", "save-file", file}).exitCode, 0);
    ASSERT_TRUE(line.WithDrive(1, [](CSimDrive& d) {
        EXPECT_EQ(d.SetParameter(12, 100), 0);
        EXPECT_EQ(d.SetParameter(22, 0), 0);
        EXPECT_EQ(d.SetParameter(37, 900), 0);
    }));
    const std::string csv = dir.Path() + "diff.csv";

    auto fromFile = Run(kCom, {"param", "diff", file, "--csv", csv});
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
    // Columns are number, value on the drive, value in the file, default and name; only parameters
    // that differ from the file are listed, e.g. 12 is 100 on the drive against -5000 in the file.
    EXPECT_EQ(fromFile.out, "12\t100\t-5000\t134217727\tS/W Limit Plus Value\n"
                            "22\t0\t777\t0\tOrg Offset\n"
                            "37\t900\t200\t200\tBrake Release Delay\n");
    std::ifstream in(csv);
    std::string header;
    std::getline(in, header);
    // getline strips only '\n', so the trailing '\r' shows that CSV rows end in CRLF.
    EXPECT_EQ(header, "No.,Name,Unit,Slave 1,servo.fpt,Default\r") << "the file's name stands for it";

    auto fromDefaults = Run(kCom, {"param", "diff", "--defaults"});
    ASSERT_EQ(fromDefaults.exitCode, 0) << fromDefaults.err;
    // Parameter 22 is absent here because its drive value 0 equals its default 0, while 12 (100
    // against 134217727) and 37 (900 against 200) differ.
    EXPECT_EQ(fromDefaults.out, "12\t100\t134217727\t134217727\tS/W Limit Plus Value\n"
                                "37\t900\t200\t200\tBrake Release Delay\n");

    auto otherModel = Run(kCom, {"-s", "1", "param", "diff", "--slave", "2"});
    // Comparing slave 1 with slave 2 is refused with exit 5 because the models differ.
    EXPECT_EQ(otherModel.exitCode, 5);
    EXPECT_NE(otherModel.err.find("slave 2 is a Tavo-STEP Vima-Q-ST, not a Tavo-SERVO Vima-Q-ALL"), std::string::npos)
        << otherModel.err;
    // Exit 2 for a diff with no source, and for a slave number that is not a number.
    EXPECT_EQ(Run(kCom, {"param", "diff"}).exitCode, 2);
    EXPECT_EQ(Run(kCom, {"param", "diff", "--slave", "x"}).exitCode, 2);
}

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string TextOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const std::string& path, const std::string& text)
{
    // Binary mode writes the text without newline translation, and trunc replaces whatever the
    // file held.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The folders beside `dir` whose names start with `prefix` (a backup's temporary folder).
std::vector<std::string> Leftovers(const std::string& parent, const std::string& prefix)
{
    std::vector<std::string> found;
    // rfind(prefix, 0) == 0 holds only when the file name begins with prefix.
    for (const auto& e : std::filesystem::directory_iterator(parent))
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(e.path().filename().string());
    return found;
}

} // namespace

// A drive missed by the scan is never silently left out: the drives expected
// (named, or those of the backup being replaced) must all be found, else
// nothing is saved and the older backup stays as it was.
TEST_F(TavoctlBackup, ABackupMissingAnExpectedDriveFailsNamingItAndKeepsTheOldOne)
{
    // Slave 4 was never added to the line, so naming it must fail the whole backup with exit 4.
    auto named = Run(kCom, {"backup", backup, "--drives", "1,2,3,4"});
    EXPECT_EQ(named.exitCode, 4);
    EXPECT_NE(named.err.find("slave 4 did not answer the scan"), std::string::npos) << named.err;
    EXPECT_FALSE(std::filesystem::exists(backup)) << "nothing was saved";

    auto first = Run(kCom, {"backup", backup});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.err.find("drives found: 1,2,3"), std::string::npos) << first.err;
    // Both contents are kept to prove that a failed backup later leaves these files byte for byte.
    const std::string index = TextOf(backup + "/index.ini");
    const std::string table = TextOf(backup + "/slave01.txt");

    // Slave 3 stops answering, so the scan finds 1 and 2 while the existing backup expects 1, 2
    // and 3.
    ASSERT_TRUE(line.WithDrive(3, [](CSimDrive& d) { d.SetSilent(true); }));
    auto missed = Run(kCom, {"backup", backup});
    EXPECT_EQ(missed.exitCode, 4);
    // The expected set comes from the backup being replaced, and the message names both the
    // missing slave and where that set came from.
    EXPECT_NE(missed.err.find("slave 3 did not answer the scan, twice (the backup in " + backup + " holds 1,2,3)"),
              std::string::npos)
        << missed.err;
    EXPECT_EQ(TextOf(backup + "/index.ini"), index) << "the older backup stays";
    EXPECT_EQ(TextOf(backup + "/slave01.txt"), table);

    // Through a link to the folder: the folder it names is replaced, the link stays.
    const std::string link = dir.Path() + "linked";
    std::filesystem::create_directory_symlink(backup, link);
    // A backup through the link with only drives 1 and 2 named; it succeeds because named drives
    // replace the older backup's set.
    auto fewer = Run(kCom, {"backup", link, "--drives", "1,2"});
    ASSERT_EQ(fewer.exitCode, 0) << fewer.err;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadProfileString(backup + "/index.ini", "Line", "Drives", ""), "1,2");
    // umask cannot be read without being set, so it is set to 0 and the old value restored at
    // once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(backup.c_str(), &st), 0);
    // The replacement folder gets the usual new-folder permissions, e.g. 0755 under a mask of 022.
    EXPECT_EQ(st.st_mode & 0777, 0777 & ~mask) << "made as any new folder";
    EXPECT_FALSE(std::filesystem::exists(backup + "/slave03.fpt")) << "the new backup replaced the old one whole";
    // A backup's temporary folder would start with ".line." next to the target; none may remain
    // after success.
    EXPECT_TRUE(Leftovers(dir.Path(), ".line.").empty());

    EXPECT_EQ(Run(kCom, {"backup", backup, "--drives", "1,x"}).exitCode, 2);
    // A folder that holds anything but a backup is not replaced.
    const std::string other = dir.Path() + "papers";
    std::filesystem::create_directory(other);
    WriteText(other + "/letter.txt", "keep me\n");
    // The folder holds a file that is not part of a backup, so the backup is refused with exit 5
    // and the file is kept.
    auto refused = Run(kCom, {"backup", other});
    EXPECT_EQ(refused.exitCode, 5);
    EXPECT_NE(refused.err.find("letter.txt, which is no file of a backup"), std::string::npos) << refused.err;
    EXPECT_EQ(TextOf(other + "/letter.txt"), "keep me\n");
}

// A folder whose files are not all of one whole backup is refused before the
// line is opened: nothing reaches any drive.
TEST_F(TavoctlBackup, RestoreRefusesAMixedOrPartialFolderBeforeSendingAnything)
{
    ASSERT_EQ(Run(kCom, {"backup", backup}).exitCode, 0);
    const std::string later = dir.Path() + "later";
    // The second backup comes after a changed value, so its files belong to a different backup
    // than those in backup.
    ASSERT_TRUE(line.WithDrive(2, [](CSimDrive& d) { EXPECT_EQ(d.SetParameter(1, 222), 0); }));
    ASSERT_EQ(Run(kCom, {"backup", later}).exitCode, 0);

    // Keeps the text through its eighth newline and drops the rest, cutting a file exactly at a
    // line end.
    const auto cut = [](const std::string& path) {
        const std::string text = TextOf(path);
        std::size_t at = 0;
        for (int lines = 0; lines < 8; ++lines)
            at = text.find('\n', at) + 1;
        WriteText(path, text.substr(0, at));
    };
    // One way to spoil a copy of the backup: a label for the trace, the damage done to the copied
    // folder, and a fragment the restore's stderr must contain.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> damage;
        const char* says;
    } cases[] = {
        {"a file of a later backup",
         [&](const std::string& d) {
             std::filesystem::copy_file(later + "/slave02.fpt", d + "/slave02.fpt",
                                        std::filesystem::copy_options::overwrite_existing);
         },
         "the folder mixes two backups"},
        {"the index of a later backup",
         [&](const std::string& d) {
             std::filesystem::copy_file(later + "/index.ini", d + "/index.ini",
                                        std::filesystem::copy_options::overwrite_existing);
         },
         "the folder mixes two backups"},
        {"a file missing", [](const std::string& d) { std::filesystem::remove(d + "/slave01.txt"); },
         "slave01.txt: the file does not exist (the backup is not whole)"},
        {"a file cut at a line end", [&](const std::string& d) { cut(d + "/slave01.fit"); }, "it was cut short"},
        {"no index", [](const std::string& d) { std::filesystem::remove(d + "/index.ini"); }, "no backup index"},
        {"a FIFO as the index",
         [](const std::string& d) {
             std::filesystem::remove(d + "/index.ini");
             // A FIFO in place of the index checks that reading it is refused rather than waited
             // on.
             ASSERT_EQ(::mkfifo((d + "/index.ini").c_str(), 0600), 0);
         },
         "not a regular file"},
    };
    CSimLine fresh{SimLineConfig{kFreshCom}};
    fresh.AddDrive(1, 30);
    fresh.AddDrive(2, 20);
    fresh.AddDrive(3, 1);
    ASSERT_TRUE(fresh.Start());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case spoils its own copy, case0, case1 and so on, so one case's damage never
        // carries into the next.
        const std::string copy = dir.Path() + "case" + std::to_string(n++);
        std::filesystem::copy(backup, copy);
        c.damage(copy);
        auto r = Run(kFreshCom, {"restore", copy});
        EXPECT_EQ(r.exitCode, 5);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // fresh's request count stays 0 across all cases, which shows each refusal came before the
        // port was opened.
        EXPECT_EQ(fresh.Counts().requests, 0u) << "the line was not even opened";
    }

    // A backup from before files carried its id still restores, with a warning.
    const std::string old = dir.Path() + "old";
    std::filesystem::copy(backup, old);
    // Each file is rewritten in an older form without the Suite, BackupId and BackupTime lines and
    // without anything from a line starting "[End]" onward.
    for (const auto& e : std::filesystem::directory_iterator(old)) {
        std::string text = TextOf(e.path());
        std::string kept;
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find('\n', start) + 1;
            const std::string l = text.substr(start, end - start);
            start = end;
            if (l.rfind("[End]", 0) == 0)
                break;
            if (l.rfind("Suite=", 0) != 0 && l.rfind("BackupId=", 0) != 0 && l.rfind("BackupTime=", 0) != 0)
                kept += l;
        }
        WriteText(e.path(), kept);
    }
    auto r = Run(kFreshCom, {"restore", old});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Such a backup restores with exit 0 but warns on stderr that it cannot be checked as one
    // whole backup.
    EXPECT_NE(r.err.find("from before backups carried an id"), std::string::npos) << r.err;
    EXPECT_EQ(Snapshot(fresh, 1), Snapshot(line, 1));
}

// A line lost half-way: the backup leaves nothing behind and says the line
// was lost; the restore says so too, and how far each drive got.
TEST_F(TavoctlBackup, ALostLineIsNamedAndAHalfDoneRestoreSaysWhatWasWritten)
{
    ASSERT_EQ(Run(kCom, {"backup", backup}).exitCode, 0);
    // The answers the fixture's line has given, taken right after the backup, serve to place a
    // hang-up midway through a later backup.
    const unsigned backupAnswers = line.Counts().answers;
    unsigned restoreAnswers = 0;
    {
        CSimLine whole{SimLineConfig{kFreshCom}};
        whole.AddDrive(1, 30);
        whole.AddDrive(2, 20);
        whole.AddDrive(3, 1);
        ASSERT_TRUE(whole.Start());
        ASSERT_EQ(Run(kFreshCom, {"restore", backup}).exitCode, 0);
        restoreAnswers = whole.Counts().answers;
    }
    {
        SimLineConfig config{kFreshCom};
        // If the backup had drawn 400 answers, the line would hang up after 200, in the middle of
        // the reads.
        config.hangUpAfter = backupAnswers / 2;
        CSimLine lost{config};
        lost.AddDrive(1, 30);
        lost.AddDrive(2, 20);
        lost.AddDrive(3, 1);
        ASSERT_TRUE(lost.Start());
        const std::string target = dir.Path() + "lost";
        auto r = Run(kFreshCom, {"backup", target});
        EXPECT_EQ(r.exitCode, 5);
        EXPECT_NE(r.err.find("the line was lost"), std::string::npos) << r.err;
        // The loss must be reported as a lost line, not as a drive that could not be read.
        EXPECT_EQ(r.err.find("could not be read"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(target));
        // A backup to "lost" would work in a folder starting ".lost."; it must be gone after the
        // failure.
        EXPECT_TRUE(Leftovers(dir.Path(), ".lost.").empty()) << "no temporary folder is left";
    }
    SimLineConfig config{kFreshCom};
    config.hangUpAfter = restoreAnswers / 2;
    CSimLine lost{config};
    lost.AddDrive(1, 30);
    lost.AddDrive(2, 20);
    lost.AddDrive(3, 1);
    ASSERT_TRUE(lost.Start());
    auto r = Run(kFreshCom, {"restore", backup});
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_NE(r.err.find("the line was lost"), std::string::npos) << r.err;
    // A bare "was not written" line would hide the cause; each drive's line must follow from the
    // lost line.
    EXPECT_EQ(r.err.find("was not written\n"), std::string::npos) << "the cause is named: " << r.err;
    // Every drive of the backup gets its line, the first one some part written.
    for (const char* slave : {"slave 1: ", "slave 2: ", "slave 3: "})
        EXPECT_NE(r.err.find(std::string("tavoctl: restore: ") + slave), std::string::npos) << slave << r.err;
    // Slave 1 comes first, so by half the answers some of its parameters were written, and the
    // message lists those along with what was not written.
    EXPECT_NE(r.err.find("tavoctl: restore: slave 1: written: parameters"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("; not written: "), std::string::npos) << r.err;
}

namespace {

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // Splits on '\n' with the last piece kept even without one: "a\nb" gives {"a", "b"}, "a\n"
        // gives {"a"}; any '\r' stays in the line.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace

TEST_F(TavoctlBackup, LineCheckListsExactlyTheParameterPinAndTableItemThatChanged)
{
    ASSERT_EQ(Run(kCom, {"backup", backup}).exitCode, 0);
    // A check straight after the backup finds nothing: exit 0 and empty output.
    auto same = Run(kCom, {"line", "check", backup});
    EXPECT_EQ(same.exitCode, 0) << same.out << same.err;
    EXPECT_EQ(same.out, "");

    // Exactly three changes on slave 1: a parameter, pin 9's level from 1 to 0, and the position
    // of table item 5.
    ASSERT_TRUE(line.WithDrive(1, [](CSimDrive& d) {
        EXPECT_EQ(d.SetParameter(12, 100), 0);
        EXPECT_EQ(d.SetIoMap(9, LogicMask(20), 0), 0);
        SimPosItem item = SimPosItem::From(d.PosTable().Read(5));
        item.position = 4242;
        d.PosTable().Write(5, item.ToRecord());
    }));
    const std::string csv = dir.Path() + "check.csv";
    auto changed = Run(kCom, {"line", "check", backup, "--csv", csv});
    // Exit 1 means the line differs from the backup, which is distinct from the failure codes 2
    // and 5.
    EXPECT_EQ(changed.exitCode, 1) << changed.err;
    const std::vector<std::string> lines = LinesOf(changed.out);
    ASSERT_EQ(lines.size(), 3u) << changed.out;
    // Columns are slave, what differs, value on the drive, value in the backup and name.
    EXPECT_EQ(lines[0], "1\tparameter 12\t100\t-5000\tS/W Limit Plus Value");
    // Only a prefix is checked because further columns follow the two pin values.
    EXPECT_EQ(lines[1].rfind("1\tinput pin 9\tlogic 20 level 0\tlogic 20 level 1\t", 0), 0u) << lines[1];
    // The item's fields are listed with the drive's value first (position 4242) and the backup's
    // (-123456) after it.
    EXPECT_EQ(lines[2].rfind("1\ttable item 5\t3,4242,0,100000,", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find("\t3,-123456,0,100000,"), std::string::npos) << lines[2];
    const std::vector<std::string> rows = LinesOf(TextOf(csv));
    // Four rows: the header plus one per difference, each ending in '\r'.
    ASSERT_EQ(rows.size(), 4u) << TextOf(csv);
    EXPECT_EQ(rows[0], "Slave,What,On the drive,In the backup,Name\r");
    EXPECT_EQ(rows[1], "1,parameter 12,100,-5000,S/W Limit Plus Value\r");
}

// RAM and ROM both read: a value changed but not stored is told apart from
// one stored differently, and from one only ROM holds.
TEST_F(TavoctlBackup, LineCheckWithRomTellsUnsavedFromSavedDifferently)
{
    // ROM is made to match RAM on every drive before the backup, so ROM and the backup agree at
    // the start.
    for (std::uint8_t slave : {1, 2, 3})
        ASSERT_TRUE(line.WithDrive(slave, [](CSimDrive& d) { d.Params().SaveToRom(); }));
    ASSERT_EQ(Run(kCom, {"backup", backup}).exitCode, 0);
    // After this, parameter 12 is -5000 in RAM but 100 in ROM, 22 is 6 in RAM and 5 in ROM against
    // 777, and 37 is 900 in both against 200.
    ASSERT_TRUE(line.WithDrive(1, [](CSimDrive& d) {
        EXPECT_EQ(d.SetParameter(37, 900), 0);
        d.Params().SaveToRom();
        EXPECT_EQ(d.SetParameter(12, 100), 0); // RAM only: ROM holds the backup's -5000
        EXPECT_EQ(d.SetParameter(22, 5), 0);
        d.Params().SaveToRom();                  // stored: 12 = 100, 22 = 5, 37 = 900
        EXPECT_EQ(d.SetParameter(12, -5000), 0); // RAM back as in the backup, ROM not
        EXPECT_EQ(d.SetParameter(22, 777), 0);
        EXPECT_EQ(d.SetParameter(22, 6), 0); // ROM 5, RAM 6, backup 777
    }));

    auto ram = Run(kCom, {"line", "check", backup});
    EXPECT_EQ(ram.exitCode, 1) << ram.err;
    auto rom = Run(kCom, {"line", "check", backup, "--rom"});
    EXPECT_EQ(rom.exitCode, 1) << rom.err;
    const std::vector<std::string> lines = LinesOf(rom.out);
    const auto has = [&](const std::string& prefix) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    // A RAM value that matches the backup while ROM does not gives a line marked " ROM" carrying
    // the ROM value.
    EXPECT_TRUE(has("1\tparameter 12 ROM\t100\t-5000\t")) << rom.out;
    EXPECT_TRUE(has("1\tparameter 22\t6\t777\t")) << rom.out;
    EXPECT_TRUE(has("1\tparameter 22 ROM\t5\t777\t")) << rom.out;
    // When RAM and ROM agree on a value that differs from the backup, one "saved" line replaces
    // the two lines.
    EXPECT_TRUE(has("1\tparameter 37 saved\t900\t200\t")) << rom.out;
    EXPECT_EQ(lines.size(), 4u) << rom.out;
    // Without --rom, 12 is absent because its RAM value matches the backup.
    EXPECT_EQ(ram.out, "1\tparameter 22\t6\t777\tOrg Offset\n1\tparameter 37\t900\t200\tBrake Release Delay\n");

    // ROM is loaded back into RAM and everything set to the backup values and stored; only 12 then
    // changes in RAM, to 55.
    ASSERT_TRUE(line.WithDrive(1, [](CSimDrive& d) {
        d.Params().LoadFromRom();
        EXPECT_EQ(d.SetParameter(12, -5000), 0);
        EXPECT_EQ(d.SetParameter(22, 777), 0);
        EXPECT_EQ(d.SetParameter(37, 200), 0);
        d.Params().SaveToRom();
        EXPECT_EQ(d.SetParameter(12, 55), 0);
    }));
    auto unsaved = Run(kCom, {"line", "check", backup, "--rom"});
    EXPECT_EQ(unsaved.exitCode, 1) << unsaved.err;
    // A RAM value that differs while ROM matches the backup is marked "unsaved".
    EXPECT_EQ(unsaved.out, "1\tparameter 12 unsaved\t55\t-5000\tS/W Limit Plus Value\n");
}

TEST_F(TavoctlBackup, LineCheckCountsAMissingExtraOrOtherDriveAsADifference)
{
    ASSERT_EQ(Run(kCom, {"backup", backup}).exitCode, 0);
    const std::string index = backup + "/index.ini";
    // The backup names slaves 1 and 3 only; slave 2 is then one too many.
    WriteProfileString(index, "Line", "Drives", "1,3");
    WriteProfileString(index, "Drive1", "Model", "Tavo-STEP Vima-Q-ST");
    // Slave 3 stays in the index but no longer answers, so it shows as a missing drive.
    ASSERT_TRUE(line.WithDrive(3, [](CSimDrive& d) { d.SetSilent(true); }));

    auto r = Run(kCom, {"line", "check", backup});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // Drives named in the backup come first in index order and extra drives last; "none" marks the
    // side that has no drive.
    EXPECT_EQ(r.out, "1\tmodel\tTavo-SERVO Vima-Q-ALL\tTavo-STEP Vima-Q-ST\t\n"
                     "3\tdrive\tnone\tTavo-SERVO Vima-Q-ST\t\n"
                     "2\tdrive\tTavo-STEP Vima-Q-ST\tnone\t\n");

    // A backup that is not whole is refused before the line is opened.
    std::filesystem::remove(backup + "/slave01.fit");
    // The request count is taken first so the check below can show the refused check sent nothing
    // on the line.
    const unsigned requests = line.Counts().requests;
    auto partial = Run(kCom, {"line", "check", backup});
    EXPECT_EQ(partial.exitCode, 5);
    EXPECT_NE(partial.err.find("slave01.fit: the file does not exist"), std::string::npos) << partial.err;
    EXPECT_EQ(line.Counts().requests, requests);
    // A check without a backup folder and the unknown verb "verify" are both usage errors with
    // exit 2.
    EXPECT_EQ(Run(kCom, {"line", "check"}).exitCode, 2);
    EXPECT_EQ(Run(kCom, {"line", "verify", backup}).exitCode, 2);
}
