// The scope window on a simulated line: a triggered capture of a move, pause,
// CSV export, and the window's end when its drive goes.
#include "app/shell/ChildFrame.h"
#include "app/shell/MainFrame.h"
#include "app/views/scope/ViewScope.h"
#include "app/widgets/SlaveSelector.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "protocol/DriveNumbers.h"
#include "protocol/MainWindowLink.h"
#include "sim/SimLine.h"
#include "support/PtyLine.h"
#include "support/qt/ModalBoxes.h"
#include "support/qt/SimRig.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <qcustomplot.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace tavo;

namespace {
// The port number the rig and every notification use to address drives.
constexpr unsigned kCom = 49;
// Nanoseconds per second: sample times are integer nanoseconds, and the plot's x axis is in
// seconds from the first history sample.
constexpr std::int64_t kNs = 1'000'000'000;
} // namespace

// Every test runs on two drives, slaves 3 and 7, started and put under a main frame in init and
// stopped in cleanup.
class ScopeViewTest : public QObject {
    Q_OBJECT

    test::CSimRig rig{kCom};

    CCommPort* Port() { return rig.Port(); }
    // Compares the scope windows before and after the notification and returns the new one;
    // nullptr means no window was created, which oneScopePerDrive expects when the drive already
    // has a scope.
    CViewScope* OpenScope(std::uint8_t slave)
    {
        const auto before = rig.frame->findChildren<CViewScope*>();
        rig.frame->OnNotification(kNotifyWindowScope, 1, MakePortSlave(kCom, slave));
        for (CViewScope* v : rig.frame->findChildren<CViewScope*>())
            if (!before.contains(v))
                return v;
        return nullptr;
    }

    // Where a sample lies in the captured time window (0 its start, 1 its
    // end); measured against the window, not the samples, which a loaded
    // machine may leave gaps in.
    static double ShareOfCapture(CViewScope* scope, const XScopeSample& sample)
    {
        // Sample times are turned into the plot's seconds by taking the first history sample as 0;
        // for example, a range of 0.5 to 2.5 s and a sample at 1.0 s give (1.0 - 0.5) / 2 = 0.25.
        const QCPRange range = scope->Plot()->xAxis->range();
        const double seconds = double(sample.timeNs - scope->History().front().timeNs) / kNs;
        return (seconds - range.lower) / range.size();
    }

    // Answers the next file dialog as a user does: in `folder`, `name` typed into the name field.
    static void TypeIntoNextFileDialog(const QString& folder, const QString& name, bool& typed)
    {
        // The timer is on the heap and deletes itself once it finds a visible dialog; it must be
        // started before the click, because the click blocks inside the dialog's own loop, where
        // the timer then fires.
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, folder, name, &typed] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            poll->deleteLater();
            // The folder is set first, so the bare name typed is saved in it.
            dialog->setDirectory(folder);
            // Without the name field the dialog is rejected so that its loop ends; typed then
            // stays false and the caller's QVERIFY fails instead of hanging.
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!edit) {
                dialog->reject();
                return;
            }
            edit->setFocus(Qt::OtherFocusReason);
            edit->clear();
            QTest::keyClicks(edit, name);
            typed = true;
            // Return accepts the dialog with the name as typed; typed is set before, because the
            // dialog closes inside this call.
            QTest::keyClick(edit, Qt::Key_Return);
        });
        poll->start();
    }

    // Starts a long slow move on the drive and waits until the window shows
    // samples of it: each sample then holds other positions.
    bool ShowsAMove(CViewScope* scope, std::uint8_t slave)
    {
        if (!rig.WithDrive(slave, [](sim::CSimDrive& d) { d.MoveAbs(1000000, 20000); }))
            return false;
        return QTest::qWaitFor(
            [scope] {
                // More than 40 samples, and the last differs both from the first and from the one
                // before it, so the shown samples end while the drive is still moving.
                const auto& shown = scope->Shown();
                return shown.size() > 40 && shown.front().commandPos != shown.back().commandPos &&
                       shown[shown.size() - 2].commandPos != shown.back().commandPos;
            },
            20000);
    }

    // Moves the mouse over the plot to a time in seconds of the plot.
    static void Hover(CViewScope* scope, double seconds)
    {
        QCustomPlot* plot = scope->Plot();
        // The time is turned into a pixel with the plot's own axis at half its height, and the
        // move event is sent straight to the plot, so no real mouse is needed.
        const QPointF at(plot->xAxis->coordToPixel(seconds), plot->height() / 2.0);
        QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(plot, &move);
    }

    // Enough history for a pre-trigger part before arming.
    static bool HoldsASecond(const CViewScope* scope)
    {
        // More than 20 samples spanning over a second.
        const auto& h = scope->History();
        return h.size() > 20 && h.back().timeNs - h.front().timeNs > kNs;
    }

