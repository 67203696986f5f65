// The access gate's log-in dialog (SECURITY_DIALOG), opened by the main frame with
// DialogBoxParam over its template (no owner window, parameter 0).
#pragma once

#include <windows.h>

// Compares the typed name and password with theSettings' and leaves the outcome
// in accessDenied.
INT_PTR CALLBACK SecurityDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
