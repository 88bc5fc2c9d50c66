// Command wrappers of the drive object against a simulated drive: the log line
// of every wrapper, the user's retry, and the quiet status worker.
#include "DriveFixture.h"

#include <cstdio>

namespace tavo::test {
namespace {

// Each case runs one wrapper and then builds the one log line it should have left. The expected
// function is called inside OnDrive, after the call, so it can read what the simulated drive now
// holds. The optional after step returns the drive to standing before the next case. All cases
// share one drive and run in list order, so some cases depend on the state an earlier case left.
struct WrapperCase {
    const char* what;
    std::function<bool(CBoardInterface&)> call;
    std::function<std::string(CBoardInterface&, sim::CSimDrive&)> expected;
    std::function<void(CBoardInterface&)> after; // leaves the drive standing
};

// Formats up to two values into a 512-byte buffer, and longer text is cut off. Both values travel
// as long long, so the format must use %lld or %llX for them. Conversions the format does not name
// are ignored, so a format with no conversions returns the text as it stands.
std::string Fmt(const char* format, long long a = 0, long long b = 0)
{
    char text[512];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Builds an absolute-move record to `position` with every jump and loop target set to kNoTarget. A
// run of it then ends at this item instead of going on to another one. The PosTableWriteItem case
// compares both the cache and the drive's bytes against a fresh copy, so every field must be set
// the same way on each call.
PosTableItem ShortMove(std::int32_t position)
{
    PosTableItem r;
    r.command = 3; // ABS - Normal Motion
    r.position = position;
    r.lowSpeed = 100;
    r.highSpeed = 50000;
    r.accelTime = 10;
    r.decelTime = 10;
    r.jumpTarget = PosTableItem::kNoTarget;
    r.jpt0 = r.jpt1 = r.jpt2 = PosTableItem::kNoTarget;
    r.loopJumpTarget = PosTableItem::kNoTarget;
    r.loopClearItem = PosTableItem::kNoTarget;
    return r;
}

class BoardCommandsTest : public DriveFixture {
protected:
    // Used after PosTableRunItem so that the next case does not meet a table that is still moving
    // the drive.
    void WaitTableIdle()
    {
        EXPECT_TRUE(WaitForDrive([](sim::CSimDrive& d) { return !d.Runner().Running(); }));
    }
};

TEST_F(BoardCommandsTest, EveryServoWrapperLogsOneLineWithPortSlaveValuesAndCode)
{
    sim::SimDriveOptions options;
    // The drive starts with its servo on. ServoEnable(false) comes last among the cases because it
    // switches the servo off.
    options.servoOnAtStart = true;
    CBoardInterface& board = Connect(30, options);
    auto& servo = dynamic_cast<CBoardServoKind&>(board);
    // Stops the velocity move, limit move or origin search that a case leaves running.
    auto stand = [](CBoardInterface& b) { b.MoveStop(true); };
    // Captured by reference: the call writes these, and the matching expected function compares
    // them with the drive and prints them into the log line.
    std::int32_t romValue = 0;
    std::uint32_t word = 0;

    const std::vector<WrapperCase> cases = {
        {"SaveAllParameters",
         [](CBoardInterface& b) { return b.SaveAllParameters(); },
         [](auto&, auto&) { return std::string("DRV_SaveAllParameters(21, 3); Return : 0x00"); },
         {}},
        {"SetParameter",
         [](CBoardInterface& b) { return b.SetParameter(3, 250); },
         [](auto&, auto&) { return std::string("DRV_SetParameter(21, 3, 3, 250); Return : 0x00"); },
         {}},
        {"GetROMParameter",
         [&](CBoardInterface& b) { return b.GetROMParameter(13, romValue); },
         [&](auto&, sim::CSimDrive& d) {
             // The value handed back must be ROM parameter 13 as the drive holds it, and the log
             // line shows it inside &[...].
             EXPECT_EQ(romValue, d.Params().GetRom(13));
             return Fmt("DRV_GetROMParameter(21, 3, 13, &[%lld]); Return : 0x00", d.Params().GetRom(13));
         },
         {}},
        {"SetIOInput", [](CBoardInterface& b) { return b.SetIOInput(0x00000010, 0x00000020); },
         [](auto&, auto&) { return std::string("DRV_SetIOInput(21, 3, 0x00000010, 0x00000020); Return : 0x00"); },
         [](CBoardInterface& b) { b.SetIOInput(0, 0x10); }},
        {"GetIOInput",
         [&](CBoardInterface& b) { return b.GetIOInput(word); },
         [&](auto&, sim::CSimDrive& d) {
             EXPECT_EQ(word, d.InputWord());
             return Fmt("DRV_GetIOInput(21, 3, &[0x%08llX]); Return : 0x00", d.InputWord());
         },
         {}},
        {"SetIOOutput",
         [](CBoardInterface& b) { return b.SetIOOutput(0x00008000, 0); },
         [](auto&, auto&) { return std::string("DRV_SetIOOutput(21, 3, 0x00008000, 0x00000000); Return : 0x00"); },
         {}},
        {"GetIOOutput",
         [&](CBoardInterface& b) { return b.GetIOOutput(word); },
         [&](auto&, sim::CSimDrive& d) {
             EXPECT_EQ(word, d.OutputWord());
             // This relies on the SetIOOutput case before it, which switched this bit on.
             EXPECT_NE(word & 0x00008000u, 0u) << "the output switched on before";
             return Fmt("DRV_GetIOOutput(21, 3, &[0x%08llX]); Return : 0x00", d.OutputWord());
         },
         {}},
        {"IOAssignMapReadROM",
         [](CBoardInterface& b) { return b.IOAssignMapReadROM(); },
         [](auto&, auto&) { return std::string("DRV_IOAssignMapReadROM(21, 3); Return : 0x00"); },
         {}},
        {"SetCommandPos",
         [](CBoardInterface& b) { return b.SetCommandPos(-1500); },
         [](auto&, auto&) { return std::string("DRV_SetCommandPos(21, 3, -1500); Return : 0x00"); },
         {}},
        {"SetActualPos",
         [](CBoardInterface& b) { return b.SetActualPos(2500); },
         [](auto&, auto&) { return std::string("DRV_SetActualPos(21, 3, 2500); Return : 0x00"); },
         {}},
        {"ClearPosition",
         [](CBoardInterface& b) { return b.ClearPosition(); },
         [](auto&, auto&) { return std::string("DRV_ClearPosition(21, 3); Return : 0x00"); },
         {}},
        {"MoveSingleAxisAbsPos",
         [](CBoardInterface& b) { return b.MoveSingleAxisAbsPos(1000, 20000, true); },
         [](auto&, sim::CSimDrive& d) {
             // The drive's command position takes the target of 1000.
             EXPECT_EQ(d.Status().commandPos, 1000);
             return std::string("DRV_MoveSingleAxisAbsPos(21, 3, 1000, 20000); Return : 0x00");
         },
         {}},
        {"MoveSingleAxisIncPos",
         [](CBoardInterface& b) { return b.MoveSingleAxisIncPos(-400, 20000, true); },
         [](auto&, sim::CSimDrive& d) {
             // The 1000 left by the absolute move, plus -400, gives 600, so this case depends on
             // the one before it.
             EXPECT_EQ(d.Status().commandPos, 600);
             return std::string("DRV_MoveSingleAxisIncPos(21, 3, -400, 20000); Return : 0x00");
         },
         {}},
        {"MoveVelocity", [](CBoardInterface& b) { return b.MoveVelocity(3000, 1); },
         [](CBoardInterface& b, auto&) {
             // The drive object marks a velocity move as running, and the `stand` step clears it
             // again.
             EXPECT_TRUE(b.IsVelocityMoveActive());
             return std::string("DRV_MoveVelocity(21, 3, 3000, 1); Return : 0x00");
         },
         stand},
        {"MoveStop",
         [](CBoardInterface& b) { return b.MoveStop(true); },
         [](CBoardInterface& b, auto&) {
             EXPECT_FALSE(b.IsVelocityMoveActive());
             return std::string("DRV_MoveStop(21, 3); Return : 0x00");
         },
         {}},
        {"MoveToLimit", [](CBoardInterface& b) { return b.MoveToLimit(2000, 0, false); },
         [](CBoardInterface& b, auto&) {
             // MoveToLimit counts as an origin search in the drive object, as MoveOriginSingleAxis
             // does below.
             EXPECT_TRUE(b.IsOrgSearchActive());
             return std::string("DRV_MoveToLimit(21, 3, 2000, 0); Return : 0x00");
         },
         stand},
        {"MoveOriginSingleAxis", [](CBoardInterface& b) { return b.MoveOriginSingleAxis(false); },
         [](CBoardInterface& b, auto&) {
             EXPECT_TRUE(b.IsOrgSearchActive());
             return std::string("DRV_MoveOriginSingleAxis(21, 3); Return : 0x00");
         },
         stand},
        {"EmergencyStop",
         [](CBoardInterface& b) { return b.EmergencyStop(true); },
         [](auto&, auto&) { return std::string("DRV_EmergencyStop(21, 3); Return : 0x00"); },
         {}},
        {"PosTableWriteItem",
         [](CBoardInterface& b) { return b.PosTableWriteItem(2, ShortMove(-300), false); },
         [](CBoardInterface& b, sim::CSimDrive& d) {
             // Both the drive object's cache and the simulated table hold item 2 afterwards, and
             // the drive's raw bytes parse back to the same record.
             EXPECT_EQ(*b.GetPosTableItem(2), ShortMove(-300)) << "the cache takes the record written";
             EXPECT_EQ(PosTableItem::FromBytes(d.PosTable().Read(2).data()), ShortMove(-300));
             // The first six values follow position, lowSpeed, highSpeed, accelTime, decelTime and
             // command from ShortMove(-300).
             return std::string("DRV_PosTableWriteItem(21, 3, 2, [-300, 100, 50000, 10, 10, 3, 0, 0, 65535, 65535, "
                                "65535, 65535, 0, 65535, 0, 65535, 0, 0, 0, 0, 0, 0, 0]); Return : 0x00");
         },
         {}},
        {"PosTableRunItem", [](CBoardInterface& b) { return b.PosTableRunItem(2); },
         [](auto&, auto&) { return std::string("DRV_PosTableRunItem(21, 3, 2); Return : 0x00"); },
         [&](CBoardInterface&) { WaitTableIdle(); }},
        {"PosTableWriteROM",
         [](CBoardInterface& b) { return b.PosTableWriteROM(); },
         [](auto&, auto&) { return std::string("DRV_PosTableWriteROM(21, 3); Return : 0x00"); },
         {}},
        {"PosTableReadROM",
         [](CBoardInterface& b) { return b.PosTableReadROM(); },
         [](auto&, auto&) { return std::string("DRV_PosTableReadROM(21, 3); Return : 0x00"); },
         {}},
        {"ServoAlarmReset",
         [&](CBoardInterface&) { return servo.ServoAlarmReset(); },
         [](auto&, auto&) { return std::string("DRV_ServoAlarmReset(21, 3); Return : 0x00"); },
         {}},
        {"ServoEnable",
         [&](CBoardInterface&) { return servo.ServoEnable(false); },
         [](auto&, sim::CSimDrive& d) {
             // The servo is now off, which is why this case closes the list.
             EXPECT_FALSE(d.IsServoOn());
             return std::string("DRV_ServoEnable(21, 3, 0); Return : 0x00");
         },
         {}},
    };

    for (const WrapperCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared first, so the check below sees only this case's log line and questions.
        link.Clear();
        EXPECT_TRUE(c.call(board));
        std::string expected;
        // The expected text is built inside OnDrive, so the simulated drive is read while the line
        // gives this thread access to it.
        OnDrive([&](sim::CSimDrive& d) { expected = c.expected(board, d); });
        // Exactly one line per wrapper: a second attempt or an extra log line would fail here.
        EXPECT_EQ(link.Texts(), std::vector<std::string>{expected});
        EXPECT_TRUE(link.Questions().empty());
        if (c.after)
            c.after(board);
    }
}

TEST_F(BoardCommandsTest, StepWrappersLogTheirLinesAndPassValuesThrough)
{
    // Model 40 is a step-type drive: the cast to the step kind succeeds and the cast to the servo
    // kind gives null.
    CBoardInterface& board = Connect(40);
    auto* step = dynamic_cast<CBoardStepKind*>(&board);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(dynamic_cast<CBoardServoKind*>(&board), nullptr);

    std::uint8_t motorNo = 0;
    char text[64] = {};
    // Fills the motor number and a zero-terminated text within the 64-byte buffer. Both must match
    // the simulated model.
    ASSERT_TRUE(step->GetMotorInfo(motorNo, text, sizeof text));
    OnDrive([&](sim::CSimDrive& d) {
        EXPECT_EQ(motorNo, d.Model().motorNo);
        EXPECT_STREQ(text, d.Model().motorText);
    });
    ASSERT_TRUE(step->StepAlarmReset(true));
    // StepAlarmReset(true) leaves the AlarmReset bit set in the drive's axis status.
    OnDrive([&](sim::CSimDrive& d) { EXPECT_NE(d.AxisStatus() & sim::axis::AlarmReset, 0u); });
    // GetMotorInfo logs under a DoCmd name, not a DRV_ name.
    EXPECT_EQ(link.Texts(), (std::vector<std::string>{"DoCmdGetMotorInfo(21, 3); Return : 0x00",
                                                      "DRV_StepAlarmReset(21, 3, 1); Return : 0x00"}));

    // The commands without a log line.
    link.Clear();
    std::uint16_t current = 0;
    // Read before the set below, so 1500 is channel 0's current as the drive held it at the start.
    ASSERT_TRUE(step->STEPGetCurrent(0, current));
    ASSERT_TRUE(step->STEPSetCurrent(1200));
    ASSERT_TRUE(step->STEPSetMotorDB(2));
    std::uint8_t block[kMotorDBSize] = {};
    ASSERT_TRUE(step->STEPGetMotorDB(block));
    OnDrive([&](sim::CSimDrive& d) {
        // STEPSetCurrent(1200) wrote channel 0, which the drive's currents[0] now shows.
        EXPECT_EQ(current, 1500);
        EXPECT_EQ(d.Step().currents[0], 1200);
        EXPECT_EQ(d.Step().motorDbSelector, 2);
    });
    int kind = -1;
    ASSERT_TRUE(step->GetSTEPVersionKind(kind));
    // The kind must be one of the two values 0 and 1.
    EXPECT_TRUE(kind == 0 || kind == 1);
    EXPECT_TRUE(link.Texts().empty());
}

TEST_F(BoardCommandsTest, ATimeOutOfAReadIsOfferedForRetryAndEachAttemptIsLogged)
{
    CBoardInterface& board = Connect(30);
    // Every answer is lost, so the read times out (code 0x06). The answerer chooses Retry for the
    // first question (before == 0) and GiveUp for the second, so the read runs exactly twice.
    DropAnswers(1.0);
    link.AnswerWith([](const XCommandErrorBox&, int before) {
        return before == 0 ? CommandErrorAnswer::Retry : CommandErrorAnswer::GiveUp;
    });

    std::uint32_t output = 0;
    EXPECT_FALSE(board.GetIOOutput(output));

    // Each attempt is logged. The output word stays 0 because no answer arrived.
    EXPECT_EQ(link.Texts(), (std::vector<std::string>{"DRV_GetIOOutput(21, 3, &[0x00000000]); Return : 0x06",
                                                      "DRV_GetIOOutput(21, 3, &[0x00000000]); Return : 0x06"}));
    const auto questions = link.Questions();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].caption, "Communication Error");
    EXPECT_NE(questions[0].text.find("DRV_GetIOOutput"), std::string::npos);
    // A read that never reached the drive may be repeated, so the box offers Retry and Cancel.
    EXPECT_EQ(questions[0].buttons, ErrorBoxButtons::RetryCancel);
}

TEST_F(BoardCommandsTest, ARetryThatGetsThroughSucceeds)
{
    CBoardInterface& board = Connect(30);
    DropAnswers(1.0);
    // Answering the first question turns the faults off before choosing Retry, so the second
    // attempt gets through.
    link.AnswerWith([&](const XCommandErrorBox&, int) {
        DropAnswers(0);
        return CommandErrorAnswer::Retry;
    });

    std::int32_t value = 0;
    EXPECT_TRUE(board.GetROMParameter(3, value));

    ASSERT_EQ(link.Texts().size(), 2u);
    // The first attempt is logged with the timeout code 0x06 and the retry with 0x00.
    EXPECT_NE(link.Texts()[0].find("Return : 0x06"), std::string::npos);
    EXPECT_NE(link.Texts()[1].find("Return : 0x00"), std::string::npos);
}

// The drive carried the request out and only its answer was lost: a second
// one would move it twice. The box offers OK alone, and a window answering
// Retry anyway brings nothing back.
TEST_F(BoardCommandsTest, ALostAnswerToAStateChangeIsNeverSentAgain)
{
    CBoardInterface& board = Connect(30);
    DropAnswers(1.0);
    link.AnswerWith([](const XCommandErrorBox&, int) { return CommandErrorAnswer::Retry; });
    const unsigned before = Requests();

    EXPECT_FALSE(board.SetCommandPos(77));

    // Only one request went out, even though the window answered Retry.
    EXPECT_EQ(Requests() - before, 1u);
    EXPECT_EQ(link.Texts(), std::vector<std::string>{"DRV_SetCommandPos(21, 3, 77); Return : 0x06"});
    const auto questions = link.Questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].buttons, ErrorBoxButtons::Ok);
    EXPECT_TRUE(questions[0].mayHaveActed);
    // The drive did apply 77, though the drive object reports failure.
    OnDrive([](sim::CSimDrive& d) { EXPECT_EQ(d.Status().commandPos, 77); });
}

