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

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace tavo {

namespace {

constexpr int kMaxChars = 11;
constexpr std::uint32_t kStepAlarmBit = 1u << 7;

QFont BoldArial(int pixels)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(true);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

void MarkInvalid(QLineEdit* edit, bool invalid)
{
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, invalid ? QColor::fromRgb(CValueEdit::kInvalidColour)
                                         : edit->style()->standardPalette().color(QPalette::Base));
    edit->setPalette(pal);
}

} // namespace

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
      m_view(view)
{
    setObjectName(VariantClass(modelCode));
    setWindowTitle(tr("Teaching Dialog"));
    m_jogs = new CJogLinks(this, [this] { return Drive(); });
    BuildForm();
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
    auto* main = new QGridLayout(this);

    auto* move = new QGroupBox(tr("Move"), this);
    auto* ml = new QGridLayout(move);
    m_position = new QLineEdit(move);
    m_position->setObjectName(QStringLiteral("editCmdPos"));
    m_speedEdit = new QLineEdit(move);
    m_speedEdit->setObjectName(QStringLiteral("editMoveSpeed"));
    for (QLineEdit* e : {m_position, m_speedEdit}) {
        e->setMaxLength(kMaxChars);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    ml->addWidget(new QLabel(tr("Cmd Pos"), move), 0, 0);
    ml->addWidget(m_position, 0, 1);
    ml->addWidget(new QLabel(tr("[pulse]"), move), 0, 2);
    ml->addWidget(new QLabel(tr("Move Speed"), move), 1, 0);
    ml->addWidget(m_speedEdit, 1, 1);
    ml->addWidget(new QLabel(tr("[pps]"), move), 1, 2);
    m_absMove = Button(move, "btnAbsMove", tr("Abs Move"));
    m_decMove = Button(move, "btnDecMove", tr("DEC Move"));
    m_incMove = Button(move, "btnIncMove", tr("INC Move"));
    m_minusJog = new CJogButton(move);
    m_minusJog->setObjectName(QStringLiteral("btnMinusJog"));
    m_minusJog->setText(tr("-Jog"));
    m_plusJog = new CJogButton(move);
    m_plusJog->setObjectName(QStringLiteral("btnPlusJog"));
    m_plusJog->setText(tr("+Jog"));
    ml->addWidget(m_absMove, 2, 0);
    ml->addWidget(m_decMove, 2, 1);
    ml->addWidget(m_incMove, 2, 2);
    ml->addWidget(m_minusJog, 3, 0);
    ml->addWidget(m_plusJog, 3, 2);
    main->addWidget(move, 0, 0);

    auto* power = new QVBoxLayout;
    m_indicator = new QLabel(this);
    m_indicator->setObjectName(QStringLiteral("indicatorOnOff"));
    m_indicator->setPixmap(LampPixmap(false, 24));
    m_indicator->setProperty("lit", false);
    m_onOff = Button(this, "btnOnOff", m_stepper ? tr("STEP OFF") : tr("SERVO ON"));
    m_alarmReset = Button(this, "btnAlarmReset", tr("ALARM\nRESET"));
    m_stop = Button(this, "btnStop", tr("STOP"));
    m_onOff->setFont(BoldArial(16));
    power->addWidget(m_indicator, 0, Qt::AlignHCenter);
    power->addWidget(m_onOff);
    power->addWidget(m_alarmReset);
    power->addWidget(m_stop);
    main->addLayout(power, 0, 1);

    auto* item = new QHBoxLayout;
    auto* itemLabel = new QLabel(tr("Item No"), this);
    itemLabel->setFont(BoldArial(26));
    m_itemEdit = new QLineEdit(this);
    m_itemEdit->setObjectName(QStringLiteral("editItemNo"));
    m_itemEdit->setFont(BoldArial(26));
    m_itemEdit->setMaximumWidth(90);
    m_itemEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_begin = Button(this, "btnBegin", tr("Begin"));
    m_prev = new QToolButton(this);
    m_prev->setObjectName(QStringLiteral("btnPrevItem"));
    m_prev->setArrowType(Qt::LeftArrow);
    m_next = new QToolButton(this);
    m_next->setObjectName(QStringLiteral("btnNextItem"));
    m_next->setArrowType(Qt::RightArrow);
    m_end = Button(this, "btnEnd", tr("End"));
    item->addWidget(itemLabel);
    item->addWidget(m_itemEdit);
    item->addWidget(m_begin);
    item->addWidget(m_prev);
    item->addWidget(m_next);
    item->addWidget(m_end);
    main->addLayout(item, 1, 0, 1, 2);

    auto* status = new QGroupBox(tr("Position Status"), this);
    auto* sl = new QGridLayout(status);
    auto readOut = [status](const char* name) {
        auto* r = new CReadOut(status);
        r->setObjectName(QString::fromLatin1(name));
        r->setText(QStringLiteral("0"));
        r->setMinimumWidth(90);
        return r;
    };
    m_cmdPos = readOut("readCmdPos");
    m_actualPos = readOut("readActualPos");
    m_actualVel = readOut("readActualVel");
    m_posError = readOut("readPosError");
    auto* cmdLabel = new QLabel(tr("Cmd Pos"), status);
    cmdLabel->setFont(BoldArial(16));
    m_cmdPos->setFont(BoldArial(16));
    const std::tuple<QLabel*, CReadOut*, QString> rows[] = {
        {cmdLabel, m_cmdPos, tr("[pulse]")},
        {new QLabel(tr("Actual Pos"), status), m_actualPos, tr("[pulse]")},
        {new QLabel(tr("Actual Vel"), status), m_actualVel, tr("[pps]")},
        {new QLabel(tr("Pos Error"), status), m_posError, tr("[pulse]")}};
    int row = 0;
    for (const auto& [label, value, unit] : rows) {
        sl->addWidget(label, row, 0);
        sl->addWidget(value, row, 1);
        sl->addWidget(new QLabel(unit, status), row, 2);
        ++row;
    }
    main->addWidget(status, 2, 0);

    auto* buttons = new QVBoxLayout;
    m_positionSave = Button(this, "btnPositionSave", tr("Position Save"));
    m_close = Button(this, "btnClose", tr("Close"));
    buttons->addStretch();
    buttons->addWidget(m_positionSave);
    buttons->addWidget(m_close);
    main->addLayout(buttons, 2, 1);

    connect(m_position, &QLineEdit::textChanged, this, &CDlgTeaching::OnPositionText);
    connect(m_speedEdit, &QLineEdit::textChanged, this, &CDlgTeaching::OnSpeedText);
    connect(m_itemEdit, &QLineEdit::textChanged, this, &CDlgTeaching::OnItemText);
    connect(m_absMove, &QPushButton::clicked, this, &CDlgTeaching::OnAbsMove);
    connect(m_incMove, &QPushButton::clicked, this, [this] { OnIncMove(false); });
    connect(m_decMove, &QPushButton::clicked, this, [this] { OnIncMove(true); });
    connect(m_stop, &QPushButton::clicked, this, &CDlgTeaching::OnStop);
    connect(m_onOff, &QPushButton::clicked, this, &CDlgTeaching::OnOnOff);
    connect(m_alarmReset, &QPushButton::clicked, this, &CDlgTeaching::OnAlarmReset);
    connect(m_positionSave, &QPushButton::clicked, this, &CDlgTeaching::OnPositionSave);
    connect(m_close, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(m_begin, &QPushButton::clicked, this, &CDlgTeaching::OnBegin);
    connect(m_end, &QPushButton::clicked, this, &CDlgTeaching::OnEnd);
    connect(m_prev, &QToolButton::clicked, this, [this] { OnStep(false); });
    connect(m_next, &QToolButton::clicked, this, [this] { OnStep(true); });
    m_jogs->Use(m_minusJog, 0, [this] { return static_cast<std::uint32_t>(m_speed); });
    m_jogs->Use(m_plusJog, 1, [this] { return static_cast<std::uint32_t>(m_speed); });
}

CBoardInterface* CDlgTeaching::Drive() const
{
    return m_attached && m_view ? m_view->Drive() : nullptr;
}

void CDlgTeaching::SetTarget(std::uint8_t portNo, std::uint8_t slave, std::uint32_t item)
{
    m_item = item;
    // Only the view's drive, and only while it is this dialog's model.
    const CBoardInterface* shown = m_view ? m_view->Drive() : nullptr;
    m_attached =
        shown && m_view->PortNo() == portNo && shown->GetSlaveNo() == slave && shown->GetModelCode() == m_modelCode;
    m_axisShownOnce = false;
    m_shownAxis = 0;
    m_shownOn = false;
    for (CReadOut* r : {m_cmdPos, m_actualPos, m_actualVel, m_posError})
        r->setText(QStringLiteral("0"));
    Refresh();
}

void CDlgTeaching::Detach()
{
    m_jogs->EndAll();
    m_statusTimer.stop();
    m_attached = false;
    Refresh();
}

void CDlgTeaching::Refresh()
{
    m_statusTimer.stop();
    const QList<QWidget*> controls = findChildren<QWidget*>();
    if (!Drive() || !m_view->Port() || !m_view->Port()->IsOpen()) {
        for (QWidget* w : controls)
            if (w != m_close && !qobject_cast<QGroupBox*>(w) && !qobject_cast<QLabel*>(w))
                w->setEnabled(false);
        ApplyControlState(true);
        return;
    }
    for (QWidget* w : controls)
        w->setEnabled(true);
    if (m_position->text().isEmpty()) {
        m_position->setText(QStringLiteral("10000"));
        m_speedEdit->setText(QStringLiteral("100000"));
    } else {
        OnPositionText();
        OnSpeedText();
    }
    SetItem(m_item);
    ApplyControlState(true);
    m_statusTimer.start();
}

void CDlgTeaching::OnPositionText()
{
    const auto value = ParseValueText(m_position->text(), kMaxChars);
    m_positionInvalid = !value || *value < std::numeric_limits<std::int32_t>::min() ||
                        *value > std::numeric_limits<std::int32_t>::max();
    if (!m_positionInvalid)
        m_target = static_cast<std::int32_t>(*value);
    MarkInvalid(m_position, m_positionInvalid);
}

void CDlgTeaching::OnSpeedText()
{
    const auto value = ParseValueText(m_speedEdit->text(), kMaxChars);
    const bool fits = value && *value >= std::numeric_limits<std::int32_t>::min() &&
                      *value <= std::numeric_limits<std::int32_t>::max();
    const CBoardInterface* drive = Drive();
    m_speedInvalid = !fits || !drive || !drive->IsParameterValueValid(param::MoveSpeed, std::int32_t(*value));
    if (!m_speedInvalid)
        m_speed = static_cast<std::int32_t>(*value);
    MarkInvalid(m_speedEdit, m_speedInvalid);
}

void CDlgTeaching::SetItem(std::uint32_t item)
{
    // Writing the edit sends the follow request through OnItemText.
    m_item = item;
    const QString text = QString::number(item);
    if (m_itemEdit->text() == text)
        OnItemText();
    else
        m_itemEdit->setText(text);
}

void CDlgTeaching::Follow(std::uint32_t item)
{
    if (const CBoardInterface* drive = Drive(); m_navigator && drive)
        m_navigator(MakePortSlave(m_view->PortNo(), drive->GetSlaveNo()), item);
}

void CDlgTeaching::OnItemText()
{
    if (!Drive() || m_settingItem)
        return;
    Follow(m_item);
    bool ok = false;
    const int typed = m_itemEdit->text().trimmed().toInt(&ok);
    if (!ok)
        return;
    const auto number = static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(typed)));
    if (number != m_item) {
        m_item = number;
        m_settingItem = true;
        m_itemEdit->setText(QString::number(number));
        m_settingItem = false;
        Follow(m_item);
    }
}

