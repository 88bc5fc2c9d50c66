// The motion test window over a simulated line whose clock moves only when
// the test says so, opened through the main frame as the user opens it: the
// value edits as the drive sees them, moves and jogs as the simulated motor
// makes them, the lamps, the status word and the enable button, and the ten
// model variants.
#include "app/kit/ViewRegistry.h"
#include "app/shell/ChildFrame.h"
#include "app/shell/MainFrame.h"
#include "app/views/motion/EnablePicture.h"
#include "app/views/motion/ViewMotion.h"
#include "app/widgets/JogButton.h"
#include "app/widgets/Lamp.h"
#include "app/widgets/ReadOut.h"
#include "app/widgets/SlaveSelector.h"
#include "app/widgets/ValueEdit.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "models/ModelCatalogue.h"
#include "sim/SimLine.h"
#include "support/PtyLine.h"
#include "support/qt/SimRig.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

#include <limits>
#include <memory>

using namespace tavo;

namespace {

// The port the rig opens its simulated line on. MakePortSlave pairs the same number with a slave
// to address a window, so the rig and every notification must use this one value.
constexpr unsigned kCom = 53;
constexpr std::uint8_t kServoSlave = 1;   // model 1
constexpr std::uint8_t kStepSlave = 2;    // model 20
constexpr std::uint8_t kRelaxisSlave = 3; // model 10
// A second drive of the same model as kServoSlave. Choosing it in the slave selector changes the
// drive but keeps the variant, and stop-all needs a second drive that moves.
constexpr std::uint8_t kOtherServo = 4;   // model 1 as well
// Written into parameter 6 (the jog Max Speed edit's parameter, as the edit rows show) before a
// jog. Also passed straight to MoveVelocity where a test needs a drive already moving without a
// button press.
constexpr std::int32_t kJogSpeed = 3000;

// Stands in for the I/O monitor: writes down the servo-state notifications
// the main frame hands it.
class CServoStateProbe : public CChildView {
public:
    // Answers with the I/O monitor's class name, so the main frame takes the probe for that window
    // once init has registered it under the same name.
    QString ViewClass() const override { return QStringLiteral("CViewIOMonitor"); }
    // Called by the main frame when a drive's servo state changes. The enable-button test expects
    // one entry per press, all for the slave it pressed.
    void OnServoState(std::uint8_t slave) override { s_slaves << slave; }
    // Static, so it outlives each probe window and is shared by all of them; init clears it before
    // the frame opens so no test sees another test's entries.
    static inline QList<int> s_slaves;
};

// Fails the test with the text unless it is empty.
#define VERIFY_EMPTY(expr)                                                                                          \
    do {                                                                                                               \
        const QString why_ = (expr);                                                                                   \
        QVERIFY2(why_.isEmpty(), qPrintable(why_));                                                                    \
    } while (false)

QString Hex(std::uint32_t word)
{
    // Eight upper-case hex digits with a 0x prefix, padded with zeros. For example 0x00100001u
    // gives "0x00100001", the form the status readout is compared against.
    return QString::asprintf("0x%08X", word);
}

} // namespace

// Each test gets a freshly started line and a new main frame from init, and cleanup takes both
// down again. The simulated clock is manual, so a motor moves only inside Advance.
class MotionTest : public QObject {
    Q_OBJECT

    test::CSimRig rig{kCom};
    // Aliases into the rig so the tests can write line-> and frame->. rig is declared first, so it
    // exists before these references bind to its members.
    std::unique_ptr<sim::CSimLine>& line = rig.line;
    std::unique_ptr<CMainFrame>& frame = rig.frame;

    CCommPort* Port() { return rig.Port(); }
    CBoardInterface* Drive(std::uint8_t slave) { return rig.Drive(slave); }
    // Copies the simulated drive's whole status out while WithDrive holds it. This is what the
    // motor really does, not what the program has cached.
    sim::CSimDrive::FullStatus SimStatus(std::uint8_t slave)
    {
        sim::CSimDrive::FullStatus status;
        line->WithDrive(slave, [&](sim::CSimDrive& d) { status = d.Status(); });
        return status;
    }
    // Reads parameter n as the simulated drive holds it. Tests use it to see whether an edit's
    // write really reached the drive.
    std::int32_t SimRam(std::uint8_t slave, std::uint32_t n)
    {
        std::int32_t value = 0;
        line->WithDrive(slave, [&](sim::CSimDrive& d) { value = d.Params().Get(n); });
        return value;
    }
    // Sets a parameter on the simulated drive itself, so a window opened afterwards loads this
    // value from the drive.
    void SetSimRam(std::uint8_t slave, std::uint32_t n, std::int32_t value)
    {
        line->WithDrive(slave, [&](sim::CSimDrive& d) { d.Params().Set(n, value); });
    }
    // Switches the simulated drive on directly. A move or jog in the tests needs the drive
    // switched on first.
    void ServoOn(std::uint8_t slave)
    {
        line->WithDrive(slave, [](sim::CSimDrive& d) { d.ServoEnable(true); });
    }
    // The only thing that moves simulated time, because init starts the line with manualClock.
    void Advance(double ms) { line->Clock().AdvanceMs(ms); }
    // Lets simulated time pass until the motor stands.
    bool StopsMoving(std::uint8_t slave)
    {
        // Each poll pushes simulated time 100 ms forward, then checks both zero velocity and a
        // clear Motioning bit. Velocity alone could be zero for a moment while a move is still
        // under way. It gives up after 10 s of real time.
        return QTest::qWaitFor(
            [&] {
                Advance(100);
                const auto s = SimStatus(slave);
                return s.velocity == 0 && !(s.axis & sim::axis::Motioning);
            },
            10000);
    }

