// The passphrase dialog of a sealed diary (PASSPHRASE_DIALOG), opened with a
// PassphraseRequest as its parameter. Ends with IDOK once the key is open,
// IDCANCEL on Cancel, IDABORT when the key file cannot be opened at all.
#pragma once

#include <windows.h>

#include <string>

#include "sealed/diary_key.h"

constexpr const char* kWrongPassphrase = "Wrong passphrase. Please try again.";

struct PassphraseRequest {
    const std::string* keyFile;  // TARNWLK.DAT's bytes
    DiaryKey* key;               // set when the passphrase opens it
    KeyFileOutcome outcome = KeyFileOutcome::WrongPassphrase;
};

INT_PTR CALLBACK PassphraseDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
