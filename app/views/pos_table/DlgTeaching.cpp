/*
 * A teaching dialog for one drive. It polls the drive on a timer to show command and actual
 * position, velocity and position error. From here the user can move, jog and stop the axis,
 * switch servo or step state, and reset alarms. "Position Save" stores the drive's current command
 * position into the chosen position table item. SetTarget decides whether the dialog is attached,
 * which needs a matching port, slave and model. Refresh then enables the controls and starts the
 * status timer, whose ticks update the readouts and which buttons may be used. Typing an item
 * number goes through OnItemText and Follow to the navigator. Detach, done and closeEvent end any
 * running jog.
 */
#include "app/views/pos_table/DlgTeaching.h"

#include "app/kit/DriveView.h"
#include "app/kit/JogLinks.h"
#include "app/kit/WindowKind.h"
#include "app/views/pos_table/PosTableFields.h"
#include "app/widgets/AppIcons.h"
#include "app/widgets/JogButton.h"
#include "app/widgets/NumberText.h"
#include "app/widgets/ReadOut.h"
#include "app/widgets/ValueEdit.h"
#include "master/CommPort.h"
#include "models/BoardServoKind.h"
#include "models/BoardStepKind.h"
#include "protocol/DriveNumbers.h"
#include "protocol/MainWindowLink.h"
#include "ui_DlgTeaching.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include <limits>

namespace tavo {

namespace {

// Longest text the position and speed edits accept; ParseValueText is given the same limit.
constexpr int kMaxChars = 11;
// UpdateOnOff counts this bit together with kAxisAlarmReset as a stepper's set state.
constexpr std::uint32_t kStepAlarmBit = 1u << 7;

// Sizes are set in pixels, not points; the sans-serif hint lets font matching fall back when Arial
// is absent.
QFont BoldArial(int pixels)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(true);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// Clearing the mark restores the style's standard base colour, not whatever base colour the edit
// had before.
void MarkInvalid(QLineEdit* edit, bool invalid)
{
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, invalid ? QColor::fromRgb(CValueEdit::kInvalidColour)
                                         : edit->style()->standardPalette().color(QPalette::Base));
    edit->setPalette(pal);
}

} // namespace

// Each listed model code gets its own object name for the dialog; any other code yields an empty
// name.
QString CDlgTeaching::VariantClass(std::uint8_t modelCode)
{
    switch (modelCode) {
    case modelcode::ServoVimaQ: return QStringLiteral("CDlgTeaching");
    case modelcode::StepVimaQ: return QStringLiteral("CDlgTeaching2");
    case modelcode::Relaxis: return QStringLiteral("CDlgTeaching3");
    case modelcode::ServoVimaQAll: return QStringLiteral("CDlgTeaching4");
    case modelcode::ServoVimaQAllAbs: return QStringLiteral("CDlgTeaching5");
    case modelcode::StepVimaQAll: return QStringLiteral("CDlgTeaching6");
    case modelcode::ServoVimaQMini: return QStringLiteral("CDlgTeaching7");
    case modelcode::StepVimaQMini: return QStringLiteral("CDlgTeaching8");
    case modelcode::ServoVimaQADC: return QStringLiteral("CDlgTeaching9");
    case modelcode::ServoVimaQAll60i: return QStringLiteral("CDlgTeaching10");
    default: return {};
    }
}

CDlgTeaching::CDlgTeaching(std::uint8_t modelCode, CDriveView* view)
    : QDialog(view),
      m_modelCode(modelCode),
      m_stepper(!IsServoType(modelCode)),
      m_view(view),
      ui(std::make_unique<Ui_CDlgTeaching>())
{
    // m_jogs must exist before BuildForm wires the jog buttons to it. The lambda asks Drive() on
    // each use, so jogs stop reaching the drive once the dialog is detached.
    m_jogs = new CJogLinks(this, [this] { return Drive(); });
    BuildForm();
    setObjectName(VariantClass(modelCode));
    m_statusTimer.setInterval(kStatusPeriodMs);
    connect(&m_statusTimer, &QTimer::timeout, this, &CDlgTeaching::OnStatusTick);
    // It teaches the drive it was opened on.
    if (view)
        connect(view, &CDriveView::LettingGoOfDrive, this, &CDlgTeaching::Detach);
}

