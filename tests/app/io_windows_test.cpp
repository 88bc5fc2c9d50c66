// The I/O monitor and I/O setting windows over a simulated line, opened
// through the main frame as the user opens them: lamps and pin labels by
// model, signals switched by hand as the drive sees them, assignments made in
// the setting window as the drive and an open monitor see them, the reassign
// question, the default map, ROM and map files.
#include "app/shell/ChildFrame.h"
#include "app/shell/MainFrame.h"
#include "app/views/io_monitor/ViewIOMonitor.h"
#include "app/views/io_setting/ViewIOSetting.h"
#include "app/widgets/ClickLabel.h"
#include "app/widgets/LampButton.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "models/ModelFileHeader.h"
#include "platform/Profile.h"
#include "protocol/DriveNumbers.h"
#include "sim/SimLine.h"
#include "support/PtyLine.h"
#include "support/qt/ModalBoxes.h"
#include "support/qt/SimRig.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tavo;

namespace {

constexpr unsigned kCom = 49;
constexpr std::uint8_t kServo = 1;  // model 1: 12 input pins, 10 output pins, user outputs 16 to 24
constexpr std::uint8_t kSmall = 2;  // model 30: 10 input pins, 2 output pins
constexpr std::uint8_t kInputPins = 12;

// Answers the next file dialog with `path`.
void AnswerNextFileDialog(const QString& path, bool* answered)
{
    // Polls every 5 ms rather than waiting on a signal, because the click that opens the dialog
    // blocks in the dialog's own event loop and only timers keep running there; until a visible
    // file dialog is the active modal widget, each tick does nothing and the timer keeps polling.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, path, answered] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        *answered = true;
        dialog->selectFile(path);
        // The cast reaches QDialog's public accept, which still dispatches virtually to the file
        // dialog's own accept, so the selected file becomes the dialog's result.
        static_cast<QDialog*>(dialog)->accept();
        // The timer has no parent, so it is deleted only here, once a dialog has been answered.
        poll->deleteLater();
    });
    poll->start();
}

// What a user's choice in a drop-down list does.
void Choose(QComboBox* list, const QString& text)
{
    // findText gives -1 when no item has that text; the check then fails the calling test function
    // before any index is set.
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    list->setCurrentIndex(index);
    // setCurrentIndex alone never emits activated, which Qt emits only on a user's pick; emitting
    // it by hand makes the list behave as if the user had chosen the item.
    emit list->activated(index);
}

QRgb Background(const QLabel* label)
{
    // The monitor's pin colours are compared as RGBA values read from the label palette's Window
    // role.
    return label->palette().color(QPalette::Window).rgba();
}

} // namespace

class IOWindowsTest : public QObject {
    Q_OBJECT

    test::CSimRig rig{kCom};
    // These references alias the rig's own members, so they always name whatever line and frame
    // the rig currently holds.
    std::unique_ptr<sim::CSimLine>& line = rig.line;
    std::unique_ptr<CMainFrame>& frame = rig.frame;
    // The box helpers keep a reference until a box comes: these outlive the
    // test function that asked for them.
    test::XBoxAnswer answer;
    test::XBoxAnswer answer2;
    // A member rather than a local so the pointer held by a file-dialog timer that is still
    // polling stays valid after the test function returns.
    bool picked = false;

