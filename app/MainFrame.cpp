/*
 * Main window that hosts the drive windows as MDI subwindows and routes every notification to
 * them. Notifications from the main-window link and from each frame's notify callback both land in
 * OnNotification. It either opens or forgets a window (the per-kind notifications) or relays the
 * notification to the open windows of the kinds that take it. One frame per single-instance kind
 * is kept in m_frames, indexed by the kind's value; repeat-test frames, of which any number may
 * exist, live in m_repeats. Connection state is read from port 0 of the comm master. The connect
 * command, a one-shot startup timer and a periodic watchdog drive connecting and the teardown when
 * the line goes.
 */
#include "app/MainFrame.h"

#include "app/AboutDlg.h"
#include "app/AppIcons.h"
#include "app/ChildFrame.h"
#include "app/ChildView.h"
#include "app/DlgConnect.h"
#include "app/MessageBar.h"
#include "app/QtMainWindowLink.h"
#include "app/ViewClasses.h"
#include "platform/ProgramFolder.h"
#include "protocol/CommMaster.h"
#include "protocol/CommPort.h"
#include "ui_MainFrame.h"

#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolButton>

namespace tavo {

namespace {

// Fixed width, in pixels, given to each toolbar button in CreateBars.
constexpr int kToolbarButtonWidth = 82;

// Closing order of the single-instance windows.
constexpr std::array<WindowKind, 7> kCloseOrder = {WindowKind::BoardList, WindowKind::ParamList,
                                                   WindowKind::AxisParam, WindowKind::IOMonitor,
                                                   WindowKind::IOSetting, WindowKind::Motion,
                                                   WindowKind::PosTable};

} // namespace

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::CMainFrame>()), m_master(CCommMaster::GetInstance())
{
    // View classes must be registered before UpdateCommandStates at the end of this constructor:
    // IsKindBuilt only sees classes registered by then, and without them every window command
    // would show as not built.
    RegisterModels();
    RegisterShellViewClasses();

    ui->setupUi(this);
    setWindowIcon(ProgramIcon());
    // CreateBars creates m_messageBar, which ConnectActions connects to, so these two calls must
    // keep this order.
    CreateBars();
    // Disabled commands explain themselves in the menus as on the toolbar.
    for (QMenu* menu : ui->menuBar->findChildren<QMenu*>())
        menu->setToolTipsVisible(true);
    ConnectActions();

    // Notifications coming through the link go to the same dispatcher as those sent by child
    // frames.
    m_link = std::make_unique<CQtMainWindowLink>(
        this, [this](std::uint32_t code, std::uintptr_t first, std::uintptr_t second) {
            OnNotification(code, first, second);
        });
    // The destructor clears the global link only if it still points at this one.
    SetMainWindowLink(m_link.get());

    // The title depends on whether the active subwindow is maximized, so it is rebuilt whenever
    // another subwindow becomes active.
    connect(ui->mdiArea, &QMdiArea::subWindowActivated, this, [this] { UpdateTitle(); });

    // The watchdog is started only after a successful connect in OnConnect, then polls port 0
    // every kWatchdogMs.
    m_watchdog.setInterval(kWatchdogMs);
    connect(&m_watchdog, &QTimer::timeout, this, &CMainFrame::OnWatchdog);
    m_startupTimer.setSingleShot(true);
    m_startupTimer.setInterval(kStartupDelayMs);
    connect(&m_startupTimer, &QTimer::timeout, this, &CMainFrame::OnStartupTimer);
    // One shot: after kStartupDelayMs the connect dialog opens by itself once, through
    // OnStartupTimer.
    m_startupTimer.start();

    // Window commands start enabled only if port 0 already exists.
    UpdateCommandStates();
    UpdateTitle();
}

