// The position table item editor over a simulated line: the number rule of
// its fields, ranges and the order of Save's refusals, the origin command's
// parameters, and moving between items through the table window.
#include "PosTableRig.h"

#include "app/views/pos_table/DlgPosTableItem.h"
#include "app/views/pos_table/PosTableFields.h"
#include "protocol/DriveNumbers.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <map>

using namespace tavo;
using test::CPosTableRig;

namespace {

constexpr unsigned kCom = 53;
// Handed to the rig's constructor as its line; the table test in this document passes 52 instead.
constexpr std::uint8_t kServo = modelcode::ServoVimaQ; // 256 items

// Looks a line edit up by object name and returns null when the editor has no child of that name,
// which most callers catch with QVERIFY.
QLineEdit* EditOf(QWidget& w, const char* name)
{
    return w.findChild<QLineEdit*>(QString::fromLatin1(name));
}

// Replaces the text through key events (select all, Backspace, then the new keys), so the editor
// receives the change as typing. With an empty text only the erase happens, which is how the empty
// rows leave a field blank.
void Retype(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

} // namespace

class PosItemEditorTest : public QObject {
    Q_OBJECT

    CPosTableRig rig{kCom};
    // Held as a member because the editor pointer OpenOn returns comes from this view and is used
    // for the rest of the test.
    std::unique_ptr<CViewPosTable> view;

    // The editor opened on the item; the item is put on the drive first.
    CDlgPosTableItem* OpenOn(std::uint16_t item, const PosTableItem& record)
    {
        // The item is written to the simulated drive before connecting, so the view finds it when
        // it reads the table on opening.
        rig.PutItem(1, item, record);
        rig.Connect();
        view = rig.OpenView(1);
        // A view that failed to open yields a null editor, which each caller's QVERIFY catches.
        if (!view)
            return nullptr;
        // The row is clicked first so the list's selection and the editor start on the same item,
        // as the navigation and Enter tests compare both.
        CPosTableRig::ClickRow(*view, item);
        view->OpenEditor(item);
        return view->Editor();
    }

private slots:
    // Prepare runs once for the class, while Start and Stop bracket each test function.
    void initTestCase() { QVERIFY(rig.Prepare()); }

    // Each test starts a fresh line with one drive, slave 1, of the 256-item model.
    void init() { rig.Start({{1, kServo}}); }

    void cleanup()
    {
        // The view, and with it the editor, is released before the line is stopped.
        view.reset();
        rig.Stop();
    }

    // Each row types one text into one field of an item of the given command, and says whether
    // Save writes it and what number reaches the drive. Position keeps only its integer part,
    // truncated toward zero: 12.9 gives 12, -7.5 gives -7, and 1e3 gives 1, not 1000. Letters
    // after the digits, or an empty field, are refused. Push ratio takes 20 to 90, and push speed
    // refuses 0.
    void saveWritesTheIntegerPartOrRefuses_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<std::uint16_t>("command");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<qint64>("value");
        QTest::newRow("position 12.9") << "editPosition" << std::uint16_t(3) << "12.9" << true << qint64(12);
        QTest::newRow("position 1e3") << "editPosition" << std::uint16_t(3) << "1e3" << true << qint64(1);
        QTest::newRow("position -7.5") << "editPosition" << std::uint16_t(3) << "-7.5" << true << qint64(-7);
        QTest::newRow("position text") << "editPosition" << std::uint16_t(3) << "12a" << false << qint64(0);
        QTest::newRow("position empty") << "editPosition" << std::uint16_t(3) << "" << false << qint64(0);
        QTest::newRow("push ratio 19") << "editPushRatio" << std::uint16_t(10) << "19" << false << qint64(0);
        QTest::newRow("push ratio 91") << "editPushRatio" << std::uint16_t(10) << "91" << false << qint64(0);
        QTest::newRow("push ratio 20") << "editPushRatio" << std::uint16_t(10) << "20" << true << qint64(20);
        QTest::newRow("push ratio 90") << "editPushRatio" << std::uint16_t(10) << "90" << true << qint64(90);
        QTest::newRow("push speed 0") << "editPushSpeed" << std::uint16_t(10) << "0" << false << qint64(0);
        // Wait time takes up to 60000. A jump takes 10255, the last item in the 10000 form, but
        // refuses 256, which is past the table.
        QTest::newRow("wait above 60000") << "editWait" << std::uint16_t(3) << "60001" << false << qint64(0);
        QTest::newRow("wait 60000") << "editWait" << std::uint16_t(3) << "60000" << true << qint64(60000);
        QTest::newRow("jump 10255") << "editJump" << std::uint16_t(3) << "10255" << true << qint64(10255);
        QTest::newRow("jump 256") << "editJump" << std::uint16_t(3) << "256" << false << qint64(0);
        // An empty jump is not refused: it is written as 0xFFFF, the value the item holds for no
        // jump.
        QTest::newRow("jump empty is none") << "editJump" << std::uint16_t(3) << "" << true << qint64(0xFFFF);
    }

