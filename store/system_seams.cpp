#include "store/system_seams.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <random>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::time_t SystemClock() { return std::time(nullptr); }

void SystemMessageBox(const char* text)
{
#ifdef _WIN32
    // Topmost, or it would open hidden under a topmost (DS_SYSMODAL) dialog such as
    // Options. Wine makes a box topmost only for MB_SYSTEMMODAL, which without an
    // owner does nothing more on Windows.
    MessageBoxA(nullptr, text, nullptr, MB_OK | MB_TOPMOST | MB_SYSTEMMODAL);
#else
    std::fprintf(stderr, "%s\n", text);
#endif
}

ClockFunction currentClock = SystemClock;
SystemMessageFunction currentMessage = SystemMessageBox;

#ifdef _WIN32
// The system's error of a failed CreateFile as errno, the way fopen reports it.
int ErrnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
        return ENOSPC;
    default:
        return EACCES;
    }
}

// fopen's modes through CreateFile, sharing delete as well as reading and
// writing: a sync service (or a merge) can rename a new file over one that
// Tarnwell holds open, which fopen's handles refuse on Windows. The open
// handle then keeps the old file, as on POSIX.
std::FILE* SystemOpen(const char* name, const char* mode)
{
    const bool update = std::strchr(mode, '+') != nullptr;
    const bool text = std::strchr(mode, 'b') == nullptr;
    DWORD access = 0;
    DWORD disposition = 0;
    int flags = text ? _O_TEXT : _O_BINARY;
    switch (mode[0]) {
    case 'r':
        access = GENERIC_READ | (update ? GENERIC_WRITE : 0);
        disposition = OPEN_EXISTING;
        flags |= update ? _O_RDWR : _O_RDONLY;
        break;
    case 'w':
        access = GENERIC_WRITE | (update ? GENERIC_READ : 0);
        disposition = CREATE_ALWAYS;
        flags |= update ? _O_RDWR : _O_WRONLY;
        break;
    case 'a':
        access = GENERIC_WRITE | (update ? GENERIC_READ : 0);
        disposition = OPEN_ALWAYS;
        flags |= (update ? _O_RDWR : _O_WRONLY) | _O_APPEND;
        break;
    default:
        errno = EINVAL;
        return nullptr;
    }
    const HANDLE handle =
        CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(GetLastError());
        return nullptr;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (descriptor < 0) {
        CloseHandle(handle);
        errno = EMFILE;
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, mode);
    if (!file) {
        _close(descriptor);
        errno = EMFILE;
    }
    return file;
}
#else
std::FILE* SystemOpen(const char* name, const char* mode) { return std::fopen(name, mode); }
#endif

