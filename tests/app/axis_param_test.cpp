// The axis parameter window over a simulated line with drives of three
// layouts, opened through the main frame as the user opens it: the variant
// that ends up shown, the radio groups and value edits as the drive sees
// them, changes made elsewhere, and stepping between drives of other models.
#include "app/shell/ChildFrame.h"
#include "app/shell/MainFrame.h"
#include "app/views/axis_param/ViewAxisParam.h"
#include "app/widgets/SlaveSelector.h"
#include "app/widgets/ValueEdit.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "sim/SimLine.h"
#include "support/PtyLine.h"
#include "support/qt/SimRig.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>
#include <QToolButton>

#include <limits>
#include <memory>
#include <vector>

using namespace tavo;

// Registers AxisControl with the meta-type system, so it can be a column type in the QTest data
// tables and be read back with QFETCH.
Q_DECLARE_METATYPE(tavo::AxisControl)

namespace {

// Port number of the simulated line. It is also packed with each slave by MakePortSlave, so the
// frame addresses drives on this line.
constexpr unsigned kCom = 48;
// One drive of each layout.
constexpr std::uint8_t kStepSlave = 1;    // model 20
constexpr std::uint8_t kServoSlave = 2;   // model 1
constexpr std::uint8_t kRelaxisSlave = 4; // model 10

} // namespace

// init starts a fresh line with one drive of each layout and opens the main frame for every test.
// cleanup stops it again, so no state carries from one test to the next.
class AxisParamTest : public QObject {
    Q_OBJECT

    test::CSimRig rig{kCom};
    // References to the rig's own pointers, so they always see the line and frame of the current
    // Start.
    std::unique_ptr<sim::CSimLine>& line = rig.line;
    std::unique_ptr<CMainFrame>& frame = rig.frame;

    CCommPort* Port() { return rig.Port(); }
    // Reads the simulated drive's own value, not the master's cache. It gives 0 if the callback
    // does not run.
    std::int32_t SimRam(std::uint8_t slave, std::uint32_t n)
    {
        std::int32_t value = 0;
        line->WithDrive(slave, [&](sim::CSimDrive& d) { value = d.Params().Get(n); });
        return value;
    }
    void SetSimRam(std::uint8_t slave, std::uint32_t n, std::int32_t value)
    {
        bool set = false;
        // Two checks: the line reached the slave, and the drive's Set accepted the value.
        QVERIFY(line->WithDrive(slave, [&](sim::CSimDrive& d) { set = d.Params().Set(n, value); }));
        QVERIFY(set);
    }
    // The simulated drive takes any value from here, keeping the ones it holds.
    void UncheckSimRanges(std::uint8_t slave)
    {
        // Gives every parameter the full int32 range, with its current value as the third field of
        // its definition, so later Sets, such as 2 on a direction parameter, are accepted.
        QVERIFY(line->WithDrive(slave, [](sim::CSimDrive& d) {
            std::vector<sim::CSimParams::Definition> defs;
            for (std::uint32_t n = 0; n < d.Params().Count(); ++n)
                defs.push_back({std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                                d.Params().Get(n)});
            d.Params().SetDefinitions(std::move(defs), false);
        }));
    }
    CViewAxisParam* View()
    {
        CChildFrame* w = frame->Window(WindowKind::AxisParam);
        // Null when no axis parameter window is open, or when its view is not a CViewAxisParam.
        return w ? qobject_cast<CViewAxisParam*>(w->View()) : nullptr;
    }
    // The window shows that slave in the variant of its model, loaded.
    bool Shows(std::uint8_t slave, const QString& viewClass)
    {
        return QTest::qWaitFor(
            [&] {
                CViewAxisParam* v = View();
                // The wait ends only when the view exists, is the expected variant, shows this
                // slave, has finished loading and has its CW motor radio enabled.
                return v && v->ViewClass() == viewClass && v->Drive() && v->Drive()->GetSlaveNo() == slave &&
                       !v->IsLoading() && v->findChild<QAbstractButton*>(QStringLiteral("radioMotorCW"))->isEnabled();
            },
            20000);
    }
    // Opens the window the way the main window link asks for it, with port and slave packed into
    // the third argument.
    void Open(std::uint8_t slave) { frame->OnNotification(kNotifyWindowAxisParam, 1, MakePortSlave(kCom, slave)); }
    // Null-safe, so a layout without that group reads as "no button checked".
    static QAbstractButton* Checked(QButtonGroup* group) { return group ? group->checkedButton() : nullptr; }

private slots:
    // Prepared once for the whole test case. Start and Stop then run around each test.
    void initTestCase() { QVERIFY(rig.Prepare()); }

