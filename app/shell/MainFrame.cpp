/*
 * Main window of the shell: owns the MDI area, the bars and the per-kind lists of child frames,
 * and routes the link's notifications to open, close or relay to those frames. A watchdog timer
 * watches the line. When the line fails, either every window closes, or, with reconnecting on, the
 * windows let go of their drives, a background reopener retries on a timer up to a time limit, and
 * the windows are reattached once the line is back. Drives that fall silent on a live line are
 * kept as offline and probed again; after either return, unsaved changes recorded beforehand are
 * checked against the drive and offered for rewriting.
 */
#include "app/shell/MainFrame.h"

#include "app/kit/ChildView.h"
#include "app/kit/DriveView.h"
#include "app/kit/ViewRegistry.h"
#include "app/shell/AboutDlg.h"
#include "app/shell/ChildFrame.h"
#include "app/shell/DlgConnect.h"
#include "app/shell/MessageBar.h"
#include "app/shell/QtMainWindowLink.h"
#include "app/shell/UnsavedStatus.h"
#include "app/shell/ViewBoardList.h"
#include "app/shell/ViewClasses.h"
#include "app/views/param_list/DlgLineCheck.h"
#include "app/widgets/AppIcons.h"
#include "app/widgets/ChangeWatch.h"
#include "app/widgets/ModalRuns.h"
#include "master/AlarmWatch.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "platform/ComPorts.h"
#include "platform/NetLine.h"
#include "platform/ProgramFolder.h"
#include "ui_MainFrame.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTime>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace tavo {

namespace {

// Every toolbar button gets this fixed width.
constexpr int kToolbarButtonWidth = 82;

// Commands of the frame itself; the window commands are in the kind table.
struct XShellCommand {
    int command;
    const char* actionName;
};
// Command numbers of the frame's own actions mapped to their object names; CommandAction looks
// here only when the kind table gave nothing.
constexpr XShellCommand kShellCommands[] = {
    {32771, "actConnect"},       {57665, "actExit"},  {59392, "actViewToolbar"}, {59393, "actViewStatusBar"},
    {32797, "actViewCommandBar"}, {57664, "actAbout"}, {32803, "actCheckUpdate"},
};

// How each relayed notification is decoded into its view call.
struct XRelayCall {
    // One row per relayed code: the Relay flag selects the kinds that receive it, and the call
    // unpacks the two notification arguments into the view's handler.
    std::uint32_t code;
    Relay relay;
    void (*call)(CChildView& view, std::uintptr_t first, std::uintptr_t second);
};

// Keeps only the low byte: 0x105 gives 5.
std::uint8_t SlaveArg(std::uintptr_t value)
{
    return static_cast<std::uint8_t>(value);
}
// Keeps the low 32 bits.
std::uint32_t NumberArg(std::uintptr_t value)
{
    return static_cast<std::uint32_t>(value);
}

// Refresh and servo state use only the first argument; follow item passes both as numbers and no
// slave.
constexpr XRelayCall kRelayCalls[] = {
    {kNotifyRefresh, kRelayRefresh, [](CChildView& v, std::uintptr_t a, std::uintptr_t) { v.OnRefresh(SlaveArg(a)); }},
    {kNotifyParameterChanged, kRelayParameterChanged,
     [](CChildView& v, std::uintptr_t a, std::uintptr_t b) { v.OnParameterChanged(SlaveArg(a), NumberArg(b)); }},
    {kNotifyIOMapChanged, kRelayIOMapChanged,
     [](CChildView& v, std::uintptr_t a, std::uintptr_t b) { v.OnIOMapChanged(SlaveArg(a), NumberArg(b)); }},
    {kNotifyIOLogicChanged, kRelayIOLogicChanged,
     [](CChildView& v, std::uintptr_t a, std::uintptr_t b) { v.OnIOLogicChanged(SlaveArg(a), NumberArg(b)); }},
    {kNotifyItemWritten, kRelayItemWritten,
     [](CChildView& v, std::uintptr_t a, std::uintptr_t b) { v.OnItemWritten(SlaveArg(a), NumberArg(b)); }},
    {kNotifyServoState, kRelayServoState, [](CChildView& v, std::uintptr_t a, std::uintptr_t) { v.OnServoState(SlaveArg(a)); }},
    {kNotifyFollowItem, kRelayFollowItem,
     [](CChildView& v, std::uintptr_t a, std::uintptr_t b) { v.OnFollowItem(NumberArg(a), NumberArg(b)); }},
};

// The kinds in the order closing all drive windows takes them.
std::vector<const XWindowKindInfo*> KindsInCloseOrder()
{
    std::vector<const XWindowKindInfo*> kinds;
    for (const XWindowKindInfo& info : WindowKinds())
        kinds.push_back(&info);
    // Stable, so kinds with the same closeOrder keep their table order.
    std::stable_sort(kinds.begin(), kinds.end(),
                     [](const XWindowKindInfo* a, const XWindowKindInfo* b) { return a->closeOrder < b->closeOrder; });
    return kinds;
}

} // namespace

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::CMainFrame>()), m_master(CCommMaster::GetInstance())
{
    // Models and view classes are registered before any window is built.
    RegisterModels();
    RegisterShellViewClasses();

    ui->setupUi(this);
    setWindowIcon(ProgramIcon());
    CreateBars();
    // Disabled commands explain themselves in the menus as on the toolbar.
    for (QMenu* menu : ui->menuBar->findChildren<QMenu*>())
        menu->setToolTipsVisible(true);
    ConnectActions();

    // The link hands every notification to OnNotification and becomes the global link, by which
    // code below the windows reaches this frame.
    m_link = std::make_unique<CQtMainWindowLink>(
        this, [this](std::uint32_t code, std::uintptr_t first, std::uintptr_t second) {
            OnNotification(code, first, second);
        });
    SetMainWindowLink(m_link.get());
    // While the line is lost or being looked for, boxes whose parent lies inside a child frame are
    // refused.
    CModalRuns::SetRefusal(
        [this](const QWidget* parent) { return (IsLineLost() || m_lineDown) && IsInChildFrame(parent); });

    // The title shows the active window's title only when that window is maximized, so it follows
    // each activation.
    connect(ui->mdiArea, &QMdiArea::subWindowActivated, this, [this] { UpdateTitle(); });

    m_watchdog.setInterval(kWatchdogMs);
    connect(&m_watchdog, &QTimer::timeout, this, &CMainFrame::OnWatchdog);
    m_probeTimer.setInterval(kProbeMs);
    connect(&m_probeTimer, &QTimer::timeout, this, &CMainFrame::OnProbeTimer);
    m_reconnectTimer.setInterval(kReconnectMs);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &CMainFrame::OnReconnectTimer);
    connect(&m_reopener, &CLineReopener::Finished, this, &CMainFrame::OnLineReopened);
    m_reconnect = CDlgConnect::ReconnectSetting();
    m_reconnectLimitS = CDlgConnect::ReconnectLimitSetting();
    // Single-shot: OnConnect, and with it the connect dialog, runs once the event loop has run for
    // the delay.
    m_startupTimer.setSingleShot(true);
    m_startupTimer.setInterval(kStartupDelayMs);
    connect(&m_startupTimer, &QTimer::timeout, this, &CMainFrame::OnStartupTimer);
    m_startupTimer.start();

    // Alarms are seen, and marked in the board list, even without a journal.
    m_journal = std::make_unique<CFaultJournal>();
    // A journal that fails to open is only reported; the alarm watch is made anyway.
    if (!m_journal->Open(CFaultJournal::DefaultPath()))
        m_messageBar->AddLine(
            tr("The fault journal cannot be opened: %1").arg(QString::fromStdString(m_journal->LastError())));
    m_alarmWatch = std::make_unique<CAlarmWatch>(*m_journal);
    m_master.SetAlarmWatch(m_alarmWatch.get());
    // Polls the watch's failure count; a change is reported only once per run, and not while the
    // journal is closed, since its opening failure was reported already.
    auto* failures = new CChangeWatch([this] { return static_cast<quint64>(m_alarmWatch->Failures()); }, this);
    connect(failures, &CChangeWatch::Changed, this, [this] {
        if (m_toldJournalFailure || !m_journal->IsOpen())
            return;
        m_toldJournalFailure = true;
        m_messageBar->AddLine(
            tr("An alarm could not be journaled: %1").arg(QString::fromStdString(m_journal->LastError())));
    });

    UpdateCommandStates();
    UpdateTitle();
}

