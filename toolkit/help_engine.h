// The help engine, in the call shape of the system's old one.
#pragma once

#include <windows.h>

// HELP_CONTEXT opens the topic `data` in the help window, HELP_CONTEXTPOPUP in a pop-up
// near `owner`, HELP_QUIT closes both. A missing or malformed file or an unknown topic
// shows the toolkit's failure box (warning icon, application name, no text) and answers FALSE.
BOOL ToolkitWinHelp(HWND owner, const char* helpFile, UINT command, ULONG_PTR data);
