// Losing the line or one drive while a drive window is busy: whatever the
// window has open (a question, a file dialog, the teaching dialog, a held jog,
// a running test or table, a load), the program keeps running, the lost
// drive's windows go, the lost line is reported once, nothing more is sent to
// a lost drive, and the next connect works. Run with glibc's heap checks
// (see the CTest environment), so that a window destroyed under its own box
// aborts instead of passing by luck.
#include "PosTableRig.h"
#include "support/qt/SimRig.h"

#include "app/kit/DriveView.h"
#include "app/kit/ProgressDlg.h"
#include "app/kit/WindowKind.h"
#include "app/shell/ChildFrame.h"
#include "app/shell/MainFrame.h"
#include "app/views/repeat/ViewRepeat.h"
#include "app/widgets/JogButton.h"
#include "app/widgets/ModalRuns.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "models/BoardServoKind.h"
#include "sim/SimLine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

using namespace tavo;
using tavo::test::CPosTableRig;

namespace {

constexpr unsigned kCom = 57;
constexpr std::uint8_t kLost = 1;  // the drive whose window is busy
constexpr std::uint8_t kOther = 2; // a drive that keeps answering
constexpr std::uint8_t kServo = 1;

enum class Loss { Line, Drive };

class CLineLossRig;

// What the busy window has open when the line or drive goes: `start` does
// what the user did (a click that may open a box and not return until it
// closes); `ready`, polled from a timer that also runs inside such a box's
// loop, says when the window is in the situation (and may answer a box on
// the way).
struct XSituation {
    const char* name;
    WindowKind kind;
    std::function<void(CDriveView&)> start;
    std::function<bool(CLineLossRig&)> ready;
    // Set: the window is lost while it still loads what it shows; this
    // slows the line before it opens.
    std::function<void(CLineLossRig&)> slowOpen = {};
};

class CLineLossRig : public test::CSimRig {
public:
    CLineLossRig() : CSimRig(kCom) {}

    bool StartLine()
    {
        if (!AddDrives({{kLost, kServo, true}, {kOther, kServo, true}}))
            return false;
        // A long, slow move in the table, for the running-table case.
        PosTableItem item = CPosTableRig::Item(0, 50000000);
        item.lowSpeed = 1000;
        item.highSpeed = 2000;
        const PosTableItem::Bytes bytes = item.ToBytes();
        sim::PosRecord record;
        std::copy(bytes.begin(), bytes.end(), record.begin());
        line->WithDrive(kLost, [&](sim::CSimDrive& d) { d.PosTable().Write(0, record); });
        return line->Start();
    }

    // The command-line way in (--connect): the line opened by the master.
    bool Connect()
    {
        if (master.Connect(kCom, 115200) != CCommMaster::ConnectOk)
            return false;
        frame->LineOpened();
        return frame->IsWatchdogRunning();
    }

    CDriveView* View(WindowKind kind)
    {
        const auto& frames = frame->Windows(kind);
        return frames.empty() ? nullptr : ViewOf(frames.back());
    }

    CChildFrame* Open(WindowKind kind)
    {
        frame->OnNotification(KindInfo(kind).notification, 1, MakePortSlave(kCom, kLost));
        const auto& frames = frame->Windows(kind);
        return frames.empty() ? nullptr : frames.back();
    }

    static CDriveView* ViewOf(CChildFrame* window)
    {
        return window ? dynamic_cast<CDriveView*>(window->View()) : nullptr;
    }

    bool SimMoving(std::uint8_t slave)
    {
        bool moving = false;
        line->WithDrive(slave, [&](sim::CSimDrive& d) { moving = (d.AxisStatus() & sim::axis::Motioning) != 0; });
        return moving;
    }

    void Lose(Loss loss)
    {
        if (loss == Loss::Line)
            line->HangUp();
        else
            line->WithDrive(kLost, [](sim::CSimDrive& d) { d.SetSilent(true); });
    }
};

// Pulls the plug (or silences the drive) once the situation is in place,
// then answers the lost-line box and writes down every other box that shows
// up after the loss. Everything from a timer, since the test's own code may
// sit below a box's loop. A box that nothing closes is closed after a while
// and written down as stuck, so that a fault fails the row instead of
// hanging the test.
class CLossDriver {
public:
    static constexpr int kStuckMs = 15000;

