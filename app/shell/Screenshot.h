#pragma once
#include <QString>

namespace tavo {

class CMainFrame;

// Pictures of what a user sees, for the README: the main window (connected to
// COM<comNumber> with the board list and the command bar when comNumber is
// not 0), or the connect dialog as the start-up timer opens it. Returns the
// program's exit code.
int RunScreenshot(CMainFrame& frame, const QString& path, bool connectDialog, int comNumber);

} // namespace tavo
