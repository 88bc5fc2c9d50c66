// Reconnecting a network line with "Reconnect automatically" on: the gateway
// in front of the simulator is stopped and started again on its port; the
// line is asked for again under its name, the windows take their drives back,
// and the round trip is measured anew and shown in the board list.
#include "app/kit/DriveView.h"
#include "app/kit/WindowKind.h"
#include "app/shell/ChildFrame.h"
#include "app/shell/MainFrame.h"
#include "app/shell/MessageBar.h"
#include "app/shell/ViewBoardList.h"
#include "app/widgets/FListCtrl.h"
#include "app/widgets/ModalRuns.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "platform/NetLine.h"
#include "sim/SimLine.h"
#include "support/DelayRelay.h"
#include "support/Gateway.h"
#include "support/LogDir.h"
#include "support/SilentListener.h"
#include "support/qt/FrameWindows.h"

#include <QApplication>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace tavo;
using namespace std::chrono_literals;

namespace {

// Slave numbers on the simulated line; kServo and kStep are the model codes passed to AddDrive.
constexpr std::uint8_t kFirst = 1;
constexpr std::uint8_t kSecond = 2;
constexpr std::uint8_t kServo = 1;
constexpr std::uint8_t kStep = 20;
// A scan over a slow line runs on the UI thread: room for a loaded machine.
constexpr int kWaitMs = 60000;

// Writes down every modal box that shows up and closes it.
class CBoxWatch {
public:
    // Polls every 5 ms for the active modal widget, because a modal box's exec blocks the test's
    // own code while the box is open.
    CBoxWatch()
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Look(); });
        m_poll.start(5);
    }
    QStringList boxes;

private:
    // Each new modal QMessageBox is recorded once, as "objectName: text", and is then rejected on
    // the next turn of the event loop, inside the box's own exec. The singleShot's context is the
    // box, and the QPointer skips the reject if the box is already gone.
    void Look()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // m_seen keeps a box that is still open between polls from being recorded twice.
        if (!box || std::find(m_seen.begin(), m_seen.end(), box) != m_seen.end())
            return;
        m_seen.push_back(box);
        boxes << box->objectName() + QStringLiteral(": ") + box->text();
        QPointer<QMessageBox> target = box;
        QTimer::singleShot(0, box, [target] {
            if (target)
                target->reject();
        });
    }
    QTimer m_poll;
    // Held as QPointers, so the entry for a deleted box turns null, and a later box created at the
    // same address is not taken for a box already seen.
    std::vector<QPointer<QMessageBox>> m_seen;
};

// ser2net in front of the simulator, reached through a relay whose delay and
// presence a test sets.
struct XRelayedLine {
    // The relay starts with no delay and forwards to the gateway's port. The application connects
    // to the relay's line name, so a test can take the line away or slow it down without touching
    // the gateway.
    XRelayedLine(const std::string& device, const test::CTempDir& dir)
        : gateway(test::CGateway::Kind::Ser2netRaw, device, dir),
          relay(gateway.Port(), 0ms)
    {}
    // Declared before relay so that it is constructed first: relay's initializer needs
    // gateway.Port(). Destruction runs in reverse order, so the relay goes first.
    test::CGateway gateway;
    test::CDelayRelay relay;
};

} // namespace

