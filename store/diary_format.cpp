#include "store/diary_format.h"

#include "store/byte_operations.h"

#include <algorithm>
#include <cstdio>

namespace {

template <std::size_t N>
void PutField(char (&field)[N], const char* text)
{
    std::snprintf(field, N, "%s", text);
}

}  // namespace

int MonthNumber(const char* month)
{
    for (int i = 0; i < 12; ++i) {
        if (std::strcmp(month, kMonthTexts[i]) == 0)
            return i + 1;
    }
    return 0;
}

int WeekdayNumber(const char* weekday)
{
    for (int i = 0; i < 7; ++i) {
        if (std::strcmp(weekday, kWeekdayTexts[i]) == 0)
            return i;
    }
    return -1;
}

std::string DateText(const EntryDate& date)
{
    auto field = [](const char* text, std::size_t size) {
        return std::string(text, strnlen(text, size));
    };
    return field(date.weekday, sizeof date.weekday) + " " + field(date.month, sizeof date.month) +
           " " + field(date.day, sizeof date.day) + " " + field(date.year, sizeof date.year);
}

EntryDate MakeEntryDate(int weekday, int month, int day, int year)
{
    EntryDate date{};
    PutField(date.weekday, kWeekdayTexts[std::clamp(weekday, 0, 6)]);
    PutField(date.month, kMonthTexts[std::clamp(month, 1, 12) - 1]);
    std::snprintf(date.day, sizeof date.day, "%02d", std::clamp(day, 0, 99));
    std::snprintf(date.year, sizeof date.year, "%04d", std::clamp(year, 0, 9999));
    return date;
}

EntryHeader MakeEntryHeader(const EntryDate& date, int hour, int minute, int second, Mood mood,
                            std::int32_t textLength)
{
    EntryHeader header{};
    std::memcpy(header.magic, kEntryMagic, sizeof header.magic);
    header.date = date;
    header.scrambled = 1;
    header.hour = hour;
    header.minute = minute;
    header.second = second;
    header.mood = mood;
    header.headerLength = kHeaderLength;
    header.textLength = textLength;
    return header;
}
