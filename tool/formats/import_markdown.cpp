// A folder of Markdown day notes: DIR/YYYY/MM/YYYY-MM-DD.md as "export
// --format markdown-folder" writes it (each entry a "## HH:MM:SS" heading, a
// "mood: +1" line, a blank line, the text, and a blank line after it; a text
// line that starts with "#" or "\" carries a backslash in front), and the day
// notes of other programs: YYYY-MM-DD.md (or "YYYY-MM-DD title.md", one file
// per entry as Day One's Markdown export names them) in one folder or in year
// and month folders, with or without YAML front matter, one entry per file or
// per "## HH:MM" heading, at 00:00:00 where no heading gives the time.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <istream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "tool/formats/bounded_source.h"
#include "store/file_handle.h"
#include "tool/files/file_read_buffer.h"
#include "tool/formats/import_source.h"
#include "tool/formats/import_text.h"
#include "tool/text/mood_text.h"

namespace {

bool IsHeading(const std::string& line, LocalStamp& stamp)
{
    return line.size() >= 7 && line.compare(0, 3, "## ") == 0 &&
           ReadClockTime(line.substr(3), stamp);
}

bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// "YYYY-MM-DD.md", or the date, a space, "_" or "-", any title and ".md".
bool IsDayFileName(const std::string& name, LocalStamp& day)
{
    if (name.size() < 13 || name.compare(name.size() - 3, 3, ".md") != 0 || !ReadIsoDate(name, day))
        return false;
    return name.size() == 13 || name[10] == ' ' || name[10] == '_' || name[10] == '-';
}

// The lines after a YAML front matter ("---" to "---" or "..." at the top).
std::size_t AfterFrontMatter(const std::vector<std::string>& lines)
{
    if (lines.empty() || lines[0] != "---")
        return 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i] == "---" || lines[i] == "...")
            return i + 1;
    }
    return 0;  // never closed: a rule, not front matter
}

// Lines joined with "\n", blank lines at either end left out.
std::string TrimmedText(const std::vector<std::string>& lines, std::size_t from, std::size_t to)
{
    while (from < to && IsBlank(lines[from]))
        ++from;
    while (to > from && IsBlank(lines[to - 1]))
        --to;
    std::string text;
    for (std::size_t k = from; k < to; ++k)
        text += (k == from ? "" : "\n") + lines[k];
    return text;
}

std::string ReadDay(const std::string& path, const LocalStamp& day, EntrySink& sink)
{
    const std::string dayName = std::filesystem::path(path).filename().string().substr(0, 10);
    FileHandle file;
    if (std::string failure = OpenSource(path, file); !failure.empty())
        return failure;
    if (std::string failure =
            TooLargeToReadWhole(path, file.get(), "not a day's file of an export");
        !failure.empty())
        return failure;
    FileReadBuffer buffer(file.get());
    std::string content((std::istreambuf_iterator<char>(&buffer)),
                        std::istreambuf_iterator<char>());
    if (content.compare(0, 3, "\xef\xbb\xbf") == 0)
        content.erase(0, 3);
    const std::vector<std::string> lines = SplitLines(content);
    const std::size_t start = AfterFrontMatter(lines);
    std::size_t i = start;
    // Before the first heading: the day's title, or an entry's text of its own.
    LocalStamp stamp = day;
    while (i < lines.size() && !IsHeading(lines[i], stamp))
        ++i;
    std::size_t textStart = start;
    while (textStart < i && IsBlank(lines[textStart]))
        ++textStart;
    if (textStart < i && lines[textStart].compare(0, 2, "# ") == 0 &&
        lines[textStart].find(dayName) != std::string::npos)
        ++textStart;  // the day's title, "# 2024-03-05"
    if (const std::string before = TrimmedText(lines, textStart, i); !before.empty()) {
        SourceEntry entry;
        entry.stamp = day;
        entry.where = path + ": line " + std::to_string(textStart + 1);
        entry.text = before;
        sink.Take(entry);
    }
    while (i < lines.size()) {
        SourceEntry entry;
        entry.stamp = day;
        entry.where = path + ": line " + std::to_string(i + 1);
        IsHeading(lines[i], entry.stamp);
        ++i;
        std::size_t end = i;
        LocalStamp next = day;
        while (end < lines.size() && !IsHeading(lines[end], next))
            ++end;
        const std::optional<Mood> ownMood = i < end && lines[i].compare(0, 6, "mood: ") == 0
                                                ? ParseMood(lines[i].substr(6))
                                                : std::nullopt;
        if (ownMood) {
            entry.mood = *ownMood;
            // An entry of our own export: its text exactly as written.
            ++i;
            if (i < end && lines[i].empty())
                ++i;
            std::vector<std::string> body(lines.begin() + static_cast<std::ptrdiff_t>(i),
                                          lines.begin() + static_cast<std::ptrdiff_t>(end));
            // The blank line after every text, and the file's own end.
            if (!body.empty() && body.back().empty())
                body.pop_back();
            if (end == lines.size() && !body.empty() && body.back().empty() &&
                content.back() == '\n')
                body.pop_back();
            for (std::size_t k = 0; k < body.size(); ++k) {
                std::string line = body[k];
                if (!line.empty() && line[0] == '\\')
                    line.erase(0, 1);
                entry.text += (k == 0 ? "" : "\n") + line;
            }
        } else {
            entry.text = TrimmedText(lines, i, end);
        }
        i = end;
        sink.Take(entry);
    }
    return {};
}

}  // namespace

std::string ReadMarkdownFolder(const std::string& source, const ImportOptions&, EntrySink& sink)
{
    std::error_code error;
    if (!std::filesystem::is_directory(source, error))
        return source + ": not a folder (the markdown import reads a folder of days)";
    std::vector<std::pair<std::string, LocalStamp>> days;
    for (auto it = std::filesystem::recursive_directory_iterator(source, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        LocalStamp day;
        if (it->is_regular_file(error) && IsDayFileName(name, day))
            days.emplace_back(it->path().string(), day);
    }
    if (error)
        return source + ": cannot read the folder (" + error.message() + ")";
    if (days.empty())
        return source + ": no day files (YYYY-MM-DD.md, or YYYY/MM/YYYY-MM-DD.md) in it";
    // By day, then by name: the entries of one day's files keep their files' order.
    std::sort(days.begin(), days.end(), [](const auto& a, const auto& b) {
        const std::int64_t first = SecondsOfStamp(a.second), second = SecondsOfStamp(b.second);
        return first != second ? first < second : a.first < b.first;
    });
    for (const auto& [path, day] : days) {
        if (std::string why = ReadDay(path, day, sink); !why.empty())
            return why;
    }
    return {};
}
