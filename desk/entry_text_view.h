// How the Desk shows entries as text: a list row's columns, and a whole entry
// with its hits marked, in the edit controls' line ends.
#pragma once

#include <string>
#include <vector>

#include "desk/background_find.h"

// "Mon, Jul 14, 2003", "09:00:00", "+1 Good", the text's first line.
struct EntryRow {
    std::string date;
    std::string time;
    std::string mood;
    std::string firstLine;
};
EntryRow RowOf(const HitEntry& entry);

// The date line, the time, the mood, an empty line, then the text with each
// hit between [[ and ]]; CR LF between lines.
std::string WholeEntryText(const HitEntry& entry);

// "1 entry", "12 entries", "12,345 entries (the first 5,000 listed)".
std::string CountText(std::size_t matched, std::size_t listed);
