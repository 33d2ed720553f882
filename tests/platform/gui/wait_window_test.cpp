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
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(WaitWindow, OnlyTheStatusWindowIsKeptAliveDuringAWait)
{
    platform::UseManualClock(0);
    Counting status, bar, other;
    ASSERT_TRUE(status.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 60), nullptr, 0));
    ASSERT_TRUE(bar.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(5, 40, 195, 50), &status, 1008));
    ASSERT_TRUE(other.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 100, 50, 150), nullptr, 0));
    status.UpdateWindow(), bar.UpdateWindow(), other.UpdateWindow();
    status.paints = bar.paints = other.paints = 0;
    bar.SetTimer(1, 200);     // the animated wait bar
    other.SetTimer(1, 100);   // the program's own timer
    other.PostMessage(WM_APP + 1);
    status.Invalidate();      // a new status text
    platform::SetWaitStatusWindow(&status);

    HANDLE reply = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::atomic<bool> stop{false};
    HANDLE server = platform::StartThread(
        [&] {
            for (int k = 0; k < 100 && !stop; ++k) {
                platform::AdvanceManualClock(10);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            SetEvent(reply);
        },
        nullptr);
    DWORD r = platform::WaitRepaintingStatus(1, &reply, 30000);
    stop = true;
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
    EXPECT_EQ(other.timers, 1);  // timers coalesce
    platform::SetWaitStatusWindow(nullptr);
    platform::UseSystemClock();
}

TEST(WaitWindow, AWaitTimesOutOnTheManualClock)
{
    platform::UseManualClock(0);
    HANDLE never = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> stop{false};
    HANDLE clock = platform::StartThread(
        [&] {
            while (!stop) {
                platform::AdvanceManualClock(25);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        },
        nullptr);
    EXPECT_EQ(platform::WaitRepaintingStatus(1, &never, 300), WAIT_TIMEOUT);
    EXPECT_GE(GetTickCount(), 300u);
    stop = true;
    WaitForSingleObject(clock, INFINITE);
    CloseHandle(clock);
    CloseHandle(never);
    platform::UseSystemClock();
}

}  // namespace
