// While the user-interface thread waits for a reply, the status window keeps
// painting and its own timers run; nothing else of the program is handled.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/base/clock.h"
#include "platform/base/sync.h"
#include "platform/gui/controls.h"
#include "platform/gui/wait_window.h"

namespace {

// Counts paints, timer ticks and one private message separately, since a wait could let any of
// these kinds through by itself.
class Counting : public CWnd {
public:
    int paints = 0, timers = 0, posted = 0;
    void OnPaint() override
    {
        CPaintDC dc(this);
        ++paints;
    }
    void OnTimer(UINT_PTR) override { ++timers; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP + 1)
            ++posted;
        // Counted or not, each message goes on to the base class, which calls OnPaint and OnTimer.
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(WaitWindow, OnlyTheStatusWindowIsKeptAliveDuringAWait)
{
    // From here on time moves only when the helper thread advances it, so the timers below do not
    // depend on the speed of the machine.
    platform::UseManualClock(0);
    Counting status, bar, other;
    ASSERT_TRUE(status.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 60), nullptr, 0));
    ASSERT_TRUE(bar.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(5, 40, 195, 50), &status, 1008));
    ASSERT_TRUE(other.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 100, 50, 150), nullptr, 0));
    // The first paints are done now, so that the counters start from a settled state.
    status.UpdateWindow(), bar.UpdateWindow(), other.UpdateWindow();
    status.paints = bar.paints = other.paints = 0;
    bar.SetTimer(1, 200);     // the animated wait bar
    other.SetTimer(1, 100);   // the program's own timer
    other.PostMessage(WM_APP + 1);
    status.Invalidate();      // a new status text
    // The bar is a child of this window, so its timer is expected to run during the wait as well.
    platform::SetWaitStatusWindow(&status);

    HANDLE reply = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::atomic<bool> stop{false};
    HANDLE server = platform::StartThread(
        [&] {
            // A hundred steps of 10 ms make 1000 ms on the manual clock. The bar's 200 ms timer
            // falls due five times in that span; the test asks for two, as ticks can merge.
            for (int k = 0; k < 100 && !stop; ++k) {
                platform::AdvanceManualClock(10);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            SetEvent(reply);
        },
        nullptr);
    // The clock never gets near 30000, so the wait can end only through the reply.
    DWORD r = platform::WaitRepaintingStatus(1, &reply, 30000);
    stop = true;
    // The thread uses reply and stop by reference and must have ended before either goes away.
    WaitForSingleObject(server, INFINITE);
    CloseHandle(server);
    CloseHandle(reply);

    EXPECT_EQ(r, WAIT_OBJECT_0);
    EXPECT_GE(status.paints, 1);
    EXPECT_GE(bar.timers, 2);
    EXPECT_EQ(other.timers, 0);
    EXPECT_EQ(other.posted, 0);
    platform::PumpMessages();  // afterwards everything queued runs, in order
    EXPECT_EQ(other.posted, 1);
    // Ten periods of 100 ms went by during the wait, yet only one tick is delivered.
    EXPECT_EQ(other.timers, 1);  // timers coalesce
    // The window is a local object, so the registration has to be dropped before it goes out of
    // scope.
    platform::SetWaitStatusWindow(nullptr);
    platform::UseSystemClock();
}

// What another thread sends reaches the status window during the wait (the
// answer that ends it); what it sends to any other window waits, as it would
// for a thread that is blocked.
TEST(WaitWindow, MessagesSentFromOtherThreadsReachOnlyTheStatusWindow)
{
    struct Receiver : CWnd {
        // Points to the test's own flag. A plain bool is enough, because a window's messages are
        // handled on the thread that owns it, the one that sets the flag.
        const bool* waiting = nullptr;
        int handled = 0, handledDuringWait = 0;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message != WM_APP + 2)
                return CWnd::WindowProc(message, wParam, lParam);
            ++handled;
            handledDuringWait += *waiting ? 1 : 0;
            // Any value but 0 would do: the results start at 0, and the clock loop takes 0 to mean
            // that no answer has come yet.
            return 7;
        }
    };
    platform::UseManualClock(0);
    bool waiting = false;
    Receiver status, other;
    status.waiting = other.waiting = &waiting;
    ASSERT_TRUE(status.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 60), nullptr, 0));
    ASSERT_TRUE(other.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 100, 50, 150), nullptr, 0));
    platform::SetWaitStatusWindow(&status);

    HANDLE reply = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HWND statusHandle = status.m_hWnd, otherHandle = other.m_hWnd;
    std::atomic<LRESULT> statusResult{0}, otherResult{0};
    // Kept outside the server thread, because this sender is released only after the wait and is
    // joined at the end of the test.
    HANDLE toOther = nullptr;
    HANDLE server = platform::StartThread(
        [&] {
            // SendMessage blocks until it is answered, so each send has its own thread. Sent from
            // the server thread itself, the message to the other window would block it and the
            // reply would never be set.
            toOther = platform::StartThread(
                [&] { otherResult = ::SendMessage(otherHandle, WM_APP + 2, 0, 0); }, nullptr);
            HANDLE toStatus = platform::StartThread(
                [&] { statusResult = ::SendMessage(statusHandle, WM_APP + 2, 0, 0); }, nullptr);
            // The clock moves until the status window has answered.
            for (int k = 0; k < 20 || (statusResult == 0 && k < 5000); ++k) {
                // At least 20 steps run even if the answer comes at once, which leaves time for a
                // message to the other window to slip through wrongly.
                platform::AdvanceManualClock(60);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            WaitForSingleObject(toStatus, INFINITE);
            CloseHandle(toStatus);
            // The reply is set only after the status window has answered, so that answer must come
            // from inside the wait.
            SetEvent(reply);
        },
        nullptr);
    waiting = true;
    DWORD r = platform::WaitRepaintingStatus(1, &reply, INFINITE);
    waiting = false;
    // Once this thread has ended, toOther is set and can be read here.
    WaitForSingleObject(server, INFINITE);
    EXPECT_EQ(r, WAIT_OBJECT_0);
    EXPECT_EQ(statusResult, 7);
    EXPECT_EQ(status.handledDuringWait, 1);
    EXPECT_EQ(other.handledDuringWait, 0);

    // Once the wait is over the held message is handled and its sender freed.
    while (WaitForSingleObject(toOther, 0) == WAIT_TIMEOUT)
        platform::PumpMessages();
    EXPECT_EQ(other.handled, 1);
    EXPECT_EQ(otherResult, 7);
    CloseHandle(toOther);
    CloseHandle(server);
    CloseHandle(reply);
    platform::SetWaitStatusWindow(nullptr);
    platform::UseSystemClock();
}

TEST(WaitWindow, AWaitTimesOutOnTheManualClock)
{
    platform::UseManualClock(0);
    // Nothing ever sets this event, so only the timeout can end the wait.
    HANDLE never = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> stop{false};
    // The waiting thread cannot move the clock itself. At 25 ms a step, 300 ms take twelve steps.
    HANDLE clock = platform::StartThread(
        [&] {
            while (!stop) {
                platform::AdvanceManualClock(25);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        },
        nullptr);
    EXPECT_EQ(platform::WaitRepaintingStatus(1, &never, 300), WAIT_TIMEOUT);
    // GetTickCount reads the manual clock, which started at 0.
    EXPECT_GE(GetTickCount(), 300u);
    // The clock thread loops until it sees this flag, so it must be set before the join.
    stop = true;
    WaitForSingleObject(clock, INFINITE);
    CloseHandle(clock);
    CloseHandle(never);
    platform::UseSystemClock();
}

}  // namespace
