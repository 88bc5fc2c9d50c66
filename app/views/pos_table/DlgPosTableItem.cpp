/*
 * Edits one position-table item of the drive shown by a CDriveView. Load takes the item number and
 * record and marks the dialog attached; Refresh copies the record into the widgets. The Apply*
 * methods enable widget groups from the command and the check boxes, and CheckField keeps a
 * per-field invalid flag shown as a red base colour. OnSave refuses the first invalid field it
 * checks, or builds the record from the widgets and writes it through the drive, calling m_written
 * on success. A repeating timer re-runs ApplyRunningLock so that navigation and Save are disabled
 * while the drive's table runs; once the view lets go of its drive, Drive() stays null until the
 * next Load.
 */
#include "app/views/pos_table/DlgPosTableItem.h"

#include "app/kit/DriveView.h"

#include "app/kit/WindowKind.h"
#include "app/views/pos_table/PosTableFields.h"
#include "app/widgets/ModalRuns.h"
#include "app/widgets/NumberText.h"
#include "app/widgets/ValueEdit.h"
#include "models/BoardInterface.h"
#include "protocol/DriveNumbers.h"
#include "ui_DlgPosTableItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <limits>

namespace tavo {

namespace {

// Upper limit of the wait field; FieldInvalid accepts 0 up to this value inclusive.
constexpr std::uint32_t kMaxWaitMs = 60000;
constexpr std::uint32_t kMaxLoopCount = 100;
// Push ratio range, both ends inclusive: 20 and 90 are valid and 19 is not. Refresh also leaves
// the ratio blank outside it.
constexpr std::int64_t kMinPushRatio = 20;
constexpr std::int64_t kMaxPushRatio = 90;
constexpr std::int64_t kMaxPushSpeed = 100000;
constexpr std::int64_t kMaxPulseCount = 10000;

// Shared parse of a field, capped at kMaxChars; callers treat an empty result as an unparsable
// text.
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
    // Any sign, space or point makes the whole value 0, so "-5" and "1.5" both read as 0.
    for (QChar c : text)
        if (!c.isDigit())
            return 0;
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    // Values above 4294967295 give 0 rather than wrapping.
    return ok && value <= std::numeric_limits<std::uint32_t>::max() ? static_cast<std::uint32_t>(value) : 0;
}

// Parsed value cut to 32 bits, or 0 when the text does not parse; OnSave uses it only after the
// field rules have been checked.
std::int32_t Prefix(const QLineEdit* edit)
{
    const auto value = NumberOf(edit);
    return value ? static_cast<std::int32_t>(*value) : 0;
}

// True only inside the int32 range: 2147483647 fits, 2147483648 does not.
bool Fits32(std::int64_t v)
{
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

} // namespace

// The dialog is non-modal and keeps the view pointer so that Drive() can follow whatever the view
// holds.
CDlgPosTableItem::CDlgPosTableItem(CDriveView* view)
    : QDialog(view),
      m_view(view),
      ui(std::make_unique<Ui_CDlgPosTableItem>())
{
    setObjectName(QStringLiteral("CDlgPosTableItem"));
    setModal(false);
    BuildForm();
    m_lockTimer.setInterval(kRunningLockMs);
    connect(&m_lockTimer, &QTimer::timeout, this, [this] { ApplyRunningLock(false); });
    // It edits items of the drive it was opened on.
    if (view)
        connect(view, &CDriveView::LettingGoOfDrive, this, [this] {
            // Detaching first makes Drive() null, so Save and navigation can no longer reach the
            // released drive.
            Detach();
            hide();
        });
}

CDlgPosTableItem::~CDlgPosTableItem() = default;

void CDlgPosTableItem::BuildForm()
{
    ui->setupUi(this);
    // Item numbers are zero-padded to four digits, e.g. item 7 shows "0007".
    ui->groupItemNo->setTitle(tr("Item No. : %1").arg(0, 4, 10, QLatin1Char('0')));
    for (int c = 0; c < kPosCommandCount; ++c)
        ui->comboCommand->addItem(CommandText(c));
    // The arrays alias the form's widgets so loops can index the three jump points and the output
    // boxes.
    m_jptCheck[0] = ui->checkJpt0;
    m_jptCheck[1] = ui->checkJpt1;
    m_jptCheck[2] = ui->checkJpt2;
    m_jpt[0] = ui->editJpt0;
    m_jpt[1] = ui->editJpt1;
    m_jpt[2] = ui->editJpt2;
    m_pt[0] = ui->checkPt0;
    m_pt[1] = ui->checkPt1;
    m_pt[2] = ui->checkPt2;
    m_pt[3] = ui->checkPt3;
    m_pushWidgets = {ui->groupPush,        ui->labelPushRatio,   ui->editPushRatio, ui->unitPushRatio,
                     ui->labelPushSpeed,   ui->editPushSpeed,    ui->unitPushSpeed, ui->labelPushPosition,
                     ui->editPushPosition, ui->unitPushPosition, ui->checkNonStop};
    m_pulseWidgets = {ui->labelPulseCount, ui->editPulseCount, ui->unitPulseCount};

    // Every value is checked while it is typed.
    for (QLineEdit* edit : {ui->editPosition, ui->editLowSpeed, ui->editHighSpeed, ui->editAccel, ui->editDecel,
                            ui->editWait, ui->editJump, ui->editJpt0, ui->editJpt1, ui->editJpt2, ui->editLoopCount,
                            ui->editLoopJump, ui->editLoopClear, ui->editTriggerPos, ui->editTriggerTime,
                            ui->editPushRatio, ui->editPushSpeed, ui->editPushPosition, ui->editPulseCount}) {
        // Every checked edit gets an entry in m_invalid here; Refresh later re-checks exactly
        // these keys.
        edit->setMaxLength(kMaxChars);
        m_invalid.insert(edit, false);
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { CheckField(edit); });
    }
    for (int i = 0; i < 3; ++i)
        connect(m_jptCheck[i], &QCheckBox::toggled, this, [this, i] { ApplyCheck(m_jptCheck[i], {m_jpt[i]}); });
    connect(ui->checkCountingLoop, &QCheckBox::toggled, this, [this] {
        ApplyCheck(ui->checkCountingLoop, {ui->editLoopCount, ui->editLoopJump});
    });
    connect(ui->checkClearLoop, &QCheckBox::toggled, this,
            [this] { ApplyCheck(ui->checkClearLoop, {ui->editLoopClear}); });
    connect(ui->checkPtOutput, &QCheckBox::toggled, this, &CDlgPosTableItem::ApplyPtOutput);
    for (QRadioButton* r : {ui->radioStartSign, ui->radioEndSign, ui->radioPassSign})
        connect(r, &QRadioButton::toggled, this, &CDlgPosTableItem::ApplySign);
    connect(ui->checkNonStop, &QCheckBox::toggled, this, &CDlgPosTableItem::ApplyNonStop);

