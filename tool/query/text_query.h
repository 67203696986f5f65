// What `find` looks for in an entry's text: every one of its terms (a word or
// a phrase), folded for case and accents, or byte for byte as the Read
// dialog's search compares.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tool/query/text_folding.h"

// A stretch of a plain text that a term covers, in bytes of the text (one
// Windows-1252 byte is one character).
struct TextHit {
    std::size_t start;
    std::size_t length;
    bool operator==(const TextHit& other) const
    {
        return start == other.start && length == other.length;
    }
};

enum class MatchRule {
    Folded,  // case and accents ignored, curly and straight quotes alike
    Exact,   // bytes as they are, up to the text's first zero (as strstr sees it)
};

class TextQuery {
public:
    // `terms` in Windows-1252, none empty.
    TextQuery(const std::vector<std::string>& terms, MatchRule rule);

    bool HasTerms() const { return !plainTerms.empty(); }

    // Whether every term occurs in a text as the data file stores it:
    // scrambled or not, as its header says.
    bool Matches(const char* text, std::size_t size, bool scrambled);

    // Every place a term covers in a plain text, in text order, overlapping
    // places joined into one.
    std::vector<TextHit> Hits(const char* text, std::size_t size) const;

private:
    bool AllFoundIn(const char* folded, std::size_t size) const;

    MatchRule rule;
    std::vector<std::string> plainTerms;
    std::vector<std::string> scrambledTerms;  // Exact: as each term lies in a scrambled text
    std::vector<std::string> foldedTerms;     // Folded
    TextFolding plainFolding{0};
    TextFolding storedFolding;
    std::vector<char> folded;  // the text under test, folded; kept to spare an allocation a text
};
