// The repeat test window over a simulated line: the cycle as the drive moves
// it, the dwell, the count, the stops, the refusals, two windows at once, and
// the test's thread, which never outlives its window or its drive.
#include "app/shell/ChildFrame.h"
#include "app/shell/MainFrame.h"
#include "app/views/repeat/ViewRepeat.h"
#include "app/widgets/ReadOut.h"
#include "app/widgets/SlaveSelector.h"
#include "app/widgets/ValueEdit.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "models/BoardStepKind.h"
#include "models/SequenceWorker.h"
#include "protocol/DriveNumbers.h"
#include "sim/SimLine.h"
#include "support/PtyLine.h"
#include "support/qt/ModalBoxes.h"
#include "support/qt/SimRig.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <mutex>
#include <vector>

using namespace tavo;

namespace {

// The port number every test uses; the rig, MakePortSlave and the main frame's notifications all
// address drives through it, so they must agree for a window to find its drive.
constexpr unsigned kCom = 49;
// The model codes for the two kinds of drive tested; only servoOffOrAlarmResetRefusesTheStart uses
// kStep, where it selects the branch that turns the alarm reset on through CBoardStepKind.
constexpr std::uint8_t kServo = modelcode::ServoVimaQAll;
constexpr std::uint8_t kStep = modelcode::StepVimaQ;

// One drive to put on the simulated line; Start copies each into a CSimRig::XDrive in the order
// given, and servoOn false is what makes the window refuse to start.
struct XDriveSpec {
    std::uint8_t slave;
    std::uint8_t model;
    bool servoOn;
};

// One motion of the simulated drive, on its own clock.
struct XMotion {
    // Times on the drive's clock, in seconds as aDwellFollowsEachMoveWithinTheCycles reads them;
    // the next motion's start minus this end is the dwell between them.
    double start;
    double end;
    // The absolute position the motion heads for; the tests compare the sequence of these against
    // the positions typed into the window.
    std::int32_t target;
};

// Writes down every motion a simulated drive starts, from the drive's own
// start hook, so that it sees each one however busy the window's thread is.
class CMotionLog {
public:
    // The hook is set through WithDrive and runs on the simulator's side, not on the test's
    // thread, which is why every access to m_motions takes the mutex; the lambda captures this, so
    // the log must not move while the hook is set.
    CMotionLog(sim::CSimLine& line, std::uint8_t slave) : m_line(line), m_slave(slave)
    {
        m_line.WithDrive(m_slave, [this](sim::CSimDrive& d) {
            d.SetOnMotionStart([this](const sim::CSimAxis::MotionStart& m) {
                std::lock_guard lock(m_mutex);
                m_motions.push_back({m.start, m.end, m.target});
            });
        });
    }
    ~CMotionLog()
    {
        // Clearing the hook is what lets the log be a local: without it the drive would keep
        // calling into a destroyed log after the test body returns.
        m_line.WithDrive(m_slave, [](sim::CSimDrive& d) { d.SetOnMotionStart({}); });
    }
    // Returns a copy taken under the lock, so the caller can iterate while the drive goes on
    // appending.
    std::vector<XMotion> Motions()
    {
        std::lock_guard lock(m_mutex);
        return m_motions;
    }
    // Targets in the order the motions started; for example, two cycles between 10000 and 0 give
    // {10000, 0, 10000, 0}.
    std::vector<std::int32_t> Targets()
    {
        std::vector<std::int32_t> targets;
        for (const XMotion& m : Motions())
            targets.push_back(m.target);
        return targets;
    }

private:
    sim::CSimLine& m_line;
    std::uint8_t m_slave;
    // Guards m_motions between the drive's hook and the test thread's Motions calls.
    std::mutex m_mutex;
    std::vector<XMotion> m_motions;
};

// The main window for the tests without one: a command that timed out on a
// busy machine is tried again, as a user would; nothing else is answered.
class CRetryingLink : public CMainWindowLink {
public:
    // Text and notifications go nowhere: only command errors need an answer for the tests to go
    // on.
    void SendText(const std::string&) override {}
    void SendNotification(std::uint32_t, std::uintptr_t, std::uintptr_t) override {}
    void PostNotification(std::uint32_t, std::uintptr_t, std::uintptr_t) override {}
    CommandErrorAnswer AskCommandError(const XCommandErrorBox& box) override
    {
        // Only a box that offers Retry and Cancel is retried; any other set of buttons is given
        // up, so a failed command that cannot be retried ends the step instead of blocking the
        // test.
        return box.buttons == ErrorBoxButtons::RetryCancel ? CommandErrorAnswer::Retry : CommandErrorAnswer::GiveUp;
    }
};

// Retries in the main window's error boxes while it lives.
struct XRetryBoxes {
    // Clicks Retry where the box has one, otherwise closes it with Ok, so no error box opened by
    // the main window blocks the test's event loop.
    XRetryBoxes()
    {
        boxes.m_onBox = [](QMessageBox& box) {
            if (QAbstractButton* retry = box.button(QMessageBox::Retry))
                retry->click();
            else
                box.done(QMessageBox::Ok);
        };
    }
    // The answerer works only while this member lives; tests declare XRetryBoxes before CMainFrame
    // so that it is destroyed after the frame.
    test::CBoxAnswerer boxes;
};

} // namespace

