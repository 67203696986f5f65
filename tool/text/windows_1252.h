// Entry texts are Windows-1252 bytes; every other program wants UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Each byte becomes one character: 0x00-0x7F as they are, 0xA0-0xFF as the
// Latin-1 letters of the same number, 0x80-0x9F as Windows-1252 has them
// (0x80 the euro sign, 0x99 the trade mark ...). The five codes 0x81, 0x8D,
// 0x8F, 0x90 and 0x9D, which Windows-1252 leaves undefined, become the control
// characters U+0081, U+008D, U+008F, U+0090 and U+009D, as Windows itself
// converts them: nothing is lost, and the bytes can be had back.
std::string Windows1252ToUtf8(const char* text, std::size_t length);

// The character one byte stands for, as above.
char16_t Windows1252Character(unsigned char byte);

// The other way: nothing when `utf8` is not UTF-8. A character that
// Windows-1252 has no byte for becomes `unmapped`, and is added to
// `unmappedFound` when one is given.
std::optional<std::string> Utf8ToWindows1252(const std::string& utf8, char unmapped,
                                             std::vector<char32_t>* unmappedFound = nullptr);

// Whether the bytes are UTF-8 throughout (shortest forms, no surrogates).
bool IsUtf8(std::string_view bytes);

// One character in UTF-8.
std::string Utf8Of(char32_t code);