bool CDlgTeaching::IsTeachableItem(std::uint32_t item) const
{
    const CBoardInterface* drive = Drive();
    const PosTableItem* r = drive ? drive->GetPosTableItem(item) : nullptr;
    return r && IsTeachable(r->command);
}

void CDlgTeaching::OnBegin()
{
    const CBoardInterface* drive = Drive();
    if (!drive)
        return;
    for (std::uint32_t i = 0; i < drive->GetPosTableCount(); ++i)
        if (IsTeachableItem(i))
            return SetItem(i);
}

void CDlgTeaching::OnEnd()
{
    const CBoardInterface* drive = Drive();
    if (!drive)
        return;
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
    if (auto* servo = dynamic_cast<CBoardServoKind*>(drive); servo && !m_stepper)
        servo->ServoEnable(!m_shownOn);
    else if (auto* step = dynamic_cast<CBoardStepKind*>(drive))
        step->StepAlarmReset(!m_shownOn);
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
    PosTableItem taught = *record;
    taught.position = drive->GetCommandPos();
    if (drive->PosTableWriteItem(m_item, taught, true) && m_written)
        m_written(m_item);
}

void CDlgTeaching::UpdateOnOff(bool force)
{
    const std::uint32_t axis = Drive()->GetAxisStatus();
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
    m_indicator->setPixmap(LampPixmap(lit, 24));
    m_indicator->setProperty("lit", lit);
    if (m_stepper)
        m_onOff->setText(on ? tr("STEP ON") : tr("STEP OFF"));
    else
        m_onOff->setText(on ? tr("SERVO OFF") : tr("SERVO ON"));
}

