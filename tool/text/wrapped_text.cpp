#include "tool/text/wrapped_text.h"

#include <algorithm>

std::size_t Utf8Columns(const std::string& text)
{
    std::size_t columns = 0;
    for (const char c : text)
        columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return columns;
}

std::vector<std::string> WrappedLines(const std::string& text, std::size_t width)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line;
        std::size_t columns = 0;
        for (std::size_t at = start; at < end;) {
            const std::size_t space = std::min(text.find(' ', at), end);
            const std::string word = text.substr(at, space - at);
            const std::size_t wordColumns = Utf8Columns(word);
            if (columns > 0 && columns + 1 + wordColumns > width) {
                lines.push_back(line);
                line.clear();
                columns = 0;
            }
            if (columns > 0) {
                line += ' ';
                ++columns;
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
