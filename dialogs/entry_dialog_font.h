// Creates the one font of the entry dialogs' text boxes (once, kept in the store, which
// releases it at shut-down) and gives it to a dialog's text box.
#pragma once

#include <windows.h>

// The shared font, created on first use and held in theDiary.dialogFont;
// the store deletes it when it shuts down.
HFONT EntryDialogFont();

// Gives the dialog's entry text box the shared font, redrawn at once.
void ApplyEntryDialogFont(HWND dialog);
