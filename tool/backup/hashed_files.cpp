#include "tool/backup/hashed_files.h"

#include <cerrno>
#include <cstring>

#include "store/file_handle.h"
#include "store/stream_buffer.h"
#include "store/system_seams.h"
#include "tool/files/plain_file.h"

namespace {

// Large enough that a copy costs few system calls, small enough to stay in the cache.
constexpr std::size_t kCopyBlock = std::size_t{1} << 20;

}  // namespace

std::string PathFailure(const std::filesystem::path& path, const char* what, int error)
{
    return path.string() + ": cannot " + what + " (" + std::strerror(error ? error : EIO) + ")";
}

std::string NotPlainFailure(const std::filesystem::path& path, const std::string& kind)
{
    return path.filename().string() + ": is " + kind + ", not a file a backup holds";
}

HashedFileWriter::HashedFileWriter(const std::filesystem::path& target) : path(target)
{
    out.reset(OpenDiskFile(path.string().c_str(), "wb"));
    if (!out) {
        failure = PathFailure(path, "create it", errno);
        return;
    }
    // Our pieces are large: a stream buffer would only copy them once more.
    std::setvbuf(out.get(), nullptr, _IONBF, 0);
}

bool HashedFileWriter::Write(const void* bytes, std::size_t count)
{
    if (!out || writeError)
        return false;
    hash.Add(bytes, count);
    size += count;
    if (count > 0 && std::fwrite(bytes, 1, count, out.get()) != count) {
        writeError = errno ? errno : EIO;
        return false;
    }
    return true;
}

std::string HashedFileWriter::Close(bool flushToDisk, ManifestFile& file)
{
    if (!out)
        return failure;
    errno = 0;
    bool written = writeError == 0 && std::fflush(out.get()) == 0 &&
                   (!flushToDisk || FlushToDisk(out.get())) && !std::ferror(out.get());
    int error = writeError ? writeError : errno;
    if (!CloseFile(out) && written) {
        written = false;
        error = errno;
    }
    if (!written)
        return PathFailure(path, "write it", error);
    const Digest digest = hash.Finish();
    file.name = path.filename().string();
    file.size = size;
    file.sha256 = HexText(digest.data(), digest.size());
    return {};
}

std::string CopyHashed(std::FILE* from, std::int64_t size, const std::filesystem::path& to,
                       bool flushToDisk, ManifestFile& file)
{
    HashedFileWriter writer(to);
    if (!writer.OpenFailure().empty())
        return writer.OpenFailure();
    AlignedBlock block(kCopyBlock);
    if (block.size() == 0)
        return "not enough memory";
    for (std::int64_t left = size; left > 0;) {
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::int64_t>(left, std::int64_t{kCopyBlock}));
        const std::size_t got = std::fread(block.data(), 1, wanted, from);
        if (got != wanted) {
            writer.Close(false, file);
            return "cannot read the diary while copying it (" + std::to_string(size - left) +
                   " bytes done)";
        }
        if (!writer.Write(block.data(), got))
            break;
        left -= static_cast<std::int64_t>(got);
    }
    return writer.Close(flushToDisk, file);
}

ManifestFile HashBytes(const std::string& name, const void* bytes, std::size_t size)
{
    Sha256 hash;
    hash.Add(bytes, size);
    const Digest digest = hash.Finish();
    return {name, size, HexText(digest.data(), digest.size())};
}

std::string HashFile(const std::filesystem::path& path, ManifestFile& file)
{
    std::string refusal;
    errno = 0;
    FileHandle in(OpenPlainFile(path.string().c_str(), refusal));
    if (!refusal.empty())
        return NotPlainFailure(path, refusal);
    if (!in)
        return PathFailure(path, "open it", errno);
    std::setvbuf(in.get(), nullptr, _IONBF, 0);
    AlignedBlock block(kCopyBlock);
    if (block.size() == 0)
        return "not enough memory";
    Sha256 hash;
    std::uint64_t size = 0;
    for (;;) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), in.get());
        hash.Add(block.data(), got);
        size += got;
        if (got < block.size())
            break;
    }
    if (std::ferror(in.get()))
        return PathFailure(path, "read it", errno);
    const Digest digest = hash.Finish();
    file.name = path.filename().string();
    file.size = size;
    file.sha256 = HexText(digest.data(), digest.size());
    return {};
}
