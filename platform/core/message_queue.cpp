/*
 * Gives threads Windows-style message queues built on poll and a wake signal per thread. One
 * process-wide state behind one mutex maps handles to windows, thread ids to queues and ids to
 * descriptor watches. Posting or sending appends to the owner thread's queue under that mutex and
 * raises its wake signal; the owner lowers the signal, runs sent messages, then takes a posted
 * message, the quit or a due timer, and sleeps when there is none. Window procedures and watch
 * callbacks run with the mutex released, because it is not recursive and they may call back into
 * these functions.
 */
#include "platform/core/message_queue.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/sync.h"
#include "platform/core/queue_state.h"
#include "platform/core/window_channel.h"
#include "platform/core/window_channel_client.h"

namespace platform::detail {

// The largest 64-bit value, so as Retrieve's maxSerial it leaves no posted message out.
constexpr std::uint64_t kAllPosted = ~std::uint64_t{0};

namespace {

void DropQueue(DWORD threadId);

// Drops the thread's queue when the thread ends, however it was started.
struct QueueOwner {
    std::shared_ptr<Queue> queue;
    // Runs on the ending thread. If the thread-exit listener has dropped the queue already,
    // DropQueue finds no entry for the id and returns, so the two paths can both run.
    ~QueueOwner()
    {
        if (queue)
            DropQueue(queue->threadId);
    }
};
thread_local QueueOwner t_owner;

// Called before the first queue is made; call_once keeps the listeners from being added twice when
// several threads make their first queue together.
void RegisterListenersOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Timers and time-outs follow the manual clock: wake every queue when it moves.
        platform::AddClockListener([] {
            // Under the manual clock NextTimerWait and SendAcross wait without a limit, so this
            // wake is what makes them look at the time again.
            State& s = Global();
            std::lock_guard<std::mutex> guard(s.lock);
            for (auto& entry : s.queues)
                Wake(*entry.second);
        });
        // Threads started by the platform lose their queue before their handle
        // is signalled, so a post after the join fails.
        platform::AddThreadExitListener([](DWORD threadId) { DropQueue(threadId); });
    });
}

// Takes the thread's queue, windows and watches out of the shared state in one locked step, so no
// other thread finds a window whose queue is gone. Messages still waiting for an answer are
// answered here, as no procedure will run for them any more.
void DropQueue(DWORD threadId)
{
    State& s = Global();
    std::vector<std::shared_ptr<SentItem>> unanswered;
    // Keeps the queue alive after its map entry is erased; declared outside the locked block, so
    // it is let go only once the mutex is free.
    std::shared_ptr<Queue> queue;
    std::vector<std::shared_ptr<SentItem>> fromOthers;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        auto it = s.queues.find(threadId);
        if (it == s.queues.end())
            return;
        queue = it->second;
        s.queues.erase(it);
        for (auto w = s.windows.begin(); w != s.windows.end();)
            w = w->second.ownerThread == threadId ? s.windows.erase(w) : std::next(w);
        for (auto w = s.watches.begin(); w != s.watches.end();)
            w = w->second.thread == threadId ? s.watches.erase(w) : std::next(w);
        // A sender of this process blocked in SendAcross sees done, takes 0 as the result and goes
        // on; without this an unlimited send would wait for ever. Items with onDone are only
        // collected here and called back after the mutex is released.
        for (auto& item : queue->sent) {
            item->done = true;
            item->result = 0;
            if (item->onDone)
                fromOthers.push_back(item);
            auto sender = s.queues.find(item->senderThread);
            if (sender != s.queues.end())
                Wake(*sender->second);
        }
        queue->sent.clear();
        queue->posted.clear();
        queue->timers.clear();
    }
    // Senders in other processes learn that nobody handled theirs.
    for (auto& item : fromOthers)
        item->onDone(false, 0);
    // A Qt bridge keeps only a weak reference and stops working with the queue.
}

// Both bounds 0 mean no filter; otherwise the range is inclusive. With 5 and 9, messages 5 to 9
// pass; with 5 and 0, none does.
bool InRange(UINT message, UINT min, UINT max)
{
    return (min == 0 && max == 0) || (message >= min && message <= max);
}