    // Changing the command re-applies which fields that command uses.
    connect(ui->comboCommand, &QComboBox::currentIndexChanged, this, [this] { ApplyCommand(); });
    connect(ui->btnSave, &QPushButton::clicked, this, &CDlgPosTableItem::OnSave);
    connect(ui->btnClose, &QPushButton::clicked, this, &CDlgPosTableItem::Close);
    connect(ui->btnBegin, &QPushButton::clicked, this, [this] { Navigate(0); });
    // With no items End goes to item 0, otherwise to the last one.
    connect(ui->btnEnd, &QPushButton::clicked, this, [this] { Navigate(Count() == 0 ? 0 : Count() - 1); });
    connect(ui->btnPrevItem, &QToolButton::clicked, this, [this] { Navigate(m_item == 0 ? 0 : m_item - 1); });
    // Next stops at the last item, so with 10 items, item 9 stays at 9.
    connect(ui->btnNextItem, &QToolButton::clicked, this,
            [this] { Navigate(m_item + 1 < Count() ? m_item + 1 : (Count() == 0 ? 0 : Count() - 1)); });

    // Until an item says otherwise.
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_jpt[0], m_jpt[1], m_jpt[2], ui->editLoopCount, ui->editLoopJump, ui->editLoopClear, ui->radioStartSign,
             ui->radioEndSign, ui->radioPassSign, m_pt[0], m_pt[1], m_pt[2], m_pt[3], ui->labelTriggerPos,
             ui->editTriggerPos, ui->labelTriggerTime, ui->editTriggerTime, ui->unitTriggerTime})
        w->setEnabled(false);
    // Push and pulse fields start disabled until a command that uses them is chosen.
    for (QWidget* w : std::as_const(m_pushWidgets))
        w->setEnabled(false);
    for (QWidget* w : std::as_const(m_pulseWidgets))
        w->setEnabled(false);
    // Forced so the buttons take their state even though m_navEnabled has not changed; with no
    // drive they start disabled.
    ApplyRunningLock(true);
}