    CCommPort* Port() { return rig.Port(); }
    // Logic and level of a pin on the drive, by wire index.
    std::pair<int, int> SimPin(std::uint8_t slave, std::uint32_t index)
    {
        // Stays {-1, -1} when the drive is absent or the map has no pin at that index, so callers
        // can tell "no pin" from logic 0, which means unwired.
        std::pair<int, int> pin{-1, -1};
        line->WithDrive(slave, [&](sim::CSimDrive& d) {
            if (auto p = d.IoMap().Get(index))
                pin = {d.IoMap().LogicOf(index), p->level};
        });
        return pin;
    }
    void SetSimPin(std::uint8_t slave, std::uint32_t index, std::uint8_t logic, std::uint8_t level = 0)
    {
        bool set = false;
        // Both checks are needed: the first fails when no drive has that slave number, the second
        // when the map refuses the logic or index.
        QVERIFY(line->WithDrive(slave, [&](sim::CSimDrive& d) { set = d.IoMap().Set(index, sim::LogicMask(logic), level); }));
        QVERIFY(set);
    }
    std::uint32_t SimInputs(std::uint8_t slave)
    {
        std::uint32_t word = 0;
        // A missing drive reads as 0; a set bit n of the word is logic n + 1, so logic 17 is bit
        // 16.
        line->WithDrive(slave, [&](sim::CSimDrive& d) { word = d.InputWord(); });
        return word;
    }
    std::uint32_t SimOutputs(std::uint8_t slave)
    {
        std::uint32_t word = 0;
        line->WithDrive(slave, [&](sim::CSimDrive& d) { word = d.OutputWord(); });
        return word;
    }
    void Connect()
    {
        // The line is connected before the frame opens, so the windows the frame opens find a live
        // port.
        QVERIFY(rig.Connect());
        rig.OpenFrame();
    }
    template <class View>
    View* ViewOf(WindowKind kind)
    {
        CChildFrame* w = frame->Window(kind);
        // Null both when no window of that kind is open and when its view is of another class.
        return w ? qobject_cast<View*>(w->View()) : nullptr;
    }
    CViewIOMonitor* Monitor() { return ViewOf<CViewIOMonitor>(WindowKind::IOMonitor); }
    CViewIOSetting* Setting() { return ViewOf<CViewIOSetting>(WindowKind::IOSetting); }
    // The window shows the slave with its map loaded.
    CViewIOMonitor* OpenMonitor(std::uint8_t slave)
    {
        // The packed port and slave tell the frame which drive the new window follows.
        frame->OnNotification(kNotifyWindowIOMonitor, 1, MakePortSlave(kCom, slave));
        const bool shown = QTest::qWaitFor(
            [&] {
                CViewIOMonitor* v = Monitor();
                // A running status timer means the lamps are refreshed from the drive, so the
                // later timed checks can see what the drive reports.
                return v && v->Drive() && v->Drive()->GetSlaveNo() == slave && !v->IsLoading() &&
                       v->Drive()->IsLoaded(DriveCache::IOMap) && v->IsStatusTimerRunning();
            },
            20000);
        // Null after 20 s without a loaded window, which the callers turn into a failed QVERIFY.
        return shown ? Monitor() : nullptr;
    }
    CViewIOSetting* OpenSetting(std::uint8_t slave)
    {
        frame->OnNotification(kNotifyWindowIOSetting, 1, MakePortSlave(kCom, slave));
        return WaitSettingShows(slave) ? Setting() : nullptr;
    }
    bool WaitSettingShows(std::uint8_t slave)
    {
        return QTest::qWaitFor(
            [&] {
                CViewIOSetting* v = Setting();
                // An enabled "btnDefault" button is taken as the sign that loading has finished;
                // the same wait serves after a reload caused by the default, ROM or slave-number
                // actions.
                return v && v->Drive() && v->Drive()->GetSlaveNo() == slave && !v->IsLoading() &&
                       v->Drive()->IsLoaded(DriveCache::IOMap) &&
                       v->findChild<QPushButton*>(QStringLiteral("btnDefault"))->isEnabled();
            },
            20000);
    }
    // The pin's label stands on the lamp of that logic, which is hidden.
    static bool LabelOnLamp(CViewIOMonitor& m, bool output, int pin, int logic)
    {
        CClickLabel* label = m.PinLabel(output, pin);
        // Lamps are indexed from zero by logic, so logic 1 is lamp 0.
        CLampButton* lamp = m.Lamp(output, logic - 1);
        return m.PinLogicShown(output, pin) == logic && label->isVisible() && !lamp->isVisible() &&
               label->parentWidget() == lamp->parentWidget();
    }

private slots:
    void initTestCase() { QVERIFY(rig.Prepare()); }

    // init runs before each test function and each data row, so every case starts on two fresh
    // drives; cleanup stops the rig after each.
    void init() { QVERIFY(rig.AddDrives({{kServo, modelcode::ServoVimaQ}, {kSmall, modelcode::ServoVimaQAll}})); }

    void cleanup() { rig.Stop(); }

    // ---- I/O monitor --------------------------------------------------------

