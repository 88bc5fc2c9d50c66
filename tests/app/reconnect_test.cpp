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
#include "app/widgets/JogButton.h"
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

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

using namespace tavo;

namespace {

constexpr unsigned kCom = 61;
constexpr unsigned kOtherCom = 62;
constexpr std::uint8_t kFirst = 1;
constexpr std::uint8_t kSecond = 2;
constexpr std::uint8_t kServo = 1;
constexpr std::uint8_t kOtherModel = 20;
constexpr int kWaitMs = 20000;

UsbConverterInfo Converter()
{
    return {"0403", "6001", "FTDI", "FT232R USB UART", "A10K3X2B"};
}

// Writes down every modal box that shows up and answers the ones it knows,
// from a timer that also runs inside their loops.
class CBoxWatch {
public:
    explicit CBoxWatch(bool writeAgain = false) : m_writeAgain(writeAgain)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Look(); });
        m_poll.start(5);
    }
    QStringList boxes; // object name: text

private:
    void Look()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || std::find(m_seen.begin(), m_seen.end(), box) != m_seen.end())
            return;
        m_seen.push_back(box);
        boxes << box->objectName() + QStringLiteral(": ") + box->text();
        QPointer<QMessageBox> target = box;
        const bool again = m_writeAgain && box->objectName() == QStringLiteral("restartedBox");
        QTimer::singleShot(0, box, [target, again] {
            if (!target)
                return;
            if (auto* button = target->findChild<QPushButton*>(again ? QStringLiteral("btnWriteAgain")
                                                                     : QStringLiteral("btnDiscard")))
                button->click();
            else
                target->reject();
        });
    }
    bool m_writeAgain;
    QTimer m_poll;
    std::vector<QPointer<QMessageBox>> m_seen;
};

} // namespace

class ReconnectTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_ports;
    QTemporaryDir m_sysfs;
    std::unique_ptr<sim::CSimLine> m_line;
    std::unique_ptr<CMainFrame> m_frame;
    CCommMaster& m_master = CCommMaster::GetInstance();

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

    bool Connect(int limitSeconds)
    {
        m_frame->SetReconnect(true, limitSeconds);
        if (m_master.Connect(kCom, 115200) != CCommMaster::ConnectOk)
            return false;
        m_frame->LineOpened();
        return m_frame->IsWatchdogRunning();
    }

    CCommPort* Port() const { return m_master.GetPortAt(0); }

    // The window of the kind for the slave, once it shows its drive.
    QPointer<CChildFrame> Open(WindowKind kind, std::uint8_t slave)
    {
        m_frame->OnNotification(KindInfo(kind).notification, 1, MakePortSlave(kCom, slave));
        const auto& frames = m_frame->Windows(kind);
        if (frames.empty())
            return nullptr;
        QPointer<CChildFrame> window = frames.back();
        const bool shown = QTest::qWaitFor(
            [&] {
                CDriveView* view = ViewOf(window);
                return view && view->Drive() && !view->IsLoading();
            },
            kWaitMs);
        return shown ? window : nullptr;
    }

    static CDriveView* ViewOf(const QPointer<CChildFrame>& window)
    {
        return window ? dynamic_cast<CDriveView*>(window->View()) : nullptr;
    }

    QString MessageBarText() const
    {
        QStringList lines;
        const CMessageBar* bar = m_frame->MessageBar();
        for (int i = 0; i < bar->LineCount(); ++i)
            lines << bar->Line(i);
        return lines.join(QStringLiteral(" | "));
    }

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
        m_line->HangUp();
        return QTest::qWaitFor([this] { return m_frame->IsReconnecting() && m_frame->ReconnectAttempts() >= 2; },
                               kWaitMs);
    }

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

    void cleanupTestCase() { m_frame.reset(); }

    void theWindowsWaitAndComeBack_data()
    {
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
        QVERIFY(Connect(30));
        QPointer<CChildFrame> motion = Open(WindowKind::Motion, kFirst);
        QPointer<CChildFrame> params = Open(WindowKind::ParamList, kSecond);
        QVERIFY(motion && params);
        CBoxWatch boxes;

        QVERIFY(PullAndWait());
        for (const QPointer<CChildFrame>& window : {motion, params}) {
            QVERIFY2(window && window->isVisible(), qPrintable(MessageBarText()));
            QVERIFY(window->windowTitle().contains(QStringLiteral("reconnecting")));
            CDriveView* view = ViewOf(window);
            QVERIFY(view && !view->Drive());
            // Blank, never a stale value.
            for (CReadOut* readOut : view->findChildren<CReadOut*>())
                QVERIFY2(readOut->text().isEmpty(), qPrintable(readOut->objectName()));
        }
        QVERIFY(!m_frame->IsConnected());

        if (secondSwapped) {
            m_line->RemoveDrive(kSecond);
            QVERIFY(m_line->AddDrive(kSecond, kOtherModel));
        }
        QVERIFY(m_line->Replug(backAs));
        QVERIFY(sim::PublishUsbIdentity(m_sysfs.path().toStdString(), m_line->DevicePath(), Converter()));
        QTRY_VERIFY_WITH_TIMEOUT(!m_frame->IsReconnecting(), kWaitMs);
        QVERIFY(m_frame->IsConnected());
        QCOMPARE(Port()->GetPortNo(), std::uint8_t(backAs));
        QVERIFY(MessageBarHas(QStringLiteral("Line back after")));

        QVERIFY(motion && !motion->windowTitle().contains(QStringLiteral("reconnecting")));
        QTRY_VERIFY_WITH_TIMEOUT(ViewOf(motion)->Drive() && !ViewOf(motion)->IsLoading(), kWaitMs);
        QCOMPARE(ViewOf(motion)->Drive()->GetSlaveNo(), kFirst);
        QCOMPARE(ViewOf(motion)->Drive(), Port()->GetDrive(kFirst));
        if (secondSwapped) {
            QTRY_VERIFY(params.isNull());
            QVERIFY(MessageBarHas(QStringLiteral("slave 2 is a")));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(ViewOf(params) && ViewOf(params)->Drive() && !ViewOf(params)->IsLoading(),
                                     kWaitMs);
            QCOMPARE(ViewOf(params)->Drive(), Port()->GetDrive(kSecond));
        }
        QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.boxes.join(QStringLiteral(" | "))));
        QVERIFY(m_frame->IsWatchdogRunning());
    }

    void changesLostByARestartAreNamed_data()
    {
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
        const std::uint32_t written[] = {param::AccelTime, param::DecelTime};
        std::vector<std::int32_t> values;
        for (std::uint32_t p : written) {
            std::int32_t rom = 0;
            m_line->WithDrive(kFirst, [&](sim::CSimDrive& d) { rom = d.Params().GetRom(p); });
            values.push_back(rom + 7);
            if (unsavedWrites)
                QVERIFY(Port()->GetDrive(kFirst)->SetParameter(p, values.back()));
        }
        QCOMPARE(Port()->GetDrive(kFirst)->HasUnsavedChanges(), unsavedWrites);
        CBoxWatch boxes(writeAgain);

        QVERIFY(PullAndWait());
        if (powerCycle)
            m_line->WithDrive(kFirst, [](sim::CSimDrive& d) { d.PowerCycle(); });
        QVERIFY(m_line->Replug());
        QTRY_VERIFY_WITH_TIMEOUT(!m_frame->IsReconnecting() && CModalRuns::Depth() == 0, kWaitMs);
        QVERIFY(m_frame->IsConnected());

        const bool lost = unsavedWrites && powerCycle;
        if (lost) {
            QCOMPARE(boxes.boxes.size(), 1);
            const QString text = boxes.boxes.front();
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
            QCOMPARE(Port()->GetDrive(kFirst)->IsParameterUnsaved(written[i]), held);
        }
    }

    void nothingThatMovesIsSentAgain_data()
    {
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
            QTest::mousePress(jog, Qt::LeftButton);
        } else {
            auto* servo = dynamic_cast<CBoardServoKind*>(view->Drive());
            QVERIFY(servo && QTest::qWaitFor([servo] { return servo->IsServoOn(); }, kWaitMs));
            view->findChild<QAbstractButton*>(QStringLiteral("btnRepeat"))->click();
            QTRY_VERIFY(view->IsTestRunning());
        }
        QTRY_VERIFY_WITH_TIMEOUT(SimMoving(kFirst), kWaitMs);
        CBoxWatch boxes;

        QVERIFY(PullAndWait());
        QVERIFY(!view->IsTestRunning());
        if (windowKind == WindowKind::Repeat)
            QVERIFY(MessageBarHas(QStringLiteral("running test ended")));
        // The drive stops on its own (a real one would on its own watchdog).
        m_line->WithDrive(kFirst, [](sim::CSimDrive& d) { d.MoveStop(); });
        const std::size_t before = m_line->RequestLog().size();
        QVERIFY(m_line->Replug());
        QTRY_VERIFY_WITH_TIMEOUT(!m_frame->IsReconnecting(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(view->Drive() && !view->IsLoading(), kWaitMs);
        // A few status polls later, the button still held down.
        const unsigned requests = m_line->Counts().requests;
        QTRY_VERIFY_WITH_TIMEOUT(m_line->Counts().requests >= requests + 20, kWaitMs);
        if (jog)
            QTest::mouseRelease(jog, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_line->Counts().requests >= requests + 30, kWaitMs);
        const std::uint8_t moves[] = {frametype::MoveVelocity,         frametype::MoveToLimit,
                                      frametype::MoveSingleAxisAbsPos, frametype::MoveSingleAxisIncPos,
                                      frametype::MoveOriginSingleAxis, frametype::PosTableRunItem,
                                      frametype::PosTableRunOneItem,   frametype::ServoEnable};
        const std::vector<sim::SimRequest> log = m_line->RequestLog();
        for (std::size_t i = before; i < log.size(); ++i)
            QVERIFY2(std::find(std::begin(moves), std::end(moves), log[i].type) == std::end(moves),
                     qPrintable(QStringLiteral("request 0x%1 to slave %2").arg(log[i].type, 2, 16).arg(log[i].slave)));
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
        m_line->WithDrive(kSecond, [&](sim::CSimDrive& d) { written = d.Params().GetRom(param::AccelTime) + 5; });
        if (restarted)
            QVERIFY(Port()->GetDrive(kSecond)->SetParameter(param::AccelTime, written));
        CBoxWatch boxes(true);

        m_line->WithDrive(kSecond, [](sim::CSimDrive& d) { d.SetSilent(true); });
        QTRY_VERIFY_WITH_TIMEOUT(params && params->windowTitle().contains(QStringLiteral("offline since")), kWaitMs);
        QVERIFY(!ViewOf(params)->Drive());
        QVERIFY(!Port()->GetDrive(kSecond));
        QVERIFY(MessageBarHas(QStringLiteral("Drive 2 does not answer")));
        // The line and the other drive go on.
        QVERIFY(m_frame->IsConnected() && !m_frame->IsReconnecting());
        QCOMPARE(ViewOf(other)->Drive(), Port()->GetDrive(kFirst));

        m_line->WithDrive(kSecond, [restarted](sim::CSimDrive& d) {
            if (restarted)
                d.PowerCycle();
            d.SetSilent(false);
        });
        QTRY_VERIFY_WITH_TIMEOUT(Port()->GetDrive(kSecond) && CModalRuns::Depth() == 0, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(ViewOf(params) && ViewOf(params)->Drive() == Port()->GetDrive(kSecond), kWaitMs);
        QVERIFY(!params->windowTitle().contains(QStringLiteral("offline")));
        QVERIFY(MessageBarHas(QStringLiteral("Drive 2 answers again")));
        if (restarted) {
            QCOMPARE(boxes.boxes.size(), 1);
            QVERIFY2(boxes.boxes.front().contains(QStringLiteral("Drive 2 restarted: 1 changes")),
                     qPrintable(boxes.boxes.front()));
            std::int32_t ram = 0;
            m_line->WithDrive(kSecond, [&](sim::CSimDrive& d) { ram = d.Params().Get(param::AccelTime); });
            QCOMPARE(ram, written);
        } else {
            QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.boxes.join(QStringLiteral(" | "))));
        }
    }

    void pastTheLimitTheLineIsGivenUp()
    {
        QVERIFY(StartLine());
        QVERIFY(Connect(2));
        QPointer<CChildFrame> window = Open(WindowKind::Motion, kFirst);
        QVERIFY(window);
        CBoxWatch boxes;
        m_line->HangUp();
        QTRY_VERIFY_WITH_TIMEOUT(m_frame->IsReconnecting(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_frame->IsReconnecting() && CModalRuns::Depth() == 0, kWaitMs);
        QCOMPARE(boxes.boxes, QStringList{QStringLiteral("disconnectedBox: Serial communication was disconnected.")});
        QTRY_VERIFY(window.isNull());
        QVERIFY(!m_frame->IsConnected());
        QVERIFY(!m_frame->IsWatchdogRunning());
    }
};

QTEST_MAIN(ReconnectTest)
#include "reconnect_test.moc"