bool CDlgPosTableItem::IsServo() const
{
    // False whenever no drive is attached.
    return Drive() && IsServoType(Drive()->GetModelCode());
}

std::uint32_t CDlgPosTableItem::Count() const
{
    return Drive() ? Drive()->GetPosTableCount() : 0;
}

CBoardInterface* CDlgPosTableItem::Drive() const
{
    // Null after Detach even if the view still holds a drive.
    return m_attached && m_view ? m_view->Drive() : nullptr;
}

void CDlgPosTableItem::Load(std::uint32_t item, const PosTableItem& record)
{
    // Attaches only if the view has a drive at this moment.
    m_attached = m_view && m_view->Drive();
    m_item = item;
    m_record = record;
    Refresh();
}

void CDlgPosTableItem::Detach()
{
    // Stopping the timer keeps ApplyRunningLock from running on the detached state.
    m_lockTimer.stop();
    m_attached = false;
}

void CDlgPosTableItem::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each show redraws the record, so fields edited but not saved are discarded.
    Refresh();
}

void CDlgPosTableItem::Refresh()
{
    // The timer is stopped while widgets are rewritten and restarted at the end only when a drive
    // is attached.
    m_lockTimer.stop();
    ui->groupItemNo->setTitle(tr("Item No. : %1").arg(m_item, 4, 10, QLatin1Char('0')));
    const std::uint32_t count = Count();
    const PosTableItem& r = m_record;
    // This model uses a four-output layout of ptSet; all others use three outputs.
    const bool model35 = Drive() && Drive()->GetModelCode() == modelcode::ServoVimaQAllAbs;
    if (r.IsEmpty()) {
        // Index -1 shows no command; ApplyCommand returns early on it.
        ui->comboCommand->setCurrentIndex(-1);
        for (QLineEdit* e : {ui->editPosition, ui->editLowSpeed, ui->editHighSpeed, ui->editAccel, ui->editDecel,
                             ui->editWait, ui->editLoopClear, ui->editJump, m_jpt[0], m_jpt[1], m_jpt[2],
                             ui->editLoopCount, ui->editLoopJump, ui->editTriggerPos, ui->editTriggerTime,
                             ui->editPushRatio, ui->editPushSpeed, ui->editPushPosition, ui->editPulseCount})
            e->clear();
        for (QCheckBox* c :
             {ui->checkContinuous, ui->checkInpos, ui->checkClearLoop, m_jptCheck[0], m_jptCheck[1], m_jptCheck[2],
              ui->checkCountingLoop, ui->checkPtOutput, m_pt[0], m_pt[1], m_pt[2], m_pt[3]})
            c->setChecked(false);
        ui->radioStartSign->setChecked(true);
        // The toggled signal is suppressed while Non-stop is unticked, and the previous blocking
        // state is restored afterwards.
        const bool blocked = ui->checkNonStop->blockSignals(true);
        ui->checkNonStop->setChecked(false);
        ui->checkNonStop->blockSignals(blocked);
        ApplyCheck(ui->checkClearLoop, {ui->editLoopClear});
        for (int i = 0; i < 3; ++i)
            ApplyCheck(m_jptCheck[i], {m_jpt[i]});
        ApplyCheck(ui->checkCountingLoop, {ui->editLoopCount, ui->editLoopJump});
        ApplyPtOutput();
    } else {
        ui->editPosition->setText(QString::number(r.position));
        ui->editLowSpeed->setText(QString::number(static_cast<std::int32_t>(r.lowSpeed)));
        ui->editHighSpeed->setText(QString::number(static_cast<std::int32_t>(r.highSpeed)));
        ui->editAccel->setText(QString::number(r.accelTime));
        ui->editDecel->setText(QString::number(r.decelTime));
        ui->checkContinuous->setChecked(r.continuous > 0);
        // For other drives the box is hidden and the record's flag zeroed, so a save stores 0.
        ui->checkInpos->setVisible(IsServo());
        if (IsServo())
            ui->checkInpos->setChecked(r.checkInpos > 0);
        else
            m_record.checkInpos = 0;
        ui->editWait->setText(QString::number(r.waitTime));
        // Shown only for an existing item: with 10 items a stored 10 leaves the field blank and
        // the box unticked.
        const bool clears = r.loopClearItem < count;
        ui->editLoopClear->setText(clears ? QString::number(r.loopClearItem) : QString());
        ui->checkClearLoop->setChecked(clears);
        // Targets that IsValidJumpTarget rejects for this count are shown blank.
        ui->editJump->setText(IsValidJumpTarget(r.jumpTarget, count) ? QString::number(r.jumpTarget) : QString());
        const std::uint16_t jpts[3] = {r.jpt0, r.jpt1, r.jpt2};
        for (int i = 0; i < 3; ++i) {
            const bool valid = IsValidJumpTarget(jpts[i], count);
            m_jpt[i]->setText(valid ? QString::number(jpts[i]) : QString());
            m_jptCheck[i]->setChecked(valid);
        }
        ui->editLoopCount->setText(QString::number(r.loopCount));
        // A nonzero loop count ticks the counting-loop box.
        ui->checkCountingLoop->setChecked(r.loopCount != 0);
        ui->editLoopJump->setText(IsValidJumpTarget(r.loopJumpTarget, count) ? QString::number(r.loopJumpTarget)
                                                                             : QString());
        // Toggled fires only on a change, so these explicit calls make enabling match the boxes
        // even when a box kept its state.
        ApplyCheck(ui->checkClearLoop, {ui->editLoopClear});
        for (int i = 0; i < 3; ++i)
            ApplyCheck(m_jptCheck[i], {m_jpt[i]});
        ApplyCheck(ui->checkCountingLoop, {ui->editLoopCount, ui->editLoopJump});

        m_pt[3]->setVisible(model35);
        // Output mask and sign field depend on the layout: 15 and 0x30 for four outputs, 7 and
        // 0x18 for three.
        const std::uint16_t bits = model35 ? 15 : 7;
        const std::uint16_t sign = r.ptSet & (model35 ? 0x30 : 0x18);
        const std::uint16_t end = model35 ? 0x10 : 0x08;
        const std::uint16_t pass = model35 ? 0x20 : 0x10;
        // Nothing of the item shown before may stay: an item without outputs
        // starts from "Start Sign" with none ticked.
        ui->radioStartSign->setChecked(true);
        for (QCheckBox* c : m_pt)
            c->setChecked(false);
        // Example with three outputs and ptSet 0x0D: 0x0D & 7 = 5 ticks the box, sign 0x0D & 0x18
        // = 0x08 selects End Sign, and outputs 0 and 2 are ticked.
        ui->checkPtOutput->setChecked((r.ptSet & bits) != 0);
        if ((r.ptSet & bits) != 0) {
            if (sign == end)
                ui->radioEndSign->setChecked(true);
            else if (sign == pass)
                ui->radioPassSign->setChecked(true);
            for (int i = 0; i < (model35 ? 4 : 3); ++i)
                m_pt[i]->setChecked((r.ptSet & (1u << i)) != 0);
        }
        ApplyPtOutput();
        ui->editTriggerPos->setText(QString::number(r.triggerPos));
        ui->editTriggerTime->setText(QString::number(r.triggerTime));
        // Example: a stored ratio of 0 is blank and then fails the field check until a value in
        // range is typed.
        const bool ratioShown = r.pushRatio >= kMinPushRatio && r.pushRatio <= kMaxPushRatio;
        ui->editPushRatio->setText(ratioShown ? QString::number(r.pushRatio) : QString());
        ui->editPushSpeed->setText(QString::number(static_cast<std::int32_t>(r.pushSpeed)));
        ui->editPushPosition->setText(QString::number(r.pushPosition));
        ui->checkNonStop->setChecked(r.pushMode != 0);
        // pushMode holds the pulse count: any nonzero value ticks Non-stop and fills the pulse
        // field.
        ui->editPulseCount->setText(r.pushMode != 0 ? QString::number(r.pushMode) : QString());
        ApplyNonStop();
        // Setting the current index again emits no change signal, so ApplyCommand is called
        // directly in that case.
        if (ui->comboCommand->currentIndex() == r.command)
            ApplyCommand();
        else
            ui->comboCommand->setCurrentIndex(r.command);
    }
    // The flags describe what is shown, also where a text did not change.
    for (auto it = m_invalid.keyBegin(); it != m_invalid.keyEnd(); ++it)
        CheckField(const_cast<QLineEdit*>(*it));
    // Forced so a newly loaded drive's running state shows at once; the timer then tracks changes.
    ApplyRunningLock(true);
    if (Drive())
        m_lockTimer.start();
}

