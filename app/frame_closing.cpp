// Exit, every close of the frame and the end of the session while one of the frame's
// commands waits in a modal loop (a dialog, or a message box of one or of the frame).
// The dialogs have no owner, so the frame stays enabled under them; closing it then
// would end the dialog's loop without a word and lose what it holds, and the command
// would go on inside a deleted frame. Instead the open dialog is brought forward.
#include "app/main_wnd.h"

#include <cstring>
#include <vector>

namespace {

// Commands of the frame now running, nested ones included.
int runningCommands = 0;

class RunningCommand {
public:
    RunningCommand() { ++runningCommands; }
    ~RunningCommand() { --runningCommands; }
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;
};

bool IsDialogWindow(HWND window)
{
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    return std::strcmp(name, "#32770") == 0;
}

// This thread's visible dialogs and message boxes, topmost first.
std::vector<HWND> OpenDialogs()
{
    std::vector<HWND> dialogs;
    const DWORD thread = GetCurrentThreadId();
    for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
        if (GetWindowThreadProcessId(window, nullptr) == thread && IsWindowVisible(window) &&
            IsDialogWindow(window))
            dialogs.push_back(window);
    }
    return dialogs;
}

// Maps the window again, on top and active: a window manager on X focuses a window as
// it is mapped.
void ShowAgain(HWND window)
{
    constexpr UINT kInPlace = SWP_NOMOVE | SWP_NOSIZE;
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 kInPlace | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, kInPlace | SWP_SHOWWINDOW);
}

// The program owns the foreground here (the user has just closed its frame), so the
// system lets it give the foreground to the window; where it does not, the window
// flashes. A window manager on X (Wine's desktop) leaves its focus on the frame for a
// change of the foreground: the window (and for a message box first the dialog it
// belongs to) is shown again before it is made the foreground window.
void BringForward(HWND window)
{
    HWND dialog = GetAncestor(window, GA_ROOTOWNER);
    if (dialog && dialog != window)
        ShowAgain(dialog);
    ShowAgain(window);
    if (!SetForegroundWindow(window)) {
        FLASHWINFO flash{sizeof flash, window, FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
        FlashWindowEx(&flash);
    }
}

// The topmost one that takes input: a dialog with a message box open is disabled under it.
void BringOpenDialogForward()
{
    for (HWND dialog : OpenDialogs()) {
        if (IsWindowEnabled(dialog)) {
            BringForward(dialog);
            return;
        }
    }
}

// Each open dialog is asked the system's own question; the Add dialog refuses while it holds text.
bool OpenDialogsLetTheSessionEnd(WPARAM wParam, LPARAM lParam)
{
    bool agreed = true;
    for (HWND dialog : OpenDialogs())
        agreed = SendMessageA(dialog, WM_QUERYENDSESSION, wParam, lParam) != FALSE && agreed;
    return agreed;
}

}  // namespace

LRESULT CMainWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: {
        const RunningCommand running;
        // The frame may be gone when this returns (Exit): nothing here touches it after.
        return CMDIFrameWnd::WindowProc(message, wParam, lParam);
    }
    case WM_CLOSE:
        // The close box, the system menu and Alt+F4 all arrive here.
        if (runningCommands > 0) {
            BringOpenDialogForward();
            return 0;
        }
        break;
    case WM_QUERYENDSESSION:
        if (!OpenDialogsLetTheSessionEnd(wParam, lParam)) {
            BringOpenDialogForward();
            return FALSE;
        }
        break;
    default:
        break;
    }
    return CMDIFrameWnd::WindowProc(message, wParam, lParam);
}

void CMainWnd::OnExit()
{
    // Exit itself is one running command; any other is waiting in a dialog beneath it.
    if (runningCommands > 1) {
        BringOpenDialogForward();
        return;
    }
    DestroyWindow();
}
