#include "tool/windows_1252.h"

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

// Reads one character at `at`, moving past it; false when the bytes there are not UTF-8.
bool ReadUtf8(const std::string& text, std::size_t& at, std::uint32_t& code)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t more = 0;
    std::uint32_t least = 0;
    if (lead < 0x80) {
        code = lead;
    } else if (lead >= 0xC2 && lead < 0xE0) {
        code = lead & 0x1Fu;
        more = 1;
        least = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        code = lead & 0x0Fu;
        more = 2;
        least = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        code = lead & 0x07u;
        more = 3;
        least = 0x10000;
    } else {
        return false;
    }
    if (at + more >= text.size())
        return false;
    for (std::size_t i = 1; i <= more; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return false;
        code = (code << 6) | (next & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return false;
    at += more + 1;
    return true;
}

}  // namespace

std::string Windows1252ToUtf8(const char* text, std::size_t length)
{
    std::string out;
    out.reserve(length + length / 8);
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80 && byte < 0xA0)
            PutUtf8(out, kHighControls[byte - 0x80]);
        else
            PutUtf8(out, byte);
    }
    return out;
}

bool Utf8ToWindows1252(const std::string& text, std::string& bytes,
                       std::vector<char32_t>& unstorable)
{
    bytes.clear();
    bytes.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        std::uint32_t code = 0;
        if (!ReadUtf8(text, at, code))
            return false;
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            bytes += static_cast<char>(code);
            continue;
        }
        int found = -1;
        for (int i = 0; i < 32; ++i) {
            if (kHighControls[i] == code)
                found = i;
        }
        if (found >= 0) {
            bytes += static_cast<char>(0x80 + found);
        } else {
            bytes += '?';
            unstorable.push_back(static_cast<char32_t>(code));
        }
    }
    return true;
}

std::string Utf8Of(char32_t code)
{
    std::string out;
    PutUtf8(out, static_cast<std::uint32_t>(code));
    return out;
}
