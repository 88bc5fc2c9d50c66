/*
 * Tests how a one-byte drive return code becomes a name, a text and an error box, and how
 * ReportCommandError turns that box into an answer. MakeCommandErrorBox picks the caption, text
 * and buttons from the command name and the code. It offers Retry only for codes 6 and 7, and only
 * when the command is a known read. State-changing or unknown commands get an OK button, a warning
 * and mayHaveActed set. ReportCommandError reaches the user through one process-wide
 * CMainWindowLink set by SetMainWindowLink, so each fixture test clears it again in TearDown.
 */
#include "protocol/MainWindowLink.h"
#include "protocol/ReturnCodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace tavo;

namespace {

// Runs table-driven over known codes and the gaps between them (0x00, 0x04, 0x0A, 0x83, 0x84,
// 0x8A, 0xA9, 0xFF). Every gap must yield an empty name and a null text. Some named codes, such as
// 0x02 and 0x82, also have no text.
TEST(ReturnCodes, NamesAndTexts)
{
    struct CodeCase {
        std::uint8_t code;
        const char* name;
        // A null here means the lookup must return a null pointer, not an empty string, so the
        // loop checks it with EXPECT_EQ instead of STREQ.
        const char* text; // nullptr: none
    };
    const CodeCase cases[] = {
        {0x00, "", nullptr},
        {0x01, "DMM_NOT_OPEN", "Wrong port number is inputted."},
        {0x02, "DMM_INVALID_PORT_NUM", nullptr},
        {0x03, "DMM_INVALID_SLAVE_NUM", "Wrong slave number is inputted."},
        {0x04, "", nullptr},
        {0x05, "DMC_DISCONNECTED", "The relevant drive is disconnected."},
        {0x06, "DMC_TIMEOUT_ERROR", "Response delay occurs."},
        {0x07, "DMC_CRCFAILED_ERROR", "The packet which received from drive is corrupted."},
        {0x08, "DMC_RECVPACKET_ERROR", "Received packet is incorrect one."},
        {0x09, "DMM_POSTABLE_ERROR", "An error occurs while the motor accesses to the position table."},
        {0x0A, "", nullptr},
        {0x80, "DMP_FRAMETYPEERROR", "The drive cannot recognize the command."},
        {0x81, "DMP_DATAERROR", "Input data is out of the range."},
        {0x82, "DMP_PACKETERROR", nullptr},
        {0x83, "", nullptr},
        {0x84, "", nullptr},
        {0x85, "DMP_RUNFAIL", "Running command failure. Refer to communication function manual."},
        {0x86, "DMP_RESETFAIL", "Running command failure. Refer to communication function manual."},
        {0x87, "DMP_SERVOONFAIL1", "An alarm has occurred."},
        {0x88, "DMP_SERVOONFAIL2", "The Motor is under Emergency Stop."},
        {0x89, "DMP_SERVOONFAIL3", "The Servo-On signal is assigned at external input."},
        {0x8A, "", nullptr},
        {0xA9, "", nullptr},
        {0xAA, "DMP_PACKETCRCERROR", "An error is occured while checking CRC of the packet which drive received."},
        {0xFF, "", nullptr},
    };
    for (const auto& c : cases) {
        // The cast makes the trace print the code as a number instead of as a raw char.
        SCOPED_TRACE(static_cast<int>(c.code));
        // EXPECT_STREQ fails when a null pointer is compared with "". So an unknown code must give
        // an empty string for its name, never null.
        EXPECT_STREQ(GetReturnCodeName(c.code), c.name);
        if (c.text)
            EXPECT_STREQ(GetReturnCodeText(c.code), c.text);
        else
            EXPECT_EQ(GetReturnCodeText(c.code), nullptr);
    }
}

// The expected texts show the rules. "is failed" is used for codes 0x02, 0x05, 0x06 and 0x07, and
// "returned an error" for the rest. The code appears as two upper-case hex digits in brackets
// after the name. The description line, indented six spaces, appears only when the code has a
// text. Unknown codes show just "[0x83]" with the caption "Unknown Error".
TEST(ReturnCodes, ErrorBoxByCode)
{
    struct BoxCase {
        const char* command;
        std::uint8_t code;
        const char* caption;
        const char* text;
        // Only a time-out or CRC failure on a read command expects RetryCancel. Every other row
        // expects Ok.
        ErrorBoxButtons buttons;
    };
    const BoxCase cases[] = {
        {"DRV_GetIOInput", 0x06, "Communication Error",
         "The command is failed.\n\n   Command : DRV_GetIOInput\n\n   Return code : DMC_TIMEOUT_ERROR [0x06]"
         "\n      Response delay occurs.",
         ErrorBoxButtons::RetryCancel},
        // A move whose answer was lost may have been carried out: never sent twice.
        {"DRV_MoveStop", 0x06, "Communication Error",
         "The command is failed.\n\n   Command : DRV_MoveStop\n\n   Return code : DMC_TIMEOUT_ERROR [0x06]"
         "\n      Response delay occurs.\n\nThe drive may have carried the command out: check its state before "
         "you send it again.",
         ErrorBoxButtons::Ok},
        {"DRV_GetParameter", 0x07, "Communication Error",
         "The command is failed.\n\n   Command : DRV_GetParameter\n\n   Return code : DMC_CRCFAILED_ERROR [0x07]"
         "\n      The packet which received from drive is corrupted.",
         ErrorBoxButtons::RetryCancel},
        {"DRV_SetParameter", 0x82, "Communication Error",
         "The command returned an error.\n\n   Command : DRV_SetParameter\n\n   Return code : DMP_PACKETERROR [0x82]",
         ErrorBoxButtons::Ok},
        {"DRV_GetIOInput", 0x02, "Communication Error",
         "The command is failed.\n\n   Command : DRV_GetIOInput\n\n   Return code : DMM_INVALID_PORT_NUM [0x02]",
         ErrorBoxButtons::Ok},
        {"DRV_ServoEnable", 0x83, "Unknown Error",
         "The command returned an error.\n\n   Command : DRV_ServoEnable\n\n   Return code : [0x83]",
         ErrorBoxButtons::Ok},
        {"DRV_ServoAlarmReset", 0x86, "Wrong Command",
         "The command returned an error.\n\n   Command : DRV_ServoAlarmReset\n\n   Return code : DMP_RESETFAIL [0x86]"
         "\n      Running command failure. Refer to communication function manual.",
         ErrorBoxButtons::Ok},
        {"DRV_PosTableWriteItem", 0x09, "Command Execution Failure",
         "The command returned an error.\n\n   Command : DRV_PosTableWriteItem\n\n   Return code : DMM_POSTABLE_ERROR "
         "[0x09]\n      An error occurs while the motor accesses to the position table.",
         ErrorBoxButtons::Ok},
        {"DRV_GetAxisStatus", 0x05, "Communication Error",
         "The command is failed.\n\n   Command : DRV_GetAxisStatus\n\n   Return code : DMC_DISCONNECTED [0x05]"
         "\n      The relevant drive is disconnected.",
         ErrorBoxButtons::Ok},
        {"DRV_SetIOOutput", 0xAA, "Communication Error",
         "The command returned an error.\n\n   Command : DRV_SetIOOutput\n\n   Return code : DMP_PACKETCRCERROR [0xAA]"
         "\n      An error is occured while checking CRC of the packet which drive received.",
         ErrorBoxButtons::Ok},
        {"DRV_ClearPosition", 0x04, "Unknown Error",
         "The command returned an error.\n\n   Command : DRV_ClearPosition\n\n   Return code : [0x04]",
         ErrorBoxButtons::Ok},
        {"DRV_MoveVelocity", 0x00, "Unknown Error",
         "The command returned an error.\n\n   Command : DRV_MoveVelocity\n\n   Return code : [0x00]",
         ErrorBoxButtons::Ok},
        {"DRV_MoveToLimit", 0x89, "Wrong Command",
         "The command returned an error.\n\n   Command : DRV_MoveToLimit\n\n   Return code : DMP_SERVOONFAIL3 [0x89]"
         "\n      The Servo-On signal is assigned at external input.",
         ErrorBoxButtons::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        // The command string goes into the text unchanged, between "Command : " and the blank
        // line.
        XCommandErrorBox box = MakeCommandErrorBox(c.command, c.code);
        // caption and text are compared with EXPECT_EQ against C strings, so they are std::string
        // members. A null-terminated match is required.
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.buttons, c.buttons);
    }
}

// Only a time-out or a corrupted answer of a read can be retried, across the whole code space.
TEST(ReturnCodes, OnlySixAndSevenOfferRetry)
{
    // The loop variable is an int. A uint8_t counter would wrap from 255 to 0 and the loop would
    // never end.
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const bool retry = code == 6 || code == 7;
        // DRV_GetParameter only reads, so here the code alone decides the buttons.
        const XCommandErrorBox box = MakeCommandErrorBox("DRV_GetParameter", static_cast<std::uint8_t>(code));
        EXPECT_EQ(box.buttons, retry ? ErrorBoxButtons::RetryCancel : ErrorBoxButtons::Ok);
        // A read cannot have changed the drive, so no code may set mayHaveActed for it.
        EXPECT_FALSE(box.mayHaveActed);
    }
}

