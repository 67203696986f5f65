// Positions in the diary files beyond 2 GiB, and a bounded window of a file
// held in memory so a walk costs no stream call per entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "store/stream_buffer.h"

// Seeks `file` to `position` unless `remembered` (where our own reads left the
// stream, -1 when unknown) says it stands there already: a seek drops the
// stream's buffer. Updates `remembered`; false when the seek failed.
bool SeekStream(std::FILE* file, std::int64_t position, std::int64_t& remembered);

// The size of the file behind `file`, or -1. Leaves the stream at its end.
std::int64_t StreamSize(std::FILE* file);

class ReadAheadBlock {
public:
    explicit ReadAheadBlock(std::size_t capacity);

    struct Span {
        const char* bytes;
        std::size_t size;  // fewer than asked only where the file ends or a read failed
    };

    // The file's bytes from `position`, at most `length` (no more than the
    // capacity less a page). Reads a new block when they are not held: one
    // that starts at them, or, when they lie before the held block (a walk
    // backwards), one that ends with them. Sets `failed` when a seek or read
    // fails; the file's end is no failure.
    Span Take(std::FILE* file, std::int64_t& streamPosition, std::int64_t position, std::size_t length,
              bool& failed);

    // Drops what is held, for when the file may have grown.
    void Forget();

private:
    void Fill(std::FILE* file, std::int64_t& streamPosition, std::int64_t from, bool& failed);

    AlignedBlock memory;
    std::int64_t start = 0;
    std::int64_t end = 0;          // the bytes held are [start, end)
    bool reachesFileEnd = false;   // the file ended at `end` when the block was read
};
