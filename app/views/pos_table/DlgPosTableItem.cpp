#include "app/views/pos_table/DlgPosTableItem.h"

#include "app/kit/DriveView.h"

#include "app/kit/WindowKind.h"
#include "app/views/pos_table/PosTableFields.h"
#include "app/widgets/ModalRuns.h"
#include "app/widgets/NumberText.h"
#include "app/widgets/ValueEdit.h"
#include "models/BoardInterface.h"
#include "protocol/DriveNumbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace tavo {

namespace {

constexpr std::uint32_t kMaxWaitMs = 60000;
constexpr std::uint32_t kMaxLoopCount = 100;
constexpr std::int64_t kMinPushRatio = 20;
constexpr std::int64_t kMaxPushRatio = 90;
constexpr std::int64_t kMaxPushSpeed = 100000;
constexpr std::int64_t kMaxPulseCount = 10000;

std::optional<std::int64_t> NumberOf(const QLineEdit* edit)
{
    return ParseValueText(edit->text(), CDlgPosTableItem::kMaxChars);
}

// The unsigned reading of a dialog integer: digits only, else 0.
std::uint32_t UnsignedOf(const QLineEdit* edit)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return 0;
    for (QChar c : text)
        if (!c.isDigit())
            return 0;
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    return ok && value <= std::numeric_limits<std::uint32_t>::max() ? static_cast<std::uint32_t>(value) : 0;
}

std::int32_t Prefix(const QLineEdit* edit)
{
    const auto value = NumberOf(edit);
    return value ? static_cast<std::int32_t>(*value) : 0;
}

bool Fits32(std::int64_t v)
{
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

QLabel* Label(QWidget* parent, const QString& text, const char* name = nullptr)
{
    auto* label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

CDlgPosTableItem::CDlgPosTableItem(CDriveView* view) : QDialog(view), m_view(view)
{
    setObjectName(QStringLiteral("CDlgPosTableItem"));
    setWindowTitle(tr("Position Table Item Editor"));
    setModal(false);
    BuildForm();
    m_lockTimer.setInterval(kRunningLockMs);
    connect(&m_lockTimer, &QTimer::timeout, this, [this] { ApplyRunningLock(false); });
    // It edits items of the drive it was opened on.
    if (view)
        connect(view, &CDriveView::LettingGoOfDrive, this, [this] {
            Detach();
            hide();
        });
}

CDlgPosTableItem::~CDlgPosTableItem() = default;

QLineEdit* CDlgPosTableItem::AddEdit(const char* name)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(kMaxChars);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_invalid.insert(edit, false);
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { CheckField(edit); });
    return edit;
}