void CDlgPosTableItem::ApplyCommand()
{
    const int command = ui->comboCommand->currentIndex();
    if (command < 0)
        return;
    // The command's field table decides which inputs are enabled.
    const XCommandFields& f = CommandFields(static_cast<std::uint16_t>(command));
    ui->editPosition->setEnabled(f.position);
    ui->editLowSpeed->setEnabled(f.lowSpeed);
    ui->editHighSpeed->setEnabled(f.highSpeed);
    ui->editAccel->setEnabled(f.accel);
    ui->editDecel->setEnabled(f.decel);
    ui->checkContinuous->setEnabled(f.continuous);
    // The in-position check needs both the command and a servo drive.
    ui->checkInpos->setEnabled(f.checkInpos && IsServo());
    for (QWidget* w : std::as_const(m_pushWidgets))
        w->setEnabled(f.push);
    // ApplyNonStop runs after the push widgets are enabled, because it reads whether Non-stop is
    // enabled.
    if (f.push)
        ApplyNonStop();
    else
        for (QWidget* w : std::as_const(m_pulseWidgets))
            w->setEnabled(false);
    // The texts set here go through textChanged, so CheckField re-checks the speeds and times.
    if (command == kMoveOriginCommand && Drive()) {
        // Origin search runs at the drive's own origin parameters: shown, not edited.
        ui->editLowSpeed->setText(QString::number(Drive()->GetParameter(param::OrgSearchSpeed)));
        ui->editHighSpeed->setText(QString::number(Drive()->GetParameter(param::OrgSpeed)));
        ui->editAccel->setText(QString::number(Drive()->GetParameter(param::OrgAccDecTime)));
        // Both times take the same origin parameter.
        ui->editDecel->setText(QString::number(Drive()->GetParameter(param::OrgAccDecTime)));
    } else if (command == kClearPositionCommand) {
        ui->editPosition->setText(QStringLiteral("0"));
    }
}

