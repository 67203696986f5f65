#include "store/write_beside.h"

#include <cerrno>
#include <string>

#include "store/stream_buffer.h"
#include "store/system_seams.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Read straight after the replace failed, before another call changes it.
int ReplaceError()
{
#ifdef _WIN32
    return static_cast<int>(GetLastError());
#else
    return errno;
#endif
}

}  // namespace

ReplaceOutcome WriteBesideAndReplace(const char* target,
                                     const std::function<bool(std::FILE*)>& write,
                                     StreamBuffering buffering)
{
    std::string temporary;
    std::FILE* file = CreateBesideDiskFile(target, temporary);
    if (!file)
        return {ReplaceFailure::CannotCreate, errno};
    // The buffer outlives the stream: it goes at the end of this function.
    AlignedBlock buffer;
    if (buffering == StreamBuffering::Large)
        buffer = GiveStreamBuffer(file);

    bool written = write(file);
    int error = errno;
    // Flushed before the close: some runtimes' fclose does not report a failed
    // flush, and the last block of a full disk fails exactly there.
    written = FlushToDisk(file) && written;
    // A write the stream took into its buffer can fail on its way out with
    // fwrite and the flush both answering success: the stream remembers it.
    written = written && !std::ferror(file);
    if (!written)
        error = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        RemoveDiskFile(temporary.c_str());
        return {ReplaceFailure::CannotWrite, error};
    }
    errno = 0;
    if (!ReplaceDiskFile(temporary.c_str(), target)) {
        const int replaceError = ReplaceError();
        RemoveDiskFile(temporary.c_str());
        return {ReplaceFailure::CannotReplace, replaceError};
    }
    return {};
}
