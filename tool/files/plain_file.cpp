#include "tool/files/plain_file.h"

#include "store/system_seams.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// What `name` is when it exists but is not a plain file; empty otherwise.
std::string NotAPlainFile(const char* name)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(name, error);
    switch (status.type()) {
    case fs::file_type::directory:
        return "a folder";
    case fs::file_type::fifo:
        return "a FIFO (named pipe)";
    case fs::file_type::character:
    case fs::file_type::block:
        return "a device";
    case fs::file_type::socket:
        return "a socket";
    case fs::file_type::regular:
    case fs::file_type::not_found:
    case fs::file_type::none:
        return {};
    default:
        return error ? std::string() : "not a plain file";
    }
}

#ifdef _WIN32
std::FILE* OpenPlainFile(const char* name, std::string& refusal)
{
    refusal = NotAPlainFile(name);
    return refusal.empty() ? OpenDiskFile(name, "rb") : nullptr;
}
#else
// Opened without waiting, and looked at once open: the file may have changed
// since it was asked about, and a FIFO would block the open itself.
std::FILE* OpenPlainFile(const char* name, std::string& refusal)
{
    refusal = NotAPlainFile(name);
    if (!refusal.empty())
        return nullptr;
    const int descriptor = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        refusal = "not a plain file";
        ::close(descriptor);
        return nullptr;
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0)
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(descriptor, "rb");
    if (!file)
        ::close(descriptor);
    return file;
}
#endif

std::string ReadSmallPlainFile(const std::filesystem::path& path, std::size_t limit,
                               std::string& text)
{
    text.clear();
    std::string refusal;
    errno = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(
        OpenPlainFile(path.string().c_str(), refusal), &std::fclose);
    if (!in)
        return path.string() + ": " +
               (refusal.empty() ? "cannot open it (" + std::string(std::strerror(errno)) + ")"
                                : "is " + refusal + ", not a plain file");
    char block[4096];
    for (;;) {
        const std::size_t got = std::fread(block, 1, sizeof block, in.get());
        if (text.size() + got > limit)
            return path.string() + ": larger than " + std::to_string(limit) +
                   " bytes, more than it can be";
        text.append(block, got);
        if (got < sizeof block)
            break;
    }
    if (std::ferror(in.get()))
        return path.string() + ": cannot read it (" + std::strerror(errno ? errno : EIO) + ")";
    return {};
}
