// The fault journal: the store across restarts, a killed writer and a full
// disk; the status worker journaling an alarm of a drive no window follows.
#include "master/AlarmWatch.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "master/FaultJournal.h"
#include "models/BoardInterface.h"
#include "sim/SimLine.h"
#include "support/LogDir.h"
#include "support/PtyLine.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavo;
using namespace tavo::test;

namespace {

XJournalEntry Entry(unsigned slave, std::int64_t timeMs, bool raised = true)
{
    XJournalEntry e;
    e.timeMs = timeMs;
    e.port = 3;
    e.slave = slave;
    e.model = "Tavo-SERVO Vima-Q-ST";
    e.raised = raised;
    e.axisStatus = raised ? 0x801u : 0;
    e.flags = "Error All, Err Over load";
    e.commandPos = static_cast<std::int32_t>(slave) * 1000;
    e.actualPos = -static_cast<std::int32_t>(timeMs % 1000);
    return e;
}

// Entries written by a child process until it is stopped; returns the child.
pid_t StartWriter(const std::string& path, int ready)
{
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    CFaultJournal journal;
    if (!journal.Open(path))
        ::_exit(3);
    for (std::int64_t n = 1;; ++n) {
        XJournalEntry e = Entry(static_cast<unsigned>(n % 16), n);
        if (!journal.Add(e))
            ::_exit(4);
        if (n == 50) {
            const char byte = 1;
            if (::write(ready, &byte, 1) != 1)
                ::_exit(5);
        }
    }
}

} // namespace

TEST(FaultJournal, KeepsEntriesAcrossARestartNewestFirstFilteredAndBounded)
{
    CTempDir dir;
    const std::string path = dir.Path() + "state/journal.sqlite";
    {
        CFaultJournal journal;
        ASSERT_TRUE(journal.Open(path)) << journal.LastError();
        for (int i = 0; i < 6; ++i) {
            XJournalEntry e = Entry(i % 2 ? 2 : 5, 1000 * (i + 1), i % 3 != 2);
            ASSERT_TRUE(journal.Add(e)) << journal.LastError();
            EXPECT_EQ(e.id, i + 1);
        }
    }
    CFaultJournal journal;
    ASSERT_TRUE(journal.Open(path)) << journal.LastError();
    const auto all = journal.Read();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all.front().timeMs, 6000);
    EXPECT_EQ(all.back().timeMs, 1000);
    EXPECT_EQ(all.back().flags, "Error All, Err Over load");
    EXPECT_EQ(all.back().commandPos, 5000);
    EXPECT_FALSE(all[3].raised) << "the third entry was a clear";

    struct Case {
        XJournalFilter filter;
        std::vector<std::int64_t> times;
    } cases[] = {
        {{2, std::nullopt, std::nullopt}, {6000, 4000, 2000}},
        {{std::nullopt, 3000, std::nullopt}, {6000, 5000, 4000, 3000}},
        {{5, 2000, 4000}, {3000}},
        {{7, std::nullopt, std::nullopt}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::int64_t> times;
        for (const XJournalEntry& e : journal.Read(c.filter))
            times.push_back(e.timeMs);
        EXPECT_EQ(times, c.times);
    }

    ASSERT_TRUE(journal.SetLimit(4));
    XJournalEntry e = Entry(1, 7000);
    ASSERT_TRUE(journal.Add(e));
    journal.Close();
    CFaultJournal again;
    ASSERT_TRUE(again.Open(path));
    EXPECT_EQ(again.Limit(), 4) << "the user's limit is kept";
    const auto kept = again.Read();
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept.front().timeMs, 7000);
    EXPECT_EQ(kept.back().timeMs, 4000) << "the oldest went";
}

TEST(FaultJournal, AKilledWriterLosesNothingItStored)
{
    CTempDir dir;
    const std::string path = dir.Path() + "journal.sqlite";
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t writer = StartWriter(path, pipeFds[1]);
    ASSERT_GT(writer, 0);
    ::close(pipeFds[1]);
    char byte = 0;
    ASSERT_EQ(::read(pipeFds[0], &byte, 1), 1) << "the writer stored its first entries";
    ::close(pipeFds[0]);
    ::kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status));

    CFaultJournal journal;
    ASSERT_TRUE(journal.Open(path)) << journal.LastError();
    const auto entries = journal.Read();
    ASSERT_GE(entries.size(), 50u);
    // Whole entries 1..N, none torn, none missing.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::int64_t n = static_cast<std::int64_t>(entries.size() - i);
        EXPECT_EQ(entries[i].id, n);
        EXPECT_EQ(entries[i].timeMs, n);
        EXPECT_EQ(entries[i].flags, "Error All, Err Over load");
    }
    XJournalEntry more = Entry(1, 1);
    EXPECT_TRUE(journal.Add(more)) << "the file is still sound: " << journal.LastError();
}

