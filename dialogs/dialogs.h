// The modal dialogs' procedures, opened by the main frame with DialogBoxParam over
// their templates (no owner window, parameter 0).
#pragma once

#include <windows.h>

#include <cstdint>

INT_PTR CALLBACK AddEntryDlgProc(HWND dialog, UINT message, WPARAM wParam,
                                 LPARAM lParam);  // MAIN_DIALOG
INT_PTR CALLBACK ReadEntriesDlgProc(HWND dialog, UINT message, WPARAM wParam,
                                    LPARAM lParam);  // MAIN_VIEW
INT_PTR CALLBACK OptionsDlgProc(HWND dialog, UINT message, WPARAM wParam,
                                LPARAM lParam);  // CONFIG_DIALOG
INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam,
                              LPARAM lParam);  // ABOUT_BOX

// The mood whose face the About box draws next; carried over between openings.
extern int32_t aboutFrame;
