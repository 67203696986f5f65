// Text broken into lines for a console or a file of a given width.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The lines of `text` at most `width` characters long (UTF-8, each character
// one column), broken at spaces; the line breaks it holds are kept, and a
// word longer than a whole line is cut where the line ends.
std::vector<std::string> WrappedLines(const std::string& text, std::size_t width);

// Characters, not bytes, of UTF-8 text.
std::size_t Utf8Columns(const std::string& text);
