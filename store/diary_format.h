// Byte layouts of the two diary files and the one-byte scramble.
#pragma once

#include <cstddef>
#include <cstring>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#ifndef TARNWELL_SCRAMBLE_KEY
#define TARNWELL_SCRAMBLE_KEY 0x1E
#endif

// XORed into every byte of an entry's text and of the stored password.
// A build setting (CMake cache variable TARNWELL_SCRAMBLE_KEY): files written
// under one value cannot be read under another.
constexpr unsigned char scrambleKey = TARNWELL_SCRAMBLE_KEY;
static_assert(scrambleKey != 0, "a zero key would store texts unscrambled");

using Mood = std::int32_t;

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

// Scrambling and unscrambling are the same operation. Sixteen bytes at a
// time: every entry read passes through here.
inline void ScrambleBytes(char* bytes, std::size_t count)
{
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i wideKey = _mm_set1_epi8(static_cast<char>(scrambleKey));
    for (; i + 16 <= count; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i), _mm_xor_si128(block, wideKey));
    }
#endif
    for (; i < count; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ scrambleKey);
}

// Copies `count` bytes into a block that does not overlap the source, XORing
// each with `mask`: the scramble with the key, a plain copy with zero.
inline void MaskedCopy(char* to, const char* from, std::size_t count, unsigned char mask)
{
#ifdef __SSE2__
    if (count >= 16) {
        const __m128i wideMask = _mm_set1_epi8(static_cast<char>(mask));
        const auto put = [&](std::size_t at) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), _mm_xor_si128(block, wideMask));
        };
        std::size_t i = 0;
        for (; i + 64 <= count; i += 64) {
            put(i);
            put(i + 16);
            put(i + 32);
            put(i + 48);
        }
        for (; i + 16 <= count; i += 16)
            put(i);
        // The last sixteen again, overlapping: the source is untouched, so bytes done twice come
        // out the same.
        put(count - 16);
        return;
    }
#endif
    for (std::size_t i = 0; i < count; ++i)
        to[i] = static_cast<char>(from[i] ^ mask);
}

// The scramble while copying into a block that does not overlap the source.
inline void ScrambleCopy(char* to, const char* from, std::size_t count)
{
    MaskedCopy(to, from, count, scrambleKey);
}
