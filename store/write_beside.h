// Writing a file so that it is either the old one or the whole new one, even
// after a power cut: a new file beside it, flushed to the disk, then put in its
// place in one step. The settings save, the export and the tool's files all
// go this way, through the disk calls of store/system_seams.h.
#pragma once

#include <cstdio>
#include <functional>

enum class ReplaceFailure {
    None,
    CannotCreate,   // the new file beside the target could not be made
    CannotWrite,    // a write, the flush or the close of the new file failed
    CannotReplace,  // the new file could not take the target's place
};

struct ReplaceOutcome {
    ReplaceFailure failure = ReplaceFailure::None;
    // errno at the failure, 0 when the call did not set it; for CannotReplace
    // on Windows the system's error code.
    int error = 0;

    bool Succeeded() const { return failure == ReplaceFailure::None; }
};

enum class StreamBuffering { Runtime, Large };

// `write` fills a new file made beside `target` (CreateBesideDiskFile) and
// answers whether every write succeeded. On any failure the new file is removed and the target
// is as it was. Large buffering gives the stream a page-aligned block of
// kStreamBufferBytes, for writes as large as the diary.
ReplaceOutcome WriteBesideAndReplace(const char* target,
                                     const std::function<bool(std::FILE*)>& write,
                                     StreamBuffering buffering = StreamBuffering::Runtime);