    void monitorShowsThePinsOfTheModelOnTheirLogicsLamps_data()
    {
        QTest::addColumn<int>("slave");
        QTest::addColumn<int>("inputPins");
        QTest::addColumn<int>("outputPins");
        QTest::addColumn<QList<int>>("reserved"); // input logics shown disabled
        QTest::newRow("model 1") << int(kServo) << 12 << 10 << QList<int>{};
        QTest::newRow("model 30") << int(kSmall) << 10 << 2 << QList<int>{11, 12};
    }

    void monitorShowsThePinsOfTheModelOnTheirLogicsLamps()
    {
        QFETCH(int, slave);
        QFETCH(int, inputPins);
        QFETCH(int, outputPins);
        QFETCH(QList<int>, reserved);
        Connect();
        CViewIOMonitor* m = OpenMonitor(static_cast<std::uint8_t>(slave));
        QVERIFY(m);
        for (int k = 0; k < CViewIOMonitor::kMaxInputPins; ++k) {
            const int logic = SimPin(slave, k).first;
            // Index k is both the monitor's pin and the drive's wire index for inputs; a pin
            // beyond the model's count or with logic 0, or -1 for no pin, must show no label.
            if (k < inputPins && logic > 0)
                QVERIFY2(LabelOnLamp(*m, false, k, logic), qPrintable(m->PinLabel(false, k)->text()));
            else
                QVERIFY2(!m->PinLabel(false, k)->isVisible(), qPrintable(m->PinLabel(false, k)->text()));
        }
        for (int k = 0; k < CViewIOMonitor::kMaxOutputPins; ++k) {
            // Output pins follow the model's inputs on the drive's map, so output k of model 30 is
            // wire 10 + k and of model 1 wire 12 + k.
            const int logic = SimPin(slave, inputPins + k).first;
            if (k < outputPins && logic > 0)
                QVERIFY2(LabelOnLamp(*m, true, k, logic), qPrintable(m->PinLabel(true, k)->text()));
            else
                QVERIFY2(!m->PinLabel(true, k)->isVisible(), qPrintable(m->PinLabel(true, k)->text()));
        }
        // Every unwired logic has its lamp; names from the model, "Reserved" disabled.
        const CIOInfo& io = m->Drive()->GetIOInfo();
        for (int i = 0; i < 32; ++i) {
            // A wired logic's lamp is hidden because its pin label stands in its place; logic i +
            // 1 is row i.
            const bool wired = io.GetInputLogicRecord(i + 1)->wired;
            QCOMPARE(m->Lamp(false, i)->isVisible(), !wired);
            QCOMPARE(m->LogicName(false, i)->text(), QString::fromLatin1(io.GetInputName(i)));
            QCOMPARE(m->LogicName(false, i)->isEnabled(), !reserved.contains(i + 1));
        }
        // Output row 10 is logic 11.
        QCOMPARE(m->LogicName(true, 10)->text(), QStringLiteral("Reserved"));
        QVERIFY(!m->LogicName(true, 10)->isEnabled());
        // Row 26 is logic 27, "User IN 0", which keeps an enabled lamp.
        QVERIFY(m->Lamp(false, 26)->isEnabled());
    }

    void monitorPaintsActivePinsGreen()
    {
        Connect();
        CViewIOMonitor* m = OpenMonitor(kServo);
        QVERIFY(m);
        // Input pin 3 is the first assignable one; pins 0 to 2 are the fixed LIMIT +, LIMIT - and
        // ORIGIN inputs.
        QLabel* in1 = m->PinLabel(false, 3); // "IN 1", wired to "Stop"
        QCOMPARE(in1->text(), QStringLiteral("IN 1"));
        QCOMPARE(Background(in1), CViewIOMonitor::kInactivePinColour);
        QVERIFY(line->WithDrive(kServo, [](sim::CSimDrive& d) { d.AssertInputPin(3, true); }));
        // The colour changes only after the monitor's status timer next reads the drive, hence the
        // timed compare.
        QTRY_COMPARE_WITH_TIMEOUT(Background(in1), CViewIOMonitor::kActivePinColour, 5000);
        QVERIFY(line->WithDrive(kServo, [](sim::CSimDrive& d) { d.AssertInputPin(3, false); }));
        QTRY_COMPARE_WITH_TIMEOUT(Background(in1), CViewIOMonitor::kInactivePinColour, 5000);
    }