    CLossDriver(CLineLossRig& rig, Loss loss, std::function<bool(CLineLossRig&)> ready)
        : m_rig(rig),
          m_loss(loss),
          m_ready(std::move(ready))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Look(); });
        m_poll.start(5);
        m_sinceStart.start();
    }
    bool lost = false;
    unsigned silentRequestsAtLoss = 0;
    int lineLostBoxes = 0;
    QStringList boxesAfterLoss; // object name: text
    QStringList stuck;

private:
    struct XSeen {
        QPointer<QWidget> widget;
        QElapsedTimer since;
    };

    void Look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!lost) {
            if (m_ready(m_rig)) {
                // Boxes open now belong to the situation, not to the loss.
                for (QDialog* open : CModalRuns::OpenDialogs())
                    Remember(open);
                if (modal)
                    Remember(modal);
                silentRequestsAtLoss = m_rig.line->Counts().unaddressed;
                m_rig.Lose(m_loss);
                lost = true;
            } else if (m_sinceStart.elapsed() > kStuckMs && modal) {
                stuck << QStringLiteral("before the loss: ") + Describe(modal);
                Close(modal);
            }
            return;
        }
        for (XSeen& seen : m_seen) {
            if (seen.widget && seen.widget->isVisible() && seen.since.elapsed() > kStuckMs) {
                stuck << Describe(seen.widget);
                Close(seen.widget);
                seen.widget = nullptr;
            }
        }
        if (!modal || Known(modal))
            return;
        Remember(modal);
        if (modal->objectName() == QStringLiteral("disconnectedBox")) {
            ++lineLostBoxes;
            Close(modal); // the user's OK
        } else {
            boxesAfterLoss << Describe(modal);
        }
    }
    static QString Describe(QWidget* w)
    {
        auto* box = qobject_cast<QMessageBox*>(w);
        return w->objectName() + QStringLiteral(": ") +
               (box ? box->text() : QString::fromLatin1(w->metaObject()->className()));
    }
    static void Close(QWidget* w)
    {
        // From the box's own loop, as a user's click would come.
        QPointer<QWidget> target = w;
        QTimer::singleShot(0, w, [target] {
            if (auto* dialog = qobject_cast<QDialog*>(target.data()))
                dialog->reject();
        });
    }
    bool Known(QWidget* w) const
    {
        return std::any_of(m_seen.begin(), m_seen.end(), [w](const XSeen& s) { return s.widget == w; });
    }
    void Remember(QWidget* w)
    {
        if (Known(w))
            return;
        m_seen.push_back({w, {}});
        m_seen.back().since.start();
    }

    CLineLossRig& m_rig;
    Loss m_loss;
    std::function<bool(CLineLossRig&)> m_ready;
    QTimer m_poll;
    QElapsedTimer m_sinceStart;
    std::vector<XSeen> m_seen;
};

template <class T>
T* Child(QWidget& view, const char* name)
{
    return view.findChild<T*>(QString::fromLatin1(name));
}

bool ModalIs(const char* className)
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->inherits(className);
}

std::function<void(CDriveView&)> Click(const char* button)
{
    return [button](CDriveView& v) {
        if (auto* b = Child<QAbstractButton>(v, button); b && b->isEnabled())
            b->click();
    };
}

std::function<bool(CLineLossRig&)> WhenModal(const char* className)
{
    return [className](CLineLossRig&) { return ModalIs(className); };
}

void Nothing(CDriveView&)
{}
bool Now(CLineLossRig&)
{
    return true;
}
bool WhenMoving(CLineLossRig& rig)
{
    return rig.SimMoving(kLost);
}
bool WhenProgressShows(CLineLossRig&)
{
    // "Load from ROM" asks first; the load runs behind its progress window.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        if (QAbstractButton* yes = box->button(QMessageBox::Yes))
            yes->click();
        return false;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("tavo::CProgressDlg") && w->isVisible())
            return true;
    return false;
}

void SlowAnswers(CLineLossRig& rig)
{
    sim::SimFaultConfig slow;
    slow.delayMs = 15;
    rig.line->SetFaults(slow);
}

template <WindowKind kind>
bool WhenLoading(CLineLossRig& rig)
{
    CDriveView* view = rig.View(kind);
    return view && view->Drive() && view->IsLoading();
}

