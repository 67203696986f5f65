#include "store/read_ahead_block.h"

#include <algorithm>

namespace {

// Windows' long is 32 bits: its plain fseek and ftell stop at 2 GiB.
int SeekTo(std::FILE* file, std::int64_t position, int origin)
{
#ifdef _WIN32
    return _fseeki64(file, position, origin);
#else
    return fseeko(file, static_cast<off_t>(position), origin);
#endif
}

std::int64_t TellPosition(std::FILE* file)
{
#ifdef _WIN32
    return _ftelli64(file);
#else
    return ftello(file);
#endif
}

std::int64_t AlignDown(std::int64_t position)
{
    return position - position % static_cast<std::int64_t>(kPageBytes);
}

}  // namespace

bool SeekStream(std::FILE* file, std::int64_t position, std::int64_t& remembered)
{
    if (position == remembered)
        return true;
    if (position >= 0 && SeekTo(file, position, SEEK_SET) == 0) {
        remembered = position;
        return true;
    }
    remembered = -1;
    return false;
}

std::int64_t StreamSize(std::FILE* file)
{
    if (SeekTo(file, 0, SEEK_END) != 0)
        return -1;
    return TellPosition(file);
}

ReadAheadBlock::ReadAheadBlock(std::size_t capacity) : memory(capacity) {}

void ReadAheadBlock::Forget()
{
    start = end = 0;
    reachesFileEnd = false;
}

ReadAheadBlock::Span ReadAheadBlock::Take(std::FILE* file, std::int64_t& streamPosition, std::int64_t position,
                                          std::size_t length, bool& failed)
{
    if (position < 0)
        return {memory.data(), 0};
    const auto wanted = static_cast<std::int64_t>(length);
    const bool held = position >= start && (position + wanted <= end || reachesFileEnd);
    if (!held) {
        const auto capacity = static_cast<std::int64_t>(memory.size());
        std::int64_t from = AlignDown(position);
        if (position < start)
            from = std::max<std::int64_t>(0, AlignDown(position + wanted + static_cast<std::int64_t>(kPageBytes) - 1) -
                                                 capacity);
        Fill(file, streamPosition, from, failed);
    }
    if (position < start || position >= end)
        return {memory.data(), 0};
    const std::int64_t available = std::min(wanted, end - position);
    return {memory.data() + (position - start), static_cast<std::size_t>(available)};
}

void ReadAheadBlock::Fill(std::FILE* file, std::int64_t& streamPosition, std::int64_t from, bool& failed)
{
    Forget();
    if (memory.size() == 0 || !SeekStream(file, from, streamPosition)) {
        failed = true;
        return;
    }
    std::clearerr(file);
    const std::size_t got = std::fread(memory.data(), 1, memory.size(), file);
    if (got < memory.size() && std::ferror(file))
        failed = true;
    else
        reachesFileEnd = got < memory.size();
    // After a short read the stream is at its end (or in error): seek afresh next time.
    streamPosition = got == memory.size() ? from + static_cast<std::int64_t>(got) : -1;
    start = from;
    end = from + static_cast<std::int64_t>(got);
}
