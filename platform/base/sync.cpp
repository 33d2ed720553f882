/*
 * Implements Windows-style events, thread handles, waits, critical sections and atomic counters on
 * the C++ library and eventfd. Handles are keys into one table, and its single lock guards the
 * objects' state and waiter lists. A wait checks its objects, registers the thread's wake signal
 * with them, sleeps in poll without the lock and checks again after each wake-up; setting an event
 * or ending a thread raises those signals. ObjectWakeWatch makes the same registration for code
 * that sleeps elsewhere. Functions ending in Locked expect the caller to hold the table lock, and
 * so does TryTake.
 */
#include "platform/base/sync.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/base/clock.h"

namespace {

using platform::WakeSignal;

constexpr DWORD kMaxWaitObjects = 64;

// The defaults suit a thread object: not signalled until the thread ends, and then not used up by
// a wait.
struct KernelObject {
    bool manualReset = true;
    bool signalled = false;
    // The wake signals of the threads waiting for this object now.
    std::vector<WakeSignal*> waiters;
};

// One lock for every kernel object; a signal raises the wake signal of each
// thread that waits for the object, so one sleep covers every source.
struct ObjectTable {
    std::mutex lock;
    // Shared ownership lets a running wait or thread keep its object after CloseHandle has removed
    // the entry.
    std::map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
    std::uintptr_t nextHandle = 0x1000;  // never reused
    // Waiting threads, raised when the manual clock moves (their time-outs).
    std::multiset<WakeSignal*> sleepers;
    int clockListener = 0;
    std::map<int, std::function<void(DWORD)>> exitListeners;
    int nextExitListener = 1;
};

ObjectTable& Table()
{
    static ObjectTable* table = new ObjectTable;  // outlives every thread
    return *table;
}

void ListenToClockLocked(ObjectTable& t)
{
    if (t.clockListener != 0)
        return;
    // Under the manual clock a time-out ends only when the clock moves.
    t.clockListener = platform::AddClockListener([] {
        ObjectTable& table = Table();
        std::lock_guard<std::mutex> g(table.lock);
        // Sleepers are raised whatever their time-out; each wait works out anew whether its time
        // has passed.
        for (WakeSignal* w : table.sleepers)
            w->Raise();
    });
}

HANDLE AddObject(std::shared_ptr<KernelObject> object)
{
    ObjectTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    // Registered with the first object, so no wait in this module can go to sleep without the
    // clock listener.
    ListenToClockLocked(t);
    std::uintptr_t key = t.nextHandle;
    t.nextHandle += 4;
    t.objects[key] = std::move(object);
    return reinterpret_cast<HANDLE>(key);
}

std::shared_ptr<KernelObject> FindLocked(ObjectTable& t, HANDLE handle)
{
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

void SignalLocked(KernelObject& object)
{
    // The flag stays set until it is taken or reset. Two threads waiting for one auto-reset event
    // both wake, the first to get the lock takes it, and the other finds it cleared and sleeps on.
    object.signalled = true;
    for (WakeSignal* w : object.waiters)
        w->Raise();
}

// Ties a wake signal to objects (and to the clock) under the table lock.
void AttachLocked(ObjectTable& t, const std::vector<std::shared_ptr<KernelObject>>& objects, WakeSignal* wake)
{
    for (auto& o : objects)
        o->waiters.push_back(wake);
    t.sleepers.insert(wake);
}

void DetachLocked(ObjectTable& t, const std::vector<std::shared_ptr<KernelObject>>& objects, WakeSignal* wake)
{
    for (auto& o : objects) {
        // One entry goes per listed object, because the same signal can be there twice: through a
        // repeated handle, or a wait made while an ObjectWakeWatch lives.
        auto it = std::find(o->waiters.begin(), o->waiters.end(), wake);
        if (it != o->waiters.end())
            o->waiters.erase(it);
    }
    auto it = t.sleepers.find(wake);
    if (it != t.sleepers.end())
        t.sleepers.erase(it);
}

// Takes what the wait is for when it is there (auto-reset objects are consumed).
bool TryTake(const std::vector<std::shared_ptr<KernelObject>>& objects, bool waitAll, DWORD* result)
{
    if (waitAll) {
        // All objects are checked before one is consumed, so a failed attempt changes nothing.
        for (auto& o : objects)
            if (!o->signalled)
                return false;
        for (auto& o : objects)
            if (!o->manualReset)
                o->signalled = false;
        *result = WAIT_OBJECT_0;
        return true;
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The lowest index wins: with objects 1 and 2 signalled the result is WAIT_OBJECT_0 + 1,
        // and object 2 keeps its signal.
        if (objects[i]->signalled) {
            if (!objects[i]->manualReset)
                objects[i]->signalled = false;
            *result = WAIT_OBJECT_0 + DWORD(i);
            return true;
        }
    }
    return false;
}

std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;

}  // namespace

void InitializeCriticalSection(CRITICAL_SECTION* section)
{
    if (section)
        section->impl = new std::recursive_mutex;
}

static std::recursive_mutex* SectionMutex(CRITICAL_SECTION* section)
{
    // A section used before initialisation still locks instead of crashing.
    auto* slot = reinterpret_cast<std::atomic<void*>*>(&section->impl);
    void* current = slot->load();
    if (!current) {
        auto* fresh = new std::recursive_mutex;
        // When two threads get here together, one exchange succeeds; the failed one loads the
        // winner's mutex into current, so both lock the same one.
        if (slot->compare_exchange_strong(current, fresh))
            current = fresh;
        else
            delete fresh;
    }
    return static_cast<std::recursive_mutex*>(current);
}

void EnterCriticalSection(CRITICAL_SECTION* section)
{
    if (section)
        SectionMutex(section)->lock();
}

void LeaveCriticalSection(CRITICAL_SECTION* section)
{
    if (section && section->impl)
        static_cast<std::recursive_mutex*>(section->impl)->unlock();
}

void DeleteCriticalSection(CRITICAL_SECTION* section)
{
    if (!section)
        return;
    delete static_cast<std::recursive_mutex*>(section->impl);
    section->impl = nullptr;
}

// Attributes and name are ignored, so two calls with one name give two separate events.
HANDLE CreateEvent(void*, BOOL manualReset, BOOL initialState, const char*)
{
    auto event = std::make_shared<KernelObject>();
    event->manualReset = manualReset != FALSE;
    event->signalled = initialState != FALSE;
    return AddObject(std::move(event));
}

static BOOL SetSignal(HANDLE handle, bool signalled)
{
    ObjectTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto object = FindLocked(t, handle);
    if (!object)
        return FALSE;
    if (signalled)
        SignalLocked(*object);
    else
        object->signalled = false;
    return TRUE;
}

BOOL SetEvent(HANDLE event) { return SetSignal(event, true); }
BOOL ResetEvent(HANDLE event) { return SetSignal(event, false); }

BOOL CloseHandle(HANDLE object)
{
    ObjectTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    // Only the table's reference goes. Threads waiting for the object are not woken, and keys are
    // not reused, so closing twice returns FALSE.
    return t.objects.erase(reinterpret_cast<std::uintptr_t>(object)) ? TRUE : FALSE;
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    if (count == 0 || count > kMaxWaitObjects || !handles)
        return WAIT_FAILED;
    ObjectTable& t = Table();
    std::unique_lock<std::mutex> guard(t.lock);
    std::vector<std::shared_ptr<KernelObject>> objects;
    for (DWORD i = 0; i < count; ++i) {
        auto object = FindLocked(t, handles[i]);
        if (!object)
            return WAIT_FAILED;
        objects.push_back(std::move(object));
    }
    DWORD result = WAIT_TIMEOUT;
    if (TryTake(objects, waitAll != FALSE, &result) || milliseconds == 0)
        return result;
    auto wake = platform::CurrentWakeSignal();
    // The lock has been held since the first check, so no signal can slip in between it and the
    // registration.
    AttachLocked(t, objects, wake.get());
    const DWORD start = GetTickCount();
    bool woken = false;
    for (;;) {
        if (TryTake(objects, waitAll != FALSE, &result))
            break;
        int timeout = -1;
        if (milliseconds != INFINITE) {
            // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives
            // 32.
            const DWORD passed = GetTickCount() - start;
            if (passed >= milliseconds) {
                result = WAIT_TIMEOUT;
                break;
            }
            // Under the manual clock only a move of it (which raises the
            // signal) can end the time-out.
            if (!platform::ManualClockActive())
                timeout = static_cast<int>(milliseconds - passed);
        }
        // Signalling needs this lock, so it must be free during the sleep. A signal raised before
        // poll starts leaves the descriptor readable, and poll then returns at once.
        guard.unlock();
        pollfd p{wake->descriptor(), POLLIN, 0};
        // Cleared before the objects are looked at again: a raise after this point makes the
        // descriptor readable for the next round, whereas clearing after the look could lose one.
        if (::poll(&p, 1, timeout) > 0)
            woken = wake->Clear() || woken;
        guard.lock();
    }
    DetachLocked(t, objects, wake.get());
    guard.unlock();
    // The signal is the thread's: what raised it may have been its message
    // queue, which must still see it.
    if (woken)
        wake->Raise();
    return result;
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds)
{
    return WaitForMultipleObjects(1, &object, FALSE, milliseconds);
}

DWORD GetCurrentThreadId()
{
    if (t_threadId == 0)
        t_threadId = g_nextThreadId.fetch_add(1);
    return t_threadId;
}

LONG InterlockedIncrement(volatile LONG* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedDecrement(volatile LONG* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedExchange(volatile LONG* target, LONG value)
{
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand)
{
    // On failure the builtin stores the current value in comparand; on success both are equal
    // already. With 5 in target and comparand 3, nothing is written and 5 is returned.
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;  // the value seen before, whether or not it was swapped
}

namespace platform {

// Non-blocking lets Clear return at once when nothing was raised; close-on-exec keeps the
// descriptor out of started programs.
WakeSignal::WakeSignal() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeSignal::~WakeSignal()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void WakeSignal::Raise() const
{
    // Raises add up in the counter and one read empties it, so several raises before a Clear count
    // as one.
    std::uint64_t one = 1;
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

bool WakeSignal::Clear() const
{
    std::uint64_t count = 0;
    ssize_t n;
    while ((n = ::read(fd_, &count, sizeof count)) < 0 && errno == EINTR) {
    }
    return n == sizeof count && count > 0;
}

std::shared_ptr<WakeSignal> CurrentWakeSignal()
{
    thread_local std::shared_ptr<WakeSignal> wake = std::make_shared<WakeSignal>();
    return wake;
}

ObjectWakeWatch::ObjectWakeWatch(DWORD count, const HANDLE* handles) : wake_(CurrentWakeSignal())
{
    if (count > kMaxWaitObjects || (count > 0 && !handles))
        return;
    ObjectTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    ListenToClockLocked(t);
    std::vector<std::shared_ptr<KernelObject>> objects;
    for (DWORD i = 0; i < count; ++i) {
        auto object = FindLocked(t, handles[i]);
        if (!object)
            return;
        objects.push_back(std::move(object));
    }
    // Registering looks at no flags, so an object signalled earlier raises nothing; the user has
    // to check the objects once the watch exists.
    AttachLocked(t, objects, wake_.get());
    objects_.assign(objects.begin(), objects.end());
    valid_ = true;
}

ObjectWakeWatch::~ObjectWakeWatch()
{
    if (!valid_)
        return;
    std::vector<std::shared_ptr<KernelObject>> objects;
    for (auto& o : objects_)
        objects.push_back(std::static_pointer_cast<KernelObject>(o));
    ObjectTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    DetachLocked(t, objects, wake_.get());
}

HANDLE StartThread(std::function<void()> body, DWORD* threadId)
{
    auto thread = std::make_shared<KernelObject>();
    HANDLE handle = AddObject(thread);
    const DWORD id = g_nextThreadId.fetch_add(1);
    if (threadId)
        *threadId = id;
    try {
        std::thread([thread, id, body = std::move(body)] {
            // Set before body runs so that GetCurrentThreadId there agrees with the id given to
            // the starter.
            t_threadId = id;
            body();
            std::map<int, std::function<void(DWORD)>> listeners;
            {
                std::lock_guard<std::mutex> guard(Table().lock);
                // Called from a copy, without the lock, so a listener may use this module's
                // functions itself; one removed meanwhile can still be called.
                listeners = Table().exitListeners;
            }
            for (auto& entry : listeners)
                entry.second(id);
            std::lock_guard<std::mutex> guard(Table().lock);
            SignalLocked(*thread);
        }).detach();
    } catch (const std::system_error&) {
        CloseHandle(handle);
        return nullptr;
    }
    return handle;
}

int AddThreadExitListener(std::function<void(DWORD threadId)> listener)
{
    ObjectTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    int id = t.nextExitListener++;
    t.exitListeners[id] = std::move(listener);
    return id;
}

void RemoveThreadExitListener(int id)
{
    ObjectTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.exitListeners.erase(id);
}

}  // namespace platform
