#include "store/system_seams.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

std::time_t SystemClock() { return std::time(nullptr); }

void SystemMessageBox(const char* text)
{
#ifdef _WIN32
    // Topmost, or it would open hidden under a topmost (DS_SYSMODAL) dialog such as
    // Options. Wine makes a box topmost only for MB_SYSTEMMODAL, which without an
    // owner does nothing more on Windows.
    MessageBoxA(nullptr, text, nullptr, MB_OK | MB_TOPMOST | MB_SYSTEMMODAL);
#else
    std::fprintf(stderr, "%s\n", text);
#endif
}

ClockFunction currentClock = SystemClock;
SystemMessageFunction currentMessage = SystemMessageBox;

}  // namespace

std::time_t CurrentTime() { return currentClock(); }

ClockFunction SetClock(ClockFunction clock)
{
    ClockFunction previous = currentClock;
    currentClock = clock ? clock : SystemClock;
    return previous;
}

void ShowSystemMessage(const char* text) { currentMessage(text); }

SystemMessageFunction SetSystemMessage(SystemMessageFunction show)
{
    SystemMessageFunction previous = currentMessage;
    currentMessage = show ? show : SystemMessageBox;
    return previous;
}

void ReloadTimeZone()
{
#ifdef _WIN32
    _tzset();
#else
    tzset();
#endif
}
