#include "tool/time/civil_time.h"

#include <cstdio>

#include "store/digits.h"
#include "store/entry_lines.h"
#include "tool/text/iso_date.h"
#include "tool/time/calendar_day.h"

namespace {

std::int64_t FloorDivide(std::int64_t value, std::int64_t by)
{
    return (value >= 0 ? value : value - by + 1) / by;
}

}  // namespace

int WeekdayOf(int year, int month, int day) { return CalendarDay{year, month, day}.Weekday(); }

bool IsRealDate(int year, int month, int day)
{
    return day >= 1 && day <= DaysInMonth(year, month);
}

bool IsRealTime(int hour, int minute, int second)
{
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

std::int64_t SecondsOfStamp(const LocalStamp& stamp)
{
    return CalendarDay{stamp.year, stamp.month, stamp.day}.Number() * 86400 + stamp.hour * 3600 +
           stamp.minute * 60 + stamp.second;
}

LocalStamp StampOfSeconds(std::int64_t seconds)
{
    const std::int64_t days = FloorDivide(seconds, 86400);
    const std::int64_t inDay = seconds - days * 86400;
    const CalendarDay day = CalendarDay::FromNumber(days);
    LocalStamp stamp;
    stamp.year = day.year;
    stamp.month = day.month;
    stamp.day = day.day;
    stamp.hour = static_cast<int>(inDay / 3600);
    stamp.minute = static_cast<int>(inDay / 60 % 60);
    stamp.second = static_cast<int>(inDay % 60);
    return stamp;
}

bool IsStorableStamp(const LocalStamp& stamp)
{
    return stamp.year >= 0 && stamp.year <= 9999 &&
           IsRealDate(stamp.year, stamp.month, stamp.day) &&
           IsRealTime(stamp.hour, stamp.minute, stamp.second);
}

std::string StampText(const LocalStamp& stamp)
{
    char time[40];
    std::snprintf(time, sizeof time, " %02d:%02d:%02d", stamp.hour, stamp.minute, stamp.second);
    return IsoDateText(stamp.year, stamp.month, stamp.day) + time;
}

EntryDate EntryDateOf(const LocalStamp& stamp)
{
    return MakeEntryDate(WeekdayOf(stamp.year, stamp.month, stamp.day), stamp.month, stamp.day,
                         stamp.year);
}

std::optional<LocalStamp> StampOfHeader(const EntryHeader& header)
{
    const std::optional<CalendarDay> day = DayOfEntry(header.date);
    if (!day || !IsRealTime(header.hour, header.minute, header.second))
        return std::nullopt;
    LocalStamp stamp;
    stamp.year = day->year;
    stamp.month = day->month;
    stamp.day = day->day;
    stamp.hour = header.hour;
    stamp.minute = header.minute;
    stamp.second = header.second;
    return stamp;
}

std::string ShownStampText(const LocalStamp& stamp)
{
    if (!IsStorableStamp(stamp))
        return StampText(stamp);
    char date[kLongestDateLine + 1];
    char time[kLongestTimeLine + 1];
    WriteDateLine(date, sizeof date, EntryDateOf(stamp));
    WriteTimeLine(time, sizeof time, stamp.hour, stamp.minute, stamp.second);
    return std::string(date) + " at " + time;
}

bool ReadIsoDate(const std::string& text, LocalStamp& stamp)
{
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return false;
    return ReadDigits(text, 0, 4, stamp.year) && ReadDigits(text, 5, 2, stamp.month) &&
           ReadDigits(text, 8, 2, stamp.day) && IsRealDate(stamp.year, stamp.month, stamp.day);
}

bool ReadClockTime(const std::string& text, LocalStamp& stamp)
{
    std::size_t at = 0;
    int hour = 0;
    const std::size_t hourDigits = text.size() > 1 && IsDigit(text[1]) ? 2 : 1;
    if (!ReadDigits(text, 0, hourDigits, hour) || text.size() < hourDigits + 3 ||
        text[hourDigits] != ':')
        return false;
    at = hourDigits + 1;
    int minute = 0;
    int second = 0;
    if (!ReadDigits(text, at, 2, minute))
        return false;
    at += 2;
    if (at < text.size() && text[at] == ':') {
        if (!ReadDigits(text, at + 1, 2, second))
            return false;
        at += 3;
    }
    std::string rest = text.substr(at);
    while (!rest.empty() && rest.front() == ' ')
        rest.erase(0, 1);
    for (char& c : rest)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (rest == "am" || rest == "pm") {
        if (hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + (rest == "pm" ? 12 : 0);
    } else if (!rest.empty()) {
        return false;
    }
    if (!IsRealTime(hour, minute, second))
        return false;
    stamp.hour = hour;
    stamp.minute = minute;
    stamp.second = second;
    return true;
}

bool ReadUtcMoment(const std::string& text, std::int64_t& seconds)
{
    LocalStamp stamp;
    if (!ReadIsoDate(text, stamp) || text.size() < 19 || (text[10] != 'T' && text[10] != ' ') ||
        text[13] != ':' || text[16] != ':')
        return false;
    if (!ReadDigits(text, 11, 2, stamp.hour) || !ReadDigits(text, 14, 2, stamp.minute) ||
        !ReadDigits(text, 17, 2, stamp.second) ||
        !IsRealTime(stamp.hour, stamp.minute, stamp.second))
        return false;
    std::size_t at = 19;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && IsDigit(text[at]))
            ++at;
    }
    std::int64_t offset = 0;
    const std::string zone = text.substr(at);
    if (zone == "Z" || zone.empty()) {
        offset = 0;
    } else if ((zone[0] == '+' || zone[0] == '-') && zone.size() == 6 && zone[3] == ':') {
        int hours = 0;
        int minutes = 0;
        if (!ReadDigits(zone, 1, 2, hours) || !ReadDigits(zone, 4, 2, minutes))
            return false;
        offset = (hours * 60 + minutes) * 60 * (zone[0] == '-' ? -1 : 1);
    } else {
        return false;
    }
    seconds = SecondsOfStamp(stamp) - offset;
    return true;
}
