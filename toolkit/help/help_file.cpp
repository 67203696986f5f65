#include "toolkit/help/help_file.h"

#include <cstdio>
#include <memory>
#include <set>

namespace {

const char kFormatLine[] = "TARNWELL-HELP 1";
const char kTopicDirective[] = ".topic";

bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

bool IsTopicLine(const std::string& line)
{
    const size_t length = sizeof kTopicDirective - 1;
    return line.compare(0, length, kTopicDirective) == 0 &&
           (line.size() == length || IsSpace(line[length]));
}

// ".topic <number> <title>": the number in decimal digits only, the title the trimmed rest.
bool ParseTopicLine(const std::string& line, HelpTopic& topic)
{
    size_t pos = sizeof kTopicDirective - 1;
    while (pos < line.size() && IsSpace(line[pos]))
        ++pos;
    size_t digitsStart = pos;
    unsigned long long number = 0;
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') {
        number = number * 10 + static_cast<unsigned>(line[pos] - '0');
        if (number > 0xFFFFFFFFull)
            return false;
        ++pos;
    }
    if (pos == digitsStart || (pos < line.size() && !IsSpace(line[pos])))
        return false;
    while (pos < line.size() && IsSpace(line[pos]))
        ++pos;
    size_t titleEnd = line.find_last_not_of(" \t");
    topic.number = static_cast<unsigned long>(number);
    topic.title = pos < line.size() ? line.substr(pos, titleEnd + 1 - pos) : std::string();
    topic.body.clear();
    return true;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

void AppendBodyLine(HelpTopic& topic, const std::string& line, size_t& pendingBlankLines)
{
    if (IsBlank(line)) {
        if (!topic.body.empty())
            ++pendingBlankLines;
        return;
    }
    for (; pendingBlankLines > 0; --pendingBlankLines)
        topic.body += "\r\n";
    if (!topic.body.empty())
        topic.body += "\r\n";
    topic.body += line;
}

}  // namespace

const HelpTopic* HelpFile::Find(unsigned long long number) const
{
    for (const HelpTopic& topic : topics)
        if (topic.number == number)
            return &topic;
    return nullptr;
}

HelpFileError ParseHelpText(const std::string& text, HelpFile& file)
{
    file.topics.clear();
    if (text.size() > kMaxHelpFileSize)
        return HelpFileError::TooLarge;
    if (text.find('\0') != std::string::npos)
        return HelpFileError::BinaryContent;

    HelpFile parsed;
    std::set<unsigned long> numbers;
    bool headerSeen = false;
    size_t pendingBlankLines = 0;
    for (const std::string& line : SplitLines(text)) {
        if (!line.empty() && line[0] == ';')
            continue;
        if (!headerSeen) {
            if (line != kFormatLine)
                return HelpFileError::BadHeader;
            headerSeen = true;
            continue;
        }
        if (IsTopicLine(line)) {
            HelpTopic topic;
            if (!ParseTopicLine(line, topic))
                return HelpFileError::BadTopicNumber;
            if (!numbers.insert(topic.number).second)
                return HelpFileError::DuplicateTopic;
            parsed.topics.push_back(topic);
            pendingBlankLines = 0;
            continue;
        }
        if (parsed.topics.empty()) {
            if (IsBlank(line))
                continue;
            return HelpFileError::TextBeforeFirstTopic;
        }
        AppendBodyLine(parsed.topics.back(), line, pendingBlankLines);
    }
    if (!headerSeen)
        return HelpFileError::BadHeader;
    file = std::move(parsed);
    return HelpFileError::None;
}

HelpFileError LoadHelpFile(const char* path, HelpFile& file)
{
    file.topics.clear();
    if (!path || !*path)
        return HelpFileError::Unreadable;
    std::unique_ptr<FILE, int (*)(FILE*)> stream(fopen(path, "rb"), fclose);
    if (!stream)
        return HelpFileError::Unreadable;
    std::string text;
    char block[16384];
    size_t got;
    while ((got = fread(block, 1, sizeof block, stream.get())) > 0) {
        text.append(block, got);
        if (text.size() > kMaxHelpFileSize)
            return HelpFileError::TooLarge;
    }
    if (ferror(stream.get()))
        return HelpFileError::Unreadable;
    return ParseHelpText(text, file);
}

const char* DescribeHelpFileError(HelpFileError error)
{
    switch (error) {
    case HelpFileError::None:
        return "no error";
    case HelpFileError::Unreadable:
        return "cannot be read";
    case HelpFileError::TooLarge:
        return "too large";
    case HelpFileError::BinaryContent:
        return "holds a NUL byte";
    case HelpFileError::BadHeader:
        return "bad format line";
    case HelpFileError::BadTopicNumber:
        return "bad topic number";
    case HelpFileError::DuplicateTopic:
        return "duplicate topic number";
    case HelpFileError::TextBeforeFirstTopic:
        return "text before the first topic";
    }
    return "unknown";
}
