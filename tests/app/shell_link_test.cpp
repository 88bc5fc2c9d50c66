// The main-window link on the Qt side: where each call runs, when the caller
// gets control back, the error box, and that the UI thread and a thread it
// waits for never wait for each other.
#include "app/shell/QtMainWindowLink.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "platform/Event.h"
#include "sim/SimLine.h"
#include "support/PtyLine.h"
#include "support/Signal.h"
#include "support/qt/ModalBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace tavo;
using tavo::test::AnswerNextBox;
using tavo::test::XBoxAnswer;

namespace {

struct XEvent {
    std::uint32_t code;
    std::uintptr_t first;
    std::uintptr_t second;
    std::thread::id thread;
    std::string text;
};

// The window side of a link: records every notification with the thread it
// ran on.
class CRecorder {
public:
    CQtMainWindowLink::Handler Handler()
    {
        return [this](std::uint32_t code, std::uintptr_t first, std::uintptr_t second) {
            std::lock_guard lock(m_mutex);
            XEvent e{code, first, second, std::this_thread::get_id(), {}};
            if (code == kNotifyMessageBarText)
                e.text = reinterpret_cast<const char*>(first);
            m_events.push_back(e);
        };
    }
    std::vector<XEvent> Events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    std::size_t Count()
    {
        std::lock_guard lock(m_mutex);
        return m_events.size();
    }

private:
    std::mutex m_mutex;
    std::vector<XEvent> m_events;
};

constexpr unsigned kCom = 41;

bool WaitForPending(CQtMainWindowLink& link, std::size_t count)
{
    return link.WaitForPendingCallCount(count, 20000);
}

// Ends a test's thread even when a check failed early: the link lets go of
// it, then it is joined.
class CJoiner {
public:
    CJoiner(CQtMainWindowLink& link, std::thread& thread) : m_link(link), m_thread(thread) {}
    ~CJoiner()
    {
        if (m_thread.joinable()) {
            m_link.Close();
            m_thread.join();
        }
    }

private:
    CQtMainWindowLink& m_link;
    std::thread& m_thread;
};

} // namespace

class LinkTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::UsePrivatePortsDir(); }

    void postsRunQueuedOnTheUiThreadInOrder()
    {
        QWidget window;
        CRecorder rec;
        CQtMainWindowLink link(&window, rec.Handler());
        std::thread worker([&] {
            for (std::uintptr_t i = 0; i < 50; ++i)
                link.PostNotification(kNotifyRefresh, i, i * 2);
        });
        worker.join();
        // Posting returned at once: nothing ran before the event loop did.
        QCOMPARE(rec.Count(), std::size_t(0));
        QTRY_COMPARE(rec.Count(), std::size_t(50));
        const auto events = rec.Events();
        for (std::uintptr_t i = 0; i < 50; ++i) {
            QCOMPARE(events[i].first, i);
            QCOMPARE(events[i].second, i * 2);
            QVERIFY(events[i].thread == std::this_thread::get_id());
        }
        // A post from the UI thread is queued too.
        link.PostNotification(kNotifyItemWritten, 3, 4);
        QCOMPARE(rec.Count(), std::size_t(50));
        QTRY_COMPARE(rec.Count(), std::size_t(51));
    }

    void sendsFromAnotherThreadWaitUntilTheUiThreadHandledThem()
    {
        QWidget window;
        CRecorder rec;
        CQtMainWindowLink link(&window, rec.Handler());
        std::atomic<std::size_t> seenAfterText{0}, seenAfterNotify{0};
        std::atomic<bool> done{false};
        std::thread worker([&] {
            link.SendText("DRV_MoveStop(3, 1); Return : 0x00");
            seenAfterText = rec.Count();
            link.SendNotification(kNotifyDriveRemoved, 7, 0);
            seenAfterNotify = rec.Count();
            done = true;
        });
        QTRY_VERIFY(done.load());
        worker.join();
        // Each send returned only after its handler had run, on this thread,
        // with the sender's text still alive.
        QCOMPARE(seenAfterText.load(), std::size_t(1));
        QCOMPARE(seenAfterNotify.load(), std::size_t(2));
        const auto events = rec.Events();
        QCOMPARE(events[0].code, std::uint32_t(kNotifyMessageBarText));
        QCOMPARE(events[0].text, std::string("DRV_MoveStop(3, 1); Return : 0x00"));
        QCOMPARE(events[1].code, std::uint32_t(kNotifyDriveRemoved));
        QCOMPARE(events[1].first, std::uintptr_t(7));
        for (const auto& e : events)
            QVERIFY(e.thread == std::this_thread::get_id());

        // From the UI thread itself the call is direct.
        link.SendNotification(kNotifyFollowItem, 1, 2);
        QCOMPARE(rec.Count(), std::size_t(3));
    }

    void servePendingCallsRunsOnlyOnTheUiThread()
    {
        QWidget window;
        CRecorder rec;
        CQtMainWindowLink link(&window, rec.Handler());
        std::thread sender([&] { link.SendNotification(kNotifyDriveRemoved, 2, 0); });
        CJoiner joiner(link, sender);
        QVERIFY(WaitForPending(link, 1));
        // Another thread asking to serve does not run the call there.
        std::thread other([&] { link.ServePendingCalls(); });
        other.join();
        QCOMPARE(rec.Count(), std::size_t(0));
        link.ServePendingCalls();
        sender.join();
        QCOMPARE(rec.Count(), std::size_t(1));
        QVERIFY(rec.Events()[0].thread == std::this_thread::get_id());
    }

    void uiThreadWaitingForAThreadServesItsSynchronousCalls()
    {
        // The UI thread waits for a worker the way a port's StopWorker does,
        // while the worker is inside synchronous sends: both must finish.
        QWidget window;
        CRecorder rec;
        CQtMainWindowLink link(&window, rec.Handler());
        SetMainWindowLink(&link);
        CEvent ended(true, false);
        std::thread worker([&] {
            link.SendText("DRV_GetAxisStatus(41, 0); Return : 0x00");
            link.SendNotification(kNotifyDriveRemoved, 0, 0);
            ended.Set();
        });
        CJoiner joiner(link, worker);
        QVERIFY(WaitForPending(link, 1));
        while (!ended.Wait(10))
            GetMainWindowLink()->ServePendingCalls();
        worker.join();
        SetMainWindowLink(nullptr);
        QCOMPARE(rec.Count(), std::size_t(2));
    }

    void aLostDriveIsPostedAndTheWorkerNeverWaitsForTheWindow()
    {
        // A real port: its status worker loses the drive while the UI thread
        // runs no event loop (it sits in a box elsewhere, say).
        sim::CSimLine line{sim::SimLineConfig{kCom}};
        QVERIFY(line.AddDrive(4, 20) != nullptr);
        std::string error;
        QVERIFY2(line.Start(&error), error.c_str());
        CCommMaster& master = CCommMaster::GetInstance();
        master.LoadDefinitionTables();
        QCOMPARE(master.Connect(kCom, 115200), int(CCommMaster::ConnectOk));
        CCommPort* port = master.GetPortAt(0);

        QWidget window;
        CRecorder rec;
        CQtMainWindowLink link(&window, rec.Handler());
        SetMainWindowLink(&link);
        sim::SimFaultConfig silent;
        silent.drop = 1.0;
        test::CSignal turns;
        port->SetTurnObserver(turns.Notifier());
        line.SetFaults(silent);
        const bool removed = turns.WaitUntil([&] { return port->GetDrive(4) == nullptr; });
        port->SetTurnObserver({});
        const std::size_t waiting = link.PendingCallCount();
        master.Disconnect(kCom); // nothing to wait for either
        QVERIFY2(removed, "the worker waited for the window");
        QCOMPARE(waiting, std::size_t(0));
        QVERIFY(master.GetPortAt(0) == nullptr);

        // The window hears of it, on its own thread, once its loop runs.
        QTRY_VERIFY(!rec.Events().empty());
        SetMainWindowLink(nullptr);
        const auto events = rec.Events();
        QCOMPARE(events[0].code, std::uint32_t(kNotifyDriveRemoved));
        QCOMPARE(events[0].first, std::uintptr_t(4));
        QVERIFY(events[0].thread == std::this_thread::get_id());
    }

    void errorBoxIsShownOnTheUiThreadWithRetryOnlyWhereItHelps_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("press");
        QTest::addColumn<bool>("retryCancel");
        QTest::addColumn<bool>("retry");
        const QString read = QStringLiteral("DRV_GetAxisStatus");
        const QString move = QStringLiteral("DRV_MoveSingleAxisIncPos");
        QTest::newRow("time-out, Retry") << read << int(DMC_TIMEOUT_ERROR) << int(QMessageBox::Retry) << true << true;
        QTest::newRow("time-out, Cancel")
            << read << int(DMC_TIMEOUT_ERROR) << int(QMessageBox::Cancel) << true << false;
        QTest::newRow("corrupted answer, Retry")
            << read << int(DMC_CRCFAILED_ERROR) << int(QMessageBox::Retry) << true << true;
        QTest::newRow("answer broken off, OK")
            << read << int(DMC_RECVPACKET_ERROR) << int(QMessageBox::Ok) << false << false;
        QTest::newRow("drive refuses, OK") << read << int(DMP_DATAERROR) << int(QMessageBox::Ok) << false << false;
        QTest::newRow("port not open, OK") << read << int(DMM_NOT_OPEN) << int(QMessageBox::Ok) << false << false;
        // The drive may have moved already: never offered again.
        QTest::newRow("move timed out, OK") << move << int(DMC_TIMEOUT_ERROR) << int(QMessageBox::Ok) << false << false;
        QTest::newRow("move answer corrupted, OK")
            << move << int(DMC_CRCFAILED_ERROR) << int(QMessageBox::Ok) << false << false;
    }

    void errorBoxIsShownOnTheUiThreadWithRetryOnlyWhereItHelps()
    {
        QFETCH(QString, command);
        QFETCH(int, code);
        QFETCH(int, press);
        QFETCH(bool, retryCancel);
        QFETCH(bool, retry);
        QWidget window;
        window.show();
        CRecorder rec;
        CQtMainWindowLink link(&window, rec.Handler());
        SetMainWindowLink(&link);
        XBoxAnswer answer;
        answer.press = static_cast<QMessageBox::StandardButton>(press);
        AnswerNextBox(answer);
        std::atomic<bool> done{false};
        CommandErrorAnswer result = CommandErrorAnswer::GiveUp;
        // A thread that is not a status worker (a repeat test) asks.
        std::thread asker([&] {
            result = ReportCommandError(command.toStdString(), static_cast<std::uint8_t>(code), false);
            done = true;
        });
        QTRY_VERIFY(done.load());
        asker.join();
        SetMainWindowLink(nullptr);
        QVERIFY(answer.answered);
        QCOMPARE(answer.seen == (QMessageBox::Retry | QMessageBox::Cancel), retryCancel);
        QCOMPARE(answer.seen == QMessageBox::Ok, !retryCancel);
        QCOMPARE(result == CommandErrorAnswer::Retry, retry);
    }

    void closingReleasesWaitingSendersWithoutRunningTheirCalls()
    {
        QWidget window;
        CRecorder rec;
        auto link = std::make_unique<CQtMainWindowLink>(&window, rec.Handler());
        std::atomic<bool> returned{false};
        std::thread sender([&] {
            link->SendNotification(kNotifyDriveRemoved, 1, 0);
            returned = true;
        });
        CJoiner joiner(*link, sender);
        QVERIFY(WaitForPending(*link, 1));
        link->Close();
        sender.join();
        QVERIFY(returned.load());
        // A send after closing returns at once as well.
        std::thread late([&] { link->SendText("late"); });
        late.join();
        link.reset();
        QCoreApplication::processEvents();
        QCOMPARE(rec.Count(), std::size_t(0));
    }
};

QTEST_MAIN(LinkTest)
#include "shell_link_test.moc"
