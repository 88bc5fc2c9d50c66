#pragma once
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace tavo {

// The eight kinds of drive window the main frame hosts.
enum class WindowKind { BoardList, ParamList, AxisParam, Motion, Repeat, IOMonitor, IOSetting, PosTable };

inline constexpr std::size_t kWindowKindCount = 8;

enum class WindowIcon { BoardList, Parameter, Motion, IO };

struct XWindowKindInfo {
    WindowKind kind;
    const char* title;          // tr() source text in the CChildFrame context
    const char* frameClass;
    const char* baseView;       // view class opened first
    WindowIcon icon;
    std::uint32_t notification; // open request / closed notification
    int command;                // menu and toolbar command, 0 for none
    bool sizable;
};

const XWindowKindInfo& KindInfo(WindowKind kind);
std::optional<WindowKind> KindOfNotification(std::uint32_t code);
std::optional<WindowKind> KindOfCommand(int command);

// Whether windows of that kind can be opened in this build: its view class is known.
bool IsKindBuilt(WindowKind kind);
// Tooltip of the commands that would open a kind that is not built.
QString KindNotBuiltToolTip();

// The view class that serves a drive of that model code in a window of that
// kind: the motion test and axis parameter windows have a variant per model,
// the others one view for all.
QString ViewClassFor(WindowKind kind, std::uint8_t modelCode);

// Port number in the low 16 bits, slave number in the high 16 bits.
inline std::uint32_t MakePortSlave(std::uint8_t port, std::uint8_t slave)
{
    return static_cast<std::uint32_t>(port) | (static_cast<std::uint32_t>(slave) << 16);
}
inline std::uint8_t PortOfPair(std::uint32_t pair) { return static_cast<std::uint8_t>(pair & 0xFFFF); }
inline std::uint8_t SlaveOfPair(std::uint32_t pair) { return static_cast<std::uint8_t>(pair >> 16); }

} // namespace tavo