void CDlgPosTableItem::BuildForm()
{
    auto* main = new QVBoxLayout(this);
    m_itemBox = new QGroupBox(tr("Item No. : %1").arg(0, 4, 10, QLatin1Char('0')), this);
    m_itemBox->setObjectName(QStringLiteral("groupItemNo"));
    auto* form = new QGridLayout(m_itemBox);
    main->addWidget(m_itemBox);

    m_command = new QComboBox(this);
    m_command->setObjectName(QStringLiteral("comboCommand"));
    for (int c = 0; c < kPosCommandCount; ++c)
        m_command->addItem(CommandText(c));
    form->addWidget(m_command, 0, 0, 1, 4);

    // Motion.
    m_position = AddEdit("editPosition");
    m_lowSpeed = AddEdit("editLowSpeed");
    m_highSpeed = AddEdit("editHighSpeed");
    m_accel = AddEdit("editAccel");
    m_decel = AddEdit("editDecel");
    m_wait = AddEdit("editWait");
    const std::pair<QString, QLineEdit*> motion[] = {
        {tr("Position"), m_position}, {tr("Low Speed"), m_lowSpeed}, {tr("High Speed"), m_highSpeed},
        {tr("Accel Time"), m_accel},  {tr("Decel Time"), m_decel},   {tr("Waiting Time after command"), m_wait}};
    int row = 1;
    for (const auto& [text, edit] : motion) {
        form->addWidget(Label(this, text), row, 0);
        form->addWidget(edit, row, 1);
        ++row;
    }
    m_checkInpos = new QCheckBox(tr("Check Inposition"), this);
    m_checkInpos->setObjectName(QStringLiteral("checkInpos"));
    m_continuous = new QCheckBox(tr("Enable Continuous Action"), this);
    m_continuous->setObjectName(QStringLiteral("checkContinuous"));
    form->addWidget(m_checkInpos, row, 0, 1, 2);
    form->addWidget(m_continuous, row + 1, 0, 1, 2);

    // Jumps and loops.
    auto* jumps = new QGroupBox(this);
    auto* jl = new QGridLayout(jumps);
    m_jump = AddEdit("editJump");
    jl->addWidget(Label(jumps, tr("JP Table No.")), 0, 0);
    jl->addWidget(m_jump, 0, 1);
    for (int i = 0; i < 3; ++i) {
        m_jptCheck[i] = new QCheckBox(tr("JPT %1").arg(i), jumps);
        m_jptCheck[i]->setObjectName(QStringLiteral("checkJpt%1").arg(i));
        m_jpt[i] = AddEdit(QStringLiteral("editJpt%1").arg(i).toLatin1().constData());
        jl->addWidget(m_jptCheck[i], 1 + i, 0);
        jl->addWidget(m_jpt[i], 1 + i, 1);
        connect(m_jptCheck[i], &QCheckBox::toggled, this, [this, i] { ApplyCheck(m_jptCheck[i], {m_jpt[i]}); });
    }
    m_countingLoop = new QCheckBox(tr("Counting Loop"), jumps);
    m_countingLoop->setObjectName(QStringLiteral("checkCountingLoop"));
    m_loopCount = AddEdit("editLoopCount");
    m_loopJump = AddEdit("editLoopJump");
    jl->addWidget(m_countingLoop, 4, 0, 1, 2);
    jl->addWidget(Label(jumps, tr("Loop Count")), 5, 0);
    jl->addWidget(m_loopCount, 5, 1);
    jl->addWidget(Label(jumps, tr("JP Table No. at the end of loop")), 6, 0);
    jl->addWidget(m_loopJump, 6, 1);
    m_clearLoop = new QCheckBox(tr("Clear Loop Count"), jumps);
    m_clearLoop->setObjectName(QStringLiteral("checkClearLoop"));
    m_loopClear = AddEdit("editLoopClear");
    jl->addWidget(m_clearLoop, 7, 0, 1, 2);
    jl->addWidget(Label(jumps, tr("JP Table No.")), 8, 0);
    jl->addWidget(m_loopClear, 8, 1);
    form->addWidget(jumps, 1, 2, 8, 2);
    connect(m_countingLoop, &QCheckBox::toggled, this, [this] { ApplyCheck(m_countingLoop, {m_loopCount, m_loopJump}); });
    connect(m_clearLoop, &QCheckBox::toggled, this, [this] { ApplyCheck(m_clearLoop, {m_loopClear}); });

    // Position table outputs.
    auto* pt = new QGroupBox(this);
    auto* pl = new QGridLayout(pt);
    m_ptOutput = new QCheckBox(tr("PT Output Set"), pt);
    m_ptOutput->setObjectName(QStringLiteral("checkPtOutput"));
    m_startSign = new QRadioButton(tr("Start Sign"), pt);
    m_startSign->setObjectName(QStringLiteral("radioStartSign"));
    m_endSign = new QRadioButton(tr("End Sign"), pt);
    m_endSign->setObjectName(QStringLiteral("radioEndSign"));
    m_passSign = new QRadioButton(tr("Pass Sign"), pt);
    m_passSign->setObjectName(QStringLiteral("radioPassSign"));
    pl->addWidget(m_ptOutput, 0, 0, 1, 2);
    pl->addWidget(m_startSign, 1, 0);
    pl->addWidget(m_endSign, 2, 0);
    pl->addWidget(m_passSign, 3, 0);
    auto* outputs = new QGroupBox(tr("OUTPUT"), pt);
    auto* ol = new QVBoxLayout(outputs);
    for (int i = 0; i < 4; ++i) {
        m_pt[i] = new QCheckBox(tr("PT %1").arg(i), outputs);
        m_pt[i]->setObjectName(QStringLiteral("checkPt%1").arg(i));
        ol->addWidget(m_pt[i]);
    }
    pl->addWidget(outputs, 1, 1, 3, 1);
    m_triggerPosLabel = Label(pt, tr("Trigger Position"), "labelTriggerPos");
    m_triggerPos = AddEdit("editTriggerPos");
    m_triggerTimeLabel = Label(pt, tr("Trigger Time"), "labelTriggerTime");
    m_triggerTime = AddEdit("editTriggerTime");
    m_triggerTimeUnit = Label(pt, tr("[msec]"));
    pl->addWidget(m_triggerPosLabel, 4, 0);
    pl->addWidget(m_triggerPos, 4, 1);
    pl->addWidget(m_triggerTimeLabel, 5, 0);
    pl->addWidget(m_triggerTime, 5, 1);
    pl->addWidget(m_triggerTimeUnit, 5, 2);
    form->addWidget(pt, 9, 0, 1, 2);
    connect(m_ptOutput, &QCheckBox::toggled, this, &CDlgPosTableItem::ApplyPtOutput);
    for (QRadioButton* r : {m_startSign, m_endSign, m_passSign})
        connect(r, &QRadioButton::toggled, this, &CDlgPosTableItem::ApplySign);

    // Push motion.
    m_pushBox = new QGroupBox(tr("Push Motion"), this);
    m_pushBox->setObjectName(QStringLiteral("groupPush"));
    auto* ul = new QGridLayout(m_pushBox);
    m_pushRatio = AddEdit("editPushRatio");
    m_pushSpeed = AddEdit("editPushSpeed");
    m_pushPosition = AddEdit("editPushPosition");
    const std::tuple<QString, QLineEdit*, QString> push[] = {{tr("Push Ratio"), m_pushRatio, tr("[%]")},
                                                             {tr("Push Speed"), m_pushSpeed, tr("[pps]")},
                                                             {tr("Push Position"), m_pushPosition, tr("[pulse]")}};
    m_pushWidgets << m_pushBox;
    row = 0;
    for (const auto& [text, edit, unit] : push) {
        QLabel* label = Label(m_pushBox, text);
        QLabel* unitLabel = Label(m_pushBox, unit);
        ul->addWidget(label, row, 0);
        ul->addWidget(edit, row, 1);
        ul->addWidget(unitLabel, row, 2);
        m_pushWidgets << label << edit << unitLabel;
        ++row;
    }
    m_nonStop = new QCheckBox(tr("Non-Stop Mode"), m_pushBox);
    m_nonStop->setObjectName(QStringLiteral("checkNonStop"));
    m_pushWidgets << m_nonStop;
    m_pulseCount = AddEdit("editPulseCount");
    QLabel* pulseLabel = Label(m_pushBox, tr("Pulse Count"));
    QLabel* pulseUnit = Label(m_pushBox, tr("[pulse]"));
    m_pulseWidgets << pulseLabel << m_pulseCount << pulseUnit;
    ul->addWidget(m_nonStop, row, 0, 1, 3);
    ul->addWidget(pulseLabel, row + 1, 0);
    ul->addWidget(m_pulseCount, row + 1, 1);
    ul->addWidget(pulseUnit, row + 1, 2);
    form->addWidget(m_pushBox, 9, 2, 1, 2);
    connect(m_nonStop, &QCheckBox::toggled, this, &CDlgPosTableItem::ApplyNonStop);

    // Buttons.
    auto* buttons = new QHBoxLayout;
    m_begin = new QPushButton(tr("Begin"), this);
    m_begin->setObjectName(QStringLiteral("btnBegin"));
    m_prev = new QToolButton(this);
    m_prev->setObjectName(QStringLiteral("btnPrevItem"));
    m_prev->setArrowType(Qt::LeftArrow);
    m_next = new QToolButton(this);
    m_next->setObjectName(QStringLiteral("btnNextItem"));
    m_next->setArrowType(Qt::RightArrow);
    m_end = new QPushButton(tr("End"), this);
    m_end->setObjectName(QStringLiteral("btnEnd"));
    m_save = new QPushButton(tr("Save"), this);
    m_save->setObjectName(QStringLiteral("btnSave"));
    m_close = new QPushButton(tr("Close"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    // Enter is the dialog's own OK (hide); no button may take it, least of
    // all "Begin", which would move to item 0 and drop what was typed.
    for (QPushButton* b : {m_begin, m_end, m_save, m_close}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_begin, m_prev, m_next, m_end})
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    main->addLayout(buttons);

    connect(m_command, &QComboBox::currentIndexChanged, this, [this] { ApplyCommand(); });
    connect(m_save, &QPushButton::clicked, this, &CDlgPosTableItem::OnSave);
    connect(m_close, &QPushButton::clicked, this, &CDlgPosTableItem::Close);
    connect(m_begin, &QPushButton::clicked, this, [this] { Navigate(0); });
    connect(m_end, &QPushButton::clicked, this, [this] { Navigate(Count() == 0 ? 0 : Count() - 1); });
    connect(m_prev, &QToolButton::clicked, this, [this] { Navigate(m_item == 0 ? 0 : m_item - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] {
        Navigate(m_item + 1 < Count() ? m_item + 1 : (Count() == 0 ? 0 : Count() - 1));
    });

    // Until an item says otherwise.
    for (QWidget* w : std::initializer_list<QWidget*>{m_jpt[0], m_jpt[1], m_jpt[2], m_loopCount, m_loopJump,
                                                      m_loopClear, m_startSign, m_endSign, m_passSign, m_pt[0],
                                                      m_pt[1], m_pt[2], m_pt[3], m_triggerPosLabel, m_triggerPos,
                                                      m_triggerTimeLabel, m_triggerTime, m_triggerTimeUnit})
        w->setEnabled(false);
    for (QWidget* w : std::as_const(m_pushWidgets))
        w->setEnabled(false);
    for (QWidget* w : std::as_const(m_pulseWidgets))
        w->setEnabled(false);
    ApplyRunningLock(true);
}

bool CDlgPosTableItem::IsServo() const
{
    return Drive() && IsServoType(Drive()->GetModelCode());
}

std::uint32_t CDlgPosTableItem::Count() const
{
    return Drive() ? Drive()->GetPosTableCount() : 0;
}

CBoardInterface* CDlgPosTableItem::Drive() const
{
    return m_attached && m_view ? m_view->Drive() : nullptr;
}

void CDlgPosTableItem::Load(std::uint32_t item, const PosTableItem& record)
{
    m_attached = m_view && m_view->Drive();
    m_item = item;
    m_record = record;
    Refresh();
}

void CDlgPosTableItem::Detach()
{
    m_lockTimer.stop();
    m_attached = false;
}

void CDlgPosTableItem::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Refresh();
}

void CDlgPosTableItem::Refresh()
{
    m_lockTimer.stop();
    m_itemBox->setTitle(tr("Item No. : %1").arg(m_item, 4, 10, QLatin1Char('0')));
    const std::uint32_t count = Count();
    const PosTableItem& r = m_record;
    const bool model35 = Drive() && Drive()->GetModelCode() == modelcode::ServoVimaQAllAbs;
    if (r.IsEmpty()) {
        m_command->setCurrentIndex(-1);
        for (QLineEdit* e : {m_position, m_lowSpeed, m_highSpeed, m_accel, m_decel, m_wait, m_loopClear, m_jump,
                             m_jpt[0], m_jpt[1], m_jpt[2], m_loopCount, m_loopJump, m_triggerPos, m_triggerTime,
                             m_pushRatio, m_pushSpeed, m_pushPosition, m_pulseCount})
            e->clear();
        for (QCheckBox* c : {m_continuous, m_checkInpos, m_clearLoop, m_jptCheck[0], m_jptCheck[1], m_jptCheck[2],
                             m_countingLoop, m_ptOutput, m_pt[0], m_pt[1], m_pt[2], m_pt[3]})
            c->setChecked(false);
        m_startSign->setChecked(true);
        const bool blocked = m_nonStop->blockSignals(true);
        m_nonStop->setChecked(false);
        m_nonStop->blockSignals(blocked);
        ApplyCheck(m_clearLoop, {m_loopClear});
        for (int i = 0; i < 3; ++i)
            ApplyCheck(m_jptCheck[i], {m_jpt[i]});
        ApplyCheck(m_countingLoop, {m_loopCount, m_loopJump});
        ApplyPtOutput();
    } else {
        m_position->setText(QString::number(r.position));
        m_lowSpeed->setText(QString::number(static_cast<std::int32_t>(r.lowSpeed)));
        m_highSpeed->setText(QString::number(static_cast<std::int32_t>(r.highSpeed)));
        m_accel->setText(QString::number(r.accelTime));
        m_decel->setText(QString::number(r.decelTime));
        m_continuous->setChecked(r.continuous > 0);
        m_checkInpos->setVisible(IsServo());
        if (IsServo())
            m_checkInpos->setChecked(r.checkInpos > 0);
        else
            m_record.checkInpos = 0;
        m_wait->setText(QString::number(r.waitTime));
        const bool clears = r.loopClearItem < count;
        m_loopClear->setText(clears ? QString::number(r.loopClearItem) : QString());
        m_clearLoop->setChecked(clears);
        m_jump->setText(IsValidJumpTarget(r.jumpTarget, count) ? QString::number(r.jumpTarget) : QString());
        const std::uint16_t jpts[3] = {r.jpt0, r.jpt1, r.jpt2};
        for (int i = 0; i < 3; ++i) {
            const bool valid = IsValidJumpTarget(jpts[i], count);
            m_jpt[i]->setText(valid ? QString::number(jpts[i]) : QString());
            m_jptCheck[i]->setChecked(valid);
        }
        m_loopCount->setText(QString::number(r.loopCount));
        m_countingLoop->setChecked(r.loopCount != 0);
        m_loopJump->setText(IsValidJumpTarget(r.loopJumpTarget, count) ? QString::number(r.loopJumpTarget)
                                                                         : QString());
        ApplyCheck(m_clearLoop, {m_loopClear});
        for (int i = 0; i < 3; ++i)
            ApplyCheck(m_jptCheck[i], {m_jpt[i]});
        ApplyCheck(m_countingLoop, {m_loopCount, m_loopJump});

        m_pt[3]->setVisible(model35);
        const std::uint16_t bits = model35 ? 15 : 7;
        const std::uint16_t sign = r.ptSet & (model35 ? 0x30 : 0x18);
        const std::uint16_t end = model35 ? 0x10 : 0x08;
        const std::uint16_t pass = model35 ? 0x20 : 0x10;
        // Nothing of the item shown before may stay: an item without outputs
        // starts from "Start Sign" with none ticked.
        m_startSign->setChecked(true);
        for (QCheckBox* c : m_pt)
            c->setChecked(false);
        m_ptOutput->setChecked((r.ptSet & bits) != 0);
        if ((r.ptSet & bits) != 0) {
            if (sign == end)
                m_endSign->setChecked(true);
            else if (sign == pass)
                m_passSign->setChecked(true);
            for (int i = 0; i < (model35 ? 4 : 3); ++i)
                m_pt[i]->setChecked((r.ptSet & (1u << i)) != 0);
        }
        ApplyPtOutput();
        m_triggerPos->setText(QString::number(r.triggerPos));
        m_triggerTime->setText(QString::number(r.triggerTime));
        const bool ratioShown = r.pushRatio >= kMinPushRatio && r.pushRatio <= kMaxPushRatio;
        m_pushRatio->setText(ratioShown ? QString::number(r.pushRatio) : QString());
        m_pushSpeed->setText(QString::number(static_cast<std::int32_t>(r.pushSpeed)));
        m_pushPosition->setText(QString::number(r.pushPosition));
        m_nonStop->setChecked(r.pushMode != 0);
        m_pulseCount->setText(r.pushMode != 0 ? QString::number(r.pushMode) : QString());
        ApplyNonStop();
        if (m_command->currentIndex() == r.command)
            ApplyCommand();
        else
            m_command->setCurrentIndex(r.command);
    }
    // The flags describe what is shown, also where a text did not change.
    for (auto it = m_invalid.keyBegin(); it != m_invalid.keyEnd(); ++it)
        CheckField(const_cast<QLineEdit*>(*it));
    ApplyRunningLock(true);
    if (Drive())
        m_lockTimer.start();
}

void CDlgPosTableItem::ApplyCommand()
{
    const int command = m_command->currentIndex();
    if (command < 0)
        return;
    const XCommandFields& f = CommandFields(static_cast<std::uint16_t>(command));
    m_position->setEnabled(f.position);
    m_lowSpeed->setEnabled(f.lowSpeed);
    m_highSpeed->setEnabled(f.highSpeed);
    m_accel->setEnabled(f.accel);
    m_decel->setEnabled(f.decel);
    m_continuous->setEnabled(f.continuous);
    m_checkInpos->setEnabled(f.checkInpos && IsServo());
    for (QWidget* w : std::as_const(m_pushWidgets))
        w->setEnabled(f.push);
    if (f.push)
        ApplyNonStop();
    else
        for (QWidget* w : std::as_const(m_pulseWidgets))
            w->setEnabled(false);
    if (command == kMoveOriginCommand && Drive()) {
        // Origin search runs at the drive's own origin parameters: shown, not edited.
        m_lowSpeed->setText(QString::number(Drive()->GetParameter(param::OrgSearchSpeed)));
        m_highSpeed->setText(QString::number(Drive()->GetParameter(param::OrgSpeed)));
        m_accel->setText(QString::number(Drive()->GetParameter(param::OrgAccDecTime)));
        m_decel->setText(QString::number(Drive()->GetParameter(param::OrgAccDecTime)));
    } else if (command == kClearPositionCommand) {
        m_position->setText(QStringLiteral("0"));
    }
}

void CDlgPosTableItem::ApplyCheck(QCheckBox* check, std::initializer_list<QWidget*> widgets)
{
    for (QWidget* w : widgets) {
        w->setEnabled(check->isChecked());
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && check->isChecked())
            CheckField(edit);
    }
}

