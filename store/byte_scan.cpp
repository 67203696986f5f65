#include "store/byte_scan.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#include <immintrin.h>
#endif

namespace {

bool SameBytes(const char* a, const char* b, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

std::size_t FindBytesSlowly(const char* haystack, std::size_t from, std::size_t size,
                            const char* needle, std::size_t needleSize)
{
    for (std::size_t i = from; i + needleSize <= size; ++i)
        if (haystack[i] == needle[0] && SameBytes(haystack + i + 1, needle + 1, needleSize - 1))
            return i;
    return kNotFound;
}

}  // namespace

#ifdef __SSE2__

namespace {

// Of the places at + k for each bit k set in `candidates` (their first and last
// bytes match already), the first where the bytes between match too.
inline std::size_t FirstWholeMatch(const char* haystack, std::size_t at, unsigned candidates,
                                   const char* needle, std::size_t needleSize)
{
    for (; candidates != 0; candidates &= candidates - 1) {
        const auto place = at + static_cast<std::size_t>(__builtin_ctz(candidates));
        if (needleSize <= 2 || SameBytes(haystack + place + 1, needle + 1, needleSize - 2))
            return place;
    }
    return kNotFound;
}

#if defined(__GNUC__) && defined(__x86_64__)

// The same scan thirty-two places at a time, for processors that have AVX2
// (chosen once at start-up; the builds themselves assume only SSE2).
__attribute__((target("avx2"))) std::size_t FindBytesWide(const char* haystack,
                                                          std::size_t haystackSize,
                                                          const char* needle,
                                                          std::size_t needleSize)
{
    const std::size_t places = haystackSize - needleSize + 1;
    const __m256i first = _mm256_set1_epi8(needle[0]);
    const __m256i last = _mm256_set1_epi8(needle[needleSize - 1]);
    const std::size_t lastAt = needleSize - 1;
    const auto candidatesAt = [&](std::size_t at) __attribute__((target("avx2")))
    {
        const __m256i firsts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(haystack + at));
        const __m256i lasts =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(haystack + at + lastAt));
        return static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(firsts, first), _mm256_cmpeq_epi8(lasts, last))));
    };
    std::size_t at = 0;
    for (; at + 32 <= places; at += 32)
        if (const unsigned candidates = candidatesAt(at))
            if (const std::size_t found =
                    FirstWholeMatch(haystack, at, candidates, needle, needleSize);
                found != kNotFound)
                return found;
    if (at == places)
        return kNotFound;
    const std::size_t tail = places - 32;
    const unsigned unseen = at - tail >= 32 ? 0u : ~((1u << (at - tail)) - 1);
    return FirstWholeMatch(haystack, tail, candidatesAt(tail) & unseen, needle, needleSize);
}

bool HasWideScan()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
const bool wideScan = HasWideScan();

#else
const bool wideScan = false;
std::size_t FindBytesWide(const char*, std::size_t, const char*, std::size_t) { return kNotFound; }
#endif

}  // namespace

// Sixteen candidate places at a time: a place counts only when both the
// needle's first and last byte match there; the rest is compared only then.
// The last sixteen places are taken in one overlapping step, not one by one.
std::size_t FindBytes(const char* haystack, std::size_t haystackSize, const char* needle,
                      std::size_t needleSize)
{
    if (needleSize == 0)
        return 0;
    if (needleSize > haystackSize)
        return kNotFound;
    const std::size_t places = haystackSize - needleSize + 1;
    if (places < 16)
        return FindBytesSlowly(haystack, 0, haystackSize, needle, needleSize);
    if (wideScan && places >= 32)
        return FindBytesWide(haystack, haystackSize, needle, needleSize);

    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[needleSize - 1]);
    const std::size_t lastAt = needleSize - 1;
    const auto candidatesAt = [&](std::size_t at) {
        const __m128i firsts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(haystack + at));
        const __m128i lasts =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(haystack + at + lastAt));
        return static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(firsts, first), _mm_cmpeq_epi8(lasts, last))));
    };

    std::size_t at = 0;
    for (; at + 16 <= places; at += 16)
        if (const unsigned candidates = candidatesAt(at))
            if (const std::size_t found =
                    FirstWholeMatch(haystack, at, candidates, needle, needleSize);
                found != kNotFound)
                return found;
    if (at == places)
        return kNotFound;
    const std::size_t tail = places - 16;
    const unsigned unseen = ~((1u << (at - tail)) - 1);  // places before `at` are done
    return FirstWholeMatch(haystack, tail, candidatesAt(tail) & unseen, needle, needleSize);
}

std::size_t FindByte(const char* bytes, std::size_t size, char byte)
{
    const __m128i wanted = _mm_set1_epi8(byte);
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        if (const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)))
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
    for (; i < size; ++i)
        if (bytes[i] == byte)
            return i;
    return kNotFound;
}

#else

std::size_t FindBytes(const char* haystack, std::size_t haystackSize, const char* needle,
                      std::size_t needleSize)
{
    if (needleSize == 0)
        return 0;
    return FindBytesSlowly(haystack, 0, haystackSize, needle, needleSize);
}

std::size_t FindByte(const char* bytes, std::size_t size, char byte)
{
    const void* found = std::memchr(bytes, byte, size);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes) : kNotFound;
}

#endif
