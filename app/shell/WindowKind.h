#pragma once
#include "app/widgets/AppIcons.h"
#include "models/BoardInterface.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace tavo {

// The kinds of drive window the main frame hosts.
enum class WindowKind { BoardList, ParamList, AxisParam, Motion, Repeat, IOMonitor, IOSetting, PosTable, Scope };

inline constexpr std::size_t kWindowKindCount = 9;

// The notifications the main frame hands on to windows, a bit each, so that
// a kind's row can say which of them it takes.
enum Relay : std::uint32_t {
    kRelayRefresh = 1u << 0,
    kRelayParameterChanged = 1u << 1,
    kRelayIOMapChanged = 1u << 2,
    kRelayIOLogicChanged = 1u << 3,
    kRelayItemWritten = 1u << 4,
    kRelayServoState = 1u << 5,
    kRelayFollowItem = 1u << 6,
};

// Everything the program knows of a window kind; the main frame, the board
// list, the child frames and the view registry loop over these rows.
struct XWindowKindInfo {
    WindowKind kind;
    const char* title;            // tr() source text in the CChildFrame context
    const char* frameClass;       // object name of its child frame
    const char* baseView;         // view class opened first
    WindowIcon icon;
    std::uint32_t notification;   // open request / closed notification
    int command = 0;              // menu and toolbar command, 0 for none
    const char* actionName = nullptr; // object name of the main frame's action for it
    ToolbarImage toolbarImage = ToolbarImage::BoardList;
    const char* boardListButton = nullptr; // object name of the board list button opening it
    int closeOrder = 0;           // closing all drive windows goes lowest first
    bool placedAtOrigin = false;  // put at the top-left corner each time it is opened
    bool commandOnlyActivates = false; // its command activates an open window without restoring it
    bool multiInstance = false;   // a new window for every open request
    bool onePerDrive = false;     // of a multi-instance kind: a request for a shown drive activates its window
    bool closesWithDrive = true;  // asked to close when a drive is removed
    bool stopsBeforeClose = false; // its running test is stopped before its window closes
    bool hasVariants = false;     // its view is chosen by the drive's model code
    bool sizable = false;
    std::uint32_t relays = 0;     // Relay bits it takes
    std::uint32_t relaysWhenActive = 0; // of those, the ones it takes while it is the active child
    // The drive's window-attached indication it raises while it shows the drive.
    std::optional<DriveWindow> indication = std::nullopt;
};

std::span<const XWindowKindInfo> WindowKinds();
const XWindowKindInfo& KindInfo(WindowKind kind);
std::optional<WindowKind> KindOfNotification(std::uint32_t code);
std::optional<WindowKind> KindOfCommand(int command);
// Tooltip of the commands that would open a kind that is not built.
QString KindNotBuiltToolTip();

// Port number in the low 16 bits, slave number in the high 16 bits.
inline std::uint32_t MakePortSlave(std::uint8_t port, std::uint8_t slave)
{
    return static_cast<std::uint32_t>(port) | (static_cast<std::uint32_t>(slave) << 16);
}
inline std::uint8_t PortOfPair(std::uint32_t pair) { return static_cast<std::uint8_t>(pair & 0xFFFF); }
inline std::uint8_t SlaveOfPair(std::uint32_t pair) { return static_cast<std::uint8_t>(pair >> 16); }

} // namespace tavo
