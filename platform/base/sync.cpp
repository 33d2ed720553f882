#include "platform/base/sync.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/clock.h"

namespace {

constexpr DWORD kMaxWaitObjects = 64;

struct KernelObject {
    bool manualReset = true;
    bool signalled = false;
};

// One lock and one condition for every kernel object: waits are rare and
// short, and a single condition makes multi-object waits simple.
struct ObjectTable {
    std::mutex lock;
    std::condition_variable changed;
    std::map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
    std::uintptr_t nextHandle = 0x1000;  // never reused
    int clockListener = 0;
    std::map<int, std::function<void(DWORD)>> exitListeners;
    int nextExitListener = 1;
};

ObjectTable& Table()
{
    static ObjectTable* table = new ObjectTable;  // outlives every thread
    return *table;
}

HANDLE AddObject(std::shared_ptr<KernelObject> object)
{
    ObjectTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.clockListener == 0) {
        // Under the manual clock a time-out ends only when the clock moves.
        t.clockListener = platform::AddClockListener([] {
            ObjectTable& table = Table();
            std::lock_guard<std::mutex> g(table.lock);
            table.changed.notify_all();
        });
    }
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
    object->signalled = signalled;
    if (signalled)
        t.changed.notify_all();
    return TRUE;
}

BOOL SetEvent(HANDLE event) { return SetSignal(event, true); }
BOOL ResetEvent(HANDLE event) { return SetSignal(event, false); }

BOOL CloseHandle(HANDLE object)
{
    ObjectTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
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
    const DWORD start = GetTickCount();
    for (;;) {
        if (waitAll) {
            bool all = true;
            for (auto& o : objects)
                all = all && o->signalled;
            if (all) {
                for (auto& o : objects)
                    if (!o->manualReset)
                        o->signalled = false;
                return WAIT_OBJECT_0;
            }
        } else {
            for (DWORD i = 0; i < count; ++i) {
                if (objects[i]->signalled) {
                    if (!objects[i]->manualReset)
                        objects[i]->signalled = false;
                    return WAIT_OBJECT_0 + i;
                }
            }
        }
        if (milliseconds == 0)
            return WAIT_TIMEOUT;
        if (milliseconds == INFINITE || platform::ManualClockActive()) {
            if (milliseconds != INFINITE && GetTickCount() - start >= milliseconds)
                return WAIT_TIMEOUT;
            t.changed.wait(guard);
            continue;
        }
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds)
            return WAIT_TIMEOUT;
        t.changed.wait_for(guard, std::chrono::milliseconds(milliseconds - elapsed));
    }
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
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;  // the value seen before, whether or not it was swapped
}

namespace platform {

HANDLE StartThread(std::function<void()> body, DWORD* threadId)
{
    auto thread = std::make_shared<KernelObject>();
    HANDLE handle = AddObject(thread);
    const DWORD id = g_nextThreadId.fetch_add(1);
    if (threadId)
        *threadId = id;
    try {
        std::thread([thread, id, body = std::move(body)] {
            t_threadId = id;
            body();
            std::map<int, std::function<void(DWORD)>> listeners;
            {
                std::lock_guard<std::mutex> guard(Table().lock);
                listeners = Table().exitListeners;
            }
            for (auto& entry : listeners)
                entry.second(id);
            std::lock_guard<std::mutex> guard(Table().lock);
            thread->signalled = true;
            Table().changed.notify_all();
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
