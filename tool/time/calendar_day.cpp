#include "tool/time/calendar_day.h"

#include <cstdio>
#include <ctime>

#include "store/system_seams.h"
#include "store/diary_format.h"
#include "store/digits.h"
#include "tool/text/iso_date.h"

namespace {

// Days from 1970-01-01 to the civil date, and back: the proleptic Gregorian
// calendar, exact for every year the diary's four digits can hold.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const int shiftedMonth = month > 2 ? month - 3 : month + 9;
    const std::int64_t dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

bool IsDay(const CalendarDay& day)
{
    return day.month >= 1 && day.month <= 12 && day.day >= 1 &&
           day.day <= DaysInMonth(day.year, day.month);
}

}  // namespace

std::int64_t CalendarDay::Number() const { return DaysFromCivil(year, month, day); }

CalendarDay CalendarDay::FromNumber(std::int64_t number)
{
    number += 719468;
    const std::int64_t era = (number >= 0 ? number : number - 146096) / 146097;
    const std::int64_t dayOfEra = number - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    CalendarDay result;
    result.day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    result.month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    result.year = static_cast<int>(yearOfEra + era * 400 + (result.month <= 2 ? 1 : 0));
    return result;
}

int CalendarDay::Weekday() const
{
    // 1970-01-01 was a Thursday (4).
    const std::int64_t weekday = (Number() % 7 + 7 + 4) % 7;
    return static_cast<int>(weekday);
}

std::string CalendarDay::Iso() const { return IsoDateText(year, month, day); }

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)
{
    static const int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kLengths[month - 1];
}

std::optional<CalendarDay> DayOfEntry(const EntryDate& date)
{
    if (!AllDigits(date.year, 4) || date.year[4] != '\0' || !AllDigits(date.day, 2) ||
        date.day[2] != '\0' || date.month[3] != '\0')
        return std::nullopt;
    const CalendarDay day{DigitsValue(date.year, 4), MonthNumber(date.month),
                          DigitsValue(date.day, 2)};
    if (!IsDay(day))
        return std::nullopt;
    return day;
}

CalendarDay Today()
{
    ReloadTimeZone();
    const std::time_t now = CurrentTime();
    const std::tm* local = std::localtime(&now);
    if (!local)
        return CalendarDay::FromNumber(now / 86400);
    return {local->tm_year + 1900, local->tm_mon + 1, local->tm_mday};
}

std::optional<DaySpan> ParseDaySpan(const std::string& text)
{
    const char* chars = text.c_str();
    if (text.size() < 4 || !AllDigits(chars, 4))
        return std::nullopt;
    const int year = DigitsValue(chars, 4);
    if (text.size() == 4)
        return DaySpan{{year, 1, 1}, {year, 12, 31}};
    if (text.size() == 7 && chars[4] == '-' && AllDigits(chars + 5, 2)) {
        const int month = DigitsValue(chars + 5, 2);
        if (month < 1 || month > 12)
            return std::nullopt;
        return DaySpan{{year, month, 1}, {year, month, DaysInMonth(year, month)}};
    }
    if (const std::optional<CalendarDay> day = ParseDay(text))
        return DaySpan{*day, *day};
    return std::nullopt;
}

std::optional<CalendarDay> ParseDay(const std::string& text)
{
    const char* chars = text.c_str();
    if (text.size() != 10 || !AllDigits(chars, 4) || chars[4] != '-' || !AllDigits(chars + 5, 2) ||
        chars[7] != '-' || !AllDigits(chars + 8, 2))
        return std::nullopt;
    const CalendarDay day{DigitsValue(chars, 4), DigitsValue(chars + 5, 2),
                          DigitsValue(chars + 8, 2)};
    if (!IsDay(day))
        return std::nullopt;
    return day;
}
