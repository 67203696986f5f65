// The help engine: shows topics of the program's plain-text help files by context number.
// It takes the system's HELP_* commands, so callers ask for help in the terms Windows defines.
#pragma once

#include <windows.h>

#include <string>

// HELP_CONTEXT opens the topic `data` in the help window, HELP_CONTEXTPOPUP in a pop-up
// near `owner`, HELP_QUIT closes both. A missing or malformed file or an unknown topic
// shows the toolkit's failure box (warning icon, application name, no text) and answers FALSE.
BOOL ToolkitWinHelp(HWND owner, const char* helpFile, UINT command, ULONG_PTR data);

// The file the engine reads for a help file name: a bare name ("TARNWL.HLP") is looked up
// in the working folder and, when that has no such file, beside the program. A name with a
// folder in it is used as it is.
std::string ResolveHelpFile(const char* helpFile);
