#include "tool/formats/markdown_text.h"

#include <cstring>
#include <vector>

#include "store/digits.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsAsciiAlnum(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiPunctuation(char c) { return c > ' ' && c < 0x7F && !IsAsciiAlnum(c); }

// One line of the text, and what decides whether a character in it is markup.
class MarkdownLine {
public:
    explicit MarkdownLine(const std::string& line) : line_(line) {}

    std::string Escaped() const
    {
        std::string out;
        const std::size_t start = line_.find_first_not_of(' ');
        for (std::size_t i = 0; i < line_.size(); ++i) {
            if (NeedsEscape(i, i == start && start < 4))
                out += '\\';
            out += line_[i];
        }
        return out;
    }

private:
    char At(std::size_t i) const { return i < line_.size() ? line_[i] : '\0'; }
    bool BlankOrEnd(std::size_t i) const { return i >= line_.size() || IsBlank(line_[i]); }
    bool BlankOrStart(std::size_t i) const { return i == 0 || IsBlank(line_[i - 1]); }

    // The rest of the line is `c` and blanks only: a rule or a heading's underline.
    bool OnlyFrom(std::size_t i, char c) const
    {
        for (std::size_t j = i; j < line_.size(); ++j)
            if (line_[j] != c && !IsBlank(line_[j]))
                return false;
        return true;
    }

    // A table's delimiter row, such as "|---|:--:|".
    bool IsTableDelimiterRow() const
    {
        return line_.find('-') != std::string::npos && line_.find('|') != std::string::npos &&
               line_.find_first_not_of("|-: \t") == std::string::npos;
    }

    bool StartsBlock(std::size_t i) const
    {
        const char c = line_[i];
        if ((c == '-' || c == '+' || c == '*') && BlankOrEnd(i + 1))
            return true;  // a list item
        if ((c == '-' || c == '=' || c == '*' || c == '_') && OnlyFrom(i, c))
            return true;  // a rule, or the underline that makes the line above a heading
        if (c == '>' || IsTableDelimiterRow())
            return true;
        if (c == '#') {
            std::size_t end = i;
            while (At(end) == '#')
                ++end;
            return end - i <= 6 && BlankOrEnd(end);
        }
        if (IsDigit(c)) {
            std::size_t end = i;
            while (IsDigit(At(end)))
                ++end;
            return end - i <= 9 && (At(end) == '.' || At(end) == ')') && BlankOrEnd(end + 1);
        }
        return false;
    }

    bool NeedsEscape(std::size_t i, bool lineStart) const
    {
        const char c = line_[i];
        if (lineStart && StartsBlock(i))
            return !IsDigit(c);  // a numbered line is escaped at its "." or ")"
        switch (c) {
        case '\\':
            // Before punctuation it would escape it; at the line's end it would break the line.
            return i + 1 == line_.size() || IsAsciiPunctuation(At(i + 1));
        case '`':
        case '[':
            return true;  // code spans and links
        case '*':
        case '~':
            // Emphasis and strike-through need a character beside them that is not blank.
            return !(BlankOrStart(i) && BlankOrEnd(i + 1));
        case '_':
            // Inside a word it is a letter (snake_case); elsewhere as '*'.
            return !(i > 0 && IsAsciiAlnum(line_[i - 1]) && IsAsciiAlnum(At(i + 1))) &&
                   !(BlankOrStart(i) && BlankOrEnd(i + 1));
        case '<':
            // HTML or an autolink: "<b>", "</i>", "<!--", "<http://...>".
            return IsAsciiAlnum(At(i + 1)) || At(i + 1) == '/' || At(i + 1) == '!' ||
                   At(i + 1) == '?';
        case '&': {
            // A character reference: "&copy;", "&#233;".
            std::size_t end = i + 1;
            if (At(end) == '#')
                ++end;
            while (IsAsciiAlnum(At(end)))
                ++end;
            return end > i + 1 && At(end) == ';';
        }
        case '.':
        case ')': {
            std::size_t first = i;
            while (first > 0 && IsDigit(line_[first - 1]))
                --first;
            const std::size_t start = line_.find_first_not_of(' ');
            return first < i && first == start && start < 4 && StartsBlock(first);
        }
        default:
            return false;
        }
    }

    const std::string& line_;
};

}  // namespace

std::string MarkdownParagraph(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\n' || text[i] == '\r')
            lines.emplace_back();
        else
            lines.back() += text[i];
    }
    std::string paragraph;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        paragraph += MarkdownLine(lines[i]).Escaped();
        if (i + 1 < lines.size()) {
            // A hard break inside a paragraph; an empty line between paragraphs stays empty.
            if (!lines[i].empty() && !lines[i + 1].empty())
                paragraph += "\\";
            paragraph += '\n';
        }
    }
    while (!paragraph.empty() && paragraph.back() == '\n')
        paragraph.pop_back();
    return paragraph;
}