// A request that changes the drive's state, whose answer was lost, is offered
// only OK, with the warning; one the box does not know is treated alike.
TEST(ReturnCodes, ALostAnswerToAStateChangeIsNeverOfferedForRetry)
{
    // "SomethingNew" is in no list of the box, and it must still be treated like a state change.
    const char* once[] = {"DRV_MoveSingleAxisAbsPos",
                          "DRV_MoveSingleAxisIncPos",
                          "DRV_MoveToLimit",
                          "DRV_MoveVelocity",
                          "DRV_MoveOriginSingleAxis",
                          "DRV_MoveStop",
                          "DRV_EmergencyStop",
                          "DRV_ServoEnable",
                          "DRV_ServoAlarmReset",
                          "DRV_StepAlarmReset",
                          "DRV_SetParameter",
                          "DRV_SaveAllParameters",
                          "DRV_SetIOOutput",
                          "DRV_SetIOAssignMap",
                          "DRV_SetCommandPos",
                          "DRV_ClearPosition",
                          "DRV_PosTableWriteItem",
                          "DRV_PosTableWriteROM",
                          "DRV_PosTableRunItem",
                          "DRV_PosTableRunOneItem",
                          "DoCmdSTEPSetCurrent",
                          "DoCmdSTEPSetMotorDB",
                          "SomethingNew"};
    // These commands only read, so a lost or corrupted answer may be repeated.
    const char* repeat[] = {"DRV_GetParameter",       "DRV_GetROMParameter",  "DRV_GetAxisStatus",
                            "DRV_GetIOAssignMap",     "DRV_PosTableReadItem", "DoCmdPosTableIsDataEx",
                            "DRV_IOAssignMapReadROM", "DoCmdGetMotorInfo",    "DoCmdSTEPVersion"};
    // These are the only two codes that offer Retry at all (see the exhaustive test above).
    for (std::uint8_t code : {DMC_TIMEOUT_ERROR, DMC_CRCFAILED_ERROR}) {
        for (const char* command : once) {
            SCOPED_TRACE(std::string(command) + " " + std::to_string(code));
            const XCommandErrorBox box = MakeCommandErrorBox(command, code);
            EXPECT_EQ(box.buttons, ErrorBoxButtons::Ok);
            EXPECT_TRUE(box.mayHaveActed);
            // The warning is checked by substring, so its exact wording can change after this
            // phrase.
            EXPECT_NE(box.text.find("may have carried the command out"), std::string::npos);
        }
        for (const char* command : repeat) {
            SCOPED_TRACE(std::string(command) + " " + std::to_string(code));
            const XCommandErrorBox box = MakeCommandErrorBox(command, code);
            EXPECT_EQ(box.buttons, ErrorBoxButtons::RetryCancel);
            EXPECT_FALSE(box.mayHaveActed);
            // It checks a shorter prefix than above, so even a partial warning fails the test.
            EXPECT_EQ(box.text.find("may have carried"), std::string::npos);
        }
    }
}

