/*
 * Exercises windows, queues and sends on one thread and between threads. A window is a procedure
 * given to CreateWindowHandle: posted messages reach it when its thread pumps or dispatches, while
 * SendMessage runs it on the owner thread and brings back its result. Where an owner must keep
 * answering, the tests use LoopThread; where it must stay busy or end at a chosen moment, they use
 * StartThread and hold the thread on events. Variables written by a second thread are read after a
 * wait, a send or an atomic has ordered the two.
 */
#include "platform/core/message_queue.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "platform/base/clock.h"
#include "tests/platform/core/queue_test_support.h"
#include "tests/support/clock_steps.h"

namespace {

using queue_test::LoopThread;
using queue_test::RunOn;

struct OnEitherThread : testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Threads, OnEitherThread, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PlainThread" : "QtThread"; });

TEST_P(OnEitherThread, PostedMessagesArriveInOrderThreadMessagesToo)
{
    RunOn(GetParam(), [] {
        std::vector<WPARAM> seen;
        HWND hwnd = platform::CreateWindowHandle([&](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
            if (m == WM_USER)
                seen.push_back(w);
            return 0;
        });
        for (WPARAM i = 1; i <= 5; ++i)
            ASSERT_TRUE(PostMessage(hwnd, WM_USER, i, 0));
        ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_APP, 7, 0));
        MSG msg;
        ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
        EXPECT_EQ(msg.wParam, 1u);  // not removed
        // Five window messages and one thread message make 6. The thread message has no window, so
        // it is counted here but never reaches the procedure.
        EXPECT_EQ(platform::PumpMessages(), 6);
        EXPECT_EQ(seen, (std::vector<WPARAM>{1, 2, 3, 4, 5}));
        EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
        DestroyWindow(hwnd);
    });
}

