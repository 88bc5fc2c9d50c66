#pragma once
#include <string>

namespace tavo {

// Top-level windows of the X display ($DISPLAY) found by their exact title.
// Without a display there are no windows.
class CWindowCloser {
public:
    static bool WindowExists(const std::string& title);
    // Asks the window with that title to close, through the window manager
    // when it offers that, else with WM_DELETE_WINDOW; returns once the X
    // server has taken the request. False when no such window exists or it
    // cannot be asked.
    static bool RequestClose(const std::string& title);
};

} // namespace tavo
