#include "tool/find_listing.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "tool/entry_fields.h"
#include "tool/windows_1252.h"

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

std::string ListedEntry(const EntryHeader& header, const char* text, std::size_t size,
                        const std::vector<TextHit>& hits, const HitMarks& marks)
{
    char heading[128];
    const Mood mood = header.mood;
    // Zero has no sign: "mood 0", "mood +1", "mood -2".
    std::snprintf(
        heading, sizeof heading,
        mood == 0 ? "%s, %s %s, %s  %s  mood %d %s\n" : "%s, %s %s, %s  %s  mood %+d %s\n",
        header.date.weekday, header.date.month, header.date.day, header.date.year,
        TimeText(header).c_str(), mood, MoodWord(mood).c_str());
    std::string listed = heading;
    std::size_t done = 0;
    for (const TextHit& hit : hits) {
        listed += PlainLines(text + done, hit.start - done);
        listed += marks.open;
        listed += PlainLines(text + hit.start, hit.length);
        listed += marks.close;
        done = hit.start + hit.length;
    }
    listed += PlainLines(text + done, size - done);
    if (size > 0 && listed.back() != '\n')
        listed += '\n';
    return listed + "\n";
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
