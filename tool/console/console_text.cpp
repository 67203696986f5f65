#include "tool/console/console_text.h"

#include <cstdint>

#include "tool/text/windows_1252.h"

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

// The length of the UTF-8 sequence `lead` starts, or 0 for a byte no sequence starts with.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The second byte's narrower ranges, which rule out overlong forms, UTF-16
// surrogates and code points above U+10FFFF.
bool SecondByteFits(unsigned char lead, unsigned char second)
{
    if (lead == 0xE0)
        return second >= 0xA0;
    if (lead == 0xED)
        return second < 0xA0;
    if (lead == 0xF0)
        return second >= 0x90;
    if (lead == 0xF4)
        return second < 0x90;
    return true;
}

void PutCodePoint(std::u16string& out, std::uint32_t code)
{
    if (code < 0x10000) {
        out += static_cast<char16_t>(code);
        return;
    }
    code -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (code >> 10));
    out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
}

}  // namespace

std::u16string ConsoleTextDecoder::Decode(std::string_view bytes)
{
    std::u16string out;
    if (encoding_ == ConsoleEncoding::Windows1252) {
        for (char byte : bytes)
            out += Windows1252Character(static_cast<unsigned char>(byte));
        return out;
    }
    std::string text = pending_;
    text.append(bytes);
    pending_.clear();
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = SequenceLength(lead);
        if (length == 0) {
            out += kReplacement;
            ++at;
            continue;
        }
        // How many bytes after the lead belong to the sequence, as far as the piece goes.
        std::size_t fitting = 1;
        while (fitting < length && at + fitting < text.size()) {
            const auto next = static_cast<unsigned char>(text[at + fitting]);
            if (!IsContinuation(next) || (fitting == 1 && !SecondByteFits(lead, next)))
                break;
            ++fitting;
        }
        if (fitting < length) {
            if (at + fitting == text.size()) {
                pending_ = text.substr(at);  // cut by the piece's end: wait for the rest
                break;
            }
            out += kReplacement;  // broken off: the next byte starts afresh
            at += fitting;
            continue;
        }
        std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i)
            code = code << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
        PutCodePoint(out, code);
        at += length;
    }
    return out;
}

std::u16string ConsoleTextDecoder::Finish()
{
    const bool cut = !pending_.empty();
    pending_.clear();
    return cut ? std::u16string(1, kReplacement) : std::u16string();
}

std::u16string ConsoleTextDecoder::SwitchTo(ConsoleEncoding encoding)
{
    std::u16string rest = Finish();
    encoding_ = encoding;
    return rest;
}
