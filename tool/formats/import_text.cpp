#include "tool/formats/import_text.h"

#include <optional>

#include "store/mood.h"
#include "tool/text/mood_text.h"

std::string DayOneMoodTag(Mood mood) { return "mood:" + SignedMood(mood); }

std::string JrnlMoodTag(Mood mood)
{
    const Mood size = mood < 0 ? -mood : mood;
    return "@mood_" +
           std::string(mood > 0   ? "plus"
                       : mood < 0 ? "minus"
                                  : "") +
           std::to_string(size);
}

bool ReadMoodTag(const std::string& tag, const std::string& prefix, Mood& mood)
{
    for (const MoodFace& face : kMoodFaces) {
        const std::string ours =
            prefix == "mood:" ? DayOneMoodTag(face.value) : JrnlMoodTag(face.value);
        if (tag == ours) {
            mood = face.value;
            return true;
        }
    }
    return false;
}

void AppendTagsLine(std::string& text, const std::vector<std::string>& tags, bool starred)
{
    std::string line;
    for (const std::string& tag : tags)
        line += (line.empty() ? "Tags: " : ", ") + tag;
    if (starred)
        line += line.empty() ? "Starred" : "; starred";
    if (!line.empty())
        text += (text.empty() ? "" : "\n\n") + line;
}

bool TakeTagsLine(std::string& text, std::vector<std::string>& tags, bool& starred)
{
    const std::size_t gap = text.rfind("\n\n");
    const std::size_t start = gap == std::string::npos ? 0 : gap + 2;
    std::string line = text.substr(start);
    if (line.find('\n') != std::string::npos || (gap == std::string::npos && line != text))
        return false;
    tags.clear();
    starred = false;
    const std::string starredEnd = "; starred";
    if (line == "Starred") {
        starred = true;
    } else if (line.compare(0, 6, "Tags: ") == 0 && line.size() > 6) {
        if (line.size() > starredEnd.size() &&
            line.compare(line.size() - starredEnd.size(), starredEnd.size(), starredEnd) == 0) {
            starred = true;
            line.erase(line.size() - starredEnd.size());
        }
        for (std::size_t at = 6;;) {
            const std::size_t comma = line.find(", ", at);
            tags.push_back(line.substr(at, comma == std::string::npos ? comma : comma - at));
            if (comma == std::string::npos)
                break;
            at = comma + 2;
        }
    } else {
        return false;
    }
    text.erase(gap == std::string::npos ? 0 : gap);
    return true;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

std::string ReadMoodValue(const std::string& given, std::map<std::string, Mood>& moods)
{
    const std::size_t equals = given.rfind('=');
    const std::optional<Mood> value = equals == std::string::npos || equals == 0
                                          ? std::nullopt
                                          : ParseMood(given.substr(equals + 1));
    if (!value)
        return "--mood " + given + ": give it as NAME=VALUE, VALUE -2 to +2";
    std::string name = given.substr(0, equals);
    for (char& c : name)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    moods[name] = *value;
    return {};
}
