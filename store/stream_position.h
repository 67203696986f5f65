// Positions in the diary files beyond 2 GiB: Windows' long is 32 bits, so its
// plain fseek and ftell stop there.
#pragma once

#include <cstdint>
#include <cstdio>

// Moves the stream to `position` from the file's start; false when that fails.
bool SeekStreamTo(std::FILE* file, std::int64_t position);

// The size of the file behind `file`, or -1. Leaves the stream at its end.
std::int64_t StreamSize(std::FILE* file);