CDlgTeaching::~CDlgTeaching()
{
    // The stop goes out before the drive is let go.
    m_jogs->EndAll();
}

void CDlgTeaching::BuildForm()
{
    ui->setupUi(this);
    ui->indicatorOnOff->setPixmap(LampPixmap(false, 24));
    ui->indicatorOnOff->setProperty("lit", false);
    // This is only the starting caption; UpdateOnOff replaces it once the axis status has been
    // read.
    ui->btnOnOff->setText(m_stepper ? tr("STEP OFF") : tr("SERVO ON"));
    for (QLineEdit* e : {ui->editCmdPos, ui->editMoveSpeed})
        e->setMaxLength(kMaxChars);
    // Sizes in pixels, which a form's fonts cannot hold.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->btnOnOff, ui->labelStatusCmdPos, ui->readCmdPos})
        w->setFont(BoldArial(16));
    for (QWidget* w : std::initializer_list<QWidget*>{ui->labelItemNo, ui->editItemNo})
        w->setFont(BoldArial(26));

    // Both values are checked on every keystroke, so m_target and m_speed always hold the last
    // text that passed.
    connect(ui->editCmdPos, &QLineEdit::textChanged, this, &CDlgTeaching::OnPositionText);
    connect(ui->editMoveSpeed, &QLineEdit::textChanged, this, &CDlgTeaching::OnSpeedText);
    connect(ui->editItemNo, &QLineEdit::textChanged, this, &CDlgTeaching::OnItemText);
    connect(ui->btnAbsMove, &QPushButton::clicked, this, &CDlgTeaching::OnAbsMove);
    connect(ui->btnIncMove, &QPushButton::clicked, this, [this] { OnIncMove(false); });
    connect(ui->btnDecMove, &QPushButton::clicked, this, [this] { OnIncMove(true); });
    connect(ui->btnStop, &QPushButton::clicked, this, &CDlgTeaching::OnStop);
    connect(ui->btnOnOff, &QPushButton::clicked, this, &CDlgTeaching::OnOnOff);
    connect(ui->btnAlarmReset, &QPushButton::clicked, this, &CDlgTeaching::OnAlarmReset);
    connect(ui->btnPositionSave, &QPushButton::clicked, this, &CDlgTeaching::OnPositionSave);
    // Closing through done() stops the status timer and ends jogs before the dialog goes.
    connect(ui->btnClose, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(ui->btnBegin, &QPushButton::clicked, this, &CDlgTeaching::OnBegin);
    connect(ui->btnEnd, &QPushButton::clicked, this, &CDlgTeaching::OnEnd);
    connect(ui->btnPrevItem, &QToolButton::clicked, this, [this] { OnStep(false); });
    connect(ui->btnNextItem, &QToolButton::clicked, this, [this] { OnStep(true); });
    // The speed is read when the jog starts, from the last valid speed text.
    m_jogs->Use(ui->btnMinusJog, 0, [this] { return static_cast<std::uint32_t>(m_speed); });
    m_jogs->Use(ui->btnPlusJog, 1, [this] { return static_cast<std::uint32_t>(m_speed); });
}

CBoardInterface* CDlgTeaching::Drive() const
{
    // Null when detached or when the QPointer has lost the view.
    return m_attached && m_view ? m_view->Drive() : nullptr;
}

void CDlgTeaching::SetTarget(std::uint8_t portNo, std::uint8_t slave, std::uint32_t item)
{
    m_item = item;
    // Only the view's drive, and only while it is this dialog's model.
    const CBoardInterface* shown = m_view ? m_view->Drive() : nullptr;
    // The dialog attaches only if the view shows this port, this slave and the model the dialog
    // was built for; otherwise every command stays unsent.
    m_attached =
        shown && m_view->PortNo() == portNo && shown->GetSlaveNo() == slave && shown->GetModelCode() == m_modelCode;
    // The cached axis word is dropped so the next status tick reads the axis status afresh.
    m_axisShownOnce = false;
    m_shownAxis = 0;
    m_shownOn = false;
    for (CReadOut* r : {ui->readCmdPos, ui->readActualPos, ui->readActualVel, ui->readPosError})
        r->setText(QStringLiteral("0"));
    Refresh();
}

void CDlgTeaching::Detach()
{
    // Jogs end while m_attached is still true, so their stop still reaches the drive.
    m_jogs->EndAll();
    m_statusTimer.stop();
    m_attached = false;
    Refresh();
}

void CDlgTeaching::Refresh()
{
    m_statusTimer.stop();
    const QList<QWidget*> controls = findChildren<QWidget*>();
    // With no drive or a closed port, only Close, group boxes and labels stay enabled.
    // ApplyControlState then just records Idle.
    if (!Drive() || !m_view->Port() || !m_view->Port()->IsOpen()) {
        for (QWidget* w : controls)
            if (w != ui->btnClose && !qobject_cast<QGroupBox*>(w) && !qobject_cast<QLabel*>(w))
                w->setEnabled(false);
        ApplyControlState(true);
        return;
    }
    for (QWidget* w : controls)
        w->setEnabled(true);
    if (ui->editCmdPos->text().isEmpty()) {
        // Setting the texts fires textChanged, which runs both checks: 10000 as position and
        // 100000 as speed.
        ui->editCmdPos->setText(QStringLiteral("10000"));
        ui->editMoveSpeed->setText(QStringLiteral("100000"));
    } else {
        // Kept texts are checked again, because the speed check depends on the drive now attached.
        OnPositionText();
        OnSpeedText();
    }
    SetItem(m_item);
    ApplyControlState(true);
    m_statusTimer.start();
}

void CDlgTeaching::OnPositionText()
{
    const auto value = ParseValueText(ui->editCmdPos->text(), kMaxChars);
    // For example, "3000000000" is above 2147483647, so it is marked invalid and m_target keeps
    // its previous value.
    m_positionInvalid = !value || *value < std::numeric_limits<std::int32_t>::min() ||
                        *value > std::numeric_limits<std::int32_t>::max();
    if (!m_positionInvalid)
        m_target = static_cast<std::int32_t>(*value);
    MarkInvalid(ui->editCmdPos, m_positionInvalid);
}

void CDlgTeaching::OnSpeedText()
{
    const auto value = ParseValueText(ui->editMoveSpeed->text(), kMaxChars);
    const bool fits = value && *value >= std::numeric_limits<std::int32_t>::min() &&
                      *value <= std::numeric_limits<std::int32_t>::max();
    const CBoardInterface* drive = Drive();
    // With no drive the speed is refused. The cast runs only when the value fits, because || stops
    // at the first true term.
    m_speedInvalid = !fits || !drive || !drive->IsParameterValueValid(param::MoveSpeed, std::int32_t(*value));
    if (!m_speedInvalid)
        m_speed = static_cast<std::int32_t>(*value);
    MarkInvalid(ui->editMoveSpeed, m_speedInvalid);
}

void CDlgTeaching::SetItem(std::uint32_t item)
{
    // Writing the edit sends the follow request through OnItemText.
    m_item = item;
    const QString text = QString::number(item);
    // Setting the same text would not reach OnItemText, so it is called directly to send the
    // follow request.
    if (ui->editItemNo->text() == text)
        OnItemText();
    else
        ui->editItemNo->setText(text);
}

void CDlgTeaching::Follow(std::uint32_t item)
{
    // The navigator gets the port and slave packed together by MakePortSlave; nothing is sent
    // without a navigator or a drive.
    if (const CBoardInterface* drive = Drive(); m_navigator && drive)
        m_navigator(MakePortSlave(m_view->PortNo(), drive->GetSlaveNo()), item);
}

void CDlgTeaching::OnItemText()
{
    // m_settingItem stops the normalising setText below from running this again.
    if (!Drive() || m_settingItem)
        return;
    // The current item is followed first, so text that is not a number still sends a request.
    Follow(m_item);
    bool ok = false;
    const int typed = ui->editItemNo->text().trimmed().toInt(&ok);
    if (!ok)
        return;
    // Only the low 16 bits are kept: typing -1 becomes item 65535.
    const auto number = static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(typed)));
    if (number != m_item) {
        m_item = number;
        m_settingItem = true;
        ui->editItemNo->setText(QString::number(number));
        m_settingItem = false;
        Follow(m_item);
    }
}

