// The loops every entry's bytes pass through: the scramble and the copies of
// texts, sixteen bytes at a time with SSE2 where the compiler has it, and
// without a call into the C runtime where that call is slow.
#pragma once

#include <cstddef>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "store/diary_format.h"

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

// Copies `count` bytes into a block that does not overlap the source. The
// Windows runtime's memcpy (under Wine, too) goes a word at a time and takes
// twice as long on texts of a few hundred bytes.
inline void CopyBytes(char* to, const char* from, std::size_t count)
{
#ifdef _WIN32
    MaskedCopy(to, from, count, 0);  // the scramble's copy loop, XORing nothing
#else
    std::memcpy(to, from, count);  // glibc's copy is the fastest there is
#endif
}