void CDlgPosTableItem::ApplyPtOutput()
{
    const bool on = m_ptOutput->isChecked();
    if (on && !m_startSign->isChecked() && !m_endSign->isChecked() && !m_passSign->isChecked())
        m_startSign->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{m_startSign, m_endSign, m_passSign, m_pt[0], m_pt[1], m_pt[2],
                                                      m_pt[3]})
        w->setEnabled(on);
    ApplySign();
}

void CDlgPosTableItem::ApplySign()
{
    const bool trigger = m_ptOutput->isChecked() && m_passSign->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{m_triggerPosLabel, m_triggerTimeLabel, m_triggerPos,
                                                      m_triggerTime, m_triggerTimeUnit})
        w->setEnabled(trigger);
}

void CDlgPosTableItem::ApplyNonStop()
{
    const bool on = m_nonStop->isChecked() && m_nonStop->isEnabled();
    for (QWidget* w : std::as_const(m_pulseWidgets))
        w->setEnabled(on);
}

bool CDlgPosTableItem::FieldInvalid(const QLineEdit* edit) const
{
    const std::optional<std::int64_t> value = NumberOf(edit);
    const bool empty = edit->text().isEmpty();
    const std::uint32_t count = Count();
    if (edit == m_position || edit == m_triggerPos || edit == m_triggerTime || edit == m_pushPosition)
        return !value || !Fits32(*value);
    if (edit == m_lowSpeed || edit == m_highSpeed) {
        if (!value || !Fits32(*value))
            return true;
        if (!Drive())
            return false;
        const auto v = static_cast<std::int32_t>(*value);
        return edit == m_lowSpeed ? !Drive()->CheckLowSpeed(v) : !Drive()->CheckHighSpeed(v);
    }
    if (edit == m_accel || edit == m_decel) {
        const auto v = static_cast<std::uint16_t>(UnsignedOf(edit));
        if (!Drive())
            return false;
        return edit == m_accel ? !Drive()->CheckAccelTime(v) : !Drive()->CheckDecelTime(v);
    }
    if (edit == m_wait)
        return !value || *value < 0 || *value > kMaxWaitMs;
    if (edit == m_jump || edit == m_jpt[0] || edit == m_jpt[1] || edit == m_jpt[2] || edit == m_loopJump)
        return !empty && !(value && *value >= 0 && *value <= 0xFFFF && IsValidJumpTarget(std::uint32_t(*value), count));
    if (edit == m_loopClear)
        return !empty && !(value && *value >= 0 && *value < count);
    if (edit == m_loopCount)
        return static_cast<std::uint16_t>(UnsignedOf(edit)) > kMaxLoopCount;
    if (edit == m_pushRatio)
        return !value || *value < kMinPushRatio || *value > kMaxPushRatio;
    if (edit == m_pushSpeed)
        return !value || *value <= 0 || *value > kMaxPushSpeed;
    if (edit == m_pulseCount)
        return !value || *value <= 0 || *value > kMaxPulseCount;
    return false;
}

