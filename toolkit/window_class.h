// The toolkit's window classes: registered once for the program's module, all with the
// application icon, so that a window shows it from its first moment.
#pragma once

#include <windows.h>

// The module's icon group "APPICON" (the exe's first group, the one the shell shows), else its
// icon `numberedIconId` (none when 0), else the system's application icon.
HICON LoadApplicationIcon(HINSTANCE module, WORD numberedIconId);

// Registers a class of the program's module with the application icon (the numbered one of
// CWinApp::m_numberedIconId as the fallback) and the arrow cursor,
// unless the module has it already; `background` is a system colour index. Answers false when
// the system refuses the class: no window of that kind can be made then.
bool RegisterToolkitClass(const char* name, WNDPROC procedure, UINT style, int background);
