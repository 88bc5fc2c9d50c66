// What the drive holds only in RAM, and writes checked by reading them back.
#include "DriveFixture.h"
#include "models/CheckedWrite.h"
#include "models/ParamCompare.h"

namespace tavo::test {
namespace {

// Fixture with a table-item builder and a reader for the unsaved marks, so each test can compare
// the board's unsaved flags as one short string.
class BoardUnsavedTest : public DriveFixture {
protected:
    // Builds a position table item with a fixed command, speeds and times, and every jump field
    // set to kNoTarget. Only the position varies, so two items built with different positions
    // differ in that one field.
    static PosTableItem Item(std::int32_t position)
    {
        PosTableItem r;
        r.command = 3;
        r.position = position;
        r.lowSpeed = 10;
        r.highSpeed = 1000;
        r.accelTime = 50;
        r.decelTime = 60;
        r.jumpTarget = r.jpt0 = r.jpt1 = r.jpt2 = r.loopJumpTarget = r.loopClearItem = PosTableItem::kNoTarget;
        return r;
    }

    // Which marks are set: parameters by number, then I/O map and table.
    static std::string Marks(const CBoardInterface& board)
    {
        std::string marks;
        for (std::uint32_t p = 0; p < board.GetParameterCount(); ++p)
            if (board.IsParameterUnsaved(p))
                marks += "P" + std::to_string(p) + " ";
        if (board.IsIOMapUnsaved())
            marks += "IO ";
        if (board.IsPosTableUnsaved())
            marks += "PT ";
        // Runs on every call, so each read of the marks also checks that the overall flag agrees
        // with the marks listed: an empty string must mean no unsaved changes.
        EXPECT_EQ(board.HasUnsavedChanges(), !marks.empty());
        return marks;
    }
};

TEST_F(BoardUnsavedTest, WritesAreMarkedUntilTheyAreStoredToOrLoadedFromROM)
{
    CBoardInterface& board = Connect(30);
    ASSERT_TRUE(board.LoadAllParameters());
    ASSERT_TRUE(board.LoadIOAssignMap());
    EXPECT_EQ(Marks(board), "") << "reads mark nothing";

    // One action and the exact marks expected after it. All steps share one board, so each step
    // starts from the marks the step before it left.
    struct Step {
        const char* what;
        std::function<bool()> run;
        std::string marks;
    };
    // The refused write is negated, so that step passes when the drive says no. Its expected marks
    // stay "P12 ", which shows that a refused value adds no mark for parameter 3. The repeated
    // write of 5000 keeps the same mark rather than adding a second one.
    const std::vector<Step> steps = {
        {"write a parameter", [&] { return board.SetParameter(12, 5000); }, "P12 "},
        {"write the same value again", [&] { return board.SetParameter(12, 5000); }, "P12 "},
        {"a value the drive refuses", [&] { return !board.SetParameter(3, 0); }, "P12 "},
        {"save to ROM", [&] { return board.SaveAllParameters(); }, ""},
        {"write after the save", [&] { return board.SetParameter(13, -6000); }, "P13 "},
        {"wire an input pin", [&] { return board.AssignInputLogic(9, 20); }, "P13 IO "},
        {"write a table item", [&] { return board.PosTableWriteItem(4, Item(400), false); }, "P13 IO PT "},
        {"store the table", [&] { return board.PosTableWriteROM(); }, "P13 IO "},
        {"reload the map from ROM", [&] { return board.IOAssignMapReadROM(); }, "P13 "},
        {"load parameters from ROM", [&] { return board.LoadParametersFromROM(nullptr); }, ""},
        {"write the table again", [&] { return board.PosTableWriteItem(4, Item(-4), false); }, "PT "},
        {"reload the table from ROM", [&] { return board.PosTableReadROM(); }, ""},
        {"write, then store the map and parameters together",
         [&] { return board.AssignInputLogic(9, 0) && board.SetParameter(12, 7) && board.SaveAllParameters(); }, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Taken before the step, so that any change of marks can be matched against a change of
        // the counter.
        const std::uint32_t generation = board.GetUnsavedGeneration();
        const std::string before = Marks(board);
        ASSERT_TRUE(s.run());
        EXPECT_EQ(Marks(board), s.marks);
        // The generation is checked only when the marks changed. A step that leaves the marks as
        // they were, such as writing the same value again, is not checked either way.
        if (before != s.marks) {
            EXPECT_NE(board.GetUnsavedGeneration(), generation) << "a watcher learns that the marks moved";
        }
    }
    // Reads the simulated drive itself, not the board's cache: the last step's save must have put
    // 7 into ROM for parameter 12.
    OnDrive([](sim::CSimDrive& d) {
        EXPECT_EQ(d.Params().GetRom(12), 7);
        EXPECT_EQ(d.Params().Get(13), d.Params().GetRom(13)) << "load from ROM put ROM's value back";
    });
}

// Saves 1111, then leaves 2222 and a table item unsaved. After the power cycle, a newly made board
// shows no marks, reads 1111 back and finds item 2 empty.
TEST_F(BoardUnsavedTest, APowerCycleBringsBackTheROMValueNotTheUnsavedOne)
{
    CBoardInterface& board = Connect(30);
    ASSERT_TRUE(board.SetParameter(22, 1111));
    ASSERT_TRUE(board.SaveAllParameters());
    ASSERT_TRUE(board.SetParameter(22, 2222));
    ASSERT_TRUE(board.PosTableWriteItem(2, Item(222), false));
    EXPECT_EQ(Marks(board), "P22 PT ");

    OnDrive([](sim::CSimDrive& d) { d.PowerCycle(); });

    // The program meets the drive again as on a new connect.
    CBoardInterface& again = MakeBoard(30);
    EXPECT_EQ(Marks(again), "");
    ASSERT_TRUE(again.ReadParameter(22));
    EXPECT_EQ(again.GetParameter(22), 1111);
    ASSERT_TRUE(again.ReadPosTableItem(2));
    EXPECT_TRUE(again.GetPosTableItem(2)->IsEmpty()) << "the unsaved item is gone";
}

// Parameter 17 is made stuck, so the drive answers success but keeps its old value. The checked
// write must report only that parameter, still write the other two, and leave the cache at the
// value the drive really holds.
TEST_F(BoardUnsavedTest, ACheckedWriteCatchesADriveThatAnswersSuccessButKeepsTheOldValue)
{
    CBoardInterface& board = Connect(30);
    OnDrive([](sim::CSimDrive& d) { d.SetParameterStuck(17, true); });
    // Reads the stuck value straight from the simulated drive; both the report text and the
    // board's cache are compared with it.
    const std::int32_t old17 = [&] {
        std::int32_t v = 0;
        OnDrive([&](sim::CSimDrive& d) { v = d.Params().Get(17); });
        return v;
    }();

    const XCheckedWriteReport report = WriteParametersChecked(board, {{12, 4321}, {17, 4000}, {22, -9}}, nullptr);

    EXPECT_FALSE(report.Ok());
    EXPECT_EQ(report.failures, std::vector<std::string>{"parameter 17: wrote 4000, the drive holds " +
                                                        std::to_string(old17)});
    EXPECT_EQ(board.GetParameter(17), old17) << "the cache shows what the drive holds";
    OnDrive([](sim::CSimDrive& d) {
        EXPECT_EQ(d.Params().Get(12), 4321);
        EXPECT_EQ(d.Params().Get(22), -9);
    });
}

TEST_F(BoardUnsavedTest, ComparisonListsOnlyTheParametersThatDiffer)
{
    CBoardInterface& board = Connect(30);
    std::vector<std::int32_t> values;
    ASSERT_TRUE(ReadParameterValues(board, values));
    ASSERT_EQ(values.size(), board.GetParameterCount());
    std::vector<std::int32_t> other = values;
    // The copy differs at parameters 1 and 22 and is then cut to 30 entries. Two rows are
    // expected, so the entries beyond 30 are skipped rather than reported as differences.
    other[1] += 5;
    other[22] = values[22] + 1;
    other.resize(30); // a file of a firmware with fewer parameters

    const std::vector<XParamDiff> rows = CompareParameters(board, other);

    // Rows come in parameter order, so parameter 1 is row 0 and parameter 22 is row 1.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].param, 22u);
    EXPECT_EQ(rows[0].param, 1u);
    EXPECT_EQ(rows[0].mine, values[1]);
    EXPECT_EQ(rows[0].other, values[1] + 5);
    EXPECT_EQ(rows[0].def, board.GetParamItemInfo(1)->GetDefault());
    // The second column title holds a comma and quotes. The header line must put it in quotes and
    // double each inner quote, and lines end in CR LF.
    const std::string csv = FormatParamDiffCsv(board, rows, "Slave 3", "a \"good\" file, old");
    EXPECT_EQ(csv.substr(0, csv.find('\n') + 1), "No.,Name,Unit,Slave 3,\"a \"\"good\"\" file, old\",Default\r\n");
    EXPECT_NE(csv.find("\r\n1,Move Speed,pps," + std::to_string(values[1]) + ","), std::string::npos) << csv;
}

} // namespace
} // namespace tavo::test