void CDlgPosTableItem::CheckField(QLineEdit* edit)
{
    SetInvalid(edit, FieldInvalid(edit));
}

void CDlgPosTableItem::SetInvalid(QLineEdit* edit, bool invalid)
{
    m_invalid.insert(edit, invalid);
    QPalette pal = edit->palette();
    const QColor base = invalid ? QColor::fromRgb(CValueEdit::kInvalidColour) : palette().color(QPalette::Base);
    // The light red shows only while the field can be edited.
    pal.setColor(QPalette::Active, QPalette::Base, base);
    pal.setColor(QPalette::Inactive, QPalette::Base, base);
    edit->setPalette(pal);
}

void CDlgPosTableItem::Refuse(QWidget* focus)
{
    TellUser(this, QMessageBox::Warning, tr("Error"), tr("Data value which you want to write is out of range."));
    focus->setFocus(Qt::OtherFocusReason);
}

void CDlgPosTableItem::OnSave()
{
    CBoardInterface* drive = Drive();
    if (!drive)
        return;
    if (m_command->currentIndex() < 0)
        return Refuse(m_command);
    for (QLineEdit* e : {m_position, m_lowSpeed, m_highSpeed, m_accel, m_decel})
        if (IsInvalid(e) && e->isEnabled())
            return Refuse(e);
    if (IsInvalid(m_wait))
        return Refuse(m_wait);
    if (m_clearLoop->isChecked() && IsInvalid(m_loopClear))
        return Refuse(m_loopClear);
    if (IsInvalid(m_jump))
        return Refuse(m_jump);
    for (int i = 0; i < 3; ++i)
        if (m_jptCheck[i]->isChecked() && IsInvalid(m_jpt[i]))
            return Refuse(m_jpt[i]);
    if (m_countingLoop->isChecked()) {
        if (IsInvalid(m_loopCount))
            return Refuse(m_loopCount);
        if (IsInvalid(m_loopJump))
            return Refuse(m_loopJump);
    }
    if (m_ptOutput->isChecked() && m_passSign->isChecked()) {
        if (IsInvalid(m_triggerPos))
            return Refuse(m_triggerPos);
        if (IsInvalid(m_triggerTime))
            return Refuse(m_triggerTime);
    }
    for (QLineEdit* e : {m_pushRatio, m_pushSpeed, m_pushPosition, m_pulseCount})
        if (IsInvalid(e) && e->isEnabled())
            return Refuse(e);

    const std::uint32_t count = Count();
    auto target = [count](const QLineEdit* edit) -> std::uint16_t {
        const auto value = NumberOf(edit);
        if (!value || *value < 0 || *value > 0xFFFF || !IsValidJumpTarget(std::uint32_t(*value), count))
            return PosTableItem::kNoTarget;
        return static_cast<std::uint16_t>(*value);
    };
    PosTableItem& r = m_record;
    r.command = static_cast<std::uint16_t>(m_command->currentIndex());
    r.position = Prefix(m_position);
    r.lowSpeed = static_cast<std::uint32_t>(Prefix(m_lowSpeed));
    r.highSpeed = static_cast<std::uint32_t>(Prefix(m_highSpeed));
    r.accelTime = static_cast<std::uint16_t>(UnsignedOf(m_accel));
    r.decelTime = static_cast<std::uint16_t>(UnsignedOf(m_decel));
    r.waitTime = static_cast<std::uint16_t>(UnsignedOf(m_wait));
    r.continuous = m_continuous->isChecked() ? 1 : 0;
    r.checkInpos = IsServo() && m_checkInpos->isChecked() ? 1 : 0;
    r.loopClearItem = PosTableItem::kNoTarget;
    if (m_clearLoop->isChecked() && !m_loopClear->text().isEmpty()) {
        const auto value = NumberOf(m_loopClear);
        if (value && *value >= 0 && *value < count)
            r.loopClearItem = static_cast<std::uint16_t>(*value);
    }
    r.jumpTarget = target(m_jump);
    std::uint16_t* jpts[3] = {&r.jpt0, &r.jpt1, &r.jpt2};
    for (int i = 0; i < 3; ++i)
        *jpts[i] = m_jptCheck[i]->isChecked() ? target(m_jpt[i]) : PosTableItem::kNoTarget;
    r.loopCount = 0;
    r.loopJumpTarget = PosTableItem::kNoTarget;
    if (m_countingLoop->isChecked() && !m_loopCount->text().isEmpty()) {
        r.loopCount = static_cast<std::uint16_t>(UnsignedOf(m_loopCount));
        if (r.loopCount != 0)
            r.loopJumpTarget = target(m_loopJump);
    }
    r.ptSet = 0;
    if (m_ptOutput->isChecked()) {
        const bool model35 = drive->GetModelCode() == modelcode::ServoVimaQAllAbs;
        if (m_endSign->isChecked())
            r.ptSet = model35 ? 0x10 : 0x08;
        else if (m_passSign->isChecked())
            r.ptSet = model35 ? 0x20 : 0x10;
        for (int i = 0; i < (model35 ? 4 : 3); ++i)
            if (m_pt[i]->isChecked())
                r.ptSet |= static_cast<std::uint16_t>(1u << i);
        r.triggerPos = Prefix(m_triggerPos);
        r.triggerTime = static_cast<std::uint16_t>(Prefix(m_triggerTime));
    }
    r.pushRatio = static_cast<std::uint16_t>(Prefix(m_pushRatio));
    r.pushSpeed = static_cast<std::uint32_t>(Prefix(m_pushSpeed));
    r.pushPosition = Prefix(m_pushPosition);
    r.pushMode = m_nonStop->isChecked() ? static_cast<std::uint16_t>(Prefix(m_pulseCount)) : 0;

    const bool written = drive->PosTableWriteItem(m_item, r, true);
    if (written && m_written)
        m_written(m_item);
    if (!written) {
        TellUser(this, QMessageBox::Warning, tr("Error"), tr("A error is occured while writing position table data."));
    }
}

void CDlgPosTableItem::Navigate(std::uint32_t item)
{
    if (!Drive() || !m_navigator)
        return;
    m_navigator(MakePortSlave(m_view->PortNo(), Drive()->GetSlaveNo()), item);
}

void CDlgPosTableItem::ApplyRunningLock(bool force)
{
    const bool enable = Drive() && !Drive()->IsTableRunning();
    if (!force && enable == m_navEnabled)
        return;
    m_navEnabled = enable;
    for (QWidget* w : std::initializer_list<QWidget*>{m_begin, m_prev, m_next, m_end, m_save})
        w->setEnabled(enable);
}

void CDlgPosTableItem::Close()
{
    m_lockTimer.stop();
    hide();
}

void CDlgPosTableItem::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && mods == Qt::NoModifier) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgPosTableItem::reject()
{
    Close();
}

void CDlgPosTableItem::accept()
{
    Close();
}

} // namespace tavo
