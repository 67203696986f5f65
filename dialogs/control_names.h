// What a screen reader calls the controls of the entry dialogs whose own text
// does not say it: the faces and their buttons, the arrows, the entry box.
#pragma once

#include <windows.h>

#include "store/diary_format.h"

// The Add and the Read dialog share their ids: one table names both.
void NameEntryDialogControls(HWND dialog);

// The Read dialog's face is drawn, not a control: the entry box's name says
// the mood of the entry shown.
void NameShownEntryMood(HWND dialog, Mood mood);
