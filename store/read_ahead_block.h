// A bounded window of a file held in memory, so a walk costs no stream call
// per entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "store/stream_buffer.h"

// Seeks `file` to `position` unless `remembered` (where our own reads left the
// stream, -1 when unknown) says it stands there already: a seek drops the
// stream's buffer. Updates `remembered`; false when the seek failed.
bool SeekUnlessThere(std::FILE* file, std::int64_t position, std::int64_t& remembered);

// Reads land only at multiples of the block's capacity, whole blocks at a
// time: a stream whose buffer is that size then hands them straight to the
// file (glibc, for one, turns a seek elsewhere into a read of its own buffer
// from the previous multiple). Bytes that cross from one block into the next
// are put together in a small seam buffer.
class ReadAheadBlock {
public:
    // `capacity`: a power of two of at least a page; `longestTake`: the most
    // bytes one Take asks for, at most the capacity.
    ReadAheadBlock(std::size_t capacity, std::size_t longestTake);

    struct Span {
        const char* bytes;
        std::size_t size;  // fewer than asked only where the file ends or a read failed
    };

    // The file's bytes from `position`, at most `length`, read when they are
    // not held. Of two blocks, the one a walk in the same direction needs
    // next stays held. Sets `failed` when a seek or read fails; the file's
    // end is no failure.
    Span Take(std::FILE* file, std::int64_t& streamPosition, std::int64_t position,
              std::size_t length, bool& failed)
    {
        // The usual step of a walk, inline: all of it in the block held.
        if (filled && position >= start && position + static_cast<std::int64_t>(length) <= end)
            return {memory.data() + (position - start), length};
        return TakeReading(file, streamPosition, position, length, failed);
    }

    // Drops what is held, for when the file may have grown.
    void Forget();

    // For a place inside the block's held bytes (as a Take answered it), the
    // end of those bytes; otherwise nullptr (a place in the seam, say).
    const char* HeldEndFrom(const char* place) const
    {
        const char* held = memory.data();
        return filled && place >= held && place < held + (end - start) ? held + (end - start)
                                                                       : nullptr;
    }
    // Tells one filling of the block from every other.
    std::uint64_t Filling() const { return filling; }

private:
    Span TakeReading(std::FILE* file, std::int64_t& streamPosition, std::int64_t position,
                     std::size_t length, bool& failed);
    bool Holds(std::int64_t blockStart) const { return filled && start == blockStart; }
    bool IsWhole() const { return end - start == static_cast<std::int64_t>(memory.size()); }
    void Fill(std::FILE* file, std::int64_t& streamPosition, std::int64_t blockStart, bool& failed);
    // Copies what the held block has of [position, position + length) into the seam.
    std::size_t Gather(std::int64_t position, std::size_t length);

    AlignedBlock memory;
    std::vector<char> seam;
    std::int64_t start = 0;
    std::int64_t end = 0;  // the bytes held are [start, end)
    bool filled = false;
    std::uint64_t filling = 1;
};
