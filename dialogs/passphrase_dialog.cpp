// The passphrase dialog (PASSPHRASE_DIALOG) of a sealed diary, shown at start
// before anything of the diary: a wrong passphrase says so and asks again.
#include "dialogs/passphrase_dialog.h"

#include "res/resource.h"
#include "sealed/locked_bytes.h"
#include "toolkit/accessible_names.h"
#include "toolkit/dialog_buttons.h"
#include "toolkit/secret_edit.h"

namespace {

// Reads the typed passphrase into locked memory, empties the edit box and
// opens the key file with it.
KeyFileOutcome TryPassphrase(HWND dialog, PassphraseRequest& request)
{
    LockedBytes typed(toolkit::kLongestSecretText + 1);
    const UINT size = GetDlgItemTextA(dialog, IDC_PASSPHRASE, reinterpret_cast<char*>(typed.Data()),
                                      static_cast<int>(typed.Size()));
    toolkit::ClearSecretEdit(GetDlgItem(dialog, IDC_PASSPHRASE));
    return OpenKeyFile(*request.keyFile, reinterpret_cast<const char*>(typed.Data()), size,
                       *request.key);
}

BOOL OnOk(HWND dialog)
{
    auto& request = *reinterpret_cast<PassphraseRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
    request.outcome = TryPassphrase(dialog, request);
    if (request.outcome == KeyFileOutcome::WrongPassphrase) {
        SetDlgItemTextA(dialog, IDC_PASSPHRASE_NOTE, kWrongPassphrase);
        SetFocus(GetDlgItem(dialog, IDC_PASSPHRASE));
        return TRUE;
    }
    EndDialog(dialog, request.outcome == KeyFileOutcome::Opened ? IDOK : IDABORT);
    return TRUE;
}

BOOL OnCancel(HWND dialog)
{
    EndDialog(dialog, IDCANCEL);
    return TRUE;
}

}  // namespace

INT_PTR CALLBACK PassphraseDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        toolkit::MakeDialogReadable(dialog);
        toolkit::PrepareSecretEdit(GetDlgItem(dialog, IDC_PASSPHRASE));
        return TRUE;
    case WM_DESTROY:
        // Cancel, the close box, or the program ending with the box still holding a text.
        toolkit::ClearSecretEdit(GetDlgItem(dialog, IDC_PASSPHRASE));
        return FALSE;
    case WM_COMMAND: {
        static const toolkit::DialogButtons buttons = {OnOk, OnCancel};
        return toolkit::OnDialogButton(dialog, LOWORD(wParam), buttons);
    }
    default:
        return FALSE;
    }
}
