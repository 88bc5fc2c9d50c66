/*
 * Answers lookups over the window-kind table: by kind through direct indexing, and by notification
 * code or menu command through a linear scan that returns the first matching row. A compile-time
 * check makes the direct indexing sound by requiring that each row sits at its kind's number.
 */
#include "app/kit/WindowKind.h"

#include "protocol/MainWindowLink.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace tavo {

namespace {

using kinds_detail::kWindowKinds;

// Rows are looked up by their kind's number.
constexpr bool RowsInKindOrder()
{
    for (std::size_t i = 0; i < std::size(kWindowKinds); ++i)
        if (static_cast<std::size_t>(kWindowKinds[i].kind) != i)
            return false;
    return true;
}
static_assert(RowsInKindOrder());

} // namespace

std::span<const XWindowKindInfo> WindowKinds()
{
    return kWindowKinds;
}

const XWindowKindInfo& KindInfo(WindowKind kind)
{
    // No search: the static_assert above guarantees that row i describes the kind whose number is
    // i.
    return kWindowKinds[static_cast<std::size_t>(kind)];
}

std::optional<WindowKind> KindOfNotification(std::uint32_t code)
{
    for (const auto& info : kWindowKinds)
        if (info.notification == code)
            return info.kind;
    return std::nullopt;
}

std::optional<WindowKind> KindOfCommand(int command)
{
    for (const auto& info : kWindowKinds)
        if (info.command != 0 && info.command == command)
            return info.kind;
    return std::nullopt;
}

QString KindNotBuiltToolTip()
{
    return QCoreApplication::translate("tavo::CWindowKind", "This window is not available yet.");
}

} // namespace tavo
