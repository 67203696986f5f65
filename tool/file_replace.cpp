#include "tool/file_replace.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

std::string Failed(const std::string& name, const char* what, int error)
{
    return name + ": cannot " + what + " (" + std::strerror(error) + ")";
}

bool FlushToDisk(std::FILE* file)
{
    if (std::fflush(file) != 0)
        return false;
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

std::string PutInPlace(const std::string& temporary, const std::string& target)
{
#ifdef _WIN32
    if (!MoveFileExA(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return target + ": cannot replace it (Windows error " + std::to_string(GetLastError()) +
               ")";
#else
    if (std::rename(temporary.c_str(), target.c_str()) != 0)
        return Failed(target, "replace it", errno);
    // The new name must reach the disk too, or a power cut could bring back the old file.
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const int descriptor = open(folder.c_str(), O_RDONLY);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
#endif
    return {};
}

}  // namespace

std::string WriteReplacing(const std::string& target, const std::function<bool(std::FILE*)>& write)
{
    const std::string temporary = target + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return Failed(temporary, "create it", errno);
    bool written = write(file);
    int error = errno;
    written = FlushToDisk(file) && written;
    if (!written)
        error = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        std::remove(temporary.c_str());
        return Failed(temporary, "write it", error ? error : EIO);
    }
    std::string moved = PutInPlace(temporary, target);
    if (!moved.empty())
        std::remove(temporary.c_str());
    return moved;
}

std::string CopyFileReplacing(const std::string& source, const std::string& target)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(source.c_str(), "rb"),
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
