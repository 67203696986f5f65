// A jrnl journal: the one-file text journal ("[2020-06-28 18:22] title", the
// body below, a blank line between entries; jrnl 1.x wrote no brackets, and
// the timeformat setting other times, "[09.06.2013 15:39]") or jrnl's JSON export.
#include <cerrno>
#include <cstring>
#include <istream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "store/file_handle.h"
#include "tool/files/file_read_buffer.h"
#include "tool/formats/import_source.h"
#include "tool/formats/import_text.h"
#include "tool/time/time_format.h"

namespace {

// How a journal's entry lines start: bracketed or not (jrnl 1.x), the time
// written by a strftime format; an empty format is jrnl's default with
// seconds and 12-hour times read too.
struct EntryLineShape {
    std::string format;
    bool bracketed;
};

// The shapes tried, in order, when no --time-format is given: jrnl's default,
// jrnl 1.x's, and the timeformat settings people use most.
const std::vector<EntryLineShape>& CommonShapes()
{
    static const std::vector<EntryLineShape> shapes = [] {
        std::vector<EntryLineShape> list = {
            {"", true}, {"%Y-%m-%d %H:%M", false}, {"%Y-%m-%d %H:%M:%S", false}};
        for (const char* format :
             {"%d.%m.%Y %H:%M", "%d.%m.%Y %H:%M:%S", "%d/%m/%Y %H:%M", "%m/%d/%Y %H:%M",
              "%m/%d/%Y %I:%M %p", "%d-%m-%Y %H:%M", "%Y/%m/%d %H:%M", "%Y-%m-%d %I:%M %p",
              "%Y-%m-%d %I:%M:%S %p", "%d %b %Y %H:%M", "%b %d %Y %H:%M", "%B %d, %Y %I:%M %p",
              "%a %b %d %Y %H:%M", "%A, %B %d, %Y %I:%M %p"}) {
            list.push_back({format, true});
            list.push_back({format, false});
        }
        return list;
    }();
    return shapes;
}

bool ReadEntryLine(const std::string& line, const EntryLineShape& shape, LocalStamp& stamp,
                   std::string& title)
{
    std::size_t at = 0;
    if (shape.format.empty()) {
        // "[2020-06-28 18:22] title", also with seconds or a 12-hour time.
        const std::size_t close = line.find(']');
        if (line.size() < 17 || line[0] != '[' || close == std::string::npos || line[11] != ' ')
            return false;
        if (!ReadIsoDate(line.substr(1, 10), stamp) ||
            !ReadClockTime(line.substr(12, close - 12), stamp))
            return false;
        at = close + 1;
    } else {
        if (shape.bracketed && (line.empty() || line[at++] != '['))
            return false;
        if (!ReadTimeFormat(shape.format, line, at, stamp))
            return false;
        if (shape.bracketed && (at >= line.size() || line[at++] != ']'))
            return false;
        // Without brackets the title must stand apart from the time.
        if (!shape.bracketed && at < line.size() && line[at] != ' ')
            return false;
    }
    title = line.substr(at);
    if (!title.empty() && title[0] == ' ')
        title.erase(0, 1);
    return true;
}

// The shape that reads the most of the journal's lines as entry lines (the
// first of equals), or none that reads any.
const EntryLineShape* ShapeOf(const std::vector<std::string>& lines,
                              const std::vector<EntryLineShape>& shapes)
{
    const EntryLineShape* best = nullptr;
    std::size_t bestCount = 0;
    for (const EntryLineShape& shape : shapes) {
        std::size_t count = 0;
        for (const std::string& line : lines) {
            LocalStamp stamp;
            std::string title;
            count += ReadEntryLine(line, shape, stamp, title) ? 1 : 0;
        }
        if (count > bestCount) {
            best = &shape;
            bestCount = count;
        }
    }
    return best;
}

// The title line and the body below it, our mood tag (the body's last line) taken out.
void TakeEntry(const std::string& title, std::vector<std::string> body, SourceEntry& entry)
{
    while (!body.empty() && body.back().empty())
        body.pop_back();
    if (!body.empty() && ReadMoodTag(body.back(), "@mood_", entry.mood))
        body.pop_back();
    entry.text = title;
    for (const std::string& line : body)
        entry.text += "\n" + line;
}

std::string ReadTextJournal(const std::string& source, const std::string& content,
                            const std::string& timeFormat, EntrySink& sink)
{
    const std::vector<std::string> lines = SplitLines(content);
    const std::vector<EntryLineShape> given = {{timeFormat, true}, {timeFormat, false}};
    const EntryLineShape* shape = ShapeOf(lines, timeFormat.empty() ? CommonShapes() : given);
    const std::string expected =
        timeFormat.empty() ? "\"[YYYY-MM-DD HH:MM] title\"" : "\"[" + timeFormat + "] title\"";
    if (!shape)
        return source + ": no jrnl entries in it (no line " + expected +
               (timeFormat.empty() ? "; give jrnl's timeformat with --time-format" : "") + ")";
    SourceEntry entry;
    std::string title;
    std::vector<std::string> body;
    bool inEntry = false;
    std::size_t number = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        LocalStamp stamp;
        std::string lineTitle;
        if (ReadEntryLine(lines[i], *shape, stamp, lineTitle)) {
            if (inEntry) {
                TakeEntry(title, body, entry);
                sink.Take(entry);
            }
            entry = SourceEntry{};
            entry.stamp = stamp;
            entry.where = source + ": line " + std::to_string(i + 1);
            title = lineTitle;
            body.clear();
            inEntry = true;
            ++number;
        } else if (inEntry) {
            body.push_back(lines[i]);
        } else if (!lines[i].empty() && !(i == 0 && lines[i] == "\xef\xbb\xbf")) {
            return source + ": line " + std::to_string(i + 1) + ": not an entry line " + expected;
        }
    }
    if (inEntry) {
        TakeEntry(title, body, entry);
        sink.Take(entry);
    }
    if (number == 0)
        return source + ": no jrnl entries in it (no line \"[YYYY-MM-DD HH:MM] title\")";
    return {};
}

