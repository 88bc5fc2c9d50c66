// The position table window over a simulated line: what each cell shows, the
// check-inposition column by model, single steps, the clipboard, Clear All
// with Cancel, table files, and the running item followed in the list and in
// the item editor.
#include "PosTableRig.h"

#include "app/kit/ProgressDlg.h"
#include "app/views/pos_table/DlgPosTableItem.h"
#include "app/views/pos_table/PosTableFields.h"
#include "app/widgets/SlaveSelector.h"
#include "protocol/DriveNumbers.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <limits>

using namespace tavo;
using test::CPosTableRig;

namespace {

// Handed to the rig's constructor as its line; the editor test in this document passes 53.
constexpr unsigned kCom = 52;
constexpr std::uint8_t kServo = modelcode::ServoVimaQ;    // 256 items
constexpr std::uint8_t kStep = modelcode::StepVimaQ;      // 256 items
constexpr std::uint8_t kSmall = modelcode::ServoVimaQAll; // 64 items

// Look up a named push button or action in the view, returning null if no child has that name.
QPushButton* ButtonOf(QWidget& w, const char* name)
{
    return w.findChild<QPushButton*>(QString::fromLatin1(name));
}
QAction* ActionOf(QWidget& w, const char* name)
{
    return w.findChild<QAction*>(QString::fromLatin1(name));
}

// An item of the command whose every field holds the widest number its
// type shows, and shows it: targets in their 10000 form, the PT set in
// pass mode.
PosTableItem WidestItem(std::uint16_t command, std::uint16_t count)
{
    // The most negative 32-bit value has the most characters of any signed 32-bit number: 11,
    // counting the sign.
    constexpr std::int32_t kWidest32 = std::numeric_limits<std::int32_t>::min();
    constexpr std::uint16_t kWidest16 = std::numeric_limits<std::uint16_t>::max();
    // For count 256 this is the offset plus 255, the last item in the 10000 form that jump cells
    // show, as 10255 does in the cell test.
    const auto target = static_cast<std::uint16_t>(PosTableItem::kJumpTargetOffset + count - 1);
    PosTableItem r = PosTableItem::Erased();
    r.command = command;
    r.position = r.triggerPos = r.pushPosition = kWidest32;
    // Speeds are unsigned, so the same bits read as 2147483648.
    r.lowSpeed = r.highSpeed = r.pushSpeed = static_cast<std::uint32_t>(kWidest32);
    r.accelTime = r.decelTime = r.waitTime = r.continuous = r.loopCount = kWidest16;
    r.triggerTime = r.pushRatio = r.pushMode = kWidest16;
    r.jumpTarget = r.jpt0 = r.jpt1 = r.jpt2 = r.loopJumpTarget = target;
    r.ptSet = 0xFFF7; // sign mode "pass"
    // Loop clear takes no 10000 form, so it holds the plain last item instead.
    r.loopClearItem = static_cast<std::uint16_t>(count - 1);
    // Check inpos shows only as 0 or 1 (row 6 of the cell test shows 2 as blank), so it is set to
    // 1 rather than to the widest value.
    r.checkInpos = 1;
    return r;
}

void WriteText(const QString& path, const std::string& text)
{
    // Binary mode keeps the \r\n line ends exactly as written, and trunc empties any file already
    // at the path.
    std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
    out << text;
}

} // namespace

class PosTableTest : public QObject {
    Q_OBJECT

    CPosTableRig rig{kCom};

private slots:
    // Unlike the editor test, each test here starts its own line, with the drives and model it
    // needs.
    void initTestCase() { QVERIFY(rig.Prepare()); }

    void cleanup() { rig.Stop(); }

