// The two places where the portable core meets the system: the clock and
// the ownerless message box. Tests replace them; the program keeps the defaults.
#pragma once

#include <ctime>

using ClockFunction = std::time_t (*)();
using SystemMessageFunction = void (*)(const char* text);

// Current time for StampNow. Default: std::time.
std::time_t CurrentTime();
ClockFunction SetClock(ClockFunction clock);  // nullptr restores the default

// A message box with no owner window and no caption of its own, OK button,
// no icon, above every other window. Default: the system's MessageBox on
// Windows, standard error elsewhere.
void ShowSystemMessage(const char* text);
SystemMessageFunction SetSystemMessage(SystemMessageFunction show);  // nullptr restores

// Re-reads the TZ variable (or the system's zone) before local-time conversions.
void ReloadTimeZone();
