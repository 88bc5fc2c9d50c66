#include "app/widgets/ClickLabel.h"

#include <QMouseEvent>

namespace tavo {

void CClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A release over the label ends a click that began on it.
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()))
        emit Clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace tavo
