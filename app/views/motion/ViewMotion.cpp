/*
 * Runs one drive's motion window. It builds 32 status lamps labelled for the model variant, binds
 * the parameter edits, and wires buttons that send motion commands through WithDrive. ShowDrive
 * fills the form and starts a timer that polls status and positions. Each poll redraws only what
 * changed and enables buttons by motion state. The caches behind that (m_lastStatus,
 * m_lastPositions and their shown flags) are dropped by ControlsEnabled(false), so the next poll
 * redraws everything. DetachDrive and failed polls stop the timer, and ShowDrive restarts it.
 */
#include "app/views/motion/ViewMotion.h"

#include "app/views/motion/EnablePicture.h"
#include "app/widgets/JogButton.h"
#include "app/widgets/Lamp.h"
#include "app/widgets/ReadOut.h"
#include "app/widgets/SlaveSelector.h"
#include "app/widgets/ValueEdit.h"
#include "models/BoardServoKind.h"
#include "models/BoardStepKind.h"
#include "protocol/DriveNumbers.h"
#include "protocol/MainWindowLink.h"
#include "master/CommPort.h"

#include "ui_ViewMotion.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <limits>

namespace tavo {

namespace {

// The value edits that stand for a parameter and write it.
struct XParamEdit {
    const char* name;
    std::uint32_t parameter;
};
// Each name must match an object name in the form, because SetUpEdits, ShowDrive and ShowParameter
// look the edit up by it each time.
constexpr XParamEdit kParamEdits[] = {
    {"editStartSpeed", param::StartSpeed},      {"editAccelTime", param::AccelTime},
    {"editDecelTime", param::DecelTime},        {"editJogSpeed", param::JogSpeed},
    {"editJogAccel", param::JogAccDecTime},                        {"editOrgSearchSpeed", param::OrgSearchSpeed},
    {"editOrgSpeed", param::OrgSpeed},          {"editOrgAccel", param::OrgAccDecTime},
};
// This parameter is shown by the method combo box, whose index equals the parameter value, rather
// than by a value edit.
constexpr std::uint32_t kMethodParameter = param::OrgMethod;
// "Err Step Alarm": a STEP drive in alarm no longer holds its motor.
constexpr std::uint32_t kStepAlarmBit = 1u << 7;
// Bits 0 to 15 go in columns 0 and 1, and bits 16 to 31 in columns 2 and 3. For example, bit 20
// lands in row 4, column 2.
constexpr int kLampRows = 16;

} // namespace

struct CViewMotion::XForm : Ui::CViewMotion {};

// A parameter target for edits whose value stays in the window. SetParameter writes nothing, and
// the accepted value reaches the view through ValueAccepted instead. When unranged it always has a
// target and accepts any value; when ranged it needs a drive and uses the drive's range for the
// parameter.
class CViewMotion::CKeptValue : public CParameterTarget {
public:
    // `ranged`: checked against the parameter's range, so only with a drive.
    CKeptValue(const CViewMotion& view, bool ranged) : m_view(view), m_ranged(ranged) {}
    bool HasParameterTarget() const override { return !m_ranged || m_view.Drive(); }
    bool IsParameterValueValid(std::uint32_t parameter, std::int32_t value) const override
    {
        return !m_ranged || m_view.IsParameterValueValid(parameter, value);
    }
    void SetParameter(std::uint32_t, std::int32_t) override {}
    // Reports the view's own updating state, so these edits see the same state as the edits bound
    // to the view.
    bool IsUpdating() const override { return m_view.IsUpdating(); }

private:
    const CViewMotion& m_view;
    const bool m_ranged;
};

CViewMotion::CViewMotion(const XViewVariant& variant, QWidget* parent)
    : CDriveView(WindowKind::Motion, parent), m_variant(variant), m_motion(MotionVariantFor(variant.modelCode)),
      ui(std::make_unique<XForm>()), m_cmdPosTarget(std::make_unique<CKeptValue>(*this, false)),
      m_moveSpeedTarget(std::make_unique<CKeptValue>(*this, true))
{
    // The generated form must exist before the lamps, edits and buttons are added to it or looked
    // up in it.
    ui->setupUi(this);
    SetUpLamps();
    SetUpEdits();
    SetUpButtons();
    // This order must match the values array in ShowPositions: command position, actual position,
    // actual velocity, position error.
    m_positionReadOuts = {ui->readCmdPos, ui->readActualPos, ui->readActualVel, ui->readPosError};
    // Shows the off picture and button text before any drive is attached.
    ShowEnable(false);
    // The timer is only connected here; ShowDrive starts it.
    m_statusTimer.setInterval(kStatusPeriodMs);
    connect(&m_statusTimer, &QTimer::timeout, this, &CViewMotion::OnStatusTimer);
    UseKit(ui->slaveSelector, ui->btnClose);
}

CViewMotion::~CViewMotion()
{
    m_statusTimer.stop();
}

QString CViewMotion::ViewClass() const
{
    return ViewClassOf(WindowKind::Motion, m_variant);
}

QString CViewMotion::LoadProgressText() const
{
    return tr("Reading Parameter");
}

void CViewMotion::SetUpLamps()
{
    auto* grid = ui->gridLamps;
    for (unsigned bit = 0; bit < kStatusLampCount; ++bit) {
        const char* text = StatusLampText(m_motion, bit);
        auto* lamp = new CLamp(ui->groupAxisStatus);
        lamp->setObjectName(QStringLiteral("lamp%1").arg(bit));
        // The label text was marked under the context tavo::CViewMotion, which is the context this
        // class's tr uses.
        auto* label = new QLabel(tr(text), ui->groupAxisStatus);
        label->setObjectName(QStringLiteral("labelLamp%1").arg(bit));
        label->setFont(ui->labelStatusValue->font());
        const int row = int(bit) % kLampRows;
        const int column = int(bit) / kLampRows * 2;
        grid->addWidget(lamp, row, column);
        grid->addWidget(label, row, column + 1);
        m_lamps[bit] = lamp;
        m_lampLabels[bit] = label;
    }
    // Only the label columns stretch, so the lamp columns stay narrow.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

void CViewMotion::SetUpEdits()
{
    for (const XParamEdit& e : kParamEdits) {
        auto* edit = findChild<CValueEdit*>(QLatin1String(e.name));
        Q_ASSERT(edit);
        edit->Bind(this, e.parameter);
    }
    // The command position is bound under parameter 0 to an unranged target, so any value is kept
    // even without a drive.
    ui->editCmdPos->Bind(m_cmdPosTarget.get(), 0);
    ui->editMoveSpeed->Bind(m_moveSpeedTarget.get(), param::MoveSpeed);
    // A refused text keeps the last good value.
    connect(ui->editCmdPos, &CValueEdit::ValueAccepted, this, [this](std::int32_t v) { m_targetPosition = v; });
    // The jog speed edit also writes its parameter through kParamEdits; the copy kept here feeds
    // the jog and limit buttons.
    connect(ui->editMoveSpeed, &CValueEdit::ValueAccepted, this,
            [this](std::int32_t v) { m_moveSpeed = static_cast<std::uint32_t>(v); });
    connect(ui->editJogSpeed, &CValueEdit::ValueAccepted, this,
            [this](std::int32_t v) { m_jogSpeed = static_cast<std::uint32_t>(v); });

    // With the code-31 row, only 5 entries are added, so "Set Origin" is not offered.
    for (int method = 0; method < m_motion.originMethods; ++method)
        ui->comboMethod->addItem(tr(OriginMethodText(method)));
    // Nothing is selected until ShowMethod reads the drive's value.
    ui->comboMethod->setCurrentIndex(-1);
    // QComboBox emits activated only for a user's choice, so setCurrentIndex in ShowMethod does
    // not write the parameter back.
    connect(ui->comboMethod, &QComboBox::activated, this, &CViewMotion::OnMethodChosen);
}

template <class Fn> void CViewMotion::WithDrive(Fn&& command)
{
    // Without both a port and a drive, the command is not run and the click does nothing.
    if (Port() && Drive())
        command(*Drive());
}

void CViewMotion::SetUpButtons()
{
    // The arguments are relative and negative: an absolute move, a forward increment, and a
    // backward increment.
    connect(ui->btnAbsMove, &QPushButton::clicked, this, [this] { OnMove(false, false); });
    connect(ui->btnIncMove, &QPushButton::clicked, this, [this] { OnMove(true, false); });
    connect(ui->btnDecMove, &QPushButton::clicked, this, [this] { OnMove(true, true); });
    // The lambda returns the current m_jogSpeed, not a copy taken at setup, so a newly accepted
    // speed is used. Index 0 is the minus direction and 1 the plus direction.
    UseJogButton(ui->btnJogMinus, 0, [this] { return m_jogSpeed; });
    UseJogButton(ui->btnJogPlus, 1, [this] { return m_jogSpeed; });
    connect(ui->btnLimitMinus, &QPushButton::clicked, this,
            [this] { WithDrive([this](CBoardInterface& d) { d.MoveToLimit(m_jogSpeed, 0, false); }); });
    connect(ui->btnLimitPlus, &QPushButton::clicked, this,
            [this] { WithDrive([this](CBoardInterface& d) { d.MoveToLimit(m_jogSpeed, 1, false); }); });
    connect(ui->btnOrigin, &QPushButton::clicked, this,
            [this] { WithDrive([](CBoardInterface& d) { d.MoveOriginSingleAxis(false); }); });
    connect(ui->btnStop, &QPushButton::clicked, this,
            [this] { WithDrive([](CBoardInterface& d) { d.MoveStop(false); }); });
    connect(ui->btnEStop, &QPushButton::clicked, this,
            [this] { WithDrive([](CBoardInterface& d) { d.EmergencyStop(false); }); });
    connect(ui->btnClearPosition, &QPushButton::clicked, this,
            [this] { WithDrive([](CBoardInterface& d) { d.ClearPosition(); }); });
    connect(ui->btnEnable, &QPushButton::clicked, this, &CViewMotion::OnEnable);
    connect(ui->btnAlarmReset, &QPushButton::clicked, this, &CViewMotion::OnAlarmReset);
}

void CViewMotion::DetachDrive()
{
    // Polling stops before the base class detaches the drive.
    m_statusTimer.stop();
    CDriveView::DetachDrive();
}

void CViewMotion::ShowDrive()
{
    // Polling pauses while the form is refilled and resumes at the end.
    m_statusTimer.stop();
    // An empty command-position edit means no drive has been shown yet, so defaults of 10000 and
    // 100000 are filled in.
    if (ui->editCmdPos->text().isEmpty()) {
        ui->editCmdPos->ShowValue(10000);
        ui->editMoveSpeed->ShowValue(100000);
    } else {
        // Checked again against this drive's range.
        Recheck(ui->editCmdPos);
        Recheck(ui->editMoveSpeed);
    }
    for (const XParamEdit& e : kParamEdits)
        findChild<CValueEdit*>(QLatin1String(e.name))->ShowValue(Drive()->GetParameter(e.parameter));
    ShowMethod();
    // Enabling the form enabled them too.
    for (unsigned bit = 0; bit < kStatusLampCount; ++bit) {
        // Reserved lamps stay greyed out for this variant.
        const bool reserved = IsReservedLampText(StatusLampText(m_motion, bit));
        m_lamps[bit]->setEnabled(!reserved);
        m_lampLabels[bit]->setEnabled(!reserved);
    }
    ShowPositions();
    ShowStatus(Drive()->GetAxisStatus());
    // Passing false forces the button states, even if the motion state matches the last one
    // applied.
    ApplyMotionState(false);
    m_statusTimer.start();
}

void CViewMotion::ShowParameter(std::uint32_t parameter)
{
    // Parameters that are neither the method nor in kParamEdits are ignored.
    if (parameter == kMethodParameter) {
        ShowMethod();
        return;
    }
    for (const XParamEdit& e : kParamEdits)
        if (e.parameter == parameter)
            findChild<CValueEdit*>(QLatin1String(e.name))->ShowValue(Drive()->GetParameter(parameter));
}

void CViewMotion::ShowMethod()
{
    const std::int32_t method = Drive()->GetParameter(kMethodParameter);
    // A value out of range for the drive, or beyond this variant's entries (for example 5 when
    // only 5 methods are offered), leaves no selection.
    const bool shown = IsParameterValueValid(kMethodParameter, method) && method >= 0 &&
                       method < ui->comboMethod->count();
    ui->comboMethod->setCurrentIndex(shown ? method : -1);
}

void CViewMotion::OnMethodChosen(int index)
{
    // Nothing is written while the view itself is filling the form, or for an index the drive's
    // range refuses.
    if (!Drive() || IsUpdating() || !IsParameterValueValid(kMethodParameter, index))
        return;
    SetParameter(kMethodParameter, index);
}

void CViewMotion::Recheck(CValueEdit* edit)
{
    // Showing the text again has it checked against the edit's current target.
    edit->ShowText();
}

void CViewMotion::ShowStatus(std::uint32_t status)
{
    if (m_statusShown && status == m_lastStatus)
        return;
    // On the first show every bit counts as changed. After that, only the differing bits do: from
    // 0x1 to 0x3 the mask is 0x2, so only lamp 1 is redrawn.
    const std::uint32_t changed = m_statusShown ? status ^ m_lastStatus : ~0u;
    m_statusShown = true;
    m_lastStatus = status;
    ui->readStatusValue->setText(QString::asprintf("0x%08X", status));
    for (unsigned bit = 0; bit < kStatusLampCount; ++bit)
        if (changed & (1u << bit))
            m_lamps[bit]->SetLit(status & (1u << bit));
    // A SERVO drive is on when its servo-on bit is set. A STEP drive counts as released when its
    // alarm-reset bit or step-alarm bit is set.
    const bool state = IsServoKind() ? (status & kAxisServoOn) != 0 : (status & (kAxisAlarmReset | kStepAlarmBit)) != 0;
    if (state != m_enableState)
        ShowEnable(state);
}

void CViewMotion::ShowEnable(bool state)
{
    // The button names what it will do.
    m_enableState = state;
    if (IsServoKind()) {
        ui->pictureEnable->setPixmap(EnablePixmap(false, state));
        ui->btnEnable->setText(state ? tr("SERVO OFF") : tr("SERVO ON"));
    } else {
        // Released by the alarm reset: the motor is no longer held.
        ui->pictureEnable->setPixmap(EnablePixmap(true, !state));
        ui->btnEnable->setText(state ? tr("STEP ON") : tr("STEP OFF"));
    }
}

void CViewMotion::ShowPositions()
{
    const CBoardInterface& d = *Drive();
    const std::array<std::int32_t, 4> values = {d.GetCommandPos(), d.GetActualPos(), d.GetActualVel(), d.GetPosError()};
    for (std::size_t i = 0; i < values.size(); ++i) {
        // After the first show, unchanged values keep their text.
        if (m_positionsShown && values[i] == m_lastPositions[i])
            continue;
        m_lastPositions[i] = values[i];
        m_positionReadOuts[i]->setText(QString::number(values[i]));
    }
    m_positionsShown = true;
}

void CViewMotion::ControlsEnabled(bool enable)
{
    // The base darkened the lamps and cleared the read-outs: what the drive
    // reports next is shown whatever was shown before (a drive taken back
    // after a lost line may report the same).
    if (!enable) {
        m_statusShown = false;
        m_positionsShown = false;
    }
}

void CViewMotion::ApplyMotionState(bool onlyIfChanged)
{
    if (!Drive())
        return;
    MotionState state = MotionStateOf(*Drive());
    // A velocity move the status does not show yet holds nothing back.
    if (state == MotionState::VelocitySent)
        state = MotionState::Idle;
    // The timer passes true, so the buttons are only touched when the state changes.
    if (onlyIfChanged && state == m_motionState)
        return;
    // Every button that starts a command or changes the drive works only while idle.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->btnAbsMove, ui->btnDecMove, ui->btnIncMove,
                                                      ui->btnLimitMinus, ui->btnLimitPlus, ui->btnOrigin,
                                                      ui->btnClearPosition, ui->btnEnable, ui->btnAlarmReset})
        w->setEnabled(state == MotionState::Idle);
    // A jog under way keeps its buttons: releasing one must reach it.
    const bool jogs = state == MotionState::Idle || state == MotionState::Jogging;
    ui->btnJogMinus->setEnabled(jogs);
    ui->btnJogPlus->setEnabled(jogs);
    m_motionState = state;
}

