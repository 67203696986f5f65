// The toolkit's window classes: registered once for the program's module, all with the
// application icon, so that a window shows it from its first moment.
#pragma once

#include <windows.h>

// The program's numbered application icon, the fallback for modules without "APPICON".
const WORD kApplicationIconId = 700;

// The module's icon group "APPICON" (the exe's first group, the one the shell shows), else its
// icon kApplicationIconId, else the system's application icon (test programs have neither).
HICON LoadApplicationIcon(HINSTANCE module);

// Registers a class of the program's module with the application icon and the arrow cursor,
// unless the module has it already; `background` is a system colour index. Answers false when
// the system refuses the class: no window of that kind can be made then.
bool RegisterToolkitClass(const char* name, WNDPROC procedure, UINT style, int background);