bool CDlgTeaching::IsTeachableItem(std::uint32_t item) const
{
    const CBoardInterface* drive = Drive();
    const PosTableItem* r = drive ? drive->GetPosTableItem(item) : nullptr;
    // True only if the drive has a record for the item and that record's command passes
    // IsTeachable.
    return r && IsTeachable(r->command);
}

void CDlgTeaching::OnBegin()
{
    const CBoardInterface* drive = Drive();
    if (!drive)
        return;
    // Picks the first teachable item; if there is none, the item stays as it was.
    for (std::uint32_t i = 0; i < drive->GetPosTableCount(); ++i)
        if (IsTeachableItem(i))
            return SetItem(i);
}

void CDlgTeaching::OnEnd()
{
    const CBoardInterface* drive = Drive();
    if (!drive)
        return;
    // i-- > 0 walks from count-1 down to 0, and does nothing when the table is empty.
    for (std::uint32_t i = drive->GetPosTableCount(); i-- > 0;)
        if (IsTeachableItem(i))
            return SetItem(i);
}

void CDlgTeaching::OnStep(bool forward)
{
    const CBoardInterface* drive = Drive();
    if (!drive)
        return;
    const std::uint32_t count = drive->GetPosTableCount();
    if (forward) {
        for (std::uint32_t i = m_item + 1; i < count; ++i)
            if (IsTeachableItem(i))
                return SetItem(i);
    } else {
        // Searching starts below min(m_item, count). With 10 items and item 15 shown, it tries 9
        // down to 0.
        for (std::uint32_t i = std::min(m_item, count); i-- > 0;)
            if (IsTeachableItem(i))
                return SetItem(i);
    }
}

