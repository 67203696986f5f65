// A real window manager on the tests' X display (openbox, which scripts/test.sh starts
// for the tests labelled window_manager), seen and driven as a user's desktop sees and
// drives it: through xdotool and xprop, Unix programs that Wine starts like its own.
// There, the focus follows the window manager's rules, not Wine's.
#pragma once

#include <windows.h>

#include <string>

namespace gui_test {

// Whether a window manager runs on the display (it names itself on the root window).
bool WindowManagerRuns();

// Set in the tests registered to run under a window manager: without one they skip.
bool WindowManagerWanted();

// The X window that holds a top-level window, or 0.
unsigned long XWindowOf(HWND window);

// The window manager's active window (_NET_ACTIVE_WINDOW), or 0.
unsigned long ActiveXWindow();

// Activates the window as a click on it or a pager does (the window manager's own
// rules allow that), and waits until the window manager has.
bool ActivateAsTheUser(HWND window);

// Whether the window becomes the window manager's active window within the time.
bool BecomesActive(HWND window, DWORD timeoutMs = 3000);

// Keys typed on the X display into the window that has its focus ("alt+F4", "F3").
void TypeOnTheDisplay(const std::string& keys);

// Why the window manager's active window is not `window`, for a failure's message.
std::string DescribeActiveWindow();

}  // namespace gui_test
