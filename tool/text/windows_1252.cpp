#include "tool/text/windows_1252.h"

#include <algorithm>
#include <cstdint>

namespace {

// 0x80 to 0x9F; the undefined codes keep their own number.
const std::uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void PutUtf8(std::string& out, std::uint32_t code)
{
    if (code >= 0x10000) {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The code point of the UTF-8 sequence at `at`, which moves past it; nothing when it is not one.
std::optional<std::uint32_t> NextCodePoint(std::string_view text, std::size_t& at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    if (length == 0 || at + length > text.size())
        return std::nullopt;
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        code = (code << 6) | (next & 0x3F);
    }
    const std::uint32_t shortest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < shortest[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
        return std::nullopt;
    at += length;
    return code;
}

}  // namespace

bool IsUtf8(std::string_view bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        if (!NextCodePoint(bytes, at))
            return false;
    }
    return true;
}

char16_t Windows1252Character(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
}

std::string Windows1252ToUtf8(const char* text, std::size_t length)
{
    std::string out;
    out.reserve(length + length / 8);
    for (std::size_t i = 0; i < length; ++i)
        PutUtf8(out, Windows1252Character(static_cast<unsigned char>(text[i])));
    return out;
}

std::optional<std::string> Utf8ToWindows1252(const std::string& utf8, char unmapped,
                                             std::vector<char32_t>* unmappedFound)
{
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::optional<std::uint32_t> code = NextCodePoint(utf8, at);
        if (!code)
            return std::nullopt;
        if (*code < 0x80 || (*code >= 0xA0 && *code < 0x100)) {
            out += static_cast<char>(*code);
            continue;
        }
        const std::uint16_t* const end = kHighControls + 32;
        const std::uint16_t* const found = std::find(kHighControls, end, *code);
        out += found == end ? unmapped : static_cast<char>(0x80 + (found - kHighControls));
        if (found == end && unmappedFound)
            unmappedFound->push_back(static_cast<char32_t>(*code));
    }
    return out;
}

std::string Utf8Of(char32_t code)
{
    std::string out;
    PutUtf8(out, static_cast<std::uint32_t>(code));
    return out;
}
