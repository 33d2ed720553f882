/*
 * Checks when SetTimer timers turn into WM_TIMER messages and how those rank against posted
 * messages. The Timers cases step a manual clock and then read the queue, so a tick depends on the
 * steps and not on the machine's speed. RunOn runs each such body on the gtest thread and on a
 * plain one; windows are created inside the body because a timer must be set by the thread that
 * owns its window. The cases on the system clock cover real elapsed time and a wait that sleeps.
 */
#include <gtest/gtest.h>
#include <time.h>
#include <vector>

#include "platform/base/clock.h"
#include "platform/core/message_queue.h"
#include "tests/platform/core/queue_test_support.h"

namespace {

using queue_test::RunOn;

// The clock starts at 1000, so a timer of 100 set first thing is due at 1100.
struct Timers : testing::TestWithParam<bool> {
    void SetUp() override { platform::UseManualClock(1000); }
    void TearDown() override { platform::UseSystemClock(); }
};
INSTANTIATE_TEST_SUITE_P(Threads, Timers, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PlainThread" : "QtThread"; });

// The window procedure captures this, so a Recorder must stay where it was built. ticks is
// declared before hwnd and therefore exists before the window can receive anything.
struct Recorder {
    std::vector<UINT_PTR> ticks;
    HWND hwnd = platform::CreateWindowHandle([this](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
        if (m == WM_TIMER)
            ticks.push_back(w);
        return 0;
    });
    ~Recorder() { DestroyWindow(hwnd); }
    size_t Step(DWORD ms)
    {
        ticks.clear();
        platform::AdvanceManualClock(ms);
        platform::PumpMessages();
        return ticks.size();
    }
};

TEST_P(Timers, FireOnlyWhenTheClockMovesAndCoalesce)
{
    RunOn(GetParam(), [] {
        Recorder r;
        ASSERT_EQ(SetTimer(r.hwnd, 7, 100, nullptr), 7u);
        EXPECT_EQ(r.Step(99), 0u);
        EXPECT_EQ(r.Step(1), 1u);
        EXPECT_EQ(r.ticks, std::vector<UINT_PTR>{7});
        EXPECT_EQ(r.Step(350), 1u);  // three periods missed: one message
        // The clock goes from 1450 to 1500 here. A period counted anew from the late tick would
        // end at 1550 and give 0.
        EXPECT_EQ(r.Step(50), 1u);   // the period keeps its phase (due at 500)
        ASSERT_TRUE(KillTimer(r.hwnd, 7));
        EXPECT_EQ(r.Step(1000), 0u);
        EXPECT_FALSE(KillTimer(r.hwnd, 7));
    });
}

TEST_P(Timers, SettingAgainRestartsTheTimer)
{
    RunOn(GetParam(), [] {
        Recorder r;
        SetTimer(r.hwnd, 1, 100, nullptr);
        EXPECT_EQ(r.Step(60), 0u);
        SetTimer(r.hwnd, 1, 100, nullptr);  // replaces, no second timer
        // The clock reads 1120, past the first due time of 1100, but the second SetTimer moved it
        // to 1060 + 100 = 1160, which the next step reaches.
        EXPECT_EQ(r.Step(60), 0u);
        EXPECT_EQ(r.Step(40), 1u);
        SetTimer(r.hwnd, 1, 300, nullptr);
        // Set at 1160 with 300, the timer is due at 1460 and still silent at 1360.
        EXPECT_EQ(r.Step(200), 0u);
        EXPECT_EQ(r.Step(100), 1u);
    });
}

TEST_P(Timers, ComeAfterPostedMessagesAndNeverPileUp)
{
    RunOn(GetParam(), [] {
        Recorder r;
        SetTimer(r.hwnd, 1, 10, nullptr);
        SetTimer(r.hwnd, 2, 10, nullptr);
        PostMessage(r.hwnd, WM_USER, 0, 0);
        platform::AdvanceManualClock(100);
        MSG msg;
        ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, WM_USER);
        std::vector<UINT_PTR> ids;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            EXPECT_EQ(msg.message, WM_TIMER);
            ids.push_back(msg.wParam);
            // Ends the loop if reading a tick made the timer due again without the clock moving.
            ASSERT_LT(ids.size(), 5u);
        }
        EXPECT_EQ(ids, (std::vector<UINT_PTR>{1, 2}));  // one pending per timer
    });
}

TEST_P(Timers, AMessagePostedWhilePumpingStillComesBeforeADueTimer)
{
    RunOn(GetParam(), [] {
        std::vector<UINT> seen;
        HWND hwnd = platform::CreateWindowHandle([&](HWND h, UINT m, WPARAM w, LPARAM) -> LRESULT {
            seen.push_back(m);
            if (m == WM_USER && w == 1)
                PostMessage(h, WM_USER, 2, 0);
            return 0;
        });
        SetTimer(hwnd, 1, 100, nullptr);
        PostMessage(hwnd, WM_USER, 1, 0);
        platform::AdvanceManualClock(100);
        platform::PumpMessages();
        platform::PumpMessages();
        EXPECT_EQ(seen, (std::vector<UINT>{WM_USER, WM_USER, WM_TIMER}));
        DestroyWindow(hwnd);
    });
}

