// The drive-window kit on small test views over a simulated line: the value
// edit's number rule as the drive sees it, the parameter-load wait, the
// slave selector, the enable rule around "Close", the updating guard, and
// the typed relays and drive removal through the main frame.
#include "app/kit/DriveView.h"
#include "app/kit/ProgressDlg.h"
#include "app/kit/ViewRegistry.h"
#include "app/shell/ChildFrame.h"
#include "app/shell/MainFrame.h"
#include "app/widgets/JogButton.h"
#include "app/widgets/ReadOut.h"
#include "app/widgets/SlaveSelector.h"
#include "app/widgets/ValueEdit.h"
#include "link/FrameTypes.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "sim/SimLine.h"
#include "support/PtyLine.h"
#include "support/qt/ModalBoxes.h"
#include "support/qt/SimRig.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace tavo;

namespace {

// Port number of the simulated line. It is also packed with each slave by MakePortSlave.
constexpr unsigned kCom = 47;
constexpr std::uint32_t kParam = 37; // "Brake Release Delay", 0~2000 on the SERVO models

// A drive window in miniature: one value edit, a read-out and another
// control besides the kit.
class CKitView : public CDriveView {
public:
    explicit CKitView(WindowKind kind) : CDriveView(kind)
    {
        auto* layout = new QVBoxLayout(this);
        selector = new CSlaveSelector(this);
        edit = new CValueEdit(this);
        edit->setObjectName(QStringLiteral("editValue"));
        readOut = new CReadOut(this);
        other = new QPushButton(QStringLiteral("Other"), this);
        jog = new CJogButton(this);
        jog->setText(QStringLiteral("+Jog"));
        close = new QPushButton(QStringLiteral("Close"), this);
        for (QWidget* w : std::initializer_list<QWidget*>{selector, edit, readOut, other, jog, close})
            layout->addWidget(w);
        // The edit writes kParam of the shown drive when a value is committed.
        edit->Bind(this, kParam);
        // Hands the selector and Close to the kit, whose enable rule later keeps Close enabled
        // while everything else is off.
        UseKit(selector, close);
        // Registers the jog button with the kit, using the arguments shown.
        UseJogButton(jog, 1, [] { return 4000u; });
    }
    // The base view name of the kind, so that a ParamList view reports the class the frame
    // registers for ParamList.
    QString ViewClass() const override { return QString::fromLatin1(KindInfo(Kind()).baseView); }

    void ShowDrive() override
    {
        // The tests wait for shows > 0 as the sign that a load has finished and the drive has been
        // shown.
        ++shows;
        edit->ShowValue(Drive()->GetParameter(kParam));
        readOut->setText(QString::number(Drive()->GetParameter(kParam)));
    }
    void ShowParameter(std::uint32_t parameter) override
    {
        // Records every parameter the view is told about, while only kParam updates the edit. This
        // lets the tests see which announcements reached the view.
        shownParameters << parameter;
        if (parameter == kParam)
            edit->ShowValue(Drive()->GetParameter(kParam));
    }

    CSlaveSelector* selector;
    CValueEdit* edit;
    CReadOut* readOut;
    QPushButton* other;
    CJogButton* jog;
    QPushButton* close;
    int shows = 0;
    QList<std::uint32_t> shownParameters;
};

} // namespace

class DriveKitTest : public QObject {
    Q_OBJECT

    test::CSimRig rig{kCom};
    std::unique_ptr<sim::CSimLine>& line = rig.line;

    CCommPort* Port() { return rig.Port(); }
    std::int32_t SimRam(std::uint8_t slave, std::uint32_t n)
    {
        std::int32_t value = 0;
        line->WithDrive(slave, [&](sim::CSimDrive& d) { value = d.Params().Get(n); });
        return value;
    }
    // True while the Motioning bit of the simulated axis status is set. It is false if the
    // callback does not run.
    bool SimMoving(std::uint8_t slave)
    {
        bool moving = false;
        line->WithDrive(slave, [&](sim::CSimDrive& d) { moving = d.AxisStatus() & sim::axis::Motioning; });
        return moving;
    }
    // The view attached to the slave, its parameters loaded.
    std::unique_ptr<CKitView> AttachedView(std::uint8_t slave, WindowKind kind = WindowKind::ParamList)
    {
        auto view = std::make_unique<CKitView>(kind);
        view->show();
        view->OpenDrive(MakePortSlave(kCom, slave));
        // Null when the load has not finished within 20 s. The tests then fail on QVERIFY(view).
        if (!QTest::qWaitFor([&] { return !view->IsLoading() && view->shows > 0; }, 20000))
            return nullptr;
        return view;
    }

private slots:
    void initTestCase() { QVERIFY(rig.Prepare()); }