void CDlgTeaching::OnAbsMove()
{
    if (CBoardInterface* drive = Drive())
        drive->MoveSingleAxisAbsPos(m_target, static_cast<std::uint32_t>(m_speed), false);
}

void CDlgTeaching::OnIncMove(bool minus)
{
    if (CBoardInterface* drive = Drive())
        drive->MoveSingleAxisIncPos(minus ? -m_target : m_target, static_cast<std::uint32_t>(m_speed), false);
}

void CDlgTeaching::OnStop()
{
    if (CBoardInterface* drive = Drive())
        drive->MoveStop(false);
}

void CDlgTeaching::OnOnOff()
{
    // The object outlives a box of the command even when the drive is lost meanwhile.
    CBoardInterface* drive = Drive();
    if (!drive)
        return;
    // Toggles against m_shownOn, the state last shown, not a fresh read. A servo model enables or
    // disables; a stepper sets or clears StepAlarmReset.
    if (auto* servo = dynamic_cast<CBoardServoKind*>(drive); servo && !m_stepper)
        servo->ServoEnable(!m_shownOn);
    else if (auto* step = dynamic_cast<CBoardStepKind*>(drive))
        step->StepAlarmReset(!m_shownOn);
    // The main window is told whichever branch ran.
    if (CMainWindowLink* link = GetMainWindowLink())
        link->PostNotification(kNotifyServoState, drive->GetSlaveNo(), 0);
}

void CDlgTeaching::OnAlarmReset()
{
    CBoardInterface* drive = Drive();
    if (!drive)
        return;
    if (auto* servo = dynamic_cast<CBoardServoKind*>(drive); servo && !m_stepper)
        servo->ServoAlarmReset();
    else if (auto* step = dynamic_cast<CBoardStepKind*>(drive); step && step->StepAlarmReset(true))
        step->StepAlarmReset(false);
}

void CDlgTeaching::OnPositionSave()
{
    CBoardInterface* drive = Drive();
    if (!drive)
        return;
    const PosTableItem* record = drive->GetPosTableItem(m_item);
    if (!record)
        return;
    // The record is copied so that only its position changes. m_written is told only when the
    // write reports success.
    PosTableItem taught = *record;
    taught.position = drive->GetCommandPos();
    if (drive->PosTableWriteItem(m_item, taught, true) && m_written)
        m_written(m_item);
}