// A null filter takes window and thread messages alike, -1 only those without a window, and any
// other handle matches just itself.
bool MatchesWindow(HWND message, HWND filter)
{
    if (!filter)
        return true;
    if (filter == reinterpret_cast<HWND>(-1))
        return message == nullptr;  // thread messages only
    return message == filter;
}

// Hands out a shared pointer so the caller can run the procedure without the mutex. The procedure
// object then lives through its own call even if the window is destroyed or given another
// procedure meanwhile. Null when the window is gone. Takes the mutex itself, so it must not be
// called with it held.
std::shared_ptr<WindowProc> FindProc(HWND hwnd)
{
    State& s = Global();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it == s.windows.end() ? nullptr : it->second.proc;
}

// While a blocked wait keeps only some windows alive: those windows (others'
// sent messages stay queued, their senders waiting).
thread_local std::vector<HWND>* t_sentAccepted = nullptr;

// Handles every message other threads sent to the calling thread's windows.
void ProcessSent(Queue& queue)
{
    State& s = Global();
    // One item is taken per round and the search starts again at the front: the procedure runs
    // unlocked and may itself send, wait or destroy windows, which can change the list and even
    // re-enter this function. Erasing the item before the call keeps such a nested run from
    // handling it twice.
    for (;;) {
        std::shared_ptr<SentItem> item;
        {
            std::lock_guard<std::mutex> guard(s.lock);
            auto next = queue.sent.begin();
            if (t_sentAccepted)
                next = std::find_if(next, queue.sent.end(), [](const std::shared_ptr<SentItem>& i) {
                    return std::find(t_sentAccepted->begin(), t_sentAccepted->end(), i->hwnd) !=
                           t_sentAccepted->end();
                });
            if (next == queue.sent.end())
                return;
            item = *next;
            queue.sent.erase(next);
        }
        // Stays 0 if the window went after the message was queued; the sender is answered all the
        // same.
        LRESULT result = 0;
        auto proc = FindProc(item->hwnd);
        if (proc)
            result = (*proc)(item->hwnd, item->message, item->wParam, item->lParam);
        // Items from another process are answered through the callback, which also learns whether
        // a window was there; no local thread waits for them.
        if (item->onDone) {
            item->onDone(proc != nullptr, result);
            continue;
        }
        // The waiting sender reads result and done under this mutex, so both are set under it
        // before the wake.
        std::lock_guard<std::mutex> guard(s.lock);
        item->result = result;
        item->done = true;
        // Looked up by id because the sender's thread may have ended. If it only gave up on a
        // time-out, the shared item is still valid and the answer goes unread.
        auto sender = s.queues.find(item->senderThread);
        if (sender != s.queues.end())
            Wake(*sender->second);
    }
}

// Takes (or copies) the next message by the retrieval order. maxSerial bounds
// the posted messages considered.
bool Retrieve(Queue& queue, MSG* out, HWND filter, UINT min, UINT max, bool remove, std::uint64_t maxSerial)
{
    State& s = Global();
    std::lock_guard<std::mutex> guard(s.lock);
    // Entries stand in the order of their serials, so the first match is the oldest. Entries the
    // filters reject are passed over and keep their place.
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (!MatchesWindow(it->msg.hwnd, filter) || !InRange(it->msg.message, min, max))
            continue;
        // One posted later than the bound still waits: the quit and the
        // timers come after it, so nothing is taken now.
        if (it->serial > maxSerial)
            return false;
        *out = it->msg;
        // Without removal the message stays where it is, and the next call with the same filters
        // finds it again.
        if (remove)
            queue.posted.erase(it);
        return true;
    }
    // The quit is a flag, not a queue entry: it is reported only when no posted message matches,
    // and the window filter does not hold it back.
    if (queue.quit && InRange(WM_QUIT, min, max)) {
        *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, GetTickCount(), {0, 0}};
        if (remove)
            queue.quit = false;
        return true;
    }
    if (!InRange(WM_TIMER, min, max))
        return false;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32
    // ms passed.
    DWORD now = GetTickCount();
    // The first due timer in the container's order is taken, not the one overdue longest.
    for (auto& [key, timer] : queue.timers) {
        if (!MatchesWindow(key.first, filter) || now - timer.start < timer.elapse)
            continue;
        *out = MSG{key.first, WM_TIMER, key.second, 0, now, {0, 0}};
        // With start 1000, elapse 100 and now 1350, 350 ms have passed and 350 % 100 is 50, so
        // start becomes 1300 and the next message is due at 1400. SetTimer keeps elapse at 10 or
        // more, so the remainder never divides by zero. A timer only peeked at keeps its start and
        // stays due.
        if (remove) {
            // Missed periods coalesce into this one message; the phase stays.
            timer.start = now - (now - timer.start) % timer.elapse;
        }
        return true;
    }
    return false;
}

