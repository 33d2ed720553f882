// Locks, events, threads and atomic counters with the Windows semantics the
// program relies on. Waits with a time-out follow GetTickCount: under the
// manual clock they end only when a test advances the clock past them.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/win_types.h"

// Recursive lock, like a Windows critical section.
struct CRITICAL_SECTION {
    void* impl = nullptr;
};

void InitializeCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);

// Waitable kernel objects: events and threads. A HANDLE is a key into the
// platform's object table; a closed or unknown handle makes waits fail.
HANDLE CreateEvent(void* unusedAttributes, BOOL manualReset, BOOL initialState, const char* unusedName);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
BOOL CloseHandle(HANDLE object);

// WAIT_OBJECT_0 + i, WAIT_TIMEOUT or WAIT_FAILED. An auto-reset event is
// consumed by the wait that returns it.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

// Small stable id of the calling thread, never 0.
DWORD GetCurrentThreadId();

LONG InterlockedIncrement(volatile LONG* value);
LONG InterlockedDecrement(volatile LONG* value);
LONG InterlockedExchange(volatile LONG* target, LONG value);
LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand);

namespace platform {

// Runs body on a new thread. The returned handle is signalled when the thread
// ends; close it with CloseHandle (the thread keeps running if still busy).
// threadId, when given, receives the new thread's GetCurrentThreadId value
// before StartThread returns. Returns null when no thread could be started.
HANDLE StartThread(std::function<void()> body, DWORD* threadId);

// Every thread sleeps on one wake signal of its own (an eventfd): the kernel
// objects it waits for, its message queue and the manual clock all raise it,
// so a wait that watches several of them wakes the moment any one moves.
class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // Readable while raised (for poll and Qt's socket notifiers).
    int descriptor() const { return fd_; }
    void Raise() const;
    // Lowers it; true when it was raised.
    bool Clear() const;

private:
    int fd_;
};

// The calling thread's wake signal, made on first use; holders keep it open
// after the thread ended.
std::shared_ptr<WakeSignal> CurrentWakeSignal();

// While it lives, signalling any of the objects (an event set, a thread
// ended) or moving the manual clock raises the calling thread's wake signal:
// for waits that sleep on other sources of the thread as well (its message
// queue). valid() is false when a handle is not a kernel object.
class ObjectWakeWatch {
public:
    ObjectWakeWatch(DWORD count, const HANDLE* handles);
    ~ObjectWakeWatch();
    ObjectWakeWatch(const ObjectWakeWatch&) = delete;
    ObjectWakeWatch& operator=(const ObjectWakeWatch&) = delete;
    bool valid() const { return valid_; }

private:
    std::shared_ptr<WakeSignal> wake_;
    std::vector<std::shared_ptr<void>> objects_;
    bool valid_ = false;
};

// Called on the thread itself just before its handle is signalled; the
// message-queue layer uses it to drop the thread's queue. Returns an id.
int AddThreadExitListener(std::function<void(DWORD threadId)> listener);
void RemoveThreadExitListener(int id);

}  // namespace platform
