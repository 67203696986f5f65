// What the diary writer saves as entry `serial`: its number first, then a
// length that varies, so that a cut or shifted entry shows.
#pragma once

#include <cstdint>
#include <string>

inline std::string DiaryWriterText(std::int32_t serial)
{
    std::string text = "entry " + std::to_string(serial) + ":";
    text.append(static_cast<std::size_t>(serial * 977 % 300), static_cast<char>('a' + serial % 26));
    return text;
}