CMainFrame::~CMainFrame()
{
    // No status worker may outlive the window it reports to: one that had
    // just picked up the link would call into a destroyed window. The ports
    // themselves stay open until the process ends.
    for (std::size_t i = 0; CCommPort* port = m_master.GetPortAt(i); ++i)
        port->StopWorker();
    // From here on OnNotification returns at once, so a notification arriving during teardown
    // touches no frame or bar.
    m_destroying = true;
    // Nothing below may reach this window any more; threads waiting for it
    // are released.
    if (GetMainWindowLink() == m_link.get())
        SetMainWindowLink(nullptr);
    m_link->Close();
    // Child frames are destroyed after this body runs; clearing their notify callbacks keeps their
    // later notifications from reaching this window. Slots of closed kinds are null and are
    // skipped; m_repeats only ever receives non-null frames.
    for (CChildFrame* frame : m_frames)
        if (frame)
            frame->SetNotify(nullptr);
    for (CChildFrame* frame : m_repeats)
        frame->SetNotify(nullptr);
}

QString CMainFrame::MainTitle()
{
    // Base of every window title; UpdateTitle appends the maximized child's title to it.
    return tr("Tavo-MOTION Vima-Q GUI Program");
}

void CMainFrame::RegisterModels()
{
    // The ten default-parameter files, each into its model's table.
    m_master.LoadDefinitionTables();
}

void CMainFrame::CreateBars()
{
    // Pairs a toolbar action with the image its icon is built from.
    struct XButton {
        QAction* action;
        ToolbarImage image;
    };
    const XButton buttons[] = {
        {ui->actConnect, ToolbarImage::Connect},     {ui->actBoardList, ToolbarImage::BoardList},
        {ui->actParamList, ToolbarImage::ParamList}, {ui->actAxisParam, ToolbarImage::AxisParam},
        {ui->actIOMonitor, ToolbarImage::IOMonitor}, {ui->actIOSetting, ToolbarImage::IOSetting},
        {ui->actMotion, ToolbarImage::Motion},       {ui->actPosTable, ToolbarImage::PosTable},
        {ui->actViewCommandBar, ToolbarImage::CommandBar},
    };
    ui->toolBar->setIconSize(QSize(32, 32));
    ui->toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const XButton& b : buttons) {
        b.action->setIcon(ToolbarIcon(b.image));
        // widgetForAction gives null for an action not placed on the toolbar; such an action still
        // gets its icon but no fixed width.
        if (QWidget* w = ui->toolBar->widgetForAction(b.action))
            w->setFixedWidth(kToolbarButtonWidth);
    }

    m_readyLabel = new QLabel(tr("Ready"), this);
    // Stretch factor 1 lets the Ready label take the free width, leaving the permanent indicator
    // panes at the right end.
    statusBar()->addWidget(m_readyLabel, 1);
    for (const char* indicator : {QT_TR_NOOP("CAP"), QT_TR_NOOP("NUM"), QT_TR_NOOP("SCRL")}) {
        auto* pane = new QLabel(tr(indicator), this);
        // The CAP, NUM and SCRL panes are not kept in any member, so nothing in this class
        // re-enables them after this.
        pane->setEnabled(false);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        statusBar()->addPermanentWidget(pane);
    }

    m_messageBar = new CMessageBar(this);
    m_messageBar->setAllowedAreas(Qt::AllDockWidgetAreas);
    addDockWidget(Qt::BottomDockWidgetArea, m_messageBar);
    // The command bar starts hidden; OnCommandBar and the View menu action show it.
    m_messageBar->hide();
}

