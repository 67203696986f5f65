#include "tool/files/interrupt_cleanup.h"

#include <csignal>
#include <cstring>
#include <string>

#include "store/diary_format.h"
#include "store/system_seams.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#else
#include <unistd.h>
#endif

namespace {

// Fixed storage: the handler may only read memory, never allocate.
constexpr int kSlots = 32;
constexpr std::size_t kPathBytes = 1024;

struct Slot {
    volatile std::sig_atomic_t used = 0;
    bool folder = false;
    char path[kPathBytes] = {};
};
Slot slots[kSlots];

// The names a work folder of ours can hold.
const char* const kFolderFiles[] = {kIndexFile, kDataFile, kSettingsFileName, "MANIFEST.txt"};

int Take(const std::string& path, bool folder)
{
    if (path.size() >= kPathBytes)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (slots[i].used)
            continue;
        slots[i].folder = folder;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].used = 1;
        return i;
    }
    return -1;
}

void Give(const char* path)
{
    for (Slot& slot : slots) {
        if (slot.used && std::strcmp(slot.path, path) == 0)
            slot.used = 0;
    }
}

#ifdef _WIN32
void RemoveName(const char* path) { DeleteFileA(path); }
void RemoveFolder(const char* path) { RemoveDirectoryA(path); }
#else
void RemoveName(const char* path) { unlink(path); }
void RemoveFolder(const char* path) { rmdir(path); }
#endif

void RemoveFolderAndFiles(const char* folder)
{
    char inside[kPathBytes + 32];
    const std::size_t length = std::strlen(folder);
    for (const char* file : kFolderFiles) {
        std::memcpy(inside, folder, length);
        inside[length] = '/';
        std::memcpy(inside + length + 1, file, std::strlen(file) + 1);
        RemoveName(inside);
    }
    RemoveFolder(folder);
}

// Only calls that are safe in a signal handler: unlink and rmdir of names kept
// ready. Twice over the folders: one inside another goes in the first round.
void RemoveAll()
{
    for (Slot& slot : slots) {
        if (slot.used && !slot.folder)
            RemoveName(slot.path);
    }
    for (int round = 0; round < 2; ++round) {
        for (Slot& slot : slots) {
            if (slot.used && slot.folder)
                RemoveFolderAndFiles(slot.path);
        }
    }
}

DiskCalls systemCalls{};

std::FILE* CreateNewNoted(const char* name)
{
    const int slot = Take(name, false);
    std::FILE* file = systemCalls.createNew(name);
    if (!file && slot >= 0)
        slots[slot].used = 0;
    return file;
}

bool ReplaceNoted(const char* from, const char* to)
{
    const bool replaced = systemCalls.replace(from, to);
    if (replaced)
        Give(from);
    return replaced;
}

bool RemoveNoted(const char* name)
{
    const bool removed = systemCalls.remove(name);
    Give(name);
    return removed;
}

#ifdef _WIN32
BOOL WINAPI OnConsoleControl(DWORD)
{
    // The files must be closed before Windows removes them; the run ends here.
    _fcloseall();
    RemoveAll();
    ExitProcess(STATUS_CONTROL_C_EXIT);
    return TRUE;
}
#else
void OnSignal(int number)
{
    RemoveAll();
    std::signal(number, SIG_DFL);
    std::raise(number);
}
#endif

}  // namespace

void RemoveTemporariesOnInterrupt()
{
    DiskCalls noting{};
    noting.createNew = CreateNewNoted;
    noting.replace = ReplaceNoted;
    noting.remove = RemoveNoted;
    systemCalls = SetDiskCalls(noting);
#ifdef _WIN32
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
#else
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGHUP, OnSignal);
#endif
}

RemovedOnInterrupt::RemovedOnInterrupt(const std::filesystem::path& path, bool folder)
    : slot(Take(path.string(), folder))
{}

RemovedOnInterrupt::~RemovedOnInterrupt()
{
    if (slot >= 0)
        slots[slot].used = 0;
}
