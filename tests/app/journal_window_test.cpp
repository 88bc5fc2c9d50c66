// The fault journal in TavoMOTION on a simulated line: the main window's
// status worker journals an alarm of a drive no window follows, the board
// list marks the drive while its alarm is active, the journal window lists
// the entry with its flags as lamps and the commands sent before it, follows
// entries another program adds, filters and exports them.
#include "app/shell/ChildFrame.h"
#include "app/shell/MainFrame.h"
#include "app/shell/ViewBoardList.h"
#include "app/views/journal/ViewFaultJournal.h"
#include "app/widgets/FListCtrl.h"
#include "app/widgets/Lamp.h"
#include "master/AlarmWatch.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "master/FaultJournal.h"
#include "protocol/MainWindowLink.h"
#include "sim/SimLine.h"
#include "support/LogDir.h"
#include "support/PtyLine.h"
#include "support/qt/SimRig.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <memory>

using namespace tavo;

namespace {

constexpr unsigned kCom = 44;
constexpr std::uint8_t kAlarmSlave = 3;
constexpr std::uint8_t kQuietSlave = 1;
constexpr int kBoundMs = 15000;

// The row of a slave in the board list; ROW_NONE when it has none.
CFListCtrl::Handle SlaveRow(CFListCtrl& list, std::uint8_t slave)
{
    const CFListCtrl::Handle port = list.GetNextRow(CFListCtrl::ROW_ROOT, CFListRows::NEXT_CHILD);
    for (CFListCtrl::Handle row = list.GetNextRow(port, CFListRows::NEXT_CHILD); row != CFListCtrl::ROW_NONE;
         row = list.GetNextRow(row, CFListRows::NEXT_SIBLING))
        if (list.GetCellText(row, 0) == QStringLiteral("Slave %1").arg(slave))
            return row;
    return CFListCtrl::ROW_NONE;
}

bool AlarmMarked(CFListCtrl& list, std::uint8_t slave)
{
    const CFListCtrl::Handle row = SlaveRow(list, slave);
    const auto* r = row != CFListCtrl::ROW_NONE ? list.Rows().GetRow(row) : nullptr;
    return r && r->items[CViewBoardList::kAlarmColumn].nImage == CViewBoardList::kAlarmImage;
}

// Answers the next file dialog with `name` typed in `folder`.
void TypeIntoNextFileDialog(const QString& folder, const QString& name)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, folder, name] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->deleteLater();
        dialog->setDirectory(folder);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            dialog->reject();
            return;
        }
        edit->setFocus(Qt::OtherFocusReason);
        edit->clear();
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    poll->start();
}

} // namespace

class JournalWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::CTempDir> dir;
    test::CSimRig rig{kCom};

    CViewFaultJournal* Journal() const
    {
        CChildFrame* window = rig.frame->Window(WindowKind::Journal);
        return window ? qobject_cast<CViewFaultJournal*>(window->View()) : nullptr;
    }
    CFListCtrl* BoardList() const
    {
        CChildFrame* window = rig.frame->Window(WindowKind::BoardList);
        auto* view = window ? qobject_cast<CViewBoardList*>(window->View()) : nullptr;
        return view ? view->List() : nullptr;
    }
    QStringList EntryEvents() const
    {
        QStringList events;
        for (const XJournalEntry& e : Journal()->Entries())
            events << QStringLiteral("%1 %2").arg(e.slave).arg(e.raised ? "raised" : "cleared");
        return events;
    }

