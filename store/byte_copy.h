// Copying entry-sized pieces without a call into the C runtime where that call
// is slow: the Windows runtime's memcpy (under Wine, too) goes a word at a
// time and takes twice as long on texts of a few hundred bytes.
#pragma once

#include <cstddef>
#include <cstring>

#if defined(_WIN32) && defined(__SSE2__)
#include <emmintrin.h>
#endif

// Copies `count` bytes into a block that does not overlap the source.
inline void CopyBytes(char* to, const char* from, std::size_t count)
{
#if defined(_WIN32) && defined(__SSE2__)
    if (count >= 16) {
        const auto put = [&](std::size_t at) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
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
        put(count - 16);  // the last sixteen again, overlapping: the same bytes
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        to[i] = from[i];
#else
    std::memcpy(to, from, count);  // glibc's copy is the fastest there is
#endif
}
