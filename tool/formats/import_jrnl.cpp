// A jrnl journal: the one-file text journal ("[2020-06-28 18:22] title", the
// body below, a blank line between entries; jrnl 1.x wrote no brackets, and
// the timeformat setting other times, "[09.06.2013 15:39]") or jrnl's JSON export.
#include <cerrno>
#include <cstring>
#include <istream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "tool/formats/bounded_source.h"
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

// jrnl's JSON export, {"entries": [{"date", "time", "title", "body",
// "starred"}, ...]}, read one entry at a time as the parser meets it.
class JrnlJsonReader : public nlohmann::json_sax<nlohmann::json> {
public:
    JrnlJsonReader(const std::string& source, EntrySink& to) : name(source), sink(to) {}

    std::string failure;
    bool sawEntries = false;

    bool null() override { return true; }
    bool boolean(bool value) override
    {
        if (depth == 3 && field == "starred")
            starred = value;
        return true;
    }
    bool number_integer(number_integer_t) override { return NotAnObject(); }
    bool number_unsigned(number_unsigned_t) override { return NotAnObject(); }
    bool number_float(number_float_t, const string_t&) override { return NotAnObject(); }
    bool binary(binary_t&) override { return true; }
    bool string(string_t& value) override
    {
        if (!NotAnObject())
            return false;
        if (depth == 3)
            fields[field] = std::move(value);
        return true;
    }
    bool key(string_t& value) override
    {
        if (depth == 1)
            topKey = value;
        if (depth == 3)
            field = value;
        return true;
    }
    bool start_object(std::size_t) override
    {
        ++depth;
        if (depth == 1)
            sawRoot = true;
        if (depth == 3 && inEntries) {
            fields.clear();
            starred = false;
            ++number;
        }
        return true;
    }
    bool end_object() override
    {
        if (depth == 3 && inEntries && !Emit())
            return false;
        --depth;
        return true;
    }
    bool start_array(std::size_t) override
    {
        if (!NotAnObject())
            return false;
        ++depth;
        if (depth == 2 && topKey == "entries" && sawRoot)
            inEntries = sawEntries = true;
        return true;
    }
    bool end_array() override
    {
        if (depth == 2)
            inEntries = false;
        --depth;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        failure = name + ": broken JSON";
        return false;
    }

private:
    // A value right inside the entries' list must be an entry, an object.
    bool NotAnObject()
    {
        if (depth == 2 && inEntries) {
            failure = name + ": entry " + std::to_string(++number) + ": not an object";
            return false;
        }
        return true;
    }
    std::string Field(const char* key) const
    {
        const auto found = fields.find(key);
        return found == fields.end() ? std::string() : found->second;
    }
    bool Emit()
    {
        const std::string where = name + ": entry " + std::to_string(number);
        SourceEntry entry;
        entry.where = where;
        if (!ReadIsoDate(Field("date"), entry.stamp) || Field("date").size() != 10) {
            failure = where + ": no date (YYYY-MM-DD)";
            return false;
        }
        if (!ReadClockTime(Field("time"), entry.stamp)) {
            failure = where + ": no time (HH:MM)";
            return false;
        }
        const std::string body = Field("body");
        TakeEntry(Field("title"), body.empty() ? std::vector<std::string>() : SplitLines(body),
                  entry);
        if (starred)
            AppendTagsLine(entry.text, {}, true);
        sink.Take(entry);
        return true;
    }

    std::string name;
    EntrySink& sink;
    int depth = 0;
    bool sawRoot = false;
    bool inEntries = false;
    std::string topKey;
    std::string field;
    std::map<std::string, std::string> fields;
    bool starred = false;
    std::size_t number = 0;
};

std::string ReadJsonJournal(const std::string& source, std::istream& in, EntrySink& sink)
{
    BoundedJsonInput bounded(*in.rdbuf());
    std::istream limited(&bounded);
    JrnlJsonReader reader(source, sink);
    const bool parsed = nlohmann::json::sax_parse(limited, &reader);
    if (bounded.Exceeded())
        return TooLongIn(source);
    if (!reader.failure.empty())
        return reader.failure;
    if (!parsed)
        return source + ": broken JSON";
    if (!reader.sawEntries)
        return source + ": not a jrnl JSON export (no \"entries\" list)";
    return {};
}

}  // namespace

std::string ReadJrnl(const std::string& source, const ImportOptions& options, EntrySink& sink)
{
    if (!IsKnownTimeFormat(options.timeFormat))
        return "--time-format " + options.timeFormat + ": a conversion that is not read (" +
               "%Y %y %m %d %e %H %I %M %S %p %b %B %a %A %F %R %T %r are)";
    // The first character that is not a space (after a byte order mark) tells
    // the JSON export, read as a stream, from the text journal.
    int first = std::char_traits<char>::eof();
    {
        FileHandle sniffed;
        if (std::string failure = OpenSource(source, sniffed); !failure.empty())
            return failure;
        FileReadBuffer sniff(sniffed.get());
        std::size_t at = 0;
        for (int c = sniff.sbumpc(); c != std::char_traits<char>::eof(); c = sniff.sbumpc(), ++at) {
            const bool byteOrderMark = at < 3 && (c == 0xef || c == 0xbb || c == 0xbf);
            if (!byteOrderMark && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                first = c;
                break;
            }
        }
    }
    FileHandle file;
    if (std::string failure = OpenSource(source, file); !failure.empty())
        return failure;
    FileReadBuffer buffer(file.get());
    if (first == '{') {
        std::istream in(&buffer);
        return ReadJsonJournal(source, in, sink);
    }
    // The text journal is read whole (its entry lines' shape comes from all of them), up to a
    // bound.
    if (std::string failure =
            TooLargeToReadWhole(source, file.get(), "larger than a text journal this tool reads");
        !failure.empty())
        return failure;
    std::string content((std::istreambuf_iterator<char>(&buffer)),
                        std::istreambuf_iterator<char>());
    if (content.compare(0, 3, "\xef\xbb\xbf") == 0)
        content.erase(0, 3);
    return ReadTextJournal(source, content, options.timeFormat, sink);
}
