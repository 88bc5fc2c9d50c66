// The position table cache: both ways of learning which items hold data, and
// the item commands.
#include "DriveFixture.h"

namespace tavo::test {
namespace {

using Note = CRecordingLink::Note;

// Every field except command and position is fixed or derived from the position, so items differ.
// For example, Item(-2500) gives highSpeed 1000 + (-2500 & 0xFF) = 1060 and triggerPos 2500.
PosTableItem Item(std::int32_t position, std::uint16_t command = 3)
{
    PosTableItem r;
    r.command = command;
    r.position = position;
    r.lowSpeed = 10;
    r.highSpeed = 1000 + static_cast<std::uint32_t>(position & 0xFF);
    r.accelTime = 50;
    r.decelTime = 60;
    r.jumpTarget = r.jpt0 = r.jpt1 = r.jpt2 = r.loopJumpTarget = r.loopClearItem = PosTableItem::kNoTarget;
    r.triggerPos = -position;
    r.pushSpeed = 123456;
    return r;
}

class BoardPosTableTest : public DriveFixture {
protected:
    // The record is encoded with ToBytes and written straight into the drive's table, without
    // going through the board or its cache.
    void PutOnDrive(std::uint16_t item, const PosTableItem& r)
    {
        OnDrive([&](sim::CSimDrive& d) {
            sim::PosRecord bytes;
            r.ToBytes(bytes.data());
            d.PosTable().Write(item, bytes);
        });
    }
    // The raw record is read from the drive and decoded, for comparison with what the board holds.
    PosTableItem OnDriveItem(std::uint16_t item)
    {
        PosTableItem r;
        OnDrive([&](sim::CSimDrive& d) { r = PosTableItem::FromBytes(d.PosTable().Read(item).data()); });
        return r;
    }
};

TEST_F(BoardPosTableTest, BlockOccupancyReadsOnlyTheUsedItems)
{
    CBoardInterface& board = Connect(30);
    PutOnDrive(0, Item(100));
    PutOnDrive(5, Item(-2500));
    PutOnDrive(63, Item(7));
    const unsigned before = Requests();

    ASSERT_TRUE(board.LoadPosTable());

    EXPECT_TRUE(board.IsLoaded(DriveCache::PosTable));
    // The loaded count covers all 64 items, including empty ones that were never read
    // individually.
    EXPECT_EQ(board.GetLoadedCount(DriveCache::PosTable), 64u);
    EXPECT_EQ(*board.GetPosTableItem(0), Item(100));
    EXPECT_EQ(*board.GetPosTableItem(5), Item(-2500));
    EXPECT_EQ(*board.GetPosTableItem(63), Item(7));
    // Items that nobody wrote come back holding kEmptyCommand and report IsEmpty.
    for (std::uint32_t i : {1u, 4u, 6u, 62u}) {
        EXPECT_EQ(board.GetPosTableItem(i)->command, PosTableItem::kEmptyCommand) << i;
        EXPECT_TRUE(board.GetPosTableItem(i)->IsEmpty());
    }
    // The probe, one block, three items.
    EXPECT_EQ(Requests() - before, 5u);
    EXPECT_TRUE(link.Texts().empty());

    // Once loaded, a second load sends no requests.
    const unsigned again = Requests();
    EXPECT_TRUE(board.LoadPosTable());
    EXPECT_EQ(Requests(), again);
}

TEST_F(BoardPosTableTest, BlockOccupancyCoversAllBlocksOfA512ItemDrive)
{
    CBoardInterface& board = Connect(3);
    ASSERT_EQ(board.GetPosTableCount(), 512);
    PutOnDrive(70, Item(70));
    PutOnDrive(511, Item(511));
    const unsigned before = Requests();

    ASSERT_TRUE(board.LoadPosTable());

    EXPECT_EQ(board.GetLoadedCount(DriveCache::PosTable), 512u);
    EXPECT_EQ(*board.GetPosTableItem(70), Item(70));
    EXPECT_EQ(*board.GetPosTableItem(511), Item(511));
    EXPECT_TRUE(board.GetPosTableItem(300)->IsEmpty());
    // One probe, eight block queries (64 items each for 512 items) and the two used items.
    EXPECT_EQ(Requests() - before, 1u + 8u + 2u);
}

TEST_F(BoardPosTableTest, WithoutBlockQueriesTheBitmapCoversOnlyTheFirst256Items)
{
    sim::SimDriveOptions options;
    // With this option the drive refuses the block probe, so the board falls back to the bitmap.
    options.noIsDataEx = true;
    CBoardInterface& board = Connect(3, options);
    PutOnDrive(3, Item(3));
    PutOnDrive(300, Item(300));
    const unsigned before = Requests();

    ASSERT_TRUE(board.LoadPosTable());

    EXPECT_TRUE(board.IsLoaded(DriveCache::PosTable));
    EXPECT_EQ(board.GetLoadedCount(DriveCache::PosTable), 512u);
    EXPECT_EQ(*board.GetPosTableItem(3), Item(3));
    EXPECT_TRUE(board.GetPosTableItem(4)->IsEmpty());
    EXPECT_EQ(board.GetPosTableItem(255)->command, PosTableItem::kEmptyCommand);
    EXPECT_EQ(*board.GetPosTableItem(300), Item(300));
    // Items from 256 on lie outside the bitmap, so each is read and must match the drive even when
    // empty.
    for (std::uint16_t i : {256, 301, 511})
        EXPECT_EQ(*board.GetPosTableItem(i), OnDriveItem(i)) << "item " << i << " was read from the drive";
    // Refused probe, the bitmap, item 3 and every item from 256 on.
    EXPECT_EQ(Requests() - before, 1u + 1u + 1u + 256u);
    EXPECT_TRUE(link.Questions().empty()) << "the refused probe is not reported";
}

TEST_F(BoardPosTableTest, ALoadThatFailsPartWayStaysNotLoaded)
{
    sim::SimDriveOptions options;
    options.noIsDataEx = true;
    CBoardInterface& board = Connect(3, options);
    // A drive with fewer items than its model: item 256 is refused.
    OnDrive([](sim::CSimDrive& d) { d.PosTable().Init(100); });
    PutOnDrive(0, Item(0));

    EXPECT_FALSE(board.LoadPosTable());

    EXPECT_FALSE(board.IsLoaded(DriveCache::PosTable));
    EXPECT_EQ(board.GetLoadedCount(DriveCache::PosTable), 256u);
    EXPECT_EQ(*board.GetPosTableItem(0), Item(0)) << "items read so far stay";
    EXPECT_EQ(link.Questions().size(), 1u);
}

TEST_F(BoardPosTableTest, AFailedItemReadLeavesAZeroRecordNotAnEmptyOne)
{
    CBoardInterface& board = Connect(30);
    PutOnDrive(5, Item(55));
    ASSERT_TRUE(board.ReadPosTableItem(5));
    EXPECT_EQ(*board.GetPosTableItem(5), Item(55));

    DropAnswers(1.0);
    EXPECT_FALSE(board.ReadPosTableItem(5));
    // A failed read leaves an all-default record, which IsEmpty does not count as empty, unlike
    // kEmptyCommand.
    EXPECT_EQ(*board.GetPosTableItem(5), PosTableItem{});
    EXPECT_FALSE(board.GetPosTableItem(5)->IsEmpty());
    EXPECT_TRUE(link.Questions().empty()) << "a single item read asks nobody";
}

TEST_F(BoardPosTableTest, WritingAnItemAnnouncesItWhenAskedWhateverTheOutcome)
{
    CBoardInterface& board = Connect(30);
    ASSERT_TRUE(board.PosTableWriteItem(9, Item(-90), true));
    EXPECT_EQ(OnDriveItem(9), Item(-90));
    EXPECT_EQ(*board.GetPosTableItem(9), Item(-90));
    ASSERT_TRUE(board.PosTableWriteItem(10, Item(100), false));
    // Only the write whose last argument was true posts a note; the write of item 10 posts
    // nothing.
    EXPECT_EQ(link.Notes(), (std::vector<Note>{{kNotifyItemWritten, kSlave, 9}}));

    DropAnswers(1.0);
    link.Clear();
    EXPECT_FALSE(board.PosTableWriteItem(9, Item(1), true));
    EXPECT_EQ(link.Notes(), (std::vector<Note>{{kNotifyItemWritten, kSlave, 9}}));
    // The note is still posted on failure, but the cache keeps the last good record.
    EXPECT_EQ(*board.GetPosTableItem(9), Item(-90)) << "a failed write keeps the cached record";
    // An unanswered write reads as a time-out, not as the drive's table error.
    EXPECT_EQ(link.Texts().back().substr(link.Texts().back().size() - 4), "0x06");
}

TEST_F(BoardPosTableTest, AnItemWriteWhoseAnswerWentAstrayIsJudgedByWhatTheDriveHolds)
{
    CBoardInterface& board = Connect(30);
    for (double sim::SimFaultConfig::*fault : {&sim::SimFaultConfig::corrupt, &sim::SimFaultConfig::drop}) {
        // The two rounds write different positions, so the second round cannot pass on the first
        // round's data.
        const PosTableItem written = Item(fault == &sim::SimFaultConfig::drop ? -7 : 7);
        sim::SimFaultConfig faults;
        faults.*fault = 1.0;
        // Faults hit only the frames of the item write, so the board's checking read gets clean
        // answers.
        faults.onlyFrameType = frametype::PosTableWriteItem;
        line.SetFaults(faults);
        link.Clear();

        EXPECT_TRUE(board.PosTableWriteItem(4, written, false));

        line.SetFaults({});
        EXPECT_EQ(OnDriveItem(4), written);
        EXPECT_EQ(*board.GetPosTableItem(4), written);
        EXPECT_TRUE(link.Questions().empty()) << "a write the drive took is no failure";
    }
}

TEST_F(BoardPosTableTest, ReadingTheRomTableAsksForAFreshLoad)
{
    CBoardInterface& board = Connect(30);
    ASSERT_TRUE(board.LoadPosTable());
    // After the ROM table is read the cache is marked not loaded, so the next LoadPosTable reads
    // the drive again.
    ASSERT_TRUE(board.PosTableReadROM());
    EXPECT_FALSE(board.IsLoaded(DriveCache::PosTable));
}

TEST_F(BoardPosTableTest, The60iModelAlwaysHas64Items)
{
    CBoardInterface& board = Connect(31);
    EXPECT_EQ(board.GetPosTableCount(), 64);
    EXPECT_NE(board.GetPosTableItem(63), nullptr);
    // Index 64 is out of range for this model's 64 items, so there is no record, and the write
    // below fails without sending.
    EXPECT_EQ(board.GetPosTableItem(64), nullptr);
    const unsigned before = Requests();
    EXPECT_FALSE(board.PosTableWriteItem(64, Item(1), true));
    EXPECT_EQ(Requests(), before);
}

TEST(PosTableItemTest, TheRecordIsLittleEndianInFieldOrder)
{
    PosTableItem r = Item(-2);
    r.reserved = {1, 2, 3, 4, 5, 6};
    r.pushMode = 0xABCD;
    const auto b = r.ToBytes();
    // Position -2 is stored little-endian as FE FF FF FF in bytes 0 to 3.
    EXPECT_EQ(b[0], 0xFE);
    EXPECT_EQ(b[3], 0xFF);
    EXPECT_EQ(b[16], 3);              // command
    EXPECT_EQ(b[40], 2);              // trigger position 2
    EXPECT_EQ(b[48], 123456 & 0xFF);  // push speed
    // pushMode 0xABCD is stored low byte first, followed by the six reserved bytes at 58 to 63.
    EXPECT_EQ(b[56], 0xCD);
    EXPECT_EQ(b[57], 0xAB);
    EXPECT_EQ(b[58], 1);
    EXPECT_EQ(b[63], 6);
    // Decoding the bytes gives back the record that was encoded, field for field.
    EXPECT_EQ(PosTableItem::FromBytes(b.data()), r);
    // Erased encodes to all 0xFF bytes.
    const auto erased = PosTableItem::Erased().ToBytes();
    EXPECT_TRUE(std::all_of(erased.begin(), erased.end(), [](std::uint8_t x) { return x == 0xFF; }));
}

} // namespace
} // namespace tavo::test
