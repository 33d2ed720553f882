/*
 * Registers a clock listener that writes to the owner's descriptor, sharing a locked Signal with
 * it so that a late call still finds valid memory.
 */
#include "tools/game_server/clock_wake.h"

#include <cstdint>
#include <unistd.h>

#include "platform/base/clock.h"

namespace gameserver {

ClockWake::ClockWake(int eventFd) : signal_(std::make_shared<Signal>())
{
    signal_->fd = eventFd;
    listener_ = platform::AddClockListener([signal = signal_] {
        std::lock_guard<std::mutex> guard(signal->lock);
        // An eventfd takes an eight-byte integer and adds it to its counter.
        const std::uint64_t one = 1;
        if (signal->fd >= 0)
            (void)::write(signal->fd, &one, sizeof one);
    });
}

ClockWake::~ClockWake()
{
    platform::RemoveClockListener(listener_);
    std::lock_guard<std::mutex> guard(signal_->lock);
    signal_->fd = -1;
}

}  // namespace gameserver
