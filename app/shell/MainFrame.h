#pragma once
#include "app/kit/WindowKind.h"
#include "app/shell/LineReopener.h"
#include "app/shell/UpdateLauncher.h"
#include "models/BoardInterface.h"
#include "platform/UsbConverterInfo.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QMdiArea;

namespace Ui {
class CMainFrame;
}

namespace tavo {

class CAlarmWatch;
class CBoardInterface;
class CChildFrame;
class CFaultJournal;
class CCommMaster;
class CMessageBar;
class CQtMainWindowLink;

// The main window: menu, toolbar, status bar, the docked message bar, the
// child windows of the eight kinds, and the hub through which drives, ports
// and views notify each other. It never owns a drive.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kStartupDelayMs = 200;
    static constexpr int kWatchdogMs = 1000;
    static constexpr int kReconnectMs = 1000;
    static constexpr int kDefaultReconnectLimitS = 30;
    static constexpr int kProbeMs = 2000;

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Every notification, on the UI thread.
    void OnNotification(std::uint32_t code, std::uintptr_t first, std::uintptr_t second);

    // Commands.
    void OnConnect();
    void OnWindowCommand(WindowKind kind);
    void OnCommandBar();
    void OnAbout();
    void OnCheckForUpdate();
    // Sends the stop to every drive of the line (Shift+Esc).
    void StopAll();
    void ArrangeWindows(bool tile);
    QMenu* WindowMenu() const { return m_windowMenu; }

    bool IsConnected() const;
    void CloseAllDriveWindows();
    // Every way of opening a line ends here: the commands follow the line and
    // the watchdog starts watching it.
    void LineOpened();

    // The window of a single-instance kind, nullptr when none is open (and
    // for kinds of many windows).
    CChildFrame* Window(WindowKind kind) const;
    // Every open window of the kind, in opening order.
    const std::deque<CChildFrame*>& Windows(WindowKind kind) const { return m_windows[Index(kind)]; }
    const std::deque<CChildFrame*>& RepeatWindows() const { return Windows(WindowKind::Repeat); }
    CMessageBar* MessageBar() const { return m_messageBar; }
    QMdiArea* MdiArea() const;
    CQtMainWindowLink* Link() const { return m_link.get(); }
    CUpdateLauncher& UpdateLauncher() { return m_updateLauncher; }
    // The action of a menu or toolbar command, nullptr for an unknown one.
    QAction* CommandAction(int command) const;
    QAction* KindAction(WindowKind kind) const;
    bool IsWatchdogRunning() const { return m_watchdog.isActive(); }
    // A lost line is looked for again instead of closing its windows, for up
    // to `limitSeconds`; then it is given up as without the setting.
    void SetReconnect(bool on, int limitSeconds = kDefaultReconnectLimitS);
    bool IsReconnectOn() const { return m_reconnect; }
    // The line is lost and being looked for.
    bool IsReconnecting() const { return m_reconnectTimer.isActive(); }
    // An attempt to open the lost line again is under way (off the UI thread).
    bool IsReopening() const { return m_reopener.IsRunning(); }
    int ReconnectAttempts() const { return m_reconnectAttempts; }
    bool IsStartupTimerRunning() const { return m_startupTimer.isActive(); }
    void StopStartupTimer() { m_startupTimer.stop(); }