// The list is empty for a new window, so messages from other processes are refused until
// ChangeWindowMessageFilterEx allows them. Messages within the process do not pass through this
// check.
bool Accepts(const Window& window, UINT message)
{
    return std::find(window.acceptedFromOthers.begin(), window.acceptedFromOthers.end(), message) !=
           window.acceptedFromOthers.end();
}

}  // namespace

void HandleSentMessages(Queue& queue) { ProcessSent(queue); }

// Decides from the slot encoded in the handle alone; it does not tell whether the window exists. A
// handle of this process gives false even after its window is gone. Takes the mutex, so callers
// ask before they lock it.
bool IsOtherProcessHandle(HWND hwnd)
{
    const auto key = reinterpret_cast<std::uintptr_t>(hwnd);
    if (!IsHandleShaped(key))
        return false;
    State& s = Global();
    std::lock_guard<std::mutex> guard(s.lock);
    const unsigned slot = HandleSlot(key);
    return slot != 0 && slot != s.windowSlot;
}

// Only queues the message and returns; the procedure runs later on the owner's thread. For a send,
// onDone is then called once, by ProcessSent after the handler or by DropQueue if the thread ends
// first, and keep is held as long as the item. When the result is not Queued, onDone is not called
// and the caller has to answer.
Delivery DeliverFromOtherProcess(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool send,
                                 std::shared_ptr<void> keep, std::function<void(bool, LRESULT)> onDone)
{
    State& s = Global();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    if (it == s.windows.end() || it->second.destroying)
        return Delivery::NoWindow;
    if (!Accepts(it->second, message))
        return Delivery::Refused;
    auto q = s.queues.find(it->second.ownerThread);
    if (q == s.queues.end())
        return Delivery::NoWindow;
    Queue& queue = *q->second;
    if (send) {
        auto item = std::make_shared<SentItem>(SentItem{hwnd, message, wParam, lParam, 0, false, 0, nullptr, nullptr});
        item->keep = std::move(keep);
        item->onDone = std::move(onDone);
        queue.sent.push_back(std::move(item));
    } else {
        // Takes its serial under the mutex just as PostTo does, so local and foreign posts share
        // one order.
        queue.posted.push_back({MSG{hwnd, message, wParam, lParam, GetTickCount(), {0, 0}}, queue.nextSerial++});
    }
    Wake(queue);
    return Delivery::Queued;
}

// Made on the thread itself, so that it takes that thread's wake signal.
Queue::Queue(DWORD thread)
    : threadId(thread), wake(platform::CurrentWakeSignal()), wakeFd(wake->descriptor())
{
}

Queue::~Queue() = default;

State& Global()
{
    static State* state = new State;  // outlives every thread
    return *state;
}

void Wake(const Queue& queue) { queue.wake->Raise(); }

// Returns the calling thread's queue, making it on first use. The shared map lets other threads
// find it, while the thread-local owner serves later calls without the lock and drops the queue at
// thread end. Takes the mutex on first use, so it must be called before locking, never while
// holding it.
std::shared_ptr<Queue> CurrentQueue()
{
    if (auto& queue = t_owner.queue) {
        // The main thread may have made its queue before the Qt application existed.
        if (!queue->qtThread && OnQtThread())
            queue->qtThread = true;
        if (queue->qtThread && !queue->bridge)
            AttachQtBridge(queue);
        return queue;
    }
    RegisterListenersOnce();
    auto queue = std::make_shared<Queue>(GetCurrentThreadId());
    queue->qtThread = OnQtThread();
    {
        State& s = Global();
        std::lock_guard<std::mutex> guard(s.lock);
        s.queues[queue->threadId] = queue;
    }
    t_owner.queue = queue;
    if (queue->qtThread)
        AttachQtBridge(queue);
    return queue;
}

