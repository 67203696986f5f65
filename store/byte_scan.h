// Finding a run of bytes in a block, fast on both runtimes: mingw's C runtime
// has no memmem and the Windows C runtime's memchr goes byte by byte.
#pragma once

#include <cstddef>

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// Where `needle` first occurs in `haystack`, or kNotFound. An empty needle
// occurs at 0.
std::size_t FindBytes(const char* haystack, std::size_t haystackSize, const char* needle,
                      std::size_t needleSize);

// Where `byte` first occurs in the block, or kNotFound.
std::size_t FindByte(const char* bytes, std::size_t size, char byte);