    // Three model-1 drives at slaves 0, 3 and 7, so kParam has the 0~2000 range and slaves 1, 2
    // and 4~6 have no drive.
    void init() { QVERIFY(rig.Start({{0, 1}, {3, 1}, {7, 1}})); }

    void cleanup() { rig.Stop(); }

    void valueEditWritesOnlyAWholeCommittedValue_data()
    {
        // The drive holds 300 (0~2000).
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("commit"); // Enter, Tab, focus, Esc
        QTest::addColumn<int>("written");    // -1: nothing sent
        QTest::addColumn<bool>("redAtEnd");
        QTest::addColumn<QString>("textAtEnd");
        QTest::newRow("Enter") << "1500"
                               << "Enter" << 1500 << false << "1500";
        QTest::newRow("Tab") << "250"
                             << "Tab" << 250 << false << "250";
        QTest::newRow("focus leaves") << "7"
                                      << "focus" << 7 << false << "7";
        // Esc puts back the value the drive holds and sends nothing.
        QTest::newRow("Esc") << "1500"
                             << "Esc" << -1 << false << "300";
        // 5000 is beyond 2000, so it stays in the edit, shown red, and is not sent.
        QTest::newRow("beyond the range") << "5000"
                                          << "Enter" << -1 << true << "5000";
        QTest::newRow("trailing letter") << "12a"
                                         << "Tab" << -1 << true << "12a";
        QTest::newRow("lone minus") << "-"
                                    << "focus" << -1 << true << "-";
        // Equal to what the drive holds, so Enter sends nothing.
        QTest::newRow("the value it holds") << "300"
                                            << "Enter" << -1 << false << "300";
        // 1e3 is a complete number whose integer part is 1.
        QTest::newRow("exponent") << "1e3"
                                  << "Enter" << 1 << false << "1e3";
    }

    void valueEditWritesOnlyAWholeCommittedValue()
    {
        QFETCH(QString, typed);
        QFETCH(QString, commit);
        QFETCH(int, written);
        QFETCH(bool, redAtEnd);
        QFETCH(QString, textAtEnd);
        // 300 is set before the view opens, so it is the value loaded and shown.
        QVERIFY(line->WithDrive(3, [](sim::CSimDrive& d) { d.Params().Set(kParam, 300); }));
        auto view = AttachedView(3);
        QVERIFY(view);
        QCOMPARE(view->edit->text(), QStringLiteral("300"));
        // An active window delivers the focus changes that the Tab and focus rows commit on.
        QApplication::setActiveWindow(view.get());
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        // Only the edit on the line from here.
        Port()->StopWorker();
        const unsigned before = line->Counts().requests;
        view->edit->setFocus();
        QTRY_VERIFY(view->edit->hasFocus());
        view->edit->selectAll();
        QTest::keyClicks(view->edit, typed);
        QCOMPARE(line->Counts().requests, before);
        if (commit == QLatin1String("Enter"))
            QTest::keyClick(view->edit, Qt::Key_Return);
        else if (commit == QLatin1String("Tab"))
            QTest::keyClick(view->edit, Qt::Key_Tab);
        else if (commit == QLatin1String("Esc"))
            QTest::keyClick(view->edit, Qt::Key_Escape);
        else
            view->other->setFocus();
        // Tab and moving focus commit when the edit loses focus, so the test waits for that. Enter
        // and Esc keep the focus.
        QTRY_VERIFY(commit == QLatin1String("Enter") || commit == QLatin1String("Esc") || !view->edit->hasFocus());
        // One request when a value is written and none otherwise. The drive then holds the written
        // value, or still 300.
        QCOMPARE(line->Counts().requests - before, written >= 0 ? 1u : 0u);
        QCOMPARE(SimRam(3, kParam), written >= 0 ? written : 300);
        QCOMPARE(view->edit->text(), textAtEnd);
        QCOMPARE(view->edit->IsInvalid(), redAtEnd);
        QCOMPARE(view->edit->palette().color(QPalette::Base) == QColor::fromRgb(CValueEdit::kInvalidColour),
                 redAtEnd);
    }

