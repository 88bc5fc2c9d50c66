// The fault journal: the store across restarts, a killed writer and a full
// disk; the ring of the last commands sent to each drive; the status worker
// journaling an alarm of a drive no window follows, with those commands.
#include "master/AlarmWatch.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "master/CommandRing.h"
#include "master/FaultJournal.h"
#include "models/BoardInterface.h"
#include "protocol/FrameTypes.h"
#include "protocol/ReturnCodes.h"
#include "protocol/WireBytes.h"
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

// Builds an entry whose fields derive from slave and time, so a read-back can be checked field by
// field. commandPos is slave × 1000 and actualPos is minus the time modulo 1000; port, model and
// flags are fixed.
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
    // In the parent this returns the child's pid at once, or -1 if fork fails. The child never
    // returns: it adds entries numbered by a counter until killed, and exits with 3, 4 or 5 if the
    // open, an add or the pipe write fails.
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
        // One byte on the pipe after the 50th entry tells the parent that at least 50 are stored.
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
            // Six entries: slaves 5, 2, 5, 2, 5, 2 at 1000 to 6000 ms, with i = 2 and i = 5
            // written as clears. Ids come back as 1 to 6 in order.
            XJournalEntry e = Entry(i % 2 ? 2 : 5, 1000 * (i + 1), i % 3 != 2);
            ASSERT_TRUE(journal.Add(e)) << journal.LastError();
            EXPECT_EQ(e.id, i + 1);
        }
    }
    CFaultJournal journal;
    ASSERT_TRUE(journal.Open(path)) << journal.LastError();
    // Read through a fresh object, so these come from the file, newest first: 6000 down to 1000.
    const auto all = journal.Read();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(journal.LatestId(), 6);
    EXPECT_EQ(all.front().timeMs, 6000);
    EXPECT_EQ(all.back().timeMs, 1000);
    EXPECT_EQ(all.back().flags, "Error All, Err Over load");
    // The oldest entry belongs to slave 5, hence 5 × 1000.
    EXPECT_EQ(all.back().commandPos, 5000);
    EXPECT_FALSE(all[3].raised) << "the third entry was a clear";

    // The filters are: slave 2 only; from 3000 on, with 3000 included; slave 5 between 2000 and
    // 4000, where only 3000 qualifies; and slave 7, which has none.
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

    // With a limit of 4, adding a seventh entry trims to the four newest: 7000, 6000, 5000 and
    // 4000.
    ASSERT_TRUE(journal.SetLimit(4));
    XJournalEntry e = Entry(1, 7000);
    e.commands = {{6990, frametype::SetParameter, "DRV_SetParameter(5, 1000)", 0, 1},
                  {6995, frametype::GetParameter, "DRV_GetParameter(9)", DMC_TIMEOUT_ERROR, 3}};
    ASSERT_TRUE(journal.Add(e));
    journal.Close();
    CFaultJournal again;
    ASSERT_TRUE(again.Open(path));
    EXPECT_EQ(again.Limit(), 4) << "the user's limit is kept";
    const auto kept = again.Read();
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept.front().timeMs, 7000);
    EXPECT_EQ(kept.back().timeMs, 4000) << "the oldest went";
    // The commands come back in their order, with their results and counts.
    ASSERT_EQ(kept.front().commands.size(), 2u);
    EXPECT_EQ(kept.front().commands[0].timeMs, 6990);
    EXPECT_EQ(SentCommandLine(kept.front().commands[0]), "DRV_SetParameter(5, 1000) -> ok");
    // A count of 3 shows as "x3", and a count of 1 adds nothing.
    EXPECT_EQ(SentCommandLine(kept.front().commands[1]), "DRV_GetParameter(9) -> DMC_TIMEOUT_ERROR 0x06 x3");
    EXPECT_TRUE(kept[1].commands.empty());
    // The CSV gives each command's time in ISO form with milliseconds (6990 ms becomes
    // 00:00:06.990Z). Commands are joined with "; " in one quoted field, and the row ends with
    // CRLF.
    EXPECT_NE(FormatJournalCsv({kept.front()})
                  .find(",\"1970-01-01T00:00:06.990Z DRV_SetParameter(5, 1000) -> ok; "
                        "1970-01-01T00:00:06.995Z DRV_GetParameter(9) -> DMC_TIMEOUT_ERROR 0x06 x3\"\r\n"),
              std::string::npos)
        << FormatJournalCsv({kept.front()});
}

