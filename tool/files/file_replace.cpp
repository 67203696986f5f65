#include "tool/files/file_replace.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "store/file_handle.h"
#include "store/system_seams.h"
#include "store/write_beside.h"

namespace {

std::string Failed(const std::string& name, const char* what, int error)
{
    return name + ": cannot " + what + " (" + std::strerror(error) + ")";
}

}  // namespace

std::string WriteReplacing(const std::string& target, const std::function<bool(std::FILE*)>& write)
{
    const ReplaceOutcome outcome = WriteBesideAndReplace(target.c_str(), write);
    switch (outcome.failure) {
    case ReplaceFailure::None:
        return {};
    case ReplaceFailure::CannotCreate:
        return Failed(target, "create it", outcome.error);
    case ReplaceFailure::CannotWrite:
        return Failed(target, "write it", outcome.error ? outcome.error : EIO);
    default:
#ifdef _WIN32
        return target + ": cannot replace it (Windows error " + std::to_string(outcome.error) + ")";
#else
        return Failed(target, "replace it", outcome.error ? outcome.error : EIO);
#endif
    }
}

std::string CopyFileReplacing(const std::string& source, const std::string& target)
{
    const FileHandle in = OpenFile(source, "rb");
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
