/*
 * Shows a modeless window that disables its owner's top-level window while open, and enables it
 * again on release only if it was the one that disabled it. Cancel, Escape and the close box only
 * set m_cancelled. IsCancelled pumps events first and then clears the flag; WasCancelled does
 * neither. Every bar move goes through MoveTo, which pumps events, clamps the shown bar to the
 * range and refreshes the percent label.
 */
#include "app/kit/ProgressDlg.h"

#include "app/widgets/ModalRuns.h"
#include "ui_ProgressDlg.h"

#include <QCloseEvent>
#include <QCoreApplication>

#include <algorithm>

namespace tavo {

CProgressDlg::CProgressDlg(int caption)
    : ui(std::make_unique<Ui::CProgressDlg>()),
      m_caption(caption == 0 ? kCaptionDefault : caption)
{
    ui->setupUi(this);
    setModal(false);
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
}

CProgressDlg::~CProgressDlg()
{
    CModalRuns::Unregister(*this);
    ReleaseOwner();
}

QString CProgressDlg::CaptionText(int caption)
{
    switch (caption) {
    case kCaptionLoading:
        return tr("Loading...");
    case kCaptionLoadingIOMap:
        return tr("Loading I/O Mapping Data..");
    case kCaptionLoadingParameters:
        return tr("Loading Parameters..");
    case kCaptionLoadingPosTable:
        return tr("Loading Position Table Data..");
    default:
        return {};
    }
}

int CProgressDlg::Percentage(int position, int lower, int upper)
{
    if (upper == lower)
        return 0;
    // The product is taken in long long so that a large position times 100 cannot overflow int.
    // For example, position 150 in 0..100 gives 150, shown as 50; position 200 gives 0; position
    // 100 stays 100.
    const int percent = static_cast<int>(static_cast<long long>(position - lower) * 100 / (upper - lower));
    return percent == 100 ? percent : percent % 100;
}

bool CProgressDlg::Open(void* owner)
{
    QWidget* top = owner ? static_cast<QWidget*>(owner)->window() : nullptr;
    // An owner that is already disabled is left alone, so whoever disabled it keeps the duty of
    // enabling it again.
    if (top && top->isEnabled()) {
        top->setEnabled(false);
        m_owner = top;
        m_ownerDisabled = true;
    }
    // Owned by the window but never disabled with it: a top-level child keeps
    // its own enabled state.
    setParent(top, windowFlags() | Qt::Dialog);
    setEnabled(true);
    // The range set before Open is kept, but the position always starts at the lower bound.
    ui->progressBar->setRange(m_lower, m_upper);
    ui->progressBar->setValue(m_lower);
    m_position = m_lower;
    setWindowTitle(CaptionText(m_caption));
    show();
    // A window that failed to show must not leave its owner disabled.
    if (!isVisible()) {
        ReleaseOwner();
        return false;
    }
    // Its window going (drive or line lost) cancels it like the button.
    CModalRuns::Register(*this, static_cast<QWidget*>(owner));
    return true;
}

void CProgressDlg::ReleaseOwner()
{
    if (m_ownerDisabled && m_owner)
        m_owner->setEnabled(true);
    m_ownerDisabled = false;
    m_owner = nullptr;
}

void CProgressDlg::PumpMessages()
{
    if (!m_pumps)
        return;
    // A long operation on the UI thread: repaint and let Cancel be pressed.
    // Counted as a nested loop: no window goes while the operation is on the stack.
    CModalRuns::CScope nested;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool CProgressDlg::IsCancelled()
{
    PumpMessages();
    const bool cancelled = m_cancelled;
    // Cleared so that each press is reported once.
    m_cancelled = false;
    return cancelled;
}

void CProgressDlg::SetText(const std::string& text)
{
    ui->labelStatus->setText(QString::fromLocal8Bit(text.c_str()));
}

void CProgressDlg::SetBarRange(int lower, int upper)
{
    m_lower = static_cast<std::int16_t>(lower);
    m_upper = static_cast<std::int16_t>(upper);
    ui->progressBar->setRange(m_lower, m_upper);
}

void CProgressDlg::SetBarStep(int step)
{
    m_step = step;
}

int CProgressDlg::MoveTo(int position)
{
    PumpMessages();
    const int previous = m_position;
    m_position = position;
    // Only the shown bar is clamped. m_position keeps the raw value, so AdvanceBy goes on from it
    // and the percent label follows the raw value.
    ui->progressBar->setValue(
        std::clamp<int>(position, std::min<int>(m_lower, m_upper), std::max<int>(m_lower, m_upper)));
    const QString text = QStringLiteral("%1%").arg(Percentage(position, m_lower, m_upper));
    if (ui->labelPercent->text() != text)
        ui->labelPercent->setText(text);
    return previous;
}

int CProgressDlg::SetBarPosition(int position)
{
    return MoveTo(position);
}

int CProgressDlg::AdvanceBy(int amount)
{
    return MoveTo(m_position + amount);
}

int CProgressDlg::Advance()
{
    return MoveTo(m_position + m_step);
}

QString CProgressDlg::PercentText() const
{
    return ui->labelPercent->text();
}

QString CProgressDlg::StatusText() const
{
    return ui->labelStatus->text();
}

void CProgressDlg::reject()
{
    // Escape: like Cancel, the window stays open.
    m_cancelled = true;
}

void CProgressDlg::closeEvent(QCloseEvent* event)
{
    m_cancelled = true;
    // The window stays open; the operation ends it by destroying the object.
    event->ignore();
}

} // namespace tavo
