// The dialogs' Help buttons: a pop-up topic of the program's help file.
#pragma once

#include <windows.h>

constexpr const char* kDialogHelpFile = "TARNWL.HLP";

// Shows the help file's pop-up topic `context` next to the dialog.
void ShowDialogHelp(HWND dialog, ULONG_PTR context);