// Teardown runs in order: the reopener, the workers and the alarm watch go first, then
// m_destroying and the cleared link stop notifications, and the frames lose their notify so their
// closing reaches nothing.
CMainFrame::~CMainFrame()
{
    // The area hides its windows while QWidget's destructor runs, after the
    // form is gone: nothing of it may call back into this frame then.
    disconnect(ui->mdiArea, nullptr, this, nullptr);
    // A line being opened again is closed: nobody is left to take it.
    m_reopener.Cancel();
    // No status worker may outlive the window it reports to: one that had
    // just picked up the link would call into a destroyed window. The ports
    // themselves stay open until the process ends.
    for (std::size_t i = 0; CCommPort* port = m_master.GetPortAt(i); ++i)
        port->StopWorker();
    // The watch goes with this window; the stopped workers no longer use it.
    if (m_master.GetAlarmWatch() == m_alarmWatch.get())
        m_master.SetAlarmWatch(nullptr);
    // From here OnNotification returns at once.
    m_destroying = true;
    // No box refusal may call into this frame any more.
    CModalRuns::SetRefusal(nullptr);
    // Nothing below may reach this window any more; threads waiting for it
    // are released.
    if (GetMainWindowLink() == m_link.get())
        SetMainWindowLink(nullptr);
    m_link->Close();
    // Otherwise each frame's closing would notify this window while it is being destroyed.
    for (const auto& frames : m_windows)
        for (CChildFrame* frame : frames)
            frame->SetNotify(nullptr);
    // The area hides its windows after this body, when the form is gone.
    disconnect(ui->mdiArea, nullptr, this, nullptr);
    // The message bar's visibility changes during teardown would otherwise reach this window's
    // action.
    disconnect(m_messageBar, nullptr, this, nullptr);
}

QString CMainFrame::MainTitle()
{
    return tr("Tavo-MOTION Vima-Q GUI Program");
}

void CMainFrame::RegisterModels()
{
    // The ten default-parameter files, each into its model's table.
    m_master.LoadDefinitionTables();
}

void CMainFrame::CreateBars()
{
    // The connect and command-bar buttons come first, then every kind that has an action, each
    // with its toolbar image.
    std::vector<std::pair<QAction*, ToolbarImage>> buttons = {{ui->actConnect, ToolbarImage::Connect},
                                                              {ui->actViewCommandBar, ToolbarImage::CommandBar}};
    for (const XWindowKindInfo& info : WindowKinds())
        if (QAction* action = KindAction(info.kind))
            buttons.emplace_back(action, info.toolbarImage);
    ui->toolBar->setIconSize(QSize(32, 32));
    ui->toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const auto& [action, image] : buttons) {
        action->setIcon(ToolbarIcon(image));
        // widgetForAction gives null for an action that is not on the toolbar; such an action
        // keeps its default width.
        if (QWidget* w = ui->toolBar->widgetForAction(action))
            w->setFixedWidth(kToolbarButtonWidth);
    }

    m_readyLabel = new QLabel(tr("Ready"), this);
    statusBar()->addWidget(m_readyLabel, 1);
    statusBar()->addPermanentWidget(new CUnsavedStatus(m_master, this));
    // The keyboard indicator panes are shown disabled.
    for (const char* indicator : {QT_TR_NOOP("CAP"), QT_TR_NOOP("NUM"), QT_TR_NOOP("SCRL")}) {
        auto* pane = new QLabel(tr(indicator), this);
        pane->setEnabled(false);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        statusBar()->addPermanentWidget(pane);
    }

    // A stop for every drive of the line, whatever window has the focus.
    m_stopAll = new QAction(style()->standardIcon(QStyle::SP_BrowserStop), tr("Stop all"), this);
    m_stopAll->setObjectName(QStringLiteral("actStopAll"));
    m_stopAll->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Escape));
    // Application-wide: Shift+Esc works whenever any window of the program is active.
    m_stopAll->setShortcutContext(Qt::ApplicationShortcut);
    m_stopAll->setToolTip(tr("Stop every drive of the line (Shift+Esc)"));
    // Inserted before the toolbar's second action, that is after Connect; with fewer than two
    // actions value() gives null and the action is appended.
    ui->toolBar->insertAction(ui->toolBar->actions().value(1), m_stopAll);
    if (QWidget* w = ui->toolBar->widgetForAction(m_stopAll))
        w->setFixedWidth(kToolbarButtonWidth);

    m_compareBackup = new QAction(tr("Compare with backup..."), this);
    m_compareBackup->setObjectName(QStringLiteral("actCompareBackup"));
    // Placed above Exit, with a separator between them.
    ui->menuFile->insertAction(ui->actExit, m_compareBackup);
    ui->menuFile->insertSeparator(ui->actExit);

    CreateWindowMenu();

    m_messageBar = new CMessageBar(this);
    m_messageBar->setAllowedAreas(Qt::AllDockWidgetAreas);
    addDockWidget(Qt::BottomDockWidgetArea, m_messageBar);
    m_messageBar->hide();
}

void CMainFrame::CreateWindowMenu()
{
    m_windowMenu = new QMenu(tr("&Window"), this);
    m_windowMenu->setObjectName(QStringLiteral("menuWindow"));
    // Inserted before the Help menu.
    ui->menuBar->insertMenu(ui->menuHelp->menuAction(), m_windowMenu);
    // Rebuilt every time it opens, so it lists the windows present at that moment.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &CMainFrame::FillWindowMenu);
    FillWindowMenu();
}