TEST_F(BoardCommandsTest, ADriveRefusalIsReportedOnceAndNotRepeated)
{
    CBoardInterface& board = Connect(30);
    // No faults here: the drive itself answers with an error code (0x81). The answerer asks for
    // Retry to show that a refusal is not repeated.
    link.AnswerWith([](const XCommandErrorBox&, int) { return CommandErrorAnswer::Retry; });
    const unsigned before = Requests();

    EXPECT_FALSE(board.SetParameter(3, 1000000)); // beyond the drive's range

    EXPECT_EQ(Requests() - before, 1u);
    EXPECT_EQ(link.Texts(), std::vector<std::string>{"DRV_SetParameter(21, 3, 3, 1000000); Return : 0x81"});
    ASSERT_EQ(link.Questions().size(), 1u);
    EXPECT_EQ(link.Questions()[0].buttons, ErrorBoxButtons::Ok);
    // The parameter cache's `changed` field stays 0 after the refusal.
    EXPECT_EQ(board.GetParamCacheEntry(3)->changed, 0u) << "a refused value is not cached";
}

TEST_F(BoardCommandsTest, AJogIsSentOnceAndNeverAsksTheUser)
{
    sim::SimDriveOptions options;
    options.servoOnAtStart = true;
    CBoardInterface& board = Connect(30, options);
    DropAnswers(1.0);
    link.AnswerWith([](const XCommandErrorBox&, int) { return CommandErrorAnswer::Retry; });

    // A lost answer to a jog fails at once. It is logged, but no box is shown even though the
    // answerer would choose Retry.
    EXPECT_FALSE(board.MoveVelocity(500, 0));

    EXPECT_EQ(link.Texts(), std::vector<std::string>{"DRV_MoveVelocity(21, 3, 500, 0); Return : 0x06"});
    EXPECT_TRUE(link.Questions().empty());
    // A failed jog leaves the velocity-move flag cleared.
    EXPECT_FALSE(board.IsVelocityMoveActive());
}

