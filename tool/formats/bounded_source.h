// A source file read in bounded memory whatever it holds: a plain file only
// (never a FIFO or a device, which never end), and no single text or token
// in it longer than an entry can sensibly be (a zip of a few MB can inflate to
// gigabytes of one string).
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>
#include <vector>

#include "store/file_handle.h"

// The longest text one entry of a source may have; the import splits it into
// the program's entries of at most 4,079 bytes each.
constexpr std::size_t kMostSourceText = std::size_t{4} << 20;
// The largest source file read whole (a text journal, a day's file of a Markdown folder).
constexpr std::size_t kMostWholeSource = std::size_t{64} << 20;

// Opens `source` for reading through the disk seam, refused before any open
// when it is no plain file; answers an empty text or why not ("x.json: is a
// FIFO (named pipe), not a file to import").
std::string OpenSource(const std::string& source, FileHandle& file);

// "x.md: more than 64 MiB: <what it is not>" when a file to be read whole is larger than
// kMostWholeSource; empty otherwise.
std::string TooLargeToReadWhole(const std::string& source, std::FILE* file, const char* isNot);

// "x.json: a text of more than 4 MiB in it: not an export of that program".
std::string TooLongIn(const std::string& where);

// Hands on the bytes of a JSON stream and ends it (as if the input stopped
// there) once one string or other token grows past kMostSourceText: the
// parser then fails instead of holding it all. `Exceeded` tells the two apart.
class BoundedJsonInput : public std::streambuf {
public:
    explicit BoundedJsonInput(std::streambuf& from) : source(from) {}
    bool Exceeded() const { return exceeded; }

protected:
    int_type underflow() override;

private:
    std::streambuf& source;
    std::vector<char> block = std::vector<char>(1 << 16);
    std::size_t token = 0;  // bytes of the string or token read so far
    bool inString = false;
    bool escaped = false;
    bool exceeded = false;
};
