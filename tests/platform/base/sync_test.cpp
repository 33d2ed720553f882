/*
 * Checks events, waits, threads, wake signals, critical sections and interlocked counters behind
 * their Windows names. Waits with a time-out run on a manual clock where the test decides when
 * time passes, and its fixture goes back to the system clock afterwards. Most other waits use a
 * time-out of zero, which only asks for the current state, though it still consumes an auto-reset
 * event. Tests with a second thread use events or atomics to fix the order of steps that matters.
 */
#include "platform/base/sync.h"

#include <atomic>
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>

#include "platform/base/clock.h"
#include "tests/support/clock_steps.h"

namespace {

struct ManualClock : testing::Test {
    void SetUp() override { platform::UseManualClock(1000); }
    void TearDown() override { platform::UseSystemClock(); }
};

TEST(Events, ManualStaysSetAutoIsConsumedByTheWait)
{
    // The second argument chooses manual reset and the third the initial state, so both events
    // start set.
    HANDLE manual = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    HANDLE automatic = CreateEvent(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
    ResetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    CloseHandle(manual);
    CloseHandle(automatic);
}

TEST(Events, ClosedOrUnknownHandlesFail)
{
    HANDLE event = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    ASSERT_TRUE(CloseHandle(event));
    // The event was set when it was closed, so a wait that still reached it would succeed instead
    // of failing.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(event));
    EXPECT_FALSE(CloseHandle(event));
    // Waiting for no handles at all is an error, not a time-out.
    EXPECT_EQ(WaitForMultipleObjects(0, nullptr, FALSE, 0), WAIT_FAILED);
}

TEST_F(ManualClock, WaitEndsOnlyWhenTheClockPassesTheTimeOut)
{
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    // 0xDEAD stands for a wait that has not returned yet. The variables are atomic because both
    // threads use them.
    std::atomic<DWORD> result{0xDEAD};
    std::atomic<DWORD> before{0};
    std::atomic<bool> started{false};
    std::thread waiter([&] {
        // Read before the wait begins, so the time counted from here is never shorter than the
        // time waited.
        before = GetTickCount();
        started = true;
        result = WaitForSingleObject(event, 500);
    });
    while (!started)
        std::this_thread::yield();
    // Step the clock until the wait gives up; it must never end early.
    testclock::StepUntil([&] { return result.load() != 0xDEADu; }, 1, [&] {
        // Only this thread moves the clock, so a result seen while fewer than 500 ticks have
        // passed means that the wait ended early.
        if (GetTickCount() - before.load() < 500) {
            EXPECT_EQ(result.load(), 0xDEADu) << "ended early";
        }
    });
    waiter.join();
    EXPECT_EQ(result.load(), WAIT_TIMEOUT);
    EXPECT_GE(GetTickCount() - before.load(), 500u);
    CloseHandle(event);
}

TEST_F(ManualClock, SetEventWakesAWaiterBeforeItsTimeOut)
{
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::atomic<DWORD> result{0xDEAD};
    std::thread waiter([&] { result = WaitForSingleObject(event, 10000); });
    // It does not matter whether the waiter is already waiting: an auto-reset event stays set
    // until a wait takes it. The clock stands still, so the time-out cannot end the wait.
    SetEvent(event);
    waiter.join();
    EXPECT_EQ(result.load(), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);  // consumed
    CloseHandle(event);
}

TEST_F(ManualClock, AWaitBegunUnderTheManualClockEndsAfterTheSwitchBack)
{
    // As when a test's teardown goes back to the real clock while a thread
    // it started still waits with a time-out.
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::atomic<bool> started{false};
    std::atomic<DWORD> result{0xDEAD};
    // A thread with a handle can be waited for with a limit, so a waiter that never wakes fails
    // the test instead of hanging it.
    HANDLE waiter = platform::StartThread(
        [&] {
            started = true;
            result = WaitForSingleObject(event, 500);
        },
        nullptr);
    while (!started)
        std::this_thread::yield();
    platform::UseSystemClock();
    // The 500 ms now pass in real time; ten seconds is only the limit for a failure.
    EXPECT_EQ(WaitForSingleObject(waiter, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(result.load(), WAIT_TIMEOUT);
    SetEvent(event);  // frees a waiter that missed the switch
    // The thread uses this test's variables and its event, so it must have ended before they go.
    WaitForSingleObject(waiter, INFINITE);
    CloseHandle(waiter);
    CloseHandle(event);
}

TEST(WaitForMultiple, AnyReturnsTheLowestSignalledAndConsumesOnlyIt)
{
    // The first event is not set and the other two are, all with auto-reset. Each wait takes one
    // of them, index 1 and then index 2, and the third finds nothing left.
    HANDLE events[3] = {CreateEvent(nullptr, FALSE, FALSE, nullptr), CreateEvent(nullptr, FALSE, TRUE, nullptr),
                        CreateEvent(nullptr, FALSE, TRUE, nullptr)};
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);
    for (HANDLE e : events)
        CloseHandle(e);
}

TEST(WaitForMultiple, AllWaitsForEveryOneAndConsumesNothingUntilThen)
{
    // The first event is auto-reset and set, the second manual-reset and not set, so a wait for
    // both cannot succeed yet.
    HANDLE events[2] = {CreateEvent(nullptr, FALSE, TRUE, nullptr), CreateEvent(nullptr, TRUE, FALSE, nullptr)};
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_OBJECT_0);  // still set after the failed wait
    // The check above consumed this event, so it has to be set again.
    SetEvent(events[0]);
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), WAIT_OBJECT_0);
    // The successful wait reset the auto-reset event, while the manual one stays set.
    EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(events[1], 0), WAIT_OBJECT_0);
    for (HANDLE e : events)
        CloseHandle(e);
}