TEST_P(OnEitherThread, FiltersPickByWindowAndRange)
{
    RunOn(GetParam(), [] {
        auto proc = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
        HWND a = platform::CreateWindowHandle(proc);
        HWND b = platform::CreateWindowHandle(proc);
        PostMessage(a, WM_USER, 1, 0);
        PostMessage(b, WM_USER + 5, 2, 0);
        PostMessage(b, WM_USER, 3, 0);
        MSG msg;
        // The queue holds 1 for a, then 2 and 3 for b. Filtering on b skips 1 and takes 2, the
        // older of its two; the range WM_USER to WM_USER then takes 1 ahead of 3; the last call,
        // with no filter, takes 3.
        ASSERT_TRUE(PeekMessage(&msg, b, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.wParam, 2u);
        ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
        EXPECT_EQ(msg.wParam, 1u);
        ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
        EXPECT_EQ(msg.wParam, 3u);
        HWND gone = platform::CreateWindowHandle(proc);
        DestroyWindow(gone);
        // The error result is -1, not 0, so a loop that tests only for nonzero would carry on
        // after it; the loop in the next test compares with > 0 for that reason.
        EXPECT_EQ(GetMessage(&msg, gone, 0, 0), -1);
        DestroyWindow(a);
        DestroyWindow(b);
    });
}

TEST_P(OnEitherThread, QuitEndsGetMessageAfterThePostedMessages)
{
    RunOn(GetParam(), [] {
        int handled = 0;
        HWND hwnd = platform::CreateWindowHandle([&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
            // Quit is requested while the second WM_USER is still queued. The count lets only the
            // first one ask for it.
            if (m == WM_USER && ++handled == 1)
                PostQuitMessage(3);
            return 0;
        });
        PostMessage(hwnd, WM_USER, 0, 0);
        PostMessage(hwnd, WM_USER, 0, 0);
        MSG msg;
        int loops = 0;
        // WM_QUIT waits until the queue is empty: both WM_USER messages are dispatched first, then
        // GetMessage returns 0 with the exit code 3 in wParam. The limit of 10 bounds the loop
        // should messages keep coming.
        while (GetMessage(&msg, nullptr, 0, 0) > 0 && ++loops < 10)
            DispatchMessage(&msg);
        EXPECT_EQ(handled, 2);
        EXPECT_EQ(msg.message, WM_QUIT);
        EXPECT_EQ(msg.wParam, 3u);
        DestroyWindow(hwnd);
    });
}

TEST(Windows, DestroyedWindowIsGoneForGood)
{
    std::vector<UINT> seen;
    HWND hwnd = platform::CreateWindowHandle([&](HWND h, UINT m, WPARAM, LPARAM) -> LRESULT {
        seen.push_back(m);
        if (m == WM_DESTROY) {
            EXPECT_TRUE(IsWindow(h));  // still valid while it is told
        }
        return 0;
    });
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(GetWindowThreadProcessId(hwnd, nullptr), GetCurrentThreadId());
    // Leaves a message and a timer pending, so that the destruction has something to discard; seen
    // must still end up with WM_DESTROY alone.
    ASSERT_TRUE(PostMessage(hwnd, WM_USER, 0, 0));
    ASSERT_TRUE(SetTimer(hwnd, 1, 10, nullptr));
    ASSERT_TRUE(DestroyWindow(hwnd));
    EXPECT_EQ(seen, std::vector<UINT>{WM_DESTROY});
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(PostMessage(hwnd, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 0);
    EXPECT_FALSE(KillTimer(hwnd, 1));  // its timers went with it
    EXPECT_EQ(GetWindowThreadProcessId(hwnd, nullptr), 0u);
    EXPECT_EQ(platform::PumpMessages(), 0);  // the queued message was dropped
    EXPECT_FALSE(DestroyWindow(hwnd));
    HWND next = platform::CreateWindowHandle([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    EXPECT_NE(next, hwnd);  // handles are not reused
    DestroyWindow(next);
}

TEST(Windows, PostsFailOnceTheDestructionBegan)
{
    // A post that succeeded hands its blocks to the receiver, so it must not
    // be dropped unseen: during WM_DESTROY the window still exists but takes
    // no more posts, and what it drains there is all it was given.
    int delivered = 0;
    // Both flags start as TRUE, so the checks at the end pass only if the posts were really tried
    // and refused.
    BOOL postedFromAnotherThread = TRUE;
    BOOL postedFromItself = TRUE;
    HWND hwnd = platform::CreateWindowHandle([&](HWND h, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == WM_USER)
            ++delivered;
        if (m == WM_DESTROY) {
            HANDLE poster = platform::StartThread(
                [&] { postedFromAnotherThread = PostMessage(h, WM_USER, 0, 0); }, nullptr);
            // Waiting here keeps the other thread's post within WM_DESTROY, and keeps h, which
            // that thread captures by reference, alive until it is done.
            WaitForSingleObject(poster, INFINITE);
            CloseHandle(poster);
            postedFromItself = PostMessage(h, WM_USER, 0, 0);
            EXPECT_TRUE(IsWindow(h));
            MSG msg;
            // The message posted before DestroyWindow is still queued. Dispatching it re-enters
            // this procedure and raises delivered to 1; the two refused posts add nothing.
            while (PeekMessage(&msg, h, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
        }
        return 0;
    });
    ASSERT_TRUE(PostMessage(hwnd, WM_USER, 0, 0));
    ASSERT_TRUE(DestroyWindow(hwnd));
    EXPECT_FALSE(postedFromAnotherThread);
    EXPECT_FALSE(postedFromItself);
    EXPECT_EQ(delivered, 1);
}

TEST(Windows, OnlyTheOwnerThreadDestroysAWindow)
{
    LoopThread owner([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    // The refusal must leave the window as it was: still existing and still owned by its own
    // thread.
    EXPECT_FALSE(DestroyWindow(owner.hwnd()));
    EXPECT_TRUE(IsWindow(owner.hwnd()));
    EXPECT_EQ(GetWindowThreadProcessId(owner.hwnd(), nullptr), owner.threadId());
}

TEST(Threads, PostsFailWithoutAQueueAndAfterTheThreadEnded)
{
    HANDLE hasQueue = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE finish = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // Signals twice: first that the thread runs but has no queue, then that its window exists.
    HANDLE queueless = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HWND hwnd = nullptr;
    DWORD id = 0;
    HANDLE thread = platform::StartThread(
        [&] {
            SetEvent(queueless);
            WaitForSingleObject(hasQueue, INFINITE);
            hwnd = platform::CreateWindowHandle([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
            SetEvent(queueless);
            WaitForSingleObject(finish, INFINITE);
        },
        &id);
    WaitForSingleObject(queueless, INFINITE);
    EXPECT_FALSE(PostThreadMessage(id, WM_USER, 0, 0));  // no queue yet
    // The event is manual-reset, so without this the next wait would pass before the window
    // exists. Resetting after hasQueue is set could wipe out the thread's second signal and leave
    // that wait hanging.
    ResetEvent(queueless);
    SetEvent(hasQueue);
    WaitForSingleObject(queueless, INFINITE);
    // Creating the window gave the thread its queue, so both posts are accepted although the
    // thread never reads them.
    EXPECT_TRUE(PostThreadMessage(id, WM_USER, 0, 0));
    EXPECT_TRUE(PostMessage(hwnd, WM_USER, 0, 0));
    SetEvent(finish);
    WaitForSingleObject(thread, INFINITE);
    EXPECT_FALSE(PostThreadMessage(id, WM_USER, 0, 0));
    EXPECT_FALSE(PostMessage(hwnd, WM_USER, 0, 0));
    EXPECT_FALSE(IsWindow(hwnd));
    for (HANDLE h : {hasQueue, finish, queueless, thread})
        CloseHandle(h);
}

TEST(Send, SameThreadCallsTheProcedureDirectly)
{
    HWND hwnd = platform::CreateWindowHandle(
        [](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT { return m == WM_USER ? static_cast<LRESULT>(w) * 2 : 0; });
    // 21 * 2 = 42 comes back without any pump, so the procedure ran inside the call.
    EXPECT_EQ(SendMessage(hwnd, WM_USER, 21, 0), 42);
    DestroyWindow(hwnd);
}

TEST(Send, AcrossThreadsReturnsTheHandlersResultOnTheOwnerThread)
{
    DWORD handledOn = 0;
    LoopThread owner([&](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
        if (m != WM_USER)
            return 0;
        handledOn = GetCurrentThreadId();
        return static_cast<LRESULT>(w) + 1;
    });
    // The handler has finished when the send returns, so handledOn can be read without a lock; 41
    // + 1 gives 42.
    EXPECT_EQ(SendMessage(owner.hwnd(), WM_USER, 41, 0), 42);
    EXPECT_EQ(handledOn, owner.threadId());
    DWORD_PTR result = 0;
    // Here the return value only tells whether the send was answered; the handler's own value, 9 +
    // 1 = 10, comes through result.
    EXPECT_TRUE(SendMessageTimeout(owner.hwnd(), WM_USER, 9, 0, SMTO_NORMAL, 5000, &result));
    EXPECT_EQ(result, 10u);
}

TEST(Send, TwoThreadsSendingToEachOtherDoNotLockUp)
{
    HWND mine = platform::CreateWindowHandle(
        [](HWND, UINT m, WPARAM, LPARAM) -> LRESULT { return m == WM_USER + 1 ? 40 : 0; });
    LoopThread other([mine](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        // Sends back to the thread that is blocked sending to us.
        return m == WM_USER ? SendMessage(mine, WM_USER + 1, 0, 0) + 2 : 0;
    });
    // While this thread is blocked in the send, the other thread's handler sends WM_USER + 1 back.
    // This thread must answer that with 40 from within its own wait, and 40 + 2 gives 42. If a
    // blocked sender did not serve incoming sends, each thread would wait for the other forever.
    EXPECT_EQ(SendMessage(other.hwnd(), WM_USER, 0, 0), 42);
    DestroyWindow(mine);
}

// A message sent while the owner's GetMessage looks at its queue must still
// wake it: sends that follow each other closely, each bounded, none lost.
TEST(Send, BackToBackSendsAllReachAWaitingOwner)
{
    LoopThread owner([](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT { return m == WM_USER ? static_cast<LRESULT>(w) : 0; });
    for (WPARAM i = 1; i <= 20000; ++i) {
        DWORD_PTR result = 0;
        ASSERT_TRUE(SendMessageTimeout(owner.hwnd(), WM_USER, i, 0, SMTO_NORMAL, 5000, &result)) << "send " << i;
        // The procedure echoes wParam and i differs in every round, so neither the initial 0 nor
        // the result of an earlier send can pass for this one.
        ASSERT_EQ(result, i);
    }
}

TEST(Send, EndsWithZeroWhenTheOwnerThreadEndsFirst)
{
    HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE created = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HWND hwnd = nullptr;
    HANDLE thread = platform::StartThread(
        [&] {
            // A handled send would return 7, so the 0 expected below can only mean that it ended
            // unanswered.
            hwnd = platform::CreateWindowHandle([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 7; });
            SetEvent(created);
            WaitForSingleObject(release, INFINITE);  // never reads its queue
        },
        nullptr);
    WaitForSingleObject(created, INFINITE);
    HANDLE sender = platform::StartThread([&] { EXPECT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 0); }, nullptr);
    // The release may come before or after the sender has entered SendMessage. The result must be
    // 0 in both orders, whether the owner ends during the send or the window is already gone.
    SetEvent(release);
    EXPECT_EQ(WaitForSingleObject(sender, 10000), WAIT_OBJECT_0);
    WaitForSingleObject(thread, INFINITE);
    for (HANDLE h : {release, created, thread, sender})
        CloseHandle(h);
}

// Time starts at 5000 and moves only when a test steps it. TearDown also runs after a failed test,
// so later tests are not left on a stopped clock.
struct ManualClock : testing::Test {
    void SetUp() override { platform::UseManualClock(5000); }
    void TearDown() override { platform::UseSystemClock(); }
};

TEST_F(ManualClock, SendTimeoutEndsWhenTheClockPassesIt)
{
    HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE created = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HWND hwnd = nullptr;
    HANDLE busy = platform::StartThread(
        [&] {
            hwnd = platform::CreateWindowHandle([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 7; });
            SetEvent(created);
            WaitForSingleObject(release, INFINITE);
        },
        nullptr);
    WaitForSingleObject(created, INFINITE);
    std::atomic<int> outcome{-1};
    std::atomic<DWORD> before{0};
    std::atomic<bool> started{false};
    HANDLE sender = platform::StartThread(
        [&] {
            // Starts at 99 so that the check for 0 shows that a timed-out send clears the result.
            DWORD_PTR result = 99;
            // Read on the sending thread just before the send, so the timeout cannot fall earlier
            // than before + 5000. Setting started afterwards lets the stepping begin only once
            // this value is in place.
            before = GetTickCount();
            started = true;
            outcome = SendMessageTimeout(hwnd, WM_USER, 0, 0, SMTO_NORMAL, 5000, &result);
            EXPECT_EQ(result, 0u);
        },
        nullptr);
    while (!started)
        std::this_thread::yield();
    // With before at 5000, the send must still be running at tick 9999 and may end from 10000 on.
    // The difference is unsigned, so it would hold across a wrap of the tick count too.
    testclock::StepUntil([&] { return outcome.load() != -1; }, 10, [&] {
        if (GetTickCount() - before < 5000) {
            EXPECT_EQ(outcome.load(), -1);
        }
    });
    EXPECT_EQ(WaitForSingleObject(sender, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(outcome.load(), FALSE);
    // The owner is let go only after the sender has finished, so the timeout ends the send and not
    // the end of the owner thread.
    SetEvent(release);
    WaitForSingleObject(busy, INFINITE);
    for (HANDLE h : {release, created, busy, sender})
        CloseHandle(h);
}

}  // namespace