void CMainFrame::ConnectActions()
{
    connect(ui->actConnect, &QAction::triggered, this, [this] {
        // The click toggled the check mark; it follows the line only.
        UpdateCommandStates();
        OnConnect();
    });
    connect(ui->actExit, &QAction::triggered, this, &QWidget::close);
    ui->actViewToolbar->setChecked(true);
    connect(ui->actViewToolbar, &QAction::toggled, ui->toolBar, &QWidget::setVisible);
    // Two-way sync: when the toolbar is hidden or shown by other means, the menu check follows it.
    connect(ui->toolBar, &QToolBar::visibilityChanged, ui->actViewToolbar, &QAction::setChecked);
    ui->actViewStatusBar->setChecked(true);
    connect(ui->actViewStatusBar, &QAction::toggled, statusBar(), &QWidget::setVisible);
    connect(ui->actViewCommandBar, &QAction::triggered, this, [this] { OnCommandBar(); });
    // The check follows the dock's real visibility, including when the dock is closed with its own
    // close button.
    connect(m_messageBar, &QDockWidget::visibilityChanged, this,
            [this] { ui->actViewCommandBar->setChecked(m_messageBar->isVisible()); });
    connect(ui->actAbout, &QAction::triggered, this, &CMainFrame::OnAbout);
    connect(ui->actCheckUpdate, &QAction::triggered, this, &CMainFrame::OnCheckForUpdate);

    const std::pair<QAction*, WindowKind> windowCommands[] = {
        {ui->actBoardList, WindowKind::BoardList}, {ui->actParamList, WindowKind::ParamList},
        {ui->actAxisParam, WindowKind::AxisParam}, {ui->actIOMonitor, WindowKind::IOMonitor},
        {ui->actIOSetting, WindowKind::IOSetting}, {ui->actMotion, WindowKind::Motion},
        {ui->actPosTable, WindowKind::PosTable},
    };
    for (const auto& [action, kind] : windowCommands) {
        // Copying into k gives the lambda a plain variable to capture; structured bindings cannot
        // be captured by lambdas before C++20.
        const WindowKind k = kind;
        connect(action, &QAction::triggered, this, [this, k] { OnWindowCommand(k); });
    }
}

QAction* CMainFrame::CommandAction(int command) const
{
    // Maps numeric command ids to their actions; unknown ids give nullptr. The window ids agree
    // with the command column of the kind table in WindowKind.cpp, for example 32796 is the board
    // list in both, and must stay in step with it.
    switch (command) {
    case 32771: return ui->actConnect;
    case 57665: return ui->actExit;
    case 59392: return ui->actViewToolbar;
    case 59393: return ui->actViewStatusBar;
    case 32797: return ui->actViewCommandBar;
    case 57664: return ui->actAbout;
    case 32803: return ui->actCheckUpdate;
    case 32796: return ui->actBoardList;
    case 32801: return ui->actParamList;
    case 32795: return ui->actAxisParam;
    case 32798: return ui->actIOMonitor;
    case 32799: return ui->actIOSetting;
    case 32800: return ui->actMotion;
    case 32802: return ui->actPosTable;
    default: return nullptr;
    }
}

QMdiArea* CMainFrame::MdiArea() const
{
    return ui->mdiArea;
}

bool CMainFrame::IsConnected() const
{
    // Connected means port 0 exists in the comm master; whether that port is still open is checked
    // by the watchdog.
    return m_master.GetPortAt(0) != nullptr;
}

CChildFrame* CMainFrame::Window(WindowKind kind) const
{
    // Repeat frames can be many, so they have no slot and this always gives nullptr for them.
    // Other kinds index m_frames by enum value, and the slot is null while that window is not
    // open.
    return kind == WindowKind::Repeat ? nullptr : m_frames[static_cast<std::size_t>(kind)];
}

CChildFrame* CMainFrame::ActiveFrame() const
{
    // The active MDI subwindow when it is a child frame, otherwise nullptr.
    return qobject_cast<CChildFrame*>(ui->mdiArea->activeSubWindow());
}

