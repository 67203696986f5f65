// Moments of a day (tool/time/calendar_day.h counts the days) without the C runtime:
// the Windows runtime's gmtime and mktime stop at 1970 and 3000, and imports
// carry dates from anywhere in 0000-9999.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/diary_format.h"

// A date and time of day on the proleptic Gregorian calendar, month 1 to 12.
struct LocalStamp {
    int year = 0;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const LocalStamp& other) const
    {
        return year == other.year && month == other.month && day == other.day &&
               hour == other.hour && minute == other.minute && second == other.second;
    }
    bool operator!=(const LocalStamp& other) const { return !(*this == other); }
};

// 0 (Sunday) to 6.
int WeekdayOf(int year, int month, int day);
bool IsRealDate(int year, int month, int day);
bool IsRealTime(int hour, int minute, int second);

// Seconds since 1970-01-01 00:00:00 of the stamp read as UTC, and back.
std::int64_t SecondsOfStamp(const LocalStamp& stamp);
LocalStamp StampOfSeconds(std::int64_t seconds);

// Whether a diary entry can carry the stamp: a real date and time in the years
// 0000 to 9999, which the entry's four-digit year field holds.
bool IsStorableStamp(const LocalStamp& stamp);

// "2004-10-12 18:38:16", for messages.
std::string StampText(const LocalStamp& stamp);
// The date texts the program writes for the stamp's day (a storable stamp).
EntryDate EntryDateOf(const LocalStamp& stamp);
// The stamp of an entry's header; nothing when it holds no real date and time.
std::optional<LocalStamp> StampOfHeader(const EntryHeader& header);
// "Tue, Oct 12, 2004 at 18:38:16", as the program shows an entry.
std::string ShownStampText(const LocalStamp& stamp);

// Reads "YYYY-MM-DD" at the start of `text`; false when it is not a real date.
bool ReadIsoDate(const std::string& text, LocalStamp& stamp);
// Reads "H:MM", "HH:MM:SS" and the 12-hour "6:50 pm" / "6:50 PM" forms.
bool ReadClockTime(const std::string& text, LocalStamp& stamp);
// Reads an ISO 8601 UTC moment "2004-10-13T00:38:16Z" (fractions of a second
// and an offset "+02:00" are taken too) into seconds since 1970.
bool ReadUtcMoment(const std::string& text, std::int64_t& seconds);