namespace {

void Send(CCommandRing& ring, std::uint8_t slave, std::uint8_t frameType, std::vector<std::uint8_t> request,
          std::uint8_t result = 0)
{
    // Wraps Record with the vector's size. The result defaults to 0, which the lines show as "ok".
    ring.Record(slave, frameType, request.data(), static_cast<std::uint32_t>(request.size()), result);
}

std::vector<std::string> Lines(const CCommandRing& ring, std::uint8_t slave)
{
    std::vector<std::string> lines;
    // Renders each command the ring holds for the slave, oldest first.
    for (const XSentCommand& c : ring.Last(slave))
        lines.push_back(SentCommandLine(c));
    return lines;
}

} // namespace

TEST(CommandRing, KeepsTheLastTenCommandsOfEachDriveButNotItsStatusReads)
{
    CCommandRing ring;
    // The fifteen status reads that follow (full status, alive check, axis status) leave no entry.
    Send(ring, 2, frametype::ServoEnable, {1});
    for (int i = 0; i < 5; ++i) {
        Send(ring, 2, frametype::GetFullStatus, {});
        Send(ring, 2, frametype::CheckAlive, {});
        Send(ring, 2, frametype::GetAxisStatus, {});
    }
    // A load: reads of one kind back to back are one entry; a failed one is its own.
    for (std::uint8_t p = 0; p < 40; ++p)
        Send(ring, 2, frametype::GetParameter, {p});
    Send(ring, 2, frametype::GetParameter, {40}, DMC_TIMEOUT_ERROR);
    // The same write twice is sent twice: two entries.
    Send(ring, 2, frametype::SetParameter, {5, 0x18, 0xFC, 0xFF, 0xFF});
    Send(ring, 2, frametype::SetParameter, {5, 0x18, 0xFC, 0xFF, 0xFF});
    // Another slave keeps its own ring.
    Send(ring, 5, frametype::MoveStop, {});
    EXPECT_EQ(Lines(ring, 2), (std::vector<std::string>{
                                  "DRV_ServoEnable(1) -> ok",
                                  "DRV_GetParameter(39) -> ok x40",
                                  "DRV_GetParameter(40) -> DMC_TIMEOUT_ERROR 0x06",
                                  "DRV_SetParameter(5, -1000) -> ok",
                                  "DRV_SetParameter(5, -1000) -> ok",
                              }));
    EXPECT_EQ(Lines(ring, 5), std::vector<std::string>{"DRV_MoveStop() -> ok"});

    // Bounded: the oldest go.
    for (std::int32_t n = 0; n < 12; ++n) {
        std::uint8_t request[8];
        // The first argument is the negated counter and the second is 100 plus the counter, so
        // each entry can be told apart.
        PutU32(request, static_cast<std::uint32_t>(-n));
        PutU32(request + 4, 100u + static_cast<std::uint32_t>(n));
        ring.Record(2, frametype::MoveSingleAxisAbsPos, request, 8, 0);
    }
    const auto last = Lines(ring, 2);
    ASSERT_EQ(last.size(), CCommandRing::kDepth);
    EXPECT_EQ(last.front(), "DRV_MoveSingleAxisAbsPos(-2, 102) -> ok");
    EXPECT_EQ(last.back(), "DRV_MoveSingleAxisAbsPos(-11, 111) -> ok");
}

