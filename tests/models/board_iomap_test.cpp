// The I/O assignment map cache, logic assignment and the level links between
// pins and parameters.
#include "DriveFixture.h"

#include <cstdio>

namespace tavo::test {
namespace {

using Note = CRecordingLink::Note;

// Wire indices number the inputs first and the outputs after them.
class BoardIOMapTest : public DriveFixture {
protected:
    // Logic and level of a wire index on the simulated drive.
    std::pair<std::uint8_t, std::uint8_t> DrivePin(std::uint32_t index)
    {
        std::pair<std::uint8_t, std::uint8_t> r{};
        // Reads the pin under OnDrive. It takes for granted that the drive has an entry at
        // `index`.
        OnDrive([&](sim::CSimDrive& d) { r = {d.IoMap().LogicOf(index), d.IoMap().Get(index)->level}; });
        return r;
    }
};

TEST_F(BoardIOMapTest, LoadingTheMapMirrorsTheDriveAndReadsTheLevelParameters)
{
    CBoardInterface& board = Connect(30);
    OnDrive([](sim::CSimDrive& d) {
        // SetIoMap returns 0 on success. Logic n is sent as mask bit n-1, so logic 11 is 0x400, as
        // the expected log lines below show for 20 (0x00080000) and 16 (0x00008000).
        ASSERT_EQ(d.SetIoMap(7, 0x00000400, 1), 0); // logic 11 on pin 7, high active
        ASSERT_EQ(d.SetIoMap(8, 0, 0), 0);          // pin 8 unwired
    });

    ASSERT_TRUE(board.LoadIOAssignMap());

    EXPECT_TRUE(board.IsLoaded(DriveCache::IOMap));
    // Model 30 has 12 wire indices: inputs 0 to 9, then outputs 10 and 11.
    EXPECT_EQ(board.GetLoadedCount(DriveCache::IOMap), 12u);
    const CIOInfo& io = board.GetIOInfo();
    std::vector<std::string> expectedLines;
    for (std::uint32_t index = 0; index < 12; ++index) {
        SCOPED_TRACE(index);
        const auto [logic, level] = DrivePin(index);
        const IOLogicEntry* e = index < 10 ? io.GetInputRecordOfPin(index) : io.GetOutputRecordOfPin(index - 10);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->logicNo, logic);
        // The level of an unwired pin is not compared.
        if (logic != 0) {
            EXPECT_EQ(e->level, level);
            EXPECT_TRUE(e->wired);
        }
        char line[128];
        // Loading logs one line per wire index, in index order, with the mask and level the drive
        // returned.
        std::snprintf(line, sizeof line, "DRV_GetIOAssignMap(21, 3, %u, [0x%08X], [%u]); Return : 0x00", index,
                      CIOInfo::MaskOfLogic(logic), level);
        expectedLines.push_back(line);
    }
    EXPECT_EQ(io.GetInputPinLogic(7), 11);
    EXPECT_EQ(io.GetInputPinLogic(8), 0);
    EXPECT_EQ(link.Texts(), expectedLines);
    // Limits and origin are wired: their level parameters were read.
    EXPECT_EQ(link.NotesOf(kNotifyParameterChanged),
              (std::vector<Note>{{kNotifyParameterChanged, kSlave, 16}, {kNotifyParameterChanged, kSlave, 24}}));
    OnDrive([&](sim::CSimDrive& d) { EXPECT_EQ(board.GetParameter(16), d.Params().Get(16)); });