void CMainFrame::UpdateCommandStates()
{
    // Called at startup, around each connect or disconnect and after a lost line, so the connect
    // check and window commands follow the line.
    const bool connected = IsConnected();
    ui->actConnect->setChecked(connected);
    const std::pair<QAction*, WindowKind> commands[] = {
        {ui->actBoardList, WindowKind::BoardList}, {ui->actParamList, WindowKind::ParamList},
        {ui->actAxisParam, WindowKind::AxisParam}, {ui->actIOMonitor, WindowKind::IOMonitor},
        {ui->actIOSetting, WindowKind::IOSetting}, {ui->actMotion, WindowKind::Motion},
        {ui->actPosTable, WindowKind::PosTable},
    };
    for (const auto& [action, kind] : commands) {
        const bool built = IsKindBuilt(kind);
        // A command needs both a live connection and a registered view class; the tooltip marks
        // only the not-built case, not the disconnected one.
        action->setEnabled(connected && built);
        action->setToolTip(built ? action->iconText() : KindNotBuiltToolTip());
    }
}

void CMainFrame::UpdateTitle()
{
    QString title = MainTitle();
    QMdiSubWindow* active = ui->mdiArea->activeSubWindow();
    // Example: with a maximized child titled X the window reads "Tavo-MOTION Vima-Q GUI Program -
    // [X]"; with no active child, or one that is not maximized, the base title stands alone.
    if (active && active->isMaximized())
        title += QStringLiteral(" - [%1]").arg(active->windowTitle());
    setWindowTitle(title);
}

void CMainFrame::OnNotification(std::uint32_t code, std::uintptr_t first, std::uintptr_t second)
{
    // Set by the destructor; late notifications are dropped.
    if (m_destroying)
        return;
    // The per-kind window notifications are checked first: first 0 reports a closed window and
    // first 1 an open request, handled by OpenOrClose.
    if (std::optional<WindowKind> kind = KindOfNotification(code)) {
        OpenOrClose(*kind, first, second);
        return;
    }
    switch (code) {
    case kNotifyMessageBarText:
        // first carries a pointer to a NUL-terminated string in the local 8-bit encoding; a null
        // pointer adds no line.
        if (first)
            m_messageBar->AddLine(QString::fromLocal8Bit(reinterpret_cast<const char*>(first)));
        break;
    case kNotifyDriveRemoved:
        // Only the low byte of first is taken as the slave number.
        OnDriveRemoved(static_cast<std::uint8_t>(first));
        break;
    case kNotifyRefresh:
        RelayRefresh(static_cast<std::uint8_t>(first));
        break;
    case kNotifyParameterChanged:
        // Here and below the bool says whether the active frame is passed over: with true the
        // active window gets no relay, with false every listed open window does.
        RelayTo({WindowKind::ParamList, WindowKind::AxisParam, WindowKind::Motion, WindowKind::IOMonitor,
                 WindowKind::IOSetting},
                true, code, first, second);
        break;
    case kNotifyIOMapChanged:
        RelayTo({WindowKind::IOMonitor, WindowKind::IOSetting}, true, code, first, second);
        break;
    case kNotifyIOLogicChanged:
        RelayTo({WindowKind::IOMonitor, WindowKind::IOSetting}, false, code, first, second);
        break;
    case kNotifyItemWritten:
    case kNotifyFollowItem:
        RelayTo({WindowKind::PosTable}, false, code, first, second);
        break;
    case kNotifyServoState:
        RelayTo({WindowKind::IOMonitor}, true, code, first, second);
        break;
    default:
        break;
    }
}

void CMainFrame::OpenOrClose(WindowKind kind, std::uintptr_t first, std::uintptr_t second)
{
    // first 0 means the window has closed, so its reference is dropped. For repeat frames, second
    // identifies the frame by its pointer, and a pointer not in the list is ignored.
    if (first == 0) {
        if (kind == WindowKind::Repeat) {
            auto it = std::find(m_repeats.begin(), m_repeats.end(), reinterpret_cast<CChildFrame*>(second));
            if (it != m_repeats.end())
                m_repeats.erase(it);
        } else {
            m_frames[static_cast<std::size_t>(kind)] = nullptr;
        }
        return;
    }
    // first 1 is an open request with second as the port/slave pair; any other value of first does
    // nothing.
    if (first == 1)
        OpenWindow(kind, static_cast<std::uint32_t>(second));
}

