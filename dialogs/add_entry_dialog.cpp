// The Add-entry dialog (MAIN_DIALOG): stamps the moment of opening, takes a
// text and a mood, and appends them to the diary on OK.
#include "dialogs/dialogs.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "dialogs/ansi_entry_text.h"
#include "dialogs/control_names.h"
#include "dialogs/dialog_help.h"
#include "dialogs/entry_dialog_font.h"
#include "res/resource.h"
#include "store/byte_operations.h"
#include "store/diary_format.h"
#include "store/diary_store.h"
#include "toolkit/dialog_buttons.h"

namespace {

constexpr int kMoodButtonBase = IDC_MOOD_0;  // each mood button's id is this + its mood

// The chosen mood lives in the dialog's own window data, not in the store's
// header: a graph repaint inside the dialog's loop reloads that header.
void RememberMood(HWND dialog, Mood mood) { SetWindowLongPtrA(dialog, DWLP_USER, mood); }
Mood ChosenMood(HWND dialog) { return static_cast<Mood>(GetWindowLongPtrA(dialog, DWLP_USER)); }

bool IsMoodButton(int id) { return id >= IDC_MOOD_M2 && id <= IDC_MOOD_P2; }

BOOL InitAddEntryDialog(HWND dialog)
{
    theDiary.currentHeader.scrambled = 0;
    theDiary.currentHeader.mood = 0;
    RememberMood(dialog, 0);
    CheckRadioButton(dialog, IDC_MOOD_M2, IDC_MOOD_P2, IDC_MOOD_0);
    theDiary.StampNow();
    SetDlgItemTextA(dialog, IDC_ENTRY_DATE, dateLine);
    SetDlgItemTextA(dialog, IDC_ENTRY_TIME, timeLine);
    ApplyEntryDialogFont(dialog);
    NameEntryDialogControls(dialog);
    // Typing and pasting stop visibly where an entry ends.
    SendDlgItemMessageA(dialog, IDC_ENTRY_TEXT, EM_LIMITTEXT, static_cast<WPARAM>(kMaxWrittenText),
                        0);
    return FALSE;
}

// Hands text and mood to the store in the form it appends: scrambled in entryText.
int AppendComposedEntry(const std::string& text, Mood mood)
{
    std::memcpy(entryText, text.data(), text.size());
    ScrambleBytes(entryText, text.size());  // a byte turned 0 stays part of the text
    theDiary.currentHeader.textLength = static_cast<std::int32_t>(text.size());
    theDiary.currentHeader.mood = mood;
    theDiary.currentHeader.scrambled = 1;
    return theDiary.AppendEntry();
}

bool ConfirmQuestionMarks(HWND dialog)
{
    return MessageBoxA(
               dialog,
               "Some characters of this entry cannot be stored in the diary and would be saved as "
               "question marks. Save it anyway?",
               "Warning!", MB_YESNO | MB_ICONWARNING) == IDYES;
}

BOOL SaveEntry(HWND dialog)
{
    // Text and mood stay in this frame until the append, whatever the message
    // boxes' loops do to the store's buffers meanwhile.
    const AnsiEntryText typed = ReadAnsiEntryText(GetDlgItem(dialog, IDC_ENTRY_TEXT));
    const Mood mood = ChosenMood(dialog);
    if (typed.lossy && !ConfirmQuestionMarks(dialog))
        return TRUE;
    if (typed.bytes.empty() &&
        MessageBoxA(dialog, "Save Empty Entry?", "Warning!", MB_YESNO | MB_ICONERROR) != IDYES)
        return TRUE;
    if (AppendComposedEntry(typed.bytes, mood) != 0) {
        // The box still holds the text, so the user can try again or copy it.
        MessageBoxA(dialog, "Unable to add the entry!", nullptr, MB_OK);
        return TRUE;
    }
    EndDialog(dialog, IDOK);
    return TRUE;
}

BOOL AbortEntry(HWND dialog)
{
    if (MessageBoxA(dialog, "Abort Entry?", "Warning!", MB_YESNO | MB_ICONQUESTION) == IDYES)
        EndDialog(dialog, 0);
    return TRUE;
}

BOOL OnAddEntryCommand(HWND dialog, int id)
{
    static const toolkit::DialogButtons buttons = {SaveEntry, AbortEntry, kDialogHelpFile,
                                                   HELP_CONTEXT_ADD_ENTRY};
    if (!IsMoodButton(id))
        return toolkit::OnDialogButton(dialog, id, buttons);
    // The buttons are automatic: the system moves the check mark itself.
    RememberMood(dialog, id - kMoodButtonBase);
    return TRUE;
}

// Ending the session would lose the typed text: the user finishes or aborts the entry first.
BOOL AnswerEndSession(HWND dialog)
{
    const bool holdsText = GetWindowTextLengthW(GetDlgItem(dialog, IDC_ENTRY_TEXT)) > 0;
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, holdsText ? FALSE : TRUE);
    return TRUE;
}

}  // namespace

INT_PTR CALLBACK AddEntryDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return InitAddEntryDialog(dialog);
    case WM_COMMAND:
        return OnAddEntryCommand(dialog, LOWORD(wParam));
    case WM_QUERYENDSESSION:
        return AnswerEndSession(dialog);
    default:
        return FALSE;
    }
}
