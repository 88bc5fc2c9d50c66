#pragma once
#include <QIcon>
#include <QPixmap>

namespace tavo {

// The program's own pictures, drawn at run time: toolbar images in three
// states (normal, hot, disabled), window icons, the program icon and the
// product picture of the connect dialog.
enum class ToolbarImage { Connect, BoardList, ParamList, AxisParam, IOMonitor, IOSetting, Motion, PosTable, CommandBar };
enum class ImageState { Normal, Hot, Disabled };
// The pictures of the child windows' title bars.
enum class WindowIcon { BoardList, Parameter, Motion, IO };

QPixmap ToolbarPixmap(ToolbarImage image, ImageState state, int size = 32);
// An icon whose Normal, Active (hot) and Disabled modes are the three images.
QIcon ToolbarIcon(ToolbarImage image);
QIcon WindowKindIcon(WindowIcon icon);
QIcon ProgramIcon();
// The previous (left) and next (right) slave buttons' pictures.
QIcon SlaveStepIcon(bool next);
QPixmap ProductPicture(int width, int height);
// A status lamp, lit (green) or dark; drawn once per state and size.
QPixmap LampPixmap(bool lit, int size = 16);
// A small amber dot: changes written to a drive but not saved to its ROM.
QPixmap UnsavedMarkPixmap();
// A small red mark with "!": a drive whose alarm is active.
QPixmap AlarmMarkPixmap();

} // namespace tavo
