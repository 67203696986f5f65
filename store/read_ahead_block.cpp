#include "store/read_ahead_block.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "store/stream_position.h"

bool SeekUnlessThere(std::FILE* file, std::int64_t position, std::int64_t& remembered)
{
    if (position == remembered)
        return true;
    if (position >= 0 && SeekStreamTo(file, position)) {
        remembered = position;
        return true;
    }
    remembered = -1;
    return false;
}

ReadAheadBlock::ReadAheadBlock(std::size_t capacity, std::size_t longestTake)
    : memory(capacity), seam(longestTake)
{}

void ReadAheadBlock::Forget()
{
    start = end = 0;
    filled = false;
    ++filling;
}

ReadAheadBlock::Span ReadAheadBlock::TakeReading(std::FILE* file, std::int64_t& streamPosition,
                                                 std::int64_t position, std::size_t length,
                                                 bool& failed)
{
    const auto capacity = static_cast<std::int64_t>(memory.size());
    if (position < 0 || capacity == 0 || length == 0 || length > seam.size()) {
        if (capacity == 0 && length > 0)
            failed = true;
        return {seam.data(), 0};
    }
    const std::int64_t last = position + static_cast<std::int64_t>(length);
    const std::int64_t firstBlock = position - position % capacity;
    const std::int64_t lastBlock = (last - 1) - (last - 1) % capacity;
    if (firstBlock == lastBlock) {
        if (!Holds(firstBlock))
            Fill(file, streamPosition, firstBlock, failed);
        const std::int64_t available =
            std::clamp<std::int64_t>(end - position, 0, static_cast<std::int64_t>(length));
        return {memory.data() + (position - start), static_cast<std::size_t>(available)};
    }

    // Across two blocks. Going backwards the earlier block is read last, so it stays.
    std::size_t firstPart = 0;
    bool firstWhole = false;
    std::size_t lastPart = 0;
    const bool backwards = filled && position < start;
    for (const std::int64_t block :
         backwards ? std::array{lastBlock, firstBlock} : std::array{firstBlock, lastBlock}) {
        if (block == lastBlock && !backwards && !firstWhole)
            break;  // the file ends inside the first block
        if (!Holds(block))
            Fill(file, streamPosition, block, failed);
        if (block == firstBlock) {
            firstPart = Gather(position, length);
            firstWhole = IsWhole();
        } else {
            lastPart = Gather(position, length);
        }
    }
    return {seam.data(), firstPart + (firstWhole ? lastPart : 0)};
}

std::size_t ReadAheadBlock::Gather(std::int64_t position, std::size_t length)
{
    const std::int64_t from = std::max(position, start);
    const std::int64_t to = std::min(position + static_cast<std::int64_t>(length), end);
    if (to <= from)
        return 0;
    const auto count = static_cast<std::size_t>(to - from);
    std::memcpy(seam.data() + (from - position), memory.data() + (from - start), count);
    return count;
}

void ReadAheadBlock::Fill(std::FILE* file, std::int64_t& streamPosition, std::int64_t blockStart,
                          bool& failed)
{
    Forget();
    start = end = blockStart;
    if (!SeekUnlessThere(file, blockStart, streamPosition)) {
        failed = true;
        return;
    }
    std::clearerr(file);
    const std::size_t got = std::fread(memory.data(), 1, memory.size(), file);
    // Short of the file's end, a short read is a failed one (the Windows C
    // runtime marks a stream it may not read from with neither flag).
    if (got < memory.size() && (std::ferror(file) || !std::feof(file)))
        failed = true;
    // After a short read the stream is at its end (or in error): seek afresh next time.
    streamPosition = got == memory.size() ? blockStart + static_cast<std::int64_t>(got) : -1;
    end = blockStart + static_cast<std::int64_t>(got);
    filled = true;
}