void CMainFrame::OpenWindow(WindowKind kind, std::uint32_t portSlave)
{
    auto notify = [this](std::uint32_t code, std::uintptr_t first, std::uintptr_t second) {
        OnNotification(code, first, second);
    };
    // Repeat requests always create a new frame; other kinds reuse their open frame and only pass
    // it the new pair.
    if (kind == WindowKind::Repeat) {
        CChildFrame* frame = CChildFrame::Create(kind, notify);
        // A null from Create leaves nothing added or recorded.
        if (!frame)
            return;
        ui->mdiArea->addSubWindow(frame);
        m_repeats.push_back(frame);
        // The frame is added to the MDI area and recorded before OpenDrive, so it is already known
        // when its view starts attaching.
        frame->OpenDrive(portSlave);
        Activate(frame);
        return;
    }
    CChildFrame*& slot = m_frames[static_cast<std::size_t>(kind)];
    if (!slot) {
        CChildFrame* frame = CChildFrame::Create(kind, notify);
        if (!frame)
            return;
        ui->mdiArea->addSubWindow(frame);
        slot = frame;
    }
    CChildFrame* frame = slot;
    // The board list is put back at the top-left corner each time it is opened or asked to open.
    if (kind == WindowKind::BoardList)
        frame->move(0, 0);
    frame->OpenDrive(portSlave);
    Activate(frame);
}

void CMainFrame::Activate(CChildFrame* frame)
{
    // showNormal restores a minimized or maximized frame before it is activated, so the title then
    // carries no child suffix.
    frame->showNormal();
    ui->mdiArea->setActiveSubWindow(frame);
    UpdateTitle();
}

void CMainFrame::OnWindowCommand(WindowKind kind)
{
    // Toolbar and menu window commands: an open window is brought forward, and a closed one is
    // opened on port 0's first slave.
    if (CChildFrame* frame = Window(kind)) {
        // The board list is only activated and keeps its maximized or minimized state; the other
        // kinds are restored by Activate.
        if (kind == WindowKind::BoardList)
            ui->mdiArea->setActiveSubWindow(frame);
        else
            Activate(frame);
        return;
    }
    // Without a port the pair stays 0. Example: port number 3 with first slave 1 gives 3 | (1 <<
    // 16) = 0x00010003.
    std::uint32_t pair = 0;
    if (CCommPort* port = m_master.GetPortAt(0))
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
    // Single windows close in kCloseOrder; each close clears its slot through the closed
    // notification.
    for (WindowKind kind : kCloseOrder)
        if (CChildFrame* frame = Window(kind))
            CloseFrame(frame);
    // Last opened first; each stops its test before its window goes.
    const std::deque<CChildFrame*> repeats = m_repeats;
    // Iterating a copy keeps this loop valid while closed notifications erase entries from
    // m_repeats.
    for (auto it = repeats.rbegin(); it != repeats.rend(); ++it) {
        if (CChildView* view = (*it)->View())
            view->StopRepeatTest();
        CloseFrame(*it);
    }
    // Clears any entries that no closed notification removed.
    m_repeats.clear();
}

void CMainFrame::OnDriveRemoved(std::uint8_t slave)
{
    // Only single windows of these kinds are asked; the board list is never closed here. A frame
    // whose view is gone closes, and a view showing another drive may keep its window open.
    for (WindowKind kind : {WindowKind::ParamList, WindowKind::AxisParam, WindowKind::Motion, WindowKind::IOMonitor,
                            WindowKind::IOSetting, WindowKind::PosTable}) {
        CChildFrame* frame = Window(kind);
        if (frame && (!frame->View() || frame->View()->ClosesForRemovedDrive(slave)))
            CloseFrame(frame);
    }
    // Closing changes the queue: start again from the front until a whole
    // pass closes nothing.
    bool closedOne = true;
    // Each restart follows a close that shrank m_repeats, so there are at most as many passes as
    // there were repeat frames, plus one. Breaking right after an erase also keeps the range-for
    // from going on with an invalidated deque iterator.
    while (closedOne) {
        closedOne = false;
        for (CChildFrame* frame : m_repeats) {
            if (!frame->View() || frame->View()->ClosesForRemovedDrive(slave)) {
                const std::size_t before = m_repeats.size();
                CloseFrame(frame);
                // One that stays open must not keep the rest from being asked.
                if (m_repeats.size() != before) {
                    closedOne = true;
                    break;
                }
            }
        }
    }
}

