// A jrnl journal: the one-file text journal ("[2020-06-28 18:22] title", the
// body below, a blank line between entries) or jrnl's JSON export.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tool/formats/bounded_source.h"
#include "tool/formats/import_source.h"
#include "tool/formats/import_text.h"

namespace {

// "[2020-06-28 18:22] title", also with seconds or a 12-hour time.
bool ReadEntryLine(const std::string& line, LocalStamp& stamp, std::string& title)
{
    const std::size_t close = line.find(']');
    if (line.size() < 17 || line[0] != '[' || close == std::string::npos || line[11] != ' ')
        return false;
    if (!ReadIsoDate(line.substr(1, 10), stamp) ||
        !ReadClockTime(line.substr(12, close - 12), stamp))
        return false;
    title = line.substr(close + 1);
    if (!title.empty() && title[0] == ' ')
        title.erase(0, 1);
    return true;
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

// One line without its "\n" (and a "\r" before it); false at the end of the
// input or when the line is longer than any entry can be (`tooLong`).
bool ReadLine(std::istream& in, std::string& line, bool& tooLong)
{
    line.clear();
    std::streambuf& bytes = *in.rdbuf();
    for (;;) {
        const int c = bytes.sbumpc();
        if (c == std::char_traits<char>::eof())
            return !line.empty();
        if (c == '\n')
            break;
        if (line.size() >= kMostSourceText) {
            tooLong = true;
            return false;
        }
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

std::string ReadTextJournal(const std::string& source, std::istream& in, EntrySink& sink)
{
    SourceEntry entry;
    std::string title;
    std::vector<std::string> body;
    std::size_t bodyBytes = 0;
    bool inEntry = false;
    std::size_t number = 0;
    std::string line;
    bool tooLong = false;
    for (std::size_t i = 0; ReadLine(in, line, tooLong); ++i) {
        LocalStamp stamp;
        std::string lineTitle;
        if (ReadEntryLine(line, stamp, lineTitle)) {
            if (inEntry) {
                TakeEntry(title, body, entry);
                sink.Take(entry);
            }
            entry = SourceEntry{};
            entry.stamp = stamp;
            entry.where = source + ": line " + std::to_string(i + 1);
            title = lineTitle;
            body.clear();
            bodyBytes = 0;
            inEntry = true;
            ++number;
        } else if (inEntry) {
            bodyBytes += line.size() + 1;
            if (bodyBytes > kMostSourceText)
                return TooLongIn(entry.where);
            body.push_back(line);
        } else if (!line.empty() && !(i == 0 && line == "\xef\xbb\xbf")) {
            return source + ": line " + std::to_string(i + 1) +
                   ": not an entry line \"[YYYY-MM-DD HH:MM] title\"";
        }
    }
    if (tooLong)
        return TooLongIn(source);
    if (in.bad())
        return source + ": cannot read it";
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

std::string ReadJrnl(const std::string& source, const ImportOptions&, EntrySink& sink)
{
    // The first character that is not a space tells the JSON export from the text journal.
    int first = std::char_traits<char>::eof();
    {
        std::ifstream sniff;
        if (std::string failure = OpenSource(source, sniff); !failure.empty())
            return failure;
        for (int c = sniff.rdbuf()->sbumpc(); c != std::char_traits<char>::eof();
             c = sniff.rdbuf()->sbumpc()) {
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                first = c;
                break;
            }
        }
    }
    std::ifstream in;
    if (std::string failure = OpenSource(source, in); !failure.empty())
        return failure;
    if (first == '{')
        return ReadJsonJournal(source, in, sink);
    return ReadTextJournal(source, in, sink);
}