private slots:
    void initTestCase() { QVERIFY(rig.Prepare()); }

    void init()
    {
        // Both drives with their servos on; the frame is opened after Start, so OpenScope can use
        // rig.frame.
        QVERIFY(rig.Start({{3, 30, true}, {7, 30, true}}));
        rig.OpenFrame();
    }

    void cleanup() { rig.Stop(); }

    void triggerOnMotioningCapturesTheMoveStartWithItsPreTriggerShare()
    {
        CViewScope* scope = OpenScope(3);
        QVERIFY(scope);
        QTRY_VERIFY_WITH_TIMEOUT(HoldsASecond(scope), 20000);
        // A 2 s window with a single capture on the rising Motioning edge and a 25 percent
        // pre-trigger share, which puts the first moving sample a quarter of the way in.
        scope->SetWindowSeconds(2);
        XScopeTriggerRule rule;
        rule.flagBit = axisbit::Motioning;
        rule.rising = true;
        scope->SetTrigger(CViewScope::TriggerMode::Single, rule, 25);
        QVERIFY(scope->IsTriggerArmed());
        CBoardInterface* drive = Port()->GetDrive(3);
        QVERIFY(drive->SetParameter(3, 50) && drive->SetParameter(4, 50));
        QVERIFY(drive->MoveSingleAxisAbsPos(20000, 50000, false));
        // A single capture disarms the trigger once it has fired.
        QTRY_VERIFY_WITH_TIMEOUT(!scope->IsTriggerArmed(), 20000);
        QVERIFY(scope->IsPaused()); // a single capture stays on screen

        const auto& shown = scope->Shown();
        QVERIFY(shown.size() > 10);
        std::size_t at = 0;
        // Finds the first sample with Motioning set; it must not be the first shown, so the
        // capture holds samples from before the edge.
        while (at < shown.size() && !(shown[at].axisStatus & kAxisMotioning))
            ++at;
        QVERIFY2(at > 0 && at < shown.size(), "the capture holds the move start");
        const double share = ShareOfCapture(scope, shown[at]);
        // Within 1 percent of the 25 percent share set at arming.
        QVERIFY2(std::abs(share - 0.25) < 0.01, qPrintable(QString::number(share)));
        std::int32_t top = 0;
        for (const auto& s : shown)
            top = std::max(top, s.actualVel);
        // The top velocity recorded equals the 50000 the move was commanded at.
        QCOMPARE(top, 50000);
    }

    void triggerFormEditsTakeEffectWhileArmed()
    {
        CViewScope* scope = OpenScope(3);
        QVERIFY(scope);
        QTRY_VERIFY_WITH_TIMEOUT(HoldsASecond(scope), 20000);
        scope->SetWindowSeconds(2);
        scope->SetTrigger(CViewScope::TriggerMode::Single, {.flagBit = axisbit::Motioning, .rising = true}, 25);
        // Edited after arming, without arming again: the move's end, half the window before it.
        scope->findChild<QComboBox*>(QStringLiteral("cmbTriggerEdge"))->setCurrentIndex(1);
        scope->findChild<QSpinBox*>(QStringLiteral("spinPreTrigger"))->setValue(50);
        QVERIFY(scope->IsTriggerArmed());
        CBoardInterface* drive = Port()->GetDrive(3);
        QVERIFY(drive->SetParameter(3, 50) && drive->SetParameter(4, 50));
        // Two seconds long: under the rule set at arming the end would lie outside the capture.
        QVERIFY(drive->MoveSingleAxisAbsPos(40000, 20000, false));
        QTRY_VERIFY_WITH_TIMEOUT(!scope->IsTriggerArmed(), 20000);

        const auto& shown = scope->Shown();
        std::size_t fall = 0;
        // fall is the first sample where Motioning goes from set to clear; it stays 0 when the
        // capture holds no such change.
        for (std::size_t i = 1; i < shown.size() && fall == 0; ++i)
            if ((shown[i - 1].axisStatus & kAxisMotioning) && !(shown[i].axisStatus & kAxisMotioning))
                fall = i;
        QVERIFY2(fall > 0, "the capture holds the move's end");
        const double share = ShareOfCapture(scope, shown[fall]);
        // The end of the move lies half way in, the 50 percent set after arming, not the 25
        // percent given to SetTrigger.
        QVERIFY2(std::abs(share - 0.5) < 0.01, qPrintable(QString::number(share)));
        // The last shown sample stands at the target, so the capture reaches beyond the move's
        // end.
        QCOMPARE(shown.back().actualPos, 40000);
    }

    void oneScopePerDrive()
    {
        CViewScope* first = OpenScope(3);
        QVERIFY(first);
        QTRY_VERIFY_WITH_TIMEOUT(first->History().size() > 5, 20000);
        CViewScope* second = OpenScope(7);
        QVERIFY(second);
        // A second request for the same drive creates no window and activates the open one, as the
        // next check shows.
        QCOMPARE(OpenScope(3), nullptr); // the request shows the open one
        QCOMPARE(rig.frame->findChildren<CViewScope*>().size(), 2);
        QCOMPARE(qobject_cast<CChildFrame*>(rig.frame->findChild<QMdiArea*>()->activeSubWindow())->View(), first);

        // Chosen in another scope window, the drive stays with the first one.
        second->findChild<CSlaveSelector*>()->ChooseSlave(3);
        QTRY_COMPARE_WITH_TIMEOUT(second->findChild<QLabel*>(QStringLiteral("lblRate"))->text(),
                                  QStringLiteral("Another scope window shows this drive."), 20000);
        // The refused window holds no samples, while the first window keeps sampling.
        QVERIFY(second->History().empty());
        const std::size_t held = first->History().size();
        QTRY_VERIFY_WITH_TIMEOUT(first->History().size() > held + 20, 20000);
        QVERIFY(second->History().empty());
        // Once the second window moved to slave 3, slave 7 no longer has a scope on the port.
        QVERIFY(!Port()->HasScope(7));

        // Once the first window is gone the drive is free for the other.
        for (CChildFrame* child : rig.frame->findChildren<CChildFrame*>())
            if (child->View() == first)
                child->close();
        QTRY_COMPARE_WITH_TIMEOUT(rig.frame->findChildren<CViewScope*>().size(), 1, 20000);
        // Choosing 7 first makes choosing 3 a change again, so the second window claims the drive
        // now that it is free.
        second->findChild<CSlaveSelector*>()->ChooseSlave(7);
        second->findChild<CSlaveSelector*>()->ChooseSlave(3);
        QTRY_VERIFY_WITH_TIMEOUT(second->History().size() > 5, 20000);
        QVERIFY(Port()->HasScope(3));
    }

    void cursorReadsOutTheSampleAtTheMouseWithTheShownTracesOnly()
    {
        CViewScope* scope = OpenScope(3);
        QVERIFY(scope);
        QVERIFY(ShowsAMove(scope, 3));
        // Paused and replotted so that the axis's pixel mapping stays fixed while Hover uses it.
        scope->SetPaused(true);
        scope->Plot()->replot();
        auto* readOut = scope->findChild<QLabel*>(QStringLiteral("lblCursor"));
        const std::vector<XScopeSample> shown = scope->Shown();
        const std::int64_t t0 = scope->History().front().timeNs;
        auto seconds = [t0](const XScopeSample& s) { return double(s.timeNs - t0) / kNs; };
        // The first parts of the read-out in order; the actual position is left out when its trace
        // is hidden.
        auto expectedParts = [&](const XScopeSample& s, bool actualShown) {
            QStringList parts{QStringLiteral("t = %1 s").arg(seconds(s), 0, 'f', 4),
                              QStringLiteral("Command position: %1").arg(s.commandPos)};
            if (actualShown)
                parts << QStringLiteral("Actual position: %1").arg(s.actualPos);
            parts << QStringLiteral("Actual velocity: %1").arg(s.actualVel)
                  << QStringLiteral("Position error: %1").arg(s.posError);
            return parts;
        };
        // Between two samples the cursor takes the later one.
        for (std::size_t k : {shown.size() / 3, shown.size() * 2 / 3}) {
            Hover(scope, (seconds(shown[k - 1]) + seconds(shown[k])) / 2);
            // The parts are split on three spaces, and only the first five are compared.
            QCOMPARE(readOut->text().split(QStringLiteral("   ")).mid(0, 5), expectedParts(shown[k], true));
        }
        // A trace ticked off leaves the read-out too.
        QTest::mouseClick(scope->findChild<QCheckBox*>(QStringLiteral("chkTrace1")), Qt::LeftButton);
        QVERIFY(!scope->Plot()->graph(1)->visible());
        const std::size_t k = shown.size() / 2;
        Hover(scope, (seconds(shown[k - 1]) + seconds(shown[k])) / 2);
        QCOMPARE(readOut->text().split(QStringLiteral("   ")).mid(0, 4), expectedParts(shown[k], false));
    }

    void eachTraceGoesOnTheAxisChosenForItAndThatAxisSpansIt()
    {
        CViewScope* scope = OpenScope(3);
        QVERIFY(scope);
        QCustomPlot* plot = scope->Plot();
        // As opened: positions on the left, the velocity on the right.
        QCOMPARE(plot->graph(int(ScopeTrace::CommandPos))->valueAxis(), plot->yAxis);
        QCOMPARE(plot->graph(int(ScopeTrace::ActualVel))->valueAxis(), plot->yAxis2);
        // Index 1 puts a trace on the right axis (yAxis2) and index 0 on the left (yAxis): the
        // command position and the velocity trade axes.
        scope->findChild<QComboBox*>(QStringLiteral("cmbTraceAxis0"))->setCurrentIndex(1);
        scope->findChild<QComboBox*>(QStringLiteral("cmbTraceAxis2"))->setCurrentIndex(0);
        QCOMPARE(plot->graph(int(ScopeTrace::CommandPos))->valueAxis(), plot->yAxis2);
        QCOMPARE(plot->graph(int(ScopeTrace::ActualVel))->valueAxis(), plot->yAxis);
        QVERIFY(ShowsAMove(scope, 3));
        scope->SetPaused(true);
        // After the swap each axis's range still spans every sample of the trace on it.
        for (const XScopeSample& s : scope->Shown()) {
            QVERIFY2(plot->yAxis2->range().contains(s.commandPos), qPrintable(QString::number(s.commandPos)));
            QVERIFY2(plot->yAxis->range().contains(s.actualVel), qPrintable(QString::number(s.actualVel)));
        }
    }

    void pauseFreezesThePlotWhileSamplingGoesOn()
    {
        CViewScope* scope = OpenScope(3);
        QVERIFY(scope);
        // More than two redraws, so that the count is known to grow while not paused.
        QTRY_VERIFY_WITH_TIMEOUT(scope->RedrawCount() > 2 && scope->Shown().size() > 5, 20000);
        QTest::mouseClick(scope->findChild<QPushButton*>(QStringLiteral("btnPause")), Qt::LeftButton);
        QVERIFY(scope->IsPaused());
        const std::uint64_t redraws = scope->RedrawCount();
        const auto shown = scope->Shown();
        const std::size_t held = scope->History().size();
        // Sampling goes on while paused: the history grows by 30 samples while the redraw count
        // and the shown samples stay as they were.
        QTRY_VERIFY_WITH_TIMEOUT(scope->History().size() > held + 30, 20000);
        QCOMPARE(scope->RedrawCount(), redraws);
        QCOMPARE(scope->Shown().size(), shown.size());
        QCOMPARE(scope->Shown().back().timeNs, shown.back().timeNs);
        QTest::mouseClick(scope->findChild<QPushButton*>(QStringLiteral("btnPause")), Qt::LeftButton);
        // After the second click the shown data moves on past the sample frozen at the pause.
        QTRY_VERIFY_WITH_TIMEOUT(scope->Shown().back().timeNs > shown.back().timeNs, 20000);
    }

    void aFlatTraceKeepsItsAxisNearItsValue()
    {
        CViewScope* scope = OpenScope(7); // standing still: velocity 0 throughout
        QVERIFY(scope);
        QTRY_VERIFY_WITH_TIMEOUT(scope->Shown().size() > 5, 20000);
        // Ticks the window directly, 300 times, so that its axis scaling has settled without
        // waiting for its timer.
        for (int i = 0; i < 300; ++i)
            scope->Tick();
        const QCPRange velocity = scope->Plot()->yAxis2->range();
        // The velocity axis holds 0 and spans less than 10, so a flat trace keeps a narrow range
        // around its value.
        QVERIFY2(velocity.lower <= 0 && velocity.upper >= 0 && velocity.size() < 10,
                 qPrintable(QStringLiteral("%1 .. %2").arg(velocity.lower).arg(velocity.upper)));
    }

    void csvHasTheDriveHeaderAndOneColumnPerTrace()
    {
        CViewScope* scope = OpenScope(7);
        QVERIFY(scope);
        // With the position error hidden and the servo-on flag shown, the header has five columns:
        // time, three traces and one flag.
        scope->SetTraceShown(ScopeTrace::PosError, false);
        scope->SetFlagShown(axisbit::ServoOn, true);
        QTRY_VERIFY_WITH_TIMEOUT(scope->Shown().size() > 10, 20000);
        scope->SetPaused(true);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("capture.csv"));
        QString error;
        QVERIFY2(scope->SaveCsv(path, &error), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        file.close();
        // Three comment lines naming the port and slave, the model and the baud come before the
        // column names.
        QCOMPARE(lines.value(0), QStringLiteral("# drive: COM%1 slave 7").arg(kCom));
        QVERIFY(lines.value(1).startsWith(QStringLiteral("# model: ")));
        QCOMPARE(lines.value(2), QStringLiteral("# baud: 115200"));
        const QStringList columns = lines.value(3).split(QLatin1Char(','));
        QCOMPARE(columns.size(), 5);
        QCOMPARE(columns.mid(0, 4), (QStringList{"time_s", "command_pos_pulse", "actual_pos_pulse", "actual_vel_pps"}));
        // One data row for each shown sample, after the four header lines.
        QCOMPARE(lines.size() - 4, qsizetype(scope->Shown().size()));
        const QStringList first = lines.value(4).split(QLatin1Char(','));
        // The first time is graph 0's first key written with six decimals, the same time the plot
        // uses.
        QCOMPARE(first.value(0), QString::number(scope->Plot()->graph(0)->data()->constBegin()->key, 'f', 6));
        // The flag column holds 1 while the servo is on.
        QCOMPARE(first.value(4), QStringLiteral("1")); // servo on
        QVERIFY(lines.last().split(QLatin1Char(',')).value(0).toDouble() > 0);

        // Flags whose names several bits share ("Reserved") still get columns that tell them apart.
        QSet<unsigned> bits{axisbit::ServoOn};
        for (unsigned bit : {5u, 6u, 11u, 19u, 20u}) {
            scope->SetFlagShown(bit, true);
            bits.insert(bit);
        }
        QVERIFY2(scope->SaveCsv(path, &error), qPrintable(error));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList more = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')).value(3).split(QLatin1Char(','));
        file.close();
        // Four columns that are not flags, plus one for each of the six flag bits shown: ten in
        // all.
        QCOMPARE(more.size(), 4 + bits.size());
        // No two column names are equal.
        QCOMPARE(QSet<QString>(more.begin(), more.end()).size(), more.size());
        QVERIFY(scope->SavePng(dir.filePath(QStringLiteral("capture.png"))));
        QVERIFY(!QImage(dir.filePath(QStringLiteral("capture.png"))).isNull());
    }

    // The CSV's time is the plot's: a capture that starts a while after the window opened does not start at 0.
    void csvTimeIsThePlotsTime()
    {
        CViewScope* scope = OpenScope(7); // standing still: every column's first point is the first sample
        QVERIFY(scope);
        // A 1 s window over more than 2 s of history makes the plot's first point lie later than
        // the first history sample.
        scope->SetWindowSeconds(1);
        QTRY_VERIFY_WITH_TIMEOUT(scope->History().size() > 20 &&
                                     scope->History().back().timeNs - scope->History().front().timeNs > 2 * kNs,
                                 30000);
        // One tick after the wait, so the plot holds the latest window before it is paused.
        scope->Tick();
        scope->SetPaused(true);
        const double plotted = scope->Plot()->graph(0)->data()->constBegin()->key;
        // Over 0.9 s, so a CSV starting at 0 would fail the comparison below.
        QVERIFY2(plotted > 0.9, qPrintable(QString::number(plotted)));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("late.csv"));
        QString error;
        QVERIFY2(scope->SaveCsv(path, &error), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size() - 4, qsizetype(scope->Shown().size()));
        // The first row's time matches the plotted key to six decimals.
        QCOMPARE(lines.value(4).section(QLatin1Char(','), 0, 0), QString::number(plotted, 'f', 6));
        const double last = lines.last().section(QLatin1Char(','), 0, 0).toDouble();
        // The last row's time is the last shown sample counted from the first history sample,
        // within 1e-5 for the six-decimal rounding.
        QVERIFY(std::abs(last - (double(scope->Shown().back().timeNs - scope->History().front().timeNs) / kNs)) < 1e-5);
    }

    // The state says the trigger fired as soon as it did, not once the part after it is recorded.
    void triggerStateShowsTheFireAtOnce()
    {
        CViewScope* scope = OpenScope(3);
        QVERIFY(scope);
        QTRY_VERIFY_WITH_TIMEOUT(HoldsASecond(scope), 20000);
        // The longest window, so the part after the edge is far from recorded when the state is
        // checked.
        scope->SetWindowSeconds(CViewScope::kMaxWindowSeconds);
        // No pre-trigger part: a whole minute after the edge is still to come when it fires.
        scope->SetTrigger(CViewScope::TriggerMode::Single, {.flagBit = axisbit::Motioning, .rising = true}, 0);
        auto* state = scope->findChild<QLabel*>(QStringLiteral("lblTriggerState"));
        // The state before any edge.
        QCOMPARE(state->text(), QStringLiteral("Waiting for trigger"));
        CBoardInterface* drive = Port()->GetDrive(3);
        QVERIFY(drive->MoveSingleAxisAbsPos(20000, 50000, false));
        // The label changes when the edge is found, while the recording goes on.
        QTRY_COMPARE_WITH_TIMEOUT(state->text(), QStringLiteral("Triggered, recording"), 20000);
        // Still armed and not paused: only a finished capture disarms and pauses.
        QVERIFY(scope->IsTriggerArmed());
        QVERIFY(!scope->IsPaused());
    }

    // A name typed without extension gets the filter's: the CSV and the PNG of one name are two files.
    void exportAddsTheExtensionOfItsFilter()
    {
        CViewScope* scope = OpenScope(7);
        QVERIFY(scope);
        QTRY_VERIFY_WITH_TIMEOUT(scope->Shown().size() > 5, 20000);
        scope->SetPaused(true);
        QTemporaryDir dir;
        test::CBoxAnswerer boxes; // an offer to overwrite would be a box
        const std::pair<const char*, const char*> exports[] = {{"btnExportCsv", "capture.csv"},
                                                               {"btnExportPng", "capture.png"}};
        for (const auto& [button, file] : exports) {
            bool typed = false;
            // Set before the click, since the click blocks in the dialog until the timer answers
            // it.
            TypeIntoNextFileDialog(dir.path(), QStringLiteral("capture"), typed);
            QTest::mouseClick(scope->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
            QVERIFY(typed);
            QVERIFY2(QFileInfo(dir.filePath(QLatin1String(file))).size() > 0, file);
        }
        // No file without extension was written: each export added its own.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("capture"))));
        QCOMPARE(boxes.m_texts, QStringList());
        QVERIFY(QFile(dir.filePath(QStringLiteral("capture.csv"))).open(QIODevice::ReadOnly));
        QVERIFY(!QImage(dir.filePath(QStringLiteral("capture.png"))).isNull());
    }

    void scopeClosesWithItsDriveAndTheLastCloseEndsSampling()
    {
        CViewScope* first = OpenScope(3);
        CViewScope* second = OpenScope(7);
        QVERIFY(first && second);
        QTRY_VERIFY_WITH_TIMEOUT(Port()->HasScope(3) && Port()->HasScope(7), 20000);
        // The notification removes drive 3 alone: its scope window closes and its scope on the
        // port ends, while slave 7's stays.
        rig.frame->OnNotification(kNotifyDriveRemoved, 3, 0);
        QTRY_VERIFY_WITH_TIMEOUT(rig.frame->findChildren<CViewScope*>().size() == 1, 20000);
        QVERIFY(!Port()->HasScope(3));
        QVERIFY(Port()->HasScope(7));
        for (CChildFrame* child : rig.frame->findChildren<CChildFrame*>())
            if (child->View() == second)
                child->close();
        QTRY_VERIFY_WITH_TIMEOUT(rig.frame->findChildren<CViewScope*>().isEmpty(), 20000);
        // Once the last scope window has closed, the port runs no scope.
        QCOMPARE(Port()->GetScopeCount(), 0u);
    }
};

QTEST_MAIN(ScopeViewTest)
#include "scope_view_test.moc"
