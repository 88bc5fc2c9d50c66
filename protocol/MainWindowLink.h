#pragma once
#include "protocol/ReturnCodes.h"

#include <cstdint>
#include <string>
#include <thread>

namespace tavo {

// Notifications to the main window, numbered from the toolkit's first user
// message.
inline constexpr std::uint32_t kUserMessageBase = 0x0400;

enum MainFrameNotification : std::uint32_t {
    kNotifyMessageBarText = kUserMessageBase + 1,  // text; sent and waited for
    kNotifyWindowBoardList = kUserMessageBase + 2, // 1 open / 0 closed, port/slave pair
    kNotifyWindowParamList = kUserMessageBase + 3,
    kNotifyWindowAxisParam = kUserMessageBase + 4,
    kNotifyWindowMotion = kUserMessageBase + 5,
    kNotifyWindowRepeat = kUserMessageBase + 6,
    kNotifyWindowIOMonitor = kUserMessageBase + 7,
    kNotifyWindowIOSetting = kUserMessageBase + 8,
    kNotifyWindowPosTable = kUserMessageBase + 9,
    // slave, its port (0: the open one); posted once the drive is off the line
    kNotifyDriveRemoved = kUserMessageBase + 10,
    kNotifyViewSelect = kUserMessageBase + 11,       // between a frame and its view only
    kNotifyRefresh = kUserMessageBase + 12,          // slave
    kNotifyParameterChanged = kUserMessageBase + 13, // slave, parameter
    kNotifyIOMapChanged = kUserMessageBase + 14,     // slave, pin index or kIOMapAllPins
    kNotifyIOLogicChanged = kUserMessageBase + 15,   // slave, pin index
    kNotifyItemWritten = kUserMessageBase + 16,      // slave, item
    kNotifyServoState = kUserMessageBase + 17,       // slave
    kNotifyFollowItem = kUserMessageBase + 18,       // port/slave pair, item; sent and waited for
    kNotifyWindowScope = kUserMessageBase + 19,      // 1 open / 0 closed, port/slave pair
    kNotifyDamagedFrames = kUserMessageBase + 20,    // slave, port; posted by a status worker
    kNotifyWindowJournal = kUserMessageBase + 21,    // 1 open / 0 closed, port/slave pair
};

// The pin index of kNotifyIOMapChanged when the whole map was read anew:
// the windows reload it instead of one pin.
inline constexpr std::uint32_t kIOMapAllPins = 255;

enum class CommandErrorAnswer { GiveUp, Retry };

// How the layers without a window reach the main window. The application
// implements it; nothing below it includes a toolkit.
class CMainWindowLink {
public:
    virtual ~CMainWindowLink() = default;

    // Message-bar text; returns when the main window has taken it.
    virtual void SendText(const std::string& text) = 0;
    // Returns when the main window has handled the notification.
    virtual void SendNotification(std::uint32_t code, std::uintptr_t first, std::uintptr_t second) = 0;
    // Queued; returns at once.
    virtual void PostNotification(std::uint32_t code, std::uintptr_t first, std::uintptr_t second) = 0;
    // Shows the command error box, modal to the main window.
    virtual CommandErrorAnswer AskCommandError(const XCommandErrorBox& box) = 0;
    // Runs the synchronous calls that other threads are waiting for. The main
    // window's thread calls it while it itself waits for such a thread (a
    // status worker being stopped), so that neither waits for the other.
    virtual void ServePendingCalls() {}
    // Answers "give up" for the thread `asker` to its open or waiting
    // command error boxes. The main window's thread calls it when it waits
    // for a thread that it has asked to end (a repeat test closing with its
    // drive): that thread may be waiting for a box whose loop runs below the
    // wait on the same stack, and would never get its answer otherwise.
    virtual void GiveUpQuestionsOf(std::thread::id asker) { (void)asker; }
};

// The process's main-window link; null when there is no main window.
void SetMainWindowLink(CMainWindowLink* link);
CMainWindowLink* GetMainWindowLink();

// What a drive object does with a failed command: nothing is shown on the
// status worker thread or without a main window (give up); otherwise the user
// is asked, and only a time-out or a corrupted answer can be retried.
// `portSlave` names the drive (port in the low 16 bits), 0 for none.
CommandErrorAnswer ReportCommandError(const std::string& command, std::uint8_t code, bool onWorkerThread,
                                      std::uint32_t portSlave = 0);

} // namespace tavo