void CMainFrame::FillWindowMenu()
{
    m_windowMenu->clear();
    QAction* cascade = m_windowMenu->addAction(tr("&Cascade"), this, [this] { ArrangeWindows(false); });
    cascade->setObjectName(QStringLiteral("actCascade"));
    QAction* tile = m_windowMenu->addAction(tr("&Tile"), this, [this] { ArrangeWindows(true); });
    tile->setObjectName(QStringLiteral("actTile"));
    // Hidden windows, such as frames closing when idle, are skipped and take no number, so the
    // numbers stay consecutive.
    const QList<QMdiSubWindow*> windows = ui->mdiArea->subWindowList(QMdiArea::CreationOrder);
    if (!windows.isEmpty())
        m_windowMenu->addSeparator();
    int number = 0;
    for (QMdiSubWindow* window : windows) {
        if (window->isHidden())
            continue;
        ++number;
        QAction* a = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(number).arg(window->windowTitle()));
        a->setCheckable(true);
        a->setChecked(window == ui->mdiArea->activeSubWindow());
        // A QPointer, since the window may be destroyed before its entry is chosen.
        connect(a, &QAction::triggered, this, [this, frame = QPointer<QMdiSubWindow>(window)] {
            if (auto* child = qobject_cast<CChildFrame*>(frame.data()))
                Activate(child);
        });
    }
}

void CMainFrame::ArrangeWindows(bool tile)
{
    if (tile)
        ui->mdiArea->tileSubWindows();
    else
        ui->mdiArea->cascadeSubWindows();
}

void CMainFrame::StopAll()
{
    // Windows first: a running test or a held jog ends with its own stop.
    std::vector<const CBoardInterface*> stopped;
    // The lists are copied because a stop may close windows; a view that moves a drive and holds
    // one stops it by its own stop, and that drive is remembered.
    for (const auto& frames : m_windows) {
        const std::deque<CChildFrame*> copy = frames;
        for (CChildFrame* frame : copy)
            if (auto* view = qobject_cast<CDriveView*>(frame->View()); view && view->MovesDrive() && view->Drive()) {
                stopped.push_back(view->Drive());
                view->StopDrive();
            }
    }
    // Every other drive of every port gets a plain MoveStop; remembered drives are skipped, so
    // none is stopped twice.
    for (std::size_t i = 0; CCommPort* port = m_master.GetPortAt(i); ++i)
        for (std::uint8_t s = 0; s < CCommPort::kMaxDrives; ++s)
            if (CBoardInterface* drive = port->GetDrive(s);
                drive && std::find(stopped.begin(), stopped.end(), drive) == stopped.end())
                drive->MoveStop(false);
}

// One line per drive with unsaved changes, such as "Slave 3 (model name)".
QStringList CMainFrame::UnsavedDrives() const
{
    QStringList drives;
    for (std::size_t i = 0; CCommPort* port = m_master.GetPortAt(i); ++i)
        for (std::uint8_t s = 0; s < CCommPort::kMaxDrives; ++s)
            if (CBoardInterface* drive = port->GetDrive(s); drive && drive->HasUnsavedChanges())
                drives << tr("Slave %1 (%2)").arg(s).arg(QString::fromLocal8Bit(drive->GetModelName()));
    return drives;
}

void CMainFrame::ConnectActions()
{
    connect(m_stopAll, &QAction::triggered, this, &CMainFrame::StopAll);
    // Compares the first port's line only; nothing happens while disconnected.
    connect(m_compareBackup, &QAction::triggered, this, [this] {
        if (CCommPort* port = m_master.GetPortAt(0))
            CompareLineWithBackup(this, port->GetPortNo());
    });
    connect(ui->actConnect, &QAction::triggered, this, [this] {
        // The click toggled the check mark; it follows the line only.
        UpdateCommandStates();
        OnConnect();
    });
    connect(ui->actExit, &QAction::triggered, this, &QWidget::close);
    ui->actViewToolbar->setChecked(true);
    connect(ui->actViewToolbar, &QAction::toggled, ui->toolBar, &QWidget::setVisible);
    // Hiding the toolbar by other means unchecks the menu entry too; the lines below do the same
    // for the message bar.
    connect(ui->toolBar, &QToolBar::visibilityChanged, ui->actViewToolbar, &QAction::setChecked);
    ui->actViewStatusBar->setChecked(true);
    connect(ui->actViewStatusBar, &QAction::toggled, statusBar(), &QWidget::setVisible);
    connect(ui->actViewCommandBar, &QAction::triggered, this, [this] { OnCommandBar(); });
    connect(m_messageBar, &QDockWidget::visibilityChanged, this,
            [this] { ui->actViewCommandBar->setChecked(m_messageBar->isVisible()); });
    connect(ui->actAbout, &QAction::triggered, this, &CMainFrame::OnAbout);
    connect(ui->actCheckUpdate, &QAction::triggered, this, &CMainFrame::OnCheckForUpdate);

    for (const XWindowKindInfo& info : WindowKinds()) {
        const WindowKind kind = info.kind;
        if (QAction* action = KindAction(kind))
            connect(action, &QAction::triggered, this, [this, kind] { OnWindowCommand(kind); });
    }
}

// Null for a kind without an action name in the kind table, or when the form has no action of that
// name.
QAction* CMainFrame::KindAction(WindowKind kind) const
{
    const char* name = KindInfo(kind).actionName;
    return name ? findChild<QAction*>(QString::fromLatin1(name)) : nullptr;
}

QAction* CMainFrame::CommandAction(int command) const
{
    // Window commands first, then the frame's own commands; an unknown number gives null.
    if (std::optional<WindowKind> kind = KindOfCommand(command))
        return KindAction(*kind);
    for (const XShellCommand& c : kShellCommands)
        if (c.command == command)
            return findChild<QAction*>(QString::fromLatin1(c.actionName));
    return nullptr;
}

QMdiArea* CMainFrame::MdiArea() const
{
    return ui->mdiArea;
}

bool CMainFrame::IsConnected() const
{
    // True as long as a port is held, also while its line is lost and not yet disconnected.
    return m_master.GetPortAt(0) != nullptr;
}

CChildFrame* CMainFrame::Window(WindowKind kind) const
{
    const auto& frames = m_windows[Index(kind)];
    // Only single-instance kinds have one window to give; a multi-instance kind, or a kind with no
    // window open, gives null.
    return KindInfo(kind).multiInstance || frames.empty() ? nullptr : frames.front();
}

CChildFrame* CMainFrame::ActiveFrame() const
{
    return qobject_cast<CChildFrame*>(ui->mdiArea->activeSubWindow());
}