    void pressingAnUnwiredLampSwitchesTheSignalOnTheDrive_data()
    {
        QTest::addColumn<bool>("output");
        QTest::addColumn<int>("logic");
        QTest::newRow("input User IN 0") << false << 27;
        QTest::newRow("output User OUT 1") << true << 17;
    }

    void pressingAnUnwiredLampSwitchesTheSignalOnTheDrive()
    {
        QFETCH(bool, output);
        QFETCH(int, logic);
        Connect();
        CViewIOMonitor* m = OpenMonitor(kServo);
        QVERIFY(m);
        CLampButton* lamp = m->Lamp(output, logic - 1);
        QVERIFY(lamp->isVisible() && lamp->isEnabled() && !lamp->IsLit());
        // Logic 27 gives bit 26 of the input word; logic 17 gives bit 16 of the output word.
        const std::uint32_t bit = 1u << (logic - 1);
        auto word = [&] { return output ? SimOutputs(kServo) : SimInputs(kServo); };
        QTest::mouseClick(lamp, Qt::LeftButton);
        // The click writes to the drive before it returns, so the bit is checked at once.
        QVERIFY(word() & bit);
        // It stays pressed as long as the drive reports the signal.
        const unsigned requests = line->Counts().requests;
        // Waiting for several more requests lets status reads come back after the click, so the
        // lit lamp reflects what the drive reports, not just the press.
        QTRY_VERIFY_WITH_TIMEOUT(line->Counts().requests > requests + 4, 5000);
        QVERIFY(lamp->IsLit());
        QTest::mouseClick(lamp, Qt::LeftButton);
        QVERIFY(!(word() & bit));
        // Counted from the same start, more than 10 requests means further status reads have
        // followed the second click too.
        QTRY_VERIFY_WITH_TIMEOUT(line->Counts().requests > requests + 10, 5000);
        QVERIFY(!lamp->IsLit());
    }

    void aSignalSwitchedElsewhereLightsItsLamp()
    {
        Connect();
        CViewIOMonitor* m = OpenMonitor(kServo);
        QVERIFY(m);
        // As the two calls here use it, the first mask raises virtual inputs and the second drops
        // them; bit 28 is logic 29, shown on lamp 28.
        QVERIFY(line->WithDrive(kServo, [](sim::CSimDrive& d) { d.SetVirtualInputs(1u << 28, 0); }));
        QTRY_VERIFY_WITH_TIMEOUT(m->Lamp(false, 28)->IsLit(), 5000);
        QVERIFY(line->WithDrive(kServo, [](sim::CSimDrive& d) { d.SetVirtualInputs(0, 1u << 28); }));
        QTRY_VERIFY_WITH_TIMEOUT(!m->Lamp(false, 28)->IsLit(), 5000);
    }

    void clickingAnOutputPinLabelTogglesOnlyUserOutputs()
    {

        // OUT 9 carries "User OUT 0" (16); OUT 1 carries "Inposition" (2).
        SetSimPin(kServo, kInputPins + 9, 16);
        Connect();
        CViewIOMonitor* m = OpenMonitor(kServo);
        QVERIFY(m);
        QVERIFY(LabelOnLamp(*m, true, 9, 16));
        CClickLabel* out9 = m->PinLabel(true, 9);
        QTest::mouseClick(out9, Qt::LeftButton);
        // Logic 16 is bit 15 of the output word.
        QVERIFY(SimOutputs(kServo) & (1u << 15));
        QTRY_COMPARE_WITH_TIMEOUT(Background(out9), CViewIOMonitor::kActivePinColour, 5000);
        QTest::mouseClick(out9, Qt::LeftButton);
        QVERIFY(!(SimOutputs(kServo) & (1u << 15)));
        QTRY_COMPARE_WITH_TIMEOUT(Background(out9), CViewIOMonitor::kInactivePinColour, 5000);

        // Not a user output, and an input pin: nothing goes out.
        Port()->StopWorker();
        const unsigned requests = line->Counts().requests;
        QTest::mouseClick(m->PinLabel(true, 1), Qt::LeftButton);
        QTest::mouseClick(m->PinLabel(false, 3), Qt::LeftButton);
        // An unchanged count shows that neither click wrote to the drive.
        QCOMPARE(line->Counts().requests, requests);
        // Restarted so the rig's later stop finds the worker in its normal state.
        Port()->StartWorker();
    }

