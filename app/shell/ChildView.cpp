#include "app/shell/ChildView.h"

#include "app/shell/ChildFrame.h"

namespace tavo {

void CChildView::PostViewSelect(std::uint32_t portSlave, std::uint8_t modelCode)
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CChildFrame*>(w)) {
            frame->PostViewSelect(portSlave, modelCode);
            return;
        }
    }
}

} // namespace tavo
