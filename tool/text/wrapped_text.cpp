#include "tool/text/wrapped_text.h"

#include <algorithm>

namespace {

bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// The bytes of the first `columns` characters of `text`.
std::size_t BytesOfColumns(const std::string& text, std::size_t columns)
{
    std::size_t at = 0;
    for (std::size_t counted = 0; at < text.size(); ++at) {
        if (StartsCharacter(text[at]) && counted++ == columns)
            break;
    }
    return at;
}

}  // namespace

std::size_t Utf8Columns(const std::string& text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), StartsCharacter));
}

std::vector<std::string> WrappedLines(const std::string& text, std::size_t width)
{
    width = std::max<std::size_t>(width, 1);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line;
        std::size_t columns = 0;
        for (std::size_t at = start; at < end;) {
            const std::size_t space = std::min(text.find(' ', at), end);
            std::string word = text.substr(at, space - at);
            std::size_t wordColumns = Utf8Columns(word);
            if (columns > 0 && columns + 1 + wordColumns > width) {
                lines.push_back(line);
                line.clear();
                columns = 0;
            }
            if (columns > 0) {
                line += ' ';
                ++columns;
            }
            // A word wider than a whole line is cut where the line ends.
            while (columns + wordColumns > width) {
                const std::size_t cut = BytesOfColumns(word, width - columns);
                lines.push_back(line + word.substr(0, cut));
                word.erase(0, cut);
                wordColumns = Utf8Columns(word);
                line.clear();
                columns = 0;
            }
            line += word;
            columns += wordColumns;
            at = space + 1;
        }
        lines.push_back(line);
        if (end == text.size())
            return lines;
        start = end + 1;
    }
}