void CDlgTeaching::OnStatusTick()
{
    const CBoardInterface* drive = Drive();
    if (!drive)
        return;
    if (!drive->IsReachable()) {
        // Its window closes with the drive; until then nothing looks live.
        m_statusTimer.stop();
        for (CReadOut* readOut : {m_cmdPos, m_actualPos, m_actualVel, m_posError})
            readOut->clear();
        return;
    }
    UpdateOnOff(false);
    const std::pair<CReadOut*, std::int32_t> values[] = {{m_cmdPos, drive->GetCommandPos()},
                                                         {m_actualPos, drive->GetActualPos()},
                                                         {m_actualVel, drive->GetActualVel()},
                                                         {m_posError, drive->GetPosError()}};
    for (const auto& [readOut, value] : values) {
        const QString text = QString::number(value);
        if (readOut->text() != text)
            readOut->setText(text);
    }
    ApplyControlState(false);
}

void CDlgTeaching::ApplyControlState(bool force)
{
    const CBoardInterface* drive = Drive();
    MotionState state = drive ? MotionStateOf(*drive) : MotionState::Idle;
    // A velocity move the status does not show yet holds nothing back.
    if (state == MotionState::VelocitySent)
        state = MotionState::Idle;
    if (!force && m_motionState == state)
        return;
    m_motionState = state;
    if (!drive)
        return;
    const bool idle = state == MotionState::Idle;
    for (QWidget* w : std::initializer_list<QWidget*>{m_absMove, m_decMove, m_incMove, m_onOff, m_alarmReset,
                                                      m_positionSave})
        w->setEnabled(idle);
    // A running jog stays releasable.
    m_minusJog->setEnabled(idle || state == MotionState::Jogging);
    m_plusJog->setEnabled(idle || state == MotionState::Jogging);
    m_stop->setEnabled(true);
}

void CDlgTeaching::done(int result)
{
    m_statusTimer.stop();
    m_jogs->EndAll();
    QDialog::done(result);
}

void CDlgTeaching::closeEvent(QCloseEvent* event)
{
    m_jogs->EndAll();
    QDialog::closeEvent(event);
}

} // namespace tavo