// One main frame serves every case. Each case gets a new temp dir and a new simulated line, and
// cleanup turns reconnecting off, disconnects and closes every window, so the next case starts
// with no port.
class NetReconnectTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::CTempDir> m_dir;
    std::unique_ptr<sim::CSimLine> m_line;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<XRelayedLine> m_net;
    // The process-wide master, shared with the frame, whose port list Port() reads.
    CCommMaster& m_master = CCommMaster::GetInstance();

    bool StartLine()
    {
        m_line = std::make_unique<sim::CSimLine>(sim::SimLineConfig{});
        sim::SimDriveOptions servoOn;
        servoOn.servoOnAtStart = true;
        // Stops at the first failure: the servo starts with its servo on, and the second drive is
        // a stepper.
        return m_line->AddDrive(kFirst, kServo, servoOn) && m_line->AddDrive(kSecond, kStep) && m_line->Start();
    }

    // As the connect dialog leaves it: the line open, the board list shown.
    bool Connect(const std::string& lineName)
    {
        // Reconnecting is switched on before the line is opened, so a loss from the very start is
        // retried.
        m_frame->SetReconnect(true, 30);
        // Yields no number when the name is not a network line, and Connect is then never tried.
        const auto no = NetworkPortNumber(lineName);
        if (!no || m_master.Connect(static_cast<std::uint8_t>(*no), 115200) != CCommMaster::ConnectOk)
            return false;
        m_frame->OnWindowCommand(WindowKind::BoardList);
        // LineOpened follows the opening of the board list; success also requires the watchdog to
        // be running and the list to be found.
        m_frame->LineOpened();
        return m_frame->IsWatchdogRunning() && BoardListCtrl();
    }

    // The simulated line through m_net, connected; the second drive's
    // parameter window (null when any of it failed).
    QPointer<CChildFrame> ConnectThroughRelay()
    {
        if (!StartLine())
            return nullptr;
        // Built only after the line has started, because the gateway needs the simulator's device
        // path.
        m_net = std::make_unique<XRelayedLine>(m_line->DevicePath(), *m_dir);
        if (!m_net->gateway.Running() || !Connect(m_net->relay.LineName()))
            return nullptr;
        return Open(WindowKind::ParamList, kSecond);
    }

    // The first port in the master, or null once it is disconnected, which cleanup and the give-up
    // case both rely on.
    CCommPort* Port() const { return m_master.GetPortAt(0); }

    CFListCtrl* BoardListCtrl() const
    {
        CChildFrame* window = m_frame->Window(WindowKind::BoardList);
        // Each step yields null when the window, the view or the list is missing.
        auto* view = window ? qobject_cast<CViewBoardList*>(window->View()) : nullptr;
        return view ? view->findChild<CFListCtrl*>(QStringLiteral("listBoards")) : nullptr;
    }

    QString PortRowText() const
    {
        CFListCtrl* list = BoardListCtrl();
        // The first child of the root row is the port's row; with no rows the text comes out
        // empty.
        const CFListCtrl::Handle row = list->GetNextRow(CFListCtrl::ROW_ROOT, CFListRows::NEXT_CHILD);
        return row == CFListCtrl::ROW_NONE ? QString() : list->GetCellText(row, 0);
    }

    // The window of the kind for the slave, once it shows its drive.
    QPointer<CChildFrame> Open(WindowKind kind, std::uint8_t slave)
    {
        // Waits up to kWaitMs for the window to show its drive.
        return test::OpenShown(*m_frame, kind, Port()->GetPortNo(), slave, kWaitMs);
    }

    static CDriveView* ViewOf(const QPointer<CChildFrame>& window) { return test::DriveViewOf(window); }

    QString MessageBarText() const { return test::MessageBarText(*m_frame); }

    // Lost, and asked for again at least twice while the gateway is away.
    bool WaitForTheSecondAttempt()
    {
        // Requiring two attempts shows that retrying goes on after a refused attempt, not just
        // once.
        return QTest::qWaitFor([this] { return m_frame->IsReconnecting() && m_frame->ReconnectAttempts() >= 2; },
                               kWaitMs);
    }

    // The tooltip says the line's name, the round trip measured and the
    // margin every answer gets.
    bool ToolTipShowsTheRoundTrip(const QString& lineName) const
    {
        const QString tip = BoardListCtrl()->toolTip();
        CCommPort* port = Port();
        // False when no port exists; otherwise the line's name, the round trip and the latency
        // margin must all appear in the tooltip.
        return port && tip.contains(lineName) &&
               tip.contains(QStringLiteral("Round trip %1 ms").arg(port->GetRoundTripMs())) &&
               tip.contains(QStringLiteral("%1 ms longer").arg(port->GetLatencyMarginMs()));
    }

    std::int32_t SimParameter(std::uint8_t slave, std::uint32_t p)
    {
        std::int32_t value = 0;
        // Read straight from the simulated drive, so a write is checked where it lands, not in the
        // application's cache.
        m_line->WithDrive(slave, [&](sim::CSimDrive& d) { value = d.Params().Get(p); });
        return value;
    }

