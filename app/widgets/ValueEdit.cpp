/*
 * A line edit bound to one parameter of a CParameterTarget. Checked decides whether the text is a
 * good value: parsed by ParseValueText, inside the int32 range, and accepted by the target. Typing
 * only recolours the edit; Commit, run on Enter and when the focus leaves, writes the value and
 * emits ValueAccepted. m_shownText is the baseline that IsModified and Revert compare against, and
 * ShowValue, ShowText and a successful Commit reset it.
 */
#include "app/widgets/ValueEdit.h"

#include "app/widgets/NumberText.h"
#include "app/widgets/ParameterTarget.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include <limits>

namespace tavo {

CValueEdit::CValueEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // This palette is what SetInvalid goes back to when the text turns good again.
    m_normalPalette = palette();
    connect(this, &QLineEdit::textChanged, this, &CValueEdit::OnTextChanged);
}

void CValueEdit::Bind(CParameterTarget* target, std::uint32_t parameter)
{
    m_target = target;
    m_parameter = parameter;
}

void CValueEdit::SetDigitsOnly(bool digitsOnly)
{
    // The validator becomes a child of the edit; nullptr lifts the restriction.
    setValidator(digitsOnly ? new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this)
                            : nullptr);
}

void CValueEdit::ShowValue(std::int32_t value)
{
    const QString text = QString::number(value);
    if (this->text() != text)
        setText(text);
    ShowText();
}

void CValueEdit::ShowText()
{
    // The text becomes the baseline, so IsModified is false right after.
    m_shownText = text();
    const std::optional<std::int32_t> value = Checked();
    // An edit with no target, or whose window shows no drive, never turns red.
    SetInvalid(m_target && m_target->HasParameterTarget() && !value);
    if (value)
        emit ValueAccepted(*value);
}

std::optional<std::int32_t> CValueEdit::Checked() const
{
    if (!m_target || !m_target->HasParameterTarget())
        return std::nullopt;
    const std::optional<std::int64_t> number = ParseValueText(text(), m_maxChars);
    // The range is checked before the cast: "3000000000" parses to a number above INT32_MAX and
    // gives no value, not a wrapped one.
    if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
        *number > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    const auto value = static_cast<std::int32_t>(*number);
    if (!m_target->IsParameterValueValid(m_parameter, value))
        return std::nullopt;
    return value;
}

void CValueEdit::OnTextChanged()
{
    // Only the colour follows the typing; nothing is sent before a commit.
    if (m_target && m_target->HasParameterTarget())
        SetInvalid(!Checked());
}

bool CValueEdit::Commit()
{
    // An unchanged text is never written again, so focus leaving an untouched edit sends nothing.
    if (!IsModified())
        return false;
    const std::optional<std::int32_t> value = Checked();
    SetInvalid(m_target && m_target->HasParameterTarget() && !value);
    if (!value)
        return false;
    m_shownText = text();
    // While the window is updating, the value still becomes the baseline and is announced, but it
    // is not written to the drive.
    if (!m_target->IsUpdating())
        m_target->SetParameter(m_parameter, *value);
    emit ValueAccepted(*value);
    return true;
}

bool CValueEdit::Revert()
{
    if (!IsModified())
        return false;
    // setText also runs OnTextChanged, which recolours the edit for the restored text.
    setText(m_shownText);
    // What is typed next replaces it.
    selectAll();
    return true;
}

bool CValueEdit::event(QEvent* event)
{
    // An unchanged edit leaves Ctrl+Z to the window's history of writes.
    if (event->type() == QEvent::ShortcutOverride && !IsModified() &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo)) {
        event->ignore();
        // Ignoring the override lets the shortcut reach the window instead of the edit's own undo.
        return false;
    }
    return QLineEdit::event(event);
}

void CValueEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Commit();
        event->accept();
        return;
    case Qt::Key_Escape:
        // The first Esc undoes the typing; an unchanged edit passes it on
        // to its window (the stop of a window that moves its drive).
        if (Revert())
            event->accept();
        else
            event->ignore();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void CValueEdit::focusOutEvent(QFocusEvent* event)
{
    Commit();
    QLineEdit::focusOutEvent(event);
}

void CValueEdit::SetInvalid(bool invalid)
{
    // The palette is set only when the state changes.
    if (invalid == m_invalid)
        return;
    m_invalid = invalid;
    QPalette pal = m_normalPalette;
    if (invalid)
        pal.setColor(QPalette::Base, QColor::fromRgb(kInvalidColour));
    setPalette(pal);
}

} // namespace tavo
