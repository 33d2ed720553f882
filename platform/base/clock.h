// Time as the program sees it: GetTickCount (a wrapping 32-bit millisecond
// counter), Sleep and the local wall-clock time. Tests switch to a manual clock
// and step it; code that waits on time (timers, time-outs) is told when it moves.
#pragma once
#include <chrono>
#include <functional>

#include "platform/base/win_types.h"

DWORD GetTickCount();
void Sleep(DWORD milliseconds);
void GetLocalTime(SYSTEMTIME* out);

namespace platform {

// Manual clock: while it is on, GetTickCount returns its value, which only
// AdvanceManualClock moves, and GetLocalTime returns the set wall time plus
// the milliseconds advanced since it was set.
void UseManualClock(DWORD startTick);
void UseSystemClock();
bool ManualClockActive();
void AdvanceManualClock(DWORD milliseconds);
void SetManualLocalTime(const SYSTEMTIME& wallTime);

// Called (on the advancing thread) after every AdvanceManualClock and every
// switch between the clocks; the timer scheduler uses it to fire what became
// due. Returns an id for removal.
int AddClockListener(std::function<void()> listener);
void RemoveClockListener(int id);

// Time left on the system clock until GetTickCount reads tick (zero when it
// has already reached it, and always under the manual clock). A waiter that
// must wake as the tick turns needs it: the current millisecond has partly
// passed, so a whole-millisecond wait from now would end after the turn.
std::chrono::nanoseconds UntilTickCount(DWORD tick);

}  // namespace platform