void CDlgTeaching::UpdateOnOff(bool force)
{
    // Called only from OnStatusTick after its null check, so Drive() is not null here.
    const std::uint32_t axis = Drive()->GetAxisStatus();
    // Two caches: an unchanged axis word skips everything, and an unchanged on state skips the
    // repaint unless force is set.
    if (!force && m_axisShownOnce && axis == m_shownAxis)
        return;
    m_axisShownOnce = true;
    m_shownAxis = axis;
    const bool on = m_stepper ? (axis & (kAxisAlarmReset | kStepAlarmBit)) != 0 : (axis & kAxisServoOn) != 0;
    if (on == m_shownOn && !force)
        return;
    m_shownOn = on;
    // A stepper's set state is its drive released: the lamp is lit when it is clear.
    const bool lit = m_stepper ? !on : on;
    ui->indicatorOnOff->setPixmap(LampPixmap(lit, 24));
    ui->indicatorOnOff->setProperty("lit", lit);
    if (m_stepper)
        ui->btnOnOff->setText(on ? tr("STEP ON") : tr("STEP OFF"));
    else
        ui->btnOnOff->setText(on ? tr("SERVO OFF") : tr("SERVO ON"));
}

void CDlgTeaching::OnStatusTick()
{
    const CBoardInterface* drive = Drive();
    if (!drive)
        return;
    // An unreachable drive stops polling and blanks the readouts; a later Refresh restarts the
    // timer.
    if (!drive->IsReachable()) {
        // Its window closes with the drive; until then nothing looks live.
        m_statusTimer.stop();
        for (CReadOut* readOut : {ui->readCmdPos, ui->readActualPos, ui->readActualVel, ui->readPosError})
            readOut->clear();
        return;
    }
    UpdateOnOff(false);
    const std::pair<CReadOut*, std::int32_t> values[] = {{ui->readCmdPos, drive->GetCommandPos()},
                                                         {ui->readActualPos, drive->GetActualPos()},
                                                         {ui->readActualVel, drive->GetActualVel()},
                                                         {ui->readPosError, drive->GetPosError()}};
    for (const auto& [readOut, value] : values) {
        const QString text = QString::number(value);
        // Text is set only when it differs, which saves a repaint on every tick.
        if (readOut->text() != text)
            readOut->setText(text);
    }
    ApplyControlState(false);
}

void CDlgTeaching::ApplyControlState(bool force)
{
    const CBoardInterface* drive = Drive();
    // With no drive the state counts as Idle.
    MotionState state = drive ? MotionStateOf(*drive) : MotionState::Idle;
    // A velocity move the status does not show yet holds nothing back.
    if (state == MotionState::VelocitySent)
        state = MotionState::Idle;
    // Widgets are touched only when the motion state changes, unless force is set.
    if (!force && m_motionState == state)
        return;
    m_motionState = state;
    // With no drive only the state is stored; Refresh has already disabled the widgets.
    if (!drive)
        return;
    const bool idle = state == MotionState::Idle;
    for (QWidget* w : std::initializer_list<QWidget*>{ui->btnAbsMove, ui->btnDecMove, ui->btnIncMove, ui->btnOnOff,
                                                      ui->btnAlarmReset, ui->btnPositionSave})
        w->setEnabled(idle);
    // A running jog stays releasable.
    ui->btnMinusJog->setEnabled(idle || state == MotionState::Jogging);
    ui->btnPlusJog->setEnabled(idle || state == MotionState::Jogging);
    // Stop stays enabled in every state.
    ui->btnStop->setEnabled(true);
}

void CDlgTeaching::done(int result)
{
    // Polling and jogs end before the dialog closes, whatever button closed it.
    m_statusTimer.stop();
    m_jogs->EndAll();
    QDialog::done(result);
}

void CDlgTeaching::closeEvent(QCloseEvent* event)
{
    // Ends jogs when the window is closed from its frame as well.
    m_jogs->EndAll();
    QDialog::closeEvent(event);
}

} // namespace tavo