// Gives the wait for the next matching timer as a poll time-out: -1 for no limit, 0 when one is
// due, otherwise whole milliseconds. A time-out under the manual clock would measure the wrong
// time, so there it is -1 and the clock listener does the waking.
int NextTimerWait(Queue& queue, HWND filter, UINT filterMin, UINT filterMax)
{
    if (platform::ManualClockActive() || !InRange(WM_TIMER, filterMin, filterMax))
        return -1;
    State& s = Global();
    int best = -1;
    DWORD now = GetTickCount();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        for (auto& entry : queue.timers) {
            if (!MatchesWindow(entry.first.first, filter))
                continue;
            DWORD passed = now - entry.second.start;
            // An overdue timer counts as 0; subtracting would wrap round to a huge wait.
            int left = passed >= entry.second.elapse ? 0 : static_cast<int>(entry.second.elapse - passed);
            if (best < 0 || left < best)
                best = left;
        }
    }
    // Nothing to refine: either no timer matches or one is due already.
    if (best <= 0)
        return best;
    // The tick count is a truncated reading: part of its millisecond has
    // passed, so waiting the whole milliseconds left would end up to one past
    // the tick at which the timer falls due, and its message would be read a
    // tick late. Wait the whole milliseconds before that tick, and its last
    // fraction here (a message posted meanwhile still ends it).
    const auto left = platform::UntilTickCount(now + static_cast<DWORD>(best));
    // If 4.6 ms are left before the tick, this gives 4; the caller waits, comes back, and the
    // remaining 0.6 ms is slept below.
    if (left >= std::chrono::milliseconds(1))
        return static_cast<int>(std::chrono::floor<std::chrono::milliseconds>(left).count());
    if (left > std::chrono::nanoseconds::zero()) {
        // Polls the wake descriptor without reading it, so a message that ends this short sleep
        // leaves the signal up for the caller's own wait. The mutex is not held here, so others
        // can post.
        pollfd wake{queue.wakeFd, POLLIN, 0};
        const timespec fraction{0, static_cast<long>(left.count())};
        ::ppoll(&wake, 1, &fraction, nullptr);
    }
    return 0;
}

// Sleeps until the wake signal, a ready watch or the time-out, lowers the signal, then runs the
// callbacks of the ready watches. It does not say what happened: callers look at their queue again
// after it. A time-out of 0 only checks, -1 waits without limit.
void WaitPlain(Queue& queue, int timeoutMs, bool withWatches)
{
    State& s = Global();
    // fds and ids run in parallel; index 0 is the wake descriptor, and its id 0 is just a filler.
    std::vector<pollfd> fds{{queue.wakeFd, POLLIN, 0}};
    std::vector<int> ids{0};
    if (withWatches) {
        std::lock_guard<std::mutex> guard(s.lock);
        for (auto& [id, watch] : s.watches) {
            // A paused watch is left out altogether, since poll reports POLLHUP and POLLERR even
            // for an entry that asks for no events.
            if (watch.thread != queue.threadId || watch.events == 0)
                continue;
            fds.push_back({watch.fd, watch.events, 0});
            ids.push_back(id);
        }
    }
    // Polls a snapshot with the mutex free. Time-out and interruption both return early, which is
    // harmless as the waiting callers loop and check again.
    int n = ::poll(fds.data(), fds.size(), timeoutMs);
    if (n <= 0)
        return;
    if (fds[0].revents) {
        std::uint64_t count;
        // Reading lowers the signal. Were it left up, each later poll would return at once and the
        // thread would spin.
        while (::read(queue.wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
        }
    }
    for (size_t i = 1; i < fds.size(); ++i) {
        if (!fds[i].revents)
            continue;
        std::shared_ptr<std::function<void(short)>> callback;
        short revents = 0;
        {
            std::lock_guard<std::mutex> guard(s.lock);
            // Looked up by id, not by descriptor: ids come from a counter, so a watch added by an
            // earlier callback on the same descriptor is not mistaken for the polled one.
            auto it = s.watches.find(ids[i]);
            if (it == s.watches.end())
                continue;  // removed by an earlier callback
            // An earlier callback may have paused or narrowed it meanwhile.
            const short wanted = it->second.events ? (it->second.events | POLLHUP | POLLERR | POLLNVAL) : 0;
            // If poll reported POLLIN and POLLOUT but an earlier callback narrowed the watch to
            // POLLIN, only POLLIN is passed on; with nothing left the callback is skipped.
            revents = static_cast<short>(fds[i].revents & wanted);
            // The shared copy keeps the callback alive while it runs, even if it removes its own
            // watch.
            callback = it->second.onReady;
        }
        if (revents)
            (*callback)(revents);
    }
}

// Dispatches what is due without waiting and returns the number of dispatched messages; sent
// messages are handled too but not counted.
int PumpQueue(Queue& queue)
{
    std::uint64_t last;
    {
        std::lock_guard<std::mutex> guard(Global().lock);
        // The serial of the newest message posted so far. With nextSerial at 8 the bound is 7, so
        // a message posted by a handler gets 8 and ends the pump when Retrieve reaches it.
        last = queue.nextSerial - 1;
    }
    // As in GetMessage: the wake signal lowered before the sent messages are
    // looked at, so that none arriving meanwhile is left without a wake.
    if (!queue.qtThread)
        WaitPlain(queue, 0, true);
    ProcessSent(queue);
    int count = 0;
    MSG msg;
    // Only what was due when the pump began, so a handler that posts to
    // itself cannot keep it going for ever.
    while (Retrieve(queue, &msg, nullptr, 0, 0, true, last)) {
        // Retrieve has cleared the flag, so it is set again for the loop that should end on it. A
        // WM_QUIT posted to a window has a handle and is dispatched like any other message.
        if (msg.message == WM_QUIT && msg.hwnd == nullptr) {
            std::lock_guard<std::mutex> guard(Global().lock);
            queue.quit = true;  // left for the message loop
            queue.quitCode = static_cast<int>(msg.wParam);
            break;
        }
        DispatchMessage(&msg);
        ++count;
        ProcessSent(queue);
    }
    return count;
}

}  // namespace platform::detail

