// The locks every copy of the program and the tool agree on, all on bytes of
// the data file far beyond anything it will hold (Windows locks keep others
// from reading and writing the bytes they cover):
//  - the save lock, held around one whole save (entry, flush, index record),
//    so two copies' saves never interleave;
//  - the open lock, held shared by every store from open to close and taken
//    exclusively by whatever replaces a diary file, which must not happen
//    under a running program.
#pragma once

#include <chrono>
#include <cstdio>

#include "store/system_seams.h"

// What a replacing command says when a store has the diary open.
constexpr const char* kDiaryInUse = "Tarnwell has this diary open: close it first";

// How long a save waits for another copy's save before it fails.
constexpr std::chrono::milliseconds kSaveLockWait{5000};

// What the store says when a replacing command keeps the diary past the wait;
// it then waits again (the tool gives up instead, kDiaryBeingReplaced).
constexpr const char* kDiaryBusyMessage =
    "Another program is repairing or restoring this diary. Tarnwell opens it as soon as that "
    "has finished.";
constexpr const char* kDiaryBeingReplaced =
    "another command is repairing or restoring this diary: try again when it has finished";

// Held from construction while Held() answers true; given up by the destructor.
// Exclusive for a save; Shared for a reader of the files' ends (check, backup),
// which no save may change meanwhile while other readers may share it. A
// shared one needs no right to write the file.
class SaveLock {
public:
    explicit SaveLock(std::FILE* dataFile, std::chrono::milliseconds wait = kSaveLockWait,
                      LockMode mode = LockMode::Exclusive);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;
    bool Held() const { return held; }

private:
    std::FILE* file;
    bool held;
};

// The open lock, shared: waits as long as a save would for a replacing
// command to finish. The lock goes with the file's handle when it closes.
// Busy: a replacing command still holds it after the wait; Failed: the lock
// can never be taken (no file, or a file system that refuses it).
LockResult HoldDiaryOpen(std::FILE* dataFile);
void ReleaseDiaryOpen(std::FILE* dataFile);

// What a store does when a replacing command keeps the open lock past the
// wait: answers true to wait again, false to give the diary up (the store then
// opens nothing). The program's default shows kDiaryBusyMessage
// (ShowSystemMessage) and waits again; the tool gives up.
using DiaryBusyFunction = bool (*)();
bool DiaryBusy();
DiaryBusyFunction SetDiaryBusy(DiaryBusyFunction busy);  // nullptr restores the default

// The open lock taken exclusively without waiting, then the save lock (a store
// may have opened without getting the open lock), on a handle of the data
// file of its own, for a command that replaces a diary file. A process must
// close its own store first: two handles exclude each other even within it.
class DiaryReplacement {
public:
    explicit DiaryReplacement(const char* dataFileName);
    ~DiaryReplacement();
    DiaryReplacement(const DiaryReplacement&) = delete;
    DiaryReplacement& operator=(const DiaryReplacement&) = delete;
    // A store has the diary open or is saving: replace nothing (kDiaryInUse).
    // A data file that cannot be opened or locked is left to the command's own checks.
    bool InUse() const { return inUse; }

private:
    std::FILE* file = nullptr;
    bool inUse = false;
};
