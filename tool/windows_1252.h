// Entry texts are Windows-1252 bytes; every other program wants UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Each byte becomes one character: 0x00-0x7F as they are, 0xA0-0xFF as the
// Latin-1 letters of the same number, 0x80-0x9F as Windows-1252 has them
// (0x80 the euro sign, 0x99 the trade mark ...). The five codes 0x81, 0x8D,
// 0x8F, 0x90 and 0x9D, which Windows-1252 leaves undefined, become the control
// characters U+0081, U+008D, U+008F, U+0090 and U+009D, as Windows itself
// converts them: nothing is lost, and the bytes can be had back.
std::string Windows1252ToUtf8(const char* text, std::size_t length);

// The way back, for imports: UTF-8 to Windows-1252 bytes. A character that
// Windows-1252 cannot hold becomes "?" and is added to `unstorable`; the five
// control characters above keep their bytes. False when `text` is not UTF-8.
bool Utf8ToWindows1252(const std::string& text, std::string& bytes,
                       std::vector<char32_t>& unstorable);

// One character in UTF-8.
std::string Utf8Of(char32_t code);
