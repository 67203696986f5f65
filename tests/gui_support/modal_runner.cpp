/*
 * Drives code that blocks in a modal loop by running test steps from a thread timer, which that
 * loop itself dispatches. RunModal makes its Session the active one, starts the timer and calls
 * `open`; OnTick then runs one step per tick, or forces the dialogs closed once a timeout has
 * failed the session. Runs may nest, since the outer session is put back afterwards. PumpUntil is
 * separate: it is a message loop of its own for waiting on a condition.
 */
#include "tests/gui_support/modal_runner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace gui_test {
namespace {

struct Session {
    std::vector<DialogStep> steps;
    RunOptions options;
    size_t next = 0;
    // Tick count of the last step or forced close; the timeouts are measured from here.
    DWORD lastProgress = 0;
    int forceAttempts = 0;
    bool failed = false;
};

// The timer callback gets no pointer from its caller, so it finds its session here.
thread_local Session* activeSession = nullptr;
thread_local int swallowedQuits = 0;

bool IsDialogClass(HWND hwnd)
{
    char name[16] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return strcmp(name, "#32770") == 0;
}

void Fail(Session& session, const std::string& why)
{
    // Only the first failure is reported; later ones usually follow from it.
    if (!session.failed)
        ADD_FAILURE() << why;
    session.failed = true;
}

// Ends whatever is open so `open` returns; from the second attempt on also posts WM_QUIT.
void ForceClose(Session& session)
{
    for (HWND dialog : ThreadDialogs())
        EndDialog(dialog, IDCANCEL);
    if (session.forceAttempts++ > 0)
        PostQuitMessage(0);
    // Gives the loops another 500 ms to unwind before the next attempt.
    session.lastProgress = GetTickCount();
}

void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD)
{
    Session* session = activeSession;
    if (!session)
        return;
    // Unsigned differences stay right when the tick count wraps to 0: 5 - 0xFFFFFFFB is 10.
    DWORD now = GetTickCount();
    // After a failure no further step runs; ticks only retry the closing until `open` returns.
    if (session->failed) {
        if (now - session->lastProgress > 500)
            ForceClose(*session);
        return;
    }
    if (session->next < session->steps.size()) {
        HWND dialog = TopmostDialog();
        if (!dialog && session->options.waitForDialog) {
            if (now - session->lastProgress > session->options.appearTimeoutMs) {
                Fail(*session,
                     "step " + std::to_string(session->next + 1) + ": no dialog appeared");
                ForceClose(*session);
            }
            return;
        }
        // Advanced before the step is called, so a tick inside a nested loop takes the following
        // step and not this one again.
        size_t index = session->next++;
        session->lastProgress = now;
        session->steps[index](dialog);  // may open a nested modal loop in which later steps run
        // Time spent inside the step, nested loops included, does not count towards the next
        // timeout.
        session->lastProgress = GetTickCount();
        return;
    }
    if (now - session->lastProgress > session->options.closeTimeoutMs) {
        Fail(*session, "the dialog did not close after the last step");
        ForceClose(*session);
    }
}

}  // namespace

std::vector<HWND> ThreadDialogs()
{
    std::vector<HWND> dialogs;
    DWORD thread = GetCurrentThreadId();
    for (HWND hwnd = GetTopWindow(nullptr); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
        if (GetWindowThreadProcessId(hwnd, nullptr) == thread && IsWindowVisible(hwnd) &&
            IsDialogClass(hwnd))
            dialogs.push_back(hwnd);
    }
    return dialogs;
}

HWND TopmostDialog()
{
    std::vector<HWND> dialogs = ThreadDialogs();
    // The windows were gathered from the front of the Z order, so the first is the topmost.
    return dialogs.empty() ? nullptr : dialogs.front();
}

bool RunModal(const std::function<void()>& open, std::vector<DialogStep> steps,
              const RunOptions& options)
{
    Session session;
    session.steps = std::move(steps);
    session.options = options;
    session.lastProgress = GetTickCount();
    Session* outer = activeSession;
    activeSession = &session;
    UINT_PTR timer = SetTimer(nullptr, 0, options.tickMs, OnTick);
    open();
    KillTimer(nullptr, timer);
    activeSession = outer;

    MSG quit;
    // More than one attempt means WM_QUIT was posted; one still queued would end the next loop on
    // this thread.
    if (session.forceAttempts > 1)
        PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    // `open` may return before its steps are used up, for example when a step closes the dialog
    // early.
    if (!session.failed && session.next < session.steps.size())
        Fail(session, "returned before step " + std::to_string(session.next + 1) + " of " +
                          std::to_string(session.steps.size()) + " ran");
    return !session.failed;
}

bool RunLoopSteps(const std::function<void()>& open, std::vector<DialogStep> steps,
                  RunOptions options)
{
    // Steps then run on each tick whether or not a dialog is open, and get nullptr when none is.
    options.waitForDialog = false;
    return RunModal(open, std::move(steps), options);
}

void PumpMessages(DWORD ms)
{
    PumpUntil([] { return false; }, ms);
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A quit message is counted and dropped, so pumping goes on to the condition or the
            // timeout.
            if (msg.message == WM_QUIT) {
                ++swallowedQuits;
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Tested after the queue is drained and before the clock, so even a timeout of 0 handles
        // waiting messages and checks once.
        if (done())
            return true;
        if (GetTickCount() - start >= timeoutMs)
            return false;
        // Sleeps until a message arrives but at most 10 ms, so a condition that changes without
        // one is still noticed.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

int SwallowedQuitMessages() { return swallowedQuits; }

}  // namespace gui_test
