/*
 * Makes the text boxes' font on first use and lends it out; WM_SETFONT passes no ownership, so the
 * handle must outlive the boxes using it.
 */
#include "dialogs/entry_dialog_font.h"

#include "res/resource.h"
#include "store/diary_store.h"

HFONT EntryDialogFont()
{
    if (!theDiary.dialogFont) {
        // The negative height asks for characters 12 units high, internal leading not counted.
        theDiary.dialogFont = CreateFontA(
            -12, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS,
            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Courier New");
    }
    return static_cast<HFONT>(theDiary.dialogFont);
}

void ApplyEntryDialogFont(HWND dialog)
{
    SendDlgItemMessageA(dialog, IDC_ENTRY_TEXT, WM_SETFONT,
                        reinterpret_cast<WPARAM>(EntryDialogFont()), TRUE);
}
