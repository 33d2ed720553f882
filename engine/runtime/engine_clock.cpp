/*
 * Keeps one GetTickCount reading in a file-local variable that both functions share.
 */
#include "engine/runtime/engine_clock.h"

#include "platform/base/clock.h"

namespace {
uint32_t lastReading = 0;
}

uint32_t GetEngineTime()
{
    lastReading = GetTickCount();
    return lastReading;
}

uint32_t GetLastEngineTime() { return lastReading; }
