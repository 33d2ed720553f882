// Stepping the manual clock while another thread waits on it. A wait measures
// its time-out from when it begins, so a step taken before the other thread
// got there is lost to it: step in small amounts until the thread is done.
#pragma once
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/base/clock.h"

namespace testclock {

// Advances by `step` ms until `done()` holds, calling `afterStep()` after each
// step. Returns the milliseconds advanced, so a test can tell a wait that
// ended early from one that ran into its time-out. A thread the system has not
// run yet gets real time to start after the first thousand steps; the test
// gives up after a minute.
template <class Done, class AfterStep>
DWORD StepUntil(Done done, DWORD step, AfterStep afterStep)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    DWORD advanced = 0;
    for (int steps = 0; !done() && std::chrono::steady_clock::now() < giveUp; ++steps) {
        platform::AdvanceManualClock(step);
        advanced += step;
        afterStep();
        if (steps < 1000)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return advanced;
}

inline DWORD StepUntil(const std::atomic<bool>& done, DWORD step = 100)
{
    return StepUntil([&] { return done.load(); }, step, [] {});
}

}  // namespace testclock