private slots:
    void initTestCase()
    {
        test::ExitUnlessGatewaysInstalled();
        QApplication::setApplicationName(QStringLiteral("TavoMOTION"));
        // Created once for all cases; its startup timer is stopped, so only the cases drive it.
        m_frame = std::make_unique<CMainFrame>();
        m_frame->StopStartupTimer();
        m_frame->resize(1366, 768);
        m_frame->show();
    }

    void init() { m_dir = std::make_unique<test::CTempDir>(); }

    void cleanup()
    {
        // Reconnecting goes off first, so that closing the line below does not start a new
        // attempt.
        m_frame->SetReconnect(false);
        m_frame->CloseAllDriveWindows();
        if (CCommPort* port = Port())
            m_master.Disconnect(port->GetPortNo());
        m_frame->UpdateCommandStates();
        // The relay and gateway go before the simulator they front; both waits below let the frame
        // settle before the next case.
        m_net.reset();
        m_line.reset();
        QTRY_VERIFY(m_frame->MdiArea()->subWindowList().isEmpty());
        QTRY_VERIFY(!m_frame->IsReconnecting());
        // Last, after the gateway that was given the directory is gone.
        m_dir.reset();
    }

    void cleanupTestCase() { m_frame.reset(); }

    void aStoppedGatewayIsFoundAgainUnderTheLinesName_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addRow("ser2net raw TCP") << int(test::CGateway::Kind::Ser2netRaw);
        QTest::addRow("ser2net RFC 2217") << int(test::CGateway::Kind::Ser2netRfc2217);
        QTest::addRow("socat raw TCP") << int(test::CGateway::Kind::SocatRaw);
    }

    void aStoppedGatewayIsFoundAgainUnderTheLinesName()
    {
        QFETCH(int, kind);
        QVERIFY(StartLine());
        // Here the application connects straight to the gateway, with no relay in between.
        test::CGateway gateway(static_cast<test::CGateway::Kind>(kind), m_line->DevicePath(), *m_dir);
        QVERIFY(gateway.Running());
        const QString name = QString::fromStdString(gateway.LineName());
        QVERIFY(Connect(gateway.LineName()));
        // Kept so the test can check that the line comes back under the same port number.
        const std::uint8_t portNo = Port()->GetPortNo();
        QPointer<CChildFrame> motion = Open(WindowKind::Motion, kFirst);
        QPointer<CChildFrame> params = Open(WindowKind::ParamList, kSecond);
        QVERIFY(motion && params);
        // Created after the connection, so only boxes raised by the loss and the return are
        // counted.
        CBoxWatch boxes;

        gateway.Kill();
        // Refused meanwhile, and asked again: the windows wait without drives.
        QVERIFY2(WaitForTheSecondAttempt(), qPrintable(MessageBarText()));
        QVERIFY(!m_frame->IsConnected());
        // The windows stay open through the loss, titled as reconnecting and holding no drive.
        for (const QPointer<CChildFrame>& window : {motion, params}) {
            QVERIFY(window && window->isVisible());
            QVERIFY(window->windowTitle().contains(QStringLiteral("reconnecting")));
            QVERIFY(ViewOf(window) && !ViewOf(window)->Drive());
        }

        // Started again on the same port, so the line is found again under its name.
        QVERIFY(gateway.Restart());
        QTRY_VERIFY_WITH_TIMEOUT(!m_frame->IsReconnecting(), kWaitMs);
        QVERIFY2(m_frame->IsConnected(), qPrintable(MessageBarText()));
        QCOMPARE(Port()->GetPortNo(), portNo);
        QCOMPARE(QString::fromStdString(Port()->GetLineName()), name);
        QVERIFY(Port()->IsNetworkLine());
        QVERIFY(Port()->GetRoundTripMs() >= 0);
        QVERIFY2(MessageBarText().contains(QStringLiteral("Line back after")), qPrintable(MessageBarText()));
        // The line must come back as the same network line, not reopened as a local COM port.
        QVERIFY2(!MessageBarText().contains(QStringLiteral("back as COM")), qPrintable(MessageBarText()));

        for (auto [window, slave] : {std::pair{motion, kFirst}, std::pair{params, kSecond}}) {
            QVERIFY(window && !window->windowTitle().contains(QStringLiteral("reconnecting")));
            QTRY_VERIFY_WITH_TIMEOUT(ViewOf(window)->Drive() && !ViewOf(window)->IsLoading(), kWaitMs);
            QCOMPARE(ViewOf(window)->Drive(), Port()->GetDrive(slave));
        }
        // The drive is reached through the new connection.
        const std::int32_t value = SimParameter(kSecond, 3) == 41 ? 42 : 41;
        QVERIFY(ViewOf(params)->Drive()->SetParameter(3, value));
        QCOMPARE(SimParameter(kSecond, 3), value);
        QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.boxes.join(QStringLiteral(" | "))));
        QVERIFY(m_frame->IsWatchdogRunning());
    }

    void theRoundTripIsMeasuredAgainAndShownInTheBoardList()
    {
        QPointer<CChildFrame> params = ConnectThroughRelay();
        QVERIFY(params);
        test::CDelayRelay& relay = m_net->relay;
        const QString name = QString::fromStdString(relay.LineName());
        QCOMPARE(PortRowText(), QStringLiteral("Port ") + name);
        QVERIFY(Port()->GetRoundTripMs() >= 0);
        QVERIFY2(ToolTipShowsTheRoundTrip(name), qPrintable(BoardListCtrl()->toolTip()));
        CBoxWatch boxes;

        // The network gets slower while the line is away: 25 ms each way.
        QVERIFY(relay.GoOffline());
        QVERIFY2(WaitForTheSecondAttempt(), qPrintable(MessageBarText()));
        relay.SetDelay(25ms);
        QVERIFY(relay.GoOnline());
        QTRY_VERIFY_WITH_TIMEOUT(!m_frame->IsReconnecting(), kWaitMs);
        QVERIFY2(m_frame->IsConnected(), qPrintable(MessageBarText()));
        // 25 ms each way gives at least 50 ms for the round trip measured after the return.
        QVERIFY(Port()->GetRoundTripMs() >= 50);
        // At least what was measured: a late answer since may have widened it.
        QVERIFY(Port()->GetLatencyMarginMs() >= CRs232CB::LatencyMarginFor(std::uint32_t(Port()->GetRoundTripMs())));
        // Retried, because the tooltip may be refreshed after IsConnected turns true.
        QTRY_VERIFY2(ToolTipShowsTheRoundTrip(name), qPrintable(BoardListCtrl()->toolTip()));
        QCOMPARE(PortRowText(), QStringLiteral("Port ") + name);

        QTRY_VERIFY_WITH_TIMEOUT(ViewOf(params) && ViewOf(params)->Drive() == Port()->GetDrive(kSecond), kWaitMs);
        const std::int32_t value = SimParameter(kSecond, 3) == 41 ? 42 : 41;
        QVERIFY(ViewOf(params)->Drive()->SetParameter(3, value));
        QCOMPARE(SimParameter(kSecond, 3), value);
        QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.boxes.join(QStringLiteral(" | "))));
    }

    // While the line's port takes no connection, the window must stay responsive and keep the
    // window's drive cleared.
    void aGatewayHostThatDoesNotAnswerLeavesTheWindowResponsive()
    {
        QPointer<CChildFrame> params = ConnectThroughRelay();
        QVERIFY(params);
        test::CDelayRelay& relay = m_net->relay;
        CBoxWatch boxes;

        QVERIFY(relay.GoOffline());
        {
            // The line's port takes no connection now: each attempt waits
            // for the connect's limit, and the window goes on meanwhile.
            test::CSilentListener silent(relay.Port());
            QVERIFY(silent.Listening());
            int turnsDuringAnAttempt = 0;
            QTimer turns;
            // Counts 10 ms ticks that fire while an attempt is in progress; 20 of them mean the
            // event loop ran for about 200 ms during attempts instead of blocking.
            connect(&turns, &QTimer::timeout, [&] { turnsDuringAnAttempt += m_frame->IsReopening() ? 1 : 0; });
            turns.start(10);
            QTRY_VERIFY_WITH_TIMEOUT(turnsDuringAnAttempt >= 20, kWaitMs);
            QVERIFY(m_frame->IsReconnecting() && !m_frame->IsConnected());
            QVERIFY(params && ViewOf(params) && !ViewOf(params)->Drive());
        }
        QVERIFY(relay.GoOnline());
        QTRY_VERIFY_WITH_TIMEOUT(!m_frame->IsReconnecting(), kWaitMs);
        QVERIFY2(m_frame->IsConnected(), qPrintable(MessageBarText()));
        QTRY_VERIFY_WITH_TIMEOUT(ViewOf(params) && ViewOf(params)->Drive() == Port()->GetDrive(kSecond), kWaitMs);
        QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.boxes.join(QStringLiteral(" | "))));
    }

    void givingUpWhileAnAttemptRunsClosesWhatItOpens()
    {
        QPointer<CChildFrame> params = ConnectThroughRelay();
        QVERIFY(params);
        test::CDelayRelay& relay = m_net->relay;
        CBoxWatch boxes;

        // Slow enough that the attempt's scan is still running when the user
        // turns reconnecting off.
        QVERIFY(relay.GoOffline());
        // 200 ms each way keeps the attempt's scan running long enough to be cancelled partway.
        relay.SetDelay(200ms);
        QVERIFY(relay.GoOnline());
        QTRY_VERIFY_WITH_TIMEOUT(m_frame->IsReopening(), kWaitMs);
        // Turning reconnecting off during an attempt must end it at once, with no port left open.
        m_frame->SetReconnect(false);
        QVERIFY(!m_frame->IsReopening() && !m_frame->IsReconnecting());
        QVERIFY(!m_frame->IsConnected());
        QCOMPARE(Port(), nullptr);
        QTRY_VERIFY(!params);
        // What the cancelled attempt may have posted before it ended is dropped.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(Port(), nullptr);
        QVERIFY(!m_frame->IsConnected());
    }

    void aLocalPortHasNoRoundTripToShow()
    {
        // The simulator and Connect must use the same local port, 73.
        m_line = std::make_unique<sim::CSimLine>(sim::SimLineConfig{73});
        QVERIFY(m_line->AddDrive(kFirst, kServo) && m_line->Start());
        m_frame->SetReconnect(true, 30);
        QCOMPARE(m_master.Connect(73, 115200), int(CCommMaster::ConnectOk));
        m_frame->OnWindowCommand(WindowKind::BoardList);
        m_frame->LineOpened();
        QVERIFY(BoardListCtrl());
        QCOMPARE(PortRowText(), QStringLiteral("Port 73"));
        // A local port shows no tooltip and has a latency margin of 0.
        QVERIFY(BoardListCtrl()->toolTip().isEmpty());
        QVERIFY(!Port()->IsNetworkLine());
        QCOMPARE(Port()->GetLatencyMarginMs(), 0u);
    }
};

QTEST_MAIN(NetReconnectTest)
#include "reconnect_netline_test.moc"
