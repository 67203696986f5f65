#include "store/entry_lines.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Each date text up to its zero, never past its field (the store ends every
// field it loads, but a header may come from elsewhere).
template <std::size_t N>
char* PutText(char* out, const char (&field)[N])
{
    for (std::size_t i = 0; i < N && field[i] != '\0'; ++i)
        *out++ = field[i];
    return out;
}

// "%02d" by hand for the values a clock gives, the export's hottest call;
// snprintf for what a damaged header can hold.
char* PutTwoDigits(char* out, std::int32_t value)
{
    if (value >= 0 && value <= 99) {
        *out++ = static_cast<char>('0' + value / 10);
        *out++ = static_cast<char>('0' + value % 10);
        return out;
    }
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%02d", value);
    const auto count =
        static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(sizeof digits) - 1));
    std::memcpy(out, digits, count);
    return out + count;
}

std::size_t Deliver(char* out, std::size_t room, const char* line, std::size_t length)
{
    if (room > 0) {
        const std::size_t kept = std::min(length, room - 1);
        std::memcpy(out, line, kept);
        out[kept] = '\0';
    }
    return length;
}

}  // namespace

std::size_t WriteDateLine(char* out, std::size_t room, const EntryDate& date)
{
    char line[kLongestDateLine + 1];
    char* end = PutText(line, date.weekday);
    *end++ = ',';
    *end++ = ' ';
    end = PutText(end, date.month);
    *end++ = ' ';
    end = PutText(end, date.day);
    *end++ = ',';
    *end++ = ' ';
    end = PutText(end, date.year);
    return Deliver(out, room, line, static_cast<std::size_t>(end - line));
}

std::size_t WriteTimeLine(char* out, std::size_t room, std::int32_t hour, std::int32_t minute,
                          std::int32_t second)
{
    char line[kLongestTimeLine + 1];
    char* end = PutTwoDigits(line, hour);
    *end++ = ':';
    end = PutTwoDigits(end, minute);
    *end++ = ':';
    end = PutTwoDigits(end, second);
    return Deliver(out, room, line, static_cast<std::size_t>(end - line));
}
