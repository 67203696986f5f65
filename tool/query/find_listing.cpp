#include "tool/query/find_listing.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "tool/entries/entry_fields.h"
#include "tool/text/mood_text.h"
#include "tool/text/windows_1252.h"

namespace {

// Line breaks as the console and every text tool want them: CR LF and a lone CR become LF.
std::string PlainLines(const char* text, std::size_t size)
{
    std::string lines;
    for (std::size_t i = 0; i < size; ++i) {
        if (text[i] == '\r') {
            lines += '\n';
            if (i + 1 < size && text[i + 1] == '\n')
                ++i;
        } else {
            lines += text[i];
        }
    }
    return Windows1252ToUtf8(lines.data(), lines.size());
}

}  // namespace

std::vector<ListedPiece> ListedEntry(const EntryHeader& header, const char* text, std::size_t size,
                                     const std::vector<TextHit>& hits)
{
    char heading[128];
    const Mood mood = header.mood;
    // Zero has no sign: "mood 0", "mood +1", "mood -2".
    std::snprintf(
        heading, sizeof heading,
        mood == 0 ? "%s, %s %s, %s  %s  mood %d %s\n" : "%s, %s %s, %s  %s  mood %+d %s\n",
        header.date.weekday, header.date.month, header.date.day, header.date.year,
        TimeText(header).c_str(), mood, MoodWord(mood).c_str());
    std::vector<ListedPiece> pieces;
    std::string between = heading;
    std::size_t done = 0;
    for (const TextHit& hit : hits) {
        between += PlainLines(text + done, hit.start - done);
        pieces.push_back({between, false});
        pieces.push_back({PlainLines(text + hit.start, hit.length), true});
        between.clear();
        done = hit.start + hit.length;
    }
    between += PlainLines(text + done, size - done);
    const bool endsLine =
        size == 0 || (between.empty() ? pieces.back().text : between).back() == '\n';
    pieces.push_back({between + (endsLine ? "\n" : "\n\n"), false});
    return pieces;
}

std::string Joined(const std::vector<ListedPiece>& pieces, const HitMarks& marks)
{
    std::string joined;
    for (const ListedPiece& piece : pieces)
        joined += piece.hit ? marks.open + piece.text + marks.close : piece.text;
    return joined;
}

std::string EntryAsJson(const EntryHeader& header, const char* text, std::size_t size,
                        const std::vector<TextHit>& hits)
{
    nlohmann::ordered_json places = nlohmann::ordered_json::array();
    for (const TextHit& hit : hits)
        places.push_back({{"start", hit.start}, {"length", hit.length}});
    const Mood mood = header.mood;  // a packed field cannot be bound by reference
    const nlohmann::ordered_json entry = {{"date", IsoDate(header.date)},
                                          {"time", TimeText(header)},
                                          {"mood", mood},
                                          {"text", Windows1252ToUtf8(text, size)},
                                          {"hits", places}};
    return entry.dump();
}