void CDlgPosTableItem::ApplyCheck(QCheckBox* check, std::initializer_list<QWidget*> widgets)
{
    for (QWidget* w : widgets) {
        w->setEnabled(check->isChecked());
        // A disabled field is not re-checked and keeps its last flag.
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && check->isChecked())
            CheckField(edit);
    }
}

void CDlgPosTableItem::ApplyPtOutput()
{
    const bool on = ui->checkPtOutput->isChecked();
    // Turning outputs on with no sign chosen selects Start Sign.
    if (on && !ui->radioStartSign->isChecked() && !ui->radioEndSign->isChecked() && !ui->radioPassSign->isChecked())
        ui->radioStartSign->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->radioStartSign, ui->radioEndSign, ui->radioPassSign, m_pt[0],
                                                      m_pt[1], m_pt[2], m_pt[3]})
        w->setEnabled(on);
    // Trigger fields depend on both the output box and the sign, so they follow every change of
    // either.
    ApplySign();
}

void CDlgPosTableItem::ApplySign()
{
    // Trigger position and time apply only to Pass Sign with outputs on.
    const bool trigger = ui->checkPtOutput->isChecked() && ui->radioPassSign->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->labelTriggerPos, ui->labelTriggerTime, ui->editTriggerPos,
                                                      ui->editTriggerTime, ui->unitTriggerTime})
        w->setEnabled(trigger);
}

