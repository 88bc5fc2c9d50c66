/*
 * Drives CSerialLog through a fixture that fixes the clock at 10:42:17 on one day, points the log
 * into a temporary folder, then reads back the day's file to check exactly what reached it. The
 * tests cover stamped text lines and unstamped hex dumps, and when a day's file is opened,
 * switched, appended to or retried. They also check how the folder string is split and the size
 * cap that one day's file shares between two writers.
 */
#include "link/SerialLog.h"
#include "support/LogDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tavo;
using namespace tavo::test;

namespace {

class SerialLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseUtc();
        log.SetEnable(true);
        log.SetFolder(dir.Path());
        // The clock reads the fixture's now on each call, so a test moves time by assigning to now
        // between writes.
        log.SetClock([this] { return now; });
    }
    std::string File(const char* name) { return ReadWholeFile(dir.Path() + name); }

    // Declared before log, so it is built first and destroyed after it.
    CTempDir dir;
    std::time_t now = kFixedLogTime + 10 * 3600 + 42 * 60 + 17; // 10:42:17
    CSerialLog log;
};

// Bytes 0, 1, 2 and on up to n-1, so each dumped byte shows its position in the buffer.
std::vector<std::uint8_t> Sequence(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(i);
    return v;
}

} // namespace

TEST_F(SerialLog, LinesAreStampedAndDumpsLaidOutTenPerLine)
{
    // Only text lines get the [hh:mm:ss] stamp; the dumps after it are written under their title
    // without one.
    log.WriteLog("CRs232CB::FuncCommand(P%d, S%d, C0x%02X) Data error.\r\n", 3, 1, 0x12);
    const std::uint8_t frame[] = {0xAA, 0xCC, 0x01, 0x12, 0x05, 0x00, 0x00, 0x00, 0x00, 0xC4, 0xB2, 0xAA, 0xEE};
    // Thirteen bytes lay out as a line of ten and a line of three, each byte as 0xNN followed by a
    // space.
    log.Dump("Send_Buffer :", frame, sizeof frame);
    auto ten = Sequence(10);
    // Exactly ten bytes fill one line, with no empty line after it.
    log.Dump("Recv_Buffer :", ten.data(), ten.size());
    auto eleven = Sequence(11);
    log.Dump("Recv_Buffer :", eleven.data(), eleven.size());
    // A zero-length dump adds nothing, not even its title.
    log.Dump("Recv_Buffer :", eleven.data(), 0);
    // The file is read while the log still has it open, so each write is already on disk when its
    // call returns.
    EXPECT_EQ(File("Serial_Logfile_13_05_15.txt"),
              "[10:42:17]CRs232CB::FuncCommand(P3, S1, C0x12) Data error.\r\n"
              "Send_Buffer :\r\n\t0xAA 0xCC 0x01 0x12 0x05 0x00 0x00 0x00 0x00 0xC4 \r\n\t0xB2 0xAA 0xEE \r\n"
              "Recv_Buffer :\r\n\t0x00 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08 0x09 \r\n"
              "Recv_Buffer :\r\n\t0x00 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08 0x09 \r\n\t0x0A \r\n");
}

TEST_F(SerialLog, DumpsNeverOpenAFile)
{
    auto bytes = Sequence(3);
    // With no text line written first, the dump has no open file and creates none.
    log.Dump("Recv_Buffer :", bytes.data(), bytes.size());
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "Serial_Logfile_13_05_15.txt"));
}

