// Drives modal loops from inside: steps run one by one from a thread timer while
// `open` blocks in its dialog box, message box or message loop.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

namespace gui_test {

// Given the thread's topmost visible dialog-class (#32770) window; message boxes are ones too.
using DialogStep = std::function<void(HWND dialog)>;

struct RunOptions {
    DWORD appearTimeoutMs = 5000;  // how long a step waits for its dialog
    DWORD closeTimeoutMs = 5000;   // how long `open` may take to return after the last step
    UINT tickMs = 20;
    // false: steps run without waiting for a dialog and may be given nullptr (frame tests).
    bool waitForDialog = true;
};

// Runs `open` (DialogBoxParam, a function showing message boxes, CWinApp::Run ...) and,
// inside its loop, each step in turn. A dialog that does not appear or does not close in
// time fails the test: its dialogs are ended (then WM_QUIT is posted) so nothing hangs.
// Answers true when every step ran and `open` returned in time.
bool RunModal(const std::function<void()>& open, std::vector<DialogStep> steps,
              const RunOptions& options = {});

// The same with waitForDialog false: for message loops where steps drive a frame window.
bool RunLoopSteps(const std::function<void()>& open, std::vector<DialogStep> steps,
                  RunOptions options = {});

// The thread's topmost visible dialog-class window, or nullptr.
HWND TopmostDialog();
// All visible dialog-class windows of the thread, topmost first.
std::vector<HWND> ThreadDialogs();

// Dispatches this thread's messages for about `ms` milliseconds. A WM_QUIT met here
// (a main window was destroyed outside a loop) is swallowed and counted.
void PumpMessages(DWORD ms);
// Pumps messages until `done` answers true or `timeoutMs` passes; answers done().
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 3000);
int SwallowedQuitMessages();

}  // namespace gui_test