void CDlgPosTableItem::ApplyNonStop()
{
    // Requires Non-stop to be enabled too, so pulse fields stay off while push fields are.
    const bool on = ui->checkNonStop->isChecked() && ui->checkNonStop->isEnabled();
    for (QWidget* w : std::as_const(m_pulseWidgets))
        w->setEnabled(on);
}

bool CDlgPosTableItem::FieldInvalid(const QLineEdit* edit) const
{
    const std::optional<std::int64_t> value = NumberOf(edit);
    const bool empty = edit->text().isEmpty();
    const std::uint32_t count = Count();
    // These need only a number that fits 32 bits; an empty field is invalid.
    if (edit == ui->editPosition || edit == ui->editTriggerPos || edit == ui->editTriggerTime ||
        edit == ui->editPushPosition)
        return !value || !Fits32(*value);
    if (edit == ui->editLowSpeed || edit == ui->editHighSpeed) {
        if (!value || !Fits32(*value))
            return true;
        // Without a drive only the parse and range are checked.
        if (!Drive())
            return false;
        const auto v = static_cast<std::int32_t>(*value);
        return edit == ui->editLowSpeed ? !Drive()->CheckLowSpeed(v) : !Drive()->CheckHighSpeed(v);
    }
    if (edit == ui->editAccel || edit == ui->editDecel) {
        // The digits-only reading is cut to 16 bits, so 65537 is checked as 1; without a drive it
        // is never flagged.
        const auto v = static_cast<std::uint16_t>(UnsignedOf(edit));
        if (!Drive())
            return false;
        return edit == ui->editAccel ? !Drive()->CheckAccelTime(v) : !Drive()->CheckDecelTime(v);
    }
    if (edit == ui->editWait)
        return !value || *value < 0 || *value > kMaxWaitMs;
    // Empty means no target and is valid; a number must be 0 to 65535 and a valid target for the
    // current count.
    if (edit == ui->editJump || edit == m_jpt[0] || edit == m_jpt[1] || edit == m_jpt[2] || edit == ui->editLoopJump)
        return !empty && !(value && *value >= 0 && *value <= 0xFFFF && IsValidJumpTarget(std::uint32_t(*value), count));
    if (edit == ui->editLoopClear)
        return !empty && !(value && *value >= 0 && *value < count);
    if (edit == ui->editLoopCount)
        return static_cast<std::uint16_t>(UnsignedOf(edit)) > kMaxLoopCount;
    if (edit == ui->editPushRatio)
        return !value || *value < kMinPushRatio || *value > kMaxPushRatio;
    // Speed must be 1 to 100000 and pulse count 1 to 10000; zero fails both.
    if (edit == ui->editPushSpeed)
        return !value || *value <= 0 || *value > kMaxPushSpeed;
    if (edit == ui->editPulseCount)
        return !value || *value <= 0 || *value > kMaxPulseCount;
    // Fields without a rule are never flagged.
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
    // The valid colour comes from the dialog's own palette, which restores a field that was red.
    const QColor base = invalid ? QColor::fromRgb(CValueEdit::kInvalidColour) : palette().color(QPalette::Base);
    // The light red shows only while the field can be edited.
    pal.setColor(QPalette::Active, QPalette::Base, base);
    pal.setColor(QPalette::Inactive, QPalette::Base, base);
    edit->setPalette(pal);
}