    // Each row names a cell of the list and the text it must show, with an empty string for a
    // blank cell.
    void cellsAreBlankWhereTheCommandOrTheTargetSaysSo_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("shown");
        // Row 0: "ABS - Normal Motion" with every field set.
        QTest::newRow("position") << 0 << int(kColPosition) << "-1000";
        QTest::newRow("command") << 0 << int(kColCommand) << "3";
        QTest::newRow("accel") << 0 << int(kColAccel) << "50";
        QTest::newRow("jump in the 10000 form") << 0 << int(kColJump) << "10003";
        // jpt0 is 300, past the 256 items, so its cell is blank.
        QTest::newRow("jump beyond the table") << 0 << int(kColJpt0) << "";
        QTest::newRow("jump plain") << 0 << int(kColJpt1) << "5";
        QTest::newRow("no jump") << 0 << int(kColJpt2) << "";
        QTest::newRow("loop jump to the last item") << 0 << int(kColLoopJump) << "10255";
        // The loop clear field holds 10003, a 10000-form number this field does not take, so its
        // cell is blank.
        QTest::newRow("loop clear takes no 10000 form") << 0 << int(kColLoopClear) << "";
        QTest::newRow("check inpos") << 0 << int(kColCheckInpos) << "1";
        // Row 0's ptSet 0x10 | 0x03 carries the pass sign with outputs, so trigger position and
        // trigger time both show.
        QTest::newRow("trigger in pass mode") << 0 << int(kColTriggerPos) << "77";
        QTest::newRow("trigger time in pass mode") << 0 << int(kColTriggerTime) << "88";
        QTest::newRow("no push for ABS") << 0 << int(kColPushRatio) << "";
        // Row 1: "ABS - Only High Speed".
        QTest::newRow("high only: low blank") << 1 << int(kColLowSpeed) << "";
        QTest::newRow("high only: high") << 1 << int(kColHighSpeed) << "20000";
        QTest::newRow("high only: decel blank") << 1 << int(kColDecel) << "";
        // Row 2: "Move Origin".
        QTest::newRow("origin: position blank") << 2 << int(kColPosition) << "";
        QTest::newRow("origin: continuous") << 2 << int(kColContinuous) << "1";
        QTest::newRow("origin: wait time") << 2 << int(kColWait) << "250";
        // Row 3: "Clear Position".
        QTest::newRow("clear: position") << 3 << int(kColPosition) << "7";
        QTest::newRow("clear: continuous blank") << 3 << int(kColContinuous) << "";
        QTest::newRow("clear: check inpos blank") << 3 << int(kColCheckInpos) << "";
        // Row 4: push, end sign (no trigger).
        QTest::newRow("push ratio") << 4 << int(kColPushRatio) << "50";
        QTest::newRow("push position") << 4 << int(kColPushPosition) << "-30";
        // Row 4's ptSet 0x08 | 0x01 has the end sign, so the trigger position 5 is on the drive
        // but not shown. The PT Set column shows the whole value, 0x09, as 9.
        QTest::newRow("end sign: no trigger") << 4 << int(kColTriggerPos) << "";
        QTest::newRow("pt set as one number") << 4 << int(kColPtSet) << "9";
        // Row 5: empty.
        QTest::newRow("empty: number") << 5 << int(kColNo) << "5";
        QTest::newRow("empty: command") << 5 << int(kColCommand) << "";
        QTest::newRow("empty: wait") << 5 << int(kColWait) << "";
        QTest::newRow("empty: loop count") << 5 << int(kColLoopCount) << "";
        // Row 6: odd values.
        QTest::newRow("check inpos neither 0 nor 1") << 6 << int(kColCheckInpos) << "";
        QTest::newRow("loop clear plain") << 6 << int(kColLoopClear) << "3";
        QTest::newRow("loop count") << 6 << int(kColLoopCount) << "4";
    }

    void cellsAreBlankWhereTheCommandOrTheTargetSaysSo()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, shown);
        // Every row runs against the same six filled items on one 256-item drive; item 5 is left
        // empty.
        rig.Start({{1, kServo}});
        PosTableItem full = CPosTableRig::Item(3, -1000);
        full.accelTime = 50;
        full.continuous = 1;
        full.jumpTarget = 10003;
        full.jpt0 = 300;
        full.jpt1 = 5;
        full.loopCount = 2;
        full.loopJumpTarget = 10255;
        full.loopClearItem = 10003;
        full.checkInpos = 1;
        full.ptSet = 0x10 | 0x03;
        full.triggerPos = 77;
        full.triggerTime = 88;
        rig.PutItem(1, 0, full);
        rig.PutItem(1, 1, CPosTableRig::Item(1, 100));
        // Move Origin at position 500: the position cell is blank, while continuous and wait time
        // show.
        PosTableItem origin = CPosTableRig::Item(8, 500);
        origin.continuous = 1;
        origin.waitTime = 250;
        rig.PutItem(1, 2, origin);
        // Clear Position: position 7 shows, while continuous and check inpos are set to 1 yet show
        // blank.
        PosTableItem clear = CPosTableRig::Item(9, 7);
        clear.continuous = 1;
        clear.checkInpos = 1;
        rig.PutItem(1, 3, clear);
        PosTableItem push = CPosTableRig::Item(10, 2000);
        push.pushPosition = -30;
        push.ptSet = 0x08 | 0x01;
        push.triggerPos = 5;
        rig.PutItem(1, 4, push);
        PosTableItem odd = CPosTableRig::Item(0, 1);
        odd.checkInpos = 2;
        odd.loopClearItem = 3;
        odd.loopCount = 4;
        rig.PutItem(1, 6, odd);
        rig.Connect();
        auto view = rig.OpenView(1);
        QVERIFY(view);
        // There are 256 rows, one per item of this model, whether or not the item holds anything.
        QCOMPARE(view->Model()->rowCount(), 256);
        QCOMPARE(CPosTableRig::Cell(*view, row, column), shown);
    }

    void headersAndTheWidestValuesFitTheirColumnsAndTheCheckInposColumnFollowsTheModel()
    {
        // Slave 2, of the stepper model, is there for the Check Inpos column checks at the end.
        rig.Start({{1, kServo}, {2, kStep}});
        // Every command once, every field at the widest value its type can show.
        for (std::uint16_t command = 0; command < kPosCommandCount; ++command)
            rig.PutItem(1, command, WidestItem(command, 256));
        rig.Connect();
        auto view = rig.OpenView(1);
        QVERIFY(view);
        QTableView* list = view->List();
        const QStringList headers{"No.",
                                  "CMD",
                                  "Position",
                                  "Low Spd",
                                  "High Spd",
                                  "Accel",
                                  "Decel",
                                  "Wait Time",
                                  "Continuous",
                                  "JP Table No.",
                                  "JPT 0",
                                  "JPT 1",
                                  "JPT 2",
                                  "Loop Count",
                                  "Loop JP Table No.",
                                  "PT Set",
                                  "Loop Count Clear",
                                  "Check Inpos",
                                  "Trigger Pos",
                                  "Trigger Time",
                                  "Push Ratio",
                                  "Push Speed",
                                  "Push Position",
                                  "Push Mode"};
        QCOMPARE(view->Model()->columnCount(), 24);
        QHeaderView* header = list->horizontalHeader();
        for (int c = 0; c < 24; ++c) {
            QCOMPARE(view->Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), headers[c]);
            bool shown = false;
            // A column that no command fills would make the width check below prove nothing, so
            // each column must show a value in some row.
            for (int row = 0; row < kPosCommandCount && !shown; ++row)
                shown = !CPosTableRig::Cell(*view, row, c).isEmpty();
            QVERIFY2(shown, qPrintable(headers[c] + QStringLiteral(": no item shows a value")));
            // The width needed is the larger of the header's hint and every row's cell hint, and
            // the column must be at least that wide.
            int needed = header->sectionSizeHint(c);
            for (int row = 0; row < kPosCommandCount; ++row)
                needed = std::max(needed, list->sizeHintForIndex(view->Model()->index(row, c)).width());
            QVERIFY2(list->columnWidth(c) >= needed, qPrintable(QStringLiteral("%1: %2 pixels wide, %3 needed")
                                                                    .arg(headers[c])
                                                                    .arg(list->columnWidth(c))
                                                                    .arg(needed)));
        }
        QVERIFY(!header->sectionsClickable());

        // To the stepper and back.
        view->findChild<CSlaveSelector*>()->ChooseSlave(2);
        QVERIFY(CPosTableRig::WaitLoaded(*view, 2));
        QVERIFY(list->isColumnHidden(kColCheckInpos));
        view->findChild<CSlaveSelector*>()->ChooseSlave(1);
        QVERIFY(CPosTableRig::WaitLoaded(*view, 1));
        QVERIFY(!list->isColumnHidden(kColCheckInpos));
        const int shownWidth = list->columnWidth(kColCheckInpos);
        QVERIFY(shownWidth >= header->sectionSizeHint(kColCheckInpos));

        // A width the user chose survives the trip.
        list->setColumnWidth(kColCheckInpos, shownWidth + 40);
        view->findChild<CSlaveSelector*>()->ChooseSlave(2);
        QVERIFY(CPosTableRig::WaitLoaded(*view, 2));
        view->findChild<CSlaveSelector*>()->ChooseSlave(1);
        QVERIFY(CPosTableRig::WaitLoaded(*view, 1));
        QCOMPARE(list->columnWidth(kColCheckInpos), shownWidth + 40);
    }

    void refreshReadsAgainTheItemsTheWindowHoldsAndNoOthers()
    {
        rig.Start({{1, kSmall}});
        rig.PutItem(1, 0, CPosTableRig::Item(0, 100));
        rig.PutItem(1, 5, CPosTableRig::Item(1, 500));
        rig.Connect();
        auto view = rig.OpenView(1);
        QVERIFY(view);
        QCOMPARE(CPosTableRig::Cell(*view, 0, kColPosition), QStringLiteral("100"));
        // Changed on the drive behind the window's back; item 9 was empty
        // when the window read the table.
        rig.PutItem(1, 0, CPosTableRig::Item(0, -700));
        // Item 5 is erased on the drive, so after Refresh its command cell must be blank.
        rig.PutItem(1, 5, PosTableItem::Erased());
        // Item 9 gets a command on the drive, but after Refresh its cell must still be blank.
        rig.PutItem(1, 9, CPosTableRig::Item(2, 900));
        QPushButton* refresh = ButtonOf(*view, "btnRefresh");
        refresh->click();
        QCOMPARE(CPosTableRig::Cell(*view, 0, kColPosition), QStringLiteral("-700"));
        QCOMPARE(CPosTableRig::Cell(*view, 5, kColCommand), QString());
        QCOMPARE(CPosTableRig::Cell(*view, 9, kColCommand), QString());
        // The button is enabled again once the refresh is done.
        QVERIFY(refresh->isEnabled());
    }

    void saveToRomAndLoadRomReachTheDrivesRomOnlyOnYes()
    {
        rig.Start({{1, kSmall}});
        rig.PutItem(1, 2, CPosTableRig::Item(0, 222));
        rig.Connect();
        auto view = rig.OpenView(1);
        QVERIFY(view);
        QPushButton* save = ButtonOf(*view, "btnSaveRom");
        QPushButton* load = ButtonOf(*view, "btnLoadRom");

        // The first box is answered No: its caption is checked, and the drive's ROM still has
        // nothing at item 2.
        test::XBoxAnswer no;
        no.press = QMessageBox::No;
        test::AnswerNextBox(no);
        save->click();
        QVERIFY(no.answered);
        QCOMPARE(no.caption, QStringLiteral("Save Position Table"));
        QVERIFY(rig.SimRomItem(1, 2).IsEmpty());
        {
            // Yes to every box gives the confirmation and then the done message under a second
            // caption, and item 2 reaches ROM.
            test::XYesToAll answers;
            save->click();
            QCOMPARE(answers.boxes.m_texts, (QStringList{"Do you really want to save it?", "Saving is done."}));
            QCOMPARE(answers.boxes.m_captions, (QStringList{"Save Position Table", "Save PosTable to ROM"}));
        }
        QCOMPARE(rig.SimRomItem(1, 2), CPosTableRig::Item(0, 222));
        QVERIFY(save->isEnabled());

        // Changed in the drive's RAM since: only Yes brings the saved table
        // back, into the drive and into the list.
        rig.PutItem(1, 2, CPosTableRig::Item(1, -5));
        // Item 3 is not in ROM, so a load from ROM must remove it.
        rig.PutItem(1, 3, CPosTableRig::Item(1, 33));
        test::XBoxAnswer notNow;
        notNow.press = QMessageBox::No;
        test::AnswerNextBox(notNow);
        load->click();
        QVERIFY(notNow.answered);
        QCOMPARE(notNow.caption, QStringLiteral("Load PosTable from ROM"));
        QCOMPARE(rig.SimItem(1, 2), CPosTableRig::Item(1, -5));
        {
            test::XYesToAll answers;
            load->click();
            // Loading reloads the list, which is waited for before comparing.
            QVERIFY(CPosTableRig::WaitLoaded(*view, 1));
            QCOMPARE(answers.boxes.m_texts, QStringList{"Do you really want to load saved data?"});
        }
        QCOMPARE(rig.SimItem(1, 2), CPosTableRig::Item(0, 222));
        // Loading replaces the whole table: item 3, absent from ROM, is gone from the drive and
        // blank in the list.
        QVERIFY(!rig.SimHolds(1, 3));
        QCOMPARE(CPosTableRig::Cell(*view, 2, kColPosition), QStringLiteral("222"));
        QCOMPARE(CPosTableRig::Cell(*view, 3, kColCommand), QString());
    }

    void runSelectedItemRunsTheTableFromThatItemWhateverTheModeAndNothingForAnEmptyOne()
    {
        rig.Start({{1, kServo}});
        // Item 4 jumps to item 5, which sits at position 500; item 6 stays empty.
        PosTableItem first = CPosTableRig::Item(0, 400);
        first.jumpTarget = 5;
        rig.PutItem(1, 4, first);
        rig.PutItem(1, 5, CPosTableRig::Item(0, 500));
        rig.Connect();
        auto view = rig.OpenView(1);
        QVERIFY(view);
        QAction* runSelected = ActionOf(*view, "actRunSelected");
        // An empty row: nothing is sent, so nothing runs.
        CPosTableRig::ClickRow(*view, 6);
        QCOMPARE(view->SelectedItem(), 6u);
        // For the empty row nothing reaches the drive, so its history of run items stays empty.
        runSelected->trigger();
        QVERIFY(rig.SimHistory(1).empty());

        // Single steps chosen: the item still runs on into the item it jumps to.
        view->findChild<QRadioButton*>(QStringLiteral("radioSingleStep"))->click();
        CPosTableRig::ClickRow(*view, 4);
        QCOMPARE(view->SelectedItem(), 4u);
        QVERIFY(runSelected->isEnabled());
        runSelected->trigger();
        // Waits, for up to ten seconds, until something has run and the drive has stopped.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.SimHistory(1).empty() && !rig.SimRunning(1), 10000);
        // Even with single steps chosen, the selected item runs on into its jump. The history is 4
        // then 5, and the command position ends at item 5's 500.
        QCOMPARE(rig.SimHistory(1), (std::vector<std::uint16_t>{4, 5}));
        std::int32_t at = 0;
        rig.line->WithDrive(1, [&](sim::CSimDrive& d) { at = d.Status().commandPos; });
        QCOMPARE(at, 500);
    }

    void singleStepSendsAFirstStepThenNextAndARowClickStartsOver()
    {
        rig.Start({{1, kServo}});
        // Items 0, 1 and 2 sit at positions 10, 20 and 30, each jumping to the next; item 2 jumps
        // to item 3, which is empty.
        for (std::uint16_t i = 0; i < 3; ++i) {
            PosTableItem r = CPosTableRig::Item(0, 10 * (i + 1));
            r.lowSpeed = 5000;
            r.jumpTarget = i + 1;
            rig.PutItem(1, i, r);
        }
        rig.Connect();
        auto view = rig.OpenView(1);
        QVERIFY(view);
        QPushButton* run = ButtonOf(*view, "btnRun");
        view->findChild<QRadioButton*>(QStringLiteral("radioSingleStep"))->click();
        QVERIFY(view->Drive()->IsSingleStepMode());
        CPosTableRig::ClickRow(*view, 0);
        QTRY_VERIFY(run->isEnabled());
        QCOMPARE(run->text(), QStringLiteral("Run"));

        // Presses once, then waits until both the simulated drive and the view's drive object are
        // idle, so the next press starts from rest.
        auto stepAndSettle = [&] {
            run->click();
            QTRY_VERIFY_WITH_TIMEOUT(!rig.SimRunning(1), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(!view->Drive()->IsTableRunning() && !view->Drive()->IsMotionInProgress(), 10000);
        };
        // The first press runs only item 0 and leaves a step pending; the button then reads Next.
        stepAndSettle();
        QCOMPARE(rig.SimHistory(1), (std::vector<std::uint16_t>{0}));
        QVERIFY(view->Drive()->IsSingleStepPending());
        QTRY_COMPARE(run->text(), QStringLiteral("Next"));

        // Next runs item 1, the item that item 0 jumps to.
        stepAndSettle();
        QCOMPARE(rig.SimHistory(1), (std::vector<std::uint16_t>{0, 1}));

        // A click on a row: the next press is a first step of that row.
        CPosTableRig::ClickRow(*view, 0);
        QVERIFY(!view->Drive()->IsSingleStepPending());
        QCOMPARE(run->text(), QStringLiteral("Run"));
        stepAndSettle();
        QCOMPARE(rig.SimHistory(1), (std::vector<std::uint16_t>{0, 1, 0}));

        // "Normal" forgets the pending step.
        view->findChild<QRadioButton*>(QStringLiteral("radioNormal"))->click();
        QVERIFY(!view->Drive()->IsSingleStepPending());
        QVERIFY(!view->Drive()->IsSingleStepMode());
        QCOMPARE(run->text(), QStringLiteral("Run"));
    }

    void clipboardCopiesCutsAndPastesAndACutOntoItselfWritesNothing()
    {
        rig.Start({{1, kServo}});
        const PosTableItem a = CPosTableRig::Item(3, 111);
        const PosTableItem b = CPosTableRig::Item(7, 222);
        rig.PutItem(1, 1, a);
        rig.PutItem(1, 2, b);
        rig.Connect();
        auto view = rig.OpenView(1);
        QVERIFY(view);
        // Paste starts disabled because nothing has been copied or cut.
        QAction* paste = ActionOf(*view, "actPasteItem");
        QVERIFY(!paste->isEnabled());

        // Copy stays for further pastes.
        CPosTableRig::ClickRow(*view, 1);
        // Item 1 (command 3 at 111) is copied and pasted on items 5 and 6; the mode stays Copy
        // after both pastes.
        ActionOf(*view, "actCopyItem")->trigger();
        QCOMPARE(view->ClipboardMode(), CViewPosTable::ClipMode::Copy);
        CPosTableRig::ClickRow(*view, 5);
        QCOMPARE(view->SelectedItem(), 5u);
        QVERIFY(paste->isEnabled());
        paste->trigger();
        CPosTableRig::ClickRow(*view, 6);
        paste->trigger();
        QCOMPARE(rig.SimItem(1, 5), a);
        QCOMPARE(rig.SimItem(1, 6), a);
        QCOMPARE(view->ClipboardMode(), CViewPosTable::ClipMode::Copy);
        QCOMPARE(CPosTableRig::Cell(*view, 6, kColPosition), QStringLiteral("111"));

        // Cut onto itself: nothing on the line, the clipboard emptied.
        CPosTableRig::ClickRow(*view, 2);
        ActionOf(*view, "actCutItem")->trigger();
        QCOMPARE(view->ClipboardMode(), CViewPosTable::ClipMode::Cut);
        // With the port's worker stopped, the line's request count taken here must not change when
        // item 2 is pasted onto itself.
        rig.Port()->StopWorker();
        const unsigned before = rig.line->Counts().requests;
        paste->trigger();
        QCOMPARE(rig.line->Counts().requests, before);
        // A cut pasted onto itself still empties the clipboard and disables Paste.
        QCOMPARE(view->ClipboardMode(), CViewPosTable::ClipMode::None);
        QVERIFY(!paste->isEnabled());
        QCOMPARE(rig.SimItem(1, 2), b);

        // Cut elsewhere moves the item.
        ActionOf(*view, "actCutItem")->trigger();
        CPosTableRig::ClickRow(*view, 9);
        paste->trigger();
        QCOMPARE(rig.SimItem(1, 9), b);
        QVERIFY(!rig.SimHolds(1, 2));
        QCOMPARE(view->ClipboardMode(), CViewPosTable::ClipMode::None);
        QCOMPARE(CPosTableRig::Cell(*view, 2, kColCommand), QString());
        QCOMPARE(CPosTableRig::Cell(*view, 9, kColCommand), QStringLiteral("7"));
    }

    void clearAllWithCancelMidwayLeavesTheItemsBeforeItCleared()
    {
        rig.Start({{1, kSmall}});
        // All 64 items hold command 3 at positions 1 to 64, so each kept item can be checked
        // against its own number.
        for (std::uint16_t i = 0; i < 64; ++i)
            rig.PutItem(1, i, CPosTableRig::Item(3, i + 1));
        rig.Connect();
        auto view = rig.OpenView(1);
        QVERIFY(view);

        test::XYesToAll answers;
        // Polls every millisecond for the visible progress dialog and rejects it once its position
        // reaches 10; cancelledAt < 0 lets it act only once.
        QTimer cancel;
        int cancelledAt = -1;
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<CProgressDlg*>(w); progress && progress->isVisible() &&
                                                                    cancelledAt < 0 && progress->Position() >= 10) {
                    cancelledAt = progress->Position();
                    static_cast<QDialog*>(progress)->reject();
                }
        });
        cancel.start(1);
        // OnClearAll returns only after the confirmation and the cancelled progress, so the timer
        // does its work inside this call.
        view->OnClearAll();
        cancel.stop();
        QCOMPARE(answers.boxes.m_texts.value(0), QStringLiteral("Do you want to clear all position table data?"));
        QCOMPARE(answers.boxes.m_captions.value(0), QStringLiteral("Clear Position Table Data"));
        QVERIFY(cancelledAt >= 10);
        // The first item still held marks where the cancel took effect. It must be at least 10 and
        // below 64, and every item from there on must be unchanged.
        int firstKept = 0;
        while (firstKept < 64 && !rig.SimHolds(1, std::uint16_t(firstKept)))
            ++firstKept;
        QVERIFY2(firstKept >= 10 && firstKept < 64, qPrintable(QString::number(firstKept)));
        for (int i = firstKept; i < 64; ++i)
            QCOMPARE(rig.SimItem(1, std::uint16_t(i)), CPosTableRig::Item(3, i + 1));
        QCOMPARE(CPosTableRig::Cell(*view, 0, kColCommand), QString());
        QCOMPARE(CPosTableRig::Cell(*view, firstKept, kColCommand), QStringLiteral("3"));
    }

    void aFileWithOnlyKey3LoadsAndAnotherModelsFileSendsNothing()
    {
        rig.Start({{1, kSmall}});
        rig.PutItem(1, 0, CPosTableRig::Item(3, 5));
        rig.PutItem(1, 7, CPosTableRig::Item(3, 6));
        rig.Connect();
        auto view = rig.OpenView(1);
        QVERIFY(view);
        QTemporaryDir dir;
        // The file names another model, so loading it must send nothing and say why, naming both
        // models in the details.
        const QString wrong = dir.filePath(QStringLiteral("step.txt"));
        WriteText(wrong, "[Info]\r\nModel=Tavo-STEP Vima-Q-ST\r\n[PosTable]\r\n3=3\t 100\t 1\t 2\t 3\t 4\t 5\t 0\t "
                         "65535\t 65535\t 65535\t 65535\t 0\t 65535\t 0\t 65535\t 0\r\n");
        {
            test::XYesToAll answers;
            // The worker is stopped around this load so the request count can be compared; it is
            // started again before the second load.
            rig.Port()->StopWorker();
            const unsigned before = rig.line->Counts().requests;
            test::AnswerNextFileDialog(wrong);
            view->OnLoadFile();
            QCOMPARE(rig.line->Counts().requests, before);
            QCOMPARE(answers.boxes.m_texts,
                     QStringList{"It is NOT a Position Table file or not a supported one.\nPlease check it again."});
            QCOMPARE(answers.boxes.m_captions, QStringList{"Load PosTable from file"});
            QCOMPARE(answers.boxes.m_details,
                     QStringList{QStringLiteral("The file is for Tavo-STEP Vima-Q-ST; this drive is %1.")
                                     .arg(QString::fromLatin1(view->Drive()->GetModelName()))});
            rig.Port()->StartWorker();
        }

        // Same model in other letters; one item of 17 values.
        const QString only3 = dir.filePath(QStringLiteral("only3.txt"));
        // The drive's own model name in capitals, so the load must accept it whatever the case.
        const std::string model = QString::fromLatin1(view->Drive()->GetModelName()).toUpper().toStdString();
        WriteText(only3, "[Info]\r\nModel=" + model + "\r\n[PosTable]\r\n3=3\t -4000\t 100\t 2000\t 30\t 40\t 5\t 1\t "
                                                      "65535\t 65535\t 65535\t 65535\t 0\t 65535\t 0\t 65535\t 1\r\n");
        test::XYesToAll answers;
        test::AnswerNextFileDialog(only3);
        view->OnLoadFile();
        // A file of the old layout cannot be checked whole: it loads, and the window says so.
        QCOMPARE(answers.boxes.m_texts,
                 QStringList{"The file was not saved by Tavo-MOTION (or by an older version): it could not be checked "
                             "whole before it was sent."});
        QCOMPARE(answers.boxes.m_details, QStringList{QDir::toNativeSeparators(only3)});
        QVERIFY(CPosTableRig::WaitLoaded(*view, 1));
        // Of the 17 values, command 3 comes first, position -4000 second, high speed 2000 fourth
        // and check inpos 1 last, while push mode reads 0.
        const PosTableItem three = rig.SimItem(1, 3);
        QCOMPARE(three.command, std::uint16_t(3));
        QCOMPARE(three.position, -4000);
        QCOMPARE(three.highSpeed, 2000u);
        QCOMPARE(three.checkInpos, std::uint16_t(1));
        QCOMPARE(three.pushMode, std::uint16_t(0));
        // Only item 3 remains: items 0 and 7, which were on the drive before, are gone.
        for (std::uint16_t i = 0; i < 64; ++i)
            QCOMPARE(rig.SimHolds(1, i), i == 3);
        QTRY_COMPARE(CPosTableRig::Cell(*view, 3, kColPosition), QStringLiteral("-4000"));
        QCOMPARE(CPosTableRig::Cell(*view, 0, kColPosition), QString());
    }

    // What "Save to File" says: done, or that the file could not be made where it was asked for.
    void saveToFileSaysWhatBecameOfTheFile_data()
    {
        QTest::addColumn<bool>("folderGoes");
        QTest::addColumn<QString>("text");
        QTest::newRow("saved") << false << "Saving to file is done.";
        QTest::newRow("folder gone after the dialog") << true << "Failed to save to file.";
    }

    void saveToFileSaysWhatBecameOfTheFile()
    {
        QFETCH(bool, folderGoes);
        QFETCH(QString, text);
        rig.Start({{1, kSmall}});
        rig.PutItem(1, 2, CPosTableRig::Item(3, 5));
        rig.Connect();
        auto view = rig.OpenView(1);
        QVERIFY(view);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("tables"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/table.txt");
        // The file dialog is modal, so a timer started before OnSaveFile picks the path and
        // accepts it. The timer deletes itself at the first visible dialog, so it acts once.
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, path, folder, folderGoes] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            poll->deleteLater();
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
            // Removing the folder after the accept, before the view writes, leaves the chosen path
            // unwritable. The box must then say saving failed, and no file may exist.
            if (folderGoes)
                QDir(folder).removeRecursively();
        });
        poll->start();
        test::XYesToAll answers;
        view->OnSaveFile();
        QCOMPARE(answers.boxes.m_texts, QStringList{text});
        QCOMPARE(answers.boxes.m_captions, QStringList{"Save PosTable to file"});
        QCOMPARE(QFile::exists(path), !folderGoes);
    }

    void theRunningTableIsFollowedInTheListAndTheEditor()
    {
        rig.Start({{1, kServo}});
        // Items 0, 1 and 2 jump in a ring (0 to 1 to 2 to 0), each with a wait of 600, so the
        // table runs until stopped.
        for (std::uint16_t i = 0; i < 3; ++i) {
            PosTableItem r = CPosTableRig::Item(0, 10 * (i + 1));
            r.lowSpeed = 5000;
            r.waitTime = 600;
            r.jumpTarget = (i + 1) % 3;
            rig.PutItem(1, i, r);
        }
        rig.Connect();
        auto view = rig.OpenView(1);
        QVERIFY(view);
        CPosTableRig::ClickRow(*view, 0);
        view->OpenEditor(0);
        CDlgPosTableItem* editor = view->Editor();
        QVERIFY(editor && editor->isVisible());
        QVERIFY(editor->IsNavigationEnabled());

        QPushButton* run = ButtonOf(*view, "btnRun");
        QTRY_VERIFY(run->isEnabled());
        run->click();
        QTRY_COMPARE_WITH_TIMEOUT(run->text(), QStringLiteral("Stop"), 10000);
        // The editor watches the drive on its own timer.
        QTRY_VERIFY_WITH_TIMEOUT(!editor->IsNavigationEnabled(), 10000);
        // Both the list's selection and the editor's item follow the running item through 1, 2 and
        // back to 0.
        for (std::uint32_t item : {1u, 2u, 0u}) {
            QTRY_COMPARE_WITH_TIMEOUT(view->SelectedItem(), item, 10000);
            QTRY_COMPARE_WITH_TIMEOUT(editor->ItemNumber(), item, 10000);
        }
        // Loading a file is disabled while the table runs and enabled again after Stop.
        QVERIFY(!ButtonOf(*view, "btnLoadFile")->isEnabled());
        // A second press of the button, which now reads Stop, stops the table.
        run->click();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.SimRunning(1), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(run->text(), QStringLiteral("Run"), 10000);
        QTRY_VERIFY(editor->IsNavigationEnabled());
        QVERIFY(ButtonOf(*view, "btnLoadFile")->isEnabled());
    }
};

QTEST_MAIN(PosTableTest)
#include "pos_table_test.moc"
