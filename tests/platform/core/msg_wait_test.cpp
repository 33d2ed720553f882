/*
 * Covers waits that sleep on objects and on the message queue together, and the wake signal behind
 * them. With one event passed in, the wait answers WAIT_OBJECT_0 for the event, WAIT_OBJECT_0 + 1
 * for input, and WAIT_TIMEOUT when the clock passes the limit. Other threads supply the posts and
 * set the events, and the tests fix the order of these steps, since a leftover message or raise
 * could end a later wait too early.
 */
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "platform/base/clock.h"
#include "platform/core/message_queue.h"
#include "tests/platform/core/queue_test_support.h"
#include "tests/support/clock_steps.h"

namespace {

using queue_test::RunOn;

struct MsgWait : testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Threads, MsgWait, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PlainThread" : "QtThread"; });

TEST_P(MsgWait, ReportsTheObjectOrTheInputThatCameFirst)
{
    RunOn(GetParam(), [] {
        // Auto-reset: the wait that reports the event also clears it, so it cannot end the last
        // wait, which has to report the pipe.
        HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        // Posting to a thread that has no queue fails, and the endless wait below would then have
        // nothing to end it.
        platform::EnsureMessageQueue();
        const DWORD me = GetCurrentThreadId();
        HANDLE poster = platform::StartThread([me] { PostThreadMessage(me, WM_USER, 0, 0); }, nullptr);
        EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
        WaitForSingleObject(poster, INFINITE);
        CloseHandle(poster);
        MSG msg;
        // Taking the message out also matters for the next wait, which could otherwise report this
        // leftover instead of the event.
        ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));  // the input is still there to take

        HANDLE setter = platform::StartThread([event] { SetEvent(event); }, nullptr);
        EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
        WaitForSingleObject(setter, INFINITE);
        CloseHandle(setter);

        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
        int id = platform::WatchDescriptor(fds[0], POLLIN, [](short) {});
        // A watched descriptor that turns readable counts as input, with the same result as a
        // posted message.
        ASSERT_EQ(::write(fds[1], "x", 1), 1);
        EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 1000, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
        platform::RemoveWatch(id);
        ::close(fds[0]);
        ::close(fds[1]);
        CloseHandle(event);
    });
}

// A timeout of 0 makes poll look without sleeping, and nothing is read, so a raised signal stays
// raised.
bool Raised(const platform::WakeSignal& wake)
{
    pollfd p{wake.descriptor(), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

// Objects and the queue share the thread's one wake signal: a post raises the
// same descriptor a set event does, so one sleep serves both.
TEST_P(MsgWait, APostRaisesTheSignalTheObjectWaitsSleepOn)
{
    RunOn(GetParam(), [] {
        platform::EnsureMessageQueue();
        auto wake = platform::CurrentWakeSignal();
        MSG msg;
        // Emptying the queue and clearing the signal first means that a raise seen later comes
        // from the post below.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        wake->Clear();
        const DWORD me = GetCurrentThreadId();
        HANDLE poster = platform::StartThread([me] { PostThreadMessage(me, WM_USER, 0, 0); }, nullptr);
        WaitForSingleObject(poster, INFINITE);
        CloseHandle(poster);
        EXPECT_TRUE(Raised(*wake));
        EXPECT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    });
}

// A post that arrives while the main thread sleeps in a plain object wait is
// still dispatched by the Qt loop that runs the thread afterwards.
TEST(MsgWaitQt, APostTakenByAnObjectWaitStillReachesTheQtLoop)
{
    QEventLoop loop;
    int posted = 0;
    HWND hwnd = platform::CreateWindowHandle([&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == WM_USER) {
            ++posted;
            loop.quit();
        }
        return 0;
    });
    while (platform::PumpMessages() > 0) {
    }
    auto wake = platform::CurrentWakeSignal();
    wake->Clear();
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE other = platform::StartThread(
        [&] {
            PostMessage(hwnd, WM_USER, 0, 0);
            // Forces the order: the post raises the signal, the main thread's wait consumes that
            // raise and sleeps on, and only then is the event set. The Qt loop thus starts with a
            // message queued whose own raise is already spent.
            while (Raised(*wake))
                std::this_thread::yield();  // the wait below took the raise
            SetEvent(event);
        },
        nullptr);
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
    WaitForSingleObject(other, INFINITE);
    CloseHandle(other);
    QTimer::singleShot(10000, &loop, [&] { loop.exit(1); });  // a safety net only
    // quit() from the procedure gives 0, while the safety timer gives 1.
    EXPECT_EQ(loop.exec(), 0);
    EXPECT_EQ(posted, 1);
    CloseHandle(event);
    DestroyWindow(hwnd);
}

TEST(MsgWaitClock, TimesOutOnlyWhenTheManualClockPassesIt)
{
    platform::UseManualClock(100);
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::atomic<DWORD> result{0xDEAD};
    std::atomic<DWORD> before{0};
    std::atomic<bool> started{false};
    HANDLE waiter = platform::StartThread(
        [&] {
            before = GetTickCount();
            started = true;
            result = MsgWaitForMultipleObjects(1, &event, FALSE, 300, QS_ALLINPUT);
        },
        nullptr);
    while (!started)
        std::this_thread::yield();
    // 0xDEAD marks a wait that has not returned. If before is 100, the wait must still be pending
    // at tick 399 and may time out from 400 on.
    testclock::StepUntil([&] { return result.load() != 0xDEADu; }, 10, [&] {
        if (GetTickCount() - before < 300) {
            EXPECT_EQ(result.load(), 0xDEADu);
        }
    });
    WaitForSingleObject(waiter, INFINITE);
    EXPECT_EQ(result.load(), WAIT_TIMEOUT);
    CloseHandle(waiter);
    CloseHandle(event);
    // Comes after the waiter has ended, so no wait is still measuring against the clock being
    // replaced.
    platform::UseSystemClock();
}

}  // namespace