void CDlgPosTableItem::Refuse(QWidget* focus)
{
    // Focus moves to the refused field so the user lands on it.
    TellUser(this, QMessageBox::Warning, tr("Error"), tr("Data value which you want to write is out of range."));
    focus->setFocus(Qt::OtherFocusReason);
}

void CDlgPosTableItem::OnSave()
{
    // Without an attached drive Save does nothing.
    CBoardInterface* drive = Drive();
    if (!drive)
        return;
    // The first failing check in this order is the one reported.
    if (ui->comboCommand->currentIndex() < 0)
        return Refuse(ui->comboCommand);
    // These fields are refused only when the command enables them.
    for (QLineEdit* e : {ui->editPosition, ui->editLowSpeed, ui->editHighSpeed, ui->editAccel, ui->editDecel})
        if (IsInvalid(e) && e->isEnabled())
            return Refuse(e);
    // Wait is checked whatever its enabled state.
    if (IsInvalid(ui->editWait))
        return Refuse(ui->editWait);
    if (ui->checkClearLoop->isChecked() && IsInvalid(ui->editLoopClear))
        return Refuse(ui->editLoopClear);
    // An empty jump field is valid and stores no target.
    if (IsInvalid(ui->editJump))
        return Refuse(ui->editJump);
    for (int i = 0; i < 3; ++i)
        if (m_jptCheck[i]->isChecked() && IsInvalid(m_jpt[i]))
            return Refuse(m_jpt[i]);
    if (ui->checkCountingLoop->isChecked()) {
        if (IsInvalid(ui->editLoopCount))
            return Refuse(ui->editLoopCount);
        if (IsInvalid(ui->editLoopJump))
            return Refuse(ui->editLoopJump);
    }
    if (ui->checkPtOutput->isChecked() && ui->radioPassSign->isChecked()) {
        if (IsInvalid(ui->editTriggerPos))
            return Refuse(ui->editTriggerPos);
        if (IsInvalid(ui->editTriggerTime))
            return Refuse(ui->editTriggerTime);
    }
    // Push fields are refused only while enabled, i.e. for a push command, and pulse count only
    // with Non-stop ticked.
    for (QLineEdit* e : {ui->editPushRatio, ui->editPushSpeed, ui->editPushPosition, ui->editPulseCount})
        if (IsInvalid(e) && e->isEnabled())
            return Refuse(e);

    const std::uint32_t count = Count();
    // Blank or invalid text, or a target the count no longer allows, stores kNoTarget.
    auto target = [count](const QLineEdit* edit) -> std::uint16_t {
        const auto value = NumberOf(edit);
        if (!value || *value < 0 || *value > 0xFFFF || !IsValidJumpTarget(std::uint32_t(*value), count))
            return PosTableItem::kNoTarget;
        return static_cast<std::uint16_t>(*value);
    };
    // The record is rebuilt in place, so fields the dialog does not show keep their loaded values.
    PosTableItem& r = m_record;
    r.command = static_cast<std::uint16_t>(ui->comboCommand->currentIndex());
    r.position = Prefix(ui->editPosition);
    r.lowSpeed = static_cast<std::uint32_t>(Prefix(ui->editLowSpeed));
    r.highSpeed = static_cast<std::uint32_t>(Prefix(ui->editHighSpeed));
    r.accelTime = static_cast<std::uint16_t>(UnsignedOf(ui->editAccel));
    r.decelTime = static_cast<std::uint16_t>(UnsignedOf(ui->editDecel));
    r.waitTime = static_cast<std::uint16_t>(UnsignedOf(ui->editWait));
    r.continuous = ui->checkContinuous->isChecked() ? 1 : 0;
    r.checkInpos = IsServo() && ui->checkInpos->isChecked() ? 1 : 0;
    // No clear target unless the box is ticked and the number names an existing item.
    r.loopClearItem = PosTableItem::kNoTarget;
    if (ui->checkClearLoop->isChecked() && !ui->editLoopClear->text().isEmpty()) {
        const auto value = NumberOf(ui->editLoopClear);
        if (value && *value >= 0 && *value < count)
            r.loopClearItem = static_cast<std::uint16_t>(*value);
    }
    r.jumpTarget = target(ui->editJump);
    std::uint16_t* jpts[3] = {&r.jpt0, &r.jpt1, &r.jpt2};
    for (int i = 0; i < 3; ++i)
        *jpts[i] = m_jptCheck[i]->isChecked() ? target(m_jpt[i]) : PosTableItem::kNoTarget;
    r.loopCount = 0;
    r.loopJumpTarget = PosTableItem::kNoTarget;
    // A loop jump is stored only with a nonzero count; a count of 0 leaves no loop.
    if (ui->checkCountingLoop->isChecked() && !ui->editLoopCount->text().isEmpty()) {
        r.loopCount = static_cast<std::uint16_t>(UnsignedOf(ui->editLoopCount));
        if (r.loopCount != 0)
            r.loopJumpTarget = target(ui->editLoopJump);
    }
    // Example with three outputs: Pass Sign with outputs 0 and 1 gives 0x10 | 0x03 = 0x13.
    r.ptSet = 0;
    if (ui->checkPtOutput->isChecked()) {
        const bool model35 = drive->GetModelCode() == modelcode::ServoVimaQAllAbs;
        if (ui->radioEndSign->isChecked())
            r.ptSet = model35 ? 0x10 : 0x08;
        else if (ui->radioPassSign->isChecked())
            r.ptSet = model35 ? 0x20 : 0x10;
        for (int i = 0; i < (model35 ? 4 : 3); ++i)
            if (m_pt[i]->isChecked())
                r.ptSet |= static_cast<std::uint16_t>(1u << i);
        // Trigger values are updated only with outputs on; otherwise the loaded values stay.
        r.triggerPos = Prefix(ui->editTriggerPos);
        r.triggerTime = static_cast<std::uint16_t>(Prefix(ui->editTriggerTime));
    }
    r.pushRatio = static_cast<std::uint16_t>(Prefix(ui->editPushRatio));
    r.pushSpeed = static_cast<std::uint32_t>(Prefix(ui->editPushSpeed));
    r.pushPosition = Prefix(ui->editPushPosition);
    // Without Non-stop pushMode is 0, which Refresh reads back as no pulse count.
    r.pushMode = ui->checkNonStop->isChecked() ? static_cast<std::uint16_t>(Prefix(ui->editPulseCount)) : 0;

    const bool written = drive->PosTableWriteItem(m_item, r, true);
    // The callback gets the item number only after a successful write.
    if (written && m_written)
        m_written(m_item);
    if (!written) {
        TellUser(this, QMessageBox::Warning, tr("Error"), tr("A error is occured while writing position table data."));
    }
}

