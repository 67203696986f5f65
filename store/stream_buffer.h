// Page-aligned memory for the diary's stream buffers and read-ahead blocks.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

// A read() into memory a few bytes past a page start copies several times
// slower than into a page start, and malloc puts large blocks exactly there.
constexpr std::size_t kPageBytes = 4096;
// Size of every stream buffer and of the data file's read-ahead block: large
// enough that a walk costs few system calls, small enough to stay in the cache.
constexpr std::size_t kStreamBufferBytes = std::size_t{1} << 18;

// Owns `size` bytes starting at a page boundary; empty when memory is short.
class AlignedBlock {
public:
    AlignedBlock() = default;
    explicit AlignedBlock(std::size_t size);

    char* data() const { return bytes.get(); }
    std::size_t size() const { return bytes ? length : 0; }

private:
    struct Release {
        void operator()(char* memory) const;
    };
    std::unique_ptr<char, Release> bytes;
    std::size_t length = 0;
};

// Gives a freshly opened stream a fully buffered block of kStreamBufferBytes of
// our own (glibc's setvbuf ignores the size when it gets no buffer). Call it
// before the first read or write; keep the answer until after fclose. Without
// memory the stream keeps the runtime's own buffer.
[[nodiscard]] AlignedBlock GiveStreamBuffer(std::FILE* file);
