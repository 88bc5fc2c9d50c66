// Parameter, I/O map and position table files: written from one simulated
// drive, read into another, and the broken or unusual files.
#include "DriveFixture.h"
#include "models/DriveBackup.h"
#include "models/ModelFileHeader.h"
#include "models/ProgInterface.h"
#include "platform/Profile.h"

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace tavo::test {
namespace {

// Progress sink that only records the last range, step and position, so tests can check how far a
// load got. It never cancels. Position starts at -1, so a bar that was never set is visible.
class CProgressRecord : public CProgInterface {
public:
    bool Open(void*) override { return true; }
    bool IsCancelled() override { return false; }
    void SetText(const std::string&) override {}
    void SetBarRange(int l, int u) override
    {
        lower = l;
        upper = u;
    }
    void SetBarStep(int s) override { step = s; }
    // Both setters return the position held before the change.
    int SetBarPosition(int p) override { return std::exchange(position, p); }
    int AdvanceBy(int a) override { return std::exchange(position, position + a); }
    int Advance() override { return AdvanceBy(step); }
    int lower = -1, upper = -1, step = 0, position = -1;
};

void WriteFile(const std::string& path, const std::string& text)
{
    // Binary mode keeps the bytes exact, which matters because tests cut files at chosen byte
    // offsets.
    std::ofstream(path, std::ios::binary) << text;
}

class DriveFilesTest : public DriveFixture {
protected:
    // Slave number of the second drive; the first drive uses the fixture's kSlave.
    static constexpr std::uint8_t kOther = 4;

    std::string Path(const char* name) const { return files.Path() + name; }

    // Two drives of one model on the line: the source and the target of a file.
    void TwoDrives(std::uint8_t model)
    {
        // Both simulated drives are started before the boards are made: the source on kSlave, the
        // target on kOther, both of the given model.
        ASSERT_NE(StartDrive(model, kSlave), nullptr);
        ASSERT_NE(StartDrive(model, kOther), nullptr);
        source = &MakeBoard(model, kSlave);
        target = &MakeBoard(model, kOther);
    }

    CTempDir files;
    CBoardInterface* source = nullptr;
    CBoardInterface* target = nullptr;
    CProgressRecord progress;
};

TEST_F(DriveFilesTest, TheModelHeaderIsWrittenOnceAndComparedIgnoringCase)
{
    const std::string path = Path("p.fpt");
    // With no file yet, no header can match.
    EXPECT_FALSE(IsModelHeaderMatching(path, "Tavo-SERVO Vima-Q-ALL")) << "no file";
    WriteFile(path, "[Other]\nKey=1\n");
    ASSERT_TRUE(WriteModelHeader(path, "Tavo-SERVO Vima-Q-ALL"));
    EXPECT_TRUE(IsModelHeaderMatching(path, "tavo-servo vima-q-all"));
    // The comparison ignores case but covers the whole name, so a longer name with the same start
    // fails.
    EXPECT_FALSE(IsModelHeaderMatching(path, "Tavo-SERVO Vima-Q-ALL 60i"));
    EXPECT_EQ(ReadProfileInt(path, "Other", "Key", 0), 1) << "other sections stay";

    // The true argument empties the file before writing the header, so the [Other] section from
    // before is gone.
    ASSERT_TRUE(WriteModelHeader(path, "Tavo-Relaxis", true));
    EXPECT_TRUE(IsModelHeaderMatching(path, "TAVO-RELAXIS"));
    EXPECT_EQ(ReadProfileInt(path, "Other", "Key", 0), 0) << "emptied first";

    WriteFile(path, "[Info]\nModel=\n");
    // Even with an empty file model and an empty wanted model, the result is no match.
    EXPECT_FALSE(IsModelHeaderMatching(path, "")) << "an empty model never matches";
}

TEST_F(DriveFilesTest, ParametersSurviveAFileRoundTripIncludingNegativeValues)
{
    TwoDrives(30);
    // Sets negative values straight on the simulated drive, so the board first learns them through
    // LoadAllParameters.
    OnDrive([](sim::CSimDrive& d) {
        ASSERT_EQ(d.SetParameter(13, -100000), 0); // software minus limit
        ASSERT_EQ(d.SetParameter(22, -555), 0);    // origin offset
        ASSERT_EQ(d.SetParameter(1, 23456), 0);
    });
    ASSERT_TRUE(source->LoadAllParameters());
    const std::string path = Path("drive.fpt");
    // The header is written to an emptied file first. The header check at the target afterwards
    // shows that SaveParametersToFile keeps it.
    ASSERT_TRUE(WriteModelHeader(path, source->GetModelName(), true));

    ASSERT_TRUE(source->SaveParametersToFile(path));

    // ParamCnt is this model's 40 parameters, and negative values are stored as signed decimal
    // text.
    EXPECT_EQ(ReadProfileInt(path, "Parameter", "ParamCnt", 0), 40);
    EXPECT_EQ(ReadProfileString(path, "Parameter", "13", ""), "-100000");
    EXPECT_TRUE(IsModelHeaderMatching(path, target->GetModelName()));

    ASSERT_TRUE(target->LoadParametersFromFile(path, &progress));

    // Range and final position equal the parameter count, one bar step per parameter sent.
    EXPECT_EQ(progress.upper, 40);
    EXPECT_EQ(progress.position, 40);
    std::vector<std::int32_t> a, b;
    OnDrive([&](sim::CSimDrive& d) { for (std::uint32_t p = 0; p < 40; ++p) a.push_back(d.Params().Get(p)); });
    OnDrive([&](sim::CSimDrive& d) { for (std::uint32_t p = 0; p < 40; ++p) b.push_back(d.Params().Get(p)); },
            kOther);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b[13], -100000);
    EXPECT_EQ(target->GetParameter(22), -555);
}

// A file of a firmware with fewer parameters loads what it holds; the
// parameters it does not know keep their values (rather than the zeros that
// missing keys once gave, which most ranges refuse).
TEST_F(DriveFilesTest, AShortParameterCountLoadsTheParametersItHoldsAndKeepsTheRest)
{
    CBoardInterface& board = Connect(30);
    std::vector<std::int32_t> before;
    OnDrive([&](sim::CSimDrive& d) {
        for (std::uint32_t p = 0; p < 40; ++p)
            before.push_back(d.Params().Get(p));
    });
    const std::string path = Path("short.fpt");
    std::string text = "[Info]\nModel=Tavo-SERVO Vima-Q-ALL\n[Parameter]\nParamCnt=10\n";
    std::vector<std::int32_t> sent;
    for (std::uint32_t p = 0; p < 10; ++p) {
        const CParamItemInfo* info = board.GetParamItemInfo(p);
        ASSERT_NE(info, nullptr);
        // Picks a value that differs from the current one: the maximum, or the minimum when the
        // maximum is already current. A changed value on the drive then proves that the parameter
        // was written.
        sent.push_back(info->GetMax() != before[p] ? info->GetMax() : info->GetMin());
        text += std::to_string(p) + "=" + std::to_string(sent.back()) + "\n";
    }
    WriteFile(path, text);

    ASSERT_TRUE(board.LoadParametersFromFile(path, &progress)) << board.GetFileProblem();

    EXPECT_EQ(progress.upper, 10);
    EXPECT_EQ(progress.position, 10);
    OnDrive([&](sim::CSimDrive& d) {
        for (std::uint32_t p = 0; p < 40; ++p)
            EXPECT_EQ(d.Params().Get(p), p < 10 ? sent[p] : before[p]) << p;
    });
}

TEST_F(DriveFilesTest, AParameterFileWithoutValuesFailsBeforeSending)
{
    CBoardInterface& board = Connect(30);
    // Counting requests before and after shows that none of these files leads to anything being
    // sent.
    const unsigned before = Requests();
    // An empty Parameter section, no Parameter section and an empty file must all fail.
    for (const char* text : {"[Info]\nModel=Tavo-SERVO Vima-Q-ALL\n[Parameter]\n", "[Info]\nModel=x\n", ""}) {
        WriteFile(Path("empty.fpt"), text);
        EXPECT_FALSE(board.LoadParametersFromFile(Path("empty.fpt"), &progress)) << text;
    }
    EXPECT_FALSE(board.LoadParametersFromFile(Path("missing.fpt"), nullptr));
    EXPECT_EQ(Requests(), before);
}

TEST_F(DriveFilesTest, ALoadStopsAtTheFirstValueTheDriveRefuses)
{
    CBoardInterface& board = Connect(30);
    ASSERT_TRUE(board.LoadAllParameters());
    const std::string path = Path("bad.fpt");
    ASSERT_TRUE(board.SaveParametersToFile(path));
    // A valid file whose value 2 this drive's firmware does not take.
    const std::int32_t two = board.GetParameter(2) == 1 ? 2 : 1;
    ASSERT_TRUE(board.GetParamItemInfo(2)->IsInRange(two));
    ASSERT_TRUE(WriteProfileString(path, "Parameter", "2", std::to_string(two)));
    // Parameter 1 gets its minimum, or its maximum when the minimum is already current, so its
    // write is visible on the drive.
    const std::int32_t one = board.GetParamItemInfo(1)->GetMin() != board.GetParameter(1)
                                 ? board.GetParamItemInfo(1)->GetMin()
                                 : board.GetParamItemInfo(1)->GetMax();
    ASSERT_TRUE(WriteProfileString(path, "Parameter", "1", std::to_string(one)));
    ASSERT_TRUE(WriteProfileString(path, "Parameter", "3", "77"));
    OnDrive([&](sim::CSimDrive& d) {
        // Replaces the simulated drive's own definitions with open ranges, except that parameter 2
        // must be at least two + 1. The board's range check passes the file's value, but the drive
        // refuses it.
        std::vector<sim::CSimParams::Definition> defs(40, {INT_MIN, INT_MAX, 0});
        defs[2] = {two + 1, INT_MAX, two + 1};
        d.Params().SetDefinitions(defs, true);
    });

    EXPECT_FALSE(board.LoadParametersFromFile(path, &progress));

    // Two bar steps, for parameters 0 and 1, were taken before the refusal at 2 ended the load.
    EXPECT_EQ(progress.position, 2);
    EXPECT_NE(board.GetFileProblem().find("parameter 2 = " + std::to_string(two)), std::string::npos)
        << board.GetFileProblem();
    OnDrive([&](sim::CSimDrive& d) {
        EXPECT_EQ(d.Params().Get(1), one) << "written before the refusal";
        EXPECT_NE(d.Params().Get(3), 77) << "not reached";
    });
}

TEST_F(DriveFilesTest, SavingWithoutACacheWritesZerosAndAnUnwritableFileFails)
{
    // A board made without Connect holds no cached values and still saves. 40 parameter keys plus
    // ParamCnt make 41 keys, each value 0.
    CBoardInterface& board = MakeBoard(30);
    const std::string path = Path("zeros.fpt");
    ASSERT_TRUE(board.SaveParametersToFile(path));
    CProfile p;
    ASSERT_TRUE(p.Load(path));
    EXPECT_EQ(p.Keys("Parameter").size(), 41u);
    EXPECT_EQ(p.GetInt("Parameter", "39", -1), 0);

    const std::string nowhere = Path("no-such-folder/x.fpt");
    // The folder does not exist, so all three saves must report failure.
    EXPECT_FALSE(board.SaveParametersToFile(nowhere));
    EXPECT_FALSE(board.SaveIOMapToFile(nowhere));
    EXPECT_FALSE(board.SavePosTableToFile(nowhere));
}

TEST_F(DriveFilesTest, TheIOMapSurvivesAFileRoundTrip)
{
    TwoDrives(1);
    OnDrive([](sim::CSimDrive& d) {
        ASSERT_EQ(d.SetIoMap(7, 0x00000400, 1), 0); // logic 11, high active
        ASSERT_EQ(d.SetIoMap(8, 0, 0), 0);
        ASSERT_EQ(d.SetIoMap(12 + 9, 0x00800000, 1), 0); // output logic 24
    });
    ASSERT_TRUE(source->LoadIOAssignMap());
    const std::string path = Path("map.fit");

    ASSERT_TRUE(source->SaveIOMapToFile(path));

    CProfile file;
    ASSERT_TRUE(file.Load(path));
    // The first input and output pins carry only a Level key: their logic is not written to the
    // file.
    EXPECT_EQ(file.Keys("INPUT0_MAP"), std::vector<std::string>{"Level"});
    EXPECT_EQ(file.Keys("OUTPUT0_MAP"), std::vector<std::string>{"Level"});
    EXPECT_EQ(file.GetInt("INPUT7_MAP", "LogicNo", -1), 11);
    EXPECT_EQ(file.GetInt("INPUT7_MAP", "Level", -1), 1);
    EXPECT_EQ(file.GetInt("INPUT8_MAP", "LogicNo", -1), 0);
    EXPECT_EQ(file.GetInt("OUTPUT9_MAP", "LogicNo", -1), 24);
    // Output 9 is pin index 12 + 9 = 21, so this model has 12 inputs and 22 pins in all, and there
    // is no section for input 12.
    EXPECT_FALSE(file.HasSection("INPUT12_MAP"));

    // The fixed pins' logics are not known before the drive's map is read:
    // nothing is sent rather than a level with no logic.
    const unsigned before = Requests();
    // The target has not yet read its own map, so the load refuses before sending anything.
    EXPECT_FALSE(target->LoadIOMapFromFile(path, &progress));
    EXPECT_EQ(Requests(), before);

    ASSERT_TRUE(target->LoadIOAssignMap());
    ASSERT_TRUE(target->LoadIOMapFromFile(path, &progress));

    // One bar step per pin, 22 in all.
    EXPECT_EQ(progress.upper, 22);
    EXPECT_EQ(progress.position, 22);
    for (std::uint32_t index = 0; index < 22; ++index) {
        std::optional<sim::CSimIoMap::Pin> a, b;
        OnDrive([&](sim::CSimDrive& d) { a = d.IoMap().Get(index); });
        OnDrive([&](sim::CSimDrive& d) { b = d.IoMap().Get(index); }, kOther);
        // Raw mask and level of each pin must match between the two drives.
        EXPECT_EQ(a->mask, b->mask) << "pin " << index;
        EXPECT_EQ(a->level, b->level) << "pin " << index;
    }
}

TEST_F(DriveFilesTest, AnIOMapFileWiringALimitToAnAssignablePinIsRefused)
{
    TwoDrives(30);
    ASSERT_TRUE(source->LoadIOAssignMap());
    const std::string path = Path("limit.fit");
    ASSERT_TRUE(source->SaveIOMapToFile(path));
    // Logic 2 belongs to a fixed input pin, so assigning it to assignable pin 5 makes the file
    // invalid.
    ASSERT_TRUE(WriteProfileString(path, "INPUT5_MAP", "LogicNo", "2"));
    std::uint32_t pin5Before = 0;
    // Recorded from the target drive, to show afterwards that pin 5 was not touched.
    OnDrive([&](sim::CSimDrive& d) { pin5Before = d.IoMap().Get(5)->mask; }, kOther);
    ASSERT_TRUE(target->LoadIOAssignMap());
    const unsigned before = Requests();

    // The whole file is checked first: pins 0 to 4 are no longer sent.
    EXPECT_FALSE(target->LoadIOMapFromFile(path, &progress));

    EXPECT_EQ(Requests(), before);
    EXPECT_NE(target->GetFileProblem().find("LogicNo 2 belongs to fixed input pin 1"), std::string::npos)
        << target->GetFileProblem();
    OnDrive([&](sim::CSimDrive& d) { EXPECT_EQ(d.IoMap().Get(5)->mask, pin5Before); }, kOther);
}

TEST_F(DriveFilesTest, AnIOMapFileWithoutTheFirstInputFailsBeforeSending)
{
    CBoardInterface& board = Connect(30);
    // The file has a model header and one output-side level, but no INPUT0_MAP section.
    WriteFile(Path("none.fit"), "[Info]\nModel=Tavo-SERVO Vima-Q-ALL\n[INPUT1_MAP]\nLevel=1\n");
    const unsigned before = Requests();
    EXPECT_FALSE(board.LoadIOMapFromFile(Path("none.fit"), &progress));
    EXPECT_EQ(Requests(), before);
}

// An item with every field set to a distinct, non-default value, so a round trip that loses or
// swaps any field shows up. It includes kNoTarget, a high speed above INT32_MAX and reserved bytes
// of 0xFF.
PosTableItem Sample(std::int32_t position)
{
    PosTableItem r;
    r.command = 7;
    r.position = position;
    r.lowSpeed = 300;
    r.highSpeed = 3000000000u; // beyond the signed range: must come back unchanged
    r.accelTime = 100;
    r.decelTime = 200;
    r.waitTime = 50;
    r.continuous = 1;
    r.jumpTarget = 10005;
    r.jpt0 = 1;
    r.jpt1 = 2;
    r.jpt2 = PosTableItem::kNoTarget;
    r.loopCount = 3;
    r.loopJumpTarget = 4;
    r.ptSet = 0x12;
    r.loopClearItem = PosTableItem::kNoTarget;
    r.checkInpos = 1;
    r.triggerPos = -77;
    r.triggerTime = 9;
    r.pushRatio = 40;
    r.pushSpeed = 5000;
    r.pushPosition = -12;
    r.pushMode = 2;
    r.reserved.fill(0xFF);
    return r;
}

TEST_F(DriveFilesTest, ThePositionTableSurvivesAFileRoundTrip)
{
    TwoDrives(30);
    ASSERT_TRUE(source->PosTableWriteItem(0, Sample(-1000), false));
    ASSERT_TRUE(source->PosTableWriteItem(5, Sample(2147483647), false));
    ASSERT_TRUE(source->LoadPosTable());
    const std::string path = Path("table.txt");
    ASSERT_TRUE(WriteModelHeader(path, source->GetModelName(), true));

    ASSERT_TRUE(source->SavePosTableToFile(path));

    CProfile file;
    ASSERT_TRUE(file.Load(path));
    // Only the items holding data, 0 and 5, are written as keys.
    EXPECT_EQ(file.Keys("PosTable"), (std::vector<std::string>{"0", "5"}));
    // A line holds 23 decimal fields in field order, split by a tab and a space. kNoTarget prints
    // as 65535, ptSet 0x12 as 18, and the reserved bytes are not written.
    EXPECT_EQ(file.GetString("PosTable", "0", ""),
              "7\t -1000\t 300\t 3000000000\t 100\t 200\t 50\t 1\t 10005\t 1\t 2\t 65535\t 3\t 4\t 18\t 65535\t 1\t "
              "-77\t 9\t 40\t 5000\t -12\t 2");

    ASSERT_TRUE(target->LoadPosTableFromFile(path, &progress));

    // The whole table of 64 items is written, with one bar step per item, whether the file names
    // an item or not.
    EXPECT_EQ(progress.upper, 64);
    EXPECT_EQ(progress.position, 64);
    OnDrive([&](sim::CSimDrive& d) {
        EXPECT_EQ(PosTableItem::FromBytes(d.PosTable().Read(0).data()), Sample(-1000));
        EXPECT_EQ(PosTableItem::FromBytes(d.PosTable().Read(5).data()), Sample(2147483647));
        // Item 1 was never written on the source, so it stays empty on the target.
        EXPECT_FALSE(d.PosTable().HoldsData(1));
    }, kOther);
}

TEST_F(DriveFilesTest, ReadingTheSettingsAsksForEachValueOnceAndKeepsEveryAnswer)
{
    // Model 1: limits and origin wired by default, a table of four blocks.
    // The parameters just read hold the levels the map's load would read
    // again, and the table's probe answers for its first block.
    TwoDrives(1);
    // Items 2 and 130 are far apart, so they fall into different blocks of kPosTableBlockItems
    // items.
    const PosTableItem first = Sample(-1000), later = Sample(4242);
    ASSERT_TRUE(source->PosTableWriteItem(2, first, false));
    ASSERT_TRUE(source->PosTableWriteItem(130, later, false));
    OnDrive([](sim::CSimDrive& d) {
        // Both levels are set on the drive only; the expected request counts show the map's load
        // does not ask for them again.
        ASSERT_TRUE(d.Params().Set(param::LimitInputLevel, 1));
        ASSERT_TRUE(d.Params().Set(param::OriginInputLevel, 1));
    });
    const XDriveFiles wanted{"p", "m", "t"};
    struct Case {
        const char* what;
        std::function<bool(std::string&)> read;
    };
    const Case cases[] = {
        {"read", [&](std::string& problem) { return ReadDriveSettings(*source, wanted, problem); }},
        {"saved",
         [&](std::string& problem) {
             const XDriveFiles paths{Path("s.fpt"), Path("s.fit"), Path("s.txt")};
             for (const std::string& path : {paths.parameters, paths.ioMap, paths.posTable})
                 if (!WriteModelHeader(path, source->GetModelName(), true))
                     return false;
             return SaveDriveSettings(*source, paths, problem);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the requests this case made are counted, from the log size taken before it.
        const std::size_t before = line.RequestLog().size();
        std::string problem;
        ASSERT_TRUE(c.read(problem)) << problem;
        const auto log = line.RequestLog();
        std::map<std::uint8_t, unsigned> asked;
        for (std::size_t i = before; i < log.size(); ++i) {
            EXPECT_EQ(log[i].slave, kSlave);
            ++asked[log[i].type];
        }
        const CIOInfo& io = source->GetIOInfo();
        // Expected count for each request type, and no other type: one per parameter, one per pin,
        // one probe plus one per block rounded up, and two of the last type. Any extra or repeated
        // request makes the maps differ.
        const std::map<std::uint8_t, unsigned> once = {
            {0x13, source->GetParameterCount()},
            {0x25, io.GetInputPinCount() + io.GetOutputPinCount()},
            // The table's probe for block queries, then each block.
            {0x6C, 1 + (source->GetPosTableCount() + kPosTableBlockItems - 1) / kPosTableBlockItems},
            {0x60, 2},
        };
        EXPECT_EQ(asked, once);
        EXPECT_EQ(source->GetParameter(param::LimitInputLevel), 1);
        EXPECT_EQ(source->GetParameter(param::OriginInputLevel), 1);
        ASSERT_NE(source->GetPosTableItem(2), nullptr);
        EXPECT_EQ(*source->GetPosTableItem(2), first);
        EXPECT_EQ(*source->GetPosTableItem(130), later);
        // Item 3 was never written, yet the board holds it as an empty item after the block reads.
        EXPECT_TRUE(source->GetPosTableItem(3)->IsEmpty());
    }
}

TEST_F(DriveFilesTest, ItemsMissingFromTheFileAreErased)
{
    CBoardInterface& board = Connect(30);
    // Writes items 2, 3 and 40 first, so that erasing 2 and 40 is visible afterwards.
    for (std::uint16_t i : {2, 3, 40})
        ASSERT_TRUE(board.PosTableWriteItem(i, Sample(i), false));
    WriteFile(Path("one.txt"), "[PosTable]\n3=3\t 450\t 1\t 2\t 3\t 4\t 5\t 0\t 65535\t 65535\t 65535\t 65535\t 0\t "
                               "65535\t 0\t 65535\t 0\t 11\t 12\t 13\t 14\t -15\t 16\t 99\n");
    // Clears the link log, so the text count covers only this load.
    link.Clear();

    ASSERT_TRUE(board.LoadPosTableFromFile(Path("one.txt"), &progress));

    EXPECT_EQ(link.Texts().size(), 64u) << "every item was written";
    OnDrive([](sim::CSimDrive& d) {
        for (std::uint16_t i = 0; i < 64; ++i) {
            const auto& bytes = d.PosTable().Read(i);
            if (i == 3)
                continue;
            // Every item but 3 must be all 0xFF bytes, including 2 and 40 written before, because
            // the file does not name them.
            EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0xFF; })) << i;
        }
        const PosTableItem r = PosTableItem::FromBytes(d.PosTable().Read(3).data());
        EXPECT_EQ(r.command, 3);
        EXPECT_EQ(r.position, 450);
        EXPECT_EQ(r.triggerPos, 11);
        EXPECT_EQ(r.pushPosition, -15);
        EXPECT_EQ(r.pushMode, 16) << "the 24th value is ignored";
    });
}