using namespace platform::detail;
using platform::WindowProc;

namespace platform {

HWND CreateWindowHandle(WindowProc proc)
{
    // Before the lock, because making the queue takes the same mutex.
    auto queue = CurrentQueue();
    State& s = Global();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.nextWindow > kLastHandleSerial)
        return nullptr;  // the handle space of this process is used up
    // The serial only goes up, so a destroyed window's handle is not given out again.
    const std::uintptr_t key = HandleKey(s.windowSlot, s.nextWindow++);
    s.windows[key] = Window{queue->threadId, std::make_shared<WindowProc>(std::move(proc)), false, {}};
    return reinterpret_cast<HWND>(key);
}

HWND CreateMessageWindow(WindowProc proc) { return CreateWindowHandle(std::move(proc)); }

bool SetWindowHandleProc(HWND hwnd, WindowProc proc)
{
    State& s = Global();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    if (it == s.windows.end())
        return false;
    // Puts a new object in place instead of assigning to the old one, which may be running at this
    // moment through a pointer from FindProc.
    it->second.proc = std::make_shared<WindowProc>(std::move(proc));
    return true;
}

void EnsureMessageQueue() { CurrentQueue(); }

int WatchDescriptor(int fd, short pollEvents, std::function<void(short revents)> onReady)
{
    // 0 is the failure value and stands for no watch.
    if (fd < 0 || !onReady)
        return 0;
    auto queue = CurrentQueue();
    int id;
    {
        State& s = Global();
        std::lock_guard<std::mutex> guard(s.lock);
        id = s.nextWatch++;
        s.watches[id] = Watch{queue->threadId, fd, pollEvents,
                              std::make_shared<std::function<void(short)>>(std::move(onReady))};
        Wake(*queue);
    }
    // The watch is already in the shared state and the mutex released when the Qt side hears of
    // it.
    if (queue->qtThread)
        QtWatchAdded(*queue, id, fd, pollEvents);
    return id;
}

// Events of 0 pause the watch without forgetting its callback. An unknown id is ignored, so a late
// call after RemoveWatch does nothing.
void ChangeWatch(int watchId, short pollEvents)
{
    State& s = Global();
    std::shared_ptr<Queue> owner;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        auto it = s.watches.find(watchId);
        if (it == s.watches.end())
            return;
        it->second.events = pollEvents;
        auto q = s.queues.find(it->second.thread);
        if (q == s.queues.end())
            return;
        owner = q->second;
        // A poll already under way still uses the old events; the wake ends it, and the next one
        // is built from the new ones.
        Wake(*owner);
    }
    if (owner->qtThread)
        QtWatchChanged(*owner, watchId, pollEvents);
}

