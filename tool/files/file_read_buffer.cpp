#include "tool/files/file_read_buffer.h"

namespace {
constexpr std::size_t kBlock = 64 * 1024;
}  // namespace

FileReadBuffer::FileReadBuffer(std::FILE* source) : file(source), block(kBlock) {}

FileReadBuffer::int_type FileReadBuffer::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    const std::size_t got = std::fread(block.data(), 1, block.size(), file);
    if (got == 0) {
        failed = std::ferror(file) != 0;
        return traits_type::eof();
    }
    setg(block.data(), block.data(), block.data() + got);
    return traits_type::to_int_type(*gptr());
}
