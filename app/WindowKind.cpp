/*
 * Holds a per-kind table of window facts and the lookups over it. The lookups give a kind's row by
 * value, the kind for a notification code or command id, and whether a kind's base view class is
 * registered. They also give the view class name that a drive's model code selects for a window.
 */
#include "app/WindowKind.h"

#include "app/ViewRegistry.h"
#include "protocol/MainWindowLink.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace tavo {

namespace {

// Rows are in WindowKind order because KindInfo indexes this array by the enum value; reordering
// the enum or the table would hand out wrong rows.
const std::array<XWindowKindInfo, kWindowKindCount> kKinds = {{
    {WindowKind::BoardList, QT_TRANSLATE_NOOP("CChildFrame", "Board List"), "CFrameBoardList", "CViewBoardList",
     WindowIcon::BoardList, kNotifyWindowBoardList, 32796, false},
    {WindowKind::ParamList, QT_TRANSLATE_NOOP("CChildFrame", "Parameter List"), "CFrameParamList",
     "CViewParamList", WindowIcon::Parameter, kNotifyWindowParamList, 32801, false},
    {WindowKind::AxisParam, QT_TRANSLATE_NOOP("CChildFrame", "Axis Parameter"), "CFrameAxisParam",
     "CViewAxisParam", WindowIcon::Parameter, kNotifyWindowAxisParam, 32795, false},
    {WindowKind::Motion, QT_TRANSLATE_NOOP("CChildFrame", "Motion Test"), "CFrameMotion", "CViewMotion",
     WindowIcon::Motion, kNotifyWindowMotion, 32800, false},
    {WindowKind::Repeat, QT_TRANSLATE_NOOP("CChildFrame", "Repeat Test"), "CFrameRepeat", "CViewRepeat",
     WindowIcon::Motion, kNotifyWindowRepeat, 0, false},
    {WindowKind::IOMonitor, QT_TRANSLATE_NOOP("CChildFrame", "I/O Monitoring"), "CFrameIOMonitor",
     "CViewIOMonitor", WindowIcon::IO, kNotifyWindowIOMonitor, 32798, false},
    {WindowKind::IOSetting, QT_TRANSLATE_NOOP("CChildFrame", "I/O Setting"), "CFrameIOSetting",
     "CViewIOSetting", WindowIcon::IO, kNotifyWindowIOSetting, 32799, false},
    {WindowKind::PosTable, QT_TRANSLATE_NOOP("CChildFrame", "Position Table"), "CFramePosTable",
     "CViewPosTable", WindowIcon::Motion, kNotifyWindowPosTable, 32802, true},
}};

// Suffix of the variant by model code; codes not listed take the base view.
int VariantSuffix(std::uint8_t modelCode)
{
    // Example: model code 20 gives suffix 2, so a motion test window uses "CViewMotion2"; code 7
    // is not listed, gives 0 and keeps the base view.
    switch (modelCode) {
    case 3: return 9;
    case 10: return 3;
    case 20: return 2;
    case 30: return 4;
    case 31: return 10;
    case 35: return 5;
    case 40: return 6;
    case 50: return 7;
    case 60: return 8;
    default: return 0;
    }
}

} // namespace

const XWindowKindInfo& KindInfo(WindowKind kind)
{
    return kKinds[static_cast<std::size_t>(kind)];
}

std::optional<WindowKind> KindOfNotification(std::uint32_t code)
{
    // Linear search; the first row whose notification matches wins.
    for (const auto& info : kKinds)
        if (info.notification == code)
            return info.kind;
    return std::nullopt;
}

std::optional<WindowKind> KindOfCommand(int command)
{
    // Rows with command 0 are skipped, so a command of 0 never matches the repeat test, which has
    // no menu command.
    for (const auto& info : kKinds)
        if (info.command != 0 && info.command == command)
            return info.kind;
    return std::nullopt;
}

bool IsKindBuilt(WindowKind kind)
{
    // Only the base view is checked, so a kind counts as built even if some of its model variants
    // are not registered.
    return IsViewClassRegistered(QString::fromLatin1(KindInfo(kind).baseView));
}

QString KindNotBuiltToolTip()
{
    return QCoreApplication::translate("tavo::CWindowKind", "This window is not available yet.");
}

QString ViewClassFor(WindowKind kind, std::uint8_t modelCode)
{
    const QString base = QString::fromLatin1(KindInfo(kind).baseView);
    // Only motion test and axis parameter windows have variants. Example: axis parameter with
    // model code 31 gives suffix 10 and "CViewAxisParam10".
    if (kind != WindowKind::Motion && kind != WindowKind::AxisParam)
        return base;
    const int suffix = VariantSuffix(modelCode);
    return suffix == 0 ? base : base + QString::number(suffix);
}

} // namespace tavo
