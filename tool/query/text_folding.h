// Case and accent folding over Windows-1252: every Latin letter of the code
// page becomes its plain lower-case letter or letters (É to e, ß to ss, Œ to
// oe, Ø to o), curly quotes become straight ones and the no-break space a
// space; every other byte stays itself. Two texts that fold alike read alike
// to someone who does not mind case and accents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A byte folds to at most this many bytes.
constexpr std::size_t kMaxFoldBytes = 2;

class TextFolding {
public:
    // Folds text whose bytes are XORed with `mask` (the scramble key for a
    // text as the data file stores it, 0 for plain text).
    explicit TextFolding(unsigned char mask = 0);

    // Writes the fold of `size` bytes of `text` to `out`, which has room for
    // kMaxFoldBytes * size bytes; answers how many it wrote.
    std::size_t Fold(const char* text, std::size_t size, char* out) const;

    std::string Fold(const std::string& plain) const;

private:
    unsigned char mask;
    unsigned char first[256];
    unsigned char second[256];  // 0 when the byte folds to one
};

// A plain text's fold together with, for every folded byte, the offset of the
// byte of the text it came from: what a match in the fold covers in the text.
struct FoldedText {
    std::string folded;
    std::vector<std::uint32_t> origins;
};
FoldedText FoldWithOrigins(const char* text, std::size_t size);
