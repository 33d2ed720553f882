// The engine's millisecond clock: GetTickCount, kept as the last reading so
// that everything made during one frame shares one start time. The counter
// wraps after about 49.7 days; every comparison with it goes through
// IsTimeDue, which measures in unsigned differences.
#pragma once
#include <cstdint>

// Reads the clock, stores the reading and returns it.
uint32_t GetEngineTime();
// The last reading, without reading the clock; 0 before the first.
uint32_t GetLastEngineTime();

// A wait of period ms that began at base is over at now. A period of 0 or
// less is over at once.
inline bool IsTimeDue(uint32_t now, uint32_t base, int32_t period)
{
    return period <= 0 || now - base >= static_cast<uint32_t>(period);
}
