// Waiting for kernel objects and queue input at once. Kernel objects and
// queues wake through different means, so the wait goes in short slices.
#include <poll.h>
#include <unistd.h>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/sync.h"
#include "platform/core/queue_state.h"

namespace {

using namespace platform::detail;

constexpr int kSliceMs = 5;

bool HasInput(Queue& queue)
{
    std::vector<pollfd> fds;
    {
        State& s = Global();
        std::lock_guard<std::mutex> guard(s.lock);
        if (!queue.posted.empty() || !queue.sent.empty() || queue.quit)
            return true;
        DWORD now = GetTickCount();
        for (auto& entry : queue.timers)
            if (now - entry.second.start >= entry.second.elapse)
                return true;
        for (auto& entry : s.watches)
            if (entry.second.thread == queue.threadId && entry.second.events)
                fds.push_back({entry.second.fd, entry.second.events, 0});
    }
    return !fds.empty() && ::poll(fds.data(), fds.size(), 0) > 0;
}

}  // namespace

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD)
{
    if (count > 0 && !handles)
        return WAIT_FAILED;
    auto queue = CurrentQueue();
    const DWORD start = GetTickCount();
    for (;;) {
        if (count > 0) {
            DWORD r = WaitForMultipleObjects(count, handles, waitAll, 0);
            if (r != WAIT_TIMEOUT)
                return r;
        }
        if (HasInput(*queue))
            return WAIT_OBJECT_0 + count;
        DWORD passed = GetTickCount() - start;
        if (milliseconds != INFINITE && passed >= milliseconds)
            return WAIT_TIMEOUT;
        int slice = kSliceMs;
        if (milliseconds != INFINITE && !platform::ManualClockActive() && milliseconds - passed < DWORD(kSliceMs))
            slice = static_cast<int>(milliseconds - passed);
        if (queue->qtThread)
            QtPoll(*queue);  // keeps the Qt windows painting meanwhile
        // A wake of the queue ends the slice early; watches are only looked at.
        pollfd wake{queue->wakeFd, POLLIN, 0};
        if (::poll(&wake, 1, slice) > 0) {
            std::uint64_t n;
            (void)::read(queue->wakeFd, &n, sizeof n);
        }
    }
}