private slots:
    void initTestCase()
    {
        dir = std::make_unique<test::CTempDir>();
        // This test's journal, not the build's.
        qputenv("TAVO_FAULT_JOURNAL", QByteArray::fromStdString(dir->Path() + "journal.sqlite"));
        QVERIFY(rig.Prepare());
        QVERIFY(rig.Start({{kQuietSlave, 1}, {kAlarmSlave, 30, true}}));
        rig.OpenFrame();
        rig.frame->LineOpened();
        rig.frame->OnNotification(kNotifyWindowBoardList, 1, 0);
        QVERIFY(BoardList());
    }

    void cleanupTestCase()
    {
        rig.Stop();
        qunsetenv("TAVO_FAULT_JOURNAL");
    }

    // The alarm rises on a drive no window follows and clears again: the
    // board list marks it meanwhile, the journal window lists both with the
    // status read's flags and the commands sent to that drive before.
    void anAlarmIsMarkedJournaledAndShownWithItsCommands()
    {
        rig.frame->OnNotification(kNotifyWindowJournal, 1, MakePortSlave(kCom, kAlarmSlave));
        CViewFaultJournal* journal = Journal();
        QVERIFY(journal);
        QCOMPARE(journal->DriveFilter(), std::optional<unsigned>(kAlarmSlave));
        QCOMPARE(journal->Entries().size(), std::size_t{0});
        CFListCtrl* list = BoardList();
        QVERIFY(!AlarmMarked(*list, kAlarmSlave));

        // What the user did before the alarm: the servo on, a position set and
        // a write the drive refuses; and a stop to another drive.
        CCommPort* port = rig.Port();
        QCOMPARE(port->DRV_ServoEnable(kAlarmSlave, 1), std::uint8_t{0});
        QCOMPARE(port->DRV_SetCommandPos(kAlarmSlave, 4321), std::uint8_t{0});
        QCOMPARE(port->DRV_SetParameter(kAlarmSlave, 250, 7), std::uint8_t{DMP_DATAERROR});
        QCOMPARE(port->DRV_MoveStop(kQuietSlave, false), std::uint8_t{0});
        QVERIFY(rig.WithDrive(kAlarmSlave, [](sim::CSimDrive& d) { d.RaiseAlarm(); }));

        QTRY_COMPARE_WITH_TIMEOUT(EntryEvents(), QStringList{QStringLiteral("3 raised")}, kBoundMs);
        QTRY_VERIFY_WITH_TIMEOUT(AlarmMarked(*list, kAlarmSlave), kBoundMs);
        QVERIFY(!AlarmMarked(*list, kQuietSlave));
        const XJournalEntry* entry = journal->SelectedEntry();
        QVERIFY(entry);
        QCOMPARE(entry->commandPos, 4321);
        QCOMPARE(entry->flags, std::string("Error All, Err Over load"));
        // Lamps of the flags the entry holds lit, the others dark.
        for (const auto& [bit, lit] : {std::pair{0, true}, {11, true}, {1, false}, {12, false}}) {
            auto* lamp = journal->findChild<CLamp*>(QStringLiteral("lampFlag%1").arg(bit));
            QVERIFY2(lamp, qPrintable(QString::number(bit)));
            QCOMPARE(lamp->IsLit(), lit);
        }
        // The last three commands are the user's, with their results; the
        // other drive's and the status reads are not among them.
        QVERIFY(entry->commands.size() >= 3);
        QStringList last;
        for (auto c = entry->commands.end() - 3; c != entry->commands.end(); ++c)
            last << QString::fromStdString(SentCommandLine(*c));
        QCOMPARE(last, (QStringList{"DRV_ServoEnable(1) -> ok", "DRV_SetCommandPos(4321) -> ok",
                                    "DRV_SetParameter(250, 7) -> DMP_DATAERROR 0x81"}));
        auto* commands = journal->findChild<QTableWidget*>(QStringLiteral("tableCommands"));
        QCOMPARE(commands->rowCount(), static_cast<int>(entry->commands.size()));
        QCOMPARE(commands->item(0, 2)->text(), QStringLiteral("DRV_SetParameter(250, 7)"));

        // The mark tells what is active.
        const QRect rowRect = list->GetRowRect(SlaveRow(*list, kAlarmSlave));
        QHelpEvent help(QEvent::ToolTip, rowRect.center(), list->viewport()->mapToGlobal(rowRect.center()));
        QApplication::sendEvent(list->viewport(), &help);
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), kBoundMs);
        QCOMPARE(
            QToolTip::text(),
            QStringLiteral("Slave 3: alarm active (Error All, Err Over load). The Fault Journal window lists it."));
        QToolTip::hideText();

        QVERIFY(rig.WithDrive(kAlarmSlave, [](sim::CSimDrive& d) { d.ClearAlarm(); }));
        QTRY_COMPARE_WITH_TIMEOUT(EntryEvents(), (QStringList{"3 cleared", "3 raised"}), kBoundMs);
        QTRY_VERIFY_WITH_TIMEOUT(!AlarmMarked(*list, kAlarmSlave), kBoundMs);
        QVERIFY(journal->SelectedEntry());
        // The selection stays on the entry it was on.
        QCOMPARE(journal->SelectedEntry()->raised, true);
    }

    // Entries another program adds appear; the filters by drive and time
    // pick from them; the export writes what is shown.
    void followsFiltersAndExports()
    {
        CViewFaultJournal* journal = Journal();
        QVERIFY(journal);
        const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
        {
            CFaultJournal other;
            QVERIFY(other.Open(dir->Path() + "journal.sqlite"));
            XJournalEntry old;
            old.timeMs = now - 10 * 86400 * 1000LL;
            old.port = 9;
            old.slave = 7;
            old.model = "Tavo-STEP Vima-Q-ALL";
            old.axisStatus = 0x81;
            old.flags = "Error All, Err Step Alarm";
            QVERIFY(other.Add(old));
        }
        journal->SetDriveFilter(std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(EntryEvents(), (QStringList{"7 raised", "3 cleared", "3 raised"}), kBoundMs);
        QVERIFY(journal->SelectEntry(journal->Entries().front().id));
        QVERIFY(journal->findChild<CLamp*>(QStringLiteral("lampFlag7"))->IsLit());

        struct Case {
            std::optional<unsigned> slave;
            std::optional<std::int64_t> since, until;
            QStringList events;
        } cases[] = {
            {7, std::nullopt, std::nullopt, {"7 raised"}},
            {kQuietSlave, std::nullopt, std::nullopt, {}},
            {std::nullopt, now - 86400 * 1000LL, std::nullopt, {"3 cleared", "3 raised"}},
            {std::nullopt, std::nullopt, now - 86400 * 1000LL, {"7 raised"}},
            {kAlarmSlave, now - 86400 * 1000LL, now + 86400 * 1000LL, {"3 cleared", "3 raised"}},
        };
        for (const Case& c : cases) {
            journal->SetDriveFilter(c.slave);
            journal->SetTimeFilter(c.since, c.until);
            QCOMPARE(EntryEvents(), c.events);
        }
        journal->SetDriveFilter(std::nullopt);
        journal->SetTimeFilter(std::nullopt, std::nullopt);

        // "Export CSV..." writes the shown entries.
        journal->SetDriveFilter(kAlarmSlave);
        TypeIntoNextFileDialog(QString::fromStdString(dir->Path()), QStringLiteral("alarms"));
        QTest::mouseClick(journal->findChild<QPushButton*>(QStringLiteral("btnExportCsv")), Qt::LeftButton);
        QFile csv(QString::fromStdString(dir->Path() + "alarms.csv"));
        QTRY_VERIFY_WITH_TIMEOUT(csv.exists(), kBoundMs);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].endsWith(QStringLiteral(",Pos Error,Last Commands")));
        QVERIFY2(lines[1].contains(QStringLiteral(",cleared,")), qPrintable(lines[1]));
        QVERIFY2(lines[2].contains(QStringLiteral(",raised,")) &&
                     lines[2].contains(QStringLiteral("DRV_SetParameter(250, 7) -> DMP_DATAERROR 0x81")),
                 qPrintable(lines[2]));
        journal->SetDriveFilter(std::nullopt);
    }

    // Its command opens it on every drive; the board list's button on the selected one.
    void theCommandShowsEveryDriveTheBoardListTheSelectedOne()
    {
        QPointer<CChildFrame> window = rig.frame->Window(WindowKind::Journal);
        QVERIFY(window);
        window->close();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.frame->Window(WindowKind::Journal), kBoundMs);
        rig.frame->OnWindowCommand(WindowKind::Journal);
        QVERIFY(Journal());
        QCOMPARE(Journal()->DriveFilter(), std::nullopt);
        QCOMPARE(EntryEvents(), (QStringList{"7 raised", "3 cleared", "3 raised"}));

        CFListCtrl* list = BoardList();
        list->SelectRow(SlaveRow(*list, kAlarmSlave), true);
        QTest::mouseClick(rig.frame->findChild<QPushButton*>(QStringLiteral("btnJournal")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Journal()->DriveFilter(), std::optional<unsigned>(kAlarmSlave), kBoundMs);
        QCOMPARE(EntryEvents(), (QStringList{"3 cleared", "3 raised"}));
    }
};

QTEST_MAIN(JournalWindowTest)
#include "journal_window_test.moc"
