// The main frame as a notification hub: opening and closing the eight window
// kinds, view variants, relays, drive removal, closing everything, the
// start-up timer, the message bar, the title and the About box.
#include "ShellTestViews.h"

#include "app/shell/AboutDlg.h"
#include "app/shell/ChildFrame.h"
#include "app/shell/DlgConnect.h"
#include "app/shell/MainFrame.h"
#include "app/shell/MessageBar.h"
#include "app/shell/QtMainWindowLink.h"
#include "platform/ProgramFolder.h"
#include "support/LogDir.h"
#include "support/PtyLine.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <memory>
#include <thread>
#include <vector>

using namespace tavo;
using tavo::test::CJournalView;
using tavo::test::Journal;

namespace {

// Every drive notification in these tests names port 9; later checks compare a view's Port() with
// it and look for journal lines such as "attach 9/6".
constexpr std::uint8_t kPort = 9;

// Packs port 9 and the slave into the single value that a window-opening notification carries as
// its second argument; the packing itself is left to MakePortSlave.
std::uintptr_t Pair(std::uint8_t slave)
{
    return MakePortSlave(kPort, slave);
}

// Gives nullptr both for a missing frame and for a view that is not a CJournalView, so callers
// must check before dereferencing.
CJournalView* ViewOf(CChildFrame* frame)
{
    return frame ? dynamic_cast<CJournalView*>(frame->View()) : nullptr;
}

// Journal lines that begin with a view's name.
QStringList LinesOf(const QString& view)
{
    // Each line has the form "<view name> <event>"; the name and the one space are cut off, so a
    // line "<name> detach" yields "detach".
    QStringList lines;
    // The name must be followed by a space, so a view whose name is a prefix of another view's
    // name does not collect that view's lines.
    for (const QString& line : Journal())
        if (line.startsWith(view + QLatin1Char(' ')))
            lines << line.mid(view.size() + 1);
    return lines;
}

// The drive windows: every kind but the board list.
std::vector<const XWindowKindInfo*> DriveKinds()
{
    // Keeps the table order of WindowKinds(); the closing test opens these kinds in reverse so
    // that closing order cannot merely follow opening order.
    std::vector<const XWindowKindInfo*> kinds;
    for (const XWindowKindInfo& info : WindowKinds())
        if (info.kind != WindowKind::BoardList)
            kinds.push_back(&info);
    return kinds;
}

int ActiveKind(CMainFrame& f)
{
    // Gives -1 when no child is active, so the QTRY checks keep waiting until activation has
    // reached the MDI area.
    auto* active = qobject_cast<CChildFrame*>(f.MdiArea()->activeSubWindow());
    return active ? int(active->Kind()) : -1;
}

} // namespace

// Each test gets a new, shown main frame from init() whose start-up timer is already stopped;
// cleanup() destroys it, so no windows carry over from one test to the next.
class MainFrameTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CMainFrame> frame;

    // A first argument of 1 opens a window (the repeat test sends 0 for a closed notice).
    // processEvents runs what was queued at once, but attaching a drive and switching variants may
    // take more turns, which is why callers use QTRY or Settled().
    void Open(WindowKind kind, std::uint8_t slave)
    {
        frame->OnNotification(KindInfo(kind).notification, 1, Pair(slave));
        QCoreApplication::processEvents();
    }
    // Every window has attached its drive in the view its drive's model asks
    // for: the queued attachments and variant changes are over.
    bool Settled() const
    {
        for (QMdiSubWindow* sub : frame->MdiArea()->subWindowList()) {
            // Every sub-window is taken to be a CChildFrame; the result is used without a null
            // check.
            auto* w = qobject_cast<CChildFrame*>(sub);
            if (w->Kind() == WindowKind::BoardList)
                continue; // the real one, which attaches at once
            CJournalView* view = ViewOf(w);
            // A negative slave means the view has not attached a drive yet.
            if (!view || view->Slave() < 0)
                return false;
            const auto it = test::SlaveModels().find(static_cast<std::uint8_t>(view->Slave()));
            // A slave with no entry in SlaveModels counts as model 1; after init() clears the map,
            // slave 1 is therefore expected in ViewClassFor(kind, 1).
            const std::uint8_t model = it == test::SlaveModels().end() ? 1 : it->second;
            // A window still showing its base class while its model asks for a variant is not
            // settled yet.
            if (view->ViewClass() != ViewClassFor(w->Kind(), model))
                return false;
        }
        return true;
    }
    // Everything posted to the window's thread before this call has been
    // delivered: a call queued behind it has run.
    bool DeliverPosted()
    {
        bool reached = false;
        // The lambda is queued behind everything already posted to the frame's thread; queued
        // calls are delivered in the order they were posted, so once it has run, the earlier posts
        // have been handled too.
        QMetaObject::invokeMethod(
            frame.get(), [&reached] { reached = true; }, Qt::QueuedConnection);
        // qWaitFor keeps the event loop running, which is what lets the queued calls be delivered
        // at all; it gives up after 10 s.
        return QTest::qWaitFor([&reached] { return reached; }, 10000);
    }
    // One window of every drive kind on slave 1, the I/O monitor opened last.
    void OpenEveryDriveKind()
    {
        for (const XWindowKindInfo* info : DriveKinds())
            if (info->kind != WindowKind::IOMonitor)
                Open(info->kind, 1);
        // Opened last, the I/O monitor becomes the active child, which the relay rows depend on
        // when they expect the active window to be skipped.
        Open(WindowKind::IOMonitor, 1);
    }