// A main window for tests: records what it was asked and answers as told.
class CTestMainWindowLink : public CMainWindowLink {
public:
    // Only the text is recorded. The notification parameters are dropped, and the tests compare
    // codes alone.
    void SendText(const std::string& text) override { texts.push_back(text); }
    void SendNotification(std::uint32_t code, std::uintptr_t, std::uintptr_t) override { sent.push_back(code); }
    void PostNotification(std::uint32_t code, std::uintptr_t, std::uintptr_t) override { posted.push_back(code); }
    // Records every box shown and returns the scripted answer whatever the box offers. The caller
    // must then decide whether that answer counts.
    CommandErrorAnswer AskCommandError(const XCommandErrorBox& box) override
    {
        boxes.push_back(box);
        return answer;
    }

    // The default is Retry, so a GiveUp result proves that ReportCommandError overrode the user.
    CommandErrorAnswer answer = CommandErrorAnswer::Retry;
    std::vector<std::string> texts;
    std::vector<std::uint32_t> sent;
    std::vector<std::uint32_t> posted;
    std::vector<XCommandErrorBox> boxes;
};

class ReportCommandErrorTest : public ::testing::Test {
protected:
    // The link is process-wide and points at this fixture's member. Clearing it stops a dangling
    // pointer from reaching the next test.
    void TearDown() override { SetMainWindowLink(nullptr); }
    CTestMainWindowLink link;
};