    void theLogicSettingButtonOpensTheSettingWindowForTheShownDrive()
    {
        Connect();
        CViewIOMonitor* m = OpenMonitor(kSmall);
        QVERIFY(m);
        QTest::mouseClick(m->findChild<QPushButton*>(QStringLiteral("btnLogicSetting")), Qt::LeftButton);
        QVERIFY(WaitSettingShows(kSmall));
    }

    void anAssignmentInTheSettingWindowMovesTheLabelInTheMonitor()
    {
        // PT A0 is free; IN 1 carries "Stop".
        SetSimPin(kServo, 6, 0);
        Connect();
        CViewIOMonitor* m = OpenMonitor(kServo);
        QVERIFY(m);
        QVERIFY(LabelOnLamp(*m, false, 3, inlogic::Stop));
        QVERIFY(m->Lamp(false, inlogic::PtA0 - 1)->isVisible());
        CViewIOSetting* s = OpenSetting(kServo);
        QVERIFY(s);
        QCOMPARE(s->LogicList(false, 3)->currentText(), QStringLiteral("Stop"));

        Choose(s->LogicList(false, 3), QStringLiteral("PT A0"));
        // The choice reaches the drive before Choose returns; the monitor follows only on its next
        // status read, hence the timed check after.
        QCOMPARE(SimPin(kServo, 3).first, int(inlogic::PtA0));
        QTRY_VERIFY_WITH_TIMEOUT(LabelOnLamp(*m, false, 3, inlogic::PtA0), 5000);
        // Stop lost its pin, so its lamp reappears.
        QVERIFY(m->Lamp(false, inlogic::Stop - 1)->isVisible());

        Choose(s->LogicList(false, 3), QStringLiteral("[NONE]"));
        QCOMPARE(SimPin(kServo, 3).first, 0);
        // A pin with no logic has no level to set.
        QVERIFY(!s->LevelButton(false, 3)->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!m->PinLabel(false, 3)->isVisible(), 5000);
        QVERIFY(m->Lamp(false, inlogic::PtA0 - 1)->isVisible());
    }

    // ---- I/O setting --------------------------------------------------------

    void settingListsFollowTheModel_data()
    {
        QTest::addColumn<int>("slave");
        QTest::addColumn<int>("inputPins");
        QTest::addColumn<int>("outputPins");
        QTest::newRow("model 1") << int(kServo) << 12 << 10;
        QTest::newRow("model 30") << int(kSmall) << 10 << 2;
    }

