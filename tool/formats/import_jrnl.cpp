// A jrnl journal: the one-file text journal ("[2020-06-28 18:22] title", the
// body below, a blank line between entries) or jrnl's JSON export.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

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

std::string ReadTextJournal(const std::string& source, const std::string& content, EntrySink& sink)
{
    const std::vector<std::string> lines = SplitLines(content);
    SourceEntry entry;
    std::string title;
    std::vector<std::string> body;
    bool inEntry = false;
    std::size_t number = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        LocalStamp stamp;
        std::string lineTitle;
        if (ReadEntryLine(lines[i], stamp, lineTitle)) {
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
            return source + ": line " + std::to_string(i + 1) +
                   ": not an entry line \"[YYYY-MM-DD HH:MM] title\"";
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

std::string ReadJrnl(const std::string& source, const ImportOptions&, EntrySink& sink)
{
    std::ifstream in(source, std::ios::binary);
    if (!in)
        return source + ": cannot open it (" + std::strerror(errno) + ")";
    const std::string content((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    const std::size_t first = content.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && content[first] == '{')
        return ReadJsonJournal(source, content, sink);
    return ReadTextJournal(source, content, sink);
}
