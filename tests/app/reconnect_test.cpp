// Reconnecting a lost line with "Reconnect automatically" on: the windows stay,
// blank and disabled, and take their drives back when the line returns (the
// same port, or the same USB converter under another COM number); a window
// whose slave now holds another model closes; a drive that restarted meanwhile
// is named with the changes its RAM lost; nothing that moves a drive is sent
// again; past the limit the line is given up as without the setting.
#include "app/kit/DriveView.h"
#include "app/kit/WindowKind.h"
#include "app/shell/ChildFrame.h"
#include "app/shell/MainFrame.h"
#include "app/shell/MessageBar.h"
#include "app/shell/ViewBoardList.h"
#include "app/widgets/FListCtrl.h"
#include "app/widgets/JogButton.h"
#include "app/widgets/Lamp.h"
#include "app/widgets/ModalRuns.h"
#include "app/widgets/ReadOut.h"
#include "link/FrameTypes.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "models/BoardServoKind.h"
#include "protocol/DriveNumbers.h"
#include "sim/SimLine.h"
#include "sim/SimUsbIdentity.h"
#include "support/qt/FrameWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

using namespace tavo;

namespace {

// Port number of the simulated line. Tests compare it with GetPortNo() as a std::uint8_t, so it
// and kOtherCom must fit in eight bits.
constexpr unsigned kCom = 61;
// COM number the line comes back under in the "converter under another COM" row of
// theWindowsWaitAndComeBack.
constexpr unsigned kOtherCom = 62;
// Slave addresses of the two drives StartLine puts on the line, each with model kServo.
constexpr std::uint8_t kFirst = 1;
constexpr std::uint8_t kSecond = 2;
constexpr std::uint8_t kServo = 1;
// Model put at slave 2 in the swap row. It differs from kServo, so the window there must close
// rather than take the drive back.
constexpr std::uint8_t kOtherModel = 20;
// Upper bound for every wait in these tests. The real waits end as soon as their condition holds.
constexpr int kWaitMs = 20000;

// Returns the same identity on every call. It is published at StartLine and again after each
// Replug, so both publications describe one converter, and the program can match it under another
// COM number.
UsbConverterInfo Converter()
{
    return {"0403", "6001", "FTDI", "FT232R USB UART", "A10K3X2B"};
}

// Writes down every modal box that shows up and answers the ones it knows,
// from a timer that also runs inside their loops. A box still open at the next
// look is answered again: an answer that came before its loop ran is lost.
class CBoxWatch {
public:
    // writeAgain affects only the box named restartedBox. Every other box gets btnDiscard, or
    // reject() when it has no such button.
    explicit CBoxWatch(bool writeAgain = false) : m_writeAgain(writeAgain)
    {
        // Polls every 5 ms. Timers fire inside a modal box's nested event loop too, so boxes
        // opened with exec() are seen and answered while they block.
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Look(); });
        m_poll.start(5);
    }
    // Each box is added once, at its first sighting, as "objectName: text". Tests compare this
    // list exactly or require it empty.
    QStringList boxes; // object name: text

private:
    void Look()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible() || !box->isModal())
                continue;
            // m_seen holds QPointers, so a destroyed box leaves a null entry that can never equal
            // a live box. A later box is recorded even if it reuses the same address.
            if (std::find(m_seen.begin(), m_seen.end(), box) == m_seen.end()) {
                m_seen.push_back(box);
                boxes << box->objectName() + QStringLiteral(": ") + box->text();
            }
            // The answer runs later, so it holds a guarded pointer and does nothing if the box was
            // destroyed or hidden in between.
            QPointer<QMessageBox> target = box;
            const bool again = m_writeAgain && box->objectName() == QStringLiteral("restartedBox");
            // Posted with the box as context, so it is dropped if the box dies first. It is posted
            // again on every look while the box stays visible, which repeats an answer that came
            // too early.
            QTimer::singleShot(0, box, [target, again] {
                if (!target || !target->isVisible())
                    return;
                // btnWriteAgain is chosen only for the restartedBox when m_writeAgain is set.
                // Otherwise btnDiscard is clicked if present, and reject() closes the box when
                // neither button exists.
                if (auto* button = target->findChild<QPushButton*>(again ? QStringLiteral("btnWriteAgain")
                                                                         : QStringLiteral("btnDiscard")))
                    button->click();
                else
                    target->reject();
            });
        }
    }
    // Fixed at construction; chooses the answer Look gives to restartedBox.
    bool m_writeAgain;
    QTimer m_poll;
    // Boxes already recorded in boxes, so a box answered several times is still listed once.
    std::vector<QPointer<QMessageBox>> m_seen;
};

} // namespace

