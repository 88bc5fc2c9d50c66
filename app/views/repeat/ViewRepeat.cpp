/*
 * Runs a repeat test that moves one drive between two or three positions, and shows its progress.
 * Accepted edits go through OnSettingAccepted into two places: the sequence worker, which the
 * thread reads, and the drive's stored repeat settings. ShowDrive copies those stored settings
 * back into the form. The Repeat button starts the worker, and releasing it lets the thread finish
 * its cycle. A status timer refreshes the read-outs and counters, reaps the ended thread and
 * reapplies the control rule. Detaching, a slave change and destruction call StopRunningTest,
 * which waits for the thread.
 */
#include "app/views/repeat/ViewRepeat.h"

#include "app/widgets/ModalRuns.h"
#include "app/widgets/NumberText.h"
#include "app/widgets/ParameterTarget.h"
#include "app/widgets/ReadOut.h"
#include "app/widgets/SlaveSelector.h"
#include "app/widgets/ValueEdit.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "models/BoardServoKind.h"
#include "models/BoardStepKind.h"
#include "platform/Tick.h"
#include "protocol/DriveNumbers.h"

#include "ui_ViewRepeat.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace tavo {

namespace {

constexpr int kRepeatEditChars = 15;

// These step models have no in-position check, and RefusesStart tests them for alarm reset instead
// of servo-on.
bool IsStepModel(std::uint8_t code)
{
    return code == modelcode::StepVimaQ || code == modelcode::StepVimaQAll || code == modelcode::StepVimaQMini;
}

void SetBoldArial16(QWidget* widget)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setBold(true);
    widget->setFont(font);
}

} // namespace

// The settings edits check their text like parameter edits, but what they
// accept is a setting of the test, not a parameter: nothing is written to the
// drive (the window stores the value when the edit reports it accepted).
class CViewRepeat::CSettingTarget : public CParameterTarget {
public:
    explicit CSettingTarget(CViewRepeat& view) : m_view(view) {}
    // Edits bound to this target count as usable only while a drive is attached.
    bool HasParameterTarget() const override { return m_view.Drive() != nullptr; }
    bool IsParameterValueValid(std::uint32_t setting, std::int32_t value) const override
    {
        // Only the speed is checked against the drive, as if it were the move-speed parameter.
        // Positions, delay and repeat count pass any value the edit parses.
        if (setting == SetSpeed)
            return m_view.Drive() && m_view.Drive()->IsParameterValueValid(param::MoveSpeed, value);
        return true;
    }
    // Accepting writes nothing here; the view takes the value from the edit's ValueAccepted
    // signal.
    void SetParameter(std::uint32_t, std::int32_t) override {}
    bool IsUpdating() const override { return true; }

private:
    CViewRepeat& m_view;
};