// Each slot builds its own drives with Start, and cleanup disconnects and stops them again;
// initTestCase prepares the rig once for all slots.
class RepeatTest : public QObject {
    Q_OBJECT

    test::CSimRig rig{kCom};
    // Installed as the main window link in init for the tests that have no CMainFrame, so a
    // command that timed out is retried instead of ending the test.
    CRetryingLink retrying;

    CCommPort* Port() { return rig.Port(); }

    // Drives are added and given their ramps before Connect, so the master finds them already
    // configured; a failing QVERIFY in the WithDrive lambda returns only from that lambda.
    void Start(std::initializer_list<XDriveSpec> drives)
    {
        std::vector<test::CSimRig::XDrive> specs;
        for (const XDriveSpec& spec : drives)
            specs.push_back({spec.slave, spec.model, spec.servoOn});
        QVERIFY(rig.AddDrives(specs));
        for (const XDriveSpec& spec : drives) {
            // Short ramps: a move takes its distance over the speed.
            QVERIFY(rig.WithDrive(spec.slave, [](sim::CSimDrive& d) {
                QVERIFY(d.Params().Set(param::AccelTime, 5));
                QVERIFY(d.Params().Set(param::DecelTime, 5));
            }));
        }
        // Connect comes last: the port must find every drive already on the line.
        QVERIFY(rig.Connect());
    }

    // Both conditions are needed: a drive passing through the position in the middle of a move
    // would match on commandPos alone.
    bool StandsAt(std::uint8_t slave, std::int32_t position)
    {
        const auto s = rig.SimStatus(slave);
        return s.commandPos == position && (s.axis & sim::axis::Motioning) == 0;
    }