bool SystemFlushToDisk(std::FILE* file)
{
    if (std::fflush(file) != 0)
        return false;
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

bool SystemCut(std::FILE* file, long long size)
{
    if (std::fflush(file) != 0)
        return false;
#ifdef _WIN32
    return _chsize_s(_fileno(file), size) == 0;
#else
    return ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
#endif
}

// A new or renamed name reaches the disk with the folder that holds it.
bool FlushFolderOf(const char* name)
{
#ifdef _WIN32
    static_cast<void>(name);
    return true;
#else
    const std::string path(name);
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0 ? "/"
                                            : path.substr(0, slash);
    const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (handle < 0)
        return false;
    const bool flushed = fsync(handle) == 0;
    ::close(handle);
    return flushed;
#endif
}

bool SystemReplace(const char* from, const char* to)
{
#ifdef _WIN32
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(from, to) == 0 && FlushFolderOf(to);
#endif
}

bool SystemRemove(const char* name) { return std::remove(name) == 0; }

// Past the stream: stdio splits a long write where it crosses its buffer's end.
bool SystemAppend(std::FILE* file, const void* bytes, std::size_t size)
{
    if (std::fflush(file) != 0)
        return false;
#ifdef _WIN32
    // The runtime's append mode seeks to the end before its one WriteFile.
    return size <= UINT_MAX &&
           _write(_fileno(file), bytes, static_cast<unsigned>(size)) == static_cast<int>(size);
#else
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = ::write(fileno(file), at, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        at += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
#endif
}

LockResult SystemLock(std::FILE* file, long long byte, LockMode mode)
{
#ifdef _WIN32
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(byte);
    place.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(byte) >> 32);
    if (mode == LockMode::Unlocked)
        return UnlockFileEx(handle, 0, 1, 0, &place) ? LockResult::Done : LockResult::Failed;
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY |
                        (mode == LockMode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : DWORD{0});
    if (LockFileEx(handle, flags, 0, 1, 0, &place))
        return LockResult::Done;
    return GetLastError() == ERROR_LOCK_VIOLATION ? LockResult::Busy : LockResult::Failed;
#else
    struct flock lock {};
    lock.l_type = static_cast<short>(mode == LockMode::Unlocked ? F_UNLCK
                                     : mode == LockMode::Shared ? F_RDLCK
                                                                : F_WRLCK);
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(byte);
    lock.l_len = 1;
    // Locks of the open file description: unlike a process's own, they are
    // not dropped when another handle of the same file closes, and two
    // handles of one process exclude each other as on Windows.
    int answer = fcntl(fileno(file), F_OFD_SETLK, &lock);
    if (answer != 0 && errno == EINVAL)
        answer = fcntl(fileno(file), F_SETLK, &lock);
    if (answer == 0)
        return LockResult::Done;
    if (errno == EAGAIN || errno == EACCES)
        return LockResult::Busy;
    // A file system that keeps no locks cannot be guarded this way; refusing
    // every save there would keep the diary from working at all.
    return errno == ENOLCK || errno == ENOTSUP || errno == EOPNOTSUPP ? LockResult::Done
                                                                      : LockResult::Failed;
#endif
}

long long SystemFileSize(std::FILE* file)
{
#ifdef _WIN32
    LARGE_INTEGER size{};
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return handle != INVALID_HANDLE_VALUE && GetFileSizeEx(handle, &size) ? size.QuadPart : -1;
#else
    struct stat status {};
    return fstat(fileno(file), &status) == 0 ? status.st_size : -1;
#endif
}

std::FILE* SystemCreateNew(const char* name)
{
#ifdef _WIN32
    const HANDLE handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = GetLastError() == ERROR_FILE_EXISTS ? EEXIST : EACCES;
        return nullptr;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "w+b");
    if (!file)
        _close(descriptor);
    return file;
#else
    const int descriptor = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return nullptr;
    std::FILE* file = fdopen(descriptor, "w+b");
    if (!file)
        ::close(descriptor);
    return file;
#endif
}

#ifdef _WIN32
// The volume and file id of an open handle; false when the system cannot tell.
bool FileIdOf(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info)
{
    return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &info) != 0;
}
#endif

bool SystemSameFile(std::FILE* file, const char* name)
{
#ifdef _WIN32
    BY_HANDLE_FILE_INFORMATION open{};
    if (!FileIdOf(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))), open))
        return true;
    // Asked with no access at all: opening it disturbs no other program.
    const HANDLE path = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (path == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    }
    BY_HANDLE_FILE_INFORMATION named{};
    const bool known = FileIdOf(path, named);
    CloseHandle(path);
    return !known || (open.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
                      open.nFileIndexHigh == named.nFileIndexHigh &&
                      open.nFileIndexLow == named.nFileIndexLow);
#else
    const int descriptor = fileno(file);
    struct stat open {};
    if (descriptor < 0 || fstat(descriptor, &open) != 0)
        return true;
    struct stat named {};
    if (stat(name, &named) != 0)
        return errno != ENOENT && errno != ENOTDIR;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
#endif
}

const DiskCalls kSystemDiskCalls = {SystemOpen,     SystemFlushToDisk, SystemCut,     SystemReplace,
                                    SystemRemove,   SystemAppend,      SystemLock,    FlushFolderOf,
                                    SystemFileSize, SystemCreateNew,   SystemSameFile};