CViewRepeat::CViewRepeat(QWidget* parent)
    : CDriveView(WindowKind::Repeat, parent),
      ui(std::make_unique<Ui::CViewRepeat>()),
      m_target(std::make_unique<CSettingTarget>(*this))
{
    ui->setupUi(this);
    // The order of m_edits follows Setting, so the index s doubles as the setting number bound to
    // each edit and passed back by its accept signal.
    m_edits = {ui->editPosition1, ui->editPosition2, ui->editPosition3,
               ui->editMoveSpeed, ui->editDelayTime, ui->editRepeat};
    m_moveButtons = {ui->btnMovePos1, ui->btnMovePos2, ui->btnMovePos3};
    m_readOuts = {ui->readCmdPos, ui->readActualPos, ui->readActualVel, ui->readPosError};
    for (int s = 0; s < SettingCount; ++s) {
        m_edits[s]->Bind(m_target.get(), static_cast<std::uint32_t>(s));
        connect(m_edits[s], &CValueEdit::ValueAccepted, this,
                [this, s](std::int32_t value) { OnSettingAccepted(static_cast<Setting>(s), value); });
    }
    ui->editDelayTime->SetDigitsOnly(true);
    ui->editRepeat->SetDigitsOnly(true);
    // The repeat count may be longer than the other edits. OnRepeatClicked later clamps it to the
    // uint32 range.
    ui->editRepeat->SetMaxChars(kRepeatEditChars);
    for (QWidget* w : {static_cast<QWidget*>(ui->groupPositionData), static_cast<QWidget*>(ui->groupRepeatData),
                       static_cast<QWidget*>(ui->groupStatus), static_cast<QWidget*>(ui->labelCycleTime),
                       static_cast<QWidget*>(ui->btnRepeat)})
        SetBoldArial16(w);
    // The group fonts are for their titles only: their controls keep the
    // window's font, named in full so that nothing is taken from the group.
    QFont normal = font();
    normal.setFamily(normal.family());
    normal.setPointSizeF(normal.pointSizeF());
    normal.setBold(false);
    for (QGroupBox* group : {ui->groupPositionData, ui->groupRepeatData, ui->groupStatus})
        for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->setFont(normal);
    // Position 3 starts disabled; ShowDrive and the check box enable it when three positions are
    // used.
    ui->editPosition3->setEnabled(false);
    ui->btnMovePos3->setEnabled(false);

    connect(ui->checkPosition3, &QCheckBox::clicked, this, &CViewRepeat::OnPosition3Clicked);
    connect(ui->checkInposition, &QCheckBox::clicked, this, &CViewRepeat::OnInpositionClicked);
    connect(ui->btnRepeat, &QPushButton::clicked, this, &CViewRepeat::OnRepeatClicked);
    for (int k = 0; k < 3; ++k)
        connect(m_moveButtons[k], &QAbstractButton::clicked, this, [this, k] { OnMovePos(k); });
    connect(ui->btnEStop, &QPushButton::clicked, this, &CViewRepeat::OnEStop);
    connect(ui->btnStop, &QPushButton::clicked, this, &CViewRepeat::OnStop);
    connect(ui->btnClearStatus, &QPushButton::clicked, this, &CViewRepeat::OnClearStatus);
    connect(&m_statusTimer, &QTimer::timeout, this, &CViewRepeat::OnStatusTimer);
    // The timer is started by ShowDrive and stopped by StopRunningTest and by OnStatusTimer when
    // the drive is no longer live.
    m_statusTimer.setInterval(kStatusTimerMs);

    // "Close" closes the frame, whose close detaches the view: the test stops there.
    UseKit(ui->slaveSelector, ui->btnClose);
}

CViewRepeat::~CViewRepeat()
{
    // Stops and waits for the thread while the drive and the form it may touch still exist.
    StopRunningTest();
}

void CViewRepeat::AttachDrive(std::uint8_t port, std::uint8_t slave)
{
    // The slave cannot be changed while the test runs; a thread that is
    // just ending is waited for before its drive is let go.
    if (m_worker.Exists() && (!Drive() || Drive()->GetSlaveNo() != slave))
        StopRunningTest();
    // The lost flag belongs to the previous drive; a freshly attached one can again be stopped by
    // command.
    m_driveLost = false;
    CDriveView::AttachDrive(port, slave);
}

bool CViewRepeat::CloseForSlave(std::uint8_t slave)
{
    // A window showing another slave is not closed because this one was lost.
    if (Drive() && Drive()->GetSlaveNo() != slave)
        return false;
    // Set before the base close, so that a test stop reached from it sends no command to a drive
    // that no longer answers.
    m_driveLost = true;
    return CDriveView::CloseForSlave(slave);
}

void CViewRepeat::DetachDrive()
{
    StopRunningTest();
    // CodeNone makes the next ApplyControlRule apply in full, even with onlyIfChanged, for
    // whatever drive comes next.
    m_controlCode = CodeNone;
    CDriveView::DetachDrive();
}

void CViewRepeat::StopRunningTest()
{
    CBoardInterface* drive = Drive();
    if (m_worker.Exists()) {
        // A stop command is sent only while the drive's multi-position motion is active and the
        // line is open.
        if (drive && !m_driveLost && drive->IsMultiPosActive() && Port() && Port()->IsOpen())
            drive->MoveStop(false);
        // Also without a command (closed line, lost drive): the sequence must
        // end before its drive may go.
        m_worker.RequestStop();
        m_worker.Wait();
    }
    m_statusTimer.stop();
}

