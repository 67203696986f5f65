// How `find` shows an entry: its date and time lines as the Read dialog shows
// them, its mood, and its text with every hit marked; or one JSON object with
// the export's fields and the hits' places.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "store/diary_format.h"
#include "tool/text_query.h"

// What goes either side of a hit.
struct HitMarks {
    const char* open;
    const char* close;
};
constexpr HitMarks kBracketMarks = {"[[", "]]"};
constexpr HitMarks kNoMarks = {"", ""};
constexpr HitMarks kReverseVideoMarks = {"\x1b[7m", "\x1b[27m"};

// "Fri, Jan 02, 1998  14:03:05  mood +1 Good", the text (UTF-8, line breaks
// as single line feeds) and an empty line.
std::string ListedEntry(const EntryHeader& header, const char* text, std::size_t size,
                        const std::vector<TextHit>& hits, const HitMarks& marks);

// {"date", "time", "mood", "text", "hits": [{"start", "length"}...]} on one line;
// hits count characters of the text, which are its stored bytes.
std::string EntryAsJson(const EntryHeader& header, const char* text, std::size_t size,
                        const std::vector<TextHit>& hits);