    void shownValuesAreCheckedButNeverWrittenBack()
    {
        auto view = AttachedView(0);
        QVERIFY(view);
        Port()->StopWorker();
        const unsigned before = line->Counts().requests;
        // A value beyond the range in the cache: shown red, nothing sent.
        view->edit->ShowValue(4000);
        QVERIFY(view->edit->IsInvalid());
        view->edit->ShowValue(300);
        QVERIFY(!view->edit->IsInvalid());
        // Reloading shows the drive again without any request reaching the line.
        view->Reload();
        QCOMPARE(line->Counts().requests, before);
    }

    void theLoadWaitShowsItsProgressUntilTheWorkerIsDoneThenReloads()
    {
        QVERIFY(line->WithDrive(7, [](sim::CSimDrive& d) { d.Params().Set(kParam, 1234); }));
        // Held back until the progress window shows.
        Port()->StopWorker();
        CKitView view(WindowKind::ParamList);
        view.show();
        view.OpenDrive(MakePortSlave(kCom, 7));
        QVERIFY(view.IsLoading());
        // Opening the drive asks for its parameter cache to be loaded.
        QVERIFY(Port()->GetDrive(7)->IsLoadRequested(DriveCache::Parameters));
        QTRY_VERIFY(view.LoadWait().Progress() != nullptr);
        QCOMPARE(view.LoadWait().Progress()->windowTitle(), QStringLiteral("Loading..."));
        QCOMPARE(view.shows, 0);
        // Until the load finishes, nothing is shown and the edit stays disabled.
        QVERIFY(!view.edit->isEnabled());
        Port()->StartWorker();
        QTRY_VERIFY_WITH_TIMEOUT(!view.IsLoading(), 20000);
        QVERIFY(view.LoadWait().Progress() == nullptr);
        // Shown exactly once, after the load, and the progress window is gone.
        QCOMPARE(view.shows, 1);
        QCOMPARE(view.edit->text(), QStringLiteral("1234"));
        QCOMPARE(view.readOut->text(), QStringLiteral("1234"));
        QVERIFY(view.edit->isEnabled());
    }

    // A load that broke off shows none of the half-read cache; Retry reads again.
    void aLoadThatBreaksOffShowsNothingAndOffersARetry()
    {
        QVERIFY(line->WithDrive(7, [](sim::CSimDrive& d) { d.Params().Set(kParam, 1234); }));
        Port()->StopWorker();
        // A fault set that drops GetParameter frames, so the load breaks off.
        sim::SimFaultConfig lost;
        lost.drop = 1;
        lost.onlyFrameType = frametype::GetParameter;
        line->SetFaults(lost);
        CKitView view(WindowKind::ParamList);
        view.show();
        view.OpenDrive(MakePortSlave(kCom, 7));

        test::CBoxAnswerer boxes;
        int shownAtTheBox = -1;
        bool editEnabledAtTheBox = true;
        // Records what the view shows at the moment the box appears, clears the faults so the next
        // read succeeds, and answers Retry.
        boxes.m_onBox = [&](QMessageBox& box) {
            shownAtTheBox = view.shows;
            editEnabledAtTheBox = view.edit->isEnabled();
            line->SetFaults({});
            box.button(QMessageBox::Retry)->click();
        };
        Port()->StartWorker();
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.m_texts.isEmpty(), 30000);
        // The box carries the load's caption.
        QCOMPARE(boxes.m_captions.value(0), QStringLiteral("Loading..."));
        QCOMPARE(shownAtTheBox, 0);
        QVERIFY(!editEnabledAtTheBox);

