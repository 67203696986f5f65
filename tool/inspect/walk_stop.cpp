#include "tool/inspect/walk_stop.h"

namespace {
WalkStopHook stopHook = nullptr;
}  // namespace

void SetWalkStopHook(WalkStopHook hook) { stopHook = hook; }

bool WalkStop::Step()
{
    if (stopped)
        return true;
    if (!flag || ++steps % kStepsBetweenLooks != 0)
        return false;
    if (stopHook)
        stopHook(steps);
    stopped = flag->load(std::memory_order_relaxed);
    return stopped;
}
