// Engine timer ids: handed out from kFirstEngineTimerId upward.
#include <cstdlib>

#include "engine/foundation/grow_array.h"
#include "engine/foundation/resource_manager.h"

DWORD ResourceManager::NewTimerId()
{
    // Past the top the ids start again above the program's own window timers.
    DWORD id = lastTimerId_ >= kFirstEngineTimerId && lastTimerId_ != 0xffffffffu ? lastTimerId_ + 1
                                                                                  : kFirstEngineTimerId;
    lastTimerId_ = id;
    if (timerCount_ >= timerCapacity_) {
        if (void* grown = GrowArray(timerIds_, sizeof(DWORD), &timerCapacity_, 0))
            timerIds_ = static_cast<DWORD*>(grown);
    }
    // Without room the id is still new; it is only not listed.
    if (timerCount_ < timerCapacity_)
        timerIds_[timerCount_++] = id;
    return id;
}

void ResourceManager::ClearTimerIds()
{
    timerCount_ = 0;
    lastTimerId_ = 0;
}