TEST_F(DriveFilesTest, UnusualLinesLoadAsTheirFieldsAllow)
{
    CBoardInterface& board = Connect(30);
    // An item line may have 17 to 23 values. Missing trailing fields load as 0, and the reserved
    // bytes come out as 0xFF.
    WriteFile(Path("odd.txt"),
              "[PosTable]\n"
              // 17 values: no trigger and push fields
              "0=1\t -20\t 5\t 6\t 7\t 8\t 9\t 0\t 65535\t 65535\t 65535\t 65535\t 0\t 65535\t 0\t 65535\t 1\n"
              // an empty command, with runs of separators
              "1=65535\t\t  1 2\t 3\t 4\t 5\t 6\t 0\t 65535\t 65535\t 65535\t 65535\t 0\t 65535\t 0\t 65535\t 0\r\n"
              // the widest values of their fields and targets of the 10000 form
              "2=2\t -2147483648\t 4294967295\t 0\t 65535\t 0\t 0\t 0\t 10063\t 63\t 0\t 65535\t 0\t 10000\t 0\t "
              "63\t 0\t 2147483647\t 0\t 0\t 0\t 0\t 0\n"
              "3=\n");

    // A null progress pointer is accepted and simply gets no updates.
    ASSERT_TRUE(board.LoadPosTableFromFile(Path("odd.txt"), nullptr)) << board.GetFileProblem();

    OnDrive([](sim::CSimDrive& d) {
        const PosTableItem a = PosTableItem::FromBytes(d.PosTable().Read(0).data());
        EXPECT_EQ(a.command, 1);
        EXPECT_EQ(a.position, -20);
        EXPECT_EQ(a.checkInpos, 1);
        EXPECT_EQ(a.triggerPos, 0);
        EXPECT_EQ(a.triggerTime, 0);
        EXPECT_EQ(a.pushRatio, 0);
        EXPECT_EQ(a.pushSpeed, 0u);
        EXPECT_EQ(a.pushPosition, 0);
        EXPECT_EQ(a.pushMode, 0);
        EXPECT_EQ(a.reserved, (std::array<std::uint8_t, 6>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
        EXPECT_FALSE(d.PosTable().HoldsData(1)) << "command 65535 is an empty item";
        const PosTableItem c = PosTableItem::FromBytes(d.PosTable().Read(2).data());
        EXPECT_EQ(c.position, INT32_MIN);
        EXPECT_EQ(c.lowSpeed, 0xFFFFFFFFu);
        EXPECT_EQ(c.accelTime, 65535);
        EXPECT_EQ(c.jumpTarget, 10063);
        EXPECT_EQ(c.loopClearItem, 63);
        EXPECT_EQ(c.triggerPos, INT32_MAX);
        EXPECT_FALSE(d.PosTable().HoldsData(3)) << "an empty value erases the item";
    });
}

TEST_F(DriveFilesTest, ARefusedItemEndsTheTableLoad)
{
    CBoardInterface& board = Connect(30);
    WriteFile(Path("t.txt"), "[PosTable]\n0=" + FormatPosTableLine(Sample(10)) + "\n");
    // With answers dropped at 1.0, no answer comes back, so the first item write times out.
    DropAnswers(1.0);
    EXPECT_FALSE(board.LoadPosTableFromFile(Path("t.txt"), &progress));
    // The bar never advanced, because no item was written.
    EXPECT_EQ(progress.position, 0);
    // The load gives up after the first unanswered write instead of trying the other items.
    ASSERT_EQ(link.Questions().size(), 1u);
    // Unanswered writes are a time-out, not a table error of the drive.
    EXPECT_EQ(link.Questions()[0].code, DMC_TIMEOUT_ERROR);
}

// Everything a drive holds that a file load could change.
struct SimState {
    std::vector<std::int32_t> params;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> pins;
    std::vector<sim::PosRecord> items;
    bool operator==(const SimState&) const = default;
};

SimState StateOf(sim::CSimDrive& d)
{
    SimState st;
    for (std::uint32_t p = 0; p < d.Params().Count(); ++p)
        st.params.push_back(d.Params().Get(p));
    for (std::uint32_t i = 0; i < d.IoMap().PinCount(); ++i)
        st.pins.emplace_back(d.IoMap().Get(i)->mask, d.IoMap().Get(i)->level);
    for (std::uint16_t i = 0; i < d.PosTable().Count(); ++i)
        st.items.push_back(d.PosTable().Read(i));
    return st;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    // Replaces only the first occurrence. A missing pattern fails the test but returns the text
    // unchanged, so the case still runs.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::string LineOf(const std::string& text, const std::string& start)
{
    // Finds the first line that starts with start by searching "\n" + start, so the text's very
    // first line never matches; empty when not found. For example, "a\nb=1\n" with "b=" gives at
    // 1, one newline before it, so "2".
    const std::size_t at = text.find("\n" + start);
    return at == std::string::npos ? "" : std::to_string(std::count(text.begin(), text.begin() + at + 1, '\n') + 1);
}

// Each kind of damage is found before the first byte goes to the drive, and
// the refusal names the line.
TEST_F(DriveFilesTest, DamagedFilesAreRefusedBeforeAnythingIsSent)
{
    CBoardInterface& board = Connect(30);
    ASSERT_TRUE(board.LoadAllParameters());
    ASSERT_TRUE(board.LoadIOAssignMap());
    ASSERT_TRUE(board.PosTableWriteItem(4, Sample(-1000), false));
    ASSERT_TRUE(board.LoadPosTable());
    std::string fpt, fit, txt;
    // Files saved through the board's own writers form the valid starting texts; each case damages
    // one of them.
    ASSERT_TRUE(SaveDriveFile(Path("v.fpt"), board.GetModelName(), [&](CProfile& p) { board.WriteParametersTo(p); }));
    ASSERT_TRUE(SaveDriveFile(Path("v.fit"), board.GetModelName(), [&](CProfile& p) { board.WriteIOMapTo(p); }));
    ASSERT_TRUE(SaveDriveFile(Path("v.txt"), board.GetModelName(), [&](CProfile& p) { board.WritePosTableTo(p); }));
    for (auto [name, text] : {std::pair{"v.fpt", &fpt}, {"v.fit", &fit}, {"v.txt", &txt}}) {
        std::ifstream in(Path(name), std::ios::binary);
        // Reads each saved file whole as raw bytes, so a case can cut or edit it at exact offsets.
        text->assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string item4 = "4=" + FormatPosTableLine(Sample(-1000));
    ASSERT_NE(txt.find(item4), std::string::npos) << txt;
    const std::string param2 = "2=" + std::to_string(board.GetParameter(2));
    const CParamItemInfo* info2 = board.GetParamItemInfo(2);

    enum Kind { Fpt, Fit, Txt };
    struct Case {
        const char* what;
        Kind kind;
        std::string text;
        std::string line; // the line the refusal names
    };
    // Cases with an empty line only check that some problem text is given; the others check that
    // it starts with "line N:".
    const std::vector<Case> cases = {
        {"a .fpt cut in its last line", Fpt, fpt.substr(0, fpt.size() - 2), LineOf(fpt, "Entries=")},
        {"a .fpt cut after a whole line", Fpt, fpt.substr(0, fpt.find("\n20=") + 1), LineOf(fpt, "ParamCnt=")},
        {"a count above the keys present", Fpt, Replaced(fpt, "\n17=", "\n;17="), LineOf(fpt, "ParamCnt=")},
        {"a key beyond the count", Fpt, Replaced(fpt, "ParamCnt=40", "ParamCnt=39"), LineOf(fpt, "39=")},
        {"a count beyond the model", Fpt, Replaced(fpt, "ParamCnt=40", "ParamCnt=41"), LineOf(fpt, "ParamCnt=")},
        {"a value that does not parse", Fpt, Replaced(fpt, "\n" + param2, "\n2=12abc"), LineOf(fpt, "2=")},
        {"a value beyond 32 bits", Fpt, Replaced(fpt, "\n" + param2, "\n2=4294967297"), LineOf(fpt, "2=")},
        {"a value out of its range", Fpt, Replaced(fpt, "\n" + param2, "\n2=" + std::to_string(info2->GetMax() + 1LL)),
         LineOf(fpt, "2=")},
        {"a .fit cut short", Fit, fit.substr(0, fit.find("[OUTPUT0_MAP]")), ""},
        {"a .fit cut in its last line", Fit, fit.substr(0, fit.size() - 1),
         std::to_string(std::count(fit.begin(), fit.end(), '\n'))},
        {"LogicNo=abc", Fit, Replaced(fit, "[INPUT5_MAP]\nLogicNo=", "[INPUT5_MAP]\nLogicNo=abc;"),
         std::to_string(std::stoi(LineOf(fit, "[INPUT5_MAP]")) + 1)},
        {"a logic beyond the drive's", Fit, Replaced(fit, "[INPUT5_MAP]\nLogicNo=", "[INPUT5_MAP]\nLogicNo=33;"), ""},
        {"a negative level", Fit, Replaced(fit, "[INPUT0_MAP]\nLevel=", "[INPUT0_MAP]\nLevel=-1;"), ""},
        {"a position beyond 32 bits", Txt,
         Replaced(txt, item4, "4=7\t 4294967296" + item4.substr(item4.find("\t 300"))), LineOf(txt, "4=")},
        {"words instead of numbers", Txt, Replaced(txt, item4, "4=abc def"), LineOf(txt, "4=")},
        {"a speed of -1", Txt, Replaced(txt, "\t 300\t", "\t -1\t"), LineOf(txt, "4=")},
        {"a jump target beyond the table", Txt, Replaced(txt, "\t 10005\t", "\t 9999\t"), LineOf(txt, "4=")},
        {"a JPT target beyond the 10000 form", Txt, Replaced(txt, "\t 10005\t", "\t 10064\t"), LineOf(txt, "4=")},
        {"an item beyond the table", Txt, Replaced(txt, item4, "64" + item4.substr(1)), LineOf(txt, "4=")},
        {"a line of 10 values", Txt, Replaced(txt, item4, "4=7\t 1\t 2\t 3\t 4\t 5\t 6\t 7\t 8\t 9"),
         LineOf(txt, "4=")},
        {"a .txt cut in its last line", Txt, txt.substr(0, txt.size() - 4), LineOf(txt, "Entries=")},
        {"a .txt cut in its item line", Txt, txt.substr(0, txt.find(item4) + 20), LineOf(txt, "4=")},
        {"a line that is no key", Txt, Replaced(txt, item4, "abc def\n" + item4), LineOf(txt, "4=")},
    };
    // Puts a record into item 9 straight through the simulator, so the snapshot holds table data
    // that any item write reaching the drive would change.
    OnDrive([](sim::CSimDrive& d) { d.PosTable().Write(9, sim::PosRecord{}); });
    SimState before;
    OnDrive([&](sim::CSimDrive& d) { before = StateOf(d); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Path(c.kind == Fpt ? "d.fpt" : c.kind == Fit ? "d.fit" : "d.txt");
        WriteFile(path, c.text);
        // The header still matches, so each refusal comes from the damage alone.
        ASSERT_TRUE(IsModelHeaderMatching(path, board.GetModelName())) << "the header still matches";
        const unsigned requests = Requests();

        const bool loaded = c.kind == Fpt   ? board.LoadParametersFromFile(path, &progress)
                            : c.kind == Fit ? board.LoadIOMapFromFile(path, &progress)
                                            : board.LoadPosTableFromFile(path, &progress);

        EXPECT_FALSE(loaded);
        EXPECT_EQ(Requests(), requests) << "nothing was sent";
        const std::string problem = board.GetFileProblem();
        EXPECT_FALSE(problem.empty());
        if (!c.line.empty()) {
            // rfind from position 0 tests whether the problem text starts with the line prefix.
            EXPECT_EQ(problem.rfind("line " + c.line + ":", 0), 0u) << problem;
        }
        SimState after;
        OnDrive([&](sim::CSimDrive& d) { after = StateOf(d); });
        // Parameters, pins and every table record must be exactly as in the snapshot before the
        // cases.
        EXPECT_TRUE(after == before);
    }
    // The unchanged files still load: the cases above failed for their damage alone.
    EXPECT_TRUE(board.LoadParametersFromFile(Path("v.fpt"), nullptr)) << board.GetFileProblem();
    EXPECT_TRUE(board.LoadIOMapFromFile(Path("v.fit"), nullptr)) << board.GetFileProblem();
    EXPECT_TRUE(board.LoadPosTableFromFile(Path("v.txt"), nullptr)) << board.GetFileProblem();
}

// A level other than 0 or 1 is kept as the file gives it; the drive takes
// any non-zero level as 1.
TEST_F(DriveFilesTest, AnIOMapLevelIsKeptAsGiven)
{
    CBoardInterface& board = Connect(30);
    ASSERT_TRUE(board.LoadIOAssignMap());
    ASSERT_TRUE(board.SaveIOMapToFile(Path("l.fit")));
    // Pin 2 carries "Origin", whose level is no one else's (the limits share theirs).
    ASSERT_TRUE(WriteProfileString(Path("l.fit"), "INPUT2_MAP", "Level", "7"));
    // Assigns logic 11 to pin 5 with level 2, so two pins carry an unusual level.
    ASSERT_TRUE(WriteProfileString(Path("l.fit"), "INPUT5_MAP", "LogicNo", "11"));
    ASSERT_TRUE(WriteProfileString(Path("l.fit"), "INPUT5_MAP", "Level", "2"));

    ASSERT_TRUE(board.LoadIOMapFromFile(Path("l.fit"), nullptr)) << board.GetFileProblem();

    // The board's cache keeps the file's levels unchanged.
    EXPECT_EQ(board.GetIOInfo().GetInputRecordOfPin(2)->level, 7u);
    EXPECT_EQ(board.GetIOInfo().GetInputRecordOfPin(5)->level, 2u);
    OnDrive([](sim::CSimDrive& d) {
        EXPECT_EQ(d.IoMap().Get(2)->level, 1);
        EXPECT_EQ(d.IoMap().Get(5)->level, 1);
        // Logic 11 sets mask bit 10, the same mask 0x400 that the round-trip test gave logic 11.
        EXPECT_EQ(d.IoMap().Get(5)->mask, 1u << 10);
    });
    ASSERT_TRUE(board.SaveIOMapToFile(Path("again.fit")));
    // Saving again writes the cached 7 and 2, not the 1 the drive holds.
    EXPECT_EQ(ReadProfileString(Path("again.fit"), "INPUT2_MAP", "Level", ""), "7");
    EXPECT_EQ(ReadProfileString(Path("again.fit"), "INPUT5_MAP", "Level", ""), "2");
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file this suite saves ends with a mark that counts its entries: a
// file cut at any line end, or inside any line, is refused before anything is
// sent, whatever line the cut falls on.
TEST_F(DriveFilesTest, EverySavedFileCutAnywhereIsRefusedWithNothingSent)
{
    CBoardInterface& board = Connect(30);
    ASSERT_TRUE(board.LoadAllParameters());
    ASSERT_TRUE(board.LoadIOAssignMap());
    for (std::uint16_t i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})
        ASSERT_TRUE(board.PosTableWriteItem(i, Sample(i * 100), false));
    ASSERT_TRUE(board.LoadPosTable());
    enum Kind { Fpt, Fit, Txt };
    const auto load = [&](Kind kind, const std::string& path) {
        return kind == Fpt   ? board.LoadParametersFromFile(path, nullptr)
               : kind == Fit ? board.LoadIOMapFromFile(path, nullptr)
                             : board.LoadPosTableFromFile(path, nullptr);
    };
    for (const Kind kind : {Fpt, Fit, Txt}) {
        const char* name = kind == Fpt ? "s.fpt" : kind == Fit ? "s.fit" : "s.txt";
        SCOPED_TRACE(name);
        ASSERT_TRUE(SaveDriveFile(Path(name), board.GetModelName(), [&](CProfile& p) {
            if (kind == Fpt)
                board.WriteParametersTo(p);
            else if (kind == Fit)
                board.WriteIOMapTo(p);
            else
                board.WritePosTableTo(p);
        }));
        const std::string whole = FileText(Path(name));
        // The last "[End]" must begin the end-mark section, so nothing follows the mark with
        // another [End].
        ASSERT_EQ(whole.rfind("[End]\nEntries="), whole.rfind("[End]")) << "the end mark comes last";
        ASSERT_TRUE(load(kind, Path(name))) << board.GetFileProblem();
        // A file with the end mark loads without any warning.
        EXPECT_EQ(board.GetFileWarning(), "") << "a file of this suite is checked whole";

        std::vector<std::size_t> cuts;
        // Each newline gives one cut just after it and, when the next line has at least two
        // characters, one in its middle. For example, newlines at 10 and 20 give cuts at 11 and
        // 15. The loop stops before the last byte, so the whole file is never used as a cut.
        for (std::size_t at = 0; at + 1 < whole.size(); ++at)
            if (whole[at] == '\n') {
                cuts.push_back(at + 1); // after a whole line
                const std::size_t next = whole.find('\n', at + 1);
                if (next != std::string::npos && next > at + 2)
                    cuts.push_back((at + 1 + next) / 2); // inside the next one
            }
        // Half the first line's length falls inside that line, so a file cut before its first
        // newline is also tried.
        cuts.push_back(whole.find('\n') / 2); // inside the first line
        const std::string cutPath = Path(kind == Fpt ? "cut.fpt" : kind == Fit ? "cut.fit" : "cut.txt");
        for (const std::size_t cut : cuts) {
            WriteFile(cutPath, whole.substr(0, cut));
            const unsigned requests = Requests();
            // Each cut must fail, send nothing and leave a problem text.
            EXPECT_FALSE(load(kind, cutPath)) << "cut after byte " << cut << " of " << whole.size();
            EXPECT_EQ(Requests(), requests) << "nothing was sent for the cut after byte " << cut;
            EXPECT_FALSE(board.GetFileProblem().empty());
        }
    }
}

// Files saved before the end mark (the original program's, ours of before)
// still load, each with a warning that it cannot be checked whole.
TEST_F(DriveFilesTest, FilesWithoutTheSuitesMarkLoadWithAWarning)
{
    CBoardInterface& board = Connect(30);
    ASSERT_TRUE(board.LoadAllParameters());
    ASSERT_TRUE(board.LoadIOAssignMap());
    ASSERT_TRUE(board.PosTableWriteItem(3, Sample(300), false));
    ASSERT_TRUE(board.LoadPosTable());
    const std::string model = board.GetModelName();
    ASSERT_TRUE(SaveDriveFile(Path("n.fpt"), model, [&](CProfile& p) { board.WriteParametersTo(p); }));
    ASSERT_TRUE(SaveDriveFile(Path("n.fit"), model, [&](CProfile& p) { board.WriteIOMapTo(p); }));
    ASSERT_TRUE(SaveDriveFile(Path("n.txt"), model, [&](CProfile& p) { board.WritePosTableTo(p); }));
    // Removes the Suite line and everything from the last [End] on, which leaves a file without
    // the end mark.
    const auto old = [&](const char* name) {
        std::string text = FileText(Path(name));
        text = Replaced(text, "Suite=Tavo-MOTION\n", "");
        text = text.substr(0, text.rfind("[End]"));
        const std::string path = Path(name) + ".old";
        WriteFile(path, text);
        return path;
    };
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> load;
        std::string path;
    } cases[] = {
        {"parameters", [&](const std::string& p) { return board.LoadParametersFromFile(p, nullptr); }, old("n.fpt")},
        {"I/O map", [&](const std::string& p) { return board.LoadIOMapFromFile(p, nullptr); }, old("n.fit")},
        {"position table", [&](const std::string& p) { return board.LoadPosTableFromFile(p, nullptr); }, old("n.txt")},
        {"table of the old layout", [&](const std::string& p) { return board.LoadPosTableFromFile(p, nullptr); },
         Path("one.txt")},
    };
    // A table file of a single item line with no end mark; the last case loads it.
    WriteFile(Path("one.txt"), "[Info]\nModel=" + model + "\n[PosTable]\n3=" + FormatPosTableLine(Sample(300)) + "\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.load(c.path)) << board.GetFileProblem();
        // Each file without the end mark loads, but with a warning that it cannot be checked
        // whole.
        EXPECT_NE(board.GetFileWarning().find("cannot be checked whole"), std::string::npos) << board.GetFileWarning();
    }
    // A file with the mark whose end mark counts wrong was changed or cut: refused.
    std::string text = FileText(Path("n.txt"));
    // Adds item 4 before [End], so the entry count in the end mark no longer matches the file.
    WriteFile(Path("count.txt"), Replaced(text, "\n[End]", "\n4=" + FormatPosTableLine(Sample(4)) + "\n[End]"));
    EXPECT_FALSE(board.LoadPosTableFromFile(Path("count.txt"), nullptr));
    EXPECT_NE(board.GetFileProblem().find("end mark counts"), std::string::npos) << board.GetFileProblem();
}

// Each cause of a refused file is named, and nothing is sent for any of them.
TEST_F(DriveFilesTest, EachRefusedFileNamesItsCause)
{
    CBoardInterface& board = Connect(30);
    ASSERT_TRUE(board.LoadAllParameters());
    ASSERT_TRUE(SaveDriveFile(Path("v.fpt"), board.GetModelName(), [&](CProfile& p) { board.WriteParametersTo(p); }));
    const std::string fpt = FileText(Path("v.fpt"));
    // A byte order mark FF FE, then each byte followed by a zero byte: the same text as
    // little-endian UTF-16. wide2 holds the same bytes without the mark.
    std::string utf16 = "\xFF\xFE";
    for (char c : fpt)
        utf16 += std::string{c, '\0'};
    WriteFile(Path("wide.fpt"), utf16);
    std::string utf16NoMark;
    for (char c : fpt)
        utf16NoMark += std::string{c, '\0'};
    WriteFile(Path("wide2.fpt"), utf16NoMark);
    ::mkdir(Path("folder.fpt").c_str(), 0700);
    const std::string param12 = "\n12=" + std::to_string(board.GetParameter(12)) + "\n";
    // Adds key "012" after parameter 12. The parameter loader reads it as 12 and must report the
    // parameter as given twice.
    WriteFile(Path("twice.fpt"), Replaced(fpt, param12, param12 + "012=5\n"));
    // The table file likewise gives item 5 under the keys "5" and "05".
    WriteFile(Path("twice.txt"), "[Info]\nModel=" + std::string(board.GetModelName()) + "\n[PosTable]\n5=" +
                                     FormatPosTableLine(Sample(5)) + "\n05=" + FormatPosTableLine(Sample(6)) + "\n");
    struct Case {
        std::string path;
        bool table;
        const char* says;
    } cases[] = {
        {Path("none.fpt"), false, "does not exist"},
        {Path("folder.fpt"), false, "is a folder"},
        {Path("wide.fpt"), false, "UTF-16"},
        {Path("wide2.fpt"), false, "UTF-16"},
        {Path("twice.fpt"), false, "parameter 12 is given twice"},
        {Path("twice.txt"), true, "item 5 is given twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const unsigned requests = Requests();
        EXPECT_FALSE(c.table ? board.LoadPosTableFromFile(c.path, nullptr)
                             : board.LoadParametersFromFile(c.path, nullptr));
        EXPECT_EQ(Requests(), requests);
        EXPECT_NE(board.GetFileProblem().find(c.says), std::string::npos) << board.GetFileProblem();
        std::vector<std::int32_t> values;
        // ReadParameterFile must refuse each of these files too.
        EXPECT_FALSE(board.ReadParameterFile(c.path, values));
    }
}

// A FIFO given as a file to load (the loaders the windows call) is refused at
// once; were it waited on, the test opens its other end so the wait ends.
TEST_F(DriveFilesTest, AFifoIsRefusedInsteadOfWaitedOn)
{
    CBoardInterface& board = Connect(30);
    const std::string fifo = Path("pipe.fpt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::function<bool()> loads[] = {
        [&] { return board.LoadParametersFromFile(fifo, nullptr); },
        [&] { return board.LoadIOMapFromFile(fifo, nullptr); },
        [&] { return board.LoadPosTableFromFile(fifo, nullptr); },
        [&] { return IsModelHeaderMatching(fifo, board.GetModelName()); },
    };
    for (const auto& load : loads) {
        // Runs each load on its own thread, so a load stuck in opening the FIFO cannot hang the
        // test.
        auto result = std::async(std::launch::async, load);
        if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Opening the write end without blocking succeeds only when a reader is waiting, and
            // so releases a load stuck in open. The descriptor is then closed.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            result.wait();
            ADD_FAILURE() << "the load waited on the FIFO";
            continue;
        }
        EXPECT_FALSE(result.get());
    }
    // Checks the problem text the board kept from its loads of the FIFO.
    EXPECT_NE(board.GetFileProblem().find("not a regular file"), std::string::npos) << board.GetFileProblem();
}

} // namespace
} // namespace tavo::test