void CViewRepeat::ShowDrive()
{
    // The timer is restarted at the end, once the form and read-outs have been filled for this
    // drive.
    m_statusTimer.stop();
    CBoardInterface* drive = Drive();
    // The form is filled from the settings kept in the drive object, which outlive this window.
    const XRepeatSettings& s = drive->GetRepeatSettings();
    ui->editPosition1->ShowValue(s.position1);
    ui->editPosition2->ShowValue(s.position2);
    ui->editPosition3->ShowValue(s.position3);
    ui->editMoveSpeed->ShowValue(s.moveSpeed);
    ui->editDelayTime->ShowValue(s.delayTime);
    ui->editRepeat->ShowValue(s.repeatCount);
    ui->checkPosition3->setChecked(s.usePosition3 != 0);
    ApplyPosition3(s.usePosition3 != 0);
    // Step models hide the in-position check and always run without it; other models take the
    // stored choice.
    if (IsStepModel(drive->GetModelCode())) {
        ui->checkInposition->setChecked(false);
        ui->checkInposition->hide();
        m_worker.inPosition = false;
    } else {
        ui->checkInposition->show();
        ui->checkInposition->setChecked(s.checkInposition != 0);
        m_worker.inPosition = s.checkInposition != 0;
    }
    ShowCounters(0, 0);
    // positionCount was set just above by ApplyPosition3.
    ui->editPosition3->setEnabled(m_worker.positionCount == 3);
    // false forces the rule to be applied even if the code is unchanged, because the selector's
    // step buttons depend on this drive's slave number.
    ApplyControlRule(false);
    UpdateReadOuts(true);
    m_statusTimer.start();
}

void CViewRepeat::OnSettingAccepted(Setting setting, std::int32_t value)
{
    CBoardInterface* drive = Drive();
    if (!drive)
        return;
    // Each accepted value goes to the worker, which a running thread reads. It also goes into a
    // copy of the stored settings written back below, so a window opened later shows it.
    XRepeatSettings s = drive->GetRepeatSettings();
    const auto unsignedValue = static_cast<std::uint32_t>(value);
    switch (setting) {
    case SetPosition1:
    case SetPosition2:
    case SetPosition3:
        // SetPosition1 to SetPosition3 are 0 to 2, so the setting indexes the positions directly.
        m_worker.positions[setting] = value;
        (setting == SetPosition1 ? s.position1 : setting == SetPosition2 ? s.position2 : s.position3) = value;
        break;
    case SetSpeed:
        m_worker.speed = unsignedValue;
        s.moveSpeed = value;
        break;
    case SetDelay:
        m_worker.delayMs = unsignedValue;
        s.delayTime = value;
        break;
    case SetRepeat:
        m_worker.repeatCount = unsignedValue;
        s.repeatCount = value;
        break;
    case SettingCount:
        break;
    }
    drive->SetRepeatSettings(s);
}

void CViewRepeat::OnPosition3Clicked(bool ticked)
{
    if (!Drive())
        return;
    ApplyPosition3(ticked);
}

void CViewRepeat::ApplyPosition3(bool ticked)
{
    CBoardInterface* drive = Drive();
    // The worker is told whether to cycle through two positions or three.
    m_worker.positionCount = ticked ? 3 : 2;
    ui->editPosition3->setEnabled(ticked);
    // Move 3 stays off while the test runs or the drive moves, like the other move buttons under
    // ApplyControlRule.
    const bool busy = m_worker.running || (drive && (drive->IsMotionInProgress() || drive->IsMultiPosActive()));
    ui->btnMovePos3->setEnabled(ticked && !busy);
    if (drive) {
        XRepeatSettings s = drive->GetRepeatSettings();
        s.usePosition3 = ticked ? 1 : 0;
        drive->SetRepeatSettings(s);
    }
    // The edit is read again: its value counts from now on.
    if (const auto value = ParseValueText(ui->editPosition3->text(), CValueEdit::kDefaultMaxChars);
        value && !ui->editPosition3->IsInvalid())
        OnSettingAccepted(SetPosition3, static_cast<std::int32_t>(*value));
}

void CViewRepeat::OnInpositionClicked(bool ticked)
{
    if (CBoardInterface* drive = Drive()) {
        m_worker.inPosition = ticked;
        XRepeatSettings s = drive->GetRepeatSettings();
        s.checkInposition = ticked ? 1 : 0;
        drive->SetRepeatSettings(s);
    }
}