    void saveWritesTheIntegerPartOrRefuses()
    {
        QFETCH(QString, field);
        QFETCH(std::uint16_t, command);
        QFETCH(QString, typed);
        QFETCH(bool, saved);
        QFETCH(qint64, value);
        // The drive starts with the item's position at 4444, so a refused Save can be seen to
        // leave the whole item as it was.
        const PosTableItem before = CPosTableRig::Item(command, 4444);
        CDlgPosTableItem* editor = OpenOn(4, before);
        QVERIFY(editor && editor->isVisible());
        QLineEdit* edit = EditOf(*editor, field.toLatin1().constData());
        QVERIFY(edit);
        Retype(edit, typed);
        // The field is flagged invalid as soon as it is typed, before Save is pressed, and only on
        // the rows that Save refuses.
        QCOMPARE(editor->IsInvalid(edit), !saved);

        // Records the text and caption of each message box shown while it lives, so the box a
        // refusal raises can be checked.
        test::CBoxAnswerer boxes;
        editor->findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
        const PosTableItem after = rig.SimItem(1, 4);
        if (!saved) {
            // A refusal shows exactly one box, puts the focus back on the faulty field and leaves
            // the drive's item equal to before.
            QCOMPARE(boxes.m_texts, QStringList{"Data value which you want to write is out of range."});
            QCOMPARE(boxes.m_captions, QStringList{"Error"});
            QCOMPARE(editor->focusWidget(), static_cast<QWidget*>(edit));
            QCOMPARE(after, before);
            return;
        }
        QVERIFY(boxes.m_texts.isEmpty());
        // Maps the field's object name to the matching member of the item read back, so one
        // comparison covers all five fields.
        const std::map<QString, qint64> fields{{"editPosition", after.position},  {"editPushRatio", after.pushRatio},
                                               {"editPushSpeed", after.pushSpeed}, {"editWait", after.waitTime},
                                               {"editJump", after.jumpTarget}};
        QCOMPARE(fields.at(field), value);
        // Saving one field keeps the item's command unchanged.
        QCOMPARE(after.command, command);
        // The row follows the write.
        QTRY_COMPARE(CPosTableRig::Cell(*view, 4, kColPosition), QString::number(after.position));
    }

