#pragma once
#include "app/kit/WindowKind.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

namespace tavo {

class CMainFrame;

// Pictures of what a user sees, for the README: the main window (connected to
// COM<comNumber> with the board list and the command bar when comNumber is
// not 0), or the connect dialog as the start-up timer opens it. Returns the
// program's exit code.
int RunScreenshot(CMainFrame& frame, const QString& path, bool connectDialog, int comNumber);

// A drive window asked for on the command line: "KIND[:SLAVE]".
struct XOpenRequest {
    WindowKind kind = WindowKind::BoardList;
    std::optional<std::uint8_t> slave; // none: the first drive
};
// Nothing, with the reason in `error`, for an unknown kind, a kind not built
// yet or a bad slave number.
std::optional<XOpenRequest> ParseOpenRequest(const QString& text, QString* error);
// The KIND names --open takes, for its help text.
QString OpenKindNames();

// Connects to COM<comNumber>, opens the window for the drive and waits until
// it has loaded what it shows; with a path it then saves that window
// there and exits, without one it stays open. Returns the exit code.
// With a valid `screen`, the main window takes that size with the command bar
// shown, and the picture is of the whole main window.
int RunOpenWindow(CMainFrame& frame, int comNumber, const XOpenRequest& request, const QString& path,
                  QSize screen = {});

} // namespace tavo
