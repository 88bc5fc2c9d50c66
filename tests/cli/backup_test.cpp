// tavoctl param diff, backup and restore against simulated lines.
#include "platform/Profile.h"
#include "sim/SimLine.h"
#include "support/LogDir.h"
#include "support/Process.h"
#include "support/PtyLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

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
            if (std::all_of(raw.begin(), raw.end(), [](std::uint8_t b) { return b == 0xFF; }))
                continue; // an empty item
            // The fields of the item; the record's unused tail is not one.
            const PosRecord r = SimPosItem::From(raw).ToRecord();
            text += "T" + std::to_string(i) + "=";
            for (std::uint8_t b : r)
                text += std::to_string(b) + ",";
        }
    }));
    return text;
}

// Settings away from the shipped defaults on every drive of the line.
void ChangeSettings(CSimLine& line)
{
    struct Change {
        std::uint8_t slave;
        std::uint32_t param;
        std::int32_t value;
    };
    for (const Change& c : {Change{1, 12, -5000}, Change{1, 22, 777}, Change{2, 1, 12345}, Change{3, 13, -42}})
        EXPECT_TRUE(line.WithDrive(c.slave, [&](CSimDrive& d) { EXPECT_EQ(d.SetParameter(c.param, c.value), 0); }));
    EXPECT_TRUE(line.WithDrive(1, [](CSimDrive& d) {
        SimPosItem item;
        item.command = 3;
        item.highSpeed = 100000;
        item.position = -123456;
        d.PosTable().Write(5, item.ToRecord());
        // Input pin 9 carries logic 20.
        EXPECT_EQ(d.SetIoMap(9, LogicMask(20), 1), 0);
    }));
}

class TavoctlBackup : public ::testing::Test {
protected:
    void SetUp() override
    {
        UsePrivatePortsDir();
        line.AddDrive(1, 30);
        line.AddDrive(2, 20);
        line.AddDrive(3, 1);
        ASSERT_TRUE(line.Start());
        ChangeSettings(line);
        backup = dir.Path() + "line";
    }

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
    auto saved = Run(kCom, {"backup", backup});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(saved.out, "1\tTavo-SERVO Vima-Q-ALL\t7.0\n2\tTavo-STEP Vima-Q-ST\t6.1\n3\tTavo-SERVO Vima-Q-ST\t6.3\n");
    const std::string index = backup + "/index.ini";
    EXPECT_EQ(ReadProfileString(index, "Drive2", "Model", ""), "Tavo-STEP Vima-Q-ST");
    EXPECT_EQ(ReadProfileString(index, "Drive1", "Firmware", ""), "7.0");

    CSimLine fresh{SimLineConfig{kFreshCom}};
    fresh.AddDrive(1, 30);
    fresh.AddDrive(2, 20);
    fresh.AddDrive(3, 1);
    ASSERT_TRUE(fresh.Start());
    ASSERT_NE(Snapshot(fresh, 1), Snapshot(line, 1)) << "the fixture must change something";

    auto restored = Run(kFreshCom, {"restore", backup, "--rom"});
    ASSERT_EQ(restored.exitCode, 0) << restored.err;
    for (std::uint8_t slave : {1, 2, 3}) {
        SCOPED_TRACE(int(slave));
        EXPECT_EQ(Snapshot(fresh, slave), Snapshot(line, slave));
        EXPECT_EQ(Snapshot(fresh, slave, Memory::Rom), Snapshot(line, slave, Memory::RamWithoutMap)) << "--rom stored it";
    }
}

TEST_F(TavoctlBackup, RestoreRefusesAModelMismatchPerDriveAndReportsAValueThatDidNotTake)
{
    ASSERT_EQ(Run(kCom, {"backup", backup}).exitCode, 0);
    // Slave 3's parameter file edited to name another model.
    const std::string slave3 = backup + "/slave03.fpt";
    WriteProfileString(slave3, "Info", "Model", "Tavo-SERVO Vima-Q-ALL");

    CSimLine fresh{SimLineConfig{kFreshCom}};
    fresh.AddDrive(1, 30);
    fresh.AddDrive(2, 1); // the backup holds a STEP drive here
    fresh.AddDrive(3, 1);
    ASSERT_TRUE(fresh.Start());
    ASSERT_TRUE(fresh.WithDrive(1, [](CSimDrive& d) { d.SetParameterStuck(22, true); }));
    const std::string before2 = Snapshot(fresh, 2);
    const std::string before3 = Snapshot(fresh, 3);

    auto r = Run(kFreshCom, {"restore", backup});

    EXPECT_EQ(r.exitCode, 5);
    EXPECT_EQ(r.out, "1\tTavo-SERVO Vima-Q-ALL\tready\n2\tTavo-STEP Vima-Q-ST\trefused, model mismatch\n"
                     "3\tTavo-SERVO Vima-Q-ST\trefused, model mismatch\n");
    EXPECT_NE(r.err.find("slave 2: the backup is of a Tavo-STEP Vima-Q-ST, slave 2 is a Tavo-SERVO Vima-Q-ST"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("slave03.fpt is for a Tavo-SERVO Vima-Q-ALL"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("slave 1: parameter 22: wrote 777, the drive holds 0"), std::string::npos) << r.err;
    EXPECT_EQ(Snapshot(fresh, 2), before2) << "nothing was written to a refused drive";
    EXPECT_EQ(Snapshot(fresh, 3), before3);
    std::int32_t p12 = 0;
    fresh.WithDrive(1, [&](CSimDrive& d) { p12 = d.Params().Get(12); });
    EXPECT_EQ(p12, -5000) << "the drive that matches is restored";
}

TEST_F(TavoctlBackup, DiffListsWhatDiffersFromAFileAnotherDriveOrTheDefaults)
{
    const std::string file = dir.Path() + "servo.fpt";
    ASSERT_EQ(Run(kCom, {"param", "save-file", file}).exitCode, 0);
    ASSERT_TRUE(line.WithDrive(1, [](CSimDrive& d) {
        EXPECT_EQ(d.SetParameter(12, 100), 0);
        EXPECT_EQ(d.SetParameter(22, 0), 0);
        EXPECT_EQ(d.SetParameter(37, 900), 0);
    }));
    const std::string csv = dir.Path() + "diff.csv";

    auto fromFile = Run(kCom, {"param", "diff", file, "--csv", csv});
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out, "12\t100\t-5000\t134217727\tS/W Limit Plus Value\n"
                            "22\t0\t777\t0\tOrg Offset\n"
                            "37\t900\t200\t200\tBrake Release Delay\n");
    std::ifstream in(csv);
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header, "No.,Name,Unit,Slave 1,servo.fpt,Default\r") << "the file's name stands for it";

    auto fromDefaults = Run(kCom, {"param", "diff", "--defaults"});
    ASSERT_EQ(fromDefaults.exitCode, 0) << fromDefaults.err;
    EXPECT_EQ(fromDefaults.out, "12\t100\t134217727\t134217727\tS/W Limit Plus Value\n"
                                "37\t900\t200\t200\tBrake Release Delay\n");

    auto otherModel = Run(kCom, {"-s", "1", "param", "diff", "--slave", "2"});
    EXPECT_EQ(otherModel.exitCode, 5);
    EXPECT_NE(otherModel.err.find("slave 2 is a Tavo-STEP Vima-Q-ST, not a Tavo-SERVO Vima-Q-ALL"), std::string::npos)
        << otherModel.err;
    EXPECT_EQ(Run(kCom, {"param", "diff"}).exitCode, 2);
    EXPECT_EQ(Run(kCom, {"param", "diff", "--slave", "x"}).exitCode, 2);
}