    const unsigned before = Requests();
    // A second load while the cache is marked loaded sends no request.
    EXPECT_TRUE(board.LoadIOAssignMap());
    EXPECT_EQ(Requests(), before);
}

TEST_F(BoardIOMapTest, ReadingTheRomMapAsksForAFreshLoad)
{
    CBoardInterface& board = Connect(30);
    ASSERT_TRUE(board.LoadIOAssignMap());
    ASSERT_TRUE(board.IOAssignMapReadROM());
    // Reading the ROM map clears the loaded mark, so the next LoadIOAssignMap reads the map again.
    EXPECT_FALSE(board.IsLoaded(DriveCache::IOMap));
}

TEST_F(BoardIOMapTest, AssigningAnInputLogicWiresThePinOnTheDriveAndInTheCache)
{
    CBoardInterface& board = Connect(30);
    ASSERT_TRUE(board.LoadIOAssignMap());
    // The logic pin 9 had before, whose record must lose its wired mark.
    const std::uint8_t previous = board.GetIOInfo().GetInputPinLogic(9);
    link.Clear();

    ASSERT_TRUE(board.AssignInputLogic(9, 20));

    EXPECT_EQ(DrivePin(9).first, 20);
    EXPECT_EQ(board.GetIOInfo().GetInputPinLogic(9), 20);
    EXPECT_TRUE(board.GetIOInfo().GetInputLogicRecord(20)->wired);
    EXPECT_FALSE(board.GetIOInfo().GetInputLogicRecord(previous)->wired);
    // Logic 20 is sent as mask 0x00080000 with level 0.
    EXPECT_EQ(link.Texts(), std::vector<std::string>{"DRV_SetIOAssignMap(21, 3, 9, 0x00080000, 0); Return : 0x00"});
    EXPECT_EQ(link.Notes(), (std::vector<Note>{{kNotifyIOMapChanged, kSlave, 9}}));

    // Logic 0 unwires it.
    ASSERT_TRUE(board.AssignInputLogic(9, 0));
    // Logic 0 leaves the pin unwired on the drive and clears the record of logic 20 in the cache.
    EXPECT_EQ(DrivePin(9).first, 0);
    EXPECT_FALSE(board.GetIOInfo().GetInputLogicRecord(20)->wired);
}

TEST_F(BoardIOMapTest, AnAssignmentWhoseAnswerWentAstrayIsJudgedByWhatTheDriveHolds)
{
    struct Case {
        const char* what;
        // A pointer to a member of SimFaultConfig, so that each case can set a different fault at
        // 1.0.
        double sim::SimFaultConfig::*fault; // hits only the answers of the assignment
        std::uint8_t logic;
    };
    // The order matters: the second case unwires pin 9, which the first case set to logic 20.
    const Case cases[] = {
        {"corrupted answer, the drive took the assignment", &sim::SimFaultConfig::corrupt, 20},
        {"lost answers, the drive took the assignment", &sim::SimFaultConfig::drop, 0},
    };
    CBoardInterface& board = Connect(30);
    ASSERT_TRUE(board.LoadIOAssignMap());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::SimFaultConfig faults;
        faults.*c.fault = 1.0;
        // Only SetIOAssignMap frames are hit, so the read-back that follows gets clean answers.
        faults.onlyFrameType = frametype::SetIOAssignMap;
        line.SetFaults(faults);
        link.Clear();

        EXPECT_TRUE(board.AssignInputLogic(9, c.logic));

        line.SetFaults({});
        EXPECT_EQ(DrivePin(9).first, c.logic);
        EXPECT_EQ(board.GetIOInfo().GetInputPinLogic(9), c.logic);
        EXPECT_TRUE(link.Questions().empty()) << "a write the drive took is no failure";
        bool askedBack = false;
        for (const auto& text : link.Texts())
            askedBack = askedBack || text.rfind("DRV_GetIOAssignMap(", 0) == 0;
        // The drive object read the map back, and that read is what let it accept the write.
        EXPECT_TRUE(askedBack);
    }
}

TEST_F(BoardIOMapTest, ALogicWiredToAnotherPinIsRefusedWithoutSending)
{
    CBoardInterface& board = Connect(30);
    ASSERT_TRUE(board.LoadIOAssignMap());
    // A pin that already carries a logic in the loaded map. Its logic is then offered to pin 9.
    const std::uint8_t taken = board.GetIOInfo().GetInputPinLogic(3);
    ASSERT_NE(taken, 0);
    link.Clear();
    const unsigned before = Requests();

    EXPECT_FALSE(board.AssignInputLogic(9, taken));
    EXPECT_FALSE(board.AssignInputLogic(9, 2)) << "the limits stay on their fixed pins";
    EXPECT_FALSE(board.AssignInputLogic(9, 33)) << "beyond the input logics";

    // All three refusals happen before any request is sent, and none of them posts a notification.
    EXPECT_EQ(Requests(), before);
    EXPECT_TRUE(link.Notes().empty());
    EXPECT_EQ(board.GetIOInfo().GetInputPinLogic(3), taken);
}

TEST_F(BoardIOMapTest, OutputPinsAreAddressedAfterTheInputs)
{
    // With 12 inputs, output pin 9 is wire index 12 + 9 = 21. That index appears in the log line
    // and in the notification.
    CBoardInterface& board = Connect(1); // 12 inputs, 10 outputs
    ASSERT_TRUE(board.LoadIOAssignMap());
    link.Clear();

    ASSERT_TRUE(board.AssignOutputLogic(9, 16));

    EXPECT_EQ(DrivePin(12 + 9).first, 16);
    EXPECT_EQ(board.GetIOInfo().GetOutputPinLogic(9), 16);
    EXPECT_EQ(link.Texts(), std::vector<std::string>{"DRV_SetIOAssignMap(21, 3, 21, 0x00008000, 0); Return : 0x00"});
    EXPECT_EQ(link.Notes(), (std::vector<Note>{{kNotifyIOMapChanged, kSlave, 21}}));
}