std::string ReadJsonJournal(const std::string& source, const std::string& content, EntrySink& sink)
{
    const nlohmann::json journal = nlohmann::json::parse(content, nullptr, false);
    if (journal.is_discarded())
        return source + ": broken JSON";
    if (!journal.is_object() || !journal.contains("entries") || !journal["entries"].is_array())
        return source + ": not a jrnl JSON export (no \"entries\" list)";
    std::size_t number = 0;
    for (const nlohmann::json& item : journal["entries"]) {
        const std::string where = source + ": entry " + std::to_string(++number);
        if (!item.is_object())
            return where + ": not an object";
        const auto text = [&](const char* key) {
            return item.contains(key) && item[key].is_string() ? item[key].get<std::string>()
                                                               : std::string();
        };
        SourceEntry entry;
        entry.where = where;
        if (!ReadIsoDate(text("date"), entry.stamp) || text("date").size() != 10)
            return where + ": no date (YYYY-MM-DD)";
        if (!ReadClockTime(text("time"), entry.stamp))
            return where + ": no time (HH:MM)";
        TakeEntry(text("title"),
                  text("body").empty() ? std::vector<std::string>() : SplitLines(text("body")),
                  entry);
        if (item.contains("starred") && item["starred"].is_boolean() && item["starred"].get<bool>())
            AppendTagsLine(entry.text, {}, true);
        sink.Take(entry);
    }
    return {};
}

}  // namespace

std::string ReadJrnl(const std::string& source, const ImportOptions& options, EntrySink& sink)
{
    if (!IsKnownTimeFormat(options.timeFormat))
        return "--time-format " + options.timeFormat + ": a conversion that is not read (" +
               "%Y %y %m %d %e %H %I %M %S %p %b %B %a %A %F %R %T %r are)";
    const FileHandle file = OpenFile(source, "rb");
    if (!file)
        return source + ": cannot open it (" + std::strerror(errno) + ")";
    FileReadBuffer buffer(file.get());
    std::string content((std::istreambuf_iterator<char>(&buffer)),
                        std::istreambuf_iterator<char>());
    if (content.compare(0, 3, "\xef\xbb\xbf") == 0)
        content.erase(0, 3);
    const std::size_t first = content.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && content[first] == '{')
        return ReadJsonJournal(source, content, sink);
    return ReadTextJournal(source, content, options.timeFormat, sink);
}
