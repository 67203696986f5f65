// The help engine's windows: one help window per process and a short-lived pop-up.
#pragma once

#include <windows.h>

#include "toolkit/help/help_file.h"

// Child id of the help window's read-only text.
const int kHelpTextControlId = 100;

// Shows the topic in the process's help window and answers it. Made on first use, centred over
// the owner's top-level window (the work area without one); Escape closes it.
HWND ShowHelpWindow(HWND owner, const HelpTopic& topic);
// Shows the topic's text in a pop-up near the owner; it closes on a click, a key or deactivation.
HWND ShowHelpPopup(HWND owner, const HelpTopic& topic);
void CloseHelpWindows();

HWND GetHelpWindow();  // nullptr when none is open
HWND GetHelpPopup();   // nullptr when none is open
