#include "app/widgets/JogButton.h"

#include <QApplication>
#include <QMouseEvent>

namespace tavo {

CJogButton::CJogButton(QWidget* parent) : QPushButton(parent)
{
    // The focus tells us when the user went elsewhere with the button held.
    setFocusPolicy(Qt::StrongFocus);
}

void CJogButton::mousePressEvent(QMouseEvent* event)
{
    QPushButton::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || m_jogging || !isEnabled())
        return;
    setFocus(Qt::MouseFocusReason);
    m_jogging = true;
    m_watchedWindow = window();
    m_watchedWindow->installEventFilter(this);
    emit JogStarted();
}

void CJogButton::mouseReleaseEvent(QMouseEvent* event)
{
    QPushButton::mouseReleaseEvent(event);
    // The press grabbed the mouse, so this arrives wherever the pointer is.
    if (event->button() == Qt::LeftButton)
        EndJog();
}

void CJogButton::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    // Disabled while the drive stops, the focus went to a neighbour the user
    // never chose (a value edit): it comes back once the button is enabled.
    m_refocus = !isEnabled();
    EndJog();
}

void CJogButton::hideEvent(QHideEvent* event)
{
    QPushButton::hideEvent(event);
    EndJog();
}

void CJogButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    // A disabled button never sees the release.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        EndJog();
    if (event->type() == QEvent::EnabledChange && isEnabled() && m_refocus) {
        m_refocus = false;
        const QWidget* focus = QApplication::focusWidget();
        if (isVisible() && (!focus || focus->window() == window()))
            setFocus(Qt::OtherFocusReason);
    }
}

bool CJogButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::WindowDeactivate)
        EndJog();
    return QPushButton::eventFilter(watched, event);
}

void CJogButton::EndJog()
{
    if (!m_jogging)
        return;
    m_jogging = false;
    if (m_watchedWindow) {
        m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = nullptr;
    }
    setDown(false);
    emit JogEnded();
}

} // namespace tavo
