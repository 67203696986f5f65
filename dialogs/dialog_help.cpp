/*
 * Opens a dialog's help topic as a pop-up through the toolkit's help engine.
 */
#include "dialogs/dialog_help.h"

#include "toolkit/help_engine.h"

void ShowDialogHelp(HWND dialog, ULONG_PTR context)
{
    ToolkitWinHelp(dialog, kDialogHelpFile, HELP_CONTEXTPOPUP, context);
}