void CViewRepeat::OnRepeatClicked(bool pressed)
{
    if (!pressed) {
        // The sequence ends after the cycle it is in; the control rule gives
        // the button back once the thread has ended.
        m_worker.repeatCount = 1;
        // The button stays off until ApplyControlRule sees that the thread is no longer running.
        ui->btnRepeat->setEnabled(false);
        return;
    }
    // Edits left invalid show again what is in effect.
    ui->editPosition1->ShowValue(m_worker.positions[0]);
    ui->editPosition2->ShowValue(m_worker.positions[1]);
    if (m_worker.positionCount == 3)
        ui->editPosition3->ShowValue(m_worker.positions[2]);
    ui->editMoveSpeed->ShowValue(static_cast<std::int32_t>(m_worker.speed.load()));
    ui->editDelayTime->ShowValue(static_cast<std::int32_t>(m_worker.delayMs.load()));
    // A release set the count to 1: the edit says again how many cycles to run.
    if (const auto count = ParseValueText(ui->editRepeat->text(), kRepeatEditChars); count && *count >= 0)
        m_worker.repeatCount =
            static_cast<std::uint32_t>(std::min<std::int64_t>(*count, std::numeric_limits<std::uint32_t>::max()));
    else if (Drive())
        m_worker.repeatCount = static_cast<std::uint32_t>(Drive()->GetRepeatSettings().repeatCount);
    ui->readCycleTime->setText(QStringLiteral("0"));

    CBoardInterface* drive = Drive();
    // Returning here leaves the button pressed. When no thread exists, the status timer releases
    // it on its next tick.
    if (!Port() || !drive || m_worker.Exists() || drive->IsMultiPosActive())
        return;
    if (RefusesStart()) {
        ui->btnRepeat->setChecked(false);
        return;
    }
    // The counter is reset before the thread starts, so the new run does not begin from the last
    // run's count.
    m_worker.cycle = 0;
    m_worker.Start(*drive);
}

bool CViewRepeat::RefusesStart()
{
    CBoardInterface* drive = Drive();
    // Step models are refused only when alarm reset is on, other models only when the servo is
    // off. A drive object of neither kind is not refused.
    if (IsStepModel(drive->GetModelCode())) {
        auto* step = dynamic_cast<CBoardStepKind*>(drive);
        if (!step || !step->IsAlarmResetOn())
            return false;
        TellUser(this, QMessageBox::Critical, tr("Error"),
                 tr("It's Alarm Reset status. This repeat function works when the Alarm Reset is off."));
        return true;
    }
    auto* servo = dynamic_cast<CBoardServoKind*>(drive);
    if (!servo || servo->IsServoOn())
        return false;
    TellUser(this, QMessageBox::Critical, tr("Error"),
             tr("It's SERVO OFF status. This repeat function works when it's  SERVO ON."));
    return true;
}

void CViewRepeat::OnMovePos(int index)
{
    // A single absolute move to the stored position at the stored speed. ApplyControlRule enables
    // these buttons only when idle.
    if (CBoardInterface* drive = Drive())
        drive->MoveSingleAxisAbsPos(m_worker.positions[index], m_worker.speed, false);
}

void CViewRepeat::OnEStop()
{
    // setChecked emits no clicked signal, so OnRepeatClicked does not run; the button only drops
    // its pressed state before the stop.
    ui->btnRepeat->setChecked(false);
    if (CBoardInterface* drive = Drive())
        drive->EmergencyStop(false);
}

void CViewRepeat::OnStop()
{
    // As in OnEStop, the button is released without a clicked signal, and the drive then gets an
    // ordinary stop.
    ui->btnRepeat->setChecked(false);
    if (CBoardInterface* drive = Drive())
        drive->MoveStop(false);
}

void CViewRepeat::OnClearStatus()
{
    if (CBoardInterface* drive = Drive())
        drive->ClearPosition();
    // The shown counters are zeroed along with the drive's position.
    ShowCounters(0, 0);
}