const XSituation kSituations[] = {
    {"board list", WindowKind::BoardList, Nothing, Now},
    {"parameter list", WindowKind::ParamList, Nothing, Now},
    {"parameter list, Save to ROM question", WindowKind::ParamList, Click("btnSaveRom"), WhenModal("QMessageBox")},
    {"parameter list, file dialog", WindowKind::ParamList, Click("btnLoadFile"), WhenModal("QFileDialog")},
    {"parameter list, compare dialog", WindowKind::ParamList, Click("btnCompare"), WhenModal("tavo::CDlgParamCompare")},
    {"parameter list, Load ROM in progress", WindowKind::ParamList, Click("btnLoadRom"), WhenProgressShows},
    {"parameter list, parameters loading", WindowKind::ParamList, Nothing, WhenLoading<WindowKind::ParamList>,
     SlowAnswers},
    {"axis parameter", WindowKind::AxisParam, Nothing, Now},
    {"motion test", WindowKind::Motion, Nothing, Now},
    {"motion test, jog held", WindowKind::Motion,
     [](CDriveView& v) {
         if (auto* jog = Child<CJogButton>(v, "btnJogPlus"))
             QTest::mousePress(jog, Qt::LeftButton);
     },
     WhenMoving},
    {"repeat test, running", WindowKind::Repeat,
     [](CDriveView& v) {
         // The test starts only on a drive known to be switched on.
         auto* servo = dynamic_cast<CBoardServoKind*>(v.Drive());
         if (servo && QTest::qWaitFor([servo] { return servo->IsServoOn(); }, 10000))
             Click("btnRepeat")(v);
     },
     WhenMoving},
    {"I/O monitor", WindowKind::IOMonitor, Nothing, Now},
    {"I/O setting, file dialog", WindowKind::IOSetting, Click("btnLoadFile"), WhenModal("QFileDialog")},
    {"I/O setting, Save to ROM question", WindowKind::IOSetting, Click("btnSaveRom"), WhenModal("QMessageBox")},
    {"position table, teaching dialog", WindowKind::PosTable, Click("btnTeaching"), WhenModal("tavo::CDlgTeaching")},
    {"position table, Save to ROM question", WindowKind::PosTable, Click("btnSaveRom"), WhenModal("QMessageBox")},
    {"position table, table loading", WindowKind::PosTable, Nothing, WhenLoading<WindowKind::PosTable>, SlowAnswers},
    {"position table, running", WindowKind::PosTable,
     [](CDriveView& v) {
         auto& table = static_cast<CViewPosTable&>(v);
         CPosTableRig::ClickRow(table, 0);
         auto* run = Child<QPushButton>(v, "btnRun");
         if (QTest::qWaitFor([run] { return run->isEnabled(); }, 10000))
             run->click();
     },
     WhenMoving},
    {"scope, export file dialog", WindowKind::Scope, Click("btnExportCsv"), WhenModal("QFileDialog")},
};

} // namespace

Q_DECLARE_METATYPE(Loss)

class LineLossTest : public QObject {
    Q_OBJECT

    CLineLossRig rig;

    void Check(CLossDriver& driver, Loss loss, const QPointer<CChildFrame>& window, WindowKind kind)
    {
        QTRY_VERIFY_WITH_TIMEOUT(driver.lost, 20000);
        if (loss == Loss::Line) {
            QTRY_COMPARE_WITH_TIMEOUT(driver.lineLostBoxes, 1, 20000);
            QTRY_VERIFY(!rig.frame->IsConnected());
            QVERIFY(!rig.frame->IsWatchdogRunning());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 20000);
            CCommPort* port = rig.Port();
            QVERIFY(port && port->IsOpen());
            QCOMPARE(port->GetDrive(kLost), nullptr);
            QVERIFY(port->GetDrive(kOther) && port->GetDrive(kOther)->IsReachable());
            // The lost drive's object goes once nothing can use it any more.
            QTRY_COMPARE(port->GetRemovedDriveCount(), std::size_t(0));
            // Polls of the other drive go on; none reach the lost one.
            const unsigned silentSoFar = rig.line->Counts().unaddressed;
            const unsigned requests = rig.line->Counts().requests;
            QTRY_VERIFY_WITH_TIMEOUT(rig.line->Counts().requests >= requests + 3, 10000);
            QCOMPARE(rig.line->Counts().unaddressed, silentSoFar);
            QVERIFY(silentSoFar > driver.silentRequestsAtLoss);
            QCOMPARE(driver.lineLostBoxes, 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull() || kind == WindowKind::BoardList, 20000);
        QTRY_VERIFY(CModalRuns::OpenDialogs().isEmpty());
        QTRY_COMPARE(CModalRuns::Depth(), 0);
        QVERIFY2(driver.stuck.isEmpty(), qPrintable(driver.stuck.join(QStringLiteral(" | "))));
        // A lost line asks nothing but its own box. A drive that falls silent
        // may first fail what the busy window was doing (a command's error box,
        // a load's failure) before six polls have found it lost; those boxes
        // close with the window (none was stuck, above).
        if (loss == Loss::Line)
            QVERIFY2(driver.boxesAfterLoss.isEmpty(), qPrintable(driver.boxesAfterLoss.join(QStringLiteral(" | "))));

        if (loss == Loss::Line) {
            // Plugged in again: a new connect finds both drives.
            QTRY_VERIFY(rig.frame->MdiArea()->subWindowList().isEmpty());
            rig.line.reset();
            QVERIFY(rig.StartLine());
            QVERIFY(rig.Connect());
            QCOMPARE(rig.Port()->GetDriveCount(), 2);
        }
    }

private slots:

