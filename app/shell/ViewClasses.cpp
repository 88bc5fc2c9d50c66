#include "app/shell/ViewClasses.h"

#include "app/shell/ViewBoardList.h"
#include "app/shell/ViewRegistry.h"
#include "app/shell/ViewVariants.h"
#include "app/views/axis_param/ViewAxisParam.h"

namespace tavo {

void RegisterShellViewClasses()
{
    RegisterViewClass(QStringLiteral("CViewBoardList"), [] { return new CViewBoardList; });
    // Views a test registered before the frame existed stay its own.
    if (!IsKindBuilt(WindowKind::AxisParam))
        RegisterVariantViews(WindowKind::AxisParam, [](const XViewVariant& v) { return new CViewAxisParam(v); });
}

} // namespace tavo