// One main frame serves every test in the case. Each test builds its own simulated line, and
// cleanup() tears the line and the frame's windows and connection down before the next test.
class ReconnectTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_ports;
    // Its path goes into TAVO_SYSFS_ROOT, and StartLine and the replug steps publish the converter
    // identity there for the line's device path.
    QTemporaryDir m_sysfs;
    std::unique_ptr<sim::CSimLine> m_line;
    std::unique_ptr<CMainFrame> m_frame;
    // The same singleton the frame works with. Port() and the connect and disconnect calls go
    // through it.
    CCommMaster& m_master = CCommMaster::GetInstance();

    // Adds servo drives at slaves 1 and 2 with servo on at start, then starts the line. The
    // identity is published only after Start succeeds, because DevicePath is needed for it. Any
    // failure returns false.
    bool StartLine()
    {
        m_line = std::make_unique<sim::CSimLine>(sim::SimLineConfig{kCom});
        for (std::uint8_t slave : {kFirst, kSecond}) {
            sim::SimDriveOptions options;
            options.servoOnAtStart = true;
            if (!m_line->AddDrive(slave, kServo, options))
                return false;
        }
        return m_line->Start() &&
               sim::PublishUsbIdentity(m_sysfs.path().toStdString(), m_line->DevicePath(), Converter());
    }

    // The setting is turned on before connecting, so the first loss is already handled by
    // reconnecting. The connection counts only if the watchdog runs once the frame has been told
    // the line opened.
    bool Connect(int limitSeconds)
    {
        m_frame->SetReconnect(true, limitSeconds);
        if (m_master.Connect(kCom, 115200) != CCommMaster::ConnectOk)
            return false;
        m_frame->LineOpened();
        return m_frame->IsWatchdogRunning();
    }

    // Only one port is ever open in these tests. The result may be null once it is disconnected,
    // and cleanup() checks for that.
    CCommPort* Port() const { return m_master.GetPortAt(0); }

    // The window of the kind for the slave, once it shows its drive.
    QPointer<CChildFrame> Open(WindowKind kind, std::uint8_t slave)
    {
        // Returns a null pointer if the window does not show its drive within kWaitMs.
        return test::OpenShown(*m_frame, kind, kCom, slave, kWaitMs);
    }

    static CDriveView* ViewOf(const QPointer<CChildFrame>& window) { return test::DriveViewOf(window); }

    QString MessageBarText() const { return test::MessageBarText(*m_frame); }

    // Checks each message bar line for the substring, so an earlier line still matches after later
    // messages arrive.
    bool MessageBarHas(const QString& part) const
    {
        const CMessageBar* bar = m_frame->MessageBar();
        for (int i = 0; i < bar->LineCount(); ++i)
            if (bar->Line(i).contains(part))
                return true;
        return false;
    }

    // Pulls the plug and waits until the windows wait for the line; the loss
    // lasts until the second attempt to find it again.
    bool PullAndWait()
    {
        // Waiting for at least two attempts makes sure the first try to find the line failed. The
        // windows are then truly in their waiting state, not just briefly between loss and
        // reconnect.
        m_line->HangUp();
        return QTest::qWaitFor([this] { return m_frame->IsReconnecting() && m_frame->ReconnectAttempts() >= 2; },
                               kWaitMs);
    }

    // The board list's rows below its port, each as its cells joined by "|".
    static QStringList BoardRows(const QPointer<CChildFrame>& window)
    {
        QStringList rows;
        // Empty when the window has closed or holds no list named listBoards.
        auto* list = window ? window->findChild<CFListCtrl*>(QStringLiteral("listBoards")) : nullptr;
        if (!list)
            return rows;
        // The first child of the root is the port row. Drive rows are its children, walked from
        // the first child through its siblings.
        const CFListCtrl::Handle portRow = list->GetNextRow(CFListCtrl::ROW_ROOT, CFListRows::NEXT_CHILD);
        if (portRow == CFListCtrl::ROW_NONE)
            return rows;
        for (CFListCtrl::Handle row = list->GetNextRow(portRow, CFListRows::NEXT_CHILD); row != CFListCtrl::ROW_NONE;
             row = list->GetNextRow(row, CFListRows::NEXT_SIBLING)) {
            QStringList cells;
            for (int c = 0; c < list->GetColumnCount(); ++c)
                cells << list->GetCellText(row, c);
            // Joined with "|" so the board-list regexes can anchor on "Slave N|" and match the
            // last cell.
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // Reads the Motioning bit of the simulated drive's axis status inside WithDrive, which gives
    // access to the drive.
    bool SimMoving(std::uint8_t slave)
    {
        bool moving = false;
        m_line->WithDrive(slave, [&](sim::CSimDrive& d) { moving = (d.AxisStatus() & sim::axis::Motioning) != 0; });
        return moving;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_ports.isValid() && m_sysfs.isValid());
        // Both variables are set before CMainFrame is built, so the frame sees the temporary
        // directories from the start.
        qputenv("TAVO_PORTS_DIR", m_ports.path().toLocal8Bit());
        qputenv("TAVO_SYSFS_ROOT", m_sysfs.path().toLocal8Bit());
        QApplication::setApplicationName(QStringLiteral("TavoMOTION"));
        m_frame = std::make_unique<CMainFrame>();
        m_frame->StopStartupTimer();
        m_frame->resize(1366, 768);
        m_frame->show();
        // The setting's default keeps the windows closing with the line.
        QVERIFY(!m_frame->IsReconnectOn());
    }

    // Reconnect is switched off first, so the disconnect that follows ends the line instead of
    // starting a new wait. Windows close before the port goes. The line is destroyed last, and the
    // waits ensure no window or reconnect state leaks into the next test.
    void cleanup()
    {
        m_frame->SetReconnect(false);
        m_frame->CloseAllDriveWindows();
        if (CCommPort* port = Port())
            m_master.Disconnect(port->GetPortNo());
        m_frame->UpdateCommandStates();
        m_line.reset();
        QTRY_VERIFY(m_frame->MdiArea()->subWindowList().isEmpty());
        QTRY_VERIFY(!m_frame->IsReconnecting());
    }

    // The frame is destroyed here while the QApplication still exists.
    void cleanupTestCase() { m_frame.reset(); }

    void theWindowsWaitAndComeBack_data()
    {
        // backAs is the COM number the line returns under. secondSwapped replaces the model at
        // slave 2 while the line is away.
        QTest::addColumn<unsigned>("backAs");
        QTest::addColumn<bool>("secondSwapped");
        QTest::addRow("same port") << kCom << false;
        QTest::addRow("converter under another COM, same USB serial") << kOtherCom << false;
        QTest::addRow("another model at slave 2") << kCom << true;
    }

    void theWindowsWaitAndComeBack()
    {
        QFETCH(unsigned, backAs);
        QFETCH(bool, secondSwapped);
        QVERIFY(StartLine());
        // A 30 s limit is far longer than any wait here, so the frame does not give up during the
        // test.
        QVERIFY(Connect(30));
        QPointer<CChildFrame> motion = Open(WindowKind::Motion, kFirst);
        QPointer<CChildFrame> params = Open(WindowKind::ParamList, kSecond);
        QVERIFY(motion && params);
        // Created after the windows open. Any modal box during the loss or return fails the test
        // at its end.
        CBoxWatch boxes;

        QVERIFY(PullAndWait());
        for (const QPointer<CChildFrame>& window : {motion, params}) {
            QVERIFY2(window && window->isVisible(), qPrintable(MessageBarText()));
            QVERIFY(window->windowTitle().contains(QStringLiteral("reconnecting")));
            CDriveView* view = ViewOf(window);
            // While waiting, the view holds no drive object, and every read-out must be empty.
            QVERIFY(view && !view->Drive());
            // Blank, never a stale value.
            for (CReadOut* readOut : view->findChildren<CReadOut*>())
                QVERIFY2(readOut->text().isEmpty(), qPrintable(readOut->objectName()));
        }
        // During the wait the frame counts as not connected.
        QVERIFY(!m_frame->IsConnected());

        if (secondSwapped) {
            // Done before Replug, so the program finds kOtherModel at slave 2 when it reads the
            // drives again.
            m_line->RemoveDrive(kSecond);
            QVERIFY(m_line->AddDrive(kSecond, kOtherModel));
        }
        QVERIFY(m_line->Replug(backAs));
        // Replug gives the line a new device path, so the identity is published for it. The
        // other-COM row depends on this identity matching the one seen before the loss.
        QVERIFY(sim::PublishUsbIdentity(m_sysfs.path().toStdString(), m_line->DevicePath(), Converter()));
        QTRY_VERIFY_WITH_TIMEOUT(!m_frame->IsReconnecting(), kWaitMs);
        QVERIFY(m_frame->IsConnected());
        // GetPortNo returns a std::uint8_t, hence the cast. For example, 62 in the other-COM row.
        QCOMPARE(Port()->GetPortNo(), std::uint8_t(backAs));
        QVERIFY(MessageBarHas(QStringLiteral("Line back after")));

        QVERIFY(motion && !motion->windowTitle().contains(QStringLiteral("reconnecting")));
        // The view must hold a drive that has finished loading before its slave number and
        // identity are compared.
        QTRY_VERIFY_WITH_TIMEOUT(ViewOf(motion)->Drive() && !ViewOf(motion)->IsLoading(), kWaitMs);
        QCOMPARE(ViewOf(motion)->Drive()->GetSlaveNo(), kFirst);
        // The view now holds the very object the port holds for slave 1, not the object from
        // before the loss.
        QCOMPARE(ViewOf(motion)->Drive(), Port()->GetDrive(kFirst));
        if (secondSwapped) {
            // The QPointer goes null once the window of the swapped slave is deleted.
            QTRY_VERIFY(params.isNull());
            QVERIFY(MessageBarHas(QStringLiteral("slave 2 is a")));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(ViewOf(params) && ViewOf(params)->Drive() && !ViewOf(params)->IsLoading(),
                                     kWaitMs);
            QCOMPARE(ViewOf(params)->Drive(), Port()->GetDrive(kSecond));
        }
        // No box may appear in any of the three rows.
        QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.boxes.join(QStringLiteral(" | "))));
        QVERIFY(m_frame->IsWatchdogRunning());
    }

    void changesLostByARestartAreNamed_data()
    {
        // A box is expected only when unsaved writes meet a power cycle. writeAgain then chooses
        // between rewriting and discarding.
        QTest::addColumn<bool>("unsavedWrites");
        QTest::addColumn<bool>("powerCycle");
        QTest::addColumn<bool>("writeAgain");
        QTest::addRow("two unsaved writes, restarted, written again") << true << true << true;
        QTest::addRow("two unsaved writes, restarted, discarded") << true << true << false;
        QTest::addRow("two unsaved writes, only the line went") << true << false << false;
        QTest::addRow("nothing unsaved, restarted") << false << true << false;
    }

    void changesLostByARestartAreNamed()
    {
        QFETCH(bool, unsavedWrites);
        QFETCH(bool, powerCycle);
        QFETCH(bool, writeAgain);
        QVERIFY(StartLine());
        QVERIFY(Connect(30));
        QPointer<CChildFrame> params = Open(WindowKind::ParamList, kFirst);
        QVERIFY(params);
        // Two parameters, so the box must report a count of 2 and name both.
        const std::uint32_t written[] = {param::AccelTime, param::DecelTime};
        std::vector<std::int32_t> values;
        for (std::uint32_t p : written) {
            std::int32_t rom = 0;
            m_line->WithDrive(kFirst, [&](sim::CSimDrive& d) { rom = d.Params().GetRom(p); });
            // Each value is ROM plus 7, so RAM falling back to ROM after a restart can be told
            // apart. For example, ROM 100 gives 107. Without unsavedWrites the values are only
            // computed, never sent.
            values.push_back(rom + 7);
            if (unsavedWrites)
                QVERIFY(Port()->GetDrive(kFirst)->SetParameter(p, values.back()));
        }
        // Confirms the program's own record of unsaved changes before the loss.
        QCOMPARE(Port()->GetDrive(kFirst)->HasUnsavedChanges(), unsavedWrites);
        CBoxWatch boxes(writeAgain);

        QVERIFY(PullAndWait());
        // The restart happens while the line is away, which clears the drive's RAM copy of the
        // writes.
        if (powerCycle)
            m_line->WithDrive(kFirst, [](sim::CSimDrive& d) { d.PowerCycle(); });
        QVERIFY(m_line->Replug());
        // Depth 0 means every modal run has ended, including the restarted box answered by the
        // watcher.
        QTRY_VERIFY_WITH_TIMEOUT(!m_frame->IsReconnecting() && CModalRuns::Depth() == 0, kWaitMs);
        QVERIFY(m_frame->IsConnected());

        const bool lost = unsavedWrites && powerCycle;
        if (lost) {
            QCOMPARE(boxes.boxes.size(), 1);
            const QString text = boxes.boxes.front();
            // The text must start with the box name and the count of 2, then list each change as
            // "P<number> = <value>".
            QVERIFY2(text.startsWith(QStringLiteral("restartedBox: Drive 1 restarted: 2 changes")), qPrintable(text));
            for (std::size_t i = 0; i < std::size(written); ++i)
                QVERIFY2(text.contains(QStringLiteral("P%1 = %2").arg(written[i]).arg(values[i])), qPrintable(text));
        } else {
            QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.boxes.join(QStringLiteral(" | "))));
        }
        // What the drive holds now, and what the program says is unsaved.
        const bool held = unsavedWrites && (!powerCycle || writeAgain);
        for (std::size_t i = 0; i < std::size(written); ++i) {
            std::int32_t ram = 0;
            std::int32_t rom = 0;
            m_line->WithDrive(kFirst, [&](sim::CSimDrive& d) {
                ram = d.Params().Get(written[i]);
                rom = d.Params().GetRom(written[i]);
            });
            QCOMPARE(ram, held ? values[i] : rom);
            // The unsaved mark follows what the drive holds, parameter by parameter.
            QCOMPARE(Port()->GetDrive(kFirst)->IsParameterUnsaved(written[i]), held);
        }
    }

    void nothingThatMovesIsSentAgain_data()
    {
        // The window kind is passed as an int and cast back in the test.
        QTest::addColumn<int>("kind");
        QTest::addRow("jog held") << int(WindowKind::Motion);
        QTest::addRow("repeat test running") << int(WindowKind::Repeat);
    }

    void nothingThatMovesIsSentAgain()
    {
        QFETCH(int, kind);
        const auto windowKind = static_cast<WindowKind>(kind);
        QVERIFY(StartLine());
        QVERIFY(Connect(30));
        QPointer<CChildFrame> window = Open(windowKind, kFirst);
        CDriveView* view = ViewOf(window);
        QVERIFY(view);
        CJogButton* jog = nullptr;
        if (windowKind == WindowKind::Motion) {
            jog = view->findChild<CJogButton*>(QStringLiteral("btnJogPlus"));
            QVERIFY(jog);
            // Pressed and never released until after the reconnect, so the jog is still held when
            // the line returns.
            QTest::mousePress(jog, Qt::LeftButton);
        } else {
            auto* servo = dynamic_cast<CBoardServoKind*>(view->Drive());
            // The repeat test is started only after the servo reports on. The dynamic_cast fails,
            // and the check with it, for a drive that is not a servo kind.
            QVERIFY(servo && QTest::qWaitFor([servo] { return servo->IsServoOn(); }, kWaitMs));
            view->findChild<QAbstractButton*>(QStringLiteral("btnRepeat"))->click();
            QTRY_VERIFY(view->IsTestRunning());
        }
        // The pull must happen while the simulated drive is actually moving.
        QTRY_VERIFY_WITH_TIMEOUT(SimMoving(kFirst), kWaitMs);
        CBoxWatch boxes;

        QVERIFY(PullAndWait());
        // The running test ends with the loss and stays ended after the return.
        QVERIFY(!view->IsTestRunning());
        if (windowKind == WindowKind::Repeat)
            QVERIFY(MessageBarHas(QStringLiteral("running test ended")));
        // The drive stops on its own (a real one would on its own watchdog).
        m_line->WithDrive(kFirst, [](sim::CSimDrive& d) { d.MoveStop(); });
        // Marks the end of the request log, so only requests sent after the replug are checked.
        const std::size_t before = m_line->RequestLog().size();
        QVERIFY(m_line->Replug());
        QTRY_VERIFY_WITH_TIMEOUT(!m_frame->IsReconnecting(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(view->Drive() && !view->IsLoading(), kWaitMs);
        // A few status polls later, the button still held down.
        const unsigned requests = m_line->Counts().requests;
        // Twenty requests after the view reloaded, the jog button is still held down.
        QTRY_VERIFY_WITH_TIMEOUT(m_line->Counts().requests >= requests + 20, kWaitMs);
        if (jog)
            QTest::mouseRelease(jog, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_line->Counts().requests >= requests + 30, kWaitMs);
        // Every motion frame type, plus ServoEnable. Any of them sent after the mark fails the
        // test.
        const std::uint8_t moves[] = {frametype::MoveVelocity,         frametype::MoveToLimit,
                                      frametype::MoveSingleAxisAbsPos, frametype::MoveSingleAxisIncPos,
                                      frametype::MoveOriginSingleAxis, frametype::PosTableRunItem,
                                      frametype::PosTableRunOneItem,   frametype::ServoEnable};
        const std::vector<sim::SimRequest> log = m_line->RequestLog();
        for (std::size_t i = before; i < log.size(); ++i)
            QVERIFY2(std::find(std::begin(moves), std::end(moves), log[i].type) == std::end(moves),
                     qPrintable(QStringLiteral("request 0x%1 to slave %2").arg(log[i].type, 2, 16).arg(log[i].slave)));
        // Since no move reached it, the drive that was stopped stays still.
        QVERIFY(!SimMoving(kFirst));
        QVERIFY(!view->IsTestRunning());
        QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.boxes.join(QStringLiteral(" | "))));
    }

    void aSilentDriveWaitsOfflineAndComesBack_data()
    {
        QTest::addColumn<bool>("restarted");
        QTest::addRow("silent, then answers again") << false;
        QTest::addRow("switched off and on with an unsaved write") << true;
    }

    void aSilentDriveWaitsOfflineAndComesBack()
    {
        QFETCH(bool, restarted);
        QVERIFY(StartLine());
        QVERIFY(Connect(30));
        QPointer<CChildFrame> params = Open(WindowKind::ParamList, kSecond);
        QPointer<CChildFrame> other = Open(WindowKind::Motion, kFirst);
        QVERIFY(params && other);
        std::int32_t written = 0;
        // ROM plus 5. It is written only in the restarted row, where it becomes the one lost
        // change.
        m_line->WithDrive(kSecond, [&](sim::CSimDrive& d) { written = d.Params().GetRom(param::AccelTime) + 5; });
        if (restarted)
            QVERIFY(Port()->GetDrive(kSecond)->SetParameter(param::AccelTime, written));
        // Answers the restarted box by writing the changes again.
        CBoxWatch boxes(true);

        // Only slave 2 stops answering. The line itself stays up.
        m_line->WithDrive(kSecond, [](sim::CSimDrive& d) { d.SetSilent(true); });
        QTRY_VERIFY_WITH_TIMEOUT(params && params->windowTitle().contains(QStringLiteral("offline since")), kWaitMs);
        QVERIFY(!ViewOf(params)->Drive());
        // The port drops its object for the silent slave while the window stays open, marked
        // offline.
        QVERIFY(!Port()->GetDrive(kSecond));
        QVERIFY(MessageBarHas(QStringLiteral("Drive 2 does not answer")));
        // The line and the other drive go on.
        QVERIFY(m_frame->IsConnected() && !m_frame->IsReconnecting());
        QCOMPARE(ViewOf(other)->Drive(), Port()->GetDrive(kFirst));

        // In the restart row, the power cycle clears RAM before the drive answers again.
        m_line->WithDrive(kSecond, [restarted](sim::CSimDrive& d) {
            if (restarted)
                d.PowerCycle();
            d.SetSilent(false);
        });
        // The port must hold a new drive object for slave 2, and every modal run must have ended.
        QTRY_VERIFY_WITH_TIMEOUT(Port()->GetDrive(kSecond) && CModalRuns::Depth() == 0, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(ViewOf(params) && ViewOf(params)->Drive() == Port()->GetDrive(kSecond), kWaitMs);
        QVERIFY(!params->windowTitle().contains(QStringLiteral("offline")));
        QVERIFY(MessageBarHas(QStringLiteral("Drive 2 answers again")));
        if (restarted) {
            QCOMPARE(boxes.boxes.size(), 1);
            // A single change is reported, and after writing again the drive's RAM holds the
            // written value.
            QVERIFY2(boxes.boxes.front().contains(QStringLiteral("Drive 2 restarted: 1 changes")),
                     qPrintable(boxes.boxes.front()));
            std::int32_t ram = 0;
            m_line->WithDrive(kSecond, [&](sim::CSimDrive& d) { ram = d.Params().Get(param::AccelTime); });
            QCOMPARE(ram, written);
        } else {
            QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.boxes.join(QStringLiteral(" | "))));
        }
    }

    void lostIOMapAndTableEditsAreNamedAndWrittenAgain_data()
    {
        QTest::addColumn<bool>("powerCycle");
        QTest::addColumn<bool>("writeAgain");
        QTest::addRow("restarted, written again") << true << true;
        QTest::addRow("restarted, discarded") << true << false;
        QTest::addRow("only the line went") << false << false;
    }

    void lostIOMapAndTableEditsAreNamedAndWrittenAgain()
    {
        QFETCH(bool, powerCycle);
        QFETCH(bool, writeAgain);
        QVERIFY(StartLine());
        QVERIFY(Connect(30));
        QPointer<CChildFrame> params = Open(WindowKind::ParamList, kFirst);
        QVERIFY(params);
        CBoardInterface* drive = Port()->GetDrive(kFirst);
        // The IO map must be loaded before GetIOInfo is read.
        drive->RequestLoad(DriveCache::IOMap);
        QTRY_VERIFY_WITH_TIMEOUT(drive->IsLoaded(DriveCache::IOMap), kWaitMs);
        // The first assignable input gets the other level; table item 3 a record.
        const CIOInfo& io = drive->GetIOInfo();
        const unsigned pin = io.GetFixedInputPinCount();
        const unsigned logic = io.GetInputPinLogic(pin);
        // The pin must already carry some logic, because its level is flipped and its mask is
        // checked later.
        QVERIFY(logic != 0);
        // Flips the pin's current level: 0 becomes 1, anything else becomes 0.
        const std::uint32_t level = io.GetInputRecordOfPin(pin)->level == 0 ? 1 : 0;
        QVERIFY(drive->AssignInputLogicLevel(pin, logic, level));
        constexpr std::uint32_t kItem = 3;
        PosTableItem record;
        record.position = 12345;
        record.lowSpeed = 100;
        record.highSpeed = 5000;
        QVERIFY(drive->PosTableWriteItem(kItem, record, false));
        // Both edits must be marked unsaved before the loss.
        QVERIFY(drive->IsIOMapUnsaved() && drive->IsPosTableUnsaved());
        CBoxWatch boxes(writeAgain);

        QVERIFY(PullAndWait());
        if (powerCycle)
            m_line->WithDrive(kFirst, [](sim::CSimDrive& d) { d.PowerCycle(); });
        QVERIFY(m_line->Replug());
        QTRY_VERIFY_WITH_TIMEOUT(!m_frame->IsReconnecting() && CModalRuns::Depth() == 0, kWaitMs);
        QVERIFY(m_frame->IsConnected());

        if (powerCycle) {
            // The box names exactly two changes, the pin and the table item, in this order.
            QCOMPARE(boxes.boxes,
                     QStringList{QStringLiteral("restartedBox: Drive 1 restarted: 2 changes not saved to ROM are lost "
                                                "(input pin %1, table item %2).")
                                     .arg(pin)
                                     .arg(kItem)});
        } else {
            QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.boxes.join(QStringLiteral(" | "))));
        }
        // The drive holds the edits unless they were lost and discarded; the
        // program marks them unsaved exactly then, knowing what they were.
        const bool held = !powerCycle || writeAgain;
        std::uint32_t mask = 0, heldLevel = 0;
        bool itemHeld = false;
        m_line->WithDrive(kFirst, [&](sim::CSimDrive& d) {
            const auto onDrive = d.IoMap().Get(pin);
            // With no record for the pin, mask and level read as 0.
            mask = onDrive ? onDrive->mask : 0;
            heldLevel = onDrive ? onDrive->level : 0;
            const auto bytes = record.ToBytes();
            const sim::PosRecord& item = d.PosTable().Read(kItem);
            // The simulated table item must equal the record's byte form exactly.
            itemHeld = std::equal(item.begin(), item.end(), bytes.begin(), bytes.end());
        });
        // In every row the mask stays the one for the pin's logic. Only the level depends on held.
        QCOMPARE(mask, CIOInfo::MaskOfLogic(logic));
        // When not held, the original level is back. For example, an original 0 was flipped to 1,
        // so 0 is expected.
        QCOMPARE(heldLevel, held ? level : 1 - level);
        QCOMPARE(itemHeld, held);
        CBoardInterface* now = Port()->GetDrive(kFirst);
        QVERIFY(now);
        QCOMPARE(now->IsIOMapUnsaved(), held);
        QCOMPARE(now->IsPosTableUnsaved(), held);
        // Exactly one pin and one item are listed as unsaved when held, and none otherwise.
        QCOMPARE(now->GetUnsavedIOPins().size(), std::size_t(held ? 1 : 0));
        QCOMPARE(now->GetUnsavedPosItems().size(), std::size_t(held ? 1 : 0));
        if (held) {
            QCOMPARE(now->GetUnsavedIOPins().front().pinIndex, pin);
            QVERIFY(now->GetUnsavedPosItems().front() == std::make_pair(kItem, record));
        }
        // Only after writing again does the message bar report both changes as rewritten.
        if (writeAgain)
            QVERIFY(MessageBarHas(QStringLiteral("Drive 1: 2 of 2 changes written again")));
    }

    // The E-STOP lamp after the line is back shows what the drive reports
    // then, whatever it showed before the loss.
    void theStopStateIsReadAgainAfterTheReconnect_data()
    {
        // stoppedBefore is the lamp state before the loss. stoppedAfter is the state the simulated
        // drive is put in while away.
        QTest::addColumn<bool>("stoppedBefore");
        QTest::addColumn<bool>("stoppedAfter");
        QTest::addRow("E-STOP held across the loss") << true << true;
        QTest::addRow("E-STOP reset while the line was away") << true << false;
        QTest::addRow("E-STOP pressed while the line was away") << false << true;
    }

    void theStopStateIsReadAgainAfterTheReconnect()
    {
        QFETCH(bool, stoppedBefore);
        QFETCH(bool, stoppedAfter);
        QVERIFY(StartLine());
        QVERIFY(Connect(30));
        QPointer<CChildFrame> motion = Open(WindowKind::Motion, kFirst);
        CDriveView* view = ViewOf(motion);
        QVERIFY(view);
        // The lamp's name ends with the EmgStop bit number.
        auto* lamp = view->findChild<CLamp*>(QStringLiteral("lamp%1").arg(axisbit::EmgStop));
        QVERIFY(lamp);
        if (stoppedBefore)
            view->findChild<QAbstractButton*>(QStringLiteral("btnEStop"))->click();
        // Waits until the lamp shows the state set before the loss.
        QTRY_COMPARE_WITH_TIMEOUT(lamp->IsLit(), stoppedBefore, kWaitMs);
        CBoxWatch boxes;

        QVERIFY(PullAndWait());
        // While the line is away the lamp is off, whatever it showed before.
        QVERIFY2(!lamp->IsLit(), "no stale lamp while the line is away");
        // Sets the stop state on the drive side only, while the program cannot see it.
        m_line->WithDrive(kFirst, [stoppedAfter](sim::CSimDrive& d) {
            if (stoppedAfter)
                d.EmergencyStop();
            else
                d.ServoAlarmReset();
        });
        QVERIFY(m_line->Replug());
        QTRY_VERIFY_WITH_TIMEOUT(!m_frame->IsReconnecting(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(view->Drive() && !view->IsLoading(), kWaitMs);
        // Shown once the new drive object has read its status.
        QTRY_VERIFY_WITH_TIMEOUT(view->Drive()->GetAxisStatus() != 0, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(lamp->IsLit(), stoppedAfter, kWaitMs);
        // The read-outs blanked during the loss show the drive again, though it stood still.
        for (const char* name : {"readCmdPos", "readActualPos", "readActualVel", "readPosError", "readStatusValue"}) {
            auto* readOut = view->findChild<CReadOut*>(QLatin1String(name));
            QVERIFY2(readOut, name);
            QTRY_VERIFY2_WITH_TIMEOUT(!readOut->text().isEmpty(), name, kWaitMs);
        }
        bool onDrive = false;
        m_line->WithDrive(kFirst, [&](sim::CSimDrive& d) { onDrive = (d.AxisStatus() & sim::axis::EmgStop) != 0; });
        QCOMPARE(onDrive, stoppedAfter);
        // The program side holds the status as a bit index, while the simulation uses a mask. Both
        // must agree with stoppedAfter.
        QCOMPARE((view->Drive()->GetAxisStatus() & (1u << axisbit::EmgStop)) != 0, stoppedAfter);
        QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.boxes.join(QStringLiteral(" | "))));
    }

    void theBoardListShowsAnOfflineDriveUntilItAnswers()
    {
        QVERIFY(StartLine());
        QVERIFY(Connect(30));
        // Opens a board list window through the frame's notification for that kind, with port and
        // slave packed by MakePortSlave.
        m_frame->OnNotification(KindInfo(WindowKind::BoardList).notification, 1, MakePortSlave(kCom, kFirst));
        QVERIFY(!m_frame->Windows(WindowKind::BoardList).empty());
        QPointer<CChildFrame> boards = m_frame->Windows(WindowKind::BoardList).back();
        // Counts rows for the slave that carry a "Ver : " cell, which marks a drive that answers.
        const auto live = [](const QStringList& rows, int slave) {
            return rows.filter(QRegularExpression(QStringLiteral("^Slave %1\\|.*\\|Ver : ").arg(slave))).size();
        };
        // Counts slave 2 rows whose last cell is "offline since" followed by a time in HH:MM:SS
        // form.
        const auto offline = [](const QStringList& rows) {
            return rows
                .filter(QRegularExpression(QStringLiteral("^Slave 2\\|.*\\|offline since \\d\\d:\\d\\d:\\d\\d$")))
                .size();
        };
        QTRY_VERIFY_WITH_TIMEOUT(live(BoardRows(boards), kFirst) == 1 && live(BoardRows(boards), kSecond) == 1,
                                 kWaitMs);
        QCOMPARE(offline(BoardRows(boards)), 0);

        m_line->WithDrive(kSecond, [](sim::CSimDrive& d) { d.SetSilent(true); });
        QTRY_VERIFY2_WITH_TIMEOUT(offline(BoardRows(boards)) == 1,
                                  qPrintable(BoardRows(boards).join(QStringLiteral(" / "))), kWaitMs);
        QStringList rows = BoardRows(boards);
        // The silent drive keeps its row, so there are still two. The row still starts with slave
        // 2 and its model name.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(live(rows, kSecond), 0);
        QCOMPARE(live(rows, kFirst), 1);
        QVERIFY2(rows.filter(QStringLiteral("Slave 2|Tavo-SERVO")).size() == 1,
                 qPrintable(rows.join(QStringLiteral(" / "))));

        m_line->WithDrive(kSecond, [](sim::CSimDrive& d) { d.SetSilent(false); });
        QTRY_VERIFY2_WITH_TIMEOUT(offline(BoardRows(boards)) == 0 && live(BoardRows(boards), kSecond) == 1,
                                  qPrintable(BoardRows(boards).join(QStringLiteral(" / "))), kWaitMs);
        // After the drive answers again, the row is updated in place, with no duplicate added.
        QCOMPARE(BoardRows(boards).size(), 2);
    }

    void pastTheLimitTheLineIsGivenUp()
    {
        QVERIFY(StartLine());
        // A 2 s limit, so the frame gives up well within kWaitMs.
        QVERIFY(Connect(2));
        QPointer<CChildFrame> window = Open(WindowKind::Motion, kFirst);
        QVERIFY(window);
        CBoxWatch boxes;
        m_line->HangUp();
        // The frame first enters reconnecting, then leaves it by giving up, since the line never
        // returns.
        QTRY_VERIFY_WITH_TIMEOUT(m_frame->IsReconnecting(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_frame->IsReconnecting() && CModalRuns::Depth() == 0, kWaitMs);
        // Giving up shows only the disconnected box, which the watcher answers.
        QCOMPARE(boxes.boxes, QStringList{QStringLiteral("disconnectedBox: Serial communication was disconnected.")});
        // The window closes as it would without the setting, and the watchdog stops.
        QTRY_VERIFY(window.isNull());
        QVERIFY(!m_frame->IsConnected());
        QVERIFY(!m_frame->IsWatchdogRunning());
    }
};

QTEST_MAIN(ReconnectTest)
#include "reconnect_test.moc"
