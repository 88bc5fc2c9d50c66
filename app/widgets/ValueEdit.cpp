#include "app/widgets/ValueEdit.h"

#include "app/widgets/NumberText.h"
#include "app/widgets/ParameterTarget.h"

#include <QRegularExpressionValidator>

#include <limits>

namespace tavo {

CValueEdit::CValueEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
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
    setValidator(digitsOnly ? new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this)
                            : nullptr);
}

void CValueEdit::ShowValue(std::int32_t value)
{
    m_showing = true;
    const QString text = QString::number(value);
    if (this->text() == text)
        OnTextChanged(); // the check runs as for a changed text
    else
        setText(text);
    m_showing = false;
}

void CValueEdit::OnTextChanged()
{
    if (!m_target || !m_target->HasParameterTarget())
        return;
    const std::optional<std::int64_t> number = ParseValueText(text(), m_maxChars);
    const bool fits = number && *number >= std::numeric_limits<std::int32_t>::min() &&
                      *number <= std::numeric_limits<std::int32_t>::max();
    const auto value = fits ? static_cast<std::int32_t>(*number) : 0;
    if (!fits || !m_target->IsParameterValueValid(m_parameter, value)) {
        SetInvalid(true);
        return;
    }
    if (!m_showing && !m_target->IsUpdating())
        m_target->SetParameter(m_parameter, value);
    SetInvalid(false);
    emit ValueAccepted(value);
}

void CValueEdit::SetInvalid(bool invalid)
{
    if (invalid == m_invalid)
        return;
    m_invalid = invalid;
    QPalette pal = m_normalPalette;
    if (invalid)
        pal.setColor(QPalette::Base, QColor::fromRgb(kInvalidColour));
    setPalette(pal);
}

} // namespace tavo
