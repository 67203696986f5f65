// Stopping a check midway (a window's Cancel while verify checks a backup):
// the walk over records and entries looks at the flag once every so many of
// them, so a large diary's check ends soon after it is set.
#pragma once

#include <atomic>
#include <cstdint>

class WalkStop {
public:
    explicit WalkStop(const std::atomic<bool>* stopFlag = nullptr) : flag(stopFlag) {}
    // Counts one record or entry walked; true once the flag has been seen set.
    bool Step();
    bool Stopped() const { return stopped; }

private:
    const std::atomic<bool>* flag;
    std::int64_t steps = 0;
    bool stopped = false;
};

// How many records or entries a walk passes between two looks at the flag.
constexpr std::int64_t kStepsBetweenLooks = 1024;

// Called at each look with the records and entries walked so far (tests set
// the flag there after a given number).
using WalkStopHook = void (*)(std::int64_t steps);
void SetWalkStopHook(WalkStopHook hook);
