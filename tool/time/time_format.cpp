#include "store/digits.h"
#include "tool/time/time_format.h"

#include <cctype>

namespace {

const char* const kMonths[12] = {"january",   "february", "march",    "april",
                                 "may",       "june",     "july",     "august",
                                 "september", "october",  "november", "december"};
const char* const kWeekdays[7] = {"sunday",   "monday", "tuesday", "wednesday",
                                  "thursday", "friday", "saturday"};

// The pieces that %F, %R, %T and %r stand for.
std::string Expanded(const std::string& format)
{
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        const char c = format[++i];
        out += c == 'F'   ? "%Y-%m-%d"
               : c == 'R' ? "%H:%M"
               : c == 'T' ? "%H:%M:%S"
               : c == 'r' ? "%I:%M:%S %p"
                          : std::string("%") + c;
    }
    return out;
}

bool ReadDigits(const std::string& text, std::size_t& at, std::size_t least, std::size_t most,
                int& value)
{
    std::size_t count = 0;
    value = 0;
    while (count < most && at < text.size() && IsDigit(text[at])) {
        value = value * 10 + (text[at++] - '0');
        ++count;
    }
    return count >= least;
}

// A full English name or its first three letters, any case; its index or -1.
int ReadName(const std::string& text, std::size_t& at, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::string name = names[i];
        for (const std::size_t length : {name.size(), std::size_t{3}}) {
            if (at + length > text.size())
                continue;
            bool same = true;
            for (std::size_t k = 0; k < length && same; ++k)
                same = std::tolower(static_cast<unsigned char>(text[at + k])) == name[k];
            if (same) {
                at += length;
                return i;
            }
        }
    }
    return -1;
}

}  // namespace

bool IsKnownTimeFormat(const std::string& format)
{
    const std::string pieces = Expanded(format);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i] != '%')
            continue;
        if (++i == pieces.size() ||
            std::string("YymdeHIMSpbBhaA%").find(pieces[i]) == std::string::npos)
            return false;
    }
    return true;
}

bool ReadTimeFormat(const std::string& format, const std::string& text, std::size_t& at,
                    LocalStamp& stamp)
{
    const std::string pieces = Expanded(format);
    LocalStamp read;
    std::size_t here = at;
    int hour12 = -1;
    int afternoon = -1;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i] != '%') {
            if (here >= text.size() || text[here] != pieces[i])
                return false;
            ++here;
            continue;
        }
        if (++i == pieces.size())
            return false;
        int value = 0;
        switch (pieces[i]) {
        case 'Y':
            if (!ReadDigits(text, here, 4, 4, read.year))
                return false;
            break;
        case 'y':
            if (!ReadDigits(text, here, 2, 2, value))
                return false;
            read.year = value < 69 ? 2000 + value : 1900 + value;
            break;
        case 'm':
            if (!ReadDigits(text, here, 1, 2, read.month))
                return false;
            break;
        case 'e':
            if (here < text.size() && text[here] == ' ')
                ++here;
            [[fallthrough]];
        case 'd':
            if (!ReadDigits(text, here, 1, 2, read.day))
                return false;
            break;
        case 'H':
            if (!ReadDigits(text, here, 1, 2, read.hour))
                return false;
            break;
        case 'I':
            if (!ReadDigits(text, here, 1, 2, hour12) || hour12 < 1 || hour12 > 12)
                return false;
            break;
        case 'M':
            if (!ReadDigits(text, here, 2, 2, read.minute))
                return false;
            break;
        case 'S':
            if (!ReadDigits(text, here, 2, 2, read.second))
                return false;
            break;
        case 'p': {
            const char* const kHalves[2] = {"am", "pm"};
            afternoon = ReadName(text, here, kHalves, 2);
            if (afternoon < 0)
                return false;
            break;
        }
        case 'b':
        case 'B':
        case 'h':
            value = ReadName(text, here, kMonths, 12);
            if (value < 0)
                return false;
            read.month = value + 1;
            break;
        case 'a':
        case 'A':
            if (ReadName(text, here, kWeekdays, 7) < 0)
                return false;
            break;
        case '%':
            if (here >= text.size() || text[here] != '%')
                return false;
            ++here;
            break;
        default:
            return false;
        }
    }
    if (hour12 >= 0)
        read.hour = hour12 % 12 + (afternoon == 1 ? 12 : 0);
    if (!IsRealDate(read.year, read.month, read.day) ||
        !IsRealTime(read.hour, read.minute, read.second))
        return false;
    stamp = read;
    at = here;
    return true;
}
