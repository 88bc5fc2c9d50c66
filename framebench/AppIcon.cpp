/*
 * Builds the application icon from two embedded sizes, letting QIcon choose per requested size.
 */
#include "framebench/AppIcon.h"

namespace tavo {

QIcon FramebenchIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/framebench/Framebench32.png"));
    icon.addFile(QStringLiteral(":/framebench/Framebench64.png"));
    return icon;
}

} // namespace tavo
