// The diary's files: their names, the byte layouts of the two diary files, the
// texts of their dates, what makes a header plausible, and the one-byte
// scramble's key (store/byte_operations.h applies it).
#pragma once

#include <cstddef>
#include <cstring>
#include <cstdint>
#include <optional>
#include <string>

#include "store/digits.h"

#ifndef TARNWELL_SCRAMBLE_KEY
#define TARNWELL_SCRAMBLE_KEY 0x1E
#endif

// XORed into every byte of an entry's text and of the stored password.
// A build setting (CMake cache variable TARNWELL_SCRAMBLE_KEY): files written
// under one value cannot be read under another.
constexpr unsigned char scrambleKey = TARNWELL_SCRAMBLE_KEY;
static_assert(scrambleKey != 0, "a zero key would store texts unscrambled");

using Mood = std::int32_t;

// Every file is opened by its bare name in the diary's folder.
constexpr const char* kDataFile = "TARNWLE.DAT";
constexpr const char* kIndexFile = "TARNWLI.DAT";
constexpr const char* kSettingsFileName = "TARNWL.CFG";
constexpr const char* kExportFileName = "TARNWL.TXT";

// The three bytes every entry header starts with.
constexpr char kEntryMagic[3] = {'T', 'W', 0x1A};

// Date texts as the program writes them, each in a field of four bytes.
inline constexpr const char* kWeekdayTexts[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
inline constexpr const char* kMonthTexts[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

#pragma pack(push, 1)

// Local calendar date of saving, each text ended by exactly one zero byte.
struct EntryDate {
    char weekday[4];  // "Sun" .. "Sat"
    char month[4];    // "Jan" .. "Dec"
    char day[3];      // "01" .. "31"
    char year[5];     // "1998"
};

struct EntryHeader {
    char magic[3];  // 'T', 'W', 0x1A
    EntryDate date;
    std::int32_t scrambled;  // 1: the text that follows is scrambled
    std::int32_t hour;
    std::int32_t minute;
    std::int32_t second;
    Mood mood;
    std::int32_t headerLength;  // always 47
    std::int32_t textLength;    // text bytes after the header, no terminator
};

struct IndexRecord {
    EntryDate date;
    std::int32_t headerLength;
    std::int32_t textLength;
    std::int32_t offset;  // of the entry's header in the data file; -1: unknown
};

#pragma pack(pop)

static_assert(sizeof(EntryDate) == 16, "EntryDate is 16 bytes on disk");
static_assert(sizeof(EntryHeader) == 47, "EntryHeader is 47 bytes on disk");
static_assert(sizeof(IndexRecord) == 28, "IndexRecord is 28 bytes on disk");
static_assert(offsetof(EntryHeader, scrambled) == 19, "packed header");
static_assert(offsetof(EntryHeader, textLength) == 43, "packed header");
static_assert(offsetof(IndexRecord, offset) == 24, "packed index record");

constexpr std::int32_t kHeaderLength = 47;
constexpr std::int32_t kIndexRecordLength = 28;
// Longest text an entry written by the program holds (the Add dialog's cut).
constexpr std::int32_t kMaxWrittenText = 4079;
// Longest text a reader holds: the capacity of entryText less its zero.
constexpr std::int32_t kMaxReadText = 4095;

inline bool HasEntryMagic(const char* bytes)
{
    return bytes[0] == kEntryMagic[0] && bytes[1] == kEntryMagic[1] && bytes[2] == kEntryMagic[2];
}

// Whether every date text ends in its zero, as the program writes them.
inline bool DateTextsHaveTheirZeros(const EntryDate& date)
{
    return date.weekday[3] == '\0' && date.month[3] == '\0' && date.day[2] == '\0' &&
           date.year[4] == '\0';
}

namespace diary_format_detail {

// Compared as one 32-bit word each: every header a scan meets passes here.
inline bool IsOneOf(const char* text, const char* const* names, int count)
{
    std::uint32_t word;
    std::memcpy(&word, text, 4);
    for (int i = 0; i < count; ++i) {
        std::uint32_t name;
        std::memcpy(&name, names[i], 4);
        if (word == name)
            return true;
    }
    return false;
}

}  // namespace diary_format_detail

// A weekday and a month of the tables, a day of 01 to 31 and a year of four digits.
inline bool IsEntryDate(const EntryDate& date)
{
    using namespace diary_format_detail;
    if (!IsOneOf(date.weekday, kWeekdayTexts, 7) || !IsOneOf(date.month, kMonthTexts, 12))
        return false;
    if (!AllDigits(date.day, 2) || !AllDigits(date.year, 4))
        return false;
    const int day = DigitsValue(date.day, 2);
    return day >= 1 && day <= 31;
}

inline bool IsEntryTime(const EntryHeader& header)
{
    return header.hour >= 0 && header.hour <= 23 && header.minute >= 0 && header.minute <= 59 &&
           header.second >= 0 && header.second <= 60;
}

// Whether `header`, at `offset` of a data file of `fileSize` bytes, starts a whole
// entry as the program writes them: the mark, the header length, a text length
// a reader holds, a real date and time, and a text inside the file.
inline bool IsPlausibleHeader(const EntryHeader& header, std::int64_t offset, std::int64_t fileSize)
{
    return HasEntryMagic(header.magic) && header.headerLength == kHeaderLength &&
           header.textLength >= 0 && header.textLength <= kMaxReadText &&
           DateTextsHaveTheirZeros(header.date) && IsEntryDate(header.date) &&
           IsEntryTime(header) && offset + kHeaderLength + header.textLength <= fileSize;
}

// Month 1 to 12 of a month text, 0 when it is none; weekday 0 (Sun) to 6, -1 when none.
int MonthNumber(const char* month);
int WeekdayNumber(const char* weekday);
// "Fri Jan 02 1998", or the texts as far as they go when damaged.
std::string DateText(const EntryDate& date);

// The date texts of weekday 0 (Sun) to 6, month 1 to 12, a day and a year, as
// the program writes them; values outside are clamped the same way.
EntryDate MakeEntryDate(int weekday, int month, int day, int year);

// The header the program writes before a scrambled text of `textLength` bytes.
EntryHeader MakeEntryHeader(const EntryDate& date, int hour, int minute, int second, Mood mood,
                            std::int32_t textLength);