TEST_F(ReportCommandErrorTest, WithoutMainWindowGivesUp)
{
    // Set explicitly so the test does not depend on what an earlier test left behind.
    SetMainWindowLink(nullptr);
    EXPECT_EQ(ReportCommandError("DRV_MoveStop", DMC_TIMEOUT_ERROR, false), CommandErrorAnswer::GiveUp);
}

TEST_F(ReportCommandErrorTest, WorkerThreadShowsNothing)
{
    SetMainWindowLink(&link);
    CommandErrorAnswer answer = CommandErrorAnswer::Retry;
    // answer starts as Retry, so the GiveUp checked below can only come from this call made on
    // another thread.
    std::thread worker([&] { answer = ReportCommandError("DoCmdGetFullStatus", DMC_TIMEOUT_ERROR, true); });
    worker.join();
    EXPECT_EQ(answer, CommandErrorAnswer::GiveUp);
    // Off the thread that set the link, nothing reaches the window: no box and no text.
    EXPECT_TRUE(link.boxes.empty());
    EXPECT_TRUE(link.texts.empty());
}

TEST_F(ReportCommandErrorTest, UserAnswerCountsOnlyWhereRetryIsOffered)
{
    struct AskCase {
        const char* command;
        std::uint8_t code;
        CommandErrorAnswer user;
        CommandErrorAnswer result;
    };
    // The user answer is returned only when the box offered RetryCancel. Otherwise the result is
    // GiveUp.
    const AskCase cases[] = {
        {"DRV_GetAxisStatus", DMC_TIMEOUT_ERROR, CommandErrorAnswer::Retry, CommandErrorAnswer::Retry},
        {"DRV_GetAxisStatus", DMC_TIMEOUT_ERROR, CommandErrorAnswer::GiveUp, CommandErrorAnswer::GiveUp},
        {"DRV_GetAxisStatus", DMC_CRCFAILED_ERROR, CommandErrorAnswer::Retry, CommandErrorAnswer::Retry},
        // An OK box cannot bring the command back, whatever the window answers.
        {"DRV_MoveStop", DMC_TIMEOUT_ERROR, CommandErrorAnswer::Retry, CommandErrorAnswer::GiveUp},
        {"DRV_MoveSingleAxisIncPos", DMC_CRCFAILED_ERROR, CommandErrorAnswer::Retry, CommandErrorAnswer::GiveUp},
        {"DRV_GetAxisStatus", DMP_PACKETERROR, CommandErrorAnswer::Retry, CommandErrorAnswer::GiveUp},
        {"DRV_GetAxisStatus", DMM_POSTABLE_ERROR, CommandErrorAnswer::Retry, CommandErrorAnswer::GiveUp},
        {"DRV_GetAxisStatus", DMC_DISCONNECTED, CommandErrorAnswer::Retry, CommandErrorAnswer::GiveUp},
    };
    SetMainWindowLink(&link);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.code));
        // Cleared each round so the size check counts only this call's box.
        link.boxes.clear();
        link.answer = c.user;
        EXPECT_EQ(ReportCommandError(c.command, c.code, false), c.result);
        // ASSERT stops this case before boxes[0] is read if no box, or more than one, was shown.
        ASSERT_EQ(link.boxes.size(), 1u);
        // The shown box must be the same box MakeCommandErrorBox builds, so the two functions
        // cannot drift apart.
        const XCommandErrorBox expected = MakeCommandErrorBox(c.command, c.code);
        EXPECT_EQ(link.boxes[0].caption, expected.caption);
        EXPECT_EQ(link.boxes[0].text, expected.text);
        EXPECT_EQ(link.boxes[0].buttons, expected.buttons);
    }
}

// The link is a plain process-wide value, not per thread: another thread reads the same pointer.
TEST_F(ReportCommandErrorTest, LinkIsSeenByEveryThread)
{
    SetMainWindowLink(&link);
    CMainWindowLink* seen = nullptr;
    std::thread other([&] { seen = GetMainWindowLink(); });
    other.join();
    EXPECT_EQ(seen, &link);
    SetMainWindowLink(nullptr);
    // Setting null must also be visible, which is what the other tests use to reset state.
    EXPECT_EQ(GetMainWindowLink(), nullptr);
}

} // namespace
