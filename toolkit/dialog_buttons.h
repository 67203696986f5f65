// The OK, Cancel and Help buttons of a dialog, handled alike in every dialog:
// a dialog names only the steps its own buttons take.
#pragma once

#include <windows.h>

namespace toolkit {

using DialogStep = BOOL (*)(HWND dialog);

// Cancel's step in a dialog that only OK ends: Escape and the close box do nothing.
BOOL KeepDialogOpen(HWND dialog);

struct DialogButtons {
    DialogStep ok = nullptr;         // null: OK ends the dialog with IDOK
    DialogStep cancel = nullptr;     // null: Cancel ends it with 0
    const char* helpFile = nullptr;  // null: the dialog has no Help button
    ULONG_PTR helpTopic = 0;         // shown as a pop-up next to the dialog
};

// Takes the step of `id` when it is IDOK, IDCANCEL or IDHELP and the dialog
// has that button, answering the step's result; FALSE for every other command.
BOOL OnDialogButton(HWND dialog, int id, const DialogButtons& buttons);

}  // namespace toolkit