TEST_P(Timers, AHandlerMayResetOrKillItsOwnTimer)
{
    RunOn(GetParam(), [] {
        std::vector<DWORD> firedAt;
        HWND hwnd = platform::CreateWindowHandle([&](HWND h, UINT m, WPARAM w, LPARAM) -> LRESULT {
            if (m != WM_TIMER)
                return 0;
            firedAt.push_back(GetTickCount());
            // The first tick at 1100 sets the next for 1100 + 300 = 1400; the second kills the
            // timer, so the steps on to 2000 add nothing.
            if (firedAt.size() == 1)
                SetTimer(h, w, 300, nullptr);  // a new period from now
            else
                KillTimer(h, w);
            return 0;
        });
        SetTimer(hwnd, 4, 100, nullptr);
        for (int step = 0; step < 10; ++step) {
            platform::AdvanceManualClock(100);
            platform::PumpMessages();
        }
        EXPECT_EQ(firedAt, (std::vector<DWORD>{1100, 1400}));
        DestroyWindow(hwnd);
    });
}

TEST_P(Timers, ThreadTimersGetFreshIds)
{
    RunOn(GetParam(), [] {
        UINT_PTR a = SetTimer(nullptr, 0, 50, nullptr);
        UINT_PTR b = SetTimer(nullptr, 0, 50, nullptr);
        EXPECT_NE(a, 0u);
        EXPECT_NE(a, b);
        // Moves a's due time from 1050 to 1080, so the step to 1050 leaves b alone due.
        EXPECT_EQ(SetTimer(nullptr, a, 80, nullptr), a);  // an existing id is re-set
        platform::AdvanceManualClock(50);
        MSG msg;
        ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.hwnd, nullptr);
        EXPECT_EQ(msg.wParam, b);
        // Thread timers have no window to go with, and on the gtest thread they would outlive the
        // test.
        KillTimer(nullptr, a);
        KillTimer(nullptr, b);
    });
}

TEST_P(Timers, WakeABlockedGetMessage)
{
    // The clock is stepped from another thread while this one waits.
    RunOn(GetParam(), [] {
        HWND hwnd = platform::CreateWindowHandle([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
        SetTimer(hwnd, 5, 200, nullptr);
        // The step may come before or during the wait: GetMessage must find the timer already due
        // or be woken by the clock.
        HANDLE stepper = platform::StartThread([] { platform::AdvanceManualClock(200); }, nullptr);
        MSG msg;
        ASSERT_GT(GetMessage(&msg, nullptr, 0, 0), 0);
        EXPECT_EQ(msg.message, WM_TIMER);
        EXPECT_EQ(msg.wParam, 5u);
        WaitForSingleObject(stepper, INFINITE);
        CloseHandle(stepper);
        DestroyWindow(hwnd);
    });
}

TEST(RealClockTimers, FireInRealTime)
{
    HWND hwnd = platform::CreateWindowHandle([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    SetTimer(hwnd, 3, 20, nullptr);
    DWORD start = GetTickCount();
    MSG msg;
    ASSERT_GT(GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_TIMER);
    // start is read after SetTimer and ticks are whole milliseconds, so slightly under 20 is a
    // correct result.
    EXPECT_GE(GetTickCount() - start, 19u);
    DestroyWindow(hwnd);
}

struct FilteredWaits : testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Threads, FilteredWaits, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PlainThread" : "QtThread"; });

// CPU time of the calling thread alone, so work in the poster thread is not counted: 2 s and
// 5000000 ns give 2005.0.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

TEST_P(FilteredWaits, ATimerTheFilterExcludesDoesNotKeepTheWaitSpinning)
{
    // Real time: what is measured is that the waiting thread sleeps.
    RunOn(GetParam(), [] {
        auto proc = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
        HWND mine = platform::CreateWindowHandle(proc);
        HWND other = platform::CreateWindowHandle(proc);
        // Falls due during each wait, but neither filter lets it through: the first takes only
        // messages for mine, the second only WM_USER.
        SetTimer(other, 1, 10, nullptr);
        struct Filter {
            HWND hwnd;
            UINT min, max;
        };
        for (Filter f : {Filter{mine, 0, 0}, Filter{nullptr, WM_USER, WM_USER}}) {
            HANDLE poster = platform::StartThread(
                [mine] {
                    Sleep(150);
                    PostMessage(mine, WM_USER, 0, 0);
                },
                nullptr);
            const double before = ThreadCpuMs();
            MSG msg;
            ASSERT_GT(GetMessage(&msg, f.hwnd, f.min, f.max), 0);
            EXPECT_EQ(msg.message, WM_USER);
            // The wait lasts about 150 ms. A loop that kept waking for the excluded timer would
            // burn much of that as CPU time, a sleeping one hardly any.
            EXPECT_LT(ThreadCpuMs() - before, 50.0) << "filter " << f.hwnd << " " << f.min;
            WaitForSingleObject(poster, INFINITE);
            CloseHandle(poster);
        }
        DestroyWindow(mine);
        DestroyWindow(other);
    });
}

TEST(TimerOwnership, AnotherThreadsWindowTakesNoTimer)
{
    // The constructor returns only once the window exists, so the 0 below comes from the foreign
    // owner thread.
    queue_test::LoopThread owner([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    EXPECT_EQ(SetTimer(owner.hwnd(), 1, 100, nullptr), 0u);
}

}  // namespace
