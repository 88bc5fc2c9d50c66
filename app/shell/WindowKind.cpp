/*
 * Holds one constant row of settings per window kind and answers lookups on it: by kind through
 * the row index, and by notification code or command number through a linear search. A
 * compile-time check ties each row's place to its kind's number, which is what lets KindInfo index
 * without searching. Callers get a single row, the whole table as a read-only span, or an empty
 * optional when no row matches.
 */
#include "app/shell/WindowKind.h"

#include "protocol/MainWindowLink.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace tavo {

namespace {

// Changes of parameters, of the I/O map and of the servo state pass over the
// active child: the user made them there, and it shows them already.
constexpr std::uint32_t kActiveToo = kRelayRefresh | kRelayIOLogicChanged | kRelayItemWritten | kRelayFollowItem;

// Rows must stay in WindowKind order; an omitted row would be value-initialized with kind
// BoardList, and the check below would reject it. Fields left out keep the header's defaults, so
// every row but Board List has closesWithDrive true. closeOrder does not follow row order: Motion,
// the fourth row, has 5 and so closes after I/O Monitoring (3) and I/O Setting (4), and Scope
// closes last with 8. Repeat sets no command, action or relay bits.
constexpr std::array<XWindowKindInfo, kWindowKindCount> kKinds = {{
    {.kind = WindowKind::BoardList,
     .title = QT_TRANSLATE_NOOP("CChildFrame", "Board List"),
     .frameClass = "CFrameBoardList",
     .baseView = "CViewBoardList",
     .icon = WindowIcon::BoardList,
     .notification = kNotifyWindowBoardList,
     .command = 32796,
     .actionName = "actBoardList",
     .toolbarImage = ToolbarImage::BoardList,
     .closeOrder = 0,
     .placedAtOrigin = true,
     .commandOnlyActivates = true,
     .closesWithDrive = false,
     .relays = kRelayRefresh,
     .relaysWhenActive = kActiveToo},
    {.kind = WindowKind::ParamList,
     .title = QT_TRANSLATE_NOOP("CChildFrame", "Parameter List"),
     .frameClass = "CFrameParamList",
     .baseView = "CViewParamList",
     .icon = WindowIcon::Parameter,
     .notification = kNotifyWindowParamList,
     .command = 32801,
     .actionName = "actParamList",
     .toolbarImage = ToolbarImage::ParamList,
     .boardListButton = "btnParamList",
     .closeOrder = 1,
     .relays = kRelayRefresh | kRelayParameterChanged,
     .relaysWhenActive = kActiveToo},
    {.kind = WindowKind::AxisParam,
     .title = QT_TRANSLATE_NOOP("CChildFrame", "Axis Parameter"),
     .frameClass = "CFrameAxisParam",
     .baseView = "CViewAxisParam",
     .icon = WindowIcon::Parameter,
     .notification = kNotifyWindowAxisParam,
     .command = 32795,
     .actionName = "actAxisParam",
     .toolbarImage = ToolbarImage::AxisParam,
     .boardListButton = "btnAxisParam",
     .closeOrder = 2,
     .hasVariants = true,
     .relays = kRelayRefresh | kRelayParameterChanged,
     .relaysWhenActive = kActiveToo},
    {.kind = WindowKind::Motion,
     .title = QT_TRANSLATE_NOOP("CChildFrame", "Motion Test"),
     .frameClass = "CFrameMotion",
     .baseView = "CViewMotion",
     .icon = WindowIcon::Motion,
     .notification = kNotifyWindowMotion,
     .command = 32800,
     .actionName = "actMotion",
     .toolbarImage = ToolbarImage::Motion,
     .boardListButton = "btnMotion",
     .closeOrder = 5,
     .hasVariants = true,
     .relays = kRelayRefresh | kRelayParameterChanged,
     .relaysWhenActive = kActiveToo,
     .indication = DriveWindow::Motion},
    {.kind = WindowKind::Repeat,
     .title = QT_TRANSLATE_NOOP("CChildFrame", "Repeat Test"),
     .frameClass = "CFrameRepeat",
     .baseView = "CViewRepeat",
     .icon = WindowIcon::Motion,
     .notification = kNotifyWindowRepeat,
     .boardListButton = "btnRepeat",
     .closeOrder = 7,
     .multiInstance = true,
     .stopsBeforeClose = true,
     .indication = DriveWindow::Repeat},
    {.kind = WindowKind::IOMonitor,
     .title = QT_TRANSLATE_NOOP("CChildFrame", "I/O Monitoring"),
     .frameClass = "CFrameIOMonitor",
     .baseView = "CViewIOMonitor",
     .icon = WindowIcon::IO,
     .notification = kNotifyWindowIOMonitor,
     .command = 32798,
     .actionName = "actIOMonitor",
     .toolbarImage = ToolbarImage::IOMonitor,
     .boardListButton = "btnIOMonitor",
     .closeOrder = 3,
     .relays = kRelayRefresh | kRelayParameterChanged | kRelayIOMapChanged | kRelayIOLogicChanged |
               kRelayServoState,
     .relaysWhenActive = kActiveToo,
     .indication = DriveWindow::IOMonitor},
    {.kind = WindowKind::IOSetting,
     .title = QT_TRANSLATE_NOOP("CChildFrame", "I/O Setting"),
     .frameClass = "CFrameIOSetting",
     .baseView = "CViewIOSetting",
     .icon = WindowIcon::IO,
     .notification = kNotifyWindowIOSetting,
     .command = 32799,
     .actionName = "actIOSetting",
     .toolbarImage = ToolbarImage::IOSetting,
     .boardListButton = "btnIOSetting",
     .closeOrder = 4,
     .relays = kRelayRefresh | kRelayParameterChanged | kRelayIOMapChanged | kRelayIOLogicChanged,
     .relaysWhenActive = kActiveToo},
    {.kind = WindowKind::PosTable,
     .title = QT_TRANSLATE_NOOP("CChildFrame", "Position Table"),
     .frameClass = "CFramePosTable",
     .baseView = "CViewPosTable",
     .icon = WindowIcon::Motion,
     .notification = kNotifyWindowPosTable,
     .command = 32802,
     .actionName = "actPosTable",
     .toolbarImage = ToolbarImage::PosTable,
     .boardListButton = "btnPosTable",
     .closeOrder = 6,
     .sizable = true,
     .relays = kRelayRefresh | kRelayItemWritten | kRelayFollowItem,
     .relaysWhenActive = kActiveToo,
     .indication = DriveWindow::PosTable},
    {.kind = WindowKind::Scope,
     .title = QT_TRANSLATE_NOOP("CChildFrame", "Scope"),
     .frameClass = "CFrameScope",
     .baseView = "CViewScope",
     .icon = WindowIcon::Motion,
     .notification = kNotifyWindowScope,
     .command = 32810,
     .actionName = "actScope",
     .toolbarImage = ToolbarImage::Motion,
     .boardListButton = "btnScope",
     .closeOrder = 8,
     .multiInstance = true,
     .onePerDrive = true,
     .sizable = true,
     .relays = kRelayRefresh,
     .relaysWhenActive = kActiveToo,
     .indication = std::nullopt},
}};

// Rows are looked up by their kind's number.
constexpr bool RowsInKindOrder()
{
    // Compares each row's kind, cast to its number, with the row's index; being constexpr, it runs
    // at compile time.
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        if (static_cast<std::size_t>(kKinds[i].kind) != i)
            return false;
    return true;
}
// Reordering the enum or the rows without the other stops the build here instead of making
// KindInfo return the wrong row.
static_assert(RowsInKindOrder());

} // namespace

// The span covers the whole table, all kWindowKindCount rows, in kind order.
std::span<const XWindowKindInfo> WindowKinds()
{
    return kKinds;
}

const XWindowKindInfo& KindInfo(WindowKind kind)
{
    // Direct indexing relies on the static check above; the kind must be one of the enum's nine
    // values, as the index is not range-checked.
    return kKinds[static_cast<std::size_t>(kind)];
}

std::optional<WindowKind> KindOfNotification(std::uint32_t code)
{
    // Returns the first row whose notification equals the code; an unknown code gives an empty
    // optional.
    for (const auto& info : kKinds)
        if (info.notification == code)
            return info.kind;
    return std::nullopt;
}

std::optional<WindowKind> KindOfCommand(int command)
{
    // Rows with command 0 are skipped, so asking for 0 yields nothing rather than a command-less
    // row; Repeat, the one row without a command, is therefore never returned.
    for (const auto& info : kKinds)
        if (info.command != 0 && info.command == command)
            return info.kind;
    return std::nullopt;
}

QString KindNotBuiltToolTip()
{
    // Translated in the tavo::CWindowKind context, so translation files must carry the text under
    // that name.
    return QCoreApplication::translate("tavo::CWindowKind", "This window is not available yet.");
}

} // namespace tavo
