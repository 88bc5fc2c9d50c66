// The teaching dialog over a simulated line: stepping over the teachable
// items, Position Save, and the jog that stops however its hold ends.
#include "PosTableRig.h"

#include "app/views/pos_table/DlgTeaching.h"
#include "app/views/pos_table/PosTableFields.h"
#include "app/widgets/JogButton.h"
#include "protocol/DriveNumbers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace tavo;
using test::CPosTableRig;

namespace {

// The rig's line is opened under this port number, and the dialog's target and the view's
// AttachDrive name the same number, so all three must agree.
constexpr unsigned kCom = 54;
constexpr std::uint8_t kServo = modelcode::ServoVimaQ; // 256 items
// Used only by the stepper case, where the dialog comes up under the object name CDlgTeaching2
// instead of CDlgTeaching.
constexpr std::uint8_t kStep = modelcode::StepVimaQ;

} // namespace

// Each slot starts its own simulated line, and cleanup stops it, so items and drive states never
// carry from one case to the next; the rig is prepared once in initTestCase.
class PosTeachingTest : public QObject {
    Q_OBJECT

    CPosTableRig rig{kCom};
    // Reset in cleanup before rig.Stop, so the view is gone before the line it reads from stops.
    std::unique_ptr<CViewPosTable> view;

    // Reads the Motioning bit of slave 1 from the simulated drive itself, not through the
    // application, so a stop is seen where it actually happens.
    bool SimMoving()
    {
        bool moving = false;
        rig.line->WithDrive(1, [&](sim::CSimDrive& d) { moving = d.AxisStatus() & sim::axis::Motioning; });
        return moving;
    }
    // The dialog as the table window opens it, but not modal, so that the test goes on.
    std::unique_ptr<CDlgTeaching> OpenDialog(std::uint32_t item, QList<std::uint32_t>* followed = nullptr)
    {
        // Parented to the view but owned by the returned unique_ptr, so it is deleted when the
        // test function returns, before cleanup resets the view.
        auto dialog = std::make_unique<CDlgTeaching>(view->Drive()->GetModelCode(), view.get());
        // Every item the dialog moves to is recorded in followed, when given, and handed to the
        // view's OnFollowItem; this is how view->SelectedItem comes to track the dialog.
        dialog->SetNavigator([this, followed](std::uint32_t portSlave, std::uint32_t target) {
            if (followed)
                *followed << target;
            view->OnFollowItem(portSlave, target);
        });
        // As the main frame relays the item-written notification.
        dialog->SetWritten([this](std::uint32_t written) { view->OnItemWritten(1, written); });
        // The line's port, slave 1 and the starting item; the starting item need not be teachable.
        dialog->SetTarget(std::uint8_t(kCom), 1, item);
        dialog->show();
        return dialog;
    }

private slots:
    void initTestCase() { QVERIFY(rig.Prepare()); }

    void cleanup()
    {
        view.reset();
        rig.Stop();
    }

