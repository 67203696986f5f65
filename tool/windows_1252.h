// Entry texts are Windows-1252 bytes; every other program wants UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Each byte becomes one character: 0x00-0x7F as they are, 0xA0-0xFF as the
// Latin-1 letters of the same number, 0x80-0x9F as Windows-1252 has them
// (0x80 the euro sign, 0x99 the trade mark ...). The five codes 0x81, 0x8D,
// 0x8F, 0x90 and 0x9D, which Windows-1252 leaves undefined, become the control
// characters U+0081, U+008D, U+008F, U+0090 and U+009D, as Windows itself
// converts them: nothing is lost, and the bytes can be had back.
std::string Windows1252ToUtf8(const char* text, std::size_t length);

// The other way: nothing when `utf8` is not UTF-8. A character that
// Windows-1252 has no byte for becomes `unmapped`.
std::optional<std::string> Utf8ToWindows1252(const std::string& utf8, char unmapped);