TEST_F(BoardCommandsTest, TheStatusWorkerNeitherLogsNorAsks)
{
    CBoardInterface& board = Connect(30);
    link.AnswerWith([](const XCommandErrorBox&, int) { return CommandErrorAnswer::Retry; });
    bool succeeded = false;
    // Starts at true, so the check below shows that the failed call really ran and returned false.
    bool failed = true;
    OnWorkerThread(board, [&] {
        succeeded = board.SetCommandPos(5);
        // Faults are switched on inside the worker, between the two calls, so the first call
        // succeeds and the second fails.
        DropAnswers(1.0);
        failed = board.SetCommandPos(6);
    });
    EXPECT_TRUE(succeeded);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(link.Texts().empty());
    EXPECT_TRUE(link.Questions().empty());

    // The same failure on another thread is logged and asked about.
    link.AnswerWith({});
    EXPECT_FALSE(board.SetCommandPos(6));
    EXPECT_EQ(link.Texts().size(), 1u);
    EXPECT_EQ(link.Questions().size(), 1u);
}

TEST_F(BoardCommandsTest, WithoutAMainWindowAFailureGivesUpAtOnce)
{
    CBoardInterface& board = Connect(30);
    // With no link set, nothing can reach the recording link, and there is no one to ask about a
    // failure.
    SetMainWindowLink(nullptr);
    DropAnswers(1.0);
    const unsigned before = Requests();
    EXPECT_FALSE(board.SetCommandPos(1));
    const unsigned attempts = Requests() - before;
    // Faults are off again before the checks, so later steps and the teardown do not meet lost
    // answers.
    DropAnswers(0);
    // One exchange (with the transport's own attempts), not a second round.
    EXPECT_GE(attempts, 1u);
    // One exchange may contain up to the transport's own number of attempts per exchange.
    EXPECT_LE(attempts, static_cast<unsigned>(CRs232CB::kMaxAttemptsPerExchange));
    EXPECT_TRUE(link.Texts().empty());
}

