/*
 * Lets a view reach the child frame that hosts it: every call below finds the nearest CChildFrame
 * among the view's ancestors and forwards to it, and does nothing when there is none.
 */
#include "app/shell/ChildView.h"

#include "app/shell/ChildFrame.h"

namespace tavo {

// The slave is not looked at here: the hosting frame is asked to close once idle, and true comes
// back for every slave.
bool CChildView::CloseForSlave(std::uint8_t slave)
{
    (void)slave;
    CloseFrameWhenIdle();
    return true;
}

CChildFrame* CChildView::Frame() const
{
    // Walks up from the direct parent, so the first CChildFrame met wins; the view itself is never
    // tested.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CChildFrame*>(w))
            return frame;
    return nullptr;
}

void CChildView::PostViewSelect(std::uint32_t portSlave, std::uint8_t modelCode)
{
    if (CChildFrame* frame = Frame())
        frame->PostViewSelect(portSlave, modelCode);
}

void CChildView::CloseFrameWhenIdle()
{
    if (CChildFrame* frame = Frame())
        frame->CloseWhenIdle();
}

void CChildView::CloseFrame()
{
    if (CChildFrame* frame = Frame())
        frame->close();
}

} // namespace tavo
