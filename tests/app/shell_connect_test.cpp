// The shell on a simulated line: the connect dialog and Connection.ini, the
// three connect results, the board list and its buttons, drives that go
// away, the lost line, and the error box of a failed command.
#include "ShellTestViews.h"

#include "app/kit/ViewRegistry.h"
#include "app/shell/ChildFrame.h"
#include "app/shell/ConfigFolder.h"
#include "app/shell/DlgConnect.h"
#include "app/shell/MainFrame.h"
#include "app/shell/MessageBar.h"
#include "app/shell/QtMainWindowLink.h"
#include "app/shell/ViewBoardList.h"
#include "app/widgets/FListCtrl.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "platform/ComPorts.h"
#include "platform/Profile.h"
#include "platform/SerialLine.h"
#include "sim/SimLine.h"
#include "support/LogDir.h"
#include "support/PtyLine.h"
#include "support/qt/ModalBoxes.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTimer>

#include <fstream>
#include <functional>
#include <memory>

using namespace tavo;
using tavo::test::CJournalView;
using tavo::test::Journal;
using tavo::test::CBoxAnswerer;

namespace {

// COM number of the simulated line that init starts for most tests; it reappears as "Port 42" in
// the board list and as the first argument in "DRV_MoveStop(42, 3)".
constexpr unsigned kCom = 42;

// Waits for the connect dialog (opened modally somewhere), lets `act` set it
// up, then presses Connect from the dialog's own event loop.
class CConnectDriver {
public:
    // The timer fires every 5 ms and checks the active modal widget. Each new CDlgConnect gets
    // `act` once, then a Connect click. The click is queued so it runs after this timer slot
    // returns, from the dialog's own exec loop. The driver must exist before the code that opens
    // the dialog, and it keeps polling until it is destroyed.
    explicit CConnectDriver(std::function<void(CDlgConnect&)> act) : m_act(std::move(act))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* dlg = qobject_cast<CDlgConnect*>(QApplication::activeModalWidget());
            // m_dialog is a QPointer and turns null when its dialog is destroyed, so a later
            // dialog at the same address still counts as new. The dialog already handled is
            // skipped on every later tick.
            if (!dlg || m_dialog == dlg)
                return;
            m_dialog = dlg;
            m_seen = true;
            m_act(*dlg);
            QPushButton* connect = dlg->findChild<QPushButton*>(QStringLiteral("btnConnect"));
            QMetaObject::invokeMethod(connect, [connect] { QTest::mouseClick(connect, Qt::LeftButton); },
                                      Qt::QueuedConnection);
        });
        // The timer is a member, so polling stops when the driver goes out of scope, as it does at
        // the end of ConnectFrame.
        m_poll.start(5);
    }
    // Becomes true once any connect dialog has been handled; a test checks it to prove start-up
    // went through the dialog.
    bool Seen() const { return m_seen; }

private:
    std::function<void(CDlgConnect&)> m_act;
    QPointer<CDlgConnect> m_dialog;
    bool m_seen = false;
    QTimer m_poll;
};

// Selects the item whose text matches; if none matches, findText gives -1 and setCurrentIndex(-1)
// leaves the combo with no current item.
void Choose(CDlgConnect& dlg, const char* combo, const QString& text)
{
    auto* box = dlg.findChild<QComboBox*>(QString::fromLatin1(combo));
    box->setCurrentIndex(box->findText(text));
}