void CViewRepeat::ShowCounters(std::uint32_t cycleTime, std::uint32_t cycles)
{
    ui->readCycleTime->setText(QString::number(cycleTime));
    ui->readRepeatCount->setText(QString::number(cycles));
    // Remembered so that OnStatusTimer rewrites the count only when it changes.
    m_shownCycles = cycles;
}

void CViewRepeat::OnStatusTimer()
{
    // A drive that is no longer live ends the updates until ShowDrive starts them again.
    if (!IsDriveLive()) {
        m_statusTimer.stop();
        return;
    }
    UpdateReadOuts(false);
    ApplyControlRule(true);
    if (m_worker.running && m_worker.cycle > 0) {
        const std::uint32_t now = TickMs();
        const std::uint32_t start = m_worker.startTime;
        // The unsigned difference stays right across a wrap of the millisecond tick: start
        // 4294967000 and now 200 give 496. A negative result shows as 0.
        const auto elapsed = static_cast<std::int32_t>(now - start);
        ui->readCycleTime->setText(QString::number(elapsed > 0 ? elapsed : 0));
        if (m_worker.cycle != m_shownCycles) {
            m_shownCycles = m_worker.cycle;
            ui->readRepeatCount->setText(QString::number(m_shownCycles));
        }
    }
    if (m_worker.Exists() && m_worker.ReapIfEnded() && m_worker.cycle != m_shownCycles) {
        // A last cycle shorter than the timer's period still counts.
        m_shownCycles = m_worker.cycle;
        ui->readRepeatCount->setText(QString::number(m_shownCycles));
    }
    // This also releases a button left pressed when OnRepeatClicked returned without starting a
    // thread.
    if (!m_worker.Exists() && ui->btnRepeat->isChecked())
        ui->btnRepeat->setChecked(false);
    // Applied again after reaping, so the controls come back on the same tick the thread was found
    // ended.
    ApplyControlRule(true);
}

void CViewRepeat::UpdateReadOuts(bool always)
{
    CBoardInterface* drive = Drive();
    // Same order as m_readOuts: command position, actual position, actual velocity, position
    // error.
    const std::array<std::int32_t, 4> now = {drive->GetCommandPos(), drive->GetActualPos(), drive->GetActualVel(),
                                             drive->GetPosError()};
    for (std::size_t k = 0; k < now.size(); ++k) {
        // Unchanged values are not written again, so the labels are not reset on every tick.
        if (always || now[k] != m_lastShown[k])
            m_readOuts[k]->setText(QString::number(now[k]));
        m_lastShown[k] = now[k];
    }
}

void CViewRepeat::ApplyControlRule(bool onlyIfChanged)
{
    CBoardInterface* drive = Drive();
    if (!drive)
        return;
    // A running test wins over a moving drive. MotionState::VelocitySent counts as idle, just like
    // Idle.
    int code = CodeIdle;
    if (m_worker.running)
        code = CodeRepeating;
    else if (const MotionState motion = MotionStateOf(*drive);
             motion != MotionState::Idle && motion != MotionState::VelocitySent)
        code = CodeDriveBusy;
    if (onlyIfChanged && code == m_controlCode)
        return;
    CSlaveSelector* selector = ui->slaveSelector;
    // While repeating, the slave cannot be changed, matching AttachDrive's stop on a slave change.
    if (code == CodeRepeating) {
        selector->Edit()->setEnabled(false);
        selector->SetStepEnabled(false, false);
    } else {
        const std::uint8_t slave = drive->GetSlaveNo();
        selector->Edit()->setEnabled(true);
        // Each step button is enabled only when PrevSlave or NextSlave gives a slave other than
        // the current one.
        selector->SetStepEnabled(Port()->PrevSlave(slave) != slave, Port()->NextSlave(slave) != slave);
    }
    ui->btnMovePos1->setEnabled(code == CodeIdle);
    ui->btnMovePos2->setEnabled(code == CodeIdle);
    ui->btnMovePos3->setEnabled(code == CodeIdle && m_worker.positionCount == 3);
    ui->btnClearStatus->setEnabled(code == CodeIdle);
    // Repeat stays usable while repeating so that it can be released; a busy drive disables it.
    ui->btnRepeat->setEnabled(code == CodeIdle || code == CodeRepeating);
    m_controlCode = code;
}

} // namespace tavo