    static QString MainTitle();
    // Connect check mark and window commands after the line changed.
    void UpdateCommandStates();

private:
    void RegisterModels();
    void CreateBars();
    void ConnectActions();
    void CreateWindowMenu();
    void FillWindowMenu();
    // "Slave n (model)" of every drive holding changes not saved to ROM.
    QStringList UnsavedDrives() const;
    void OpenOrClose(WindowKind kind, std::uintptr_t first, std::uintptr_t second);
    void OpenWindow(WindowKind kind, std::uint32_t portSlave);
    void Activate(CChildFrame* frame);
    void OnDriveRemoved(std::uint8_t slave);
    // Hands a decoded notification to every window of the kinds that take it.
    template <class Call>
    void RelayTo(Relay relay, Call&& call);
    bool RelayNotification(std::uint32_t code, std::uintptr_t first, std::uintptr_t second);
    void OnWatchdog();
    void OnLineLost();
    // Reconnecting instead of closing: the windows stay, without their drives.
    void BeginReconnect();
    void OnReconnectTimer();
    void OnLineReopened(std::uint8_t portNo, int result);
    // The reopened line takes the windows back; from the event loop only.
    void LineBack();
    void GiveUpReconnect();
    void StopReconnecting();
    // The port number to open again: the same port or network line, or the
    // COM number the same USB converter is found under now.
    std::optional<unsigned> LineToReopen() const;
    void ReattachWindows(std::uint8_t portNo);
    // Drives found again whose RAM no longer holds what was written and not
    // saved: they restarted; the user may write the changes again.
    struct XLostDrive;
    void CheckLostChanges(std::uint8_t portNo, std::vector<XLostDrive> lost);
    static XLostDrive Snapshot(const CBoardInterface& drive);
    // A drive that stops answering while the line stays, with reconnecting
    // on: its windows wait, disabled, and it is asked again every 2 s.
    void DriveOffline(std::uint8_t slave);
    void OnProbeTimer();
    void ForgetOfflineDrives();
    void ShowOfflineInBoardLists();
    void ReleaseRemovedDrives();
    bool IsDriveGone(std::uint8_t slave, std::uintptr_t port) const;
    bool IsLineLost() const;
    static bool IsInChildFrame(const QWidget* widget);
    void OnStartupTimer();
    void UpdateTitle();
    void CloseFrame(CChildFrame* frame);
    CChildFrame* ActiveFrame() const;

    std::unique_ptr<Ui::CMainFrame> ui;
    CCommMaster& m_master;
    static std::size_t Index(WindowKind kind) { return static_cast<std::size_t>(kind); }

    std::array<std::deque<CChildFrame*>, kWindowKindCount> m_windows;
    CMessageBar* m_messageBar = nullptr;
    QLabel* m_readyLabel = nullptr;
    QAction* m_stopAll = nullptr;
    QAction* m_compareBackup = nullptr;
    QMenu* m_windowMenu = nullptr;
    QTimer m_startupTimer;
    QTimer m_watchdog;
    std::unique_ptr<CQtMainWindowLink> m_link;
    // Every status worker of the program journals the alarms it sees here.
    std::unique_ptr<CFaultJournal> m_journal;
    std::unique_ptr<CAlarmWatch> m_alarmWatch;
    bool m_toldJournalFailure = false;
    CUpdateLauncher m_updateLauncher;
    bool m_destroying = false;

    // What a drive held unsaved when the line went.
    struct XLostDrive {
        std::uint8_t slave = 0;
        std::uint8_t model = 0;
        std::vector<std::pair<std::uint32_t, std::int32_t>> params;
        // Marked unsaved; what was written, when the drive object knows it.
        bool ioMap = false;
        bool posTable = false;
        std::vector<CBoardInterface::XIOPinSetting> ioPins;
        std::vector<std::pair<std::uint32_t, PosTableItem>> items;
    };
    bool m_reconnect = false;
    int m_reconnectLimitS = kDefaultReconnectLimitS;
    // From the loss of the line until it is back or given up.
    bool m_lineDown = false;
    QTimer m_reconnectTimer;
    CLineReopener m_reopener{m_master};
    // Opened again, waiting for the event loop to take the windows back.
    std::optional<std::uint8_t> m_reopenedPort;
    QElapsedTimer m_lostSince;
    int m_reconnectAttempts = 0;
    std::uint8_t m_linePort = 0;
    std::uint32_t m_lineBaud = 115200;
    std::optional<UsbConverterInfo> m_lineConverter;
    std::vector<XLostDrive> m_lostDrives;
    struct XOfflineDrive {
        XLostDrive was;
        QString model;
        QString since;
    };
    std::map<std::uint8_t, XOfflineDrive> m_offline;
    QTimer m_probeTimer;
};

} // namespace tavo
