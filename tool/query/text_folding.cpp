#include "tool/query/text_folding.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

struct ByteFold {
    unsigned char byte;
    const char* folded;
};

// The Windows-1252 bytes that fold to something other than themselves, A-Z aside.
const ByteFold kFolds[] = {
    {0x82, "'"},  {0x83, "f"},  {0x84, "\""}, {0x8A, "s"}, {0x8C, "oe"}, {0x8E, "z"},  {0x91, "'"},
    {0x92, "'"},  {0x93, "\""}, {0x94, "\""}, {0x9A, "s"}, {0x9C, "oe"}, {0x9E, "z"},  {0x9F, "y"},
    {0xA0, " "},  {0xAA, "a"},  {0xBA, "o"},  {0xC0, "a"}, {0xC1, "a"},  {0xC2, "a"},  {0xC3, "a"},
    {0xC4, "a"},  {0xC5, "a"},  {0xC6, "ae"}, {0xC7, "c"}, {0xC8, "e"},  {0xC9, "e"},  {0xCA, "e"},
    {0xCB, "e"},  {0xCC, "i"},  {0xCD, "i"},  {0xCE, "i"}, {0xCF, "i"},  {0xD0, "d"},  {0xD1, "n"},
    {0xD2, "o"},  {0xD3, "o"},  {0xD4, "o"},  {0xD5, "o"}, {0xD6, "o"},  {0xD8, "o"},  {0xD9, "u"},
    {0xDA, "u"},  {0xDB, "u"},  {0xDC, "u"},  {0xDD, "y"}, {0xDE, "th"}, {0xDF, "ss"}, {0xE0, "a"},
    {0xE1, "a"},  {0xE2, "a"},  {0xE3, "a"},  {0xE4, "a"}, {0xE5, "a"},  {0xE6, "ae"}, {0xE7, "c"},
    {0xE8, "e"},  {0xE9, "e"},  {0xEA, "e"},  {0xEB, "e"}, {0xEC, "i"},  {0xED, "i"},  {0xEE, "i"},
    {0xEF, "i"},  {0xF0, "d"},  {0xF1, "n"},  {0xF2, "o"}, {0xF3, "o"},  {0xF4, "o"},  {0xF5, "o"},
    {0xF6, "o"},  {0xF8, "o"},  {0xF9, "u"},  {0xFA, "u"}, {0xFB, "u"},  {0xFC, "u"},  {0xFD, "y"},
    {0xFE, "th"}, {0xFF, "y"},
};

}  // namespace

TextFolding::TextFolding(unsigned char textMask) : mask(textMask)
{
    unsigned char plainFirst[256];
    unsigned char plainSecond[256] = {};
    for (int byte = 0; byte < 256; ++byte)
        plainFirst[byte] =
            static_cast<unsigned char>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte);
    for (const ByteFold& fold : kFolds) {
        plainFirst[fold.byte] = static_cast<unsigned char>(fold.folded[0]);
        plainSecond[fold.byte] = static_cast<unsigned char>(fold.folded[1]);
    }
    // Indexed by the byte as stored: the unscramble is folded into the table.
    for (int stored = 0; stored < 256; ++stored) {
        first[stored] = plainFirst[stored ^ mask];
        second[stored] = plainSecond[stored ^ mask];
    }
}

std::size_t TextFolding::Fold(const char* text, std::size_t size, char* out) const
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t in = 0;
    std::size_t written = 0;
#ifdef __SSE2__
    // Sixteen bytes at a time: unmask and lower A-Z.
    const __m128i wideMask = _mm_set1_epi8(static_cast<char>(mask));
    const __m128i beforeA = _mm_set1_epi8('A' - 1);
    const __m128i afterZ = _mm_set1_epi8('Z' + 1);
    const __m128i caseBit = _mm_set1_epi8(0x20);
    for (; in + 16 <= size; in += 16) {
        const __m128i block =
            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + in)), wideMask);
        // Signed compares: bytes from 0x80 up count as below 'A' and stay as they are.
        const __m128i upper =
            _mm_and_si128(_mm_cmpgt_epi8(block, beforeA), _mm_cmplt_epi8(block, afterZ));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + written),
                         _mm_or_si128(block, _mm_and_si128(upper, caseBit)));
        // The few bytes beyond ASCII take the table in place, unless one folds to two.
        auto beyondAscii = static_cast<unsigned>(_mm_movemask_epi8(block));
        bool expands = false;
        for (; beyondAscii != 0 && !expands; beyondAscii &= beyondAscii - 1) {
            const unsigned i = static_cast<unsigned>(__builtin_ctz(beyondAscii));
            expands = second[bytes[in + i]] != 0;
            out[written + i] = static_cast<char>(first[bytes[in + i]]);
        }
        if (!expands) {
            written += 16;
            continue;
        }
        for (std::size_t i = in; i < in + 16; ++i) {
            out[written++] = static_cast<char>(first[bytes[i]]);
            if (second[bytes[i]])
                out[written++] = static_cast<char>(second[bytes[i]]);
        }
    }
#endif
    for (; in < size; ++in) {
        out[written++] = static_cast<char>(first[bytes[in]]);
        if (second[bytes[in]])
            out[written++] = static_cast<char>(second[bytes[in]]);
    }
    return written;
}

std::string TextFolding::Fold(const std::string& plain) const
{
    std::string folded(plain.size() * kMaxFoldBytes, '\0');
    folded.resize(Fold(plain.data(), plain.size(), &folded[0]));
    return folded;
}

FoldedText FoldWithOrigins(const char* text, std::size_t size)
{
    static const TextFolding plain;
    FoldedText result;
    char piece[kMaxFoldBytes];
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t length = plain.Fold(text + i, 1, piece);
        result.folded.append(piece, length);
        result.origins.insert(result.origins.end(), length, static_cast<std::uint32_t>(i));
    }
    return result;
}