QStringList Items(QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Builds a simulated line on COM `com` and adds each (slave, model) pair, for example {{0, 20},
// {3, 1}, {7, 30}}. Before each pair is added, `tune` may change its options. Returns nullptr if
// any AddDrive or Start fails, so every caller QVERIFYs the result. An empty list gives a port on
// which no drive answers.
std::unique_ptr<sim::CSimLine> StartLine(unsigned com, std::initializer_list<std::pair<int, int>> drives,
                                         std::function<void(std::uint8_t, sim::SimDriveOptions&)> tune = {})
{
    auto line = std::make_unique<sim::CSimLine>(sim::SimLineConfig{com});
    for (auto [slave, model] : drives) {
        sim::SimDriveOptions options;
        if (tune)
            tune(static_cast<std::uint8_t>(slave), options);
        if (!line->AddDrive(static_cast<std::uint8_t>(slave), static_cast<std::uint8_t>(model), options))
            return nullptr;
    }
    if (!line->Start())
        return nullptr;
    return line;
}

// Calls `on` with each event that reaches `target`.
class CEventSpy : public QObject {
public:
    // Installs itself on `target` at construction. eventFilter returns false, so every event still
    // reaches the target after `on` has seen it.
    CEventSpy(QObject* target, std::function<void(QEvent*)> on) : m_on(std::move(on)) { target->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        m_on(e);
        return false;
    }

private:
    std::function<void(QEvent*)> m_on;
};

// Walks the first child of `parent`, then its siblings, until ROW_NONE. With ROW_ROOT it yields
// the port rows; with a port row it yields that port's drive rows, in display order.
std::vector<CFListCtrl::Handle> Children(CFListCtrl* list, CFListCtrl::Handle parent)
{
    std::vector<CFListCtrl::Handle> rows;
    for (CFListCtrl::Handle row = list->GetNextRow(parent, CFListRows::NEXT_CHILD); row != CFListRows::ROW_NONE;
         row = list->GetNextRow(row, CFListRows::NEXT_SIBLING))
        rows.push_back(row);
    return rows;
}

// The board list has four columns: name, model type, motor, and version or baudrate. The
// comparisons below always take all four cells of a row.
QStringList RowTexts(CFListCtrl* list, CFListCtrl::Handle row)
{
    QStringList cells;
    for (int c = 0; c < 4; ++c)
        cells << list->GetCellText(row, c);
    return cells;
}

} // namespace

// Each test starts from a fresh temp config folder and the three-drive line on kCom. `master` is a
// process-wide singleton, so cleanup must disconnect every port it holds before the next test.
class ConnectTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::CTempDir> config;
    std::unique_ptr<sim::CSimLine> line;
    std::unique_ptr<CMainFrame> frame;
    CCommMaster& master = CCommMaster::GetInstance();

    // Config->Path() is joined to file names with no separator, here and in init.
    QString IniPath() const { return QString::fromStdString(config->Path()) + QStringLiteral("Connection.ini"); }

    // Returns null while the board list window is not open, so it can sit inside QTRY conditions.
    CViewBoardList* BoardList()
    {
        CChildFrame* w = frame->Window(WindowKind::BoardList);
        return w ? qobject_cast<CViewBoardList*>(w->View()) : nullptr;
    }

    // The frame connected through its connect dialog to the three-drive
    // line, its board list open.
    void ConnectFrame()
    {
        // Created before the frame, because the frame's start-up opens the connect dialog modally.
        // The 20 s wait covers the scan of the line.
        CConnectDriver driver(
            [](CDlgConnect& dlg) { Choose(dlg, "comboPort", QStringLiteral("COM%1").arg(kCom)); });
        frame = std::make_unique<CMainFrame>();
        frame->show();
        QTRY_VERIFY_WITH_TIMEOUT(frame->IsConnected() && BoardList(), 20000);
        QVERIFY(frame->IsWatchdogRunning());
    }

private slots:
    // Runs once for the whole class. The private ports dir keeps port listing to the simulated
    // lines. The journal views are registered here and re-registered by the test that unregisters
    // one.
    void initTestCase()
    {
        test::UsePrivatePortsDir();
        test::RegisterJournalViews();
    }

    // A new config folder per test means Connection.ini is absent at the start, which the start-up
    // test checks. MotorDefines.ini names motors 43 and 41; the expected rows show them for slaves
    // 3 and 7.
    void init()
    {
        config = std::make_unique<test::CTempDir>();
        SetConfigFolder(config->Path());
        // Motor 10 (the STEP drive's) is not named here: that drive's own text shows.
        std::ofstream(config->Path() + "MotorDefines.ini") << "[MOTOR_NUMBER]\n43=Custom servo 43\n41=Custom servo 41\n";
        // Slaves 0, 3 and 7 with models 20, 1 and 30. Later tests index drive rows in this order:
        // row 2 is slave 3, row 3 is slave 7.
        line = StartLine(kCom, {{0, 20}, {3, 1}, {7, 30}});
        QVERIFY(line);
        Journal().clear();
        // Given the same pairs as the line just started.
        test::SlaveModels() = {{0, 20}, {3, 1}, {7, 30}};
    }

    // The frame goes first so its windows and watchdog stop while ports still exist. The loop
    // relies on Disconnect removing the port, so the next one moves to index 0. Then the line
    // closes, and the config folder is unset before its temp dir is deleted.
    void cleanup()
    {
        frame.reset();
        while (CCommPort* port = master.GetPortAt(0))
            master.Disconnect(port->GetPortNo());
        line.reset();
        SetConfigFolder({});
        config.reset();
    }

    void startUpConnectsThroughTheDialogAndListsThePortAndItsDrives()
    {
        // Fresh folder from init: the defaults below are the no-ini case.
        QVERIFY(!QFile::exists(IniPath()));
        QString preselectedPort, preselectedBaud;
        // Records what the dialog preselected before Choose overwrites it.
        CConnectDriver driver([&](CDlgConnect& dlg) {
            preselectedPort = dlg.findChild<QComboBox*>(QStringLiteral("comboPort"))->currentText();
            preselectedBaud = dlg.findChild<QComboBox*>(QStringLiteral("comboBaud"))->currentText();
            Choose(dlg, "comboPort", QStringLiteral("COM%1").arg(kCom));
        });
        // Collects every message box shown; a normal start-up must show none.
        CBoxAnswerer boxes;
        frame = std::make_unique<CMainFrame>();
        frame->show();
        QTRY_VERIFY_WITH_TIMEOUT(frame->IsConnected() && BoardList(), 20000);
        QVERIFY(driver.Seen());
        QVERIFY(boxes.m_texts.isEmpty());

        // Without Connection.ini: COM1 when there is one, else the first port; 115200.
        const std::vector<std::uint8_t> ports = CDlgConnect::EnumeratePorts();
        // The expected default depends on the machine's ports. If COM1 is not listed, the first
        // entry of EnumeratePorts is expected.
        const bool hasCom1 = std::find(ports.begin(), ports.end(), 1) != ports.end();
        QCOMPARE(preselectedPort, QStringLiteral("COM%1").arg(hasCom1 ? 1 : ports.front()));
        QCOMPARE(preselectedBaud, QStringLiteral("115200"));
        // Written before connecting, with what was chosen.
        QCOMPARE(ReadProfileInt(IniPath().toStdString(), "COMM", "PortNo", 0), int(kCom));
        QCOMPARE(ReadProfileInt(IniPath().toStdString(), "COMM", "Baudrate", 0), 115200);

        QVERIFY(frame->IsWatchdogRunning());
        // Once connected, the connect action is checked and drive commands such as Motion are
        // enabled.
        QVERIFY(frame->findChild<QAction*>(QStringLiteral("actConnect"))->isChecked());
        QVERIFY(frame->findChild<QAction*>(QStringLiteral("actMotion"))->isEnabled());

        CFListCtrl* list = BoardList()->List();
        // A single port row, expanded, whose children are the three drives in slave order 0, 3, 7.
        const auto top = Children(list, CFListCtrl::ROW_ROOT);
        QCOMPARE(top.size(), std::size_t(1));
        QCOMPARE(RowTexts(list, top[0]), QStringList({"Port 42", "", "", "Baudrate : 115200"}));
        QVERIFY(!list->IsCollapsed(top[0]));
        const auto drives = Children(list, top[0]);
        QCOMPARE(drives.size(), std::size_t(3));
        CCommPort* port = master.GetPortAt(0);
        struct XRow {
            std::uint8_t slave;
            QString motor;
            QString info;
        };
        // Slave 0's motor text is the drive's own. The type column is read from the drive's model
        // name and only checked to be non-empty.
        const XRow expected[] = {
            {0, "TM-42M", "Ver : Tavo-STEP Vima-Q-ST (V6.1.7)"},
            {3, "Custom servo 43", "Ver : Tavo-SERVO Vima-Q-ST (V6.3.2)"},
            {7, "Custom servo 41", "Ver : Tavo-SERVO Vima-Q-ALL (V7.0.3)"},
        };
        for (std::size_t i = 0; i < 3; ++i) {
            const XRow& e = expected[i];
            const QString type = QString::fromLatin1(port->GetDrive(e.slave)->GetModelName());
            QVERIFY(!type.isEmpty());
            QCOMPARE(RowTexts(list, drives[i]), QStringList({QStringLiteral("Slave %1").arg(e.slave), type, e.motor, e.info}));
        }
    }

    // The dialog is shown but not exec'd. OnConnect is called directly and scans within the call,
    // so any repaint of the label during the scan reaches the spy synchronously.
    void theScanShowsItsProgressWithConnectDisabledAndABusyCursor()
    {
        CDlgConnect dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        Choose(dlg, "comboPort", QStringLiteral("COM%1").arg(kCom));
        auto* label = dlg.findChild<QLabel*>(QStringLiteral("labelScan"));
        auto* connect = dlg.findChild<QPushButton*>(QStringLiteral("btnConnect"));
        QVERIFY(label && connect);
        QCOMPARE(dlg.ScanProgressText(), QString());

        // What each paint of the progress line showed, and the state around it.
        struct XPaint {
            QString text;
            bool connectEnabled;
            bool busyCursor;
        };
        std::vector<XPaint> paints;
        // Only paints with non-empty text are recorded. The connect button's state and the
        // override cursor are sampled at each of those paints.
        CEventSpy spy(label, [&](QEvent* e) {
            if (e->type() == QEvent::Paint && !label->text().isEmpty())
                paints.push_back({label->text(), connect->isEnabled(),
                                  QApplication::overrideCursor() &&
                                      QApplication::overrideCursor()->shape() == Qt::WaitCursor});
        });
        CBoxAnswerer boxes;
        dlg.OnConnect();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // Exactly 16 recorded paints, one per slave 1 to 16, so no step was skipped or painted
        // twice. For example, paint 3 must show "Scanning slave 3/16…".
        QCOMPARE(paints.size(), std::size_t(16));
        for (std::size_t i = 0; i < paints.size(); ++i) {
            QCOMPARE(paints[i].text, QStringLiteral("Scanning slave %1/16…").arg(i + 1));
            QVERIFY(!paints[i].connectEnabled);
            QVERIFY(paints[i].busyCursor);
        }
        // After the scan the progress text is cleared and the busy cursor is restored.
        QCOMPARE(dlg.ScanProgressText(), QString());
        QVERIFY(!QApplication::overrideCursor());
    }

    void boardListColumnsFitTheirTextsAfterEachRefresh()
    {
        // A second line on COM49 with slaves 2, 12 and 10; the board list shows them in slave
        // order.
        auto wide = StartLine(49, {{2, 50}, {12, 60}, {10, 1}});
        QVERIFY(wide);
        QCOMPARE(master.Connect(49, 115200), int(CCommMaster::ConnectOk));
        CViewBoardList view;
        // At 300 px wide, the columns' fit depends on their own widths, not on the view's.
        view.resize(300, 200); // far narrower than its columns
        view.show();
        view.RefreshList();
        CFListCtrl* list = view.List();
        // Checks the port row plus three drive rows (4 rows) with no text cut in any cell, and
        // every column at least its minimum width.
        auto checkWhole = [&] {
            std::vector<CFListCtrl::Handle> rows = Children(list, CFListCtrl::ROW_ROOT);
            const auto drives = Children(list, rows.front());
            rows.insert(rows.end(), drives.begin(), drives.end());
            QCOMPARE(rows.size(), std::size_t(4));
            for (CFListCtrl::Handle row : rows)
                for (int c = 0; c < 4; ++c)
                    QCOMPARE(list->GetShownText(row, c), list->GetCellText(row, c));
            for (int c = 0; c < 4; ++c)
                QVERIFY(list->GetColumnWidth(c) >= CViewBoardList::MinimumColumnWidth(c));
        };
        checkWhole();
        // The first drive row under the port row, whose model name is the longest text in column
        // 1.
        const CFListCtrl::Handle mini = Children(list, Children(list, CFListCtrl::ROW_ROOT).front()).front();
        QCOMPARE(list->GetCellText(mini, 1), QStringLiteral("Tavo-SERVO Vima-Q-Mini"));
        QVERIFY(list->GetColumnWidth(1) > CViewBoardList::MinimumColumnWidth(1)); // the long model name

        // A column made too narrow ends its texts with an ellipsis; the next refresh fits it again.
        list->SetColumnWidth(1, 70);
        const QString shown = list->GetShownText(mini, 1);
        // The full name is 22 characters, so a shorter shown text ending in U+2026 (an ellipsis)
        // proves it was cut.
        QVERIFY2(shown.endsWith(QChar(0x2026)) && shown.size() < 22, qPrintable(shown));
        view.RefreshList();
        checkWhole();
    }

    void boardListSortsSlavesByNumberAndShowsTheDirection()
    {
        // Slaves 2, 10 and 12 tell number order from text order. Text order would give "Slave 10",
        // "Slave 12", "Slave 2".
        auto many = StartLine(49, {{2, 20}, {10, 1}, {12, 30}});
        QVERIFY(many);
        QCOMPARE(master.Connect(49, 115200), int(CCommMaster::ConnectOk));
        CViewBoardList view;
        view.show();
        view.RefreshList();
        CFListCtrl* list = view.List();
        const CFListCtrl::Handle port = Children(list, CFListCtrl::ROW_ROOT).front();
        auto order = [&] {
            QStringList texts;
            for (CFListCtrl::Handle row : Children(list, port))
                texts << list->GetCellText(row, 0);
            return texts;
        };
        // No sort indicator before the first click. The click lands 5 px into header section 0, at
        // half the header's height.
        QVERIFY(!list->Header()->isSortIndicatorShown());
        QTest::mouseClick(list->Header()->viewport(), Qt::LeftButton, {},
                          QPoint(list->Header()->sectionViewportPosition(0) + 5, list->Header()->height() / 2));
        QCOMPARE(order(), QStringList({"Slave 2", "Slave 10", "Slave 12"}));
        QVERIFY(list->Header()->isSortIndicatorShown());
        QCOMPARE(list->Header()->sortIndicatorSection(), 0);
        QCOMPARE(list->Header()->sortIndicatorOrder(), Qt::AscendingOrder);
        // Sorting the same column again reverses the order and flips the indicator to descending.
        list->SortByColumn(0);
        QCOMPARE(order(), QStringList({"Slave 12", "Slave 10", "Slave 2"}));
        QCOMPARE(list->Header()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    void commandsOfAWindowKindNotBuiltAreDisabledAndSaySo()
    {
        ConnectFrame();
        // The journal view for Parameter List is unregistered. UpdateCommandStates is what carries
        // that into the actions, so it must follow.
        UnregisterViewClass(QStringLiteral("CViewParamList"));
        frame->UpdateCommandStates();
        auto* toolBar = frame->findChild<QToolBar*>();
        QVERIFY(toolBar);
        const QString tip = QStringLiteral("This window is not available yet.");
        auto* paramList = frame->findChild<QAction*>(QStringLiteral("actParamList"));
        auto* axisParam = frame->findChild<QAction*>(QStringLiteral("actAxisParam"));
        QVERIFY(!paramList->isEnabled());
        QCOMPARE(paramList->toolTip(), tip);
        QVERIFY(!toolBar->widgetForAction(paramList)->isEnabled());
        QCOMPARE(toolBar->widgetForAction(paramList)->toolTip(), tip);
        // Only the kind that was unregistered is affected; Axis Parameter keeps its normal
        // tooltip.
        QVERIFY(axisParam->isEnabled());
        QVERIFY(axisParam->toolTip() != tip);

        // A board list built after the unregistering shows the same state on its buttons. An
        // enabled button has an empty tooltip.
        CViewBoardList list;
        auto* paramButton = list.findChild<QPushButton*>(QStringLiteral("btnParamList"));
        auto* axisButton = list.findChild<QPushButton*>(QStringLiteral("btnAxisParam"));
        QVERIFY(!paramButton->isEnabled());
        QCOMPARE(paramButton->toolTip(), tip);
        QVERIFY(axisButton->isEnabled());
        QCOMPARE(axisButton->toolTip(), QString());

        // Registering again restores the view for later tests, and the next UpdateCommandStates
        // re-enables the command.
        test::RegisterJournalViews();
        frame->UpdateCommandStates();
        QVERIFY(paramList->isEnabled());
        QVERIFY(paramList->toolTip() != tip);
    }

    void connectionIniChoosesTheDefaultsNextTime_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("baud");
        // A rate missing from the baud list falls back to 921600. A port no longer present falls
        // back to the first listed one; "first" is a marker resolved in the test. Its 9600 rate is
        // still taken.
        QTest::newRow("stored port and rate") << "[COMM]\nPortNo=43\nBaudrate=57600\n" << "COM43" << "57600";
        QTest::newRow("rate not in the list") << "[COMM]\nPortNo=42\nBaudrate=12345\n" << "COM42" << "921600";
        QTest::newRow("port gone") << "[COMM]\nPortNo=99\nBaudrate=9600\n" << "first" << "9600";
    }

    void connectionIniChoosesTheDefaultsNextTime()
    {
        QFETCH(QString, ini);
        QFETCH(QString, port);
        QFETCH(QString, baud);
        // A second, driveless line makes COM43 exist, so the stored PortNo=43 can be selected.
        auto second = StartLine(43, {});
        QVERIFY(second);
        // The dialog's combos are checked right after it is constructed, so the ini is written
        // before that.
        std::ofstream(IniPath().toStdString()) << ini.toStdString();
        CDlgConnect dlg;
        auto* ports = dlg.findChild<QComboBox*>(QStringLiteral("comboPort"));
        // Listed in ascending order whatever order they are found in.
        QStringList items = Items(ports);
        QStringList sorted = items;
        // Compares the number after "COM". COM9 sorts before COM42 here, although text order puts
        // COM42 first.
        std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
            return a.mid(3).toInt() < b.mid(3).toInt();
        });
        QCOMPARE(items, sorted);
        QVERIFY(items.contains(QStringLiteral("COM42")) && items.contains(QStringLiteral("COM43")));
        QCOMPARE(ports->currentText(), port == QStringLiteral("first") ? items.first() : port);
        QCOMPARE(dlg.findChild<QComboBox*>(QStringLiteral("comboBaud"))->currentText(), baud);
    }

    // The dialog watches the ports while it is open. A line started or closed during the test must
    // show up in, or leave, the list within 5 s.
    void portListFollowsThePortsPresent()
    {
        CDlgConnect dlg;
        auto* ports = dlg.findChild<QComboBox*>(QStringLiteral("comboPort"));
        Choose(dlg, "comboPort", QStringLiteral("COM%1").arg(kCom));
        const QString firstBefore = ports->itemText(0);
        auto extra = StartLine(44, {});
        QVERIFY(extra);
        // Starting the COM44 line adds it without reopening the dialog.
        QTRY_VERIFY_WITH_TIMEOUT(Items(ports).contains(QStringLiteral("COM44")), 5000);
        // The tooltip names the device behind the number.
        QCOMPARE(ports->itemData(ports->findText(QStringLiteral("COM44")), Qt::ToolTipRole).toString(),
                 QString::fromStdString(VirtualPortsDir() + "/COM44"));
        // A changed list selects the first port again.
        QCOMPARE(ports->currentIndex(), 0);
        extra.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!Items(ports).contains(QStringLiteral("COM44")), 5000);
        // Once COM44 is gone, the list's first entry is the same as before.
        QCOMPARE(ports->itemText(0), firstBefore);
    }

    void theThreeConnectResultsAndTheirMessages_data()
    {
        QTest::addColumn<int>("com");
        // 0 none, 1 unsupported only, 2 supported and unsupported, -1 no device, -2 a drive on a line held by
        // another open
        QTest::addColumn<int>("drives");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        // For the held line, the message also names the device path. The last row connects but
        // still reports the unsupported slave in an error box.
        QTest::newRow("no converter") << 45 << -1 << false
                                      << "Connection failed.\nCommunication Converter was NOT found.";
        QTest::newRow("line held by another open")
            << 49 << -2 << false
            << QStringLiteral("Connection failed.\nCommunication Converter was NOT found.\n%1/COM49 is in use by "
                              "another program: close that program, then connect again.")
                   .arg(QString::fromStdString(VirtualPortsDir()));
        QTest::newRow("no drive") << 46 << 0 << false << "No drive of Tavo-MOTION Vima-Q product was found.";
        QTest::newRow("only an unsupported drive")
            << 47 << 1 << false
            << "No drive of Tavo-MOTION Vima-Q product was found.\n\r\n\rSlaveNo :  1\tNot supported drive model [2]";
        QTest::newRow("a supported and an unsupported drive")
            << 48 << 2 << true << "SlaveNo :  1\tNot supported drive model [2]";
    }

    void theThreeConnectResultsAndTheirMessages()
    {
        QFETCH(int, com);
        QFETCH(int, drives);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        // Slave 1 is added as model 1 but reports model 2, which is the number shown as "[2]" in
        // the expected messages.
        auto unsupported = [](std::uint8_t slave, sim::SimDriveOptions& o) {
            if (slave == 1)
                o.reportedModel = 2;
        };
        // The drive layout follows the `drives` code: two drives, one unsupported drive, one
        // supported drive, or none. Codes -1 and 0 both start a driveless line.
        std::unique_ptr<sim::CSimLine> other;
        if (drives == 2)
            other = StartLine(static_cast<unsigned>(com), {{0, 20}, {1, 1}}, unsupported);
        else if (drives == 1)
            other = StartLine(static_cast<unsigned>(com), {{1, 1}}, unsupported);
        else if (drives == -2)
            other = StartLine(static_cast<unsigned>(com), {{0, 20}});
        else
            other = StartLine(static_cast<unsigned>(com), {});
        QVERIFY(other);

        CDlgConnect dlg;
        Choose(dlg, "comboPort", QStringLiteral("COM%1").arg(com));
        QCOMPARE(dlg.findChild<QComboBox*>(QStringLiteral("comboPort"))->currentText(), QStringLiteral("COM%1").arg(com));
        // The device goes away between listing and connecting.
        if (drives == -1)
            other.reset();
        // Declared in the test's scope, so the port stays open through exec and the dialog meets a
        // line already in use.
        CSerialLine holder;
        if (drives == -2)
            QVERIFY(holder.Open(*ResolveComPort(static_cast<unsigned>(com)), 115200, 8, 0, 0));
        CBoxAnswerer boxes;
        bool done = false;
        int result = -1;
        // Runs once exec's loop starts. A failed connect leaves the dialog open, so it is rejected
        // to let exec return.
        QTimer::singleShot(0, &dlg, [&] {
            QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("btnConnect")), Qt::LeftButton);
            if (dlg.isVisible())
                dlg.reject();
        });
        result = dlg.exec();
        done = true;
        QVERIFY(done);
        QCOMPARE(result == QDialog::Accepted, accepted);
        // Every row shows exactly one box captioned "Error", including the accepted one, where the
        // box lists the unsupported slave.
        QCOMPARE(boxes.m_texts, QStringList({message}));
        QCOMPARE(boxes.m_captions, QStringList({"Error"}));
        // The master holds a port only after a successful connect; failures leave it with none.
        QCOMPARE(master.GetPortAt(0) != nullptr, accepted);
        // The Connect button is enabled again whatever the result.
        QVERIFY(dlg.findChild<QPushButton*>(QStringLiteral("btnConnect"))->isEnabled());
        // Remembered whatever the outcome.
        QCOMPARE(ReadProfileInt(IniPath().toStdString(), "COMM", "PortNo", 0), com);
    }

    // The master already holds kCom. Connecting to the same port through the dialog succeeds with
    // no box and leaves one port, not two.
    void connectingAgainClosesThePortHeldBefore()
    {
        QCOMPARE(master.Connect(kCom, 115200), int(CCommMaster::ConnectOk));
        CDlgConnect dlg;
        Choose(dlg, "comboPort", QStringLiteral("COM%1").arg(kCom));
        CBoxAnswerer boxes;
        QTimer::singleShot(0, &dlg, [&] {
            QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("btnConnect")), Qt::LeftButton);
        });
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        QVERIFY(boxes.m_texts.isEmpty());
        QVERIFY(master.GetPortAt(0) != nullptr);
        QVERIFY(master.GetPortAt(1) == nullptr);
    }

    void boardListButtonsOpenTheWindowOfTheChosenDrive_data()
    {
        // Row 0 is the port row and row n is the n-th drive row, so 2 is slave 3 and 3 is slave 7.
        // The port row, or no selection, opens the window for slave 0.
        QTest::addColumn<int>("row");  // -1 nothing selected, 0 port row, n drive row n
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("slave");
        QTest::newRow("slave 3, Motion Test") << 2 << "btnMotion" << int(WindowKind::Motion) << 3;
        QTest::newRow("port row, I/O Monitor") << 0 << "btnIOMonitor" << int(WindowKind::IOMonitor) << 0;
        QTest::newRow("nothing selected, Parameter List") << -1 << "btnParamList" << int(WindowKind::ParamList) << 0;
        QTest::newRow("slave 7, Axis Parameter") << 3 << "btnAxisParam" << int(WindowKind::AxisParam) << 7;
        QTest::newRow("slave 7, I/O Setting") << 3 << "btnIOSetting" << int(WindowKind::IOSetting) << 7;
        QTest::newRow("slave 3, Position Table") << 2 << "btnPosTable" << int(WindowKind::PosTable) << 3;
    }

    void boardListButtonsOpenTheWindowOfTheChosenDrive()
    {
        QFETCH(int, row);
        QFETCH(QString, button);
        QFETCH(int, kind);
        QFETCH(int, slave);
        ConnectFrame();
        CViewBoardList* view = BoardList();
        CFListCtrl* list = view->List();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        // The selection is made by a click 40 px right of the row's centre. Rows below the port
        // are reached through its children.
        if (row >= 0) {
            CFListCtrl::Handle handle = Children(list, CFListCtrl::ROW_ROOT)[0];
            if (row > 0)
                handle = Children(list, handle)[static_cast<std::size_t>(row - 1)];
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetRowRect(handle).center() + QPoint(40, 0));
            QCOMPARE(list->GetSelectedRow(), handle);
        }
        QTest::mouseClick(view->findChild<QPushButton*>(button), Qt::LeftButton);
        const auto k = static_cast<WindowKind>(kind);
        // QTRY because the window may open after the click returns. The view's slave is also
        // waited for.
        QTRY_VERIFY(frame->Window(k) != nullptr);
        auto* opened = dynamic_cast<CJournalView*>(frame->Window(k)->View());
        QTRY_COMPARE(opened->Slave(), slave);
        QCOMPARE(opened->Port(), int(kCom));
        // Pressing a button with nothing selected leaves the port row selected.
        if (row < 0)
            QCOMPARE(list->GetSelectedRow(), Children(list, CFListCtrl::ROW_ROOT)[0]);
    }

    void repeatTestButtonOpensAWindowEachTime()
    {
        ConnectFrame();
        CViewBoardList* view = BoardList();
        CFListCtrl* list = view->List();
        // Selects drive row 2, slave 7, without a mouse click.
        list->SelectRow(Children(list, Children(list, CFListCtrl::ROW_ROOT)[0])[2], true);
        QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("btnRepeat")), Qt::LeftButton);
        QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("btnRepeat")), Qt::LeftButton);
        // Unlike the other kinds, each press opens another Repeat window, so two presses give two
        // windows, both for slave 7.
        QTRY_COMPARE(frame->RepeatWindows().size(), std::size_t(2));
        for (CChildFrame* w : frame->RepeatWindows())
            QCOMPARE(dynamic_cast<CJournalView*>(w->View())->Slave(), 7);
    }

    // Destroying the frame stops the port's status worker, but the port stays open in the master
    // until cleanup disconnects it.
    void closingTheMainWindowStopsTheStatusWorker()
    {
        ConnectFrame();
        CCommPort* port = master.GetPortAt(0);
        QVERIFY(port && port->IsWorkerRunning());
        frame.reset();
        QVERIFY(!port->IsWorkerRunning());
        QVERIFY(port->IsOpen());
    }

    void aLostDriveClosesItsWindowsAndLeavesTheList()
    {
        // The drive at slave 3 falls silent; the port's worker removes it
        // (drive-removed notification, waited for; removal; refresh).
        ConnectFrame();
        // Opens a Motion window for slave 3 and an I/O Monitor for slave 7, through the frame's
        // notification path. MakePortSlave combines port kCom with the slave number.
        frame->OnNotification(kNotifyWindowMotion, 1, MakePortSlave(kCom, 3));
        frame->OnNotification(kNotifyWindowIOMonitor, 1, MakePortSlave(kCom, 7));
        QTRY_COMPARE(dynamic_cast<CJournalView*>(frame->Window(WindowKind::Motion)->View())->Slave(), 3);
        // Only slave 3 stops answering. The other two keep the port and its windows alive.
        line->WithDrive(3, [](sim::CSimDrive& d) { d.SetSilent(true); });
        QTRY_VERIFY_WITH_TIMEOUT(frame->Window(WindowKind::Motion) == nullptr, 20000);
        QVERIFY(frame->Window(WindowKind::IOMonitor) != nullptr);
        QVERIFY(frame->IsConnected());
        CFListCtrl* list = BoardList()->List();
        // The list shrinks to the two drives still answering, in slave order.
        QTRY_COMPARE(Children(list, Children(list, CFListCtrl::ROW_ROOT)[0]).size(), std::size_t(2));
        const auto rows = Children(list, Children(list, CFListCtrl::ROW_ROOT)[0]);
        QCOMPARE(list->GetCellText(rows[0], 0), QStringLiteral("Slave 0"));
        QCOMPARE(list->GetCellText(rows[1], 0), QStringLiteral("Slave 7"));
    }

    void drivesThatStopAnsweringAreDroppedAndTheLostLineIsReportedOnce()
    {
        ConnectFrame();
        frame->OnNotification(kNotifyWindowParamList, 1, MakePortSlave(kCom, 0));
        frame->OnNotification(kNotifyWindowRepeat, 1, MakePortSlave(kCom, 7));
        CBoxAnswerer boxes;
        sim::SimFaultConfig silent;
        // A drop of 1.0 makes the line drop every request, so every drive times out.
        silent.drop = 1.0;
        line->SetFaults(silent);
        // Every drive times out, is removed, the port closes; the watchdog
        // then closes the rest and says so.
        QTRY_VERIFY_WITH_TIMEOUT(!frame->IsConnected(), 20000);
        // Waits for exactly one box; the next wait checks that no second one follows.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.m_texts.size(), 1, 5000);
        // The watchdog stops before it says so: no second box can follow.
        QTRY_VERIFY(!frame->IsWatchdogRunning() && QApplication::activeModalWidget() == nullptr);
        QCOMPARE(boxes.m_texts, QStringList({"Serial communication was disconnected."}));
        QCOMPARE(boxes.m_captions, QStringList({"Error"}));
        // All child windows are gone, the watchdog is stopped, and the connect action is
        // unchecked.
        QVERIFY(frame->MdiArea()->subWindowList().isEmpty());
        QVERIFY(!frame->IsWatchdogRunning());
        QVERIFY(!frame->findChild<QAction*>(QStringLiteral("actConnect"))->isChecked());
    }

    void pullingThePlugClosesEveryDriveWindowAndSaysSoOnce()
    {
        ConnectFrame();
        frame->OnNotification(kNotifyWindowMotion, 1, MakePortSlave(kCom, 3));
        frame->OnNotification(kNotifyWindowRepeat, 1, MakePortSlave(kCom, 0));
        frame->OnNotification(kNotifyWindowRepeat, 1, MakePortSlave(kCom, 7));
        CBoxAnswerer boxes;
        // The line disappears at once, with no time-outs first. Repeat windows, which live outside
        // the MDI list, are closed as well.
        line->HangUp();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.m_texts.size(), 1, 10000);
        // The watchdog stops before it says so: no second box can follow.
        QTRY_VERIFY(!frame->IsWatchdogRunning() && QApplication::activeModalWidget() == nullptr);
        QCOMPARE(boxes.m_texts, QStringList({"Serial communication was disconnected."}));
        QVERIFY(frame->MdiArea()->subWindowList().isEmpty());
        QVERIFY(frame->RepeatWindows().empty());
        QVERIFY(!frame->IsConnected());
    }

    void aTimedOutCommandOffersRetryOnlyWhereSendingAgainDoesNoHarm_data()
    {
        QTest::addColumn<bool>("read");
        QTest::newRow("a read: Retry") << true;
        QTest::newRow("a stop: OK, sent once") << false;
    }

    void aTimedOutCommandOffersRetryOnlyWhereSendingAgainDoesNoHarm()
    {
        QFETCH(bool, read);
        ConnectFrame();
        // The worker is stopped so that the request count and the box come from the single command
        // below.
        CCommPort* port = master.GetPortAt(0);
        // Only this command on the line: the worker's polls would count the
        // same time-outs.
        port->StopWorker();
        CBoardInterface* drive = port->GetDrive(3);
        sim::SimFaultConfig silent;
        silent.drop = 1.0;
        line->SetFaults(silent);
        const unsigned requestsBefore = line->Counts().requests;
        CBoxAnswerer boxes;
        QMessageBox::StandardButtons offered;
        QString text;
        // The box's offer and text are captured first. The line is then made to answer again, so a
        // Retry can succeed. Retry is pressed when offered, otherwise the box is closed with Ok.
        boxes.m_onBox = [&](QMessageBox& box) {
            offered = box.standardButtons();
            text = box.text();
            line->SetFaults({});
            box.button(QMessageBox::Retry) ? box.button(QMessageBox::Retry)->click() : box.done(QMessageBox::Ok);
        };
        CMessageBar* bar = frame->MessageBar();
        if (read) {
            std::uint32_t output = 0;
            // The first attempt times out and Retry resends after the line answers again. The read
            // then succeeds, and the message bar's last line ends with "Return : 0x00".
            QVERIFY(drive->GetIOOutput(output));
            QCOMPARE(boxes.m_texts.size(), 1);
            QCOMPARE(offered, QMessageBox::Retry | QMessageBox::Cancel);
            QVERIFY2(!text.contains(QStringLiteral("may have carried")), qPrintable(text));
            QVERIFY(bar->LineCount() >= 1);
            QVERIFY2(bar->Line(bar->LineCount() - 1).endsWith(QStringLiteral("Return : 0x00")),
                     qPrintable(bar->Line(bar->LineCount() - 1)));
        } else {
            // MoveStop fails, and the box offers only Ok and warns that the command may have been
            // carried out. The bar shows the call with "Return : 0x06".
            QVERIFY(!drive->MoveStop(false));
            QCOMPARE(boxes.m_texts.size(), 1);
            QCOMPARE(offered, QMessageBox::StandardButtons(QMessageBox::Ok));
            QVERIFY2(text.contains(QStringLiteral("may have carried the command out")), qPrintable(text));
            // One silent attempt: the line never repeats a stop on its own,
            // and nobody can ask for it again.
            QCOMPARE(line->Counts().requests - requestsBefore, 1u);
            QVERIFY(bar->LineCount() >= 1);
            QCOMPARE(bar->Line(bar->LineCount() - 1), QStringLiteral("DRV_MoveStop(42, 3); Return : 0x06"));
        }
    }
};

// QTEST_MAIN creates the application and runs every private slot of ConnectTest, with init and
// cleanup around each test function. The .moc include after it supplies the meta-object code for
// this Q_OBJECT class defined in a .cpp.
QTEST_MAIN(ConnectTest)
#include "shell_connect_test.moc"
