#include "store/system_seams.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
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

std::FILE* SystemOpen(const char* name, const char* mode) { return std::fopen(name, mode); }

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

#ifndef _WIN32
// A rename reaches the disk with the folder that holds the name.
bool FlushFolderOf(const char* name)
{
    const std::string path(name);
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (handle < 0)
        return false;
    const bool flushed = fsync(handle) == 0;
    ::close(handle);
    return flushed;
}
#endif

bool SystemReplace(const char* from, const char* to)
{
#ifdef _WIN32
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(from, to) == 0 && FlushFolderOf(to);
#endif
}

bool SystemRemove(const char* name) { return std::remove(name) == 0; }

const DiskCalls kSystemDiskCalls = {SystemOpen, SystemFlushToDisk, SystemCut, SystemReplace,
                                    SystemRemove};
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