void CDlgPosTableItem::Navigate(std::uint32_t item)
{
    // Needs an attached drive and a navigator; otherwise the buttons do nothing.
    if (!Drive() || !m_navigator)
        return;
    // The navigator gets the drive's port and slave key along with the target item.
    m_navigator(MakePortSlave(m_view->PortNo(), Drive()->GetSlaveNo()), item);
}

void CDlgPosTableItem::ApplyRunningLock(bool force)
{
    // Buttons are disabled while the table runs or when no drive is attached.
    const bool enable = Drive() && !Drive()->IsTableRunning();
    // Unless forced, widgets are touched only when the state changes between timer ticks.
    if (!force && enable == m_navEnabled)
        return;
    m_navEnabled = enable;
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->btnBegin, ui->btnPrevItem, ui->btnNextItem, ui->btnEnd, ui->btnSave})
        w->setEnabled(enable);
}

void CDlgPosTableItem::Close()
{
    // Hides without destroying, so the dialog can be loaded again later.
    m_lockTimer.stop();
    hide();
}

void CDlgPosTableItem::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad modifier is ignored, so both Enter keys count as a plain Enter.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && mods == Qt::NoModifier) {
        // Plain Enter hides the dialog instead of saving; other combinations go to QDialog.
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgPosTableItem::reject()
{
    // Escape and the close button only hide, keeping the record and the dialog object.
    Close();
}

void CDlgPosTableItem::accept()
{
    // Accept does not save either; only the Save button writes.
    Close();
}

} // namespace tavo