    // Looks the widget up by object name, so these helpers depend on the names the view gives its
    // widgets; a missing name gives null.
    static CValueEdit* Edit(CViewRepeat& view, const char* name)
    {
        return view.findChild<CValueEdit*>(QString::fromLatin1(name));
    }
    static QPushButton* Button(CViewRepeat& view, const char* name)
    {
        return view.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static QString ReadOut(CViewRepeat& view, const char* name)
    {
        return view.findChild<CReadOut*>(QString::fromLatin1(name))->text();
    }
    // Types over the edit's text as the user would.
    static void Type(CViewRepeat& view, const char* name, const QString& text)
    {
        // selectAll makes the typed keys replace the old text; the QCOMPARE then checks that the
        // edit accepted every character, and Return commits the value.
        CValueEdit* edit = Edit(view, name);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QCOMPARE(edit->text(), text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // The window on the slave, ready to start.
    std::unique_ptr<CViewRepeat> OpenView(std::uint8_t slave)
    {
        // Shown before OpenDrive; the wait ends only when the drive is attached and the Repeat
        // button is enabled, and nullptr after 20 s lets the caller's QVERIFY fail instead of
        // using a window that is not ready.
        auto view = std::make_unique<CViewRepeat>();
        view->show();
        view->OpenDrive(MakePortSlave(kCom, slave));
        if (!QTest::qWaitFor([&] { return view->Drive() && Button(*view, "btnRepeat")->isEnabled(); }, 20000))
            return nullptr;
        return view;
    }
    // Presses "Repeat" once the window knows the servo is on, and waits
    // until the test runs. No message may come.
    static bool StartRepeat(CViewRepeat& view)
    {
        // Waits on the window's own copy of the axis status: clicking before it shows the servo on
        // would bring up the SERVO OFF refusal instead of starting.
        if (!QTest::qWaitFor([&] { return (view.Drive()->GetAxisStatus() & kAxisServoOn) != 0; }, 10000))
            return false;
        // The answerer covers both the click and the wait, so a box that appears while the test
        // starts is recorded, warned about and turns the result false.
        test::CBoxAnswerer boxes;
        QTest::mouseClick(Button(view, "btnRepeat"), Qt::LeftButton);
        // The worker's running flag is read atomically from the GUI thread while the worker's
        // thread sets it.
        const bool running = QTest::qWaitFor([&] { return view.Worker().running.load(); }, 10000);
        if (!boxes.m_texts.isEmpty())
            qWarning("unexpected message: %s", qPrintable(boxes.m_texts.join(u'|')));
        return running && boxes.m_texts.isEmpty();
    }
    // The test has ended and the window has noticed.
    static bool Ended(CViewRepeat& view, int timeoutMs = 30000)
    {
        // Three conditions: no worker left, the button unchecked, and the button enabled again;
        // the last shows the window has finished its own end handling, since it disables the
        // button while the thread winds down.
        return QTest::qWaitFor(
            [&] {
                return !view.Worker().Exists() && !Button(view, "btnRepeat")->isChecked() &&
                       Button(view, "btnRepeat")->isEnabled();
            },
            timeoutMs);
    }

private slots:
    // Prepared once for the whole run; each test then adds its own drives.
    void initTestCase() { QVERIFY(rig.Prepare()); }

    // Set before each test because cleanup clears it.
    void init() { SetMainWindowLink(&retrying); }

    void cleanup()
    {
        // Disconnecting always takes the port at index 0 again until none is left, so it works for
        // any number of ports; the link is cleared only after the rig has stopped, and LiveCount 0
        // checks that no worker thread outlived its test.
        while (CCommPort* port = rig.master.GetPortAt(0))
            rig.master.Disconnect(port->GetPortNo());
        rig.Stop();
        SetMainWindowLink(nullptr);
        QCOMPARE(CSequenceWorker::LiveCount(), 0);
    }

    void defaultSettingsCycleUntilReleasedAndStopAtPosition1()
    {
        Start({{3, kServo, true}});
        auto view = OpenView(3);
        QVERIFY(view);
        QStringList shown;
        for (const char* name :
             {"editPosition1", "editPosition2", "editPosition3", "editMoveSpeed", "editDelayTime", "editRepeat"})
            shown << Edit(*view, name)->text();
        // The settings a new window starts with: positions 0, 10000 and 20000, speed 10000, no
        // dwell, and a repeat count of 0, which cycles until the button is released.
        QCOMPARE(shown, (QStringList{"0", "10000", "20000", "10000", "0", "0"}));
        QVERIFY(!view->findChild<QCheckBox*>(QStringLiteral("checkPosition3"))->isChecked());
        QVERIFY(!Edit(*view, "editPosition3")->isEnabled());
        QVERIFY(!Button(*view, "btnMovePos3")->isEnabled());
        QVERIFY(view->findChild<QCheckBox*>(QStringLiteral("checkInposition"))->isVisibleTo(view.get()));
        // One Repeat window is attached to the drive object; the later tests count two once a
        // second window opens on the same drive.
        QCOMPARE(view->Drive()->GetAttachedWindowCount(DriveWindow::Repeat), 1u);

        // Created before the start so that the first motion is logged.
        CMotionLog log(*rig.line, 3);
        QVERIFY(StartRepeat(*view));
        // Exactly one worker thread per running window.
        QCOMPARE(CSequenceWorker::LiveCount(), 1);
        // Repeating: the slave stays, single moves and "Clear Status" wait.
        QTRY_COMPARE(view->AppliedControlCode(), int(CViewRepeat::CodeRepeating));
        QVERIFY(!view->findChild<CSlaveSelector*>()->Edit()->isEnabled());
        QVERIFY(!Button(*view, "btnMovePos1")->isEnabled());
        QVERIFY(!Button(*view, "btnClearStatus")->isEnabled());
        QVERIFY(Button(*view, "btnRepeat")->isEnabled());
        // Up to 20 s for two completed cycles at the default speed.
        QTRY_COMPARE_WITH_TIMEOUT(ReadOut(*view, "readRepeatCount"), QStringLiteral("2"), 20000);
        QVERIFY(ReadOut(*view, "readCycleTime").toInt() > 0);

        // Released: the cycle under way ends at position 1, then the window
        // gives the button back.
        QTest::mouseClick(Button(*view, "btnRepeat"), Qt::LeftButton);
        // Disabled at once on release and enabled again only after the worker has ended, which
        // Ended waits for.
        QVERIFY(!Button(*view, "btnRepeat")->isEnabled());
        QVERIFY(Ended(*view));
        // Position 1 is 0 by default, so a released test ends standing at 0.
        QVERIFY(StandsAt(3, 0));
        const std::vector<std::int32_t> targets = log.Targets();
        // An even count: each cycle is one move to position 2 and one back to position 1, so the
        // targets alternate 10000, 0, starting with 10000.
        QVERIFY(targets.size() >= 4);
        QCOMPARE(targets.size() % 2, std::size_t(0));
        for (std::size_t k = 0; k < targets.size(); ++k)
            QCOMPARE(targets[k], k % 2 == 0 ? 10000 : 0);
        // The count shown equals the completed cycles, half the motions logged.
        QCOMPARE(ReadOut(*view, "readRepeatCount"), QString::number(targets.size() / 2));
        QCOMPARE(view->AppliedControlCode(), int(CViewRepeat::CodeIdle));
        QVERIFY(view->findChild<CSlaveSelector*>()->Edit()->isEnabled());
        QVERIFY(Button(*view, "btnMovePos1")->isEnabled());
        // The multi-position state the test set on the drive is cleared once it ends.
        QVERIFY(!view->Drive()->IsMultiPosActive());
    }

    void positionThreeTickedAndCountedCycles_data()
    {
        QTest::addColumn<bool>("third");
        QTest::addColumn<QString>("repeat");
        // The expected motion targets in order; the drive starts at 1500, so the first is always
        // position 1.
        QTest::addColumn<QList<int>>("targets");
        // The drive starts at 1500: it goes to position 1 first.
        QTest::newRow("two positions, three cycles")
            << false << "3" << QList<int>{200, 3000, 200, 3000, 200, 3000, 200};
        // With position 3 ticked one cycle goes 1 to 2 to 3 and back to 1: 200, 3000, -2500, 200.
        QTest::newRow("position 3 ticked, one cycle") << true << "1" << QList<int>{200, 3000, -2500, 200};
    }
    void positionThreeTickedAndCountedCycles()
    {
        QFETCH(bool, third);
        QFETCH(QString, repeat);
        QFETCH(QList<int>, targets);
        Start({{3, kServo, true}});
        // Set before the window opens; the QTRY then waits until the window's drive object has
        // read 1500, so the start sees the drive away from position 1.
        rig.WithDrive(3, [](sim::CSimDrive& d) { d.SetCommandPos(1500); });
        auto view = OpenView(3);
        QVERIFY(view);
        QTRY_COMPARE(view->Drive()->GetCommandPos(), 1500);
        Type(*view, "editPosition1", "200");
        Type(*view, "editPosition2", "3000");
        Type(*view, "editMoveSpeed", "20000");
        Type(*view, "editRepeat", repeat);
        // Ticking position 3 is what enables its edit and its move button; unticked, both stay
        // disabled, as the first test checks.
        auto* box = view->findChild<QCheckBox*>(QStringLiteral("checkPosition3"));
        if (third) {
            QTest::mouseClick(box, Qt::LeftButton);
            QVERIFY(Edit(*view, "editPosition3")->isEnabled());
            QVERIFY(Button(*view, "btnMovePos3")->isEnabled());
            Type(*view, "editPosition3", "-2500");
        }
        CMotionLog log(*rig.line, 3);
        QVERIFY(StartRepeat(*view));
        // Ends by itself, the button released by the window.
        QVERIFY(Ended(*view));
        // The worker's cycle counter stops at the repeat count typed, and the read-out shows the
        // same number.
        QCOMPARE(view->Worker().cycle.load(), repeat.toUInt());
        QCOMPARE(ReadOut(*view, "readRepeatCount"), repeat);
        // A counted test ends at position 1, here 200.
        QVERIFY(StandsAt(3, 200));
        QList<int> seen;
        for (std::int32_t t : log.Targets())
            seen << t;
        QCOMPARE(seen, targets);
        // Kept in the drive object for the next window.
        const XRepeatSettings& s = view->Drive()->GetRepeatSettings();
        QCOMPARE(s.position1, 200);
        QCOMPARE(s.position2, 3000);
        QCOMPARE(s.usePosition3, third ? 1 : 0);
        QCOMPARE(s.repeatCount, repeat.toInt());
        auto again = OpenView(3);
        QVERIFY(again);
        QCOMPARE(Edit(*again, "editPosition2")->text(), QStringLiteral("3000"));
        QCOMPARE(again->findChild<QCheckBox*>(QStringLiteral("checkPosition3"))->isChecked(), third);
        // Both windows stay attached to the one drive object.
        QCOMPARE(view->Drive()->GetAttachedWindowCount(DriveWindow::Repeat), 2u);
    }

    void aDwellFollowsEachMoveWithinTheCycles()
    {
        // Measured on the drive's clock: from the end of one motion to the
        // start of the next (1 ms for the clocks). Only the dwells' lower bound is checked; the
        // other gaps are written out.
        Start({{3, kServo, true}});
        // Position 1 is left at its default 0, so the cycle goes between 4000 and 0.
        auto view = OpenView(3);
        QVERIFY(view);
        Type(*view, "editPosition2", "4000");
        Type(*view, "editMoveSpeed", "20000");
        // A dwell of 500 is checked as at least 0.499 s between motions.
        Type(*view, "editDelayTime", "500");
        Type(*view, "editRepeat", "2");
        CMotionLog log(*rig.line, 3);
        QVERIFY(StartRepeat(*view));
        QVERIFY(Ended(*view));
        const std::vector<XMotion> motions = log.Motions();
        // Two cycles from 0 give 4000, 0, 4000, 0; the starting move to position 1 has no distance
        // and is not logged.
        QCOMPARE(motions.size(), std::size_t(4)); // 4000, 0, 4000, 0
        for (std::size_t k = 1; k < motions.size(); ++k) {
            // Each gap is the next start minus the previous end, both on the drive's clock, so a
            // busy GUI thread cannot shorten or stretch them.
            const double gap = motions[k].start - motions[k - 1].end;
            qInfo("gap before motion %zu: %.3f s", k, gap);
            QVERIFY2(gap >= 0.499,
                     qPrintable(QStringLiteral("motion %1 began %2 s after the one before").arg(k).arg(gap)));
        }
    }

    void stopAndEStopDuringADwellEndTheTestAtOnce_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<std::uint32_t>("axisBit");
        // Stop sets no axis bit, so 0 means no bit is checked afterwards.
        QTest::newRow("Stop") << "btnStop" << 0u;
        // E-Stop must leave the emergency-stop bit set in the simulated drive.
        QTest::newRow("E-Stop") << "btnEStop" << sim::axis::EmgStop;
    }
    void stopAndEStopDuringADwellEndTheTestAtOnce()
    {
        QFETCH(QString, button);
        QFETCH(std::uint32_t, axisBit);
        Start({{3, kServo, true}});
        // Starts away from position 1, so the test's first move, to 0, is a real motion.
        rig.WithDrive(3, [](sim::CSimDrive& d) { d.SetCommandPos(-1000); });
        auto view = OpenView(3);
        QVERIFY(view);
        QTRY_COMPARE(view->Drive()->GetCommandPos(), -1000);
        Type(*view, "editPosition2", "2500");
        Type(*view, "editMoveSpeed", "20000");
        Type(*view, "editDelayTime", "600000"); // far longer than the test may take
        QVERIFY(StartRepeat(*view));
        // The first move (to position 1) has no dwell after it: the drive goes on to position 2.
        QTRY_VERIFY_WITH_TIMEOUT(StandsAt(3, 2500), 20000);
        // The drive stands at 2500 in the middle of the dwell, and the worker is still running.
        QVERIFY(view->Worker().running);

        QTest::mouseClick(view->findChild<QPushButton*>(button), Qt::LeftButton);
        // The button is unchecked as soon as it is clicked, before the worker has ended.
        QVERIFY(!Button(*view, "btnRepeat")->isChecked());
        QVERIFY(Ended(*view, 10000));
        // Stopped during the first dwell, the test has counted one cycle.
        QCOMPARE(view->Worker().cycle.load(), 1u);
        // Unlike a release, Stop and E-Stop do not return the drive to position 1: it stays where
        // the dwell found it.
        QVERIFY(StandsAt(3, 2500));
        if (axisBit)
            QVERIFY(rig.SimStatus(3).axis & axisBit);
        QVERIFY(!view->Drive()->IsMultiPosActive());
    }

    void servoOffOrAlarmResetRefusesTheStart_data()
    {
        QTest::addColumn<std::uint8_t>("model");
        QTest::addColumn<QString>("text");
        // The texts must match the box exactly, double space included.
        QTest::newRow("SERVO, servo off")
            << kServo << "It's SERVO OFF status. This repeat function works when it's  SERVO ON.";
        QTest::newRow("STEP, alarm reset on")
            << kStep << "It's Alarm Reset status. This repeat function works when the Alarm Reset is off.";
    }
    void servoOffOrAlarmResetRefusesTheStart()
    {
        QFETCH(std::uint8_t, model);
        QFETCH(QString, text);
        // The servo starts off, which refuses the SERVO model; the STEP model is refused only once
        // its alarm reset is on.
        Start({{3, model, false}});
        auto view = OpenView(3);
        QVERIFY(view);
        CBoardInterface* drive = view->Drive();
        if (model == kStep) {
            // The STEP model hides the in-position checkbox that the first test finds visible.
            QVERIFY(!view->findChild<QCheckBox*>(QStringLiteral("checkInposition"))->isVisibleTo(view.get()));
            // The cast throws if the drive object is not a CBoardStepKind; it runs only on the
            // kStep row.
            QVERIFY(dynamic_cast<CBoardStepKind&>(*drive).StepAlarmReset(true));
            // Waits until the window's drive object has read the alarm reset bit, since the window
            // checks that status when Repeat is pressed.
            QTRY_VERIFY(drive->GetAxisStatus() & kAxisAlarmReset);
        }
        // Installed before the click so that the refusal box is recorded instead of blocking.
        test::CBoxAnswerer boxes;
        QTest::mouseClick(Button(*view, "btnRepeat"), Qt::LeftButton);
        QTRY_COMPARE(boxes.m_texts, QStringList{text});
        QCOMPARE(boxes.m_captions, QStringList{"Error"});
        QVERIFY(!Button(*view, "btnRepeat")->isChecked());
        QVERIFY(!view->Worker().Exists());
        QVERIFY(!drive->IsMultiPosActive());
        // No motion began: the drive still stands at 0.
        QVERIFY(StandsAt(3, 0));
    }

    void twoWindowsOnTwoDrivesRunIndependently()
    {
        // Two drives on one line, each with its own window and worker.
        Start({{1, kServo, true}, {2, kServo, true}});
        // editRepeat is left at 0, so this window cycles until released.
        auto endless = OpenView(1);
        auto counted = OpenView(2);
        QVERIFY(endless && counted);
        Type(*endless, "editPosition2", "3000");
        Type(*endless, "editMoveSpeed", "30000");
        Type(*counted, "editPosition2", "-2000");
        Type(*counted, "editMoveSpeed", "30000");
        Type(*counted, "editRepeat", "2");
        CMotionLog log1(*rig.line, 1);
        CMotionLog log2(*rig.line, 2);
        QVERIFY(StartRepeat(*endless));
        QVERIFY(StartRepeat(*counted));
        // Two workers run at once, one per window.
        QCOMPARE(CSequenceWorker::LiveCount(), 2);
        // The counted test ends while the endless one keeps running.
        QVERIFY(Ended(*counted));
        QVERIFY(endless->Worker().running);
        const std::uint32_t cycles = endless->Worker().cycle;
        // Its cycle count still grows after the other has ended, so ending one worker did not stop
        // the other.
        QTRY_VERIFY_WITH_TIMEOUT(endless->Worker().cycle > cycles, 20000);
        QTest::mouseClick(Button(*endless, "btnRepeat"), Qt::LeftButton);
        QVERIFY(Ended(*endless));
        QVERIFY(StandsAt(1, 0));
        QVERIFY(StandsAt(2, 0));
        for (std::int32_t t : log1.Targets())
            QVERIFY(t == 3000 || t == 0);
        // Exactly two cycles of the counted drive, with no targets of the other drive mixed in.
        QCOMPARE(log2.Targets(), (std::vector<std::int32_t>{-2000, 0, -2000, 0}));
        QCOMPARE(endless->Drive()->GetRepeatSettings().position2, 3000);
        // Each drive object keeps its own settings.
        QCOMPARE(counted->Drive()->GetRepeatSettings().position2, -2000);
    }

    void closingOrDisconnectingStopsTheWorkersFirst()
    {
        Start({{1, kServo, true}, {2, kServo, true}});
        // Declared before the frame, so it is destroyed after it and still answers any box the
        // frame's teardown raises.
        XRetryBoxes retries;
        CMainFrame frame;
        frame.StopStartupTimer();
        frame.show();
        auto openRunning = [&](std::uint8_t slave) -> QPointer<CViewRepeat> {
            // The notification opens a new Repeat window on the slave; the newest is the last in
            // RepeatWindows.
            frame.OnNotification(kNotifyWindowRepeat, 1, MakePortSlave(kCom, slave));
            CChildFrame* window = frame.RepeatWindows().back();
            // A QPointer, so that the checks below see null once the window deletes its view.
            QPointer<CViewRepeat> view = qobject_cast<CViewRepeat*>(window->View());
            if (!view || !QTest::qWaitFor([&] { return Button(*view, "btnRepeat")->isEnabled(); }, 20000))
                return nullptr;
            Type(*view, "editPosition2", "400000"); // a long move: the test is closed during it
            if (!StartRepeat(*view))
                return nullptr;
            return view;
        };

        // "Close" while repeating: the thread has ended once the window is closed.
        QPointer<CViewRepeat> view = openRunning(1);
        QVERIFY(view);
        QTRY_VERIFY((rig.SimStatus(1).axis & sim::axis::Motioning) != 0);
        // Taken before the close; the drive object remains after its window has gone.
        CBoardInterface* drive1 = Port()->GetDrive(1);
        QPointer<CChildFrame> window = frame.RepeatWindows().back();
        QTest::mouseClick(Button(*view, "btnClose"), Qt::LeftButton);
        // Zero right after the click: the close waits for the worker's thread before it returns,
        // while the window itself is deleted later, hence the QTRY.
        QCOMPARE(CSequenceWorker::LiveCount(), 0);
        QTRY_VERIFY(window.isNull());
        QVERIFY(frame.RepeatWindows().empty());
        QVERIFY(!drive1->IsMultiPosActive());
        // The closed window is detached from the drive.
        QCOMPARE(drive1->GetAttachedWindowCount(DriveWindow::Repeat), 0u);
        QTRY_VERIFY((rig.SimStatus(1).axis & sim::axis::Motioning) == 0); // stopped by command

        // Disconnecting with two running.
        QPointer<CViewRepeat> first = openRunning(1);
        QPointer<CViewRepeat> second = openRunning(2);
        QVERIFY(first && second);
        QCOMPARE(CSequenceWorker::LiveCount(), 2);
        // OnConnect while connected disconnects, and it ends both workers before it returns, so
        // LiveCount is 0 on the next line.
        frame.OnConnect();
        QCOMPARE(CSequenceWorker::LiveCount(), 0);
        QVERIFY(!frame.IsConnected());
        QVERIFY(frame.RepeatWindows().empty());
        QTRY_VERIFY(first.isNull() && second.isNull());
    }

    void aLostDriveClosesItsRunningWindowsAfterTheirWorkers()
    {
        Start({{1, kServo, true}, {2, kServo, true}});
        XRetryBoxes retries;
        CMainFrame frame;
        frame.StopStartupTimer();
        frame.show();
        QList<QPointer<CViewRepeat>> views;
        // Three windows: two on slave 1 and one on slave 2; only the first on each slave is
        // started, and the third stays idle on slave 1.
        for (std::uint8_t slave : {1, 2, 1}) {
            frame.OnNotification(kNotifyWindowRepeat, 1, MakePortSlave(kCom, slave));
            views << qobject_cast<CViewRepeat*>(frame.RepeatWindows().back()->View());
            QVERIFY(views.back());
            QVERIFY(QTest::qWaitFor([&] { return Button(*views.back(), "btnRepeat")->isEnabled(); }, 20000));
        }
        // Slave 1 dwells (no exchanges of its own); slave 2 keeps moving.
        Type(*views[0], "editMoveSpeed", "50000");
        Type(*views[0], "editDelayTime", "600000");
        Type(*views[1], "editMoveSpeed", "50000");
        QVERIFY(StartRepeat(*views[0]));
        QVERIFY(StartRepeat(*views[1]));
        // Position 2 keeps its default 10000: slave 1 has reached it and now dwells.
        QTRY_VERIFY_WITH_TIMEOUT(StandsAt(1, 10000), 20000);

        // The silent drive stops answering; the frame removes it, and both of its windows close,
        // the running one and the idle one.
        rig.WithDrive(1, [](sim::CSimDrive& d) { d.SetSilent(true); });
        QTRY_VERIFY_WITH_TIMEOUT(views[0].isNull() && views[2].isNull(), 20000);
        // Only slave 2's worker is left, still running in the one window that remains.
        QCOMPARE(CSequenceWorker::LiveCount(), 1);
        QTRY_VERIFY(Port()->GetDrive(1) == nullptr);
        QVERIFY(views[1] && views[1]->Worker().running);
        QCOMPARE(frame.RepeatWindows().size(), std::size_t(1));
    }
    void aDriveLostWhileItsTestAsksClosesTheBoxAndTheWindow()
    {
        // The drive falls silent during a move: the test's thread asks about
        // the failed status read, and while that box is open the status
        // worker removes the drive. The window waits for its thread from
        // inside the box's loop: the box is given up so that it can end.
        Start({{1, kServo, true}});
        // No XRetryBoxes here: the error box must stay open unanswered while the drive is removed.
        CMainFrame frame;
        frame.StopStartupTimer();
        frame.show();
        frame.OnNotification(kNotifyWindowRepeat, 1, MakePortSlave(kCom, 1));
        QPointer<CViewRepeat> view = qobject_cast<CViewRepeat*>(frame.RepeatWindows().back()->View());
        QVERIFY(view);
        QVERIFY(QTest::qWaitFor([&] { return Button(*view, "btnRepeat")->isEnabled(); }, 20000));
        Type(*view, "editPosition2", "400000");
        QVERIFY(StartRepeat(*view));
        QTRY_VERIFY((rig.SimStatus(1).axis & sim::axis::Motioning) != 0);

        // Notes the box without answering it.
        QStringList boxTexts;
        // Polls every 5 ms for the active modal box; lastBox makes each commandErrorBox counted
        // once however many polls see it.
        QTimer watch;
        QPointer<QWidget> lastBox;
        connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box != lastBox && box->objectName() == QLatin1String("commandErrorBox")) {
                lastBox = box;
                boxTexts << box->text();
            }
        });
        watch.start(5);
        rig.WithDrive(1, [](sim::CSimDrive& d) { d.SetSilent(true); });
        // The window closes by itself once the drive is gone; its box is given up so that the
        // thread can end.
        QTRY_VERIFY_WITH_TIMEOUT(view.isNull(), 30000);
        QCOMPARE(CSequenceWorker::LiveCount(), 0);
        // No modal box remains open after the window has gone.
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        // Exactly one box was raised, for the failed status read.
        QCOMPARE(boxTexts.size(), 1);
        QVERIFY2(boxTexts[0].contains(QLatin1String("DRV_GetAxisStatus")), qPrintable(boxTexts[0]));
        QVERIFY(frame.RepeatWindows().empty());
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs the slots; the moc include is
// needed because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(RepeatTest)
#include "repeat_test.moc"
