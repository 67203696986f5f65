#include "tool/time/zone_rule_win32.h"

#include <cctype>

#include "store/digits.h"

namespace {

// "CET" or "<-03>".
bool SkipName(const char*& at)
{
    if (*at == '<') {
        while (*at && *at != '>')
            ++at;
        if (*at != '>')
            return false;
        ++at;
        return true;
    }
    const char* start = at;
    while (std::isalpha(static_cast<unsigned char>(*at)))
        ++at;
    return at - start >= 3;
}

bool ReadNumber(const char*& at, int& value, int most)
{
    if (!IsDigit(*at))
        return false;
    value = 0;
    while (IsDigit(*at)) {
        value = value * 10 + (*at++ - '0');
        if (value > most)
            return false;
    }
    return true;
}

// "[+-]hh[:mm[:ss]]" in seconds; `most` bounds the hours.
bool ReadClock(const char*& at, int& seconds, int mostHours)
{
    int sign = 1;
    if (*at == '+' || *at == '-')
        sign = *at++ == '-' ? -1 : 1;
    int hours = 0, minutes = 0, rest = 0;
    if (!ReadNumber(at, hours, mostHours))
        return false;
    if (*at == ':' && !ReadNumber(++at, minutes, 59))
        return false;
    if (*at == ':' && !ReadNumber(++at, rest, 59))
        return false;
    seconds = sign * (hours * 3600 + minutes * 60 + rest);
    return true;
}

// ",Mm.w.d[/time]": the week-in-month form that Windows' rules have.
bool ReadChange(const char*& at, SYSTEMTIME& change)
{
    int month = 0, week = 0, weekday = 0, time = 2 * 3600;
    if (*at++ != ',' || *at++ != 'M' || !ReadNumber(at, month, 12) || month < 1 || *at++ != '.' ||
        !ReadNumber(at, week, 5) || week < 1 || *at++ != '.' || !ReadNumber(at, weekday, 6))
        return false;
    if (*at == '/' && !ReadClock(++at, time, 167))
        return false;
    if (time < 0 || time >= 24 * 3600)
        return false;
    change = SYSTEMTIME{};
    change.wMonth = static_cast<WORD>(month);
    change.wDay = static_cast<WORD>(week);
    change.wDayOfWeek = static_cast<WORD>(weekday);
    change.wHour = static_cast<WORD>(time / 3600);
    change.wMinute = static_cast<WORD>(time / 60 % 60);
    change.wSecond = static_cast<WORD>(time % 60);
    return true;
}

}  // namespace

bool RulesOfPosixZone(const char* text, TIME_ZONE_INFORMATION& rules)
{
    rules = TIME_ZONE_INFORMATION{};
    const char* at = text;
    int standard = 0;
    // POSIX offsets count west of Greenwich, as Windows' Bias does.
    if (!SkipName(at) || !ReadClock(at, standard, 24))
        return false;
    rules.Bias = standard / 60;
    if (!*at)
        return true;
    int daylight = standard - 3600;
    if (!SkipName(at) || (*at != ',' && *at && !ReadClock(at, daylight, 24)))
        return false;
    if (!ReadChange(at, rules.DaylightDate) || !ReadChange(at, rules.StandardDate) || *at)
        return false;
    rules.DaylightBias = (daylight - standard) / 60;
    return true;
}