        QTRY_VERIFY_WITH_TIMEOUT(view.shows == 1 && !view.IsLoading(), 30000);
        // One box only: the retried load succeeded, and the drive is shown once, enabled, with the
        // value it holds.
        QCOMPARE(boxes.m_texts.size(), 1);
        QCOMPARE(view.edit->text(), QStringLiteral("1234"));
        QVERIFY(view.edit->isEnabled());
    }

    void slaveSelectorStepsOverTheDrivesPresentAndCloseStaysEnabled()
    {
        auto view = AttachedView(3);
        QVERIFY(view);
        // Slave 3 has drives on both sides, 0 and 7, so both arrows are enabled.
        QCOMPARE(view->selector->Edit()->text(), QStringLiteral("3"));
        QVERIFY(view->selector->PreviousButton()->isEnabled());
        QVERIFY(view->selector->NextButton()->isEnabled());

        QTest::mouseClick(view->selector->NextButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(view->Drive() && view->Drive()->GetSlaveNo() == 7 && !view->IsLoading(), 20000);
        QCOMPARE(view->selector->Edit()->text(), QStringLiteral("7"));
        QVERIFY(view->selector->PreviousButton()->isEnabled());
        // 7 is the last drive, so Next is disabled.
        QVERIFY(!view->selector->NextButton()->isEnabled());

        // Typed: a number without a drive takes the first one.
        view->selector->Edit()->setText(QStringLiteral("5"));
        // No drive is at 5, so the selector takes the first drive, 0, and disables Previous.
        QTRY_VERIFY_WITH_TIMEOUT(view->Drive() && view->Drive()->GetSlaveNo() == 0 && !view->IsLoading(), 20000);
        QCOMPARE(view->selector->Edit()->text(), QStringLiteral("0"));
        QVERIFY(!view->selector->PreviousButton()->isEnabled());
        QVERIFY(view->selector->NextButton()->isEnabled());

        // Without a drive: everything off but "Close".
        view->DetachDrive();
        for (QWidget* w : std::initializer_list<QWidget*>{view->edit, view->other, view->selector->Edit(),
                                                          view->selector->PreviousButton(),
                                                          view->selector->NextButton()})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        // Close stays enabled while the edit, the other button and the selector are all off.
        QVERIFY(view->close->isEnabled());
    }

    // However the hold ends, the drive stops: a jog must never keep running
    // because the release happened somewhere the button did not expect.
    void aJogStopsWheneverTheHoldEnds_data()
    {
        QTest::addColumn<QString>("how");
        // Each way the hold can end becomes one data row named by its text.
        for (const char* how : {"release outside the button", "focus elsewhere", "another window activated",
                                "button disabled", "view hidden", "shown drive changes", "view destroyed"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    void aJogStopsWheneverTheHoldEnds()
    {
        QFETCH(QString, how);
        // The servo is switched on so that the jog actually moves the simulated axis.
        line->WithDrive(3, [](sim::CSimDrive& d) { d.ServoEnable(true); });
        auto view = AttachedView(3);
        QVERIFY(view);
        // An active window gives the focus and activation rows a change to react to.
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        QSignalSpy ended(view->jog, &CJogButton::JogEnded);

        QTest::mousePress(view->jog, Qt::LeftButton);
        // The press alone starts the motion. The test waits until the simulated drive reports it.
        QTRY_VERIFY_WITH_TIMEOUT(SimMoving(3), 10000);
        QVERIFY(view->jog->IsJogging());

        // Declared outside the branches, so in the activation row it stays shown until the test
        // ends.
        QWidget elsewhere;
        if (how == QLatin1String("release outside the button")) {
            // The press grabbed the mouse: the release comes here, far off the button.
            QTest::mouseRelease(view->jog, Qt::LeftButton, {}, QPoint(-200, -200));
        } else if (how == QLatin1String("focus elsewhere")) {
            view->other->setFocus();
        } else if (how == QLatin1String("another window activated")) {
            elsewhere.show();
            elsewhere.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        } else if (how == QLatin1String("button disabled")) {
            view->jog->setEnabled(false);
        } else if (how == QLatin1String("view hidden")) {
            view->hide();
        } else if (how == QLatin1String("shown drive changes")) {
            QTest::mouseClick(view->selector->NextButton(), Qt::LeftButton);
        } else {
            // Destroying the view has to stop the drive by itself.
            view.reset();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!SimMoving(3), 10000);
        // Skipped for the destroyed view, since neither the button nor its signal exists any more.
        if (view) {
            QCOMPARE(ended.count(), 1);
            QVERIFY(!view->jog->IsJogging());
            // The real release that follows ends nothing twice.
            QTest::mouseRelease(view->jog, Qt::LeftButton);
            // A release after the jog has already ended emits JogEnded no second time.
            QCOMPARE(ended.count(), 1);
        }
    }

    void aKeyboardClickOnAJogButtonMovesNothing()
    {
        line->WithDrive(3, [](sim::CSimDrive& d) { d.ServoEnable(true); });
        auto view = AttachedView(3);
        QVERIFY(view);
        QSignalSpy started(view->jog, &CJogButton::JogStarted);
        // Jog commands go out from the press itself, so nothing is in flight here.
        QTest::keyClick(view->jog, Qt::Key_Space);
        // Space clicks the button but sends no press, so no jog starts and the axis stays still.
        QCOMPARE(started.count(), 0);
        QVERIFY(!SimMoving(3));
    }

    void relaysReachDriveViewsOfTheirSlaveAndRemovalLetsGoOfTheDrive()
    {
        for (const char* name : {"CViewParamList", "CViewIOMonitor"}) {
            const QString viewClass = QString::fromLatin1(name);
            const WindowKind kind = viewClass == QLatin1String("CViewParamList") ? WindowKind::ParamList
                                                                                 : WindowKind::IOMonitor;
            // Both class names build a CKitView of their kind, so the frame hosts kit views for
            // ParamList and IOMonitor windows.
            RegisterViewClass(viewClass, [kind] { return new CKitView(kind); });
        }
        CMainFrame frame;
        frame.StopStartupTimer();
        frame.show();
        // Both windows are opened on slave 3 through the same notification the frame handles for
        // the menu.
        frame.OnNotification(kNotifyWindowParamList, 1, MakePortSlave(kCom, 3));
        frame.OnNotification(kNotifyWindowIOMonitor, 1, MakePortSlave(kCom, 3));
        auto* list = static_cast<CKitView*>(frame.Window(WindowKind::ParamList)->View());
        auto* monitor = static_cast<CKitView*>(frame.Window(WindowKind::IOMonitor)->View());
        QTRY_VERIFY_WITH_TIMEOUT(!list->IsLoading() && !monitor->IsLoading() && list->shows && monitor->shows, 20000);
        CBoardInterface* drive = Port()->GetDrive(3);
        // The monitor window counts as attached to the drive.
        QCOMPARE(drive->GetAttachedWindowCount(DriveWindow::IOMonitor), 1u);
        // A progress window that closes gives the activation back to its
        // owner: make the monitor the active child again.
        frame.MdiArea()->setActiveSubWindow(frame.Window(WindowKind::IOMonitor));
        QCOMPARE(qobject_cast<CChildFrame*>(frame.MdiArea()->activeSubWindow()), frame.Window(WindowKind::IOMonitor));

        // Written elsewhere: the drive object announces it, the main frame
        // hands it to the list but not to the active monitor.
        QVERIFY(drive->SetParameter(kParam, 777));
        // Only the list, which is not the active child, is handed the change, and its edit shows
        // the new value.
        QTRY_COMPARE(list->shownParameters, QList<std::uint32_t>{kParam});
        QCOMPARE(list->edit->text(), QStringLiteral("777"));
        // Handled in the same pass as the list's.
        QVERIFY(monitor->shownParameters.isEmpty());
        // Another slave's change is none of theirs.
        frame.OnNotification(kNotifyParameterChanged, 0, kParam);
        QCOMPARE(list->shownParameters.size(), 1);

        // Drive 3 goes: both windows close and the drive no longer counts as shown.
        frame.OnNotification(kNotifyDriveRemoved, 3, 0);
        QVERIFY(frame.Window(WindowKind::ParamList) == nullptr);
        QVERIFY(frame.Window(WindowKind::IOMonitor) == nullptr);
        QCOMPARE(drive->GetAttachedWindowCount(DriveWindow::IOMonitor), 0u);
        // Unregistered so the registrations made above do not outlast this test.
        UnregisterViewClass(QStringLiteral("CViewParamList"));
        UnregisterViewClass(QStringLiteral("CViewIOMonitor"));
    }
};

// Creates the application and runs the private slots in order. The .moc include is needed because
// the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(DriveKitTest)
#include "drive_kit_test.moc"
