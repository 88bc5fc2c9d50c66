/*
 * Registers the board list view under its class name so the shell can create it by name.
 */
#include "app/ViewClasses.h"

#include "app/ViewBoardList.h"
#include "app/ViewRegistry.h"

namespace tavo {

void RegisterShellViewClasses()
{
    RegisterViewClass(QStringLiteral("CViewBoardList"), [] { return new CViewBoardList; });
}

} // namespace tavo