    void settingListsFollowTheModel()
    {
        QFETCH(int, slave);
        QFETCH(int, inputPins);
        QFETCH(int, outputPins);
        Connect();
        CViewIOSetting* s = OpenSetting(static_cast<std::uint8_t>(slave));
        QVERIFY(s);
        const CIOInfo& io = s->Drive()->GetIOInfo();
        const QStringList fixedNames{"LIMIT +", "LIMIT -", "ORIGIN"};
        for (int k = 0; k < CViewIOSetting::kMaxInputPins; ++k) {
            QComboBox* list = s->LogicList(false, k);
            const QString name = s->PinName(false, k)->text();
            if (k < 3) {
                QCOMPARE(name, fixedNames[k]);
                QVERIFY(!list->isEnabled());
                QCOMPARE(list->count(), 33);
                // The fixed lists hold [NONE] and logics 1 to 32, so fixed pin k shows logic k + 1
                // at index k + 1.
                QCOMPARE(list->currentIndex(), k + 1);
                QVERIFY(s->LevelButton(false, k)->isEnabled());
            } else if (k < inputPins) {
                QCOMPARE(name, QStringLiteral("INPUT %1").arg(k - 2));
                QVERIFY(list->isEnabled());
                // Assignable lists hold [NONE] and 29 logics starting at logic 4, whose name is at
                // zero-based index 3.
                QCOMPARE(list->count(), 30);
                QCOMPARE(list->itemText(0), QStringLiteral("[NONE]"));
                QCOMPARE(list->itemText(1), QString::fromLatin1(io.GetInputName(3)));
                const int logic = SimPin(slave, k).first;
                // Index is logic - 3: logic 27 is at index 24, and an unwired pin at index 0.
                QCOMPARE(list->currentIndex(), logic == 0 ? 0 : logic - 3);
                QCOMPARE(s->LevelButton(false, k)->isEnabled(), logic != 0);
            } else {
                QCOMPARE(name, QStringLiteral("INPUT"));
                // Pins beyond the model's count keep the bare name and are wholly disabled.
                QVERIFY(!list->isEnabled() && !s->LevelButton(false, k)->isEnabled() && !s->PinName(false, k)->isEnabled());
            }
        }
        // Output 0 is fixed and not assignable on either model.
        QCOMPARE(s->PinName(true, 0)->text(), QStringLiteral("COMPARE OUT"));
        QVERIFY(!s->LogicList(true, 0)->isEnabled());
        for (int k = 1; k < CViewIOSetting::kMaxOutputPins; ++k) {
            QCOMPARE(s->LogicList(true, k)->isEnabled(), k < outputPins);
            QCOMPARE(s->PinName(true, k)->text(), k < outputPins ? QStringLiteral("OUTPUT %1").arg(k) : QStringLiteral("OUTPUT"));
        }
    }

    void levelButtonsToggleTheLevelOnTheDrive_data()
    {
        QTest::addColumn<int>("pin"); // input pin
        QTest::newRow("LIMIT + (fixed)") << 0;
        QTest::newRow("INPUT 1") << 3;
    }

    void levelButtonsToggleTheLevelOnTheDrive()
    {
        QFETCH(int, pin);
        Connect();
        CViewIOSetting* s = OpenSetting(kServo);
        QVERIFY(s);
        QPushButton* level = s->LevelButton(false, pin);
        const int before = SimPin(kServo, pin).second;
        QCOMPARE(level->text(), before ? QStringLiteral("High Active") : QStringLiteral("Low Active"));
        QTest::mouseClick(level, Qt::LeftButton);
        // Level toggles between 0 and 1, and the button text follows: 1 reads "High Active".
        QCOMPARE(SimPin(kServo, pin).second, 1 - before);
        QCOMPARE(level->text(), before ? QStringLiteral("Low Active") : QStringLiteral("High Active"));
        // Changing the level keeps the logic: fixed pin k keeps k + 1, INPUT 1 keeps Stop.
        QCOMPARE(SimPin(kServo, pin).first, pin < 3 ? pin + 1 : int(inlogic::Stop));
        QTest::mouseClick(level, Qt::LeftButton);
        QCOMPARE(SimPin(kServo, pin).second, before);
    }

    void reassigningALogicHeldByAnotherPinAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes moves it") << true;
        QTest::newRow("No keeps both") << false;
    }

    void reassigningALogicHeldByAnotherPinAsksFirst()
    {
        QFETCH(bool, yes);
        Connect();
        CViewIOSetting* s = OpenSetting(kServo);
        QVERIFY(s);
        // INPUT 2 carries "Alarm Reset"; INPUT 5 carries "PT A1".
        QCOMPARE(SimPin(kServo, 4).first, int(inlogic::AlarmReset));
        // PT A1 is the logic just after PT A0.
        QCOMPARE(SimPin(kServo, 7).first, int(inlogic::PtA0 + 1));
        answer = {};
        answer.press = yes ? QMessageBox::Yes : QMessageBox::No;
        // The answer is armed before the choice, because the question box blocks inside Choose
        // until it is answered.
        test::AnswerNextBox(answer);
        Choose(s->LogicList(false, 4), QStringLiteral("PT A1"));
        QVERIFY(answer.answered);
        QCOMPARE(answer.caption, QStringLiteral("Input Assign"));
        QCOMPARE(answer.seen, QMessageBox::Yes | QMessageBox::No);
        if (yes) {
            QCOMPARE(SimPin(kServo, 4).first, int(inlogic::PtA0 + 1));
            // Yes moves the logic: the pin that held it is unwired, as the list and disabled level
            // button then show.
            QCOMPARE(SimPin(kServo, 7).first, 0);
            QCOMPARE(s->LogicList(false, 4)->currentText(), QStringLiteral("PT A1"));
            QCOMPARE(s->LogicList(false, 7)->currentText(), QStringLiteral("[NONE]"));
            QVERIFY(!s->LevelButton(false, 7)->isEnabled());
        } else {
            // No leaves the drive and both lists exactly as they were.
            QCOMPARE(SimPin(kServo, 4).first, int(inlogic::AlarmReset));
            QCOMPARE(SimPin(kServo, 7).first, int(inlogic::PtA0 + 1));
            QCOMPARE(s->LogicList(false, 4)->currentText(), QStringLiteral("Alarm Reset"));
            QCOMPARE(s->LogicList(false, 7)->currentText(), QStringLiteral("PT A1"));
        }
    }

    void setToDefaultUnwiresEveryAssignablePin()
    {
        Connect();
        CViewIOSetting* s = OpenSetting(kServo);
        QVERIFY(s);
        {
            // No changes nothing.
            test::XBoxAnswer& no = answer;
            no = {};
            no.press = QMessageBox::No;
            test::AnswerNextBox(no);
            QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("btnDefault")), Qt::LeftButton);
            QVERIFY(no.answered);
            QCOMPARE(no.caption, QStringLiteral("Clear to default value"));
            QCOMPARE(SimPin(kServo, 3).first, int(inlogic::Stop));
        }
        // A separate answer object for the second box, so the first one's recorded state is left
        // untouched.
        test::XBoxAnswer& yes = answer2;
        yes = {};
        yes.press = QMessageBox::Yes;
        test::AnswerNextBox(yes);
        QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("btnDefault")), Qt::LeftButton);
        QVERIFY(yes.answered);
        // Clearing to default reloads the window, so the lists are read only after it shows again.
        QVERIFY(WaitSettingShows(kServo));
        for (int k = 3; k < 12; ++k) {
            QCOMPARE(SimPin(kServo, k).first, 0);
            QCOMPARE(s->LogicList(false, k)->currentText(), QStringLiteral("[NONE]"));
        }
        for (int k = 1; k < 10; ++k) {
            // Outputs 1 to 9 of model 1 are wires 13 to 21; output 0 is fixed and not checked.
            QCOMPARE(SimPin(kServo, kInputPins + k).first, 0);
            QCOMPARE(s->LogicList(true, k)->currentText(), QStringLiteral("[NONE]"));
        }
        for (int k = 0; k < 3; ++k)
            QCOMPARE(SimPin(kServo, k).first, k + 1);
    }

    void romKeepsTheMapThatWasSaved()
    {
        Connect();
        CViewIOSetting* s = OpenSetting(kServo);
        QVERIFY(s);
        test::CBoxAnswerer boxes;
        // Questions get Yes; boxes without a Yes button are closed with Ok; texts and captions are
        // recorded in order.
        boxes.m_onBox = [](QMessageBox& box) {
            if (QAbstractButton* b = box.button(QMessageBox::Yes))
                b->click();
            else
                box.done(QMessageBox::Ok);
        };
        QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("btnSaveRom")), Qt::LeftButton);
        QCOMPARE(boxes.m_texts, (QStringList{"Do you really want to save it?", "Saving is done."}));
        QCOMPARE(boxes.m_captions, (QStringList{"Save I/O map to ROM", "Save I/O map to ROM"}));

        Choose(s->LogicList(false, 3), QStringLiteral("User IN 0"));
        // Logic 27 is "User IN 0", changed after the save so the load has something to restore.
        QCOMPARE(SimPin(kServo, 3).first, 27);
        QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("btnLoadRom")), Qt::LeftButton);
        QCOMPARE(boxes.m_texts.last(), QStringLiteral("Do you really want to load saved data?"));
        QCOMPARE(boxes.m_captions.last(), QStringLiteral("Load I/O map from ROM"));
        // The ROM load reaches the drive before the click returns; the window shows it only after
        // reloading.
        QCOMPARE(SimPin(kServo, 3).first, int(inlogic::Stop));
        QVERIFY(WaitSettingShows(kServo));
        QTRY_COMPARE_WITH_TIMEOUT(s->LogicList(false, 3)->currentText(), QStringLiteral("Stop"), 5000);
    }

    void mapFilesGoBetweenDrivesOfOneModelOnly()
    {
        // A second drive of model 1 with another map.
        QVERIFY(line->AddDrive(5, modelcode::ServoVimaQ));
        // Slave 5 is a second model 1 drive whose map differs from slave 1: wire 3 on logic 28,
        // level 1, and wire 8 unwired.
        SetSimPin(5, 3, 28, 1);
        SetSimPin(5, 8, 0);
        Connect();
        QTemporaryDir dir;
        const QString ours = dir.filePath(QStringLiteral("five.fit"));
        const QString other = dir.filePath(QStringLiteral("small.fit"));
        test::CBoxAnswerer boxes;
        QList<QMessageBox::Icon> icons;
        boxes.m_onBox = [&icons](QMessageBox& box) {
            icons << box.icon();
            box.done(QMessageBox::Ok);
        };

        CViewIOSetting* s = OpenSetting(kSmall);
        QVERIFY(s);
        picked = false;
        AnswerNextFileDialog(other, &picked);
        QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("btnSaveFile")), Qt::LeftButton);
        QVERIFY(picked);
        // The file's header carries the small drive's model name, which the later load checks
        // against the target drive's model.
        QCOMPARE(ReadModelHeader(other.toStdString()), std::string("Tavo-SERVO Vima-Q-ALL"));

        frame->OnNotification(kNotifyWindowIOSetting, 1, MakePortSlave(kCom, 5));
        QVERIFY(WaitSettingShows(5));
        // The setting window now follows slave 5, so the view is fetched again.
        s = Setting();
        picked = false;
        AnswerNextFileDialog(ours, &picked);
        QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("btnSaveFile")), Qt::LeftButton);
        QVERIFY(picked);
        QCOMPARE(boxes.m_texts.last(), QStringLiteral("Saving to file is done."));
        QCOMPARE(icons.last(), QMessageBox::Information);

        // Into the drive at slave 1: the other model's file is refused unsent.
        s->findChild<QLineEdit*>(QStringLiteral("editSlave"))->setText(QStringLiteral("1"));
        // Typing a slave number switches the open window to that drive, which reloads it.
        QVERIFY(WaitSettingShows(kServo));
        // With status reads halted, an unchanged request count shows the refused file sent
        // nothing.
        Port()->StopWorker();
        const unsigned requests = line->Counts().requests;
        picked = false;
        AnswerNextFileDialog(other, &picked);
        QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("btnLoadFile")), Qt::LeftButton);
        QVERIFY(picked);
        QCOMPARE(boxes.m_texts.last(),
                 QStringLiteral("It is NOT a I/O setting file or not a supported one.\nPlease check it again."));
        QCOMPARE(boxes.m_captions.last(), QStringLiteral("Load I/O map from file"));
        QCOMPARE(line->Counts().requests, requests);
        Port()->StartWorker();

        // Its own model's file sets the drive's map and the window shows it.
        picked = false;
        AnswerNextFileDialog(ours, &picked);
        QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("btnLoadFile")), Qt::LeftButton);
        QVERIFY(picked);
        // The file from slave 5 gives slave 1 its map, logic 28 at level 1 on wire 3.
        QCOMPARE(SimPin(kServo, 3), std::make_pair(28, 1));
        QCOMPARE(SimPin(kServo, 8).first, 0);
        QVERIFY(WaitSettingShows(kServo));
        // Logic 28 is listed as "User IN 1".
        QTRY_COMPARE_WITH_TIMEOUT(s->LogicList(false, 3)->currentText(), QStringLiteral("User IN 1"), 5000);
        QCOMPARE(s->LevelButton(false, 3)->text(), QStringLiteral("High Active"));
        QCOMPARE(s->LogicList(false, 8)->currentText(), QStringLiteral("[NONE]"));
    }
};

// QTEST_MAIN creates the QApplication the windows need and runs each private slot as a test
// function.
QTEST_MAIN(IOWindowsTest)
#include "io_windows_test.moc"
