// The parameter cache and the parameters that are levels of I/O signals.
#include "DriveFixture.h"
#include "models/ProgInterface.h"

namespace tavo::test {
namespace {

// A progress window that keeps what it was told.
class CProgressRecord : public CProgInterface {
public:
    // Open reports success and IsCancelled never cancels, so a load given this window always runs
    // to its end.
    bool Open(void*) override { return true; }
    bool IsCancelled() override { return false; }
    void SetText(const std::string&) override {}
    // Both bounds are kept so a test can check the range the load announced, such as 0 to 40 for a
    // drive with 40 parameters.
    void SetBarRange(int lower, int upper) override
    {
        this->lower = lower;
        this->upper = upper;
    }
    void SetBarStep(int s) override { step = s; }
    // Through std::exchange, SetBarPosition and AdvanceBy return the position from before the
    // change: starting at -1, AdvanceBy(1) returns -1 and leaves 0.
    int SetBarPosition(int p) override { return std::exchange(position, p); }
    int AdvanceBy(int amount) override { return std::exchange(position, position + amount); }
    int Advance() override { return AdvanceBy(step); }

    // Every field except step starts at -1, so a test can tell a value the load never set from one
    // it set to 0.
    int lower = -1, upper = -1, step = 0, position = -1;
};

using Note = CRecordingLink::Note;

class BoardParamsTest : public DriveFixture {};

TEST_F(BoardParamsTest, LoadingAllParametersFillsTheCacheFromTheDriveOnce)
{
    CBoardInterface& board = Connect(30);
    // A distinctive negative value on the drive lets GetParameter(13) show that the cache holds
    // what the drive holds, not a default.
    OnDrive([](sim::CSimDrive& d) { d.SetParameter(13, -5000); });
    const std::uint8_t count = board.GetParameterCount();
    ASSERT_EQ(count, 40);

    ASSERT_TRUE(board.LoadAllParameters());

    EXPECT_TRUE(board.IsLoaded(DriveCache::Parameters));
    EXPECT_EQ(board.GetLoadedCount(DriveCache::Parameters), count);
    OnDrive([&](sim::CSimDrive& d) {
        // Every entry from 0 to count - 1 must carry its own number, the drive's value both as
        // current and as read, and no changed mark.
        for (std::uint32_t p = 0; p < count; ++p) {
            SCOPED_TRACE(p);
            const ParamCacheEntry* e = board.GetParamCacheEntry(p);
            EXPECT_EQ(e->paramNo, p);
            EXPECT_EQ(e->value, d.Params().Get(p));
            EXPECT_EQ(e->valueRead, d.Params().Get(p));
            EXPECT_EQ(e->changed, 0u);
        }
    });
    EXPECT_EQ(board.GetParameter(13), -5000);
    EXPECT_TRUE(link.Texts().empty()) << "the load writes no log lines";

    // The request count is taken here so that the second load can be shown to send nothing at all.
    const unsigned before = Requests();
    EXPECT_TRUE(board.LoadAllParameters());
    EXPECT_EQ(Requests(), before) << "a loaded cache is not read again";
}

TEST_F(BoardParamsTest, ALoadThatFailsPartWayKeepsWhatItReadAndStaysNotLoaded)
{
    CBoardInterface& board = Connect(30);
    // This drive knows only its first 12 parameters and refuses the 13th.
    OnDrive([](sim::CSimDrive& d) {
        // Every definition here has -3 as its third field, and that is the value GetParameter(11)
        // is expected to give after the load.
        d.Params().SetDefinitions(std::vector<sim::CSimParams::Definition>(12, {-1000, 1000, -3}), true);
    });

    EXPECT_FALSE(board.LoadAllParameters());

    EXPECT_FALSE(board.IsLoaded(DriveCache::Parameters));
    // Parameters 0 to 11 were read before the refusal at 12, so twelve stay counted even though
    // the cache is not marked loaded.
    EXPECT_EQ(board.GetLoadedCount(DriveCache::Parameters), 12u);
    EXPECT_EQ(board.GetParameter(11), -3) << "values read so far stay";
    EXPECT_EQ(link.Questions().size(), 1u) << "the user was told about the refused read";
}

TEST_F(BoardParamsTest, WritingTheCachedValueSendsAndPostsNothing)
{
    CBoardInterface& board = Connect(30);
    ASSERT_TRUE(board.LoadAllParameters());
    // This is whatever the drive returned for parameter 3 during the load, so writing it back
    // matches the cache exactly.
    const std::int32_t accel = board.GetParameter(3);
    link.Clear();
    const unsigned before = Requests();

    EXPECT_TRUE(board.SetParameter(3, accel));

    EXPECT_EQ(Requests(), before);
    EXPECT_TRUE(link.Texts().empty());
    EXPECT_TRUE(link.Notes().empty());
}

TEST_F(BoardParamsTest, AWrittenValueIsCachedMarkedChangedAndAnnounced)
{
    CBoardInterface& board = Connect(30);
    ASSERT_TRUE(board.LoadAllParameters());
    // The value as read is captured before the write, to show that a write leaves it alone.
    const std::int32_t readBefore = board.GetParamCacheEntry(22)->valueRead;
    link.Clear();

    ASSERT_TRUE(board.SetParameter(22, -1234));

    const ParamCacheEntry* e = board.GetParamCacheEntry(22);
    EXPECT_EQ(e->value, -1234);
    EXPECT_EQ(e->valueRead, readBefore) << "only a read changes the value as read";
    EXPECT_EQ(e->changed, 1u);
    OnDrive([](sim::CSimDrive& d) { EXPECT_EQ(d.Params().Get(22), -1234); });
    EXPECT_EQ(link.NotesOf(kNotifyParameterChanged), (std::vector<Note>{{kNotifyParameterChanged, kSlave, 22}}));

    // Reading it back clears the changed flag.
    ASSERT_TRUE(board.ReadParameter(22));
    EXPECT_EQ(board.GetParamCacheEntry(22)->changed, 0u);
    EXPECT_EQ(board.GetParamCacheEntry(22)->valueRead, -1234);
}

TEST_F(BoardParamsTest, AValueNeverReadIsWrittenEvenWhenTheCacheHoldsTheSameNumber)
{
    CBoardInterface& board = Connect(30);
    OnDrive([](sim::CSimDrive& d) { ASSERT_NE(d.Params().Get(12), 0); });
    // Nothing has been read yet, so the cache shows 0 while the drive holds something else; a
    // write of 0 must still reach the drive.
    ASSERT_EQ(board.GetParameter(12), 0);

    ASSERT_TRUE(board.SetParameter(12, 0));

    OnDrive([](sim::CSimDrive& d) { EXPECT_EQ(d.Params().Get(12), 0); });
}

TEST_F(BoardParamsTest, AReadIsAnnouncedAlsoWhenItFails)
{
    CBoardInterface& board = Connect(30);
    // DropAnswers(1.0) makes the read below fail, yet the change note for parameter 7 is still
    // expected.
    DropAnswers(1.0);
    EXPECT_FALSE(board.ReadParameter(7));
    EXPECT_EQ(link.NotesOf(kNotifyParameterChanged), (std::vector<Note>{{kNotifyParameterChanged, kSlave, 7}}));
    EXPECT_TRUE(link.Texts().empty()) << "a parameter read writes no log line";
}

TEST_F(BoardParamsTest, RomValuesAreCopiedIntoRamSendingOnlyWhatDiffers)
{
    CBoardInterface& board = Connect(30);
    ASSERT_TRUE(board.LoadAllParameters());
    const std::int32_t romSpeed = board.GetParameter(6);
    // RAM parameter 6 is made to differ from its ROM value by 7, so the copy should need exactly
    // one write.
    ASSERT_TRUE(board.SetParameter(6, romSpeed + 7));
    link.Clear();
    CProgressRecord progress;

    ASSERT_TRUE(board.LoadParametersFromROM(&progress));

    // The bar runs from 0 to 40, one step for each of the 40 parameters, and ends at 40.
    EXPECT_EQ(progress.lower, 0);
    EXPECT_EQ(progress.upper, 40);
    EXPECT_EQ(progress.position, 40);
    EXPECT_EQ(board.GetParameter(6), romSpeed);
    OnDrive([&](sim::CSimDrive& d) { EXPECT_EQ(d.Params().Get(6), romSpeed); });
    // rfind(prefix, 0) == 0 tests for a prefix, so these counts give one ROM read per parameter
    // and writes only where RAM differed.
    int romReads = 0, writes = 0;
    for (const std::string& t : link.Texts()) {
        romReads += t.rfind("DRV_GetROMParameter(21, 3, ", 0) == 0;
        writes += t.rfind("DRV_SetParameter(21, 3, ", 0) == 0;
    }
    EXPECT_EQ(romReads, 40);
    EXPECT_EQ(writes, 1);
}

TEST_F(BoardParamsTest, RangeChecksFollowTheDefinitions)
{
    CBoardInterface& board = MakeBoard(30);
    const CParamItemInfo* speed = board.GetParamItemInfo(1);
    ASSERT_NE(speed, nullptr);
    // Each check is inclusive at the definition's limits: the maximum passes and maximum + 1
    // fails.
    EXPECT_TRUE(board.CheckHighSpeed(speed->GetMax()));
    EXPECT_FALSE(board.CheckHighSpeed(speed->GetMax() + 1));
    EXPECT_FALSE(board.CheckLowSpeed(board.GetParamItemInfo(2)->GetMin() - 1));
    EXPECT_TRUE(board.CheckAccelTime(board.GetParamItemInfo(3)->GetMin()));
    EXPECT_FALSE(board.CheckDecelTime(board.GetParamItemInfo(4)->GetMax() + 1));
    // GetParameterCount() is one past the last index, so this number has no definition.
    EXPECT_FALSE(board.IsParameterValueValid(board.GetParameterCount(), 0)) << "no definition, no valid value";
    EXPECT_EQ(board.GetOrgSpeed(), board.GetParameter(17));
}

TEST_F(BoardParamsTest, WithoutDefinitionsEveryValuePassesAndThereIsNoCache)
{
    CDefaultParam none;
    // The board is built from an empty CDefaultParam and a null pointer, so it holds no parameter
    // definitions.
    auto board = CreateBoard(30, kSlave, comm, nullptr, none);
    EXPECT_EQ(board->GetParameterCount(), 0);
    EXPECT_TRUE(board->IsParameterValueValid(1, -999999));
    EXPECT_TRUE(board->CheckHighSpeed(0x7FFFFFFF));
    EXPECT_EQ(board->GetParameter(1), 0);
    // With no cache entry to hold it, the write fails, while both loads below still report
    // success.
    EXPECT_FALSE(board->SetParameter(1, 5));
    EXPECT_EQ(board->GetFixedInputDefaultLevel(1), 0u);
    EXPECT_TRUE(board->LoadAllParameters());
    EXPECT_TRUE(board->LoadParametersFromROM(nullptr));
}

// Writing a level parameter changes the pins of its logics on the drive; the
// drive object reads those pins back.
struct LinkCase {
    // The drive model that the case starts.
    std::uint8_t model;
    // The level parameter written with its value flipped.
    std::uint32_t param;
    std::vector<std::uint32_t> pinIndices; // pins re-read, as on the wire
};

TEST_F(BoardParamsTest, ALevelParameterRefreshesThePinsOfItsLogics)
{
    // An index at or above the input pin count names an output, as the lookup below shows, so 12 +
    // 2 is output 14 minus the input pin count.
    const std::vector<LinkCase> cases = {
        {1, 16, {0, 1}},   // both limits
        {1, 24, {2}},      // origin
        {1, 11, {4}},      // "Alarm Reset" input
        {1, 9, {12 + 2}},  // "Alarm" output
        {20, 11, {4}},
        {20, 10, {12 + 2}}, // "Run/Stop" output of a STEP drive
        {20, 9, {}},        // STEP drives tie no output to parameter 9
    };
    // Each case starts its own drive on a new slave number, 1 to 7, so no state carries over
    // between cases.
    std::uint8_t slave = 0;
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << int(c.model) << " parameter " << c.param);
        ++slave;
        ASSERT_NE(StartDrive(c.model, slave), nullptr);
        CBoardInterface& board = MakeBoard(c.model, slave);
        ASSERT_TRUE(board.LoadAllParameters());
        ASSERT_TRUE(board.LoadIOAssignMap());
        // Zero becomes 1 and any nonzero value becomes 0, so the write always changes the
        // parameter.
        const std::int32_t flipped = board.GetParameter(c.param) ? 0 : 1;
        link.Clear();

