// A mood's face icon drawn straight onto a dialog's surface (About box, Read dialog).
#pragma once

#include <windows.h>

#include "store/diary_format.h"

// Draws the face of `mood` (its icon in the program's module; nothing for a mood
// without a face) with its top left corner at x, y of the window's client area.
// The window does not repaint it: a repaint of that spot wipes the face until
// the next draw.
void DrawMoodFace(HWND window, Mood mood, int x, int y);