    CViewMotion* View()
    {
        // The main frame's motion window. The view is null when that window is gone or its view is
        // not a CViewMotion.
        CChildFrame* w = frame->Window(WindowKind::Motion);
        return w ? qobject_cast<CViewMotion*>(w->View()) : nullptr;
    }
    template <class T> T* Child(const char* name)
    {
        CViewMotion* v = View();
        // Finds a child by object name. It is null when no motion window is open.
        return v ? v->findChild<T*>(QLatin1String(name)) : nullptr;
    }
    QPushButton* Button(const char* name) { return Child<QPushButton>(name); }
    CValueEdit* Edit(const char* name) { return Child<CValueEdit>(name); }
    QString ReadOut(const char* name) { return Child<CReadOut>(name)->text(); }

    // Opens the motion window the way the program asks for it, through the frame's notification,
    // with the port and slave packed into one value.
    void Open(std::uint8_t slave) { frame->OnNotification(kNotifyWindowMotion, 1, MakePortSlave(kCom, slave)); }
    // The window shows that slave in its model's variant, loaded.
    bool Shows(std::uint8_t slave)
    {
        // Waits up to 20 s until four things hold. The window shows this slave. Its class is the
        // variant that ViewClassFor picks for the drive's model code. Its load is over.
        // editStartSpeed is enabled, which the tests take as the sign that the drive's values have
        // arrived.
        return QTest::qWaitFor(
            [&] {
                CViewMotion* v = View();
                return v && v->Drive() && v->Drive()->GetSlaveNo() == slave &&
                       v->ViewClass() == ViewClassFor(WindowKind::Motion, v->Drive()->GetModelCode()) &&
                       !v->IsLoading() && Edit("editStartSpeed")->isEnabled();
            },
            20000);
    }
    // Opens the window on the slave and makes it the active one; says what
    // went wrong otherwise.
    QString OpenActive(std::uint8_t slave)
    {
        // Returns an empty string on success and otherwise what went wrong, so VERIFY_EMPTY can
        // fail with that text at the call site.
        Open(slave);
        if (!Shows(slave)) {
            CViewMotion* v = View();
            return QStringLiteral("not shown: view %1, drive %2, loading %3")
                .arg(v ? v->ViewClass() : QStringLiteral("none"))
                .arg(v && v->Drive() ? int(v->Drive()->GetSlaveNo()) : -1)
                .arg(v && v->IsLoading());
        }
        // The motion window must be the active sub-window and the frame the active top-level
        // window. Key clicks, focus changes and the Esc shortcuts in the tests reach only an
        // active window.
        frame->MdiArea()->setActiveSubWindow(frame->Window(WindowKind::Motion));
        frame->activateWindow();
        if (!QTest::qWaitForWindowActive(frame.get())) {
            QWidget* active = QApplication::activeWindow();
            return QStringLiteral("main window not active; active: %1 \"%2\"")
                .arg(active ? QString::fromLatin1(active->metaObject()->className()) : QStringLiteral("none"))
                .arg(active ? active->windowTitle() : QString());
        }
        return {};
    }
    // One change of the text, as a paste makes it.
    static void Enter(QLineEdit* edit, const QString& text)
    {
        // selectAll followed by one insert replaces the whole text in a single change. The edit
        // therefore judges only the final text, such as "5000x", and never half-typed values along
        // the way.
        edit->setFocus();
        edit->selectAll();
        edit->insert(text);
    }

private slots:
    // Prepare runs once for the whole test case. Each test's line and frame come from init.
    void initTestCase() { QVERIFY(rig.Prepare()); }

    void init()
    {
        // Four drives with model codes 1, 20, 10 and 1. The manual clock keeps every motor still
        // until a test advances time.
        QVERIFY(rig.Start({{kServoSlave, 1}, {kStepSlave, 20}, {kRelaxisSlave, 10}, {kOtherServo, 1}},
                          sim::SimLineConfig{.manualClock = true}));
        // A scan that lost a drive (answers late on a starved machine) would
        // show another one and fail far from the cause.
        for (std::uint8_t slave : {kServoSlave, kStepSlave, kRelaxisSlave, kOtherServo})
            QVERIFY2(Drive(slave), qPrintable(QStringLiteral("slave %1 not found by the scan").arg(slave)));
        // Known before the frame, so the frame keeps it.
        RegisterViewClass(QStringLiteral("CViewIOMonitor"), [] { return new CServoStateProbe; });
        // The probe class is registered and its list cleared before OpenFrame, so the new frame
        // picks up the probe and starts with no entries.
        CServoStateProbe::s_slaves.clear();
        rig.OpenFrame();
    }

    void cleanup()
    {
        // The frame, and with it every window including the probe, goes first. Only then is the
        // probe's class unregistered and the simulated line stopped under the drives.
        rig.frame.reset();
        UnregisterViewClass(QStringLiteral("CViewIOMonitor"));
        rig.Stop();
    }