        ASSERT_TRUE(board.SetParameter(c.param, flipped));

        // One IOLogicChanged note is expected per listed pin, in list order; an empty list expects
        // none.
        std::vector<Note> expected;
        for (std::uint32_t index : c.pinIndices)
            expected.push_back({kNotifyIOLogicChanged, slave, index});
        EXPECT_EQ(link.NotesOf(kNotifyIOLogicChanged), expected);
        const CIOInfo& io = board.GetIOInfo();
        for (std::uint32_t index : c.pinIndices) {
            const IOLogicEntry* e = index < io.GetInputPinCount()
                                        ? io.GetInputRecordOfPin(index)
                                        : io.GetOutputRecordOfPin(index - io.GetInputPinCount());
            ASSERT_NE(e, nullptr);
            // The pin record must now hold the flipped level and be marked as changed.
            EXPECT_EQ(e->level, static_cast<std::uint32_t>(flipped)) << "pin " << index;
            EXPECT_TRUE(e->levelChanged);
        }
    }
}

TEST_F(BoardParamsTest, AnUnchangedLevelParameterReadsNoPins)
{
    CBoardInterface& board = Connect(1);
    ASSERT_TRUE(board.LoadAllParameters());
    ASSERT_TRUE(board.LoadIOAssignMap());
    const unsigned before = Requests();
    // Writing back the value already held sends nothing: neither the write nor any pin read.
    EXPECT_TRUE(board.SetParameter(16, board.GetParameter(16)));
    EXPECT_EQ(Requests(), before);
}

