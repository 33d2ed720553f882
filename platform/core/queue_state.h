// Internal: the process-wide table of windows, thread queues, timers and
// descriptor watches behind message_queue.h, and the hooks between the plain
// queue code and the Qt event loop of the main thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/base/sync.h"
#include "platform/core/message_queue.h"

namespace platform::detail {

class QtBridge;

struct SentItem {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;
    DWORD senderThread = 0;
    // A message from another process: what its words point to while it is
    // handled, and the answer to its sender (handled or dropped), called on
    // the thread that handled it (or dropped it), outside the lock.
    std::shared_ptr<void> keep;
    std::function<void(bool handled, LRESULT result)> onDone;
};

struct Timer {
    UINT elapse;
    DWORD start;  // the tick the current period began at
};

struct PostedMessage {
    MSG msg;
    std::uint64_t serial;
};

struct Queue {
    explicit Queue(DWORD thread);
    ~Queue();
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    DWORD threadId;
    // The thread's one wake signal (shared with its kernel-object waits):
    // raised whenever something for this thread arrives.
    std::shared_ptr<platform::WakeSignal> wake;
    int wakeFd;
    std::deque<PostedMessage> posted;
    std::uint64_t nextSerial = 1;
    std::deque<std::shared_ptr<SentItem>> sent;
    bool quit = false;
    int quitCode = 0;
    std::map<std::pair<HWND, UINT_PTR>, Timer> timers;
    // Set by the thread itself, read by others that change its watches:
    std::atomic<bool> qtThread{false};
    std::atomic<QtBridge*> bridge{nullptr};
    int waitDepth = 0;  // GetMessage/PeekMessage calls in progress (the thread's own)
    // The Qt loop level the innermost of them runs at: a Qt loop started
    // deeper (a popup menu opened from an input event) pumps by itself.
    int waitLoopLevel = 0;
};

struct Window {
    DWORD ownerThread;
    std::shared_ptr<WindowProc> proc;
    bool destroying = false;
    // The messages it takes from other processes (none unless allowed).
    std::vector<UINT> acceptedFromOthers;
};

// A window handle is 31 bits: the process's window slot (0 for a process
// that does not share its windows) above a serial that is never reused.
constexpr unsigned kHandleSerialBits = 21;
constexpr unsigned kMaxWindowSlot = (1u << 10) - 1;
constexpr std::uintptr_t kLastHandleSerial = (std::uintptr_t{1} << kHandleSerialBits) - 1;
constexpr std::uintptr_t kFirstHandleSerial = 0x10000;
constexpr std::uintptr_t HandleKey(unsigned slot, std::uintptr_t serial)
{
    return (std::uintptr_t{slot} << kHandleSerialBits) | serial;
}
constexpr unsigned HandleSlot(std::uintptr_t key) { return static_cast<unsigned>(key >> kHandleSerialBits) & kMaxWindowSlot; }
constexpr bool IsHandleShaped(std::uintptr_t key) { return key != 0 && key <= 0x7FFFFFFF; }

struct Watch {
    DWORD thread;
    int fd;
    short events;
    std::shared_ptr<std::function<void(short)>> onReady;
};

struct State {
    std::mutex lock;  // guards everything below and the queues' shared fields
    std::map<DWORD, std::shared_ptr<Queue>> queues;
    std::map<std::uintptr_t, Window> windows;
    std::uintptr_t nextWindow = kFirstHandleSerial;  // the next serial; never reused
    unsigned windowSlot = 0;                         // set once, before the first window
    std::map<int, Watch> watches;
    int nextWatch = 1;
    UINT_PTR nextThreadTimer = 0x7F000000;
};

State& Global();
void Wake(const Queue& queue);

// The calling thread's queue, made on first use.
std::shared_ptr<Queue> CurrentQueue();

// Handles every message other threads (and processes) sent to the calling
// thread's windows.
void HandleSentMessages(Queue& queue);

// The receiving side of a message from another process: queued for the
// window's thread when the window lives and takes that message. A sent one
// answers through onDone; a posted one was queued when this says so.
enum class Delivery { Queued, NoWindow, Refused };
Delivery DeliverFromOtherProcess(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool send,
                                 std::shared_ptr<void> keep, std::function<void(bool, LRESULT)> onDone);

// Whether a handle is no window of ours but may be one of another process.
bool IsOtherProcessHandle(HWND hwnd);

// Dispatches what is due on the calling thread without touching the Qt event
// loop; the bridge calls it when a Qt loop (not GetMessage) runs the thread.
int PumpQueue(Queue& queue);

// Milliseconds until the thread's next timer is due, -1 for none or under the
// manual clock (whose listener wakes the queues instead). Only timers that a
// retrieval with this filter would take count: another window's due timer
// must not end the wait at once, again and again.
int NextTimerWait(Queue& queue, HWND filter = nullptr, UINT filterMin = 0, UINT filterMax = 0);

// Runs the callbacks of the watches of the calling thread that poll() reports
// within timeoutMs (also returns when the queue is woken). Plain threads only.
void WaitPlain(Queue& queue, int timeoutMs, bool withWatches);

// The Qt side, only on the thread of the Qt application object.
bool OnQtThread();
void AttachQtBridge(const std::shared_ptr<Queue>& queue);
void QtWait(Queue& queue, int timeoutMs);     // processes Qt events until something happens
void QtPoll(Queue& queue);                    // processes pending Qt events, no waiting
void QtTimersChanged(Queue& queue);
void QtWatchAdded(Queue& queue, int watchId, int fd, short events);
void QtWatchChanged(Queue& queue, int watchId, short events);
void QtWatchRemoved(Queue& queue, int watchId);

}  // namespace platform::detail