void CMainFrame::UpdateCommandStates()
{
    const bool connected = IsConnected();
    ui->actConnect->setChecked(connected);
    m_stopAll->setEnabled(connected);
    m_compareBackup->setEnabled(connected);
    for (const XWindowKindInfo& info : WindowKinds()) {
        QAction* action = KindAction(info.kind);
        if (!action)
            continue;
        // Keep the form's own tooltip to give back once the kind is built.
        if (!action->property("builtToolTip").isValid())
            action->setProperty("builtToolTip", action->toolTip());
        const bool built = IsKindBuilt(info.kind);
        // A kind's command needs both a line and a built kind; an unbuilt kind shows why in its
        // tooltip instead of the form's one, which was saved once above.
        action->setEnabled(connected && built);
        action->setToolTip(built ? action->property("builtToolTip").toString() : KindNotBuiltToolTip());
    }
}

void CMainFrame::UpdateTitle()
{
    QString title = MainTitle();
    QMdiSubWindow* active = ui->mdiArea->activeSubWindow();
    if (active && active->isMaximized())
        title += QStringLiteral(" - [%1]").arg(active->windowTitle());
    setWindowTitle(title);
}

void CMainFrame::OnNotification(std::uint32_t code, std::uintptr_t first, std::uintptr_t second)
{
    // Notifications arriving during teardown are dropped.
    if (m_destroying)
        return;
    // Window-kind notifications open a window or forget a closed one.
    if (std::optional<WindowKind> kind = KindOfNotification(code)) {
        OpenOrClose(*kind, first, second);
        return;
    }
    switch (code) {
    case kNotifyMessageBarText:
        // first carries a pointer to a local 8-bit string; zero adds nothing.
        if (first)
            m_messageBar->AddLine(QString::fromLocal8Bit(reinterpret_cast<const char*>(first)));
        break;
    case kNotifyDriveRemoved:
        // Drives fail with their line: with reconnecting on, the watchdog takes
        // the line, and the windows wait for it.
        if (m_reconnect && IsLineLost())
            break;
        // second is the port the drive was on when the notice was posted; with reconnecting on, a
        // drive that is really gone is kept as offline and its windows wait.
        if (m_reconnect && IsDriveGone(static_cast<std::uint8_t>(first), second)) {
            DriveOffline(static_cast<std::uint8_t>(first));
            break;
        }
        // Without reconnecting, the drive's windows close.
        if (IsDriveGone(static_cast<std::uint8_t>(first), second))
            OnDriveRemoved(static_cast<std::uint8_t>(first));
        break;
    case kNotifyDamagedFrames:
        // first is the drive's number, shown as it is.
        m_messageBar->AddLine(tr("Drive %1 answers with damaged frames.").arg(first));
        break;
    default:
        // Codes neither handled above nor relayed are ignored.
        RelayNotification(code, first, second);
        break;
    }
}

bool CMainFrame::RelayNotification(std::uint32_t code, std::uintptr_t first, std::uintptr_t second)
{
    for (const XRelayCall& r : kRelayCalls) {
        if (r.code == code) {
            // Only the first matching row counts; false means the code is not a relayed one.
            RelayTo(r.relay, [&r, first, second](CChildView& view) { r.call(view, first, second); });
            return true;
        }
    }
    return false;
}

template <class Call>
void CMainFrame::RelayTo(Relay relay, Call&& call)
{
    // Taken before any call, so the skipped frame is the one active when relaying started.
    CChildFrame* active = ActiveFrame();
    for (const XWindowKindInfo& info : WindowKinds()) {
        if (!(info.relays & relay))
            continue;
        // A copy: a view's call may close windows.
        const std::deque<CChildFrame*> frames = m_windows[Index(info.kind)];
        for (CChildFrame* frame : frames) {
            // The active frame gets the call only when its kind's relaysWhenActive includes this
            // relay; frames without a view are skipped.
            if (frame == active && !(info.relaysWhenActive & relay))
                continue;
            if (CChildView* view = frame->View())
                call(*view);
        }
    }
}

void CMainFrame::OpenOrClose(WindowKind kind, std::uintptr_t first, std::uintptr_t second)
{
    // first 0 is a frame's closed notice: a multi-instance kind forgets the frame whose pointer is
    // in second, a single-instance kind forgets its one frame. first 1 opens a window with second
    // as the port/slave pair; any other value does nothing.
    if (first == 0) {
        auto& frames = m_windows[Index(kind)];
        if (KindInfo(kind).multiInstance) {
            auto it = std::find(frames.begin(), frames.end(), reinterpret_cast<CChildFrame*>(second));
            if (it != frames.end())
                frames.erase(it);
        } else {
            frames.clear();
        }
        return;
    }
    if (first == 1)
        OpenWindow(kind, static_cast<std::uint32_t>(second));
}

void CMainFrame::OpenWindow(WindowKind kind, std::uint32_t portSlave)
{
    auto notify = [this](std::uint32_t code, std::uintptr_t first, std::uintptr_t second) {
        OnNotification(code, first, second);
    };
    const XWindowKindInfo& info = KindInfo(kind);
    auto& frames = m_windows[Index(kind)];
    // A one-per-drive kind that already shows this drive only activates that window.
    if (info.onePerDrive) {
        for (CChildFrame* frame : frames) {
            if (CChildView* view = frame->View(); view && view->ShowsDrive(portSlave)) {
                Activate(frame);
                return;
            }
        }
    }
    // A new frame only for a multi-instance kind or when none is open; otherwise the single open
    // frame is reused with the new pair. A frame that cannot be created leaves everything as it
    // was.
    if (info.multiInstance || frames.empty()) {
        CChildFrame* frame = CChildFrame::Create(kind, notify);
        if (!frame)
            return;
        ui->mdiArea->addSubWindow(frame);
        frames.push_back(frame);
    }
    CChildFrame* frame = frames.back();
    if (info.placedAtOrigin)
        frame->move(0, 0);
    // The drive is opened before the frame is shown, and KeepInside runs after Activate, once the
    // frame is shown at its size.
    frame->OpenDrive(portSlave);
    Activate(frame);
    frame->KeepInside();
}

void CMainFrame::Activate(CChildFrame* frame)
{
    // showNormal brings back a minimized or maximized frame.
    frame->showNormal();
    ui->mdiArea->setActiveSubWindow(frame);
    // In front of the board list also when it was the active one already.
    frame->raise();
    UpdateTitle();
}

void CMainFrame::OnWindowCommand(WindowKind kind)
{
    if (CChildFrame* frame = Window(kind)) {
        // A kind that only activates is not shown normal first, so a maximized frame stays
        // maximized.
        if (KindInfo(kind).commandOnlyActivates) {
            ui->mdiArea->setActiveSubWindow(frame);
            frame->raise();
        } else
            Activate(frame);
        return;
    }
    std::uint32_t pair = 0;
    // Whole-line kinds, and any kind while no port is held, open with pair 0; others with the
    // line's first slave.
    if (CCommPort* port = m_master.GetPortAt(0); port && !KindInfo(kind).wholeLine)
        pair = MakePortSlave(port->GetPortNo(), port->FirstSlave());
    OpenWindow(kind, pair);
}

void CMainFrame::CloseFrame(CChildFrame* frame)
{
    // Its closed notification clears the reference.
    frame->close();
}