    void editsRefuseNoNumberAndOutOfRangeAndWriteValidValuesOnEnter_data()
    {
        QTest::addColumn<QString>("edit");
        // -1 marks an edit with no drive parameter, such as the command position, so the test
        // compares no parameter value for it.
        QTest::addColumn<int>("parameter"); // -1: the edit writes none
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("written");
        // red: the edit shows itself as invalid, both after typing and after Return.
        QTest::addColumn<bool>("red");
        QTest::newRow("Accel Time: abc") << "editAccelTime" << 3 << "abc" << false << true;
        QTest::newRow("Accel Time: above 9999") << "editAccelTime" << 3 << "10000" << false << true;
        QTest::newRow("Accel Time: valid") << "editAccelTime" << 3 << "250" << true << false;
        QTest::newRow("Decel Time: below 1") << "editDecelTime" << 4 << "0" << false << true;
        QTest::newRow("Start Speed: valid") << "editStartSpeed" << 2 << "300" << true << false;
        QTest::newRow("jog Max Speed: fraction") << "editJogSpeed" << 6 << "4500.9" << true << false;
        QTest::newRow("jog Accel/Decel: valid") << "editJogAccel" << 8 << "80" << true << false;
        QTest::newRow("Search Speed: valid") << "editOrgSearchSpeed" << 18 << "1200" << true << false;
        QTest::newRow("origin Speed: above 500000") << "editOrgSpeed" << 17 << "600000" << false << true;
        QTest::newRow("origin Accel/Decel: valid") << "editOrgAccel" << 19 << "70" << true << false;
        // Kept in the window for the moves, never written.
        QTest::newRow("Move Speed: valid") << "editMoveSpeed" << 1 << "20000" << false << false;
        QTest::newRow("Move Speed: above 2500000") << "editMoveSpeed" << 1 << "2500001" << false << true;
        QTest::newRow("Cmd Pos: abc") << "editCmdPos" << -1 << "abc" << false << true;
        QTest::newRow("Cmd Pos: any number") << "editCmdPos" << -1 << "-2000000000" << false << false;
    }

    void editsRefuseNoNumberAndOutOfRangeAndWriteValidValuesOnEnter()
    {
        QFETCH(QString, edit);
        QFETCH(int, parameter);
        QFETCH(QString, text);
        QFETCH(bool, written);
        QFETCH(bool, red);
        VERIFY_EMPTY(OpenActive(kServoSlave));
        CValueEdit* e = Edit(qPrintable(edit));
        QVERIFY(e);
        // The drive's value before the edit. Refused rows must leave exactly this value on the
        // drive.
        const std::int32_t before = parameter >= 0 ? SimRam(kServoSlave, parameter) : 0;
        // Only the edit on the line from here.
        Port()->StopWorker();
        const unsigned requests = line->Counts().requests;
        Enter(e, text);
        // The edit judges the text as soon as it changes, before any commit.
        QCOMPARE(e->IsInvalid(), red);
        // Nothing before the commit.
        QCOMPARE(line->Counts().requests, requests);
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(e->IsInvalid(), red);
        // The invalid state shows as the edit's base colour, and this must agree with IsInvalid in
        // both directions.
        QCOMPARE(e->palette().color(QPalette::Base) == QColor::fromRgb(CValueEdit::kInvalidColour), red);
        // A valid committed value costs exactly one request; a refused or unwritten one costs
        // none.
        QCOMPARE(line->Counts().requests - requests, written ? 1u : 0u);
        if (parameter >= 0)
            QCOMPARE(SimRam(kServoSlave, parameter), written ? std::int32_t(text.toDouble()) : before);
        // The worker runs again, so later steps see the window kept up to date.
        Port()->StartWorker();
    }

    void theMethodListFollowsTheModelAndWritesParameter20_data()
    {
        QTest::addColumn<int>("slave");
        QTest::newRow("SERVO 1") << int(kServoSlave);
        QTest::newRow("STEP 20") << int(kStepSlave);
        QTest::newRow("Relaxis 10") << int(kRelaxisSlave);
    }

    void theMethodListFollowsTheModelAndWritesParameter20()
    {
        QFETCH(int, slave);
        const auto s = static_cast<std::uint8_t>(slave);
        // Parameter 20 is set to 1 on the drive before the window opens, so the combo must come up
        // on index 1 from the drive's value.
        SetSimRam(s, 20, 1);
        VERIFY_EMPTY(OpenActive(s));
        auto* combo = Child<QComboBox>("comboMethod");
        QStringList expected;
        // The loop runs while FindParameterValueText returns a text; the first null ends it. The
        // combo must list exactly these texts, in this order, for the drive's model code.
        for (int i = 0; const char* text = FindParameterValueText(Drive(s)->GetModelCode(), 20, i); ++i)
            expected << QString::fromLatin1(text);
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        QCOMPARE(shown, expected);
        QCOMPARE(combo->currentIndex(), 1);

        combo->setFocus();
        // Down on the focused combo moves to index 2 and writes parameter 20 at once, with no
        // further commit. The drive is checked straight after, without waiting.
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentIndex(), 2);
        QCOMPARE(SimRam(s, 20), 2);

