#include "tool/files/place_new_name.h"

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <random>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "store/system_seams.h"

bool FlushFolder(const std::filesystem::path& folder)
{
#ifdef _WIN32
    (void)folder;
    return true;
#else
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0)
        return false;
    const bool flushed = fsync(descriptor) == 0;
    return close(descriptor) == 0 && flushed;
#endif
}

#ifndef _WIN32
namespace {

// A rename is on the disk only once its folder is: "" when it is.
std::string FlushFolderOf(const std::filesystem::path& placed)
{
    const std::filesystem::path folder =
        placed.parent_path().empty() ? std::filesystem::path(".") : placed.parent_path();
    if (!FlushFolder(folder))
        return folder.string() + ": cannot flush the folder to the disk (" + std::strerror(errno) +
               ")";
    return {};
}

}  // namespace
#endif

std::string PlaceUnderNewName(const std::filesystem::path& from, const std::filesystem::path& to)
{
#ifdef _WIN32
    // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists.
    // By their wide names: a synced folder's conflict copy may hold letters of any script.
    if (!MoveFileExW(from.wstring().c_str(), to.wstring().c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
            return to.string() + ": already exists";
        return to.string() + ": cannot put it there (Windows error " + std::to_string(error) + ")";
    }
    return {};
#else
    int placed = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    // A file system without the no-replace rename: look, then rename.
    if (placed != 0 && errno == EINVAL) {
        std::error_code ignored;
        if (std::filesystem::exists(to, ignored))
            return to.string() + ": already exists";
        placed = std::rename(from.c_str(), to.c_str());
    }
    if (placed != 0) {
        const int error = errno;
        if (error == EEXIST || error == ENOTEMPTY)
            return to.string() + ": already exists";
        return to.string() + ": cannot put it there (" + std::strerror(error) + ")";
    }
    return FlushFolderOf(to);
#endif
}

std::string PlaceOverEmptyFolder(const std::filesystem::path& from, const std::filesystem::path& to)
{
#ifdef _WIN32
    if (!RemoveDirectoryA(to.string().c_str()))
        return to.string() + ": cannot put the new folder there (Windows error " +
               std::to_string(GetLastError()) + ")";
    if (!MoveFileExA(from.string().c_str(), to.string().c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        CreateDirectoryA(to.string().c_str(), nullptr);
        return to.string() + ": cannot put it there (Windows error " + std::to_string(error) + ")";
    }
    return {};
#else
    // A rename over an empty folder replaces it; over one that is not empty it fails.
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        const int error = errno;
        if (error == EEXIST || error == ENOTEMPTY)
            return to.string() + ": no longer empty";
        return to.string() + ": cannot put it there (" + std::strerror(error) + ")";
    }
    return FlushFolderOf(to);
#endif
}

std::string TemporaryNameBeside(const std::filesystem::path& target)
{
    static std::mt19937_64 names(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    char unique[17];
    std::snprintf(unique, sizeof unique, "%016" PRIx64, names());
    return target.string() + "." + unique + kTemporarySuffix;
}
