// Decimal digits, as the diary's date fields and every text the tool reads
// hold them: the one place that says what a digit is and what digits spell.
#pragma once

#include <cstddef>
#include <string>

// '0' to '9' only: never the locale's other digits, never a sign or a space.
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the `count` characters at `text` are all digits.
inline bool AllDigits(const char* text, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (!IsDigit(text[i]))
            return false;
    }
    return true;
}

// The same of the `count` characters of `text` from `at`; false when they do
// not all lie inside it.
inline bool AllDigits(const std::string& text, std::size_t at, std::size_t count)
{
    return at <= text.size() && count <= text.size() - at && AllDigits(text.data() + at, count);
}

// The number `count` digits spell (checked with AllDigits first).
inline int DigitsValue(const char* text, std::size_t count)
{
    int value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// Reads exactly `count` digits of `text` from `at` into `value`.
inline bool ReadDigits(const std::string& text, std::size_t at, std::size_t count, int& value)
{
    if (!AllDigits(text, at, count))
        return false;
    value = DigitsValue(text.data() + at, count);
    return true;
}