    void init()
    {
        // Models 20, 1 and 10 select the STEP, SERVO and Relaxis variants.
        QVERIFY(rig.Start({{kStepSlave, 20}, {kServoSlave, 1}, {kRelaxisSlave, 10}}));
        rig.OpenFrame();
    }

    void cleanup() { rig.Stop(); }

    void theWindowEndsOnTheModelsVariantAndItsMotorDirectionParameter_data()
    {
        QTest::addColumn<int>("slave");
        QTest::addColumn<QString>("viewClass");
        QTest::addColumn<int>("motorParameter");
        QTest::addColumn<int>("otherParameter"); // a direction-like one the layout must not write
        // STEP keeps motor direction in parameter 26, while SERVO and Relaxis keep it in 28. Each
        // row also names the other of the two, which the click must leave alone.
        QTest::newRow("STEP 20") << int(kStepSlave) << "CViewAxisParam2" << 26 << 28;
        QTest::newRow("SERVO 1") << int(kServoSlave) << "CViewAxisParam" << 28 << 26;
        QTest::newRow("Relaxis 10") << int(kRelaxisSlave) << "CViewAxisParam3" << 28 << 26;
    }

    void theWindowEndsOnTheModelsVariantAndItsMotorDirectionParameter()
    {
        QFETCH(int, slave);
        QFETCH(QString, viewClass);
        QFETCH(int, motorParameter);
        QFETCH(int, otherParameter);
        const auto s = static_cast<std::uint8_t>(slave);
        // Set before the window opens, so the view loads 1 and the CCW button (id 1) must start
        // checked.
        SetSimRam(s, motorParameter, 1);
        const std::int32_t other = SimRam(s, otherParameter);
        Open(s);
        QVERIFY(Shows(s, viewClass));
        CViewAxisParam* view = View();
        QCOMPARE(view->findChild<CSlaveSelector*>()->Edit()->text(), QString::number(slave));
        QButtonGroup* motor = view->Radios(AxisControl::MotorDirection);
        QVERIFY(motor);
        QCOMPARE(Checked(motor), motor->button(1)); // CCW, as the drive holds it

        // With the port's worker stopped, the request count moves only with what the click sends.
        Port()->StopWorker();
        unsigned requests = line->Counts().requests;
        QTest::mouseClick(motor->button(0), Qt::LeftButton);
        QCOMPARE(SimRam(s, motorParameter), 0);
        QCOMPARE(SimRam(s, otherParameter), other);
        // Button 0 writes 0 to the motor parameter with exactly one request and leaves the other
        // parameter as it was.
        QCOMPARE(line->Counts().requests, requests + 1);
        // The drive holds that value already: nothing goes out.
        requests = line->Counts().requests;
        QTest::mouseClick(motor->button(0), Qt::LeftButton);
        QCOMPARE(line->Counts().requests, requests);
        // Started again so that the rest of the test and cleanup find the port running.
        Port()->StartWorker();
    }

