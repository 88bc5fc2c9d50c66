// Parameter, I/O map and position table files: written from one simulated
// drive, read into another, and the broken or unusual files.
#include "DriveFixture.h"
#include "models/ModelFileHeader.h"
#include "models/ProgInterface.h"
#include "platform/Profile.h"

#include <climits>
#include <fstream>

namespace tavo::test {
namespace {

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
    int SetBarPosition(int p) override { return std::exchange(position, p); }
    int AdvanceBy(int a) override { return std::exchange(position, position + a); }
    int Advance() override { return AdvanceBy(step); }
    int lower = -1, upper = -1, step = 0, position = -1;
};

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class DriveFilesTest : public DriveFixture {
protected:
    static constexpr std::uint8_t kOther = 4;

    std::string Path(const char* name) const { return files.Path() + name; }

    // Two drives of one model on the line: the source and the target of a file.
    void TwoDrives(std::uint8_t model)
    {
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
    EXPECT_FALSE(IsModelHeaderMatching(path, "Tavo-SERVO Vima-Q-ALL")) << "no file";
    WriteFile(path, "[Other]\nKey=1\n");
    ASSERT_TRUE(WriteModelHeader(path, "Tavo-SERVO Vima-Q-ALL"));
    EXPECT_TRUE(IsModelHeaderMatching(path, "tavo-servo vima-q-all"));
    EXPECT_FALSE(IsModelHeaderMatching(path, "Tavo-SERVO Vima-Q-ALL 60i"));
    EXPECT_EQ(ReadProfileInt(path, "Other", "Key", 0), 1) << "other sections stay";

    ASSERT_TRUE(WriteModelHeader(path, "Tavo-Relaxis", true));
    EXPECT_TRUE(IsModelHeaderMatching(path, "TAVO-RELAXIS"));
    EXPECT_EQ(ReadProfileInt(path, "Other", "Key", 0), 0) << "emptied first";

    WriteFile(path, "[Info]\nModel=\n");
    EXPECT_FALSE(IsModelHeaderMatching(path, "")) << "an empty model never matches";
}

TEST_F(DriveFilesTest, ParametersSurviveAFileRoundTripIncludingNegativeValues)
{
    TwoDrives(30);
    OnDrive([](sim::CSimDrive& d) {
        ASSERT_EQ(d.SetParameter(13, -100000), 0); // software minus limit
        ASSERT_EQ(d.SetParameter(22, -555), 0);    // origin offset
        ASSERT_EQ(d.SetParameter(1, 23456), 0);
    });
    ASSERT_TRUE(source->LoadAllParameters());
    const std::string path = Path("drive.fpt");
    ASSERT_TRUE(WriteModelHeader(path, source->GetModelName(), true));

    ASSERT_TRUE(source->SaveParametersToFile(path));

    EXPECT_EQ(ReadProfileInt(path, "Parameter", "ParamCnt", 0), 40);
    EXPECT_EQ(ReadProfileString(path, "Parameter", "13", ""), "-100000");
    EXPECT_TRUE(IsModelHeaderMatching(path, target->GetModelName()));

    ASSERT_TRUE(target->LoadParametersFromFile(path, &progress));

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

TEST_F(DriveFilesTest, AShortParameterCountLimitsTheBarButEveryParameterIsWritten)
{
    Connect(30);
    // A drive that takes any value, so that the zeros of missing keys land.
    OnDrive([](sim::CSimDrive& d) {
        d.Params().SetDefinitions(std::vector<sim::CSimParams::Definition>(40, {INT_MIN, INT_MAX, 9}), false);
    });
    const std::string path = Path("short.fpt");
    std::string text = "[Info]\nModel=Tavo-SERVO Vima-Q-ALL\n[Parameter]\nParamCnt=10\n";
    for (int p = 0; p < 10; ++p)
        text += std::to_string(p) + "=" + std::to_string(-p * 11) + "\n";
    WriteFile(path, text);

    ASSERT_TRUE(boards.back()->LoadParametersFromFile(path, &progress));

    EXPECT_EQ(progress.upper, 10);
    EXPECT_EQ(progress.position, 40);
    OnDrive([](sim::CSimDrive& d) {
        for (std::uint32_t p = 0; p < 40; ++p)
            EXPECT_EQ(d.Params().Get(p), p < 10 ? -static_cast<std::int32_t>(p) * 11 : 0) << p;
    });
}

TEST_F(DriveFilesTest, AParameterFileWithoutValuesFailsBeforeSending)
{
    CBoardInterface& board = Connect(30);
    const unsigned before = Requests();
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
    WriteFile(Path("bad.fpt"), "[Parameter]\nParamCnt=40\n0=1\n1=20000\n2=999999999\n3=77\n");
    EXPECT_FALSE(board.LoadParametersFromFile(Path("bad.fpt"), &progress));
    EXPECT_EQ(progress.position, 2);
    OnDrive([](sim::CSimDrive& d) {
        EXPECT_EQ(d.Params().Get(1), 20000) << "written before the refusal";
        EXPECT_NE(d.Params().Get(3), 77) << "not reached";
    });
}

TEST_F(DriveFilesTest, SavingWithoutACacheWritesZerosAndAnUnwritableFileFails)
{
    CBoardInterface& board = MakeBoard(30);
    const std::string path = Path("zeros.fpt");
    ASSERT_TRUE(board.SaveParametersToFile(path));
    CProfile p;
    ASSERT_TRUE(p.Load(path));
    EXPECT_EQ(p.Keys("Parameter").size(), 41u);
    EXPECT_EQ(p.GetInt("Parameter", "39", -1), 0);

    const std::string nowhere = Path("no-such-folder/x.fpt");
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
    EXPECT_EQ(file.Keys("INPUT0_MAP"), std::vector<std::string>{"Level"});
    EXPECT_EQ(file.Keys("OUTPUT0_MAP"), std::vector<std::string>{"Level"});
    EXPECT_EQ(file.GetInt("INPUT7_MAP", "LogicNo", -1), 11);
    EXPECT_EQ(file.GetInt("INPUT7_MAP", "Level", -1), 1);
    EXPECT_EQ(file.GetInt("INPUT8_MAP", "LogicNo", -1), 0);
    EXPECT_EQ(file.GetInt("OUTPUT9_MAP", "LogicNo", -1), 24);
    EXPECT_FALSE(file.HasSection("INPUT12_MAP"));

    // The fixed pins' logics are not known before the drive's map is read:
    // nothing is sent rather than a level with no logic.
    const unsigned before = Requests();
    EXPECT_FALSE(target->LoadIOMapFromFile(path, &progress));
    EXPECT_EQ(Requests(), before);

    ASSERT_TRUE(target->LoadIOAssignMap());
    ASSERT_TRUE(target->LoadIOMapFromFile(path, &progress));

    EXPECT_EQ(progress.upper, 22);
    EXPECT_EQ(progress.position, 22);
    for (std::uint32_t index = 0; index < 22; ++index) {
        std::optional<sim::CSimIoMap::Pin> a, b;
        OnDrive([&](sim::CSimDrive& d) { a = d.IoMap().Get(index); });
        OnDrive([&](sim::CSimDrive& d) { b = d.IoMap().Get(index); }, kOther);
        EXPECT_EQ(a->mask, b->mask) << "pin " << index;
        EXPECT_EQ(a->level, b->level) << "pin " << index;
    }
}

TEST_F(DriveFilesTest, AnIOMapFileWiringALimitToAnAssignablePinFailsThere)
{
    TwoDrives(30);
    ASSERT_TRUE(source->LoadIOAssignMap());
    const std::string path = Path("limit.fit");
    ASSERT_TRUE(source->SaveIOMapToFile(path));
    ASSERT_TRUE(WriteProfileString(path, "INPUT5_MAP", "LogicNo", "2"));
    std::uint32_t pin5Before = 0;
    OnDrive([&](sim::CSimDrive& d) { pin5Before = d.IoMap().Get(5)->mask; }, kOther);
    ASSERT_TRUE(target->LoadIOAssignMap());

    EXPECT_FALSE(target->LoadIOMapFromFile(path, &progress));

    EXPECT_EQ(progress.position, 5) << "pins 0 to 4 were set";
    OnDrive([&](sim::CSimDrive& d) { EXPECT_EQ(d.IoMap().Get(5)->mask, pin5Before); }, kOther);
}

TEST_F(DriveFilesTest, AnIOMapFileWithoutTheFirstInputFailsBeforeSending)
{
    CBoardInterface& board = Connect(30);
    WriteFile(Path("none.fit"), "[Info]\nModel=Tavo-SERVO Vima-Q-ALL\n[INPUT1_MAP]\nLevel=1\n");
    const unsigned before = Requests();
    EXPECT_FALSE(board.LoadIOMapFromFile(Path("none.fit"), &progress));
    EXPECT_EQ(Requests(), before);
}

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
    EXPECT_EQ(file.Keys("PosTable"), (std::vector<std::string>{"0", "5"}));
    EXPECT_EQ(file.GetString("PosTable", "0", ""),
              "7\t -1000\t 300\t 3000000000\t 100\t 200\t 50\t 1\t 10005\t 1\t 2\t 65535\t 3\t 4\t 18\t 65535\t 1\t "
              "-77\t 9\t 40\t 5000\t -12\t 2");

    ASSERT_TRUE(target->LoadPosTableFromFile(path, &progress));

    EXPECT_EQ(progress.upper, 64);
    EXPECT_EQ(progress.position, 64);
    OnDrive([&](sim::CSimDrive& d) {
        EXPECT_EQ(PosTableItem::FromBytes(d.PosTable().Read(0).data()), Sample(-1000));
        EXPECT_EQ(PosTableItem::FromBytes(d.PosTable().Read(5).data()), Sample(2147483647));
        EXPECT_FALSE(d.PosTable().HoldsData(1));
    }, kOther);
}

TEST_F(DriveFilesTest, ItemsMissingFromTheFileAreErased)
{
    CBoardInterface& board = Connect(30);
    for (std::uint16_t i : {2, 3, 40})
        ASSERT_TRUE(board.PosTableWriteItem(i, Sample(i), false));
    WriteFile(Path("one.txt"), "[PosTable]\n3=3\t 450\t 1\t 2\t 3\t 4\t 5\t 0\t 65535\t 65535\t 65535\t 65535\t 0\t "
                               "65535\t 0\t 65535\t 0\t 11\t 12\t 13\t 14\t -15\t 16\t 99\n");
    link.Clear();

    ASSERT_TRUE(board.LoadPosTableFromFile(Path("one.txt"), &progress));

    EXPECT_EQ(link.Texts().size(), 64u) << "every item was written";
    OnDrive([](sim::CSimDrive& d) {
        for (std::uint16_t i = 0; i < 64; ++i) {
            const auto& bytes = d.PosTable().Read(i);
            if (i == 3)
                continue;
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
    WriteFile(Path("odd.txt"),
              "[PosTable]\n"
              // 17 values: no trigger and push fields
              "0=1\t -20\t 5\t 6\t 7\t 8\t 9\t 0\t 65535\t 65535\t 65535\t 65535\t 0\t 65535\t 0\t 65535\t 1\n"
              // an empty command
              "1=65535\t 1\t 2\t 3\n"
              // values wider than their fields, words without digits and runs of separators
              "2=65538\t\t  abc   -1\t 4294967297\n");

    ASSERT_TRUE(board.LoadPosTableFromFile(Path("odd.txt"), nullptr));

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
        EXPECT_EQ(c.command, 2);            // 65538 cut to 16 bits
        EXPECT_EQ(c.position, 0);           // "abc"
        EXPECT_EQ(c.lowSpeed, 0xFFFFFFFFu); // -1
        EXPECT_EQ(c.highSpeed, 1u);         // 4294967297 cut to 32 bits
        EXPECT_EQ(c.accelTime, 0);          // missing
    });
}

TEST_F(DriveFilesTest, ARefusedItemEndsTheTableLoad)
{
    CBoardInterface& board = Connect(30);
    WriteFile(Path("t.txt"), "[PosTable]\n0=3\t 10\n");
    DropAnswers(1.0);
    EXPECT_FALSE(board.LoadPosTableFromFile(Path("t.txt"), &progress));
    EXPECT_EQ(progress.position, 0);
    EXPECT_EQ(link.Questions().size(), 1u);
}

} // namespace
} // namespace tavo::test
