#include "tool/formats/bounded_source.h"

#include <cerrno>
#include <cstring>

#include "tool/files/plain_file.h"

std::string OpenSource(const std::string& source, FileHandle& file)
{
    if (const std::string kind = NotAPlainFile(source.c_str()); !kind.empty())
        return source + ": is " + kind + ", not a file to import";
    errno = 0;
    file = OpenFile(source, "rb");
    if (!file)
        return source + ": cannot open it (" + std::strerror(errno ? errno : ENOENT) + ")";
    return {};
}

std::string TooLargeToReadWhole(const std::string& source, std::FILE* file, const char* isNot)
{
    const long long size = DiskFileSize(file);
    if (size < 0 || static_cast<unsigned long long>(size) <= kMostWholeSource)
        return {};
    return source + ": more than " + std::to_string(kMostWholeSource >> 20) + " MiB: " + isNot;
}

std::string TooLongIn(const std::string& where)
{
    return where + ": a text of more than " + std::to_string(kMostSourceText >> 20) +
           " MiB in it: not an export this tool reads";
}

BoundedJsonInput::int_type BoundedJsonInput::underflow()
{
    if (exceeded)
        return traits_type::eof();
    const std::streamsize got =
        source.sgetn(block.data(), static_cast<std::streamsize>(block.size()));
    if (got <= 0)
        return traits_type::eof();
    const auto size = static_cast<std::size_t>(got);
    for (std::size_t i = 0; i < size; ++i) {
        const char c = block[i];
        bool ends = false;
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false, ends = true;
        } else if (c == '"') {
            inString = true;
        } else {
            ends = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ':' ||
                   c == '[' || c == ']' || c == '{' || c == '}';
        }
        token = ends ? 0 : token + 1;
        if (token > kMostSourceText) {
            exceeded = true;
            // What came before the long token still goes to the parser, which then stops.
            setg(block.data(), block.data(), block.data() + i);
            return i > 0 ? traits_type::to_int_type(block[0]) : traits_type::eof();
        }
    }
    setg(block.data(), block.data(), block.data() + size);
    return traits_type::to_int_type(block[0]);
}
