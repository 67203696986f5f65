#include "store/diary_lock.h"

#include <thread>

#include "store/system_seams.h"

namespace {

// Bytes no data file reaches: an index record can only point below 2 GiB.
constexpr long long kSaveByte = 1LL << 62;
// Held by a save that waits: a copy that has just saved leaves the save lock
// to it, so two copies saving in a tight loop take turns.
constexpr long long kWaitingByte = kSaveByte + 1;
constexpr long long kOpenByte = kSaveByte + 2;

constexpr std::chrono::milliseconds kPause{1};

using Clock = std::chrono::steady_clock;

void GiveUp(std::FILE* file, long long byte) { LockDiskFile(file, byte, LockMode::Unlocked); }

// Tries until the deadline while another holds the lock; a lock that can
// never be taken (a handle that cannot write) fails at once.
bool TakeBefore(std::FILE* file, long long byte, LockMode mode, Clock::time_point deadline)
{
    for (;;) {
        const LockResult result = LockDiskFile(file, byte, mode);
        if (result != LockResult::Busy)
            return result == LockResult::Done;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPause);
    }
}

bool TakeSaveLock(std::FILE* file, std::chrono::milliseconds wait,
                  LockMode mode = LockMode::Exclusive)
{
    const Clock::time_point deadline = Clock::now() + wait;
    // Another save that waits already goes first.
    if (!TakeBefore(file, kWaitingByte, mode, deadline))
        return false;
    const bool taken = TakeBefore(file, kSaveByte, mode, deadline);
    GiveUp(file, kWaitingByte);
    return taken;
}

}  // namespace

SaveLock::SaveLock(std::FILE* dataFile, std::chrono::milliseconds wait, LockMode mode)
    : file(dataFile), held(dataFile && TakeSaveLock(dataFile, wait, mode))
{}

SaveLock::~SaveLock()
{
    if (held)
        GiveUp(file, kSaveByte);
}

LockResult HoldDiaryOpen(std::FILE* dataFile)
{
    if (!dataFile)
        return LockResult::Failed;
    const Clock::time_point deadline = Clock::now() + kSaveLockWait;
    for (;;) {
        const LockResult result = LockDiskFile(dataFile, kOpenByte, LockMode::Shared);
        if (result != LockResult::Busy || Clock::now() >= deadline)
            return result;
        std::this_thread::sleep_for(kPause);
    }
}

void ReleaseDiaryOpen(std::FILE* dataFile) { GiveUp(dataFile, kOpenByte); }

namespace {

bool SayBusyAndWaitAgain()
{
    ShowSystemMessage(kDiaryBusyMessage);
    return true;
}

DiaryBusyFunction currentBusy = SayBusyAndWaitAgain;

}  // namespace

bool DiaryBusy() { return currentBusy(); }

DiaryBusyFunction SetDiaryBusy(DiaryBusyFunction busy)
{
    const DiaryBusyFunction previous = currentBusy;
    currentBusy = busy ? busy : SayBusyAndWaitAgain;
    return previous;
}

DiaryReplacement::DiaryReplacement(const char* dataFileName)
{
    file = OpenDiskFile(dataFileName, "r+b");
    if (!file)
        file = OpenDiskFile(dataFileName, "rb");
    if (!file)
        return;
    const LockResult open = LockDiskFile(file, kOpenByte, LockMode::Exclusive);
    if (open == LockResult::Done && !TakeSaveLock(file, kSaveLockWait)) {
        GiveUp(file, kOpenByte);
        inUse = true;
    } else {
        inUse = open == LockResult::Busy;
    }
}

DiaryReplacement::~DiaryReplacement()
{
    // Closing the handle gives up its locks.
    if (file)
        std::fclose(file);
}
