#include "tool/file_replace.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "store/system_seams.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

std::string Failed(const std::string& name, const char* what, int error)
{
    return name + ": cannot " + what + " (" + std::strerror(error) + ")";
}

// Read straight after ReplaceDiskFile failed, before another call changes it.
std::string ReplaceFailed(const std::string& target)
{
#ifdef _WIN32
    return target + ": cannot replace it (Windows error " + std::to_string(GetLastError()) + ")";
#else
    return Failed(target, "replace it", errno ? errno : EIO);
#endif
}

}  // namespace

// The same calls as the program's own saves, so the tool's files meet the disk
// (and a test's simulated one) the same way.
std::string WriteReplacing(const std::string& target, const std::function<bool(std::FILE*)>& write)
{
    std::string temporary;
    std::FILE* file = CreateBesideDiskFile(target, temporary);
    if (!file)
        return Failed(target, "create it", errno);
    bool written = write(file);
    int error = errno;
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
        return Failed(target, "write it", error ? error : EIO);
    }
    errno = 0;
    if (!ReplaceDiskFile(temporary.c_str(), target.c_str())) {
        const std::string failure = ReplaceFailed(target);
        RemoveDiskFile(temporary.c_str());
        return failure;
    }
    return {};
}

std::string CopyFileReplacing(const std::string& source, const std::string& target)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(OpenDiskFile(source.c_str(), "rb"),
                                                       std::fclose);
    if (!in)
        return Failed(source, "open it", errno);
    bool readFailed = false;
    std::string result = WriteReplacing(target, [&](std::FILE* out) {
        std::vector<char> block(std::size_t{1} << 20);
        for (;;) {
            const std::size_t got = std::fread(block.data(), 1, block.size(), in.get());
            if (got > 0 && std::fwrite(block.data(), 1, got, out) != got)
                return false;
            if (got < block.size()) {
                readFailed = std::ferror(in.get()) != 0;
                return !readFailed;
            }
        }
    });
    if (readFailed)
        return source + ": cannot read it";
    return result;
}