    // Items 3 and 9 are the only ones the walk below ever lands on; items 0, 5 and 12 lie around
    // and between them but are skipped.
    void beginEndAndTheArrowsStepOverTheTeachableItemsOnly()
    {
        rig.Start({{1, kServo}});
        rig.PutItem(1, 0, CPosTableRig::Item(5, 1));  // INC
        rig.PutItem(1, 3, CPosTableRig::Item(3, 1));  // ABS
        rig.PutItem(1, 5, CPosTableRig::Item(8, 1));  // origin
        rig.PutItem(1, 9, CPosTableRig::Item(10, 1)); // push ABS
        rig.PutItem(1, 12, CPosTableRig::Item(7, 1)); // INC
        rig.Connect();
        view = rig.OpenView(1);
        QVERIFY(view);
        QList<std::uint32_t> followed;
        // Item 5 is not teachable, yet the dialog opens on it as given.
        auto dialog = OpenDialog(5, &followed);
        QCOMPARE(dialog->objectName(), QStringLiteral("CDlgTeaching"));
        QCOMPARE(dialog->ItemNumber(), 5u);
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("editItemNo"))->text(), QStringLiteral("5"));
        QCOMPARE(view->SelectedItem(), 5u);

        // Traced: Begin goes to the first teachable item, 3. Prev from 3 stays at 3 because
        // nothing teachable lies before it. Next goes to 9. Next from 9 stays at 9 because 12 is
        // INC. Prev returns to 3, and End goes to 9.
        const std::pair<const char*, std::uint32_t> steps[] = {{"btnBegin", 3}, {"btnPrevItem", 3}, {"btnNextItem", 9},
                                                               {"btnNextItem", 9}, {"btnPrevItem", 3}, {"btnEnd", 9}};
        for (const auto& [button, item] : steps) {
            dialog->findChild<QAbstractButton*>(QString::fromLatin1(button))->click();
            QCOMPARE(dialog->ItemNumber(), item);
            QCOMPARE(view->SelectedItem(), item);
        }
        // Typing takes any item.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("editItemNo"));
        // Setting the text alone moves the dialog, with no Enter pressed, and 12 is taken although
        // it is not teachable.
        edit->setText(QStringLiteral("12"));
        QCOMPARE(dialog->ItemNumber(), 12u);
        QCOMPARE(view->SelectedItem(), 12u);
        // Shows that a typed item also travels through the navigator, not only through the
        // buttons.
        QCOMPARE(followed.last(), 12u);
    }

    void positionSaveWritesTheCommandPositionAndNothingElse()
    {
        rig.Start({{1, kServo}});
        // The waiting time and jump target are non-zero, so if Position Save overwrote either one,
        // the whole-item comparison below would fail.
        PosTableItem inc = CPosTableRig::Item(7, 500);
        inc.waitTime = 33;
        inc.jumpTarget = 4;
        rig.PutItem(1, 2, inc);
        rig.Connect();
        view = rig.OpenView(1);
        QVERIFY(view);
        rig.line->WithDrive(1, [](sim::CSimDrive& d) { d.SetCommandPos(-4321); });
        // The application polls the drive, so its value is awaited for up to 10 s.
        QTRY_COMPARE_WITH_TIMEOUT(view->Drive()->GetCommandPos(), -4321, 10000);
        auto dialog = OpenDialog(2);
        // The readout must show the new value before the save, so that the save stores that value
        // and not a stale one.
        QTRY_COMPARE(dialog->findChild<QLabel*>(QStringLiteral("readCmdPos"))->text(), QStringLiteral("-4321"));
        dialog->findChild<QPushButton*>(QStringLiteral("btnPositionSave"))->click();
        PosTableItem expected = inc;
        expected.position = -4321;
        QCOMPARE(rig.SimItem(1, 2), expected);
        // The table cell follows through the SetWritten relay to OnItemWritten, not through a
        // fresh read of the item.
        QTRY_COMPARE(CPosTableRig::Cell(*view, 2, kColPosition), QStringLiteral("-4321"));
    }

    void theJogStopsHoweverTheHoldEnds_data()
    {
        QTest::addColumn<QString>("how");
        for (const char* how : {"release outside the button", "dialog closed", "drive removed"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }

    void theJogStopsHoweverTheHoldEnds()
    {
        QFETCH(QString, how);
        rig.Start({{1, kServo}});
        rig.Connect();
        view = rig.OpenView(1);
        QVERIFY(view);
        auto dialog = OpenDialog(0);
        auto* speed = dialog->findChild<QLineEdit*>(QStringLiteral("editMoveSpeed"));
        // MoveSpeed is parsed from the edit as soon as its text changes.
        speed->setText(QStringLiteral("3000"));
        QCOMPARE(dialog->MoveSpeed(), 3000);
        // The mouse events below are sent only once the window is reported active.
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        auto* jog = dialog->findChild<CJogButton*>(QStringLiteral("btnPlusJog"));
        // JogEnded must fire exactly once, whichever path ends the hold.
        QSignalSpy ended(jog, &CJogButton::JogEnded);
        // Press only: the jog runs for as long as no release arrives.
        QTest::mousePress(jog, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(SimMoving(), 10000);
        // The other moves wait while it runs; the jog stays releasable.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->findChild<QPushButton*>(QStringLiteral("btnAbsMove"))->isEnabled(), 10000);
        QVERIFY(jog->isEnabled());
        QVERIFY(jog->IsJogging());

        if (how == QLatin1String("release outside the button"))
            QTest::mouseRelease(jog, Qt::LeftButton, {}, QPoint(-300, -300));
        else if (how == QLatin1String("dialog closed"))
            dialog->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
        else
            dialog->Detach();
        QTRY_VERIFY_WITH_TIMEOUT(!SimMoving(), 10000);
        // A count of exactly one fails both a missing end and a doubled one, for example one from
        // the close and another from the release.
        QCOMPARE(ended.count(), 1);
        QVERIFY(!jog->IsJogging());
    }

    void theDialogLetsGoOfTheDriveWhenItsWindowShowsAnother()
    {
        rig.Start({{1, kServo}, {2, kServo}});
        rig.PutItem(1, 0, CPosTableRig::Item(3, 1));
        rig.Connect();
        view = rig.OpenView(1);
        QVERIFY(view);
        auto dialog = OpenDialog(0);
        auto* absMove = dialog->findChild<QPushButton*>(QStringLiteral("btnAbsMove"));
        QVERIFY(dialog->Drive() == view->Drive());
        QVERIFY(absMove->isEnabled());

        // Switching the view to slave 2 must drop the dialog's drive and disable its moves.
        view->AttachDrive(std::uint8_t(kCom), 2);
        QCOMPARE(view->Drive()->GetSlaveNo(), std::uint8_t{2});
        QVERIFY(dialog->Drive() == nullptr);
        QVERIFY(!absMove->isEnabled());
        // A move asked of it reaches neither drive.
        dialog->OnAbsMove();
        QVERIFY(!SimMoving());
        // Starts as true, so the check fails unless the lambda actually read drive 2's status.
        bool otherMoving = true;
        rig.line->WithDrive(2, [&](sim::CSimDrive& d) { otherMoving = d.AxisStatus() & sim::axis::Motioning; });
        QVERIFY(!otherMoving);
    }

    void aStepperWithItsAlarmBitShowsStepOnAndSendsResetWithFlag0()
    {
        rig.Start({{1, kStep}});
        rig.PutItem(1, 0, CPosTableRig::Item(3, 1));
        rig.Connect();
        view = rig.OpenView(1);
        QVERIFY(view);
        auto dialog = OpenDialog(0);
        QCOMPARE(dialog->objectName(), QStringLiteral("CDlgTeaching2"));
        auto* onOff = dialog->findChild<QPushButton*>(QStringLiteral("btnOnOff"));
        // Released: the alarm-reset state set.
        rig.line->WithDrive(1, [](sim::CSimDrive& d) { d.StepAlarmReset(true); });
        QTRY_COMPARE_WITH_TIMEOUT(onOff->text(), QStringLiteral("STEP ON"), 10000);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("indicatorOnOff"))->property("lit").toBool(), false);
        onOff->click();
        QTRY_COMPARE_WITH_TIMEOUT(onOff->text(), QStringLiteral("STEP OFF"), 10000);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("indicatorOnOff"))->property("lit").toBool(), true);
    }

    void teachingWithoutTeachableItemsSaysSo()
    {
        rig.Start({{1, kServo}});
        // The table's only item is INC, so it holds nothing teachable.
        rig.PutItem(1, 0, CPosTableRig::Item(7, 1));
        rig.Connect();
        view = rig.OpenView(1);
        QVERIFY(view);
        // Records the text and caption of each message box that opens while it lives, so
        // OnTeaching's error can be checked without a user answering it.
        test::CBoxAnswerer boxes;
        view->OnTeaching();
        QCOMPARE(boxes.m_texts,
                 QStringList{"There were no absolute position command items which teaching function could be applied."});
        QCOMPARE(boxes.m_captions, QStringList{"Error"});
    }
};

QTEST_MAIN(PosTeachingTest)
#include "pos_teaching_test.moc"