    void initTestCase()
    {
        QApplication::setApplicationName(QStringLiteral("TavoMOTION"));
        rig.frame = std::make_unique<CMainFrame>();
        rig.frame->StopStartupTimer();
        rig.frame->resize(1366, 768);
        rig.frame->show();
    }

    void cleanup()
    {
        rig.frame->CloseAllDriveWindows();
        if (CCommPort* port = rig.Port())
            rig.master.Disconnect(port->GetPortNo());
        rig.frame->UpdateCommandStates();
        rig.line.reset();
        // Windows closed for a loss go once the event loop is back.
        QTRY_VERIFY(rig.frame->MdiArea()->subWindowList().isEmpty());
    }

    void cleanupTestCase() { rig.frame.reset(); }

    void aBusyWindowSurvivesTheLoss_data()
    {
        QTest::addColumn<int>("situation");
        QTest::addColumn<Loss>("loss");
        // TAVO_LOSS=line or drive runs one kind of loss only (CTest runs each as a test of its own).
        const QByteArray only = qgetenv("TAVO_LOSS");
        const bool lines = only.isEmpty() || only == "line";
        const bool drives = only.isEmpty() || only == "drive";
        QVERIFY2(lines || drives, "TAVO_LOSS is line or drive");
        for (int i = 0; i < int(std::size(kSituations)); ++i) {
            const XSituation& s = kSituations[i];
            if (lines)
                QTest::addRow("%s, line hung up", s.name) << i << Loss::Line;
            // The board list does not close with a drive.
            if (drives && KindInfo(s.kind).closesWithDrive)
                QTest::addRow("%s, drive silent", s.name) << i << Loss::Drive;
        }
    }

    void aBusyWindowSurvivesTheLoss()
    {
        QFETCH(int, situation);
        QFETCH(Loss, loss);
        const XSituation& s = kSituations[situation];
        QVERIFY(rig.StartLine());
        QVERIFY(rig.Connect());
        if (s.slowOpen)
            s.slowOpen(rig);
        QPointer<CChildFrame> window = rig.Open(s.kind);
        QVERIFY(window);
        if (s.slowOpen) {
            CLossDriver driver(rig, loss, s.ready);
            Check(driver, loss, window, s.kind);
        } else if (s.kind != WindowKind::BoardList) {
            CDriveView* view = nullptr;
            // Variant kinds attach a view of the drive's model first.
            QTRY_VERIFY_WITH_TIMEOUT((view = CLineLossRig::ViewOf(window)) && view->Drive() && !view->IsLoading(),
                                     20000);
            CLossDriver driver(rig, loss, s.ready);
            s.start(*view); // may return only once its box is gone
            Check(driver, loss, window, s.kind);
        } else {
            CLossDriver driver(rig, loss, s.ready);
            Check(driver, loss, window, s.kind);
        }
    }

    void aLoadWaitEndsWhenItsDriveIsGoneAndCancelAlwaysWorks()
    {
        QVERIFY(rig.StartLine());
        QVERIFY(rig.Connect());
        sim::SimFaultConfig slow;
        slow.delayMs = 40;
        rig.line->SetFaults(slow);
        QPointer<CChildFrame> window = rig.Open(WindowKind::ParamList);
        CDriveView* view = nullptr;
        QTRY_VERIFY((view = CLineLossRig::ViewOf(window)) && view->IsLoading());
        // Cancel in the load's progress window ends the wait; the window shows nothing.
        QTRY_VERIFY(view->LoadWait().Progress());
        view->LoadWait().Progress()->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        QTRY_VERIFY(!view->IsLoading());
        QVERIFY(!Child<QPushButton>(*view, "btnSaveRom")->isEnabled());
        QVERIFY(Child<QPushButton>(*view, "btnClose")->isEnabled());
    }
};

QTEST_MAIN(LineLossTest)
#include "line_loss_test.moc"
