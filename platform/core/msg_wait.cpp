// Waiting for kernel objects and queue input at once. Both raise the thread's
// one wake signal, so the wait sleeps until either moves, not in slices.
#include <poll.h>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/sync.h"
#include "platform/core/queue_state.h"

namespace {

using namespace platform::detail;

// The descriptors of the thread's watches that ask for something.
std::vector<pollfd> WatchedDescriptors(const Queue& queue)
{
    std::vector<pollfd> fds;
    State& s = Global();
    std::lock_guard<std::mutex> guard(s.lock);
    for (auto& entry : s.watches)
        if (entry.second.thread == queue.threadId && entry.second.events)
            fds.push_back({entry.second.fd, entry.second.events, 0});
    return fds;
}

bool HasInput(Queue& queue)
{
    {
        State& s = Global();
        std::lock_guard<std::mutex> guard(s.lock);
        if (!queue.posted.empty() || !queue.sent.empty() || queue.quit)
            return true;
        DWORD now = GetTickCount();
        for (auto& entry : queue.timers)
            if (now - entry.second.start >= entry.second.elapse)
                return true;
    }
    std::vector<pollfd> fds = WatchedDescriptors(queue);
    return !fds.empty() && ::poll(fds.data(), fds.size(), 0) > 0;
}

// Sleeps until the wake signal is raised or a watched descriptor is ready;
// the watches are only looked at, their callbacks run when the caller pumps.
void SleepPlain(Queue& queue, int timeoutMs)
{
    std::vector<pollfd> fds = WatchedDescriptors(queue);
    fds.push_back({queue.wakeFd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), timeoutMs) > 0 && fds.back().revents)
        queue.wake->Clear();
}

int Shorter(int a, int b)
{
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return a < b ? a : b;
}

}  // namespace

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD)
{
    if (count > 0 && !handles)
        return WAIT_FAILED;
    auto queue = CurrentQueue();
    // From here on a signal of any of the objects raises the queue's signal.
    platform::ObjectWakeWatch watch(count, handles);
    if (!watch.valid())
        return WAIT_FAILED;
    const DWORD start = GetTickCount();
    for (;;) {
        if (count > 0) {
            DWORD r = WaitForMultipleObjects(count, handles, waitAll, 0);
            if (r != WAIT_TIMEOUT) {
                // A wake the sleep below took may have been for the queue too:
                // a Qt loop that runs the thread next must still see it.
                if (queue->qtThread && HasInput(*queue))
                    Wake(*queue);
                return r;
            }
        }
        if (HasInput(*queue))
            return WAIT_OBJECT_0 + count;
        const DWORD passed = GetTickCount() - start;
        if (milliseconds != INFINITE && passed >= milliseconds)
            return WAIT_TIMEOUT;
        // The manual clock raises the signal when it moves; the system clock
        // needs the time-out and the next due timer as the sleep's limit.
        int timeout = -1;
        if (milliseconds != INFINITE && !platform::ManualClockActive())
            timeout = static_cast<int>(milliseconds - passed);
        timeout = Shorter(timeout, NextTimerWait(*queue));
        if (queue->qtThread)
            QtWait(*queue, timeout);  // keeps the Qt windows painting meanwhile
        else
            SleepPlain(*queue, timeout);
    }
}
