// Which file an open stream reads and how long that file is, asked of the
// system without moving the stream: enough to tell a file that has only grown
// since from one that was replaced.
#pragma once

#include <cstdint>
#include <cstdio>

struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t number = 0;  // the inode, or Windows' file index
    std::int64_t size = -1;    // -1: the system could not say

    bool Known() const { return size >= 0; }
    bool SameFileAs(const FileIdentity& other) const
    {
        return Known() && other.Known() && volume == other.volume && number == other.number;
    }
};

// Unknown (size -1) for a null stream or when the system cannot tell. The size
// is the file's on the disk: anything the stream holds unwritten is left out.
// Through the disk calls of store/system_seams.h.
FileIdentity IdentifyFile(std::FILE* file);
// The system's own answer.
FileIdentity SystemIdentifyFile(std::FILE* file);
