// How `find` shows an entry: its date and time lines as the Read dialog shows
// them, its mood, and its text with every hit marked; or one JSON object with
// the export's fields and the hits' places.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "store/diary_format.h"
#include "tool/query/text_query.h"

// A piece of a listed entry in UTF-8: a hit, or what lies between hits.
struct ListedPiece {
    std::string text;
    bool hit;
};

// "Fri, Jan 02, 1998  14:03:05  mood +1 Good", the text (line breaks as
// single line feeds) and an empty line, in pieces.
std::vector<ListedPiece> ListedEntry(const EntryHeader& header, const char* text, std::size_t size,
                                     const std::vector<TextHit>& hits);

// What goes either side of a hit in a listing written out as one text.
struct HitMarks {
    const char* open;
    const char* close;
};
constexpr HitMarks kBracketMarks = {"[[", "]]"};
constexpr HitMarks kNoMarks = {"", ""};
constexpr HitMarks kReverseVideoMarks = {"\x1b[7m", "\x1b[27m"};

std::string Joined(const std::vector<ListedPiece>& pieces, const HitMarks& marks);

// {"date", "time", "mood", "text", "hits": [{"start", "length"}...]} on one line;
// hits count characters of the text, which are its stored bytes.
std::string EntryAsJson(const EntryHeader& header, const char* text, std::size_t size,
                        const std::vector<TextHit>& hits);
