// The Read-entries dialog (MAIN_VIEW): shows the entry under the store's one
// cursor, steps through the diary and searches the entries' text.
#include "dialogs/dialogs.h"

#include <cstring>

#include "dialogs/control_names.h"
#include "dialogs/dialog_help.h"
#include "dialogs/entry_dialog_font.h"
#include "dialogs/mood_face.h"
#include "res/resource.h"
#include "store/diary_store.h"
#include "store/entry_lines.h"
#include "store/entry_search.h"
#include "toolkit/dialog_buttons.h"

namespace {

constexpr int kSearchTextSize = 20;  // at most 19 characters are searched for
// The face's top left corner in dialog units, right of the navigation buttons: it
// moves with them whatever the font and the display's DPI make of a unit (at 96 DPI,
// pixel 348, 7).
constexpr int kFaceUnitsX = 232;
constexpr int kFaceUnitsY = 4;

BOOL InitReadEntriesDialog(HWND dialog)
{
    ApplyEntryDialogFont(dialog);
    NameEntryDialogControls(dialog);
    // The first entry is shown once the dialog's own loop runs.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_FIRST, 0), 0);
    return TRUE;
}

void ShowCurrentEntry(HWND dialog)
{
    const EntryHeader& header = theDiary.currentHeader;
    WriteDateLine(dateLine, sizeof dateLine, header.date);
    SetDlgItemTextA(dialog, IDC_ENTRY_DATE, dateLine);
    char time[16];
    WriteTimeLine(time, sizeof time, header.hour, header.minute, header.second);
    SetDlgItemTextA(dialog, IDC_ENTRY_TIME, time);
    SetDlgItemTextA(dialog, IDC_ENTRY_TEXT, entryText);
    NameShownEntryMood(dialog, header.mood);
    // The dialog does no painting of its own: a repaint of that spot wipes the face
    // until the next refresh.
    RECT corner{kFaceUnitsX, kFaceUnitsY, kFaceUnitsX, kFaceUnitsY};
    MapDialogRect(dialog, &corner);
    DrawMoodFace(dialog, header.mood, corner.left, corner.top);
}

void ShowFirst(HWND dialog)
{
    theDiary.First();
    ShowCurrentEntry(dialog);
}

void ShowLast(HWND dialog)
{
    theDiary.Last();
    ShowCurrentEntry(dialog);
}

// `move` is Next or Previous; the entry is shown only when there was one.
void Step(HWND dialog, int (TWMain::*move)())
{
    if ((theDiary.*move)() == 0)
        ShowCurrentEntry(dialog);
}

// Starts from the entry next to the cursor and stops at the diary's end
// without wrapping; a search that finds nothing leaves the display alone.
void Search(HWND dialog, SearchDirection direction)
{
    char wanted[kSearchTextSize];
    GetDlgItemTextA(dialog, IDC_SEARCH_TEXT, wanted, sizeof wanted);
    if (wanted[0] == '\0') {
        MessageBoxA(dialog, "You need to enter text to search for!", nullptr, MB_ICONWARNING);
        return;
    }
    if (SearchEntries(wanted, direction) == 0)
        ShowCurrentEntry(dialog);
}

// Every command counts as handled: Escape and the close box (IDCANCEL) leave the dialog open.
BOOL OnReadEntriesCommand(HWND dialog, int id)
{
    static const toolkit::DialogButtons buttons = {nullptr, toolkit::KeepDialogOpen,
                                                   kDialogHelpFile, HELP_CONTEXT_READ_ENTRIES};
    if (toolkit::OnDialogButton(dialog, id, buttons))
        return TRUE;
    // Files a sync service put in the diary's names since the last step are
    // read from the same place on, so the steps reach the entries they brought.
    theDiary.TakeReplacedFiles();
    switch (id) {
    case IDC_FIRST:
        ShowFirst(dialog);
        break;
    case IDC_PREV:
        Step(dialog, &TWMain::Previous);
        break;
    case IDC_NEXT:
        Step(dialog, &TWMain::Next);
        break;
    case IDC_LAST:
        ShowLast(dialog);
        break;
    case IDC_SEARCH_NEXT:
        Search(dialog, SearchDirection::Forward);
        break;
    case IDC_SEARCH_PREV:
        Search(dialog, SearchDirection::Backward);
        break;
    default:
        break;
    }
    return TRUE;
}

}  // namespace

INT_PTR CALLBACK ReadEntriesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return InitReadEntriesDialog(dialog);
    case WM_COMMAND:
        return OnReadEntriesCommand(dialog, LOWORD(wParam));
    default:
        return FALSE;
    }
}
