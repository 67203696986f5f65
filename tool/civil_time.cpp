#include "tool/civil_time.h"

#include <cstdio>

namespace {

std::int64_t FloorDivide(std::int64_t value, std::int64_t by)
{
    return (value >= 0 ? value : value - by + 1) / by;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly `count` digits at `at`.
bool ReadDigits(const std::string& text, std::size_t at, std::size_t count, int& value)
{
    if (at + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!IsDigit(text[i]))
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

// Counted in 400-year eras of 146,097 days starting on March 1, so that the leap
// day ends a year of the count.
std::int64_t DaysFromCivil(int year, int month, int day)
{
    const std::int64_t shiftedYear = month <= 2 ? year - 1 : year;
    const std::int64_t era = FloorDivide(shiftedYear, 400);
    const std::int64_t yearOfEra = shiftedYear - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

int WeekdayOf(int year, int month, int day)
{
    // 1970-01-01 was a Thursday.
    return static_cast<int>(((DaysFromCivil(year, month, day) + 4) % 7 + 7) % 7);
}

bool IsRealDate(int year, int month, int day)
{
    if (month < 1 || month > 12 || day < 1)
        return false;
    static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day > kDays[month - 1])
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day <= 28 || leap;
}

bool IsRealTime(int hour, int minute, int second)
{
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

std::int64_t SecondsOfStamp(const LocalStamp& stamp)
{
    return DaysFromCivil(stamp.year, stamp.month, stamp.day) * 86400 + stamp.hour * 3600 +
           stamp.minute * 60 + stamp.second;
}

LocalStamp StampOfSeconds(std::int64_t seconds)
{
    const std::int64_t days = FloorDivide(seconds, 86400);
    const std::int64_t inDay = seconds - days * 86400;
    const std::int64_t shifted = days + 719468;
    const std::int64_t era = FloorDivide(shifted, 146097);
    const std::int64_t dayOfEra = shifted - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    LocalStamp stamp;
    stamp.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    stamp.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    stamp.year = static_cast<int>(yearOfEra + era * 400 + (stamp.month <= 2 ? 1 : 0));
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
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", stamp.year, stamp.month,
                  stamp.day, stamp.hour, stamp.minute, stamp.second);
    return text;
}

std::string ShownStampText(const LocalStamp& stamp)
{
    static const char* const kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (!IsStorableStamp(stamp))
        return StampText(stamp);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %s %02d, %04d at %02d:%02d:%02d",
                  kWeekdays[WeekdayOf(stamp.year, stamp.month, stamp.day)],
                  kMonths[stamp.month - 1], stamp.day, stamp.year, stamp.hour, stamp.minute,
                  stamp.second);
    return text;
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
