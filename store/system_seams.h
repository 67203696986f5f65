// The places where the portable core meets the system: the clock, the
// ownerless message box and the file calls of the store, the settings file and
// the export. Tests replace them; the program keeps the defaults.
#pragma once

#include <cstdio>
#include <ctime>

using ClockFunction = std::time_t (*)();
using SystemMessageFunction = void (*)(const char* text);

// Current time for StampNow. Default: std::time.
std::time_t CurrentTime();
ClockFunction SetClock(ClockFunction clock);  // nullptr restores the default

// A message box with no owner window and no caption of its own, OK button,
// no icon, above every other window. Default: the system's MessageBox on
// Windows, standard error elsewhere.
void ShowSystemMessage(const char* text);
SystemMessageFunction SetSystemMessage(SystemMessageFunction show);  // nullptr restores

// Re-reads the TZ variable (or the system's zone) before local-time conversions.
void ReloadTimeZone();

// Every file the core opens, cuts, flushes to the disk, replaces or removes goes
// through these, so a test can put a simulated disk (or a failing one) beneath.
struct DiskCalls {
    std::FILE* (*open)(const char* name, const char* mode);  // as fopen
    bool (*flushToDisk)(std::FILE* file);                    // true when all bytes are on the disk
    bool (*cut)(std::FILE* file, long long size);            // shortens the file to size bytes
    bool (*replace)(const char* from, const char* to);       // renames over `to` in one step
    bool (*remove)(const char* name);
};

// Installs `calls` (a null member keeps the system's own) and answers the calls
// in use before. SetDiskCalls({}) restores the defaults.
DiskCalls SetDiskCalls(const DiskCalls& calls);

// Appended to a file's name for the new copy written beside it before it replaces the old.
constexpr const char* kTemporarySuffix = ".tmp";

std::FILE* OpenDiskFile(const char* name, const char* mode);
// fflush, then the system's flush to the disk (_commit on Windows, fsync elsewhere).
bool FlushToDisk(std::FILE* file);
// Cuts the file to its first `size` bytes (_chsize_s on Windows, ftruncate elsewhere).
bool CutDiskFile(std::FILE* file, long long size);
// Puts `from` in the place of `to` in one step, also when `to` exists, and only
// answers once the new name is on the disk.
bool ReplaceDiskFile(const char* from, const char* to);
bool RemoveDiskFile(const char* name);
