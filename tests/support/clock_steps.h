// Stepping the manual clock while another thread waits on it. A wait measures
// its time-out from when it begins, so a step taken before the other thread
// got there is lost to it: step in small amounts until the thread is done.
#pragma once
#include <atomic>
#include <thread>

#include "platform/base/clock.h"

namespace testclock {

// Advances by `step` ms until `done` turns true (at most `maxSteps` times).
// Returns the milliseconds advanced, so a test can tell a wait that ended
// early from one that ran into its time-out.
inline DWORD StepUntil(const std::atomic<bool>& done, DWORD step = 100, int maxSteps = 1000)
{
    DWORD advanced = 0;
    for (int i = 0; i < maxSteps && !done.load(); ++i) {
        platform::AdvanceManualClock(step);
        advanced += step;
        std::this_thread::yield();
    }
    return advanced;
}

}  // namespace testclock