    // The loop clear field takes only a plain item number inside the table. 300 is past the 256
    // items. 10005 is in the 10000 form, which the jump field accepts but this field refuses. 255,
    // the last item, is written as typed.
    void clearLoopCountTakesOnlyAPlainItemBelowTheCount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("300") << "300" << false;
        QTest::newRow("10005") << "10005" << false;
        QTest::newRow("255") << "255" << true;
    }

    void clearLoopCountTakesOnlyAPlainItemBelowTheCount()
    {
        QFETCH(QString, typed);
        QFETCH(bool, saved);
        const PosTableItem before = CPosTableRig::Item(3, 10);
        CDlgPosTableItem* editor = OpenOn(2, before);
        QVERIFY(editor);
        auto* check = editor->findChild<QCheckBox*>(QStringLiteral("checkClearLoop"));
        QLineEdit* edit = EditOf(*editor, "editLoopClear");
        // The item opens with loop clear unticked and its field disabled; ticking the box enables
        // the field.
        QVERIFY(!check->isChecked());
        QVERIFY(!edit->isEnabled());
        check->click();
        QVERIFY(edit->isEnabled());
        Retype(edit, typed);
        test::CBoxAnswerer boxes;
        editor->findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
        if (saved) {
            QVERIFY(boxes.m_texts.isEmpty());
            QCOMPARE(rig.SimItem(1, 2).loopClearItem, std::uint16_t(typed.toUInt()));
        } else {
            QCOMPARE(boxes.m_texts, QStringList{"Data value which you want to write is out of range."});
            QCOMPARE(editor->focusWidget(), static_cast<QWidget*>(edit));
            QCOMPARE(rig.SimItem(1, 2), before);
        }
    }

    void moveOriginShowsTheOriginParameters()
    {
        // The origin parameters are set on the simulated drive before the editor opens, each to a
        // distinct value so the fields cannot be confused.
        rig.line->WithDrive(1, [](sim::CSimDrive& d) {
            d.Params().Set(param::OrgSearchSpeed, 1818);
            d.Params().Set(param::OrgSpeed, 1717);
            d.Params().Set(param::OrgAccDecTime, 191);
        });
        CDlgPosTableItem* editor = OpenOn(0, CPosTableRig::Item(3, 10));
        QVERIFY(editor);
        auto* command = editor->findChild<QComboBox*>(QStringLiteral("comboCommand"));
        // There are twelve commands, with Move Origin at index 8 and the push command at index 10.
        QCOMPARE(command->count(), 12);
        QCOMPARE(command->itemText(8), QStringLiteral("Move Origin"));
        QCOMPARE(command->itemText(10), QStringLiteral("Push ABS Motion (SERVO Only)"));
        command->setCurrentIndex(8);
        // For Move Origin the speed and time fields show the drive's origin parameters and are
        // read-only. Low speed comes from the search speed 1818 and high speed from 1717. Accel
        // and decel both come from the single accel/decel time 191.
        const std::pair<const char*, QString> shown[] = {
            {"editLowSpeed", "1818"}, {"editHighSpeed", "1717"}, {"editAccel", "191"}, {"editDecel", "191"}};
        for (const auto& [name, text] : shown) {
            QCOMPARE(EditOf(*editor, name)->text(), text);
            QVERIFY(!EditOf(*editor, name)->isEnabled());
        }
        QVERIFY(!EditOf(*editor, "editPosition")->isEnabled());
        // Push fields only for the push command.
        QVERIFY(!EditOf(*editor, "editPushRatio")->isEnabled());
        // Push ratio is enabled only under the push command.
        command->setCurrentIndex(10);
        QVERIFY(EditOf(*editor, "editPushRatio")->isEnabled());
        // Pulse count stays disabled under the push command until Non Stop is ticked.
        QVERIFY(!EditOf(*editor, "editPulseCount")->isEnabled());
        editor->findChild<QCheckBox*>(QStringLiteral("checkNonStop"))->click();
        QVERIFY(EditOf(*editor, "editPulseCount")->isEnabled());
    }

    void ptSetSignWithoutOutputsOpensUntickedAndSavesZero()
    {
        PosTableItem r = CPosTableRig::Item(3, 10);
        r.ptSet = 0x10; // pass sign, no output bit
        r.triggerPos = 99;
        CDlgPosTableItem* editor = OpenOn(3, r);
        QVERIFY(editor);
        // Without an output bit, the PT output box opens unticked and the trigger position is
        // disabled.
        QVERIFY(!editor->findChild<QCheckBox*>(QStringLiteral("checkPtOutput"))->isChecked());
        QVERIFY(!EditOf(*editor, "editTriggerPos")->isEnabled());
        // Saving writes ptSet as 0, dropping the pass sign, while the trigger position 99 stays on
        // the drive.
        editor->OnSave();
        QCOMPARE(rig.SimItem(1, 3).ptSet, std::uint16_t(0));
        QCOMPARE(rig.SimItem(1, 3).triggerPos, 99);
    }

    // Enter is the dialog's OK: it hides the editor and moves nowhere, from whichever control has the focus.
    void enterHidesTheEditorWithoutMoving_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("edit") << "editPosition";
        QTest::newRow("checkbox") << "checkContinuous";
    }

    void enterHidesTheEditorWithoutMoving()
    {
        QFETCH(QString, focus);
        // Item 0 holds position 100 so the check at the end can show it was not written either.
        rig.PutItem(1, 0, CPosTableRig::Item(3, 100));
        const PosTableItem before = CPosTableRig::Item(3, 4444);
        CDlgPosTableItem* editor = OpenOn(5, before);
        QVERIFY(editor && editor->isVisible());
        // Activated so the focus set next is the editor's own focus when Return is sent.
        editor->activateWindow();
        QWidget* target = editor->findChild<QWidget*>(focus);
        QVERIFY(target);
        target->setFocus(Qt::OtherFocusReason);
        // In the edit a new value is typed first, so the checks below show that Enter discards it
        // rather than saving.
        if (auto* edit = qobject_cast<QLineEdit*>(target))
            Retype(edit, QStringLiteral("777"));
        test::CBoxAnswerer boxes;
        QTest::keyClick(target, Qt::Key_Return);
        // The editor may hide after the key event returns, hence the retry.
        QTRY_VERIFY(!editor->isVisible());
        QCOMPARE(editor->ItemNumber(), 5u);
        QCOMPARE(view->SelectedItem(), 5u);
        QCOMPARE(rig.SimItem(1, 5), before); // Enter saves nothing
        QCOMPARE(rig.SimItem(1, 0).position, 100);
        QVERIFY(boxes.m_texts.isEmpty());
    }

    // The PT sign and outputs of one item never show on the next: an item without outputs starts
    // from "Start Sign" with none ticked, whatever the editor showed before.
    void ptOutputsStartFreshOnEveryItem_data()
    {
        QTest::addColumn<bool>("emptyNext");
        QTest::newRow("item without outputs") << false;
        QTest::newRow("empty item") << true;
    }

    void ptOutputsStartFreshOnEveryItem()
    {
        QFETCH(bool, emptyNext);
        PosTableItem marked = CPosTableRig::Item(3, 10);
        marked.ptSet = 0x11; // pass sign, PT 0
        // Item 0 is where Begin leads: either a plain item without outputs or an erased one.
        rig.PutItem(1, 0, emptyNext ? PosTableItem::Erased() : CPosTableRig::Item(3, 20));
        CDlgPosTableItem* editor = OpenOn(1, marked);
        QVERIFY(editor);
        auto* ptOutput = editor->findChild<QCheckBox*>(QStringLiteral("checkPtOutput"));
        auto checked = [editor](const char* name) {
            return editor->findChild<QAbstractButton*>(QLatin1String(name))->isChecked();
        };
        // The marked item opens with PT output, the pass sign and PT 0 all ticked.
        QVERIFY(ptOutput->isChecked());
        QVERIFY(checked("radioPassSign") && checked("checkPt0"));

        // Begin moves the same editor to item 0, and the boxes must not keep item 1's ticks.
        editor->findChild<QPushButton*>(QStringLiteral("btnBegin"))->click();
        QCOMPARE(editor->ItemNumber(), 0u);
        QVERIFY(!ptOutput->isChecked());
        // Ticking PT output on the fresh item selects Start Sign with no output ticked, and the
        // trigger position stays disabled.
        ptOutput->click();
        QVERIFY(checked("radioStartSign"));
        for (const char* name : {"radioEndSign", "radioPassSign", "checkPt0", "checkPt1", "checkPt2"})
            QVERIFY2(!checked(name), name);
        QVERIFY(!EditOf(*editor, "editTriggerPos")->isEnabled());
        // An erased item has no command to save under, so the save check applies only to the plain
        // item.
        if (emptyNext)
            return;
        editor->findChild<QCheckBox*>(QStringLiteral("checkPt1"))->click();
        test::CBoxAnswerer boxes;
        editor->OnSave();
        QVERIFY(boxes.m_texts.isEmpty());
        QCOMPARE(rig.SimItem(1, 0).ptSet, std::uint16_t(0x02)); // start sign, PT 1 only
    }

    void navigationMovesTheTableWindowAndTheEditor()
    {
        CDlgPosTableItem* editor = OpenOn(5, CPosTableRig::Item(3, 10));
        QVERIFY(editor);
        // The group title pads the item number to four digits, so 5 shows as 0005.
        QCOMPARE(editor->findChild<QGroupBox*>(QStringLiteral("groupItemNo"))->title(), QStringLiteral("Item No. : 0005"));
        // Each step is a button and the item both the editor and the list must show after it. Next
        // from 5 gives 6, Prev gives 5 and Begin gives 0. Prev at 0 stays at 0, End gives 255, and
        // Next at 255 stays there.
        const std::pair<const char*, std::uint32_t> steps[] = {
            {"btnNextItem", 6}, {"btnPrevItem", 5}, {"btnBegin", 0}, {"btnPrevItem", 0}, {"btnEnd", 255}, {"btnNextItem", 255}};
        for (const auto& [button, item] : steps) {
            auto* b = editor->findChild<QAbstractButton*>(QString::fromLatin1(button));
            b->click();
            QCOMPARE(editor->ItemNumber(), item);
            QCOMPARE(view->SelectedItem(), item);
        }
        // An empty item shows nothing and cannot be saved without a command.
        QCOMPARE(EditOf(*editor, "editPosition")->text(), QString());
        test::CBoxAnswerer boxes;
        editor->OnSave();
        QCOMPARE(boxes.m_texts, QStringList{"Data value which you want to write is out of range."});
        // The refusal puts the focus on the command box, the field the empty item lacks.
        QCOMPARE(editor->focusWidget(), static_cast<QWidget*>(editor->findChild<QComboBox*>(QStringLiteral("comboCommand"))));
    }
};

QTEST_MAIN(PosItemEditorTest)
#include "pos_item_editor_test.moc"
