/*
 * Lays out the "Slave No" label, the number edit and the two step buttons in one row. Edits that
 * do not come from ShowSlave are turned into a number by SlaveOfText and reported as SlaveChosen;
 * step clicks are passed on as signals of their own. Each resize shrinks the label's font until
 * the text fits the room the other widgets leave.
 */
#include "app/widgets/SlaveSelector.h"

#include "app/widgets/AppIcons.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QToolButton>

#include <algorithm>

namespace tavo {

namespace {
QFont LargeFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(26);
    font.setBold(true);
    return font;
}
} // namespace

CSlaveSelector::CSlaveSelector(QWidget* parent)
    : QWidget(parent), m_label(new QLabel(tr("Slave No"), this)), m_edit(new QLineEdit(this)),
      m_prev(new QToolButton(this)), m_next(new QToolButton(this))
{
    m_label->setObjectName(QStringLiteral("labelSlave"));
    m_edit->setObjectName(QStringLiteral("editSlave"));
    m_prev->setObjectName(QStringLiteral("btnPrevSlave"));
    m_next->setObjectName(QStringLiteral("btnNextSlave"));
    m_label->setFont(LargeFont());
    // However little room a window leaves, the whole text at the smallest font.
    QFont smallest = LargeFont();
    smallest.setPixelSize(kSmallestLabelPixels);
    // The label never gets narrower than its text at 12 pixels, the floor FitLabel stops at.
    m_label->setMinimumWidth(QFontMetrics(smallest).horizontalAdvance(m_label->text()) + 2);
    m_edit->setFont(LargeFont());
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setFixedWidth(60);
    m_prev->setIcon(SlaveStepIcon(false));
    m_next->setIcon(SlaveStepIcon(true));
    for (QToolButton* b : {m_prev, m_next}) {
        b->setIconSize(QSize(24, 24));
        // Both buttons stay disabled until the window calls SetStepEnabled.
        b->setEnabled(false);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    layout->addWidget(m_prev);
    layout->addWidget(m_next);

    // textChanged fires for setText as well as for typing, which is why m_showing is checked.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_showing)
            return;
        if (std::optional<std::uint8_t> slave = SlaveOfText(text))
            emit SlaveChosen(*slave);
    });
    connect(m_prev, &QToolButton::clicked, this, &CSlaveSelector::PreviousClicked);
    connect(m_next, &QToolButton::clicked, this, &CSlaveSelector::NextClicked);
}

std::optional<std::uint8_t> CSlaveSelector::SlaveOfText(const QString& text)
{
    bool ok = false;
    const qulonglong value = text.trimmed().toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Only the low byte is kept: "300" gives 300 & 0xFF = 44, and " 7 " is trimmed to 7.
    return static_cast<std::uint8_t>(value & 0xFF);
}

void CSlaveSelector::ShowSlave(std::uint8_t slave)
{
    // The flag stays set only around setText, so the textChanged handler sees it and reports
    // nothing.
    m_showing = true;
    m_edit->setText(QString::number(slave));
    m_showing = false;
}

void CSlaveSelector::ChooseSlave(std::uint8_t slave)
{
    m_edit->setText(QString::number(slave));
}

void CSlaveSelector::SetReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
}

void CSlaveSelector::SetStepEnabled(bool previous, bool next)
{
    m_prev->setEnabled(previous);
    m_next->setEnabled(next);
}

void CSlaveSelector::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitLabel();
}

void CSlaveSelector::FitLabel()
{
    // A box drawn for a narrower font (or a longer translation) would cut
    // "Slave No" off: the label steps down from the large font until it fits.
    const QMargins margins = layout()->contentsMargins();
    // Room is the width less the margins, the three gaps between four widgets, the edit's fixed 60
    // and the buttons' hinted widths: width 300, spacing 6 and 30-pixel buttons leave 300 - 18 -
    // 60 - 60 = 162.
    const int room = width() - margins.left() - margins.right() - 3 * std::max(0, layout()->spacing()) -
                     m_edit->width() - m_prev->sizeHint().width() - m_next->sizeHint().width();
    QFont font = LargeFont();
    // Steps down one pixel at a time from 26; at 12 it stops even when the text still does not
    // fit.
    while (font.pixelSize() > kSmallestLabelPixels && QFontMetrics(font).horizontalAdvance(m_label->text()) > room)
        font.setPixelSize(font.pixelSize() - 1);
    // Only a font that differs is set, so a resize that changes nothing leaves the label alone.
    if (font != m_label->font())
        m_label->setFont(font);
}

} // namespace tavo
