// Copying entry-sized pieces without a call into the C runtime where that call
// is slow: the Windows runtime's memcpy (under Wine, too) goes a word at a
// time and takes twice as long on texts of a few hundred bytes.
#pragma once

#include <cstddef>
#include <cstring>

#include "store/diary_format.h"

// Copies `count` bytes into a block that does not overlap the source.
inline void CopyBytes(char* to, const char* from, std::size_t count)
{
#ifdef _WIN32
    MaskedCopy(to, from, count, 0);  // the scramble's copy loop, XORing nothing
#else
    std::memcpy(to, from, count);  // glibc's copy is the fastest there is
#endif
}