void CMainFrame::RelayRefresh(std::uint8_t slave)
{
    // Repeat frames get no refresh; the list names the single windows only.
    for (WindowKind kind : {WindowKind::BoardList, WindowKind::ParamList, WindowKind::AxisParam, WindowKind::Motion,
                            WindowKind::IOMonitor, WindowKind::IOSetting, WindowKind::PosTable})
        if (CChildFrame* frame = Window(kind); frame && frame->View())
            frame->View()->Refresh(slave);
}

void CMainFrame::RelayTo(std::initializer_list<WindowKind> kinds, bool skipActive, std::uint32_t code,
                         std::uintptr_t first, std::uintptr_t second)
{
    // With skipActive false no frame is excluded, since no open frame compares equal to nullptr.
    CChildFrame* active = skipActive ? ActiveFrame() : nullptr;
    for (WindowKind kind : kinds) {
        CChildFrame* frame = Window(kind);
        if (frame && frame != active && frame->View())
            frame->View()->Relay(code, first, second);
    }
}

void CMainFrame::OnConnect()
{
    // Works as a toggle: with port 0 present it disconnects, otherwise it runs the connect dialog.
    if (CCommPort* port = m_master.GetPortAt(0)) {
        // The watchdog stops first, so it does not report this deliberate disconnect as a lost
        // line once port 0 is gone.
        m_watchdog.stop();
        CloseAllDriveWindows();
        m_master.Disconnect(port->GetPortNo());
        UpdateCommandStates();
        return;
    }
    CDlgConnect dlg(this);
    const bool connected = dlg.exec() == QDialog::Accepted;
    // Runs even when the dialog is cancelled, putting the connect check mark back.
    UpdateCommandStates();
    if (!connected)
        return;
    // Pair 0: the board list opens with no particular drive.
    OpenWindow(WindowKind::BoardList, 0);
    m_watchdog.start();
}

void CMainFrame::OnStartupTimer()
{
    m_startupTimer.stop();
    OnConnect();
}

void CMainFrame::OnWatchdog()
{
    CCommPort* port = m_master.GetPortAt(0);
    // Stays silent while port 0 exists and is open; a missing or closed port counts as a lost
    // line.
    if (port && port->IsOpen())
        return;
    // Stopped before the modal box, whose event loop would otherwise let further ticks re-enter
    // this handler.
    m_watchdog.stop();
    CloseAllDriveWindows();
    if (port)
        m_master.Disconnect(port->GetPortNo());
    UpdateCommandStates();
    QMessageBox box(QMessageBox::NoIcon, tr("Error"), tr("Serial communication was disconnected."),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("disconnectedBox"));
    box.exec();
}

void CMainFrame::OnCommandBar()
{
    m_messageBar->setVisible(!m_messageBar->isVisible());
    ui->actViewCommandBar->setChecked(m_messageBar->isVisible());
    // Scrolls the message bar to its newest line after each toggle.
    m_messageBar->ScrollToEnd();
}

void CMainFrame::OnAbout()
{
    CAboutDlg dlg(this);
    dlg.exec();
}

void CMainFrame::OnCheckForUpdate()
{
    // Passes the program's path and the current window title to the update launcher.
    m_updateLauncher.Launch(QString::fromStdString(ProgramPath()), windowTitle());
}

} // namespace tavo
