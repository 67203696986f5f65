#include "tool/formats/html_note.h"

#include <cctype>
#include <cstdlib>

#include "tool/text/windows_1252.h"

namespace {

// "<br>", "<BR/>", "<br />": its length, or 0.
std::size_t LineBreakAt(const std::string& text, std::size_t at)
{
    if (at + 3 >= text.size() || text[at] != '<' ||
        std::tolower(static_cast<unsigned char>(text[at + 1])) != 'b' ||
        std::tolower(static_cast<unsigned char>(text[at + 2])) != 'r')
        return 0;
    std::size_t end = at + 3;
    while (end < text.size() && text[end] == ' ')
        ++end;
    if (end < text.size() && text[end] == '/')
        ++end;
    return end < text.size() && text[end] == '>' ? end + 1 - at : 0;
}

// "&amp;" and the like: the character's UTF-8 and the reference's length, or 0.
std::size_t ReferenceAt(const std::string& text, std::size_t at, std::string& character)
{
    const std::size_t end = text.find(';', at);
    if (text[at] != '&' || end == std::string::npos || end - at > 10 || end - at < 3)
        return 0;
    const std::string name = text.substr(at + 1, end - at - 1);
    static const struct {
        const char* name;
        const char* character;
    } kNamed[] = {{"amp", "&"},   {"lt", "<"},   {"gt", ">"},
                  {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xc2\xa0"}};
    for (const auto& named : kNamed) {
        if (name == named.name) {
            character = named.character;
            return end + 1 - at;
        }
    }
    if (name[0] != '#')
        return 0;
    const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    const std::string digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") !=
                              std::string::npos)
        return 0;
    const unsigned long code = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    character = Utf8Of(static_cast<char32_t>(code));
    return end + 1 - at;
}

}  // namespace

std::string PlainOfHtmlNote(const std::string& note)
{
    std::string plain;
    plain.reserve(note.size());
    for (std::size_t at = 0; at < note.size();) {
        std::string character;
        if (const std::size_t length = LineBreakAt(note, at)) {
            plain += '\n';
            at += length;
        } else if (const std::size_t reference = ReferenceAt(note, at, character)) {
            plain += character;
            at += reference;
        } else {
            plain += note[at++];
        }
    }
    return plain;
}
