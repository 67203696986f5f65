// A folder of days as "export --format markdown-folder" writes it:
// DIR/YYYY/MM/YYYY-MM-DD.md, each entry a "## HH:MM:SS" heading, a
// "mood: +1" line, a blank line, the text, and a blank line after it. A text
// line that starts with "#" or "\" carries a backslash in front.
#include <cerrno>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "tool/formats/bounded_source.h"
#include "tool/formats/import_source.h"
#include "tool/formats/import_text.h"

namespace {

bool IsHeading(const std::string& line, LocalStamp& stamp)
{
    return line.size() >= 8 && line.compare(0, 3, "## ") == 0 &&
           ReadClockTime(line.substr(3), stamp);
}

std::string ReadDay(const std::string& path, const LocalStamp& day, EntrySink& sink)
{
    std::ifstream in;
    if (std::string failure = OpenSource(path, in); !failure.empty())
        return failure;
    std::error_code error;
    if (std::filesystem::file_size(path, error) > kMostWholeSource && !error)
        return path + ": more than " + std::to_string(kMostWholeSource >> 20) +
               " MiB: not a day's file of an export";
    const std::string content((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    const std::vector<std::string> lines = SplitLines(content);
    std::size_t i = 0;
    // Before the first entry: the day's title and blank lines.
    while (i < lines.size()) {
        LocalStamp stamp = day;
        if (IsHeading(lines[i], stamp))
            break;
        if (!lines[i].empty() && lines[i][0] != '#' && lines[i] != "\xef\xbb\xbf")
            return path + ": line " + std::to_string(i + 1) + ": no entry heading \"## HH:MM:SS\"";
        ++i;
    }
    while (i < lines.size()) {
        SourceEntry entry;
        entry.stamp = day;
        entry.where = path + ": line " + std::to_string(i + 1);
        if (!IsHeading(lines[i], entry.stamp))
            return entry.where + ": no entry heading \"## HH:MM:SS\"";
        ++i;
        if (i >= lines.size() || lines[i].compare(0, 6, "mood: ") != 0 ||
            !ReadSignedMood(lines[i].substr(6), entry.mood))
            return path + ": line " + std::to_string(i + 1) +
                   ": no line \"mood: -2\" to \"mood: +2\"";
        ++i;
        if (i < lines.size() && lines[i].empty())
            ++i;
        std::vector<std::string> body;
        LocalStamp next = day;
        while (i < lines.size() && !IsHeading(lines[i], next))
            body.push_back(lines[i++]);
        // The blank line after every text, and the file's own end.
        if (!body.empty() && body.back().empty())
            body.pop_back();
        if (i == lines.size() && !body.empty() && body.back().empty() && content.back() == '\n')
            body.pop_back();
        for (std::size_t k = 0; k < body.size(); ++k) {
            std::string line = body[k];
            if (!line.empty() && line[0] == '\\')
                line.erase(0, 1);
            entry.text += (k == 0 ? "" : "\n") + line;
        }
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
        if (it->is_regular_file(error) && name.size() == 13 && name.compare(10, 3, ".md") == 0 &&
            ReadIsoDate(name, day))
            days.emplace_back(it->path().string(), day);
    }
    if (error)
        return source + ": cannot read the folder (" + error.message() + ")";
    if (days.empty())
        return source + ": no day files (YYYY/MM/YYYY-MM-DD.md) in it";
    std::sort(days.begin(), days.end(), [](const auto& a, const auto& b) {
        return SecondsOfStamp(a.second) < SecondsOfStamp(b.second);
    });
    for (const auto& [path, day] : days) {
        if (std::string why = ReadDay(path, day, sink); !why.empty())
            return why;
    }
    return {};
}