void CViewMotion::OnStatusTimer()
{
    // When the drive is not live, polling stops until ShowDrive starts it again.
    if (!IsDriveLive()) {
        m_statusTimer.stop();
        return;
    }
    ShowStatus(Drive()->GetAxisStatus());
    ShowPositions();
    ApplyMotionState(true);
}

void CViewMotion::OnMove(bool relative, bool negative)
{
    WithDrive([&](CBoardInterface& d) {
        // A zero speed has the edit's text checked again before the move, which then uses
        // m_moveSpeed as it stands.
        if (m_moveSpeed == 0)
            Recheck(ui->editMoveSpeed);
        if (!relative) {
            d.MoveSingleAxisAbsPos(m_targetPosition, m_moveSpeed, false);
            return;
        }
        // The negated smallest position would not fit.
        const std::int64_t distance = negative ? -std::int64_t{m_targetPosition} : m_targetPosition;
        // For example, m_targetPosition of -2147483648 with negative set gives 2147483648, which
        // is clamped to 2147483647; other values pass through unchanged.
        d.MoveSingleAxisIncPos(static_cast<std::int32_t>(std::min<std::int64_t>(
                                   distance, std::numeric_limits<std::int32_t>::max())),
                               m_moveSpeed, false);
    });
}

void CViewMotion::OnEnable()
{
    WithDrive([this](CBoardInterface& d) {
        // This toggles the state. A released STEP drive gets StepAlarmReset(false), which holds
        // the motor again. A drive whose class does not match the window kind gets no command, but
        // the notification is still posted.
        if (auto* servo = dynamic_cast<CBoardServoKind*>(&d); servo && IsServoKind())
            servo->ServoEnable(!m_enableState);
        else if (auto* step = dynamic_cast<CBoardStepKind*>(&d); step && !IsServoKind())
            step->StepAlarmReset(!m_enableState);
        // Other windows show the servo state too.
        if (CMainWindowLink* link = GetMainWindowLink())
            link->PostNotification(kNotifyServoState, d.GetSlaveNo(), 0);
    });
}

void CViewMotion::OnAlarmReset()
{
    WithDrive([this](CBoardInterface& d) {
        // STEP drives get a reset pulse, true then false. The false step is sent only if the first
        // call returns true, and it leaves the motor held.
        if (auto* servo = dynamic_cast<CBoardServoKind*>(&d); servo && IsServoKind())
            servo->ServoAlarmReset();
        else if (auto* step = dynamic_cast<CBoardStepKind*>(&d); step && !IsServoKind() && step->StepAlarmReset(true))
            step->StepAlarmReset(false);
    });
}

} // namespace tavo