// A disk that fills: the entry that does not fit is refused, everything
// stored before it stays readable.
TEST(FaultJournal, AFullDiskLosesNothingAlreadyStored)
{
    CTempDir dir;
    const std::string path = dir.Path() + "journal.sqlite";
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        CFaultJournal journal;
        if (!journal.Open(path))
            ::_exit(3);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::int64_t stored = 0;
        for (std::int64_t n = 1; n < 100000; ++n) {
            XJournalEntry e = Entry(1, n);
            e.flags = std::string(200, 'x'); // fills pages sooner
            if (!journal.Add(e))
                break;
            stored = n;
        }
        // Once more after the refusal: whether it fits or not, the file stays sound.
        XJournalEntry e = Entry(1, 0);
        const std::int64_t report[2] = {stored, journal.Add(e) ? 1 : 0};
        ::_exit(::write(pipeFds[1], report, sizeof report) == sizeof report ? 0 : 6);
    }
    ::close(pipeFds[1]);
    std::int64_t report[2] = {};
    ASSERT_EQ(::read(pipeFds[0], report, sizeof report), static_cast<ssize_t>(sizeof report));
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::int64_t stored = report[0];
    ASSERT_GT(stored, 10) << "some entries fit before the disk was full";
    ASSERT_LT(stored, 99999) << "the disk did fill";

    CFaultJournal journal;
    ASSERT_TRUE(journal.Open(path)) << journal.LastError();
    const auto entries = journal.Read();
    ASSERT_EQ(static_cast<std::int64_t>(entries.size()), stored + report[1]);
    // Every entry stored before the disk was full, whole and in order.
    for (std::int64_t n = 1; n <= stored; ++n) {
        const XJournalEntry& e = entries[static_cast<std::size_t>(stored + report[1] - n)];
        EXPECT_EQ(e.timeMs, n);
        EXPECT_EQ(e.flags, std::string(200, 'x'));
    }
}

TEST(FaultJournal, TimesReadBackAsWritten)
{
    struct Case {
        const char* text;
        std::optional<std::int64_t> ms;
    } cases[] = {
        {"1970-01-01", 0},
        {"2026-12-17T01:02:03.456Z", 1797469323456},
        {"2026-12-17T01:02", 1797469320000},
        {"2026-12-17 01:02:03", 1797469323000},
        {"2026-13-01", std::nullopt},
        {"2026-12-17T01:02:03.4", std::nullopt},
        {"yesterday", std::nullopt},
        {"2026-12-17T01:02Zx", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseJournalTime(c.text), c.ms);
    }
    EXPECT_EQ(FormatJournalTime(1797469323456), "2026-12-17T01:02:03.456Z");
    EXPECT_EQ(ParseJournalTime(FormatJournalTime(1797469323007)), 1797469323007);
}

namespace {

constexpr unsigned kCom = 63;

class JournalLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        UsePrivatePortsDir();
        line.AddDrive(1, 1);
        line.AddDrive(2, 30);
        ASSERT_TRUE(line.Start());
        ASSERT_TRUE(master.LoadDefinitionTables());
        ASSERT_EQ(master.Connect(kCom, 115200), int(CCommMaster::ConnectOk));
        ASSERT_TRUE(journal.Open(dir.Path() + "journal.sqlite")) << journal.LastError();
        master.FindPort(kCom)->SetAlarmWatch(&watch);
    }
    void TearDown() override { master.Disconnect(kCom); }

    // The next entry the worker writes after `seen`.
    std::optional<XJournalEntry> NextEntry(std::uint32_t seen)
    {
        if (!watch.WaitPast(seen, 15000))
            return std::nullopt;
        return journal.Read().front();
    }

    sim::CSimLine line{sim::SimLineConfig{kCom}};
    CCommMaster& master = CCommMaster::GetInstance();
    CTempDir dir;
    CFaultJournal journal;
    CAlarmWatch watch{journal};
};

} // namespace

TEST_F(JournalLine, AnAlarmOfADriveWithoutAWindowIsJournaledWhenItRisesAndWhenItClears)
{
    CBoardInterface* drive = master.FindPort(kCom)->GetDrive(2);
    ASSERT_NE(drive, nullptr);
    ASSERT_EQ(drive->GetAttachedWindowCount(DriveWindow::Motion), 0u);
    ASSERT_TRUE(line.WithDrive(2, [](sim::CSimDrive& d) {
        d.SetCommandPos(12345);
        d.SetActualPos(12340);
    }));
    sim::CSimDrive::FullStatus before{};
    const std::uint32_t seen = watch.Generation();
    ASSERT_TRUE(line.WithDrive(2, [&](sim::CSimDrive& d) {
        d.RaiseAlarm();
        before = d.Status();
    }));
    ASSERT_TRUE(watch.WaitPast(seen, 15000)) << "the worker saw the alarm";
    auto entries = journal.Read();
    ASSERT_EQ(entries.size(), 1u);
    const XJournalEntry raised = entries.front();
    EXPECT_TRUE(raised.raised);
    EXPECT_EQ(raised.port, kCom);
    EXPECT_EQ(raised.slave, 2u);
    EXPECT_EQ(raised.model, "Tavo-SERVO Vima-Q-ALL");
    EXPECT_EQ(raised.flags, "Error All, Err Over load");
    EXPECT_EQ(raised.axisStatus, before.axis);
    EXPECT_EQ(raised.commandPos, 12345);
    EXPECT_EQ(raised.actualPos, 12340);
    EXPECT_EQ(raised.posError, before.posError);
    EXPECT_NE(watch.ActiveFlags(kCom, 2), 0u);

    const std::uint32_t afterRise = watch.Generation();
    ASSERT_TRUE(line.WithDrive(2, [](sim::CSimDrive& d) { d.ClearAlarm(); }));
    auto cleared = NextEntry(afterRise);
    ASSERT_TRUE(cleared);
    EXPECT_FALSE(cleared->raised);
    EXPECT_EQ(cleared->slave, 2u);
    EXPECT_EQ(cleared->flags, "Error All, Err Over load") << "a clear names what was active";
    EXPECT_EQ(watch.ActiveFlags(kCom, 2), 0u);
    EXPECT_EQ(journal.Read(XJournalFilter{1u, std::nullopt, std::nullopt}).size(), 0u) << "slave 1 had none";
}