TEST_F(BoardParamsTest, AWriteWhoseAnswerWentAstrayIsJudgedByWhatTheDriveHolds)
{
    struct Case {
        const char* what;
        // A pointer to the fault rate that is set to 1.0; nullptr injects no fault.
        double sim::SimFaultConfig::*fault; // hits only the answers of the write
        std::int32_t value;                 // parameter 3 takes 1 to 9999
        // Whether SetParameter is expected to return true.
        bool succeeds;
    };
    const Case cases[] = {
        {"corrupted answer, the drive took the value", &sim::SimFaultConfig::corrupt, 4321, true},
        {"lost answers, the drive took the value", &sim::SimFaultConfig::drop, 4322, true},
        {"corrupted answer, the drive refused the value", &sim::SimFaultConfig::corrupt, 0, false},
        {"a plain refusal", nullptr, 0, false},
    };
    CBoardInterface& board = Connect(30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(board.LoadAllParameters());
        // The drive's parameter 3 is set to 100 directly and then read into the cache, so every
        // round starts from 100 on both sides.
        OnDrive([](sim::CSimDrive& d) { ASSERT_EQ(d.SetParameter(3, 100), 0); });
        ASSERT_TRUE(board.ReadParameter(3));
        sim::SimFaultConfig faults;
        // Only the chosen member is set, through the pointer to member.
        if (c.fault)
            faults.*c.fault = 1.0;
        faults.onlyFrameType = 0x12;
        line.SetFaults(faults);
        link.Clear();

        EXPECT_EQ(board.SetParameter(3, c.value), c.succeeds);

        // After a success both the drive and the cache hold the new value; after a failure both
        // keep 100.
        const std::int32_t held = c.succeeds ? c.value : 100;
        OnDrive([&](sim::CSimDrive& d) { EXPECT_EQ(d.Params().Get(3), held); });
        EXPECT_EQ(board.GetParameter(3), held);
        EXPECT_EQ(link.Questions().size(), c.succeeds ? 0u : 1u) << "only a failure is reported";
        // The board is expected to read the drive back exactly when a fault was injected, and
        // never after a plain refusal.
        const bool readBack = c.fault != nullptr;
        bool logged = false;
        for (const auto& text : link.Texts())
            logged = logged || text.rfind("DRV_GetParameter(", 0) == 0;
        EXPECT_EQ(logged, readBack) << "the drive is asked what it holds only when the answer went astray";
        // Faults are cleared so that the next round's setup reads and writes cleanly.
        line.SetFaults({});
    }
}

} // namespace
} // namespace tavo::test