TEST_F(SerialLog, NothingIsWrittenWhileLoggingIsOff)
{
    log.SetEnable(false);
    log.WriteLogText("hidden\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "Serial_Logfile_13_05_15.txt"));
}

TEST_F(SerialLog, FirstLineAfterMidnightStartsTheNextDaysFile)
{
    now = kFixedLogTime + 24 * 3600 - 1; // 23:59:59 on the 15th
    log.WriteLogText("late\r\n");
    // One second later it is midnight, so the next line opens the 16th's file and the dump after
    // it follows into that file.
    now += 1;
    log.WriteLogText("early\r\n");
    auto bytes = Sequence(1);
    log.Dump("Recv_Buffer :", bytes.data(), bytes.size());
    EXPECT_EQ(File("Serial_Logfile_13_05_15.txt"), "[23:59:59]late\r\n");
    EXPECT_EQ(File("Serial_Logfile_13_05_16.txt"), "[00:00:00]early\r\nRecv_Buffer :\r\n\t0x00 \r\n");
}

TEST_F(SerialLog, AppendsToTheDaysFileAcrossRuns)
{
    log.WriteLogText("first run\r\n");
    log.CloseLogFile();
    // A new instance on the same day appends after the first run's line instead of truncating the
    // file.
    CSerialLog second;
    second.SetEnable(true);
    second.SetFolder(dir.Path());
    second.SetClock([this] { return now; });
    second.WriteLogText("second run\r\n");
    second.CloseLogFile();
    EXPECT_EQ(File("Serial_Logfile_13_05_15.txt"), "[10:42:17]first run\r\n[10:42:17]second run\r\n");
}

TEST_F(SerialLog, FolderCountsOnlyUpToItsLastSeparator)
{
    std::filesystem::create_directory(dir.Path() + "logs");
    // Everything up to and including the last separator is taken as the folder.
    log.SetFolder(dir.Path() + "logs/");
    log.WriteLogText("inside\r\n");
    log.CloseLogFile();
    EXPECT_EQ(File("logs/Serial_Logfile_13_05_15.txt"), "[10:42:17]inside\r\n");

    // Without the trailing separator the last component reads as a file name.
    log.SetFolder(dir.Path() + "logs");
    // The trailing "logs" is dropped, so the day's file is written directly in the temporary
    // folder.
    log.WriteLogText("beside\r\n");
    EXPECT_EQ(File("Serial_Logfile_13_05_15.txt"), "[10:42:17]beside\r\n");
}

TEST_F(SerialLog, AFileThatCannotBeCreatedIsRetriedAtTheNextLine)
{
    log.SetFolder(dir.Path() + "missing/");
    // The folder does not exist yet, so this line is lost. The file is opened again on the next
    // line rather than the failure being kept.
    log.WriteLogText("lost\r\n");
    std::filesystem::create_directory(dir.Path() + "missing");
    log.WriteLogText("kept\r\n");
    EXPECT_EQ(File("missing/Serial_Logfile_13_05_15.txt"), "[10:42:17]kept\r\n");
}

TEST_F(SerialLog, EmptyFolderMeansTheProgramFolder)
{
    log.SetFolder("");
    // An empty folder puts the file beside the running executable, as found through
    // /proc/self/exe.
    EXPECT_EQ(std::filesystem::path(log.FilePathFor(now)).parent_path(),
              std::filesystem::canonical("/proc/self/exe").parent_path());
}

TEST_F(SerialLog, ADaysFileStopsAtItsCapWithALastLineSayingSo)
{
    constexpr std::size_t kCap = 400;
    log.SetSizeCap(kCap);
    CSerialLog otherPort; // a second port writing into the same day's file
    otherPort.SetEnable(true);
    otherPort.SetFolder(dir.Path());
    otherPort.SetClock([this] { return now; });
    otherPort.SetSizeCap(kCap);
    auto bytes = Sequence(12);
    // Each round writes a HEADER line and a twelve-byte dump from log and a CRC line from
    // otherPort, well past 400 bytes over twenty rounds.
    for (int i = 0; i < 20; ++i) {
        log.WriteLog("CRs232CB::RecvPacket(P%d, S%d, C0x%02X) HEADER failed.\r\n", 3, 1, 0x40);
        log.Dump("Recv_Buffer :", bytes.data(), bytes.size());
        otherPort.WriteLog("CRs232CB::RecvPacket(P%d, S%d, C0x%02X) CRC Failed.\r\n", 4, 2, 0x13);
    }
    const std::string stopped =
        "[10:42:17]Serial log stopped: this day's file reached its size limit of 400 bytes.\r\n";
    std::string text = File("Serial_Logfile_13_05_15.txt");
    // The closing notice fits inside the cap and is the file's last line, whichever of the two
    // writers reached the limit.
    EXPECT_LE(text.size(), kCap);
    ASSERT_GE(text.size(), stopped.size());
    EXPECT_EQ(text.substr(text.size() - stopped.size()), stopped);
    // Position 0 shows the file begins with the first line written, not with the notice.
    EXPECT_EQ(text.find("[10:42:17]CRs232CB::RecvPacket(P3, S1, C0x40) HEADER failed.\r\n"), 0u)
        << "lines are written until the cap";

    // The next day starts a new file with room again.
    now += 24 * 3600;
    log.WriteLog("CRs232CB::RecvPacket(P%d, S%d, C0x%02X) CRC Failed.\r\n", 3, 1, 0x40);
    // The cap holds per day: the new day's file takes the line in full.
    EXPECT_EQ(File("Serial_Logfile_13_05_16.txt"), "[10:42:17]CRs232CB::RecvPacket(P3, S1, C0x40) CRC Failed.\r\n");
}