DiskCalls currentDiskCalls = kSystemDiskCalls;

}  // namespace

std::time_t CurrentTime() { return currentClock(); }

ClockFunction SetClock(ClockFunction clock)
{
    ClockFunction previous = currentClock;
    currentClock = clock ? clock : SystemClock;
    return previous;
}

void ShowSystemMessage(const char* text) { currentMessage(text); }

SystemMessageFunction SetSystemMessage(SystemMessageFunction show)
{
    SystemMessageFunction previous = currentMessage;
    currentMessage = show ? show : SystemMessageBox;
    return previous;
}

void ReloadTimeZone()
{
#ifdef _WIN32
    _tzset();
#else
    tzset();
#endif
}

DiskCalls SetDiskCalls(const DiskCalls& calls)
{
    const DiskCalls previous = currentDiskCalls;
    currentDiskCalls.open = calls.open ? calls.open : kSystemDiskCalls.open;
    currentDiskCalls.flushToDisk =
        calls.flushToDisk ? calls.flushToDisk : kSystemDiskCalls.flushToDisk;
    currentDiskCalls.cut = calls.cut ? calls.cut : kSystemDiskCalls.cut;
    currentDiskCalls.replace = calls.replace ? calls.replace : kSystemDiskCalls.replace;
    currentDiskCalls.remove = calls.remove ? calls.remove : kSystemDiskCalls.remove;
    currentDiskCalls.append = calls.append ? calls.append : kSystemDiskCalls.append;
    currentDiskCalls.lock = calls.lock ? calls.lock : kSystemDiskCalls.lock;
    currentDiskCalls.flushFolder =
        calls.flushFolder ? calls.flushFolder : kSystemDiskCalls.flushFolder;
    currentDiskCalls.size = calls.size ? calls.size : kSystemDiskCalls.size;
    currentDiskCalls.createNew = calls.createNew ? calls.createNew : kSystemDiskCalls.createNew;
    currentDiskCalls.sameFile = calls.sameFile ? calls.sameFile : kSystemDiskCalls.sameFile;
    return previous;
}

std::FILE* OpenDiskFile(const char* name, const char* mode)
{
    return currentDiskCalls.open(name, mode);
}

bool FlushToDisk(std::FILE* file) { return currentDiskCalls.flushToDisk(file); }

bool CutDiskFile(std::FILE* file, long long size)
{
    return size >= 0 && currentDiskCalls.cut(file, size);
}

bool ReplaceDiskFile(const char* from, const char* to)
{
    return currentDiskCalls.replace(from, to);
}

bool RemoveDiskFile(const char* name) { return currentDiskCalls.remove(name); }

bool AppendToDiskFile(std::FILE* file, const void* bytes, std::size_t size)
{
    return currentDiskCalls.append(file, bytes, size);
}

LockResult LockDiskFile(std::FILE* file, long long byte, LockMode mode)
{
    return file ? currentDiskCalls.lock(file, byte, mode) : LockResult::Failed;
}

bool FlushDiskFolder(const char* name) { return currentDiskCalls.flushFolder(name); }

long long DiskFileSize(std::FILE* file) { return file ? currentDiskCalls.size(file) : -1; }

bool StillTheFileAt(std::FILE* file, const char* name)
{
    return file && currentDiskCalls.sameFile(file, name);
}

std::FILE* CreateBesideDiskFile(const std::string& target, std::string& name)
{
    static std::mt19937_64 names(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    constexpr int kTries = 32;  // a taken name is tried again under another
    for (int attempt = 0; attempt < kTries; ++attempt) {
        char unique[17];
        std::snprintf(unique, sizeof unique, "%016" PRIx64, names());
        name = target + "." + unique + kTemporarySuffix;
        if (std::FILE* file = currentDiskCalls.createNew(name.c_str()))
            return file;
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}
