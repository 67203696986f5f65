#include "toolkit/dialog_buttons.h"

#include "toolkit/help/help_engine.h"

namespace toolkit {

BOOL KeepDialogOpen(HWND) { return TRUE; }

BOOL OnDialogButton(HWND dialog, int id, const DialogButtons& buttons)
{
    switch (id) {
    case IDOK:
        if (buttons.ok)
            return buttons.ok(dialog);
        EndDialog(dialog, IDOK);
        return TRUE;
    case IDCANCEL:
        if (buttons.cancel)
            return buttons.cancel(dialog);
        EndDialog(dialog, 0);
        return TRUE;
    case IDHELP:
        if (!buttons.helpFile)
            return FALSE;
        ToolkitWinHelp(dialog, buttons.helpFile, HELP_CONTEXTPOPUP, buttons.helpTopic);
        // What the pop-up covered is drawn again before the next message is read.
        UpdateWindow(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace toolkit