// On the owner thread the callback does not start again after this. Called from another thread, it
// does not wait for a callback WaitPlain has already picked up.
void RemoveWatch(int watchId)
{
    State& s = Global();
    std::shared_ptr<Queue> owner;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        auto it = s.watches.find(watchId);
        if (it == s.watches.end())
            return;
        auto q = s.queues.find(it->second.thread);
        if (q != s.queues.end())
            owner = q->second;
        s.watches.erase(it);
    }
    if (owner && owner->qtThread)
        QtWatchRemoved(*owner, watchId);
}

void HoldSentMessagesExcept(std::vector<HWND> accepted)
{
    // The storage outlives this call, since t_sentAccepted points into it. A second call replaces
    // the list rather than adding to it, and an empty list holds back every sent message.
    static thread_local std::vector<HWND> held;
    held = std::move(accepted);
    detail::t_sentAccepted = &held;
}

// Ends the hold whatever number of calls set it. The messages held back are handled when the
// thread next processes its sent messages.
void ReleaseSentMessages() { detail::t_sentAccepted = nullptr; }

int PumpMessages()
{
    auto queue = CurrentQueue();
    if (queue->qtThread)
        QtPoll(*queue);
    return PumpQueue(*queue);
}

}  // namespace platform

// Works in two locked steps with WM_DESTROY between them. During the handler the window is still
// registered, so it can be sent messages, but new posts are refused.
BOOL DestroyWindow(HWND hwnd)
{
    State& s = Global();
    std::shared_ptr<WindowProc> proc;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        auto it = s.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
        // Only the owner thread destroys a window, as on Windows.
        if (it == s.windows.end() || it->second.ownerThread != GetCurrentThreadId())
            return FALSE;
        // A handler that destroys its window again from WM_DESTROY ends here instead of recursing.
        if (it->second.destroying)
            return TRUE;
        it->second.destroying = true;
        proc = it->second.proc;
    }
    (*proc)(hwnd, WM_DESTROY, 0, 0);
    std::lock_guard<std::mutex> guard(s.lock);
    // The mutex was free while the handler ran, so the earlier iterator may no longer hold and the
    // window is looked up anew.
    auto it = s.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    if (it == s.windows.end())
        return TRUE;
    auto q = s.queues.find(it->second.ownerThread);
    s.windows.erase(it);
    // Clears timers and posted messages so that no retrieval returns the dead handle. Messages
    // already sent stay queued; ProcessSent finds no procedure and answers them with 0.
    if (q != s.queues.end()) {
        Queue& queue = *q->second;
        for (auto t = queue.timers.begin(); t != queue.timers.end();)
            t = t->first.first == hwnd ? queue.timers.erase(t) : std::next(t);
        for (auto m = queue.posted.begin(); m != queue.posted.end();)
            m = m->msg.hwnd == hwnd ? queue.posted.erase(m) : std::next(m);
    }
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    {
        State& s = Global();
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.windows.count(reinterpret_cast<std::uintptr_t>(hwnd)))
            return TRUE;
    }
    // Outside the block above because it takes the mutex again. A dead handle of this process
    // yields FALSE without asking anyone.
    return IsOtherProcessHandle(hwnd) ? RemoteIsWindow(hwnd) : FALSE;
}

// Knows only windows of this process; for others it returns 0 and leaves processId untouched.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId)
{
    State& s = Global();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    if (it == s.windows.end())
        return 0;
    if (processId)
        *processId = static_cast<DWORD>(::getpid());
    return it->second.ownerThread;
}

// The caller holds the mutex. Serial and position are given in one step, which keeps the queue
// sorted by serial as Retrieve's bound requires.
static BOOL PostTo(Queue& queue, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    queue.posted.push_back({MSG{hwnd, message, wParam, lParam, GetTickCount(), {0, 0}}, queue.nextSerial++});
    Wake(queue);
    return TRUE;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // CurrentQueue makes the queue if there is none yet, so a thread can post to itself before its
    // first retrieval.
    if (!hwnd)
        return PostThreadMessage(CurrentQueue()->threadId, message, wParam, lParam);
    if (IsOtherProcessHandle(hwnd))
        return RemotePostMessage(hwnd, message, wParam, lParam);
    State& s = Global();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    // Once its destruction began, a message would be dropped with the queue
    // entries of the window: refuse it, so that the sender keeps its blocks.
    if (it == s.windows.end() || it->second.destroying)
        return FALSE;
    auto q = s.queues.find(it->second.ownerThread);
    if (q == s.queues.end())
        return FALSE;
    return PostTo(*q->second, hwnd, message, wParam, lParam);
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    State& s = Global();
    std::lock_guard<std::mutex> guard(s.lock);
    auto q = s.queues.find(threadId);
    if (q == s.queues.end())
        return FALSE;
    // The null handle means DispatchMessage ignores it; the thread's own loop has to act on it.
    return PostTo(*q->second, nullptr, message, wParam, lParam);
}