void CMainFrame::CloseAllDriveWindows()
{
    for (const XWindowKindInfo* info : KindsInCloseOrder()) {
        // Last opened first; each stops its test before its window goes.
        const std::deque<CChildFrame*> frames = m_windows[Index(info->kind)];
        for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
            if (CChildView* view = (*it)->View(); view && info->stopsBeforeClose)
                view->StopRunningTest();
            CloseFrame(*it);
        }
        // Cleared anyway, whether or not each close has sent its notice yet.
        m_windows[Index(info->kind)].clear();
    }
}

void CMainFrame::OnDriveRemoved(std::uint8_t slave)
{
    // A frame without a view is closed when idle without asking.
    auto ask = [slave](CChildFrame* frame) {
        if (CChildView* view = frame->View())
            view->CloseForSlave(slave);
        else
            frame->CloseWhenIdle();
    };
    // Each single-instance kind that closes with its drive has its one window asked once.
    for (const XWindowKindInfo& info : WindowKinds())
        if (info.closesWithDrive && !info.multiInstance)
            if (CChildFrame* frame = Window(info.kind))
                ask(frame);
    // Closing changes the queue: start again from the front until a whole
    // pass closes nothing.
    for (const XWindowKindInfo& info : WindowKinds()) {
        if (!info.closesWithDrive || !info.multiInstance)
            continue;
        const auto& frames = m_windows[Index(info.kind)];
        bool closedOne = true;
        while (closedOne) {
            closedOne = false;
            // Iterates the live list, so the loop breaks right after a frame left it; when every
            // frame stays open, one full pass ends the loop.
            for (CChildFrame* frame : frames) {
                const std::size_t before = frames.size();
                ask(frame);
                // One that stays open must not keep the rest from being asked.
                if (frames.size() != before) {
                    closedOne = true;
                    break;
                }
            }
        }
    }
    // Boxes about the lost drive's commands (a failed stop) ask nothing more.
    if (CCommPort* port = m_master.GetPortAt(0))
        CModalRuns::RejectTagged(MakePortSlave(port->GetPortNo(), slave));
    // The drive object goes once nothing on the stack can still be using it.
    CModalRuns::WhenIdle(this, [this] { ReleaseRemovedDrives(); });
}

bool CMainFrame::IsLineLost() const
{
    CCommPort* port = m_master.GetPortAt(0);
    // A port held but not open; no port at all is not a lost line.
    return port && !port->IsOpen();
}

bool CMainFrame::IsInChildFrame(const QWidget* widget)
{
    // The widget itself counts, so a frame passed directly is inside.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<const CChildFrame*>(w))
            return true;
    return false;
}

bool CMainFrame::IsDriveGone(std::uint8_t slave, std::uintptr_t port) const
{
    // Posted: by now the line may have been closed and opened again, with the
    // same drive back on it.
    if (port == 0)
        return true;
    // A posted port no longer held means the line was replaced: the notice is stale and nothing
    // closes. Otherwise the drive is gone only when that slave is empty now.
    for (std::size_t i = 0; CCommPort* open = m_master.GetPortAt(i); ++i)
        if (reinterpret_cast<std::uintptr_t>(open) == port)
            return open->GetDrive(slave) == nullptr;
    return false;
}

void CMainFrame::ReleaseRemovedDrives()
{
    for (std::size_t i = 0; CCommPort* port = m_master.GetPortAt(i); ++i)
        port->ReleaseRemovedDrives();
}

