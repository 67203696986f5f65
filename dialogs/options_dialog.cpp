// The Options dialog (CONFIG_DIALOG): edits the user name, the password and
// the start-minimized switch, and writes them to the settings file.
#include "dialogs/dialogs.h"

#include "dialogs/dialog_help.h"
#include "res/resource.h"
#include "settings/settings_file.h"
#include "store/diary_store.h"
#include "toolkit/accessible_names.h"
#include "toolkit/dialog_buttons.h"

namespace {

BOOL InitOptionsDialog(HWND dialog)
{
    SetDlgItemTextA(dialog, IDC_USER_NAME, theSettings.userName);
    SetDlgItemTextA(dialog, IDC_PASSWORD, theSettings.password);
    SendDlgItemMessageA(dialog, IDC_START_MINIMIZED, BM_SETCHECK,
                        theSettings.startMinimized == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
    toolkit::MakeDialogReadable(dialog);
    return FALSE;
}

// The controls' values, cut to the record's field widths.
Settings TypedSettings(HWND dialog)
{
    Settings typed{};
    GetDlgItemTextA(dialog, IDC_USER_NAME, typed.userName, sizeof typed.userName);
    GetDlgItemTextA(dialog, IDC_PASSWORD, typed.password, sizeof typed.password);
    typed.startMinimized =
        SendDlgItemMessageA(dialog, IDC_START_MINIMIZED, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    return typed;
}

// A password character equal to the scramble key would end the stored password there.
bool RefuseUnstorablePassword(HWND dialog, const Settings& typed)
{
    if (PasswordIsStorable(typed.password))
        return false;
    MessageBoxA(dialog,
                "The password cannot contain that character. Please choose another password.",
                "Warning!", MB_OK | MB_ICONWARNING);
    SetFocus(GetDlgItem(dialog, IDC_PASSWORD));
    return true;
}

BOOL SaveOptions(HWND dialog)
{
    const Settings typed = TypedSettings(dialog);
    if (RefuseUnstorablePassword(dialog, typed))
        return TRUE;
    const Settings previous = theSettings;
    theSettings = typed;
    if (theDiary.SaveSettings() != 0) {
        // The save has told the user why; memory keeps agreeing with the file,
        // and the dialog stays open to try again or cancel.
        theSettings = previous;
        return TRUE;
    }
    EndDialog(dialog, IDOK);
    return TRUE;
}

BOOL OnOptionsCommand(HWND dialog, int id)
{
    static const toolkit::DialogButtons buttons = {SaveOptions, nullptr, kDialogHelpFile,
                                                   HELP_CONTEXT_OPTIONS};
    return toolkit::OnDialogButton(dialog, id, buttons);
}

}  // namespace

INT_PTR CALLBACK OptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return InitOptionsDialog(dialog);
    case WM_COMMAND:
        return OnOptionsCommand(dialog, LOWORD(wParam));
    default:
        return FALSE;
    }
}
