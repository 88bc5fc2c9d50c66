#pragma once
#include "app/widgets/AppIcons.h"
#include "models/BoardInterface.h"
#include "protocol/MainWindowLink.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace tavo {

// The kinds of drive window the main frame hosts.
enum class WindowKind {
    BoardList,
    ParamList,
    AxisParam,
    Motion,
    Repeat,
    IOMonitor,
    IOSetting,
    PosTable,
    Scope,
    Journal
};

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
    const char* title;           // tr() source text in the CChildFrame context
    const char* commandLineName; // in --open KIND
    const char* frameClass;      // object name of its child frame
    const char* baseView;        // view class opened first
    WindowIcon icon;
    std::uint32_t notification;       // open request / closed notification
    int command = 0;                  // menu and toolbar command, 0 for none
    const char* actionName = nullptr; // object name of the main frame's action for it
    ToolbarImage toolbarImage = ToolbarImage::BoardList;
    const char* boardListButton = nullptr; // object name of the board list button opening it
    int closeOrder = 0;                    // closing all drive windows goes lowest first
    bool placedAtOrigin = false;           // put at the top-left corner each time it is opened
    bool commandOnlyActivates = false;     // its command activates an open window without restoring it
    bool multiInstance = false;            // a new window for every open request
    bool onePerDrive = false;              // of a multi-instance kind: a request for a shown drive activates its window
    bool closesWithDrive = true;           // asked to close when a drive is removed
    bool stopsBeforeClose = false;         // its running test is stopped before its window closes
    bool hasVariants = false;              // its view is chosen by the drive's model code
    bool sizable = false;
    // Opened without a slave (its command, --open KIND) it shows every drive,
    // not the first: the open request carries no port/slave pair.
    bool wholeLine = false;
    std::uint32_t relays = 0;           // Relay bits it takes
    std::uint32_t relaysWhenActive = 0; // of those, the ones it takes while it is the active child
    // The drive's window-attached indication it raises while it shows the drive.
    std::optional<DriveWindow> indication = std::nullopt;
};

namespace kinds_detail {
// Changes of parameters, of the I/O map and of the servo state pass over the
// active child: the user made them there, and it shows them already.
inline constexpr std::uint32_t kActiveToo = kRelayRefresh | kRelayIOLogicChanged | kRelayItemWritten | kRelayFollowItem;

inline constexpr XWindowKindInfo kWindowKinds[] = {
    {.kind = WindowKind::BoardList,
     .title = QT_TRANSLATE_NOOP("CChildFrame", "Board List"),
     .commandLineName = "board-list",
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
     .relaysWhenActive = kActiveToo,
     .indication = std::nullopt},
    {.kind = WindowKind::ParamList,
     .title = QT_TRANSLATE_NOOP("CChildFrame", "Parameter List"),
     .commandLineName = "param-list",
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
     .relaysWhenActive = kActiveToo,
     .indication = std::nullopt},
    {.kind = WindowKind::AxisParam,
     .title = QT_TRANSLATE_NOOP("CChildFrame", "Axis Parameter"),
     .commandLineName = "axis-param",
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
     .relaysWhenActive = kActiveToo,
     .indication = std::nullopt},
    {.kind = WindowKind::Motion,
     .title = QT_TRANSLATE_NOOP("CChildFrame", "Motion Test"),
     .commandLineName = "motion",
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
     .commandLineName = "repeat",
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
     .commandLineName = "io-monitor",
     .frameClass = "CFrameIOMonitor",
     .baseView = "CViewIOMonitor",
     .icon = WindowIcon::IO,
     .notification = kNotifyWindowIOMonitor,
     .command = 32798,
     .actionName = "actIOMonitor",
     .toolbarImage = ToolbarImage::IOMonitor,
     .boardListButton = "btnIOMonitor",
     .closeOrder = 3,
     .relays = kRelayRefresh | kRelayParameterChanged | kRelayIOMapChanged | kRelayIOLogicChanged | kRelayServoState,
     .relaysWhenActive = kActiveToo,
     .indication = DriveWindow::IOMonitor},
    {.kind = WindowKind::IOSetting,
     .title = QT_TRANSLATE_NOOP("CChildFrame", "I/O Setting"),
     .commandLineName = "io-setting",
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
     .relaysWhenActive = kActiveToo,
     .indication = std::nullopt},
    {.kind = WindowKind::PosTable,
     .title = QT_TRANSLATE_NOOP("CChildFrame", "Position Table"),
     .commandLineName = "pos-table",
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
     .commandLineName = "scope",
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
    // It reads the store, not the drive: it stays when a drive goes.
    {.kind = WindowKind::Journal,
     .title = QT_TRANSLATE_NOOP("CChildFrame", "Fault Journal"),
     .commandLineName = "journal",
     .frameClass = "CFrameJournal",
     .baseView = "CViewFaultJournal",
     .icon = WindowIcon::BoardList,
     .notification = kNotifyWindowJournal,
     .command = 32811,
     .actionName = "actJournal",
     .toolbarImage = ToolbarImage::BoardList,
     .boardListButton = "btnJournal",
     .closeOrder = 9,
     .closesWithDrive = false,
     .sizable = true,
     .wholeLine = true,
     .relays = 0,
     .relaysWhenActive = 0,
     .indication = std::nullopt},
};
} // namespace kinds_detail

// Rows in the order of WindowKind (checked where they are looked up).
inline constexpr std::size_t kWindowKindCount = std::size(kinds_detail::kWindowKinds);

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
inline std::uint8_t PortOfPair(std::uint32_t pair)
{
    return static_cast<std::uint8_t>(pair & 0xFFFF);
}
inline std::uint8_t SlaveOfPair(std::uint32_t pair)
{
    return static_cast<std::uint8_t>(pair >> 16);
}

} // namespace tavo
