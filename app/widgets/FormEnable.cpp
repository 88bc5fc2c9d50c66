#include "app/widgets/FormEnable.h"

#include <QWidget>

namespace tavo {

void SetFormEnabled(QWidget* form, bool enabled, QWidget* keep)
{
    // Controls, not the boxes and selectors that hold them: a disabled
    // container would disable "Close" too. Dialogs the form owns keep their own state.
    for (QWidget* child : form->findChildren<QWidget*>()) {
        if (child == keep || child->isWindow() || child->window() != form->window() ||
            (keep && child->isAncestorOf(keep)))
            continue;
        child->setEnabled(enabled);
    }
    if (keep)
        keep->setEnabled(true);
}

} // namespace tavo
