#include "toolkit/secret_edit.h"

#include <string>

namespace toolkit {

void PrepareSecretEdit(HWND edit) { SendMessageA(edit, EM_SETLIMITTEXT, kLongestSecretText, 0); }

void ClearSecretEdit(HWND edit)
{
    if (!edit)
        return;
    const std::string fill(static_cast<std::size_t>(kLongestSecretText), '*');
    // The fill replaces the text in place (a box grows its buffer only for a
    // longer text); replaced once more as an undoable edit, it also covers
    // whatever the undo buffer kept of what was typed and deleted.
    SetWindowTextA(edit, fill.c_str());
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(fill.c_str()));
    SetWindowTextA(edit, "");
    SendMessageA(edit, EM_EMPTYUNDOBUFFER, 0, 0);
}

}  // namespace toolkit
