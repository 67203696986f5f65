// The places where the portable core meets the system: the clock, the
// ownerless message box and the file calls of the store, the settings file and
// the export. Tests replace them; the program keeps the defaults.
#pragma once

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <string>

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

// What a lock on one byte of a file becomes, and how an attempt went.
enum class LockMode { Unlocked, Shared, Exclusive };
enum class LockResult { Done, Busy, Failed };  // Busy: another holds it; Failed: never will be

// Every file the core opens, cuts, flushes to the disk, replaces, removes,
// appends to or locks goes through these, so a test can put a simulated disk
// (or a failing one) beneath.
struct DiskCalls {
    std::FILE* (*open)(const char* name, const char* mode);  // as fopen
    bool (*flushToDisk)(std::FILE* file);                    // true when all bytes are on the disk
    bool (*cut)(std::FILE* file, long long size);            // shortens the file to size bytes
    bool (*replace)(const char* from, const char* to);       // renames over `to` in one step
    bool (*remove)(const char* name);
    // Writes all `size` bytes at the file's end in one call (a stream opened
    // for appending; its buffer is emptied first).
    bool (*append)(std::FILE* file, const void* bytes, std::size_t size);
    // Sets the lock on one byte of the file without waiting.
    LockResult (*lock)(std::FILE* file, long long byte, LockMode mode);
    // Puts the names of the folder holding `name` on the disk (a new file's too).
    bool (*flushFolder)(const char* name);
    // The size of the file the stream reads, without moving the stream; -1 when unknown.
    long long (*size)(std::FILE* file);
    // Creates `name` for writing and reading ("w+b"), only if no file or link
    // has that name: never an existing file, never through a link.
    std::FILE* (*createNew)(const char* name);
    // Whether the open file is still the one at `name`: false only when the
    // name now leads to another file or to none.
    bool (*sameFile)(std::FILE* file, const char* name);
};

// Installs `calls` (a null member keeps the system's own) and answers the calls
// in use before. SetDiskCalls({}) restores the defaults.
DiskCalls SetDiskCalls(const DiskCalls& calls);

// Appended to a file's name for the new copy written beside it before it replaces the old.
constexpr const char* kTemporarySuffix = ".tmp";

// A new file beside `target`, in the same folder, named `target`.<random>.tmp
// and created exclusively (O_CREAT|O_EXCL|O_NOFOLLOW natively, CREATE_NEW on
// Windows): a link or a file planted under a name it might take is never
// written through, and a copy left by a crash is never in the way. Sets
// `name`; answers the stream ("w+b"), or nullptr with errno set.
std::FILE* CreateBesideDiskFile(const std::string& target, std::string& name);

std::FILE* OpenDiskFile(const char* name, const char* mode);
// fflush, then the system's flush to the disk (_commit on Windows, fsync elsewhere).
bool FlushToDisk(std::FILE* file);
// Cuts the file to its first `size` bytes (_chsize_s on Windows, ftruncate elsewhere).
bool CutDiskFile(std::FILE* file, long long size);
// Puts `from` in the place of `to` in one step, also when `to` exists, and only
// answers once the new name is on the disk.
bool ReplaceDiskFile(const char* from, const char* to);
bool RemoveDiskFile(const char* name);
// Makes the name of a file created since the folder was last flushed survive a
// power cut (fsync of the folder natively; Windows keeps names itself).
bool FlushDiskFolder(const char* name);
// The size of the file on the disk (what the stream holds unwritten left out),
// without moving the stream; -1 for a null stream or when the system cannot tell.
long long DiskFileSize(std::FILE* file);
// One write of `size` bytes at the end of a file opened for appending: another
// process's save never lands inside it (both hold the save lock).
bool AppendToDiskFile(std::FILE* file, const void* bytes, std::size_t size);
// Whether `file` is still the file that `name` leads to (the device and inode
// of fstat against stat natively; on Windows the volume and file id of the
// handle against those of the path): a file replaced under its name by another
// program (a sync service, a copy) answers false, and so does one removed.
// When the system cannot tell, true: such files are taken as they are.
bool StillTheFileAt(std::FILE* file, const char* name);
// A record lock on one byte (fcntl on the open file description natively,
// LockFileEx on Windows: Wine maps one onto the other, so a native process and
// one under Wine see each other's locks). Never waits; on a file system
// without locks it answers Done.
LockResult LockDiskFile(std::FILE* file, long long byte, LockMode mode);
