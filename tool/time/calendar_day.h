// Calendar days as the tool's date options and its day-by-day statistics need
// them: parsed from the command line, read from an entry's date texts, counted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/diary_format.h"

struct CalendarDay {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to the month's length

    // Days since 1970-01-01 (negative before): consecutive days differ by one.
    std::int64_t Number() const;
    static CalendarDay FromNumber(std::int64_t number);
    // 0 (Sunday) to 6 (Saturday), as the diary's weekday table counts.
    int Weekday() const;
    std::string Iso() const;  // 2024-02-29

    bool operator==(const CalendarDay& other) const
    {
        return year == other.year && month == other.month && day == other.day;
    }
    bool operator!=(const CalendarDay& other) const { return !(*this == other); }
    bool operator<(const CalendarDay& other) const { return Number() < other.Number(); }
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// The entry's date, or nothing when its texts are not a date (a damaged file).
// Reads only inside the fields, whether or not they are terminated.
std::optional<CalendarDay> DayOfEntry(const EntryDate& date);

// Today in the local time zone (TZ when set), as the store stamps entries.
CalendarDay Today();

// A span of whole days named on the command line: YYYY-MM-DD, YYYY-MM or YYYY.
struct DaySpan {
    CalendarDay first;
    CalendarDay last;
};
// Nothing when `text` is not one of the three forms or names no real day.
std::optional<DaySpan> ParseDaySpan(const std::string& text);
// YYYY-MM-DD alone.
std::optional<CalendarDay> ParseDay(const std::string& text);