void CMainFrame::OnConnect()
{
    // Afterwards the code falls through: when no port is held any more, the connect dialog
    // follows.
    if (m_lineDown) {
        // The user gives up waiting for the line.
        StopReconnecting();
        CloseAllDriveWindows();
        UpdateCommandStates();
    }
    if (CCommPort* port = m_master.GetPortAt(0)) {
        // Disconnecting forgets what was written and not stored.
        if (const QStringList unsaved = UnsavedDrives(); !unsaved.isEmpty()) {
            const QMessageBox::StandardButton answer =
                AskUser(this, QMessageBox::Warning, tr("Disconnect"),
                        tr("These drives hold changes not saved to ROM:\n%1\n\nDisconnect anyway?")
                            .arg(unsaved.join(QLatin1Char('\n'))),
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            // The box runs its own loop, in which the line may have gone; No, or a vanished port,
            // leaves everything as it is.
            port = m_master.GetPortAt(0);
            if (answer != QMessageBox::Yes || !port)
                return;
        }
        // The watchdog stops first, so the disconnect is not taken for a lost line.
        m_watchdog.stop();
        ForgetOfflineDrives();
        CloseAllDriveWindows();
        m_master.Disconnect(port->GetPortNo());
        UpdateCommandStates();
        return;
    }
    CDlgConnect dlg(this);
    // Accepted only after a successful connect.
    const bool connected = CModalRuns::Exec(dlg) == QDialog::Accepted;
    UpdateCommandStates();
    if (!connected)
        return;
    // Read again because the dialog has just stored the user's choice.
    SetReconnect(CDlgConnect::ReconnectSetting(), CDlgConnect::ReconnectLimitSetting());
    // The board list opens with pair 0, then the line is recorded and watched.
    OpenWindow(WindowKind::BoardList, 0);
    LineOpened();
}

void CMainFrame::LineOpened()
{
    UpdateCommandStates();
    if (CCommPort* port = m_master.GetPortAt(0)) {
        // Known now, while the converter is there: after a pull its device is gone.
        m_linePort = port->GetPortNo();
        // Port number, baud rate and converter identity are what LineToReopen and the reopener use
        // later; a network line has no converter.
        m_lineBaud = port->GetBaudrate();
        m_lineConverter = port->IsNetworkLine() ? std::nullopt : ReadComPortConverter(m_linePort);
        m_watchdog.start();
    }
}

void CMainFrame::SetReconnect(bool on, int limitSeconds)
{
    m_reconnect = on;
    // Limits below 1 second become 1.
    m_reconnectLimitS = std::max(1, limitSeconds);
    // Turned off: the windows of offline drives wait no longer.
    if (!on && !m_offline.empty()) {
        for (const auto& kindFrames : m_windows) {
            const std::deque<CChildFrame*> frames = kindFrames;
            for (CChildFrame* frame : frames)
                if (auto* view = qobject_cast<CDriveView*>(frame->View());
                    view && !view->Drive() && view->LostSlave() && m_offline.count(*view->LostSlave()))
                    frame->CloseWhenIdle();
        }
        ForgetOfflineDrives();
    }
    // Turned off while the line is looked for: the windows wait no longer.
    if (!on && m_lineDown) {
        StopReconnecting();
        CloseAllDriveWindows();
        UpdateCommandStates();
    }
}

void CMainFrame::OnStartupTimer()
{
    m_startupTimer.stop();
    OnConnect();
}

void CMainFrame::OnWatchdog()
{
    CCommPort* port = m_master.GetPortAt(0);
    // A missing port counts like a closed one.
    if (port && port->IsOpen())
        return;
    m_watchdog.stop();
    if (m_reconnect) {
        // Set at once, so boxes are refused while they unwind and OnConnect sees the wait.
        m_lineDown = true;
        if (CModalRuns::Depth() > 0) {
            // What the windows were doing fails; they stay, once the boxes unwound.
            CModalRuns::RejectAll();
            CModalRuns::WhenIdle(this, [this] { BeginReconnect(); });
            return;
        }
        BeginReconnect();
        return;
    }
    // The windows of the line are done for: what they were doing when it went
    // fails, and none of them opens a box about it.
    for (const auto& frames : m_windows)
        for (CChildFrame* frame : frames)
            CModalRuns::MarkClosing(*frame);
    if (CModalRuns::Depth() > 0) {
        // Never from inside another handler's loop: its boxes give up first,
        // and the line is let go once they have unwound.
        CModalRuns::RejectAll();
        CModalRuns::WhenIdle(this, [this] { OnLineLost(); });
        return;
    }
    OnLineLost();
}

void CMainFrame::OnLineLost()
{
    ForgetOfflineDrives();
    CloseAllDriveWindows();
    if (CCommPort* port = m_master.GetPortAt(0))
        m_master.Disconnect(port->GetPortNo());
    UpdateCommandStates();
    QMessageBox box(QMessageBox::NoIcon, tr("Error"), tr("Serial communication was disconnected."),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("disconnectedBox"));
    CModalRuns::Exec(box);
}

void CMainFrame::BeginReconnect()
{
    m_lineDown = true;
    m_lostDrives.clear();
    CCommPort* port = m_master.GetPortAt(0);
    // The drives of the table, and those taken off it as the line failed
    // under them, which their windows still hold.
    std::vector<const CBoardInterface*> drives;
    // The table's drives come before the windows' drives; for each slave only the first found is
    // snapshot, and empty table slots are skipped.
    for (std::uint8_t s = 0; port && s < CCommPort::kMaxDrives; ++s)
        drives.push_back(port->GetDrive(s));
    for (const auto& kindFrames : m_windows)
        for (CChildFrame* frame : kindFrames)
            if (auto* view = qobject_cast<CDriveView*>(frame->View()); view && view->Drive())
                drives.push_back(view->Drive());
    for (const CBoardInterface* drive : drives) {
        if (!drive || std::any_of(m_lostDrives.begin(), m_lostDrives.end(),
                                  [drive](const XLostDrive& d) { return d.slave == drive->GetSlaveNo(); }))
            continue;
        m_lostDrives.push_back(Snapshot(*drive));
    }
    // Offline drives are looked for with the line now.
    for (const auto& [slave, offline] : m_offline)
        if (std::none_of(m_lostDrives.begin(), m_lostDrives.end(),
                         [slave = slave](const XLostDrive& d) { return d.slave == slave; }))
            m_lostDrives.push_back(offline.was);
    ForgetOfflineDrives();
    for (const auto& kindFrames : m_windows) {
        const std::deque<CChildFrame*> frames = kindFrames;
        for (CChildFrame* frame : frames) {
            CChildView* view = frame->View();
            // Nothing that moves a drive resumes by itself when the line is back.
            if (view && view->IsTestRunning())
                m_messageBar->AddLine(
                    tr("%1: the running test ended with the line and does not resume.").arg(frame->windowTitle()));
            // Drive views keep what they need to reattach; other views drop their drive.
            if (auto* driveView = qobject_cast<CDriveView*>(view))
                driveView->LetGoForReconnect();
            else if (view)
                view->DetachDrive();
            frame->SetLineLost(true);
        }
    }
    // The port is closed so the reopener can open the line anew; the refresh that follows lets
    // each relayed view redraw without its drive.
    if (port)
        m_master.Disconnect(port->GetPortNo());
    UpdateCommandStates();
    RelayNotification(kNotifyRefresh, 0, 0);
    m_messageBar->show();
    m_messageBar->AddLine(tr("Line lost — reconnecting…"));
    // Attempts and the time limit count from here.
    m_reconnectAttempts = 0;
    m_lostSince.start();
    m_reconnectTimer.start();
}

CMainFrame::XLostDrive CMainFrame::Snapshot(const CBoardInterface& drive)
{
    // params is filled below; the other marks and lists are copied from the drive.
    XLostDrive lost{drive.GetSlaveNo(),        drive.GetModelCode(),      {},
                    drive.IsIOMapUnsaved(),    drive.IsPosTableUnsaved(), drive.GetUnsavedIOPins(),
                    drive.GetUnsavedPosItems()};
    // Parameters are walked from 0 up to the first number without a cache entry; only unsaved ones
    // are kept, with the value the program holds.
    for (std::uint32_t p = 0; drive.GetParamCacheEntry(p); ++p)
        if (drive.IsParameterUnsaved(p))
            lost.params.emplace_back(p, drive.GetParameter(p));
    return lost;
}

void CMainFrame::DriveOffline(std::uint8_t slave)
{
    CCommPort* port = m_master.GetPortAt(0);
    if (!port)
        return;
    XOfflineDrive offline;
    offline.was.slave = slave;
    // Local wall-clock time, such as "14:05:09".
    offline.since = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    // The port keeps the removed drive object until it is released; without one only the slave is
    // known.
    if (const CBoardInterface* drive = port->FindRemovedDrive(slave)) {
        offline.was = Snapshot(*drive);
        offline.model = QString::fromLocal8Bit(drive->GetModelName());
    }
    for (const auto& kindFrames : m_windows) {
        const std::deque<CChildFrame*> frames = kindFrames;
        for (CChildFrame* frame : frames) {
            auto* view = qobject_cast<CDriveView*>(frame->View());
            // Only windows still holding a drive of that slave.
            if (!view || !view->Drive() || view->Drive()->GetSlaveNo() != slave)
                continue;
            if (view->IsTestRunning())
                m_messageBar->AddLine(
                    tr("%1: the running test ended with the drive and does not resume.").arg(frame->windowTitle()));
            view->LetGoForReconnect();
            frame->SetOfflineSince(offline.since);
        }
    }
    // Boxes about the silent drive's commands ask nothing more.
    CModalRuns::RejectTagged(MakePortSlave(port->GetPortNo(), slave));
    m_messageBar->AddLine(tr("Drive %1 does not answer: offline since %2.").arg(slave).arg(offline.since));
    // A second silence of the same slave replaces its earlier entry.
    m_offline[slave] = std::move(offline);
    ShowOfflineInBoardLists();
    // The removed drive object is released once no box loop may still be using it.
    CModalRuns::WhenIdle(this, [this] { ReleaseRemovedDrives(); });
    m_probeTimer.start();
}

void CMainFrame::ShowOfflineInBoardLists()
{
    std::vector<CViewBoardList::XOfflineRow> rows;
    // An empty map gives no rows, which clears the lists' offline rows.
    for (const auto& [slave, offline] : m_offline)
        rows.push_back({slave, offline.model, offline.since});
    for (CChildFrame* frame : m_windows[Index(WindowKind::BoardList)])
        if (auto* list = qobject_cast<CViewBoardList*>(frame->View()))
            list->SetOfflineRows(rows);
}

void CMainFrame::ForgetOfflineDrives()
{
    // Always stopped, even when there is nothing to forget.
    m_probeTimer.stop();
    if (m_offline.empty())
        return;
    m_offline.clear();
    for (const auto& kindFrames : m_windows)
        for (CChildFrame* frame : kindFrames)
            frame->SetOfflineSince(QString());
    ShowOfflineInBoardLists();
}

void CMainFrame::OnProbeTimer()
{
    CCommPort* port = m_master.GetPortAt(0);
    // Nothing to probe, or no live line: the timer ends itself.
    if (!port || !port->IsOpen() || m_offline.empty()) {
        m_probeTimer.stop();
        return;
    }
    // Never from inside a box's loop: the next tick comes.
    if (CModalRuns::Depth() > 0)
        return;
    // A scan asks the line alone: the worker waits meanwhile.
    port->StopWorker();
    std::vector<std::uint8_t> back;
    for (const auto& [slave, offline] : m_offline) {
        // The gone mark is cleared so the scan may find the slave, and set again when the slave
        // does not answer.
        port->SetSlaveGone(slave, false);
        if (m_master.ScanAgain(*port, slave))
            back.push_back(slave);
        else
            port->SetSlaveGone(slave, true);
    }
    port->StartWorker();
    std::vector<XLostDrive> lost;
    for (std::uint8_t slave : back) {
        lost.push_back(m_offline[slave].was);
        m_offline.erase(slave);
        m_messageBar->AddLine(tr("Drive %1 answers again.").arg(slave));
        for (const auto& kindFrames : m_windows) {
            const std::deque<CChildFrame*> frames = kindFrames;
            for (CChildFrame* frame : frames) {
                auto* view = qobject_cast<CDriveView*>(frame->View());
                // Only windows left without a drive whose lost slave is this one.
                if (!view || view->Drive() || view->LostSlave() != slave)
                    continue;
                frame->SetOfflineSince(QString());
                // A window that reattaches stays; otherwise it is closed, naming the other model
                // now at that slave when there is one.
                if (view->ReattachDrive(port->GetPortNo()))
                    continue;
                if (const CBoardInterface* now = port->GetDrive(slave))
                    m_messageBar->AddLine(tr("%1 closed: slave %2 is a %3 now, not the %4 it showed.")
                                              .arg(frame->windowTitle())
                                              .arg(slave)
                                              .arg(QString::fromLocal8Bit(now->GetModelName()),
                                                   QString::fromLocal8Bit(view->LostModelName().c_str())));
                frame->CloseWhenIdle();
            }
        }
    }
    if (m_offline.empty())
        m_probeTimer.stop();
    ShowOfflineInBoardLists();
    // The returned drives' unsaved changes are checked against what they now hold.
    if (!lost.empty())
        CheckLostChanges(port->GetPortNo(), std::move(lost));
}

void CMainFrame::StopReconnecting()
{
    m_reconnectTimer.stop();
    m_reopener.Cancel();
    // A line opened but not yet taken by LineBack is closed again.
    if (const auto reopened = std::exchange(m_reopenedPort, std::nullopt))
        m_master.Disconnect(*reopened);
    m_lineDown = false;
    m_lostDrives.clear();
}

void CMainFrame::GiveUpReconnect()
{
    // Windows are marked closing before OnLineLost closes them, so none opens a box about the
    // failure.
    StopReconnecting();
    for (const auto& frames : m_windows)
        for (CChildFrame* frame : frames)
            CModalRuns::MarkClosing(*frame);
    OnLineLost();
}

std::optional<unsigned> CMainFrame::LineToReopen() const
{
    // A gateway is asked again under the name the line was given: its
    // connection is opened anew until the gateway takes it.
    if (NetworkLineOf(m_linePort))
        return m_linePort;
    // The same COM number is used while it still names a device and the converter matches, or when
    // either identity is unknown. Example: recorded on COM3, COM3 now a different converter, the
    // recorded one on COM5: 5 is returned.
    if (ResolveComPort(m_linePort)) {
        const auto now = ReadComPortConverter(m_linePort);
        if (!m_lineConverter || !now || IsSameConverter(*now, *m_lineConverter))
            return m_linePort;
    }
    // Plugged in again, a converter often comes back under another name.
    if (m_lineConverter)
        return FindComPortOfConverter(*m_lineConverter);
    // No device and no known converter: there is nothing to try.
    return std::nullopt;
}

void CMainFrame::OnReconnectTimer()
{
    // Never from inside a box's loop: the next tick comes.
    if (CModalRuns::Depth() > 0 || m_reopener.IsRunning() || m_reopenedPort)
        return;
    // The limit counts from the loss: with 30 s, the first tick after 30000 ms gives up.
    if (m_lostSince.elapsed() >= qint64(m_reconnectLimitS) * 1000) {
        GiveUpReconnect();
        return;
    }
    // An attempt is counted and shown even when no line is found to try; numbers above 255 are not
    // tried.
    ++m_reconnectAttempts;
    const QString attempt = tr("Reconnecting: attempt %1").arg(m_reconnectAttempts);
    m_messageBar->AddLine(attempt);
    m_readyLabel->setText(attempt);
    const std::optional<unsigned> com = LineToReopen();
    if (com && *com <= 255)
        m_reopener.Start(static_cast<std::uint8_t>(*com), m_lineBaud);
}

void CMainFrame::OnLineReopened(std::uint8_t portNo, int result)
{
    if (result != CCommMaster::ConnectOk)
        return; // the next tick tries again
    // Kept until LineBack takes it; meanwhile further ticks start nothing.
    m_reopenedPort = portNo;
    // Deferred until no box loop is left on the stack.
    CModalRuns::WhenIdle(this, [this] { LineBack(); });
}

void CMainFrame::LineBack()
{
    // Given up or turned off meanwhile: StopReconnecting closed the line.
    if (!m_reopenedPort)
        return;
    const std::uint8_t portNo = *std::exchange(m_reopenedPort, std::nullopt);
    // Reconnecting ended after the reopen: the opened line is closed.
    if (!m_lineDown) {
        m_master.Disconnect(portNo);
        return;
    }
    // Rounded to whole seconds: 12600 ms gives 13.
    const qint64 seconds = (m_lostSince.elapsed() + 500) / 1000;
    m_reconnectTimer.stop();
    m_lineDown = false;
    m_readyLabel->setText(tr("Ready"));
    if (portNo != m_linePort)
        m_messageBar->AddLine(tr("The converter is back as COM%1.").arg(portNo));
    // Windows are reattached before LineOpened starts the watchdog again, and the lost drives'
    // changes are checked last, with the list moved out.
    ReattachWindows(portNo);
    m_messageBar->AddLine(tr("Line back after %1 s").arg(seconds));
    LineOpened();
    CheckLostChanges(portNo, std::exchange(m_lostDrives, {}));
}

void CMainFrame::ReattachWindows(std::uint8_t portNo)
{
    CCommPort* port = m_master.FindPort(portNo);
    // Kind by kind in close order, each list copied since windows may close.
    for (const XWindowKindInfo* info : KindsInCloseOrder()) {
        const std::deque<CChildFrame*> frames = m_windows[Index(info->kind)];
        for (CChildFrame* frame : frames) {
            frame->SetLineLost(false);
            auto* view = qobject_cast<CDriveView*>(frame->View());
            if (!view) {
                if (CChildView* other = frame->View())
                    other->OnRefresh(0);
                continue;
            }
            const std::optional<std::uint8_t> slave = view->LostSlave();
            const QString was = QString::fromLocal8Bit(view->LostModelName().c_str());
            if (view->ReattachDrive(portNo))
                continue;
            // Only the same drive: another model at that slave would be shown
            // values and sent commands meant for the one before.
            const CBoardInterface* now = port && slave ? port->GetDrive(*slave) : nullptr;
            if (now)
                m_messageBar->AddLine(tr("%1 closed: slave %2 is a %3 now, not the %4 it showed.")
                                          .arg(frame->windowTitle())
                                          .arg(*slave)
                                          .arg(QString::fromLocal8Bit(now->GetModelName()), was));
            else if (slave)
                m_messageBar->AddLine(tr("%1 closed: slave %2 (%3) is not on the line any more.")
                                          .arg(frame->windowTitle())
                                          .arg(*slave)
                                          .arg(was));
            frame->CloseWhenIdle();
        }
    }
}

void CMainFrame::CheckLostChanges(std::uint8_t portNo, std::vector<XLostDrive> lost)
{
    for (const XLostDrive& was : lost) {
        // Looked up for each drive, because the box of an earlier drive may have run while the
        // line went again.
        CCommPort* port = m_master.FindPort(portNo);
        CBoardInterface* drive = port ? port->GetDrive(was.slave) : nullptr;
        // A slave now empty or holding another model code is skipped, and its marks are not
        // carried.
        if (!drive || drive->GetModelCode() != was.model)
            continue;
        // A value not read back proves nothing either way: its mark stays.
        std::vector<std::pair<std::uint32_t, std::int32_t>> gone;
        for (const auto& [p, value] : was.params) {
            // A read-back that differs counts as lost; a failed read or an equal value keeps its
            // unsaved mark. Pins and table items below follow the same rule.
            if (drive->ReadParameter(p) && drive->GetParameter(p) != value)
                gone.emplace_back(p, value);
            else
                drive->CarryUnsavedParameter(p);
        }
        std::vector<CBoardInterface::XIOPinSetting> pinsGone;
        for (const CBoardInterface::XIOPinSetting& pin : was.ioPins) {
            const auto now = drive->ReadIOPinFromDrive(pin.pinIndex);
            if (now && !now->SameOnDrive(pin))
                pinsGone.push_back(pin);
            else
                drive->CarryUnsavedIOPin(pin);
        }
        std::vector<std::pair<std::uint32_t, PosTableItem>> itemsGone;
        for (const auto& [item, record] : was.items) {
            const auto now = drive->ReadPosItemFromDrive(item);
            if (now && !(*now == record))
                itemsGone.emplace_back(item, record);
            else
                drive->CarryUnsavedPosItem(item, record);
        }
        // Marks whose contents this program never knew (a drive object that
        // wrote nothing itself) can only be named.
        const bool mapUnknown = was.ioMap && was.ioPins.empty();
        // A map or table marked unsaved without known contents can only be listed: it is never
        // rewritten and not counted in the total below.
        const bool tableUnknown = was.posTable && was.items.empty();
        if (gone.empty() && pinsGone.empty() && itemsGone.empty()) {
            // The RAM kept what was written: only the line went.
            if (mapUnknown)
                drive->CarryUnsavedIOMap();
            if (tableUnknown)
                drive->CarryUnsavedPosTable();
            continue;
        }
        QStringList items;
        for (const auto& [p, value] : gone)
            items << QStringLiteral("P%1 = %2").arg(p).arg(value);
        // Pin indices count the inputs first: with 8 inputs, index 10 is output pin 2.
        const unsigned inputs = drive->GetIOInfo().GetInputPinCount();
        for (const CBoardInterface::XIOPinSetting& pin : pinsGone)
            items << (pin.pinIndex < inputs ? tr("input pin %1").arg(pin.pinIndex)
                                            : tr("output pin %1").arg(pin.pinIndex - inputs));
        for (const auto& [item, record] : itemsGone)
            items << tr("table item %1").arg(item);
        if (mapUnknown)
            items << tr("the I/O map");
        if (tableUnknown)
            items << tr("the position table");
        QMessageBox box(QMessageBox::Warning, tr("Drive restarted"),
                        tr("Drive %1 restarted: %2 changes not saved to ROM are lost (%3).")
                            .arg(was.slave)
                            .arg(items.size())
                            .arg(items.join(QStringLiteral(", "))),
                        QMessageBox::NoButton, this);
        box.setObjectName(QStringLiteral("restartedBox"));
        QPushButton* again = box.addButton(tr("Write them again"), QMessageBox::AcceptRole);
        again->setObjectName(QStringLiteral("btnWriteAgain"));
        box.addButton(tr("Discard"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("btnDiscard"));
        // Any answer but Write them again drops the lost changes: no mark is carried for them.
        CModalRuns::Exec(box);
        if (box.clickedButton() != again)
            continue;
        // The line may have gone again while the box was open.
        port = m_master.FindPort(portNo);
        drive = port ? port->GetDrive(was.slave) : nullptr;
        if (!drive || drive->GetModelCode() != was.model)
            continue;
        // Each successful write counts; the values written again are not stored to ROM.
        int written = 0;
        for (const auto& [p, value] : gone)
            written += drive->SetParameter(p, value) ? 1 : 0;
        for (const CBoardInterface::XIOPinSetting& pin : pinsGone)
            written += drive->WriteIOPin(pin) ? 1 : 0;
        for (const auto& [item, record] : itemsGone)
            written += drive->PosTableWriteItem(item, record, true) ? 1 : 0;
        const std::size_t total = gone.size() + pinsGone.size() + itemsGone.size();
        m_messageBar->AddLine(
            tr("Drive %1: %2 of %3 changes written again, not saved to ROM.").arg(was.slave).arg(written).arg(total));
    }
}

void CMainFrame::OnCommandBar()
{
    // Toggles the bar and keeps its menu check in step; the view jumps to the newest line.
    m_messageBar->setVisible(!m_messageBar->isVisible());
    ui->actViewCommandBar->setChecked(m_messageBar->isVisible());
    m_messageBar->ScrollToEnd();
}

void CMainFrame::OnAbout()
{
    CAboutDlg dlg(this);
    CModalRuns::Exec(dlg);
}

void CMainFrame::OnCheckForUpdate()
{
    // The launcher gets the program's path and the window title.
    m_updateLauncher.Launch(QString::fromStdString(ProgramPath()), windowTitle());
}

} // namespace tavo