TEST(Threads, HandleIsSignalledWhenTheBodyEndsAndIdsAreDistinct)
{
    // Holds the thread's body back, so that its handle can be seen unsignalled first.
    HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    DWORD seenId = 0;
    DWORD id = 0;
    HANDLE thread = platform::StartThread(
        [&] {
            WaitForSingleObject(go, INFINITE);
            seenId = GetCurrentThreadId();
        },
        &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    // seenId needs no lock: the thread wrote it before it ended, and the wait for its handle has
    // returned.
    EXPECT_EQ(seenId, id);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_EQ(GetCurrentThreadId(), GetCurrentThreadId());
    CloseHandle(thread);
    CloseHandle(go);
}

// Polls without waiting and reads nothing from the descriptor, so asking does not lower the
// signal.
bool Raised(const platform::WakeSignal& wake)
{
    pollfd p{wake.descriptor(), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

// A raise that comes from another thread: bounded by real time, not a delay.
bool RaisedWithin(const platform::WakeSignal& wake, int milliseconds)
{
    pollfd p{wake.descriptor(), POLLIN, 0};
    return ::poll(&p, 1, milliseconds) == 1;
}

// A wait that also sleeps on other sources of its thread learns of a signal
// through the thread's one wake signal, at the moment it happens.
TEST(WakeSignal, WhatTheThreadWatchesRaisesItsSignal)
{
    // make creates the object to watch, and fire causes what should raise the signal. The argument
    // of fire is ignored where something else is the cause.
    struct Case {
        const char* name;
        std::function<HANDLE()> make;
        std::function<void(HANDLE)> fire;
    };
    // Manual reset, so the thread ends even if it begins to wait only after the event was set.
    HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    const Case cases[] = {
        {"an event set", [] { return CreateEvent(nullptr, FALSE, FALSE, nullptr); }, [](HANDLE h) { SetEvent(h); }},
        {"a thread ended", [go] { return platform::StartThread([go] { WaitForSingleObject(go, INFINITE); }, nullptr); },
         [go](HANDLE) { SetEvent(go); }},
        {"the manual clock moved", [] { return CreateEvent(nullptr, FALSE, FALSE, nullptr); },
         [](HANDLE) { platform::AdvanceManualClock(1); }},
    };
    // The third case moves the clock, which needs the manual one.
    platform::UseManualClock(0);
    auto wake = platform::CurrentWakeSignal();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE object = c.make();
        // The signal is the same for all cases, so a raise left from the one before must not count
        // for this one.
        wake->Clear();
        platform::ObjectWakeWatch watch(1, &object);
        ASSERT_TRUE(watch.valid());
        EXPECT_FALSE(Raised(*wake));
        c.fire(object);
        // The end of a thread is signalled from that thread and may come a little later, hence the
        // limit instead of an immediate check.
        EXPECT_TRUE(RaisedWithin(*wake, 10000));
        CloseHandle(object);
    }
    CloseHandle(go);
    platform::UseSystemClock();
    // The thread keeps its signal after the test, so it is left lowered for the next one.
    wake->Clear();
}

TEST(WakeSignal, AnObjectNoLongerWatchedRaisesNothing)
{
    auto wake = platform::CurrentWakeSignal();
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    { platform::ObjectWakeWatch watch(1, &event); }
    // The watch ended with its block. Clearing now makes sure that a raise seen below could only
    // come from the SetEvent.
    wake->Clear();
    SetEvent(event);
    EXPECT_FALSE(Raised(*wake));
    CloseHandle(event);
}

TEST(WakeSignal, AWatchOnAnUnknownHandleIsNotValid)
{
    HANDLE closed = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    CloseHandle(closed);
    platform::ObjectWakeWatch watch(1, &closed);
    EXPECT_FALSE(watch.valid());
}

// The wait sleeps on the thread's signal; a raise it took that was meant for
// something else of the thread (its message queue) is handed back.
TEST(WakeSignal, AWaitLeavesTheSignalRaisedWhenItTookARaise)
{
    auto wake = platform::CurrentWakeSignal();
    wake->Clear();
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    // The order is forced: the signal is raised, the loop runs until the wait has taken it, and
    // only then is the event set that lets the wait return.
    std::thread other([&] {
        wake->Raise();  // as a post to the waiting thread's queue does
        while (Raised(*wake))
            std::this_thread::yield();  // the wait took it
        SetEvent(event);
    });
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
    other.join();
    // The raise was not meant for the event, so it must be there again for whoever else sleeps on
    // the signal.
    EXPECT_TRUE(Raised(*wake));
    wake->Clear();
    CloseHandle(event);
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 10000; ++i) {
            EnterCriticalSection(&section);
            // The same thread enters twice; without recursion it would block itself here. Each
            // entry needs its own leave before the other thread can get in.
            EnterCriticalSection(&section);
            ++counter;
            LeaveCriticalSection(&section);
            LeaveCriticalSection(&section);
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    // The counter is a plain long, so threads that were not kept apart could lose increments and
    // end below 2 x 10000.
    EXPECT_EQ(counter, 20000);
    DeleteCriticalSection(&section);
}

TEST(Interlocked, ReturnWindowsValues)
{
    // Increment and decrement return the new value, exchange and compare-exchange the old one. The
    // last argument of the compare is the value expected: with 8 against 9 nothing is stored, with
    // 9 the 1 is.
    volatile LONG v = 5;
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 8), 9);  // no match: unchanged
    EXPECT_EQ(v, 9);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 9), 9);
    EXPECT_EQ(v, 1);
}

TEST(Interlocked, CountsFromManyThreads)
{
    volatile LONG v = 0;
    auto work = [&] {
        for (int i = 0; i < 10000; ++i)
            InterlockedIncrement(&v);
    };
    std::thread a(work), b(work), c(work);
    a.join();
    b.join();
    c.join();
    // Three threads add 10000 each without a lock, so a lost increment would show as a smaller
    // sum.
    EXPECT_EQ(v, 30000);
}

}  // namespace