    void valueEditsWriteTheirParameterAndRefuseWhatIsOutOfRange_data()
    {
        QTest::addColumn<int>("slave");
        QTest::addColumn<AxisControl>("control");
        QTest::addColumn<int>("parameter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QList<int>>("sent");
        QTest::addColumn<bool>("red");
        QTest::newRow("origin offset") << int(kServoSlave) << AxisControl::OriginOffset << 22 << "1500"
                                       << "1500" << QList<int>{1500} << false;
        // The minus is typed first on its own, while the text is still incomplete, and the whole
        // value -25 is sent on Enter.
        QTest::newRow("negative limit, lone minus first") << int(kStepSlave) << AxisControl::SwMinusLimit << 13 << "-25"
                                                          << "-25" << QList<int>{-25} << false;
        // Digits only: the sign cannot be typed at all; 600 is beyond 1~500.
        QTest::newRow("speed ratio") << int(kRelaxisSlave) << AxisControl::MaxSpeedRatio << 5 << "-600"
                                     << "600" << QList<int>{} << true;
        // 0~15 rejects 20, the digits left once the minus is dropped: shown red and nothing is
        // sent.
        QTest::newRow("INP value 0~15") << int(kServoSlave) << AxisControl::InpValue << 26 << "-20"
                                        << "20" << QList<int>{} << true;
        // The leading zero stays in the text, and the integer 7 is what reaches the drive.
        QTest::newRow("tracking limit from 1") << int(kServoSlave) << AxisControl::PosTrackingLimit << 27 << "07"
                                               << "07" << QList<int>{7} << false;
    }

    void valueEditsWriteTheirParameterAndRefuseWhatIsOutOfRange()
    {
        QFETCH(int, slave);
        QFETCH(AxisControl, control);
        QFETCH(int, parameter);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QList<int>, sent);
        QFETCH(bool, red);
        const auto s = static_cast<std::uint8_t>(slave);
        Open(s);
        // The expected variant comes from the drive's model code, so each row works for whichever
        // slave it names.
        QVERIFY(Shows(s, ViewClassFor(WindowKind::AxisParam, Port()->GetDrive(s)->GetModelCode())));
        CValueEdit* edit = View()->Edit(control);
        QVERIFY(edit);
        QCOMPARE(edit->text(), QString::number(SimRam(s, parameter)));
        Port()->StopWorker();
        QList<int> reached;
        // The original value is kept so the test can check that undo brings it back.
        const std::int32_t original = SimRam(s, parameter);
        const unsigned before = line->Counts().requests;
        edit->setFocus();
        edit->selectAll();
        // Typing sends nothing; Enter sends the whole value once.
        QTest::keyClicks(edit, typed);
        QCOMPARE(line->Counts().requests, before);
        QTest::keyClick(edit, Qt::Key_Return);
        if (line->Counts().requests != before)
            reached << SimRam(s, parameter);
        QCOMPARE(edit->text(), shown);
        QCOMPARE(reached, sent);
        // Exactly one request per value sent: 0 for the rejected rows and 1 otherwise.
        QCOMPARE(line->Counts().requests - before, unsigned(sent.size()));
        QCOMPARE(edit->IsInvalid(), red);
        // Checks red both ways: the invalid flag and the edit's base colour.
        QCOMPARE(edit->palette().color(QPalette::Base) == QColor::fromRgb(CValueEdit::kInvalidColour), red);
        // The window's undo puts back what the drive had.
        QCOMPARE(View()->UndoLastChange(), !sent.isEmpty());
        QCOMPARE(SimRam(s, parameter), original);
        Port()->StartWorker();
    }

    void aParameterChangedElsewhereShowsWhereTheLayoutHasIt_data()
    {
        QTest::addColumn<int>("slave");
        QTest::addColumn<int>("parameter");
        QTest::addColumn<int>("value");
        QTest::addColumn<AxisControl>("control"); // showing it; none in STEP's case
        QTest::newRow("SERVO tracking limit") << int(kServoSlave) << 27 << 4321 << AxisControl::PosTrackingLimit;
        QTest::newRow("SERVO motor direction") << int(kServoSlave) << 28 << 1 << AxisControl::MotorDirection;
        QTest::newRow("Relaxis encoder direction") << int(kRelaxisSlave) << 27 << 1 << AxisControl::EncoderDirection;
        QTest::newRow("Relaxis pulse type") << int(kRelaxisSlave) << 26 << 0 << AxisControl::PulseType;
        // STEP has no control for its parameter 27. The view gives null for both Edit and Radios
        // of PosTrackingLimit in that layout, which sends the test down its second branch.
        QTest::newRow("STEP limit sensor direction") << int(kStepSlave) << 27 << 1 << AxisControl::PosTrackingLimit;
    }