TEST_F(BoardIOMapTest, ARefusedAssignmentIsStillAnnounced)
{
    CBoardInterface& board = Connect(30);
    ASSERT_TRUE(board.LoadIOAssignMap());
    // With every answer lost, the assignment fails, yet the change notification for index 9 is
    // still posted.
    DropAnswers(1.0);
    link.Clear();
    EXPECT_FALSE(board.AssignInputLogic(9, 21));
    EXPECT_EQ(link.Notes(), (std::vector<Note>{{kNotifyIOMapChanged, kSlave, 9}}));
    // The cache does not mark logic 21 as wired after the failure.
    EXPECT_FALSE(board.GetIOInfo().GetInputLogicRecord(21)->wired);
}

// Changing a pin's level changes a parameter on the drive (and, for the
// limits, the other limit's pin); the drive object reads them back.
struct LevelCase {
    const char* what;
    std::uint8_t model;
    bool output;
    std::uint32_t pin;
    // The number of the parameter the drive object must read back after the level change.
    std::uint32_t param;                    // read back
    // Wire indices that get an I/O-logic-changed notification, in the order they are posted.
    std::vector<std::uint32_t> notedIndices; // I/O-logic-changed notifications, in order
};

TEST_F(BoardIOMapTest, ALevelChangeReadsBackTheTiedParameterAndPins)
{
    // The two limit pins share parameter 16. Changing either one flips both, and the changed pin
    // is notified first. Output pins are listed by wire index, 12 + pin.
    const std::vector<LevelCase> cases = {
        {"Limit +", 1, false, 0, 16, {0, 1}},
        {"Limit -", 1, false, 1, 16, {1, 0}},
        {"Origin", 1, false, 2, 24, {2}},
        {"Alarm Reset input", 1, false, 4, 11, {4}},
        {"Alarm output", 1, true, 2, 9, {12 + 2}},
        {"Run/Stop output of a STEP drive", 20, true, 2, 10, {12 + 2}},
    };
    std::uint8_t slave = 0;
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case adds its own drive at a new slave, from 1 to 6, on the one shared line.
        ++slave;
        ASSERT_NE(StartDrive(c.model, slave), nullptr);
        CBoardInterface& board = MakeBoard(c.model, slave);
        ASSERT_TRUE(board.LoadIOAssignMap());
        const CIOInfo& io = board.GetIOInfo();
        const IOLogicEntry* record = c.output ? io.GetOutputRecordOfPin(c.pin) : io.GetInputRecordOfPin(c.pin);
        ASSERT_NE(record, nullptr);
        // Chooses the opposite of the cached level, so every case makes a real change.
        const std::uint32_t level = record->level ? 0 : 1;
        link.Clear();

        ASSERT_TRUE(c.output ? board.SetOutputPinLevel(c.pin, level) : board.SetInputPinLevel(c.pin, level));

        std::vector<Note> logicNotes;
        for (std::uint32_t index : c.notedIndices)
            logicNotes.push_back({kNotifyIOLogicChanged, slave, index});
        EXPECT_EQ(link.NotesOf(kNotifyIOLogicChanged), logicNotes);
        EXPECT_EQ(link.NotesOf(kNotifyParameterChanged),
                  (std::vector<Note>{{kNotifyParameterChanged, slave, c.param}}));
        // The parameter read back equals the new level, for example 1 when the pin's level was 0.
        EXPECT_EQ(board.GetParameter(c.param), static_cast<std::int32_t>(level));
        for (std::uint32_t index : c.notedIndices) {
            const IOLogicEntry* e = index < io.GetInputPinCount()
                                        ? io.GetInputRecordOfPin(index)
                                        : io.GetOutputRecordOfPin(index - io.GetInputPinCount());
            EXPECT_EQ(e->level, level) << "pin " << index;
        }
        if (c.notedIndices.size() > 1) {
            // For a limit, the partner pin changed without being asked, and its record carries
            // levelChanged.
            EXPECT_TRUE(io.GetInputRecordOfPin(c.notedIndices[1])->levelChanged);
        }
    }
}

TEST_F(BoardIOMapTest, AFailedLevelChangeIsAnnouncedAndReadsNothingBack)
{
    CBoardInterface& board = Connect(30);
    ASSERT_TRUE(board.LoadIOAssignMap());
    const std::uint32_t level = board.GetIOInfo().GetInputRecordOfPin(0)->level;
    DropAnswers(1.0);
    link.Clear();

    EXPECT_FALSE(board.SetInputPinLevel(0, level ? 0 : 1));

    // The notification for pin 0 is still posted, but no parameter-changed notification follows.
    EXPECT_EQ(link.Notes(), (std::vector<Note>{{kNotifyIOLogicChanged, kSlave, 0}}));
    // The cached level stays as it was.
    EXPECT_EQ(board.GetIOInfo().GetInputRecordOfPin(0)->level, level);
}

} // namespace
} // namespace tavo::test