// Sends to another thread's window and waits (timeoutMs INFINITE: no limit).
static BOOL SendAcross(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT* result)
{
    auto me = CurrentQueue();
    State& s = Global();
    auto item = std::make_shared<SentItem>(SentItem{hwnd, message, wParam, lParam, 0, false, 0, nullptr, nullptr});
    // Tells ProcessSent and DropQueue whose wait to end. The item is shared with the receiving
    // queue, so a sender that times out can leave while the owner still handles it.
    item->senderThread = me->threadId;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        auto it = s.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
        if (it == s.windows.end())
            return FALSE;
        auto q = s.queues.find(it->second.ownerThread);
        if (q == s.queues.end())
            return FALSE;
        q->second->sent.push_back(item);
        Wake(*q->second);
    }
    const DWORD start = GetTickCount();
    for (;;) {
        // Messages sent to this thread meanwhile are handled, so two threads
        // sending to each other do not lock up.
        ProcessSent(*me);
        int wait = -1;
        {
            std::lock_guard<std::mutex> guard(s.lock);
            // Checked before the time-out, so an answer that is already there counts even when the
            // time is up.
            if (item->done) {
                *result = item->result;
                return TRUE;
            }
            if (timeoutMs != INFINITE) {
                // With a limit of 200 ms and 150 passed, the next wait is 50; measuring from the
                // start keeps unrelated wakes from stretching the limit.
                DWORD passed = GetTickCount() - start;
                if (passed >= timeoutMs)
                    return FALSE;
                if (!platform::ManualClockActive())
                    wait = static_cast<int>(timeoutMs - passed);
            }
        }
        // Without watches, so no descriptor callback runs inside a send. An answer given since the
        // check above has raised the signal, so this wait returns at once.
        WaitPlain(*me, wait, false);
    }
}

// A failed send and a handler that returned 0 look the same here; SendMessageTimeout tells them
// apart.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    SendMessageTimeout(hwnd, message, wParam, lParam, SMTO_NORMAL, INFINITE, &result);
    return static_cast<LRESULT>(result);
}

BOOL SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeoutMs,
                        DWORD_PTR* result)
{
    // Set first, so each failing path below leaves 0 behind.
    if (result)
        *result = 0;
    LRESULT value = 0;
    if (IsOtherProcessHandle(hwnd)) {
        if (!RemoteSendMessage(hwnd, message, wParam, lParam, timeoutMs, &value))
            return FALSE;
        if (result)
            *result = static_cast<DWORD_PTR>(value);
        return TRUE;
    }
    DWORD owner = GetWindowThreadProcessId(hwnd, nullptr);
    if (owner == 0)
        return FALSE;
    // Called directly, ahead of anything queued; the time-out does not apply, as the thread cannot
    // wait for itself.
    if (owner == GetCurrentThreadId()) {
        auto proc = FindProc(hwnd);
        if (!proc)
            return FALSE;
        value = (*proc)(hwnd, message, wParam, lParam);
    } else if (!SendAcross(hwnd, message, wParam, lParam, timeoutMs, &value)) {
        return FALSE;
    }
    if (result)
        *result = static_cast<DWORD_PTR>(value);
    return TRUE;
}