TEST_F(BoardCommandsTest, ChecksOfNumbersFailWithoutSending)
{
    CBoardInterface& board = Connect(30);
    const unsigned before = Requests();
    std::int32_t value = 0;
    // Each index sits one past its range: GetParameterCount() is the first invalid parameter
    // number, and 64 the first invalid table item.
    EXPECT_FALSE(board.GetROMParameter(board.GetParameterCount(), value));
    EXPECT_FALSE(board.ReadParameter(board.GetParameterCount()));
    EXPECT_FALSE(board.SetParameter(board.GetParameterCount(), 1));
    EXPECT_FALSE(board.PosTableRunItem(64));
    EXPECT_FALSE(board.PosTableRunOneItem(0, 64));
    EXPECT_FALSE(board.PosTableWriteItem(64, PosTableItem{}, true));
    EXPECT_FALSE(board.ReadPosTableItem(64));
    EXPECT_EQ(board.GetPosTableItem(64), nullptr);
    // Model 30 has 10 inputs and 2 outputs, so wire index 12, input pin 10 and output pin 2 are
    // all out of range.
    EXPECT_FALSE(board.ReadIOAssignMap(10 + 2));
    EXPECT_FALSE(board.AssignInputLogic(10, 5));
    EXPECT_FALSE(board.AssignOutputLogic(2, 5));
    EXPECT_FALSE(board.SetInputPinLevel(10, 1));
    EXPECT_FALSE(board.SetOutputPinLevel(2, 1));
    // No request, log line or notification came from any of the refused calls.
    EXPECT_EQ(Requests(), before);
    EXPECT_TRUE(link.Texts().empty());
    EXPECT_TRUE(link.Notes().empty());
}

} // namespace
} // namespace tavo::test
