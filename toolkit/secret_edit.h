// An edit box that holds a secret (a passphrase): its text read out and the
// box emptied so that the control's own buffers keep no copy of it.
#pragma once

#include <windows.h>

namespace toolkit {

// The longest secret such a box takes (EM_SETLIMITTEXT): a box that never
// grows its buffer leaves no copy in a block it gave back.
constexpr int kLongestSecretText = 256;

// Limits the box to kLongestSecretText.
void PrepareSecretEdit(HWND edit);

// Overwrites the box's text and its undo copy with a fill of the longest
// secret's length, then empties both: the control frees no buffer with the
// secret still in it.
void ClearSecretEdit(HWND edit);

}  // namespace toolkit
