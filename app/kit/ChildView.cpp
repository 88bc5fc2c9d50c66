/*
 * Gives a view its default drive-removed handling and the helpers by which it reaches the frame
 * that hosts it. Each helper looks up the nearest ancestor widget that implements IViewHost and
 * does nothing when there is none.
 */
#include "app/kit/ChildView.h"

namespace tavo {

bool CChildView::CloseForSlave(std::uint8_t slave)
{
    (void)slave;
    // The default ignores the slave: the window closes for any removed drive.
    CloseFrameWhenIdle();
    return true;
}

IViewHost* CChildView::Host() const
{
    // dynamic_cast finds the host even though IViewHost is not a QObject; the nearest ancestor
    // that implements it wins.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* host = dynamic_cast<IViewHost*>(w))
            return host;
    return nullptr;
}

void CChildView::PostViewSelect(std::uint32_t portSlave, std::uint8_t modelCode)
{
    if (IViewHost* host = Host())
        host->PostViewSelect(portSlave, modelCode);
}

void CChildView::CloseFrameWhenIdle()
{
    if (IViewHost* host = Host())
        host->CloseWhenIdle();
}

void CChildView::CloseFrame()
{
    if (IViewHost* host = Host())
        host->CloseHost();
}

} // namespace tavo