    void aParameterChangedElsewhereShowsWhereTheLayoutHasIt()
    {
        QFETCH(int, slave);
        QFETCH(int, parameter);
        QFETCH(int, value);
        QFETCH(AxisControl, control);
        const auto s = static_cast<std::uint8_t>(slave);
        Open(s);
        CBoardInterface* drive = Port()->GetDrive(s);
        QVERIFY(Shows(s, ViewClassFor(WindowKind::AxisParam, drive->GetModelCode())));
        CViewAxisParam* view = View();
        // The cached value must differ first, or the change would show nothing new.
        QVERIFY(drive->GetParameter(parameter) != value);
        // The user works in another window, as the parameter list.
        frame->MdiArea()->setActiveSubWindow(nullptr);
        QVERIFY(frame->MdiArea()->activeSubWindow() == nullptr);
        auto shows = [&] {
            if (CValueEdit* edit = view->Edit(control))
                return edit->text() == QString::number(value);
            QButtonGroup* radios = view->Radios(control);
            // For a radio group, the value is the id of the button expected to be checked: for
            // example 1 checks button 1.
            return radios && Checked(radios) == radios->button(value);
        };
        QVERIFY(!shows());
        // Snapshot of every line edit's text and every group's checked button, taken before the
        // change, for the comparison in the second branch.
        QList<QString> before;
        for (QLineEdit* e : view->findChildren<QLineEdit*>())
            before << e->text();
        QList<QAbstractButton*> checkedBefore;
        for (QButtonGroup* g : view->findChildren<QButtonGroup*>())
            checkedBefore << g->checkedButton();

        // Written through the drive object, which writes to the simulated drive and announces the
        // change.
        QVERIFY(drive->SetParameter(parameter, value));
        QCOMPARE(SimRam(s, parameter), value);
        if (view->Edit(control) || view->Radios(control)) {
            QTRY_VERIFY(shows());
            return;
        }
        // Not in this layout: the announcement changes nothing that is shown.
        // A change announced after it and shown marks it as handled.
        const std::int32_t speed = drive->GetParameter(5) == 123 ? 124 : 123;
        QVERIFY(drive->SetParameter(5, speed));
        // Announcements are handled in order, so once the speed shows, the earlier announcement
        // has been handled as well.
        QTRY_COMPARE(view->Edit(AxisControl::MaxSpeedRatio)->text(), QString::number(speed));
        // Only the speed edit's entry is updated, at its index in findChildren, which relies on
        // that order staying the same between calls.
        before[view->findChildren<QLineEdit*>().indexOf(view->Edit(AxisControl::MaxSpeedRatio))] =
            QString::number(speed);
        QList<QString> after;
        for (QLineEdit* e : view->findChildren<QLineEdit*>())
            after << e->text();
        QList<QAbstractButton*> checkedAfter;
        for (QButtonGroup* g : view->findChildren<QButtonGroup*>())
            checkedAfter << g->checkedButton();
        // Apart from the speed, no edit text and no checked button moved.
        QCOMPARE(after, before);
        QCOMPARE(checkedAfter, checkedBefore);
    }

    void aDirectionNoButtonHasLeavesTheMarksAsTheyWere()
    {
        SetSimRam(kServoSlave, 28, 1);
        Open(kServoSlave);
        QVERIFY(Shows(kServoSlave, QStringLiteral("CViewAxisParam")));
        QButtonGroup* motor = View()->Radios(AxisControl::MotorDirection);
        // 1 is shown as the CCW button.
        QCOMPARE(Checked(motor), motor->button(1));
        // The drive answers 2 when read again.
        UncheckSimRanges(kServoSlave);
        SetSimRam(kServoSlave, 28, 2);
        // With the parameter cache forgotten, opening again reads from the drive, which now holds
        // 2, a value with no button.
        Port()->GetDrive(kServoSlave)->ForgetCache(DriveCache::Parameters);
        Open(kServoSlave);
        // Waits until the cache holds 2 and the reload has finished. The test keeps using the
        // group it took before opening again.
        QTRY_VERIFY_WITH_TIMEOUT(Port()->GetDrive(kServoSlave)->GetParameter(28) == 2 && !View()->IsLoading(), 20000);
        // A value without a button leaves button 1 checked, as it was.
        QCOMPARE(Checked(motor), motor->button(1));
    }

