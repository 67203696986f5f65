// Screenshots for the README, taken from the screen as the user sees it.
#pragma once

#include <windows.h>

#include <string>

namespace gui_test {

// The window as it is on the screen, as a 24-bit BMP file at `path`.
void SaveWindowAsBmp(HWND hwnd, const std::string& path);

}  // namespace gui_test
