// The access gate's log-in dialog (SECURITY_DIALOG): compares the typed name
// and password with the stored ones, ignoring letter case.
#include "settings/security_dialog.h"

#include "res/resource.h"
#include "settings/settings_file.h"
#include "toolkit/accessible_names.h"
#include "toolkit/dialog_buttons.h"

namespace {

bool TypedPairMatches(HWND dialog)
{
    char name[sizeof Settings::userName];
    char password[sizeof Settings::password];
    GetDlgItemTextA(dialog, IDC_USER_NAME, name, sizeof name);
    GetDlgItemTextA(dialog, IDC_PASSWORD, password, sizeof password);
    return lstrcmpiA(theSettings.userName, name) == 0 &&
           lstrcmpiA(theSettings.password, password) == 0;
}

BOOL CheckLogIn(HWND dialog)
{
    if (TypedPairMatches(dialog)) {
        accessDenied = 0;
        EndDialog(dialog, IDOK);
    } else {
        accessDenied = 1;
        EndDialog(dialog, 0);
    }
    return TRUE;
}

BOOL CancelLogIn(HWND dialog)
{
    accessDenied = 1;
    EndDialog(dialog, 0);
    return TRUE;
}

BOOL OnSecurityCommand(HWND dialog, int id)
{
    static const toolkit::DialogButtons buttons = {CheckLogIn, CancelLogIn};
    return toolkit::OnDialogButton(dialog, id, buttons);
}

}  // namespace

INT_PTR CALLBACK SecurityDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        toolkit::MakeDialogReadable(dialog);
        return FALSE;
    case WM_COMMAND:
        return OnSecurityCommand(dialog, LOWORD(wParam));
    default:
        return FALSE;
    }
}