    // The slave number only shows the drive; typing into it chooses nothing.
    void theSlaveNumberCannotBeTyped()
    {
        Open(kServoSlave);
        QVERIFY(Shows(kServoSlave, QStringLiteral("CViewAxisParam")));
        QLineEdit* edit = View()->findChild<CSlaveSelector*>()->Edit();
        // Read-only, so Backspace and typed digits change neither the text nor the shown drive.
        QVERIFY(edit->isReadOnly());
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString::number(kStepSlave));
        QCOMPARE(edit->text(), QString::number(kServoSlave));
        // Any queued selection would run here, so the following wait would catch a wrong switch.
        QCoreApplication::processEvents();
        QVERIFY(Shows(kServoSlave, QStringLiteral("CViewAxisParam")));
        // The arrows still choose, and the next window is read-only too.
        QTest::mouseClick(View()->findChild<CSlaveSelector*>()->PreviousButton(), Qt::LeftButton);
        // Previous goes from slave 2 to slave 1, a STEP drive, so the window switches to the
        // CViewAxisParam2 variant and stays read-only.
        QVERIFY(Shows(kStepSlave, QStringLiteral("CViewAxisParam2")));
        QVERIFY(View()->findChild<CSlaveSelector*>()->Edit()->isReadOnly());
    }

    void previousAndNextStepBetweenModelsAndSwitchTheVariant()
    {
        // Each drive holds a motor value different from its neighbour's (1, 0, 1), so a group left
        // over from the previous drive would show the wrong button.
        SetSimRam(kStepSlave, 26, 1);
        SetSimRam(kServoSlave, 28, 0);
        SetSimRam(kRelaxisSlave, 28, 1);
        Open(kServoSlave);
        QVERIFY(Shows(kServoSlave, QStringLiteral("CViewAxisParam")));
        struct XStep {
            bool next;
            std::uint8_t slave;
            const char* viewClass;
            int motor;
            bool prevEnabled;
            bool nextEnabled;
        };
        // From slave 2: Previous to 1, the first drive, with Previous disabled; Next back to 2;
        // Next to 4, the last drive, with Next disabled. Slave 3 has no drive and is stepped over.
        const XStep steps[] = {
            {false, kStepSlave, "CViewAxisParam2", 1, false, true},
            {true, kServoSlave, "CViewAxisParam", 0, true, true},
            {true, kRelaxisSlave, "CViewAxisParam3", 1, true, false},
        };
        for (const XStep& step : steps) {
            // Looked up fresh each step, because a variant switch can replace the view the window
            // hosts.
            auto* selector = View()->findChild<CSlaveSelector*>();
            QTest::mouseClick(step.next ? selector->NextButton() : selector->PreviousButton(), Qt::LeftButton);
            QVERIFY2(Shows(step.slave, QString::fromLatin1(step.viewClass)), step.viewClass);
            CViewAxisParam* view = View();
            selector = view->findChild<CSlaveSelector*>();
            QCOMPARE(selector->Edit()->text(), QString::number(step.slave));
            QButtonGroup* motor = view->Radios(AxisControl::MotorDirection);
            QCOMPARE(Checked(motor), motor->button(step.motor));
            QCOMPARE(selector->PreviousButton()->isEnabled(), step.prevEnabled);
            QCOMPARE(selector->NextButton()->isEnabled(), step.nextEnabled);
            // The frame fits each form, the Relaxis one taller than the others.
            QTRY_COMPARE(view->size(), view->sizeHint());
            // "Slave No" whole, however wide the large font draws it.
            auto* label = selector->findChild<QLabel*>(QStringLiteral("labelSlave"));
            QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
        }
        // One window throughout.
        QCOMPARE(frame->MdiArea()->subWindowList().size(), 1);
    }
};

// Creates the application and runs the private slots in order. The .moc include is needed because
// the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(AxisParamTest)
#include "axis_param_test.moc"
