// A zone's rule of today as the tz database writes it at the end of each
// compiled zone (POSIX TZ: "CET-1CEST,M3.5.0,M10.5.0/3", "<-03>3"), as the
// rules Windows applies: for the zones its registry has none for.
#pragma once

#include <windows.h>

// False when the rule says what Windows' rules cannot (a day of the year, a
// change at -1:00 or 25:00).
bool RulesOfPosixZone(const char* text, TIME_ZONE_INFORMATION& rules);
