/*
 * Fills the view registry with a creator for each view class the shell can open: eight plain
 * classes by name, then the axis-parameter and motion kinds, whose views are built per variant row
 * and receive that row. Register and the IsKindBuilt checks leave in place anything registered
 * earlier, so an earlier creator wins over the one here.
 */
#include "app/shell/ViewClasses.h"

#include "app/kit/ViewRegistry.h"
#include "app/kit/ViewVariants.h"
#include "app/shell/ViewBoardList.h"
#include "app/views/axis_param/ViewAxisParam.h"
#include "app/views/io_monitor/ViewIOMonitor.h"
#include "app/views/io_setting/ViewIOSetting.h"
#include "app/views/journal/ViewFaultJournal.h"
#include "app/views/motion/ViewMotion.h"
#include "app/views/param_list/ViewParamList.h"
#include "app/views/pos_table/ViewPosTable.h"
#include "app/views/repeat/ViewRepeat.h"
#include "app/views/scope/ViewScope.h"

namespace tavo {

namespace {
// A class made known before the frame (a test's stand-in) keeps its creator.
void Register(const QString& viewClass, ViewCreator creator)
{
    // Checking first makes a repeated call harmless: a name that is already known keeps its
    // creator and is not overwritten.
    if (!IsViewClassRegistered(viewClass))
        RegisterViewClass(viewClass, std::move(creator));
}
} // namespace

void RegisterShellViewClasses()
{
    Register(QStringLiteral("CViewBoardList"), [] { return new CViewBoardList; });
    Register(QStringLiteral("CViewParamList"), [] { return new CViewParamList; });
    Register(QStringLiteral("CViewPosTable"), [] { return new CViewPosTable; });
    Register(QStringLiteral("CViewScope"), [] { return new CViewScope; });
    Register(QStringLiteral("CViewRepeat"), [] { return new CViewRepeat; });
    Register(QStringLiteral("CViewIOMonitor"), [] { return new CViewIOMonitor; });
    Register(QStringLiteral("CViewIOSetting"), [] { return new CViewIOSetting; });
    Register(QStringLiteral("CViewFaultJournal"), [] { return new CViewFaultJournal; });
    // Skipped when IsKindBuilt already reports the kind, so its variant creators are set at most
    // once here.
    if (!IsKindBuilt(WindowKind::AxisParam))
        RegisterVariantViews(WindowKind::AxisParam, [](const XViewVariant& v) { return new CViewAxisParam(v); });
    if (!IsKindBuilt(WindowKind::Motion))
        RegisterVariantViews(WindowKind::Motion, [](const XViewVariant& v) { return new CViewMotion(v); });
}

} // namespace tavo