TEST(CommandRing, NamesEachCommandWithItsArguments)
{
    struct Case {
        std::uint8_t frameType;
        std::vector<std::uint8_t> request;
        const char* text;
    } cases[] = {
        {frametype::MoveVelocity, {0xE8, 0x03, 0, 0, 1}, "DRV_MoveVelocity(1000, 1)"},
        {frametype::SetActualPos, {0xFF, 0xFF, 0xFF, 0xFF}, "DRV_SetActualPos(-1)"},
        {frametype::PosTableWriteItem, std::vector<std::uint8_t>(66, 0), "DRV_PosTableWriteItem(0)"},
        {frametype::SetIOAssignMap, {3, 1, 0, 0, 0, 1}, "DRV_SetIOAssignMap(3, 1, 0, 0, 0, 1)"},
        {frametype::STEPGetMotorDB, {}, "DoCmdSTEPGetMotorDB()"},
        {0x99, {1, 2, 3, 4, 5, 6, 7, 8, 9}, "frame 0x99(9 bytes)"},
        // Too short for its layout: the bytes are not read as numbers.
        {frametype::SetParameter, {5}, "DRV_SetParameter()"},
    };
    // Each known frame type is named after its call, with the request read as arguments. An
    // unknown type shows its number and the request's byte count.
    for (const Case& c : cases)
        EXPECT_EQ(SentCommandText(c.frameType, c.request.data(), static_cast<std::uint32_t>(c.request.size())), c.text);
    // A result code shows as its name and its value in hex.
    EXPECT_EQ(SentResultText(DMP_DATAERROR), "DMP_DATAERROR 0x81");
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
    // Blocks until the writer has stored 50 entries.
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
        // Newest first, so index i holds entry number size − i. With 80 entries, index 0 is 80 and
        // index 79 is 1; id and time both equal that number.
        const std::int64_t n = static_cast<std::int64_t>(entries.size() - i);
        EXPECT_EQ(entries[i].id, n);
        EXPECT_EQ(entries[i].timeMs, n);
        EXPECT_EQ(entries[i].flags, "Error All, Err Over load");
    }
    XJournalEntry more = Entry(1, 1);
    // A further add after the killed writer must still succeed.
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
        // With SIGXFSZ ignored, a write beyond the size limit fails with an error instead of
        // killing the child.
        std::signal(SIGXFSZ, SIG_IGN);
        // Caps any file the child writes at 64 KiB.
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::int64_t stored = 0;
        for (std::int64_t n = 1; n < 100000; ++n) {
            XJournalEntry e = Entry(1, n);
            // At 200 bytes of flags per entry, the cap is reached sooner.
            e.flags = std::string(200, 'x'); // fills pages sooner
            if (!journal.Add(e))
                break;
            stored = n;
        }
        // Once more after the refusal: whether it fits or not, the file stays sound.
        XJournalEntry e = Entry(1, 0);
        // Reports how many adds succeeded before the first refusal, and whether one extra add
        // after the refusal went in.
        const std::int64_t report[2] = {stored, journal.Add(e) ? 1 : 0};
        ::_exit(::write(pipeFds[1], report, sizeof report) == sizeof report ? 0 : 6);
    }
    ::close(pipeFds[1]);
    std::int64_t report[2] = {};
    // The report is read first; the child writes it and then exits.
    ASSERT_EQ(::read(pipeFds[0], report, sizeof report), static_cast<ssize_t>(sizeof report));
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit status 0 means the report was written whole.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::int64_t stored = report[0];
    ASSERT_GT(stored, 10) << "some entries fit before the disk was full";
    // A count below 99999 shows the loop stopped at a refusal and not at its end.
    ASSERT_LT(stored, 99999) << "the disk did fill";

    CFaultJournal journal;
    ASSERT_TRUE(journal.Open(path)) << journal.LastError();
    const auto entries = journal.Read();
    // Every stored entry, plus the extra one if it went in.
    ASSERT_EQ(static_cast<std::int64_t>(entries.size()), stored + report[1]);
    // Every entry stored before the disk was full, whole and in order.
    for (std::int64_t n = 1; n <= stored; ++n) {
        // Newest first: with 100 stored and the extra entry in, entry 1 sits at index 100.
        const XJournalEntry& e = entries[static_cast<std::size_t>(stored + report[1] - n)];
        EXPECT_EQ(e.timeMs, n);
        EXPECT_EQ(e.flags, std::string(200, 'x'));
    }
}

