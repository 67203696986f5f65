#include "desk/entry_text_view.h"

#include "store/entry_lines.h"
#include "tool/text/mood_text.h"
#include "tool/text/number_text.h"

namespace {

// Lone LFs and CR LFs alike become CR LF, as a multi-line edit shows them.
void AppendWithLineEnds(std::string& out, const std::string& text, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i) {
        if (text[i] == '\r')
            continue;
        if (text[i] == '\n')
            out += "\r\n";
        else
            out += text[i];
    }
}

}  // namespace

EntryRow RowOf(const HitEntry& entry)
{
    EntryRow row;
    char line[64];
    WriteDateLine(line, sizeof line, entry.header.date);
    row.date = line;
    WriteTimeLine(line, sizeof line, entry.header.hour, entry.header.minute, entry.header.second);
    row.time = line;
    row.mood = SignedMood(entry.header.mood) + " " + MoodWord(entry.header.mood);
    const std::size_t end = entry.text.find_first_of("\r\n");
    row.firstLine = entry.text.substr(0, end);
    return row;
}

std::string WholeEntryText(const HitEntry& entry)
{
    const EntryRow row = RowOf(entry);
    std::string out = row.date + "  " + row.time + "  mood " + row.mood + "\r\n\r\n";
    std::size_t at = 0;
    for (const TextHit& hit : entry.hits) {
        AppendWithLineEnds(out, entry.text, at, hit.start);
        out += "[[";
        AppendWithLineEnds(out, entry.text, hit.start, hit.start + hit.length);
        out += "]]";
        at = hit.start + hit.length;
    }
    AppendWithLineEnds(out, entry.text, at, entry.text.size());
    return out;
}

std::string CountText(std::size_t matched, std::size_t listed)
{
    std::string text = CountOf(static_cast<std::int64_t>(matched), "entry", "entries");
    if (listed < matched)
        text += " (the first " + WithThousands(static_cast<std::int64_t>(listed)) + " listed)";
    return text;
}
