// The one font of the entry dialogs' text boxes, made once and kept in the store.
#pragma once

#include <windows.h>

// The shared font, created on first use and held in theDiary.dialogFont;
// the store deletes it when it shuts down.
HFONT EntryDialogFont();

// Gives the dialog's entry text box the shared font, redrawn at once.
void ApplyEntryDialogFont(HWND dialog);