TEST(FaultJournal, TimesReadBackAsWritten)
{
    // Accepted forms are a date alone, minutes without seconds and a space instead of T. Refused
    // are month 13, a one-digit fraction, a word and trailing text.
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
    // A round trip through the text form keeps the milliseconds, leading zeros included.
    EXPECT_EQ(ParseJournalTime(FormatJournalTime(1797469323007)), 1797469323007);
}

namespace {

// The simulator is configured with this COM number, and the master connects to the same one.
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
        // Set last, after the connect and the journal open.
        master.FindPort(kCom)->SetAlarmWatch(&watch);
    }
    // The master is one process-wide instance, so the port is disconnected after each test.
    void TearDown() override { master.Disconnect(kCom); }

    // The next entry the worker writes after `seen`.
    std::optional<XJournalEntry> NextEntry(std::uint32_t seen)
    {
        // Waits up to 15000 ms for the watch's generation to pass `seen`. The newest entry is then
        // the first one Read returns.
        if (!watch.WaitPast(seen, 15000))
            return std::nullopt;
        return journal.Read().front();
    }

    // Members are built in declaration order, so journal exists before watch, which keeps a
    // reference to it, and watch is destroyed first.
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
    // No motion window follows slave 2.
    ASSERT_EQ(drive->GetAttachedWindowCount(DriveWindow::Motion), 0u);
    ASSERT_TRUE(line.WithDrive(2, [](sim::CSimDrive& d) {
        d.SetCommandPos(12345);
        d.SetActualPos(12340);
    }));
    // What was sent to the drive before the alarm, and to another drive.
    CCommPort* port = master.FindPort(kCom);
    ASSERT_EQ(port->DRV_ServoEnable(2, 1), 0);
    // Parameter 250 is refused with a data error, and that failed result must appear in the entry.
    ASSERT_EQ(port->DRV_SetParameter(2, 250, 3), DMP_DATAERROR);
    // Sent to slave 1, so it must not show up among slave 2's commands.
    ASSERT_EQ(port->DRV_MoveStop(1, false), 0);
    sim::CSimDrive::FullStatus before{};
    // Taken before the alarm, so an entry written at once cannot be missed.
    const std::uint32_t seen = watch.Generation();
    ASSERT_TRUE(line.WithDrive(2, [&](sim::CSimDrive& d) {
        d.RaiseAlarm();
        // The drive's status at the alarm, compared with the entry's axis status and position
        // error.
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
    // The scan's commands first, then the user's; never another drive's nor a status read.
    ASSERT_GE(raised.commands.size(), 3u);
    // The user's two commands are the newest; the scan's commands come before them, hence at least
    // three.
    EXPECT_EQ(SentCommandLine(raised.commands[raised.commands.size() - 2]), "DRV_ServoEnable(1) -> ok");
    EXPECT_EQ(SentCommandLine(raised.commands.back()), "DRV_SetParameter(250, 3) -> DMP_DATAERROR 0x81");
    for (const XSentCommand& c : raised.commands) {
        EXPECT_EQ(c.command.find("MoveStop"), std::string::npos);
        EXPECT_FALSE(CCommandRing::IsStatusRead(c.frameType)) << c.command;
    }

    // Taken after the rise, so only the clear's entry moves the generation past it.
    const std::uint32_t afterRise = watch.Generation();
    ASSERT_TRUE(line.WithDrive(2, [](sim::CSimDrive& d) { d.ClearAlarm(); }));
    auto cleared = NextEntry(afterRise);
    ASSERT_TRUE(cleared);
    EXPECT_FALSE(cleared->raised);
    EXPECT_EQ(cleared->slave, 2u);
    EXPECT_EQ(cleared->flags, "Error All, Err Over load") << "a clear names what was active";
    EXPECT_EQ(watch.ActiveFlags(kCom, 2), 0u);
    // Slave 1 raised nothing, so a filter on it finds no entry.
    EXPECT_EQ(journal.Read(XJournalFilter{1u, std::nullopt, std::nullopt}).size(), 0u) << "slave 1 had none";
}
