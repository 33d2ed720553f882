/*
 * Answers the tick count, sleep and local time either from the system clocks or from a manual
 * clock held in globals, with g_manual choosing on each call. The flag and the manual tick are
 * atomics, so reading ticks takes no lock, while the wall time and the listeners sit behind
 * g_lock. The wall time is stored with the tick at which it was set, so UseManualClock has to come
 * before SetManualLocalTime for the elapsed time to be right. Switching or advancing the clock
 * ends by calling the listeners on the calling thread.
 */
#include "platform/base/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>

namespace {

std::atomic<bool> g_manual{false};
std::atomic<DWORD> g_manualTick{0};

std::mutex g_lock;  // guards the wall time and the listeners
SYSTEMTIME g_manualWall{2014, 3, 3, 5, 14, 7, 9, 0};
DWORD g_wallSetAtTick = 0;
bool g_wallSet = false;
std::map<int, std::function<void()>> g_listeners;
int g_nextListener = 1;

SYSTEMTIME FromTm(const std::tm& t, int ms)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(t.tm_year + 1900);
    st.wMonth = static_cast<WORD>(t.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(t.tm_wday);
    st.wDay = static_cast<WORD>(t.tm_mday);
    st.wHour = static_cast<WORD>(t.tm_hour);
    st.wMinute = static_cast<WORD>(t.tm_min);
    st.wSecond = static_cast<WORD>(t.tm_sec);
    st.wMilliseconds = static_cast<WORD>(ms);
    return st;
}

// Tells every listener that time moved (or changed its source).
void NotifyListeners()
{
    std::map<int, std::function<void()>> listeners;
    {
        // Only the copying is done under the lock. A listener may then add or remove listeners or
        // ask for the local time without deadlocking on g_lock, which is not recursive.
        std::lock_guard<std::mutex> guard(g_lock);
        listeners = g_listeners;
    }
    for (auto& entry : listeners)
        entry.second();
}

}  // namespace

DWORD GetTickCount()
{
    if (g_manual.load())
        return g_manualTick.load();
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // Keeps the low 32 bits, so the count wraps to 0 after 4294967296 ms, about 49.7 days.
    return static_cast<DWORD>(static_cast<std::uint64_t>(ms));
}

std::chrono::nanoseconds platform::UntilTickCount(DWORD tick)
{
    if (g_manual.load())
        return {};
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto turned = std::chrono::floor<std::chrono::milliseconds>(now);
    // The signed difference holds across the wrap: from 0xFFFFFFF0 to tick 0x10 it is 32 ms ahead.
    // A tick 2^31 ms or more ahead counts as already reached.
    const auto ahead = static_cast<std::int32_t>(tick - static_cast<DWORD>(static_cast<std::uint64_t>(turned.count())));
    if (ahead <= 0)
        return {};
    // Takes off the part of the current millisecond already gone: 5 ticks ahead and 0.3 ms into
    // this one leaves 4.7 ms.
    return std::chrono::milliseconds(ahead) - (now - turned);
}

void Sleep(DWORD milliseconds)
{
    if (g_manual.load()) {
        // Under the manual clock time stands still unless a test moves it.
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void GetLocalTime(SYSTEMTIME* out)
{
    if (!out)
        return;
    if (g_manual.load()) {
        std::lock_guard<std::mutex> guard(g_lock);
        // Until a wall time is set, the manual clock falls through to the system's local time.
        if (g_wallSet) {
            std::tm t{};
            t.tm_year = g_manualWall.wYear - 1900;
            t.tm_mon = g_manualWall.wMonth - 1;
            t.tm_mday = g_manualWall.wDay;
            t.tm_hour = g_manualWall.wHour;
            t.tm_min = g_manualWall.wMinute;
            t.tm_sec = g_manualWall.wSecond;
            t.tm_isdst = -1;
            DWORD elapsed = g_manualTick.load() - g_wallSetAtTick;
            long long totalMs = g_manualWall.wMilliseconds + static_cast<long long>(elapsed);
            // With 900 ms in the set time and 2300 ms elapsed, the total of 3200 adds 3 seconds
            // here and leaves 200 ms. Seconds may pass 59, which mktime carries into the larger
            // fields.
            t.tm_sec += static_cast<int>(totalMs / 1000);
            std::mktime(&t);  // normalises the fields
            *out = FromTm(t, static_cast<int>(totalMs % 1000));
            return;
        }
    }
    auto now = std::chrono::system_clock::now();
    std::time_t secs = std::chrono::system_clock::to_time_t(now);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm t{};
    localtime_r(&secs, &t);
    *out = FromTm(t, static_cast<int>(ms));
}

namespace platform {

// A switch wakes the listeners too: a wait that began under one clock
// measures its time-out again by the other, instead of sleeping on until
// something else happens to wake it.
void UseManualClock(DWORD startTick)
{
    // Stored before the flag, so a thread that sees the manual clock on never reads an older tick.
    g_manualTick.store(startTick);
    g_manual.store(true);
    NotifyListeners();
}

void UseSystemClock()
{
    g_manual.store(false);
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // Forgets the set time, so a later manual clock does not resume from it.
        g_wallSet = false;
    }
    NotifyListeners();
}

bool ManualClockActive() { return g_manual.load(); }

void AdvanceManualClock(DWORD milliseconds)
{
    g_manualTick.fetch_add(milliseconds);
    NotifyListeners();
}

void SetManualLocalTime(const SYSTEMTIME& wallTime)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_manualWall = wallTime;
    g_wallSetAtTick = g_manualTick.load();
    g_wallSet = true;
}

int AddClockListener(std::function<void()> listener)
{
    std::lock_guard<std::mutex> guard(g_lock);
    int id = g_nextListener++;
    // Ids rise and the map is ordered by them, so listeners are called in the order they were
    // added.
    g_listeners[id] = std::move(listener);
    return id;
}

void RemoveClockListener(int id)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_listeners.erase(id);
}

}  // namespace platform