BOOL GetMessage(MSG* msg, HWND filter, UINT filterMin, UINT filterMax)
{
    if (!msg || (filter && filter != reinterpret_cast<HWND>(-1) && !IsWindow(filter)))
        return -1;
    auto queue = CurrentQueue();
    for (;;) {
        // The wake signal is lowered first and every source looked at after
        // it: a message sent while a source was looked at already raises it
        // again, so the wait below cannot sleep past it.
        if (!queue->qtThread)
            WaitPlain(*queue, 0, true);
        ProcessSent(*queue);
        // Messages the filter rejects stay queued. On a plain thread the signal was lowered above,
        // so they do not keep the wait below from sleeping.
        if (Retrieve(*queue, msg, filter, filterMin, filterMax, true, kAllPosted))
            return msg->message == WM_QUIT ? 0 : 1;
        int timeout = NextTimerWait(*queue, filter, filterMin, filterMax);
        if (queue->qtThread)
            QtWait(*queue, timeout);
        else
            WaitPlain(*queue, timeout, true);
    }
}

BOOL PeekMessage(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg)
        return FALSE;
    auto queue = CurrentQueue();
    // Governs only the retrieved message: sent messages and ready watches are handled even when
    // peeking without removal.
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    ProcessSent(*queue);
    if (queue->qtThread)
        QtPoll(*queue);
    else
        WaitPlain(*queue, 0, true);
    // Again, for messages sent while the watch callbacks or Qt events ran; their signal may have
    // been lowered already.
    ProcessSent(*queue);
    return Retrieve(*queue, msg, filter, filterMin, filterMax, remove, kAllPosted) ? TRUE : FALSE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    // Thread messages have no procedure to go to; like those for a vanished window they give 0.
    if (!msg || !msg->hwnd)
        return 0;
    auto proc = FindProc(msg->hwnd);
    return proc ? (*proc)(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

// Sets a flag, so messages posted before or after it are still read first. A second call before
// the quit is read replaces the exit code.
void PostQuitMessage(int exitCode)
{
    auto queue = CurrentQueue();
    std::lock_guard<std::mutex> guard(Global().lock);
    queue->quit = true;
    queue->quitCode = exitCode;
    Wake(*queue);
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, void*)
{
    auto queue = CurrentQueue();
    // A request for 3 ms becomes 10.
    UINT elapse = elapseMs < 10 ? 10 : elapseMs;  // the Windows minimum
    UINT_PTR result;
    {
        State& s = Global();
        std::lock_guard<std::mutex> guard(s.lock);
        if (hwnd) {
            auto it = s.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
            if (it == s.windows.end() || it->second.ownerThread != queue->threadId)
                return 0;
            // 0 would mean failure, so a window timer with id 0 returns 1.
            result = id ? id : 1;
        } else {
            // A thread timer keeps the given id only if that timer exists, which restarts it;
            // otherwise the id is ignored and a new one comes from the counter.
            result = id && queue->timers.count({nullptr, id}) ? id : s.nextThreadTimer++;
        }
        // Window timers are stored under the id as given, so one set with 0 is killed with 0, not
        // with the returned 1. Writing over an entry restarts its period from now.
        queue->timers[{hwnd, hwnd ? id : result}] = Timer{elapse, GetTickCount()};
    }
    if (queue->qtThread)
        QtTimersChanged(*queue);
    return result;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    auto queue = CurrentQueue();
    std::lock_guard<std::mutex> guard(Global().lock);
    // Looks only in the calling thread's timers. WM_TIMER is made at retrieval and not queued, so
    // none is left over after this.
    return queue->timers.erase({hwnd, id}) ? TRUE : FALSE;
}

BOOL ChangeWindowMessageFilterEx(HWND hwnd, UINT message, DWORD action, void*)
{
    // Only messages whose words are plain values (or the copied record) can cross.
    if (message != WM_NULL && message != WM_CLOSE && message != WM_COPYDATA && message < WM_USER &&
        action != MSGFLT_RESET)
        return FALSE;
    State& s = Global();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    if (it == s.windows.end())
        return FALSE;
    // The list that Accepts reads for deliveries from other processes.
    auto& accepted = it->second.acceptedFromOthers;
    switch (action) {
    case MSGFLT_ALLOW:
        // Keeps a message in the list once, however often it is allowed.
        if (std::find(accepted.begin(), accepted.end(), message) == accepted.end())
            accepted.push_back(message);
        return TRUE;
    case MSGFLT_DISALLOW:
        accepted.erase(std::remove(accepted.begin(), accepted.end(), message), accepted.end());
        return TRUE;
    case MSGFLT_RESET:
        // Forgets every allowed message, not just the one passed in, so the window again refuses
        // everything from other processes.
        accepted.clear();
        return TRUE;
    default:
        return FALSE;
    }
}
