// Reading and driving dialogs, their controls and message boxes.
#pragma once

#include <windows.h>

#include <ostream>
#include <string>

namespace gui_test {

std::string WindowText(HWND hwnd);
std::string ControlText(HWND dialog, int id);
void SetControlText(HWND dialog, int id, const std::string& text);
// Synchronous: the button's command runs (and any box it opens) before this returns.
void ClickButton(HWND dialog, int id);
// Posted: the command runs in the dialog's loop after the current step.
void PostCommand(HWND dialog, int id);
bool IsChecked(HWND dialog, int id);
// The push, radio or check button with that id, or nullptr: the Add dialog's faces
// share their ids with the radio buttons under them. Works on another process's too.
HWND ButtonWithId(HWND dialog, int id);

enum class IconKind { None, Warning, Information, Error, Question, Other };
std::ostream& operator<<(std::ostream& out, IconKind kind);

struct MessageBoxInfo {
    HWND hwnd = nullptr;  // nullptr: no message box is open
    std::string text;
    std::string caption;
    IconKind icon = IconKind::None;
};

// Whether the dialog is a system message box (it has the box's text control).
bool IsMessageBox(HWND dialog);
MessageBoxInfo ReadMessageBox(HWND box);
// The topmost message box of this thread now open.
MessageBoxInfo FindMessageBox();
// Presses the box's button (IDOK, IDYES, IDNO, IDCANCEL ...); posted, so it closes in its own loop.
void AnswerMessageBox(HWND box, int buttonId);

// Sets the thread's toggle state of a lock key (VK_NUMLOCK, VK_CAPITAL, VK_SCROLL).
void SetLockKey(int virtualKey, bool on);

// Alt+F4 typed to the foreground window, so the key state holds Alt as the
// window's loop reads it: a posted WM_SYSKEYDOWN without Alt held is plain F4.
void TypeAltF4();

}  // namespace gui_test
