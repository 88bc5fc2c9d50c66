#include "app/shell/ViewClasses.h"

#include "app/shell/ViewBoardList.h"
#include "app/shell/ViewRegistry.h"

namespace tavo {

void RegisterShellViewClasses()
{
    RegisterViewClass(QStringLiteral("CViewBoardList"), [] { return new CViewBoardList; });
}

} // namespace tavo
