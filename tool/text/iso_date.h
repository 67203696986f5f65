// The one way the tool writes a date: ISO 8601's 2024-02-29.
#pragma once

#include <string>

// Four digits of year (more for a year past 9999), two of month and of day.
std::string IsoDateText(int year, int month, int day);