private slots:
    void initTestCase()
    {
        // Done once for all tests; a test that unregisters a view class must register the journal
        // views again itself.
        test::UsePrivatePortsDir();
        test::RegisterJournalViews();
    }

    void init()
    {
        // Journal lines and slave models are global, so they are reset before each test.
        Journal().clear();
        test::SlaveModels().clear();
        frame = std::make_unique<CMainFrame>();
        // Without this, the start-up timer would open the modal connect dialog in the middle of a
        // test; only the start-up test builds a frame that keeps its timer.
        frame->StopStartupTimer();
        frame->show();
        // Waiting for exposure lets activation and maximising behave as they do on screen.
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    }

    void cleanup() { frame.reset(); }

    void startupTimerOpensTheConnectDialogAndCancelLeavesAnEmptyFrame()
    {
        // Drops the fixture's frame so that the fresh frame, whose timer still runs, is the only
        // main window.
        frame.reset();
        auto fresh = std::make_unique<CMainFrame>();
        fresh->show();
        QVERIFY(fresh->IsStartupTimerRunning());
        // The dialog runs modally inside the timer's handler: answer it from
        // a timer of its own.
        int seen = 0;
        QList<bool> checkedWhileShown;
        // The dialog's modal loop runs inside the timer handler and blocks this test's code, so a
        // 5 ms poll timer, served by that nested loop, does the answering.
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            if (auto* dlg = qobject_cast<CDlgConnect*>(QApplication::activeModalWidget())) {
                ++seen;
                // Records the Connect action's check mark while the dialog is showing, for both
                // the start-up run and the menu run.
                checkedWhileShown << fresh->findChild<QAction*>(QStringLiteral("actConnect"))->isChecked();
                // Rejecting acts as Cancel: no connection is made.
                dlg->reject();
            }
        });
        poll.start(5);
        QTRY_COMPARE(seen, 1);
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        // The start-up timer fires once and is not running again after Cancel.
        QVERIFY(!fresh->IsStartupTimerRunning());
        // The Connect command while disconnected: no check mark before or
        // after its dialog either.
        fresh->findChild<QAction*>(QStringLiteral("actConnect"))->trigger();
        // Triggering the action opens the same dialog class, so the poll timer sees it a second
        // time.
        QTRY_COMPARE(seen, 2);
        poll.stop();
        QCOMPARE(checkedWhileShown, QList<bool>({false, false}));
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(!fresh->IsConnected());
        QVERIFY(!fresh->findChild<QAction*>(QStringLiteral("actConnect"))->isChecked());
        // While disconnected, every window kind that has a menu action must have that action
        // disabled; kinds without an action name are skipped.
        for (const XWindowKindInfo& info : WindowKinds())
            if (info.actionName)
                QVERIFY2(!fresh->findChild<QAction*>(QLatin1String(info.actionName))->isEnabled(), info.actionName);
        QVERIFY(fresh->MdiArea()->subWindowList().isEmpty());
        // No connection means the watchdog was never started.
        QVERIFY(!fresh->IsWatchdogRunning());
    }

    void singleInstanceKindsReattachInsteadOfOpeningAgain_data()
    {
        // One row per drive kind that allows a single window, named by its command-line name.
        QTest::addColumn<int>("kind");
        for (const XWindowKindInfo* info : DriveKinds())
            if (!info->multiInstance)
                QTest::newRow(info->commandLineName) << int(info->kind);
    }

    void singleInstanceKindsReattachInsteadOfOpeningAgain()
    {
        QFETCH(int, kind);
        const auto k = static_cast<WindowKind>(kind);
        Open(k, 1);
        // Opens a second window of another kind so the first one is no longer active; ParamList
        // needs a different partner than itself, hence the IOMonitor swap.
        Open(WindowKind::ParamList == k ? WindowKind::IOMonitor : WindowKind::ParamList, 1);
        CChildFrame* first = frame->Window(k);
        QVERIFY(first != nullptr);
        Open(k, 4);
        // The second request returns the same frame instead of creating a new one.
        QCOMPARE(frame->Window(k), first);
        int ofKind = 0;
        for (QMdiSubWindow* w : frame->MdiArea()->subWindowList())
            ofKind += qobject_cast<CChildFrame*>(w)->Kind() == k;
        QCOMPARE(ofKind, 1);
        // Brought to the front, showing the newly chosen drive, titled.
        QCOMPARE(frame->MdiArea()->activeSubWindow(), first);
        // QTRY because the new drive is attached through a queued call.
        QTRY_COMPARE(ViewOf(first)->Slave(), 4);
        QCOMPARE(ViewOf(first)->Port(), int(kPort));
        QCOMPARE(first->windowTitle(), QString::fromLatin1(KindInfo(k).title));
    }

    void repeatTestOpensANewWindowEachTimeAndClosedOnesLeaveTheQueue()
    {
        Open(WindowKind::Repeat, 2);
        Open(WindowKind::Repeat, 2);
        Open(WindowKind::Repeat, 5);
        // The queue is kept in opening order, and the newest repeat window becomes the active one.
        auto repeats = frame->RepeatWindows();
        QCOMPARE(repeats.size(), std::size_t(3));
        QCOMPARE(ViewOf(repeats[2])->Slave(), 5);
        QCOMPARE(frame->MdiArea()->activeSubWindow(), repeats[2]);

        repeats[1]->close();
        // Closing the middle window removes only that entry and keeps the order of the others.
        QCOMPARE(frame->RepeatWindows().size(), std::size_t(2));
        QCOMPARE(frame->RepeatWindows()[0], repeats[0]);
        QCOMPARE(frame->RepeatWindows()[1], repeats[2]);
        // A closed notification for a frame that is not in the queue changes nothing.
        frame->OnNotification(kNotifyWindowRepeat, 0, reinterpret_cast<std::uintptr_t>(repeats[1]));
        // A value that is no known frame, here 12345, is ignored the same way.
        frame->OnNotification(kNotifyWindowRepeat, 0, 12345);
        QCOMPARE(frame->RepeatWindows().size(), std::size_t(2));
    }

    void closingAWindowClearsItsReferenceAndTheViewLetsGoFirst()
    {
        Open(WindowKind::IOSetting, 3);
        CChildFrame* w = frame->Window(WindowKind::IOSetting);
        const QString name = ViewOf(w)->Name();
        w->close();
        // The frame's stored pointer is cleared when the window closes, so a later open does not
        // reuse a dead window.
        QVERIFY(frame->Window(WindowKind::IOSetting) == nullptr);
        // The view's last journal line is its detach, so it let go of its drive before it went
        // away.
        QCOMPARE(LinesOf(name).last(), QStringLiteral("detach"));
        Open(WindowKind::IOSetting, 3);
        QVERIFY(frame->Window(WindowKind::IOSetting) != nullptr);
        // Reopening builds a new view, which has a different name.
        QVERIFY(ViewOf(frame->Window(WindowKind::IOSetting))->Name() != name);
    }

    void aKindWithoutARegisteredViewOpensNothing()
    {
        // With the class unregistered, opening this kind must create no window at all, not even an
        // empty frame.
        UnregisterViewClass(QStringLiteral("CViewPosTable"));
        Open(WindowKind::PosTable, 1);
        QVERIFY(frame->Window(WindowKind::PosTable) == nullptr);
        QVERIFY(frame->MdiArea()->subWindowList().isEmpty());
        // Registration outlives the test, so the class is restored for the tests that follow.
        test::RegisterJournalViews();
    }

    void motionAndAxisWindowsEndWithTheVariantOfTheDrivesModel_data()
    {
        // Each row pairs a drive model with the view class that the window must end up showing.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("variant");
        QTest::newRow("motion, STEP 20") << int(WindowKind::Motion) << 20 << "CViewMotion2";
        QTest::newRow("motion, SERVO 1") << int(WindowKind::Motion) << 1 << "CViewMotion";
        QTest::newRow("motion, 60i 31") << int(WindowKind::Motion) << 31 << "CViewMotion10";
        QTest::newRow("motion, ADC 3") << int(WindowKind::Motion) << 3 << "CViewMotion9";
        QTest::newRow("axis, Relaxis 10") << int(WindowKind::AxisParam) << 10 << "CViewAxisParam3";
        QTest::newRow("axis, mini 60") << int(WindowKind::AxisParam) << 60 << "CViewAxisParam8";
    }

    void motionAndAxisWindowsEndWithTheVariantOfTheDrivesModel()
    {
        QFETCH(int, kind);
        QFETCH(int, model);
        QFETCH(QString, variant);
        const auto k = static_cast<WindowKind>(kind);
        test::SlaveModels()[6] = static_cast<std::uint8_t>(model);
        // Slave 2 gets model 35 so that the switch later in the test moves the window to a
        // different variant.
        test::SlaveModels()[2] = 35;
        Open(k, 6);
        CChildFrame* w = frame->Window(k);
        QVERIFY(w);
        // The variant takes over through queued calls, hence the waits.
        QTRY_COMPARE(w->View()->ViewClass(), variant);
        QTRY_COMPARE(ViewOf(w)->Slave(), 6);
        // The base view attached first, then the variant took over.
        QTRY_VERIFY(LinesOf(ViewOf(w)->Name()).contains(QStringLiteral("attach 9/6")));
        // Another drive in the same window: the window follows its model.
        Open(k, 2);
        // The expected class is computed from model 35 rather than written out, so the row only
        // fixes the first variant.
        QTRY_COMPARE(w->View()->ViewClass(), ViewClassFor(k, 35));
        QTRY_COMPARE(ViewOf(w)->Slave(), 2);
        // Switching the drive reuses the same window rather than opening another.
        QCOMPARE(frame->Window(k), w);
    }

    void driveRemovedClosesEveryWindowOfThatDriveOnly()
    {
        Open(WindowKind::BoardList, 0);
        Open(WindowKind::ParamList, 1);
        Open(WindowKind::Motion, 2);
        Open(WindowKind::IOMonitor, 2);
        Open(WindowKind::Repeat, 2);
        Open(WindowKind::Repeat, 1);
        Open(WindowKind::Repeat, 2);
        Open(WindowKind::Repeat, 2);
        // Waits until Motion has actually attached slave 2, so the removal below is matched
        // against a known drive.
        QTRY_COMPARE(ViewOf(frame->Window(WindowKind::Motion))->Slave(), 2);
        // Index 1 is the repeat window opened on slave 1, the only repeat window that should
        // survive.
        CChildFrame* keptRepeat = frame->RepeatWindows()[1];

        // Sent from another thread, as the port's worker does, and waited for.
        std::thread worker([this] { frame->Link()->SendNotification(kNotifyDriveRemoved, 2, 0); });
        QTRY_VERIFY(frame->Window(WindowKind::Motion) == nullptr);
        worker.join();
        QVERIFY(frame->Window(WindowKind::IOMonitor) == nullptr);
        QVERIFY(frame->Window(WindowKind::ParamList) != nullptr);
        QVERIFY(frame->Window(WindowKind::BoardList) != nullptr);
        QCOMPARE(frame->RepeatWindows().size(), std::size_t(1));
        QCOMPARE(frame->RepeatWindows()[0], keptRepeat);
    }

    void driveRemovedAlsoClosesWindowsThatShowNoDrive()
    {
        // A second argument of 0 opens these windows without a drive.
        frame->OnNotification(kNotifyWindowIOSetting, 1, 0);
        frame->OnNotification(kNotifyWindowRepeat, 1, 0);
        Open(WindowKind::PosTable, 3);
        // Removing a drive that no open window shows still closes the windows that show no drive,
        // while PosTable on slave 3 stays open.
        frame->OnNotification(kNotifyDriveRemoved, 8, 0);
        QVERIFY(frame->Window(WindowKind::IOSetting) == nullptr);
        QVERIFY(frame->RepeatWindows().empty());
        QVERIFY(frame->Window(WindowKind::PosTable) != nullptr);
    }

    void aRepeatWindowThatStaysOpenDoesNotShieldTheOthers()
    {
        for (int i = 0; i < 3; ++i)
            Open(WindowKind::Repeat, 2);
        CChildFrame* stubborn = frame->RepeatWindows()[0];
        // This view refuses to close, so one window of the removed drive stays open.
        ViewOf(stubborn)->SetRefusesClose(true);
        frame->OnNotification(kNotifyDriveRemoved, 2, 0);
        // The other two repeat windows are closed anyway.
        QCOMPARE(frame->RepeatWindows().size(), std::size_t(1));
        QCOMPARE(frame->RepeatWindows()[0], stubborn);
    }

    void relaysReachTheirWindowsAndSkipTheActiveOneWhereTold_data()
    {
        QTest::addColumn<int>("code");
        // Class names of the views expected to receive the relay, separated by spaces; an empty
        // string means that no view gets it.
        QTest::addColumn<QString>("reached");
        // Active child: the I/O monitor, opened last.
        QTest::newRow("parameter changed") << int(kNotifyParameterChanged)
                                           << "CViewParamList CViewAxisParam CViewMotion CViewIOSetting";
        QTest::newRow("I/O map changed") << int(kNotifyIOMapChanged) << "CViewIOSetting";
        QTest::newRow("I/O logic changed") << int(kNotifyIOLogicChanged) << "CViewIOSetting CViewIOMonitor";
        QTest::newRow("item written") << int(kNotifyItemWritten) << "CViewPosTable";
        QTest::newRow("follow item") << int(kNotifyFollowItem) << "CViewPosTable";
        QTest::newRow("servo state, monitor active") << int(kNotifyServoState) << "";
    }

    void relaysReachTheirWindowsAndSkipTheActiveOneWhereTold()
    {
        QFETCH(int, code);
        QFETCH(QString, reached);
        OpenEveryDriveKind();
        QTRY_VERIFY(Settled());
        QTRY_COMPARE(ActiveKind(*frame), int(WindowKind::IOMonitor));
        Journal().clear();
        // Posted rather than sent, so delivery happens only once the event loop runs.
        frame->Link()->PostNotification(static_cast<std::uint32_t>(code), 1, 77);
        QVERIFY(DeliverPosted());
        QStringList got;
        for (const QString& line : Journal()) {
            // Each receiving view records the code less 0x400 together with both arguments; a code
            // of 0x40A, for example, appears as "relay 10 1 77".
            QVERIFY2(line.endsWith(QStringLiteral("relay %1 1 77").arg(code - 0x400)), qPrintable(line));
            got << line.section(QLatin1Char('#'), 0, 0);
        }
        QStringList expected = reached.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Only which views received the relay is checked, not their order, so both lists are
        // sorted.
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
    }

    void servoStateReachesTheMonitorWhenItIsNotActive()
    {
        Open(WindowKind::IOMonitor, 1);
        Open(WindowKind::Motion, 1);
        // Motion was opened last, so the monitor is not the active child here.
        QTRY_COMPARE(ActiveKind(*frame), int(WindowKind::Motion));
        Journal().clear();
        frame->OnNotification(kNotifyServoState, 1, 0);
        // Exactly one line: the monitor alone receives servo state.
        QCOMPARE(Journal().size(), 1);
        QVERIFY(Journal()[0].startsWith(QStringLiteral("CViewIOMonitor#")));
    }

    void refreshReachesEveryWindowButTheRepeatWindows()
    {
        OpenEveryDriveKind();
        QTRY_VERIFY(Settled());
        Journal().clear();
        // The first argument, 4, is what every receiving view records.
        frame->OnNotification(kNotifyRefresh, 4, 0);
        QStringList got;
        for (const QString& line : Journal()) {
            QVERIFY(line.endsWith(QStringLiteral("refresh 4")));
            got << line.section(QLatin1Char('#'), 0, 0);
        }
        got.sort();
        QCOMPARE(got, QStringList({"CViewAxisParam", "CViewIOMonitor", "CViewIOSetting", "CViewMotion",
                                   "CViewParamList", "CViewPosTable", "CViewScope"}));
    }

    void closingAllDriveWindowsGoesByKindAndStopsRepeatTestsLastOpenedFirst()
    {
        // Opened in the table's order, backwards, and a second window of each
        // kind that can have more.
        const auto kinds = DriveKinds();
        // Opened in reverse table order, so the closing order checked below cannot come from the
        // opening order.
        for (auto it = kinds.rbegin(); it != kinds.rend(); ++it)
            Open((*it)->kind, 1);
        for (const XWindowKindInfo* info : kinds)
            if (info->multiInstance)
                Open(info->kind, 2);
        // A third repeat window, on slave 3, next to the two opened in the loop.
        Open(WindowKind::Repeat, 3);
        QTRY_VERIFY(Settled());
        QStringList names;
        // Kinds with a single window are expected to be closed first, in this order, each logging
        // only its detach.
        for (WindowKind k : {WindowKind::ParamList, WindowKind::AxisParam, WindowKind::IOMonitor, WindowKind::IOSetting,
                             WindowKind::Motion, WindowKind::PosTable})
            names << ViewOf(frame->Window(k))->Name() + QStringLiteral(" detach");
        const auto repeats = frame->RepeatWindows();
        QCOMPARE(repeats.size(), std::size_t(3));
        const auto scopes = frame->Windows(WindowKind::Scope);
        QCOMPARE(scopes.size(), std::size_t(2));
        const QString faultJournal = ViewOf(frame->Window(WindowKind::Journal))->Name();
        Journal().clear();
        // The journal was cleared just before, so it holds only what closing wrote.
        frame->CloseAllDriveWindows();
        QStringList expected = names;
        // Repeat tests are stopped and then detached, newest first; the scope windows follow,
        // newest first, and the fault journal window comes last.
        for (auto it = repeats.rbegin(); it != repeats.rend(); ++it)
            expected << ViewOf(*it)->Name() + QStringLiteral(" stop") << ViewOf(*it)->Name() + QStringLiteral(" detach");
        for (auto it = scopes.rbegin(); it != scopes.rend(); ++it)
            expected << ViewOf(*it)->Name() + QStringLiteral(" detach");
        expected << faultJournal + QStringLiteral(" detach");
        // An exact comparison: no other journal line, such as a second stop, may appear.
        QCOMPARE(Journal(), expected);
        for (const XWindowKindInfo* info : kinds)
            QVERIFY2(frame->Windows(info->kind).empty(), info->commandLineName);
    }

    void windowCommandsOpenWithoutADriveWhenNoPortIsHeld()
    {
        // With no port held, the menu command opens the window with port 0 and slave 0.
        frame->OnWindowCommand(WindowKind::ParamList);
        CChildFrame* w = frame->Window(WindowKind::ParamList);
        QVERIFY(w);
        QCOMPARE(LinesOf(ViewOf(w)->Name()), QStringList({"open 0/0"}));
        // Again: the window is only brought to the front.
        frame->OnWindowCommand(WindowKind::ParamList);
        // Still exactly one line: the second command opened nothing new.
        QCOMPARE(LinesOf(ViewOf(w)->Name()).size(), 1);
    }

    void titleNamesTheMaximizedChild()
    {
        // Without a maximised child, the title is the main title alone.
        QCOMPARE(frame->windowTitle(), CMainFrame::MainTitle());
        Open(WindowKind::PosTable, 1);
        CChildFrame* w = frame->Window(WindowKind::PosTable);
        w->showMaximized();
        // Maximising appends the child's title in brackets to the main title.
        QTRY_COMPARE(frame->windowTitle(), QStringLiteral("Tavo-MOTION Vima-Q GUI Program - [Position Table]"));
    }

    void messageBarKeepsTheNewestThousandLinesSentFromAnyThread()
    {
        CMessageBar* bar = frame->MessageBar();
        // The message bar starts hidden, yet it still collects lines.
        QVERIFY(!bar->isVisible());
        std::thread sender([this] {
            // Each SendText from this thread waits until the UI thread has added its line, so the
            // lines arrive in order.
            for (int i = 1; i <= 1001; ++i)
                frame->Link()->SendText("DRV_MoveStop(9, 1); Return : 0x00 #" + std::to_string(i));
        });
        // After 1001 lines the cap of 1000 has dropped the first one: the newest is "#1001" and
        // the oldest is "#2".
        QTRY_COMPARE_WITH_TIMEOUT(bar->LineCount() == 1000 && bar->Line(999).endsWith(QStringLiteral("#1001")), true,
                                  20000);
        sender.join();
        QCOMPARE(bar->LineCount(), CMessageBar::kMaxLines);
        QCOMPARE(bar->Line(0), QStringLiteral("DRV_MoveStop(9, 1); Return : 0x00 #2"));

        // Shown by the command, it shows the newest line.
        frame->findChild<QAction*>(QStringLiteral("actViewCommandBar"))->trigger();
        // The same action toggles the bar and keeps its check mark in step with it.
        QVERIFY(bar->isVisible());
        QVERIFY(frame->findChild<QAction*>(QStringLiteral("actViewCommandBar"))->isChecked());
        QScrollBar* scroll = bar->List()->verticalScrollBar();
        // When shown, the bar is scrolled to its newest line at the bottom.
        QTRY_VERIFY(scroll->maximum() > 0 && scroll->value() == scroll->maximum());
        frame->findChild<QAction*>(QStringLiteral("actViewCommandBar"))->trigger();
        QVERIFY(!bar->isVisible());
        QVERIFY(!frame->findChild<QAction*>(QStringLiteral("actViewCommandBar"))->isChecked());
    }

    void aDamagedFramesNoticePostedFromAWorkerReachesTheMessageBar()
    {
        CMessageBar* bar = frame->MessageBar();
        // Posted by a status worker: it returns at once and the window shows it later.
        std::thread worker([this] { frame->Link()->PostNotification(kNotifyDamagedFrames, 4, 0); });
        worker.join();
        QTRY_COMPARE(bar->Line(bar->LineCount() - 1), QStringLiteral("Drive 4 answers with damaged frames."));
    }

    void aboutBoxShowsTheProgramsOwnVersion()
    {
        CAboutDlg about(frame.get());
        // The expected line is assembled from the version and revision the test was built with.
        QCOMPARE(about.ShownVersionLine(),
                 QStringLiteral("Vima-Q GUI Version : %1 (rev.%2)").arg(QStringLiteral(TEST_PRODUCT_VERSION),
                                                                         QStringLiteral(TEST_REVISION_TEXT)));
        // A file without a version record leaves the template line.
        QVERIFY(CAboutDlg::VersionLine(QStringLiteral("/bin/sh")).isEmpty());
        // A file that does not exist also gives an empty line.
        QVERIFY(CAboutDlg::VersionLine(QStringLiteral("/nonexistent/TavoMOTION")).isEmpty());
    }

    void aboutAndConnectDialogsCannotBeResized()
    {
        CAboutDlg about(frame.get());
        CDlgConnect connect(frame.get());
        for (QDialog* dialog : {static_cast<QDialog*>(&about), static_cast<QDialog*>(&connect)}) {
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            // Equal minimum and maximum sizes fix the dialog's size.
            QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
            const QSize before = dialog->size();
            dialog->resize(before + QSize(200, 150));
            // A request to grow the dialog is ignored.
            QCOMPARE(dialog->size(), before);
        }
    }
};

// QTEST_MAIN creates the application object and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MainFrameTest)
#include "shell_mainframe_test.moc"