        // Written by another window while this one is not the active one.
        frame->MdiArea()->setActiveSubWindow(nullptr);
        QVERIFY(Drive(s)->SetParameter(20, 0));
        QVERIFY(Drive(s)->SetParameter(17, 4321));
        QTRY_COMPARE(combo->currentIndex(), 0);
        QTRY_COMPARE(Edit("editOrgSpeed")->text(), QStringLiteral("4321"));
    }

    void absMoveReachesTheTargetWithTheLampsDuringAndAfter()
    {
        ServoOn(kServoSlave);
        VERIFY_EMPTY(OpenActive(kServoSlave));
        CViewMotion* view = View();
        Enter(Edit("editMoveSpeed"), QStringLiteral("20000"));
        QTest::keyClick(Edit("editMoveSpeed"), Qt::Key_Return);
        Enter(Edit("editCmdPos"), QStringLiteral("5000"));
        QTest::keyClick(Edit("editCmdPos"), Qt::Key_Return);
        // A refused text keeps the last good target.
        Enter(Edit("editCmdPos"), QStringLiteral("5000x"));
        QTest::keyClick(Edit("editCmdPos"), Qt::Key_Return);
        QVERIFY(Edit("editCmdPos")->IsInvalid());
        // Lamp 19 lights only once the servo is on and the motor stands.
        QTRY_VERIFY(view->Lamp(19)->IsLit()); // "Inposition" while the servo is on and still

        QTest::mouseClick(Button("btnAbsMove"), Qt::LeftButton);
        // 50 ms of simulated time lets the move start before the lamps are checked.
        Advance(50);
        QTRY_VERIFY(view->Lamp(27)->IsLit()); // "Motioning"
        QVERIFY(!view->Lamp(19)->IsLit());
        QTRY_COMPARE(view->ShownMotionState(), MotionState::Moving);
        // While the drive moves, every button that starts a move, the origin search, enabling and
        // both jogs are off. STOP and E-STOP stay usable.
        for (const char* name : {"btnAbsMove", "btnIncMove", "btnOrigin", "btnEnable", "btnJogPlus", "btnJogMinus"})
            QVERIFY2(!Button(name)->isEnabled(), name);
        QVERIFY(Button("btnStop")->isEnabled());
        QVERIFY(Button("btnEStop")->isEnabled());

        // 3000 ms of simulated time lets the move reach its target and settle. The readouts are
        // then awaited, since the window reads them over the line.
        Advance(3000);
        QTRY_COMPARE(ReadOut("readCmdPos"), QStringLiteral("5000"));
        QTRY_COMPARE(ReadOut("readActualPos"), QStringLiteral("5000"));
        QTRY_VERIFY(!view->Lamp(27)->IsLit());
        QTRY_VERIFY(view->Lamp(19)->IsLit());
        QCOMPARE(SimStatus(kServoSlave).commandPos, 5000);
        QCOMPARE(ReadOut("readActualVel"), QStringLiteral("0"));
        QCOMPARE(ReadOut("readPosError"), QStringLiteral("0"));
        // The status readout shows the axis word the drive interface holds, formatted by Hex.
        QTRY_COMPARE(ReadOut("readStatusValue"), Hex(Drive(kServoSlave)->GetAxisStatus()));
        QTRY_COMPARE(view->ShownMotionState(), MotionState::Idle);
        for (const char* name : {"btnAbsMove", "btnJogPlus", "btnJogMinus", "btnEnable"})
            QVERIFY2(Button(name)->isEnabled(), name);
    }

    // However the press of a jog button ends, the motor stops.
    void holdingAJogMovesAndEveryWayOfLettingGoStopsIt_data()
    {
        QTest::addColumn<QString>("how");
        // Each row is one way the press can end without a release over the pressed button, apart
        // from the first row. A release of the mouse is not the only way a jog must stop.
        for (const char* how : {"release over the button", "release over -Jog", "release far off", "focus to an edit",
                                "another window activated", "window closed", "other drive chosen"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }

    void holdingAJogMovesAndEveryWayOfLettingGoStopsIt()
    {
        QFETCH(QString, how);
        ServoOn(kServoSlave);
        // Parameter 6 gives the jog a known, nonzero speed, so 300 ms of simulated time surely
        // shows velocity above 0.
        SetSimRam(kServoSlave, 6, kJogSpeed);
        VERIFY_EMPTY(OpenActive(kServoSlave));
        auto* plus = Child<CJogButton>("btnJogPlus");
        auto* minus = Child<CJogButton>("btnJogMinus");

        QTest::mousePress(plus, Qt::LeftButton);
        QVERIFY(plus->IsJogging());
        Advance(300);
        QVERIFY(SimStatus(kServoSlave).velocity > 0);
        // While it runs only the jog buttons, STOP and E-STOP! stay.
        QTRY_COMPARE(View()->ShownMotionState(), MotionState::Jogging);
        // Move, position and enable buttons are off during the jog. The jog buttons themselves
        // must stay enabled so the press can go on.
        for (const char* name : {"btnAbsMove", "btnDecMove", "btnLimitPlus", "btnOrigin", "btnClearPosition",
                                 "btnEnable", "btnAlarmReset"})
            QVERIFY2(!Button(name)->isEnabled(), name);
        QVERIFY(plus->isEnabled());
        QVERIFY(minus->isEnabled());
        QVERIFY(plus->IsJogging());

        // Declared outside the branches so the activated window stays alive, and active, until the
        // motor has been checked.
        QWidget elsewhere;
        if (how == QLatin1String("release over the button")) {
            QTest::mouseRelease(plus, Qt::LeftButton);
        } else if (how == QLatin1String("release over -Jog")) {
            // The release goes to the pressed +Jog button, which holds the mouse, at the point
            // where -Jog's centre lies in +Jog's coordinates. The pointer thus lets go over the
            // other jog button.
            QTest::mouseRelease(plus, Qt::LeftButton, {}, plus->mapFromGlobal(minus->mapToGlobal(minus->rect().center())));
        } else if (how == QLatin1String("release far off")) {
            // A point far outside the button: a release that a plain clicked signal would not
            // report.
            QTest::mouseRelease(plus, Qt::LeftButton, {}, QPoint(-400, -300));
        } else if (how == QLatin1String("focus to an edit")) {
            // Focus moves to an edit while the button is still held down, with no release at all.
            Edit("editCmdPos")->setFocus(Qt::MouseFocusReason);
        } else if (how == QLatin1String("another window activated")) {
            elsewhere.show();
            elsewhere.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        } else if (how == QLatin1String("window closed")) {
            frame->Window(WindowKind::Motion)->close();
            QTRY_VERIFY(frame->Window(WindowKind::Motion) == nullptr);
        } else {
            // Choosing the other drive swaps the window's drive. The drive that was jogging must
            // still stop.
            View()->findChild<CSlaveSelector*>()->ChooseSlave(kOtherServo);
            QVERIFY(Shows(kOtherServo));
        }
        // Whatever the row did, the simulated motor must come to rest once time moves on.
        QVERIFY(StopsMoving(kServoSlave));
        // After "window closed" there is no view, so only the motor check applies to that row.
        if (CViewMotion* view = View()) {
            QVERIFY(!plus->IsJogging());
            QTRY_COMPARE(view->ShownMotionState(), MotionState::Idle);
            QVERIFY(Button("btnAbsMove")->isEnabled());
        }
    }

    void afterAJogTheFocusIsBackOnTheJogButton()
    {
        ServoOn(kServoSlave);
        SetSimRam(kServoSlave, 6, kJogSpeed);
        VERIFY_EMPTY(OpenActive(kServoSlave));
        auto* plus = Child<CJogButton>("btnJogPlus");
        QTest::mousePress(plus, Qt::LeftButton);
        Advance(300);
        QVERIFY(SimStatus(kServoSlave).velocity > 0);
        QTest::mouseRelease(plus, Qt::LeftButton);
        QVERIFY(StopsMoving(kServoSlave));
        QTRY_COMPARE(View()->ShownMotionState(), MotionState::Idle);
        // Focus goes back to the jog button after the jog, not to an edit that a later key could
        // change.
        QTRY_VERIFY(plus->hasFocus());
        // The next key reaches no edit: nothing is written.
        Port()->StopWorker();
        const unsigned requests = line->Counts().requests;
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(line->Counts().requests, requests);
        Port()->StartWorker();
    }

    // Esc in the window stops its drive; in a changed edit the first Esc only
    // puts the drive's value back.
    void escStopsTheMovingDriveAfterAnEditsOwnEsc()
    {
        ServoOn(kServoSlave);
        VERIFY_EMPTY(OpenActive(kServoSlave));
        // The drive is set moving through the drive interface, not through the window's buttons.
        QVERIFY(Drive(kServoSlave)->MoveVelocity(kJogSpeed, 1));
        Advance(300);
        QVERIFY(SimStatus(kServoSlave).velocity > 0);
        CValueEdit* accel = Edit("editAccelTime");
        const QString shown = accel->text();
        accel->setFocus();
        // Typing makes the edit's text differ from the drive's value, so the next Esc belongs to
        // the edit.
        QTest::keyClicks(accel, QStringLiteral("9"));
        QTest::keyClick(accel, Qt::Key_Escape);
        // The first Esc only restores the drive's value to the edit; the motor is still running
        // afterwards.
        QCOMPARE(accel->text(), shown);
        Advance(300);
        QVERIFY(SimStatus(kServoSlave).velocity > 0);
        // A second Esc, with the edit unchanged, stops the drive. The typed digit was never
        // written, so parameter 3 still equals the text shown before.
        QTest::keyClick(accel, Qt::Key_Escape);
        QVERIFY(StopsMoving(kServoSlave));
        QCOMPARE(SimRam(kServoSlave, 3), shown.toInt());
    }

    void stopAllStopsEveryDriveOfTheLineAndEndsAHeldJog()
    {
        ServoOn(kServoSlave);
        ServoOn(kOtherServo);
        SetSimRam(kServoSlave, 6, kJogSpeed);
        VERIFY_EMPTY(OpenActive(kServoSlave));
        auto* plus = Child<CJogButton>("btnJogPlus");
        QTest::mousePress(plus, Qt::LeftButton);
        QVERIFY(plus->IsJogging());
        // The second drive moves without a window of its own; stop-all must reach it anyway. With
        // direction 0 only a nonzero velocity is checked for it.
        QVERIFY(Drive(kOtherServo)->MoveVelocity(kJogSpeed, 0));
        Advance(300);
        QVERIFY(SimStatus(kServoSlave).velocity > 0);
        QVERIFY(SimStatus(kOtherServo).velocity != 0);
        QAction* stopAll = frame->findChild<QAction*>(QStringLiteral("actStopAll"));
        QVERIFY(stopAll && stopAll->isEnabled());
        QCOMPARE(stopAll->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Escape));
        // Shift+Esc is sent to an edit, yet it triggers the frame's stop-all action. The held jog
        // ends at once, before any simulated time passes.
        QTest::keyClick(Edit("editAccelTime"), Qt::Key_Escape, Qt::ShiftModifier);
        QVERIFY(!plus->IsJogging());
        QVERIFY(StopsMoving(kServoSlave));
        QVERIFY(StopsMoving(kOtherServo));
    }

    void theStatusWordLightsItsLampsAndTheEnableButtonNamesItsAction_data()
    {
        QTest::addColumn<int>("slave");
        QTest::addColumn<uint>("word");
        QTest::addColumn<QStringList>("litLabels");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("energised"); // the picture's motor
        // Bit 0 and bit 20 set. For the SERVO variant these lamps are labelled "Error All" and
        // "Servo On", and with Servo On set the button offers SERVO OFF.
        QTest::newRow("SERVO, bits 0 and 20") << int(kServoSlave) << 0x00100001u
                                              << QStringList{"Error All", "Servo On"} << "SERVO OFF" << true;
        // Every bit set. The label list is empty, so only the lamps and the button are checked,
        // not their labels.
        QTest::newRow("SERVO, all bits") << int(kServoSlave) << 0xFFFFFFFFu << QStringList{} << "SERVO OFF" << true;
        // 0xA8000000 sets bits 27, 29 and 31, whose labels come out in that order. The servo bit
        // is clear, so the button offers SERVO ON and the picture's motor is not energised.
        QTest::newRow("SERVO, accelerating") << int(kServoSlave) << 0xA8000000u
                                             << QStringList{"Motioning", "Motion Accel", "Motion Constant"}
                                             << "SERVO ON" << false;
        QTest::newRow("Relaxis, bits 0 and 20") << int(kRelaxisSlave) << 0x00100001u
                                                << QStringList{"Err Servo Alarm", "Servo On"} << "SERVO OFF" << true;
        QTest::newRow("STEP, alarm reset") << int(kStepSlave) << 0x00200000u << QStringList{"Alarm Reset"}
                                           << "STEP ON" << false;
        QTest::newRow("STEP, step alarm") << int(kStepSlave) << 0x00000080u << QStringList{"Err Step Alarm"}
                                          << "STEP ON" << false;
        // On the STEP variant bit 20 is "Reserved". The rows show the STEP button follows bit 21,
        // Alarm Reset: clear gives STEP OFF with an energised motor, set gives STEP ON.
        QTest::newRow("STEP, bit 20 means nothing") << int(kStepSlave) << 0x00100000u << QStringList{"Reserved"}
                                                    << "STEP OFF" << true;
    }

    void theStatusWordLightsItsLampsAndTheEnableButtonNamesItsAction()
    {
        QFETCH(int, slave);
        QFETCH(uint, word);
        QFETCH(QStringList, litLabels);
        QFETCH(QString, button);
        QFETCH(bool, energised);
        const auto s = static_cast<std::uint8_t>(slave);
        VERIFY_EMPTY(OpenActive(s));
        CViewMotion* view = View();
        // The worker keeps off the cache, which then holds this word alone.
        Port()->StopWorker();
        line->WithDrive(s, [&](sim::CSimDrive& d) { d.ShowAxisWord(word); });
        // RequestFullStatus returns 0 when it succeeds. The forced word is then withdrawn again,
        // so the simulated drive goes back to reporting its real state.
        QCOMPARE(Drive(s)->RequestFullStatus(), std::uint8_t{0});
        line->WithDrive(s, [](sim::CSimDrive& d) { d.ShowAxisWord(std::nullopt); });
        QTRY_COMPARE(ReadOut("readStatusValue"), Hex(word));
        QStringList lit;
        // Each of the 32 lamps must be lit exactly when its bit is set in the word. The bit number
        // is the failure text.
        for (unsigned bit = 0; bit < 32; ++bit) {
            QVERIFY2(view->Lamp(bit)->IsLit() == bool(word & (1u << bit)), qPrintable(QString::number(bit)));
            if (view->Lamp(bit)->IsLit())
                lit << view->LampLabel(bit)->text();
        }
        if (!litLabels.isEmpty())
            QCOMPARE(lit, litLabels);
        QCOMPARE(Button("btnEnable")->text(), button);
        const bool step = view->Variant().kind == DriveKind::Step;
        // The enable picture is compared pixel by pixel with EnablePixmap for the variant's drive
        // kind and the row's energised state.
        QCOMPARE(Child<QLabel>("pictureEnable")->pixmap().toImage(), EnablePixmap(step, energised).toImage());
        Port()->StartWorker();
    }

    void theEnableButtonSwitchesTheDriveAndTellsTheOtherWindows_data()
    {
        QTest::addColumn<int>("slave");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // The axis bit the first press must set on the drive. For STEP this is Alarm Reset, not
        // Servo On.
        QTest::addColumn<uint>("bit"); // set on the drive after the first press
        QTest::newRow("SERVO") << int(kServoSlave) << "SERVO ON" << "SERVO OFF" << uint(sim::axis::ServoOn);
        QTest::newRow("Relaxis") << int(kRelaxisSlave) << "SERVO ON" << "SERVO OFF" << uint(sim::axis::ServoOn);
        QTest::newRow("STEP") << int(kStepSlave) << "STEP OFF" << "STEP ON" << uint(sim::axis::AlarmReset);
    }

    void theEnableButtonSwitchesTheDriveAndTellsTheOtherWindows()
    {
        QFETCH(int, slave);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(uint, bit);
        const auto s = static_cast<std::uint8_t>(slave);
        // An I/O monitor window is opened for the same slave first; with the probe registered,
        // that window records the servo-state notifications.
        frame->OnNotification(kNotifyWindowIOMonitor, 1, MakePortSlave(kCom, s));
        VERIFY_EMPTY(OpenActive(s));
        QPushButton* enable = Button("btnEnable");
        QCOMPARE(enable->text(), first);

        QTest::mouseClick(enable, Qt::LeftButton);
        // The drive's bit is checked right after the click, without waiting, and the button text
        // then follows the new state.
        QVERIFY(SimStatus(s).axis & bit);
        QTRY_COMPARE(enable->text(), second);
        // One press gives exactly one notification, for this slave. A second press adds exactly
        // one more.
        QTRY_COMPARE(CServoStateProbe::s_slaves, QList<int>{slave});

        QTest::mouseClick(enable, Qt::LeftButton);
        QVERIFY(!(SimStatus(s).axis & bit));
        QTRY_COMPARE(enable->text(), first);
        QTRY_COMPARE(CServoStateProbe::s_slaves, (QList<int>{slave, slave}));
    }

    void alarmResetClearsTheDrivesAlarm_data()
    {
        QTest::addColumn<int>("slave");
        QTest::addColumn<uint>("errorBit");
        QTest::addColumn<unsigned>("errorLamp");
        // The SERVO overload error shows on lamp 11; the STEP step alarm is bit 7 and shows on
        // lamp 7.
        QTest::newRow("SERVO over load") << int(kServoSlave) << uint(sim::axis::ErrOverload) << 11u;
        QTest::newRow("STEP step alarm") << int(kStepSlave) << (1u << 7) << 7u;
    }

    void alarmResetClearsTheDrivesAlarm()
    {
        QFETCH(int, slave);
        QFETCH(uint, errorBit);
        QFETCH(unsigned, errorLamp);
        const auto s = static_cast<std::uint8_t>(slave);
        VERIFY_EMPTY(OpenActive(s));
        CViewMotion* view = View();
        line->WithDrive(s, [&](sim::CSimDrive& d) { d.RaiseAlarm(errorBit); });
        // After the alarm is raised, lamp 0 lights as well as the error's own lamp, in both rows.
        QTRY_VERIFY(view->Lamp(0)->IsLit());
        QVERIFY(view->Lamp(errorLamp)->IsLit());

        QTest::mouseClick(Button("btnAlarmReset"), Qt::LeftButton);
        // Alarm reset clears the error bit, ErrorAll and the Alarm Reset bit, all before the click
        // returns.
        QCOMPARE(SimStatus(s).axis & (errorBit | sim::axis::ErrorAll | sim::axis::AlarmReset), 0u);
        QTRY_VERIFY(!view->Lamp(0)->IsLit());
        QVERIFY(!view->Lamp(errorLamp)->IsLit());
        // After the reset the button offers the variant's off-state action: STEP OFF for a step
        // drive, SERVO ON for the others.
        QCOMPARE(Button("btnEnable")->text(), view->Variant().kind == DriveKind::Step ? QStringLiteral("STEP OFF")
                                                                                      : QStringLiteral("SERVO ON"));
    }

    void eachMoveButtonMovesTheDriveItsWay_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("runFirst");  // a jog under way when pressed
        QTest::addColumn<double>("passMs");  // simulated time after the press
        // Every row starts from command position 700. INC Move with a distance of 1000 ends at 700
        // + 1000 = 1700, and DEC Move at 700 − 1000 = −300.
        QTest::addColumn<int>("position");   // command position then (from 700); INT_MIN: any
        QTest::addColumn<int>("direction");  // sign of the velocity then; 2: any
        QTest::addColumn<uint>("bits");      // axis bits set then
        // INT_MIN marks "any position"; it is not a position a row expects.
        constexpr int any = std::numeric_limits<int>::min();
        QTest::newRow("INC Move") << "btnIncMove" << false << 3000.0 << 1700 << 0 << 0u;
        QTest::newRow("DEC Move") << "btnDecMove" << false << 3000.0 << -300 << 0 << 0u;
        QTest::newRow("-Limit") << "btnLimitMinus" << false << 300.0 << any << -1 << uint(sim::axis::Motioning);
        QTest::newRow("+Limit") << "btnLimitPlus" << false << 300.0 << any << 1 << uint(sim::axis::Motioning);
        QTest::newRow("Origin") << "btnOrigin" << false << 10.0 << any << 2 << uint(sim::axis::OrgReturning);
        // STOP and E-STOP rows start with a jog under way. E-STOP must show EmgStop with no
        // simulated time passing at all.
        QTest::newRow("STOP") << "btnStop" << true << 3000.0 << any << 0 << 0u;
        QTest::newRow("E-STOP!") << "btnEStop" << true << 0.0 << any << 0 << uint(sim::axis::EmgStop);
        QTest::newRow("Clear Position") << "btnClearPosition" << false << 0.0 << 0 << 0 << 0u;
    }

    void eachMoveButtonMovesTheDriveItsWay()
    {
        QFETCH(QString, button);
        QFETCH(bool, runFirst);
        QFETCH(double, passMs);
        QFETCH(int, position);
        QFETCH(int, direction);
        QFETCH(uint, bits);
        ServoOn(kServoSlave);
        SetSimRam(kServoSlave, 6, kJogSpeed);
        line->WithDrive(kServoSlave, [](sim::CSimDrive& d) { d.SetCommandPos(700); });
        if (runFirst) {
            // The drive starts moving before the window opens, so the window first shows a drive
            // already in motion.
            line->WithDrive(kServoSlave, [](sim::CSimDrive& d) { d.MoveVelocity(kJogSpeed, true); });
            Advance(300);
            QVERIFY(SimStatus(kServoSlave).velocity > 0);
        }
        VERIFY_EMPTY(OpenActive(kServoSlave));
        // No Return follows; the INC and DEC rows still expect the distance of 1000 entered here.
        Enter(Edit("editCmdPos"), QStringLiteral("1000"));
        Enter(Edit("editMoveSpeed"), QStringLiteral("20000"));
        QPushButton* b = Button(qPrintable(button));
        // Buttons that only work on a drive at rest wait for it to show so.
        QTRY_VERIFY(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
        Advance(passMs);
        const auto s = SimStatus(kServoSlave);
        if (position != std::numeric_limits<int>::min())
            QCOMPARE(s.commandPos, position);
        if (direction != 2)
            QCOMPARE((s.velocity > 0) - (s.velocity < 0), direction);
        // Every bit the row lists must be set; other bits may be set too.
        QCOMPARE(s.axis & bits, bits);
    }

    void everyVariantNamesItsLampsAndMethodsAsItsModel()
    {
        for (const XViewVariant& v : ViewVariants()) {
            const QString name = QString::fromLatin1(v.motionView);
            // Each variant is built on its own, with no drive and no frame, so only what the
            // variant itself defines is checked.
            CViewMotion view(v);
            QCOMPARE(view.ViewClass(), name);
            // All 32 lamp labels come from GetAxisStatusName for the variant's drive kind.
            for (unsigned bit = 0; bit < 32; ++bit)
                QCOMPARE(view.LampLabel(bit)->text(), QString::fromLatin1(GetAxisStatusName(v.kind, bit)));
            auto* combo = view.findChild<QComboBox*>(QStringLiteral("comboMethod"));
            QStringList methods;
            for (int i = 0; const char* text = FindParameterValueText(v.modelCode, 20, i); ++i)
                methods << QString::fromLatin1(text);
            QCOMPARE(combo->count(), methods.size());
            for (int i = 0; i < combo->count(); ++i)
                QCOMPARE(combo->itemText(i), methods[i]);
            QCOMPARE(view.findChild<QPushButton*>(QStringLiteral("btnEnable"))->text(),
                     v.kind == DriveKind::Step ? QStringLiteral("STEP OFF") : QStringLiteral("SERVO ON"));
            // No drive yet: no value is shown as if read.
            QCOMPARE(view.findChild<CReadOut*>(QStringLiteral("readStatusValue"))->text(), QString());
        }
    }

    void reservedLampsStayDisabledAndAnotherModelBringsItsVariant()
    {
        VERIFY_EMPTY(OpenActive(kRelaxisSlave));
        // A lamp and its label are disabled exactly when the label reads "Reserved".
        auto reservedOff = [this] {
            CViewMotion* view = View();
            for (unsigned bit = 0; bit < 32; ++bit) {
                const bool reserved = view->LampLabel(bit)->text() == QLatin1String("Reserved");
                QCOMPARE(view->LampLabel(bit)->isEnabled(), !reserved);
                QCOMPARE(view->Lamp(bit)->isEnabled(), !reserved);
            }
        };
        QCOMPARE(View()->ViewClass(), QStringLiteral("CViewMotion3"));
        reservedOff();
        // Choosing a drive of another model swaps the variant inside the same window: CViewMotion3
        // for model 10 gives way to CViewMotion2 for model 20.
        View()->findChild<CSlaveSelector*>()->ChooseSlave(kStepSlave);
        QVERIFY(Shows(kStepSlave));
        QCOMPARE(View()->ViewClass(), QStringLiteral("CViewMotion2"));
        QCOMPARE(Button("btnEnable")->text(), QStringLiteral("STEP OFF"));
        reservedOff();
        // The window is now counted on the step drive only; the Relaxis drive no longer has it
        // attached.
        QVERIFY(Drive(kStepSlave)->GetAttachedWindowCount(DriveWindow::Motion) == 1);
        QVERIFY(Drive(kRelaxisSlave)->GetAttachedWindowCount(DriveWindow::Motion) == 0);
    }
};

// QTEST_MAIN supplies main. It makes the application object and runs the private slots, with init
// and cleanup around each test.
QTEST_MAIN(MotionTest)
#include "motion_test.moc"
