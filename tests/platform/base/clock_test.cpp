/*
 * Checks the tick count, the local time, the listeners and the time left until a tick. The fixture
 * puts the process on a manual clock that moves only when a test advances it, and goes back to the
 * system clock afterwards so that the next test is not affected. The last test runs on the system
 * clock and really sleeps.
 */
#include "platform/base/clock.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct ManualClock : testing::Test {
    // Starts 256 ticks before the 32-bit count wraps.
    void SetUp() override { platform::UseManualClock(0xFFFFFF00u); }
    void TearDown() override { platform::UseSystemClock(); }
};

TEST_F(ManualClock, TickWrapsAndDifferencesStayUnsigned)
{
    DWORD start = GetTickCount();
    platform::AdvanceManualClock(0x200);
    DWORD now = GetTickCount();
    // 0xFFFFFF00 + 0x200 wraps to 0x100, yet the unsigned difference is still 0x200.
    EXPECT_EQ(now, 0x100u);
    EXPECT_EQ(now - start, 0x200u);
}

TEST_F(ManualClock, LocalTimeFollowsTheTickAcrossMidnight)
{
    // The third field is the day of the week and the fourth the day. 23:59:59.500 plus 600 ms is
    // 00:00:00.100 on the 6th.
    SYSTEMTIME wall{2014, 3, 0, 5, 23, 59, 59, 500};
    platform::SetManualLocalTime(wall);
    platform::AdvanceManualClock(600);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    EXPECT_EQ(now.wDay, 6);
    EXPECT_EQ(now.wHour, 0);
    EXPECT_EQ(now.wSecond, 0);
    EXPECT_EQ(now.wMilliseconds, 100);
}

TEST_F(ManualClock, ListenersHearEveryAdvance)
{
    int calls = 0;
    int id = platform::AddClockListener([&] { ++calls; });
    platform::AdvanceManualClock(1);
    platform::AdvanceManualClock(1);
    platform::RemoveClockListener(id);
    platform::AdvanceManualClock(1);
    EXPECT_EQ(calls, 2);
}

TEST_F(ManualClock, NoTickIsEverAhead)
{
    // Real waiting does not move the manual clock, so even a tick 50 ahead leaves no time to wait.
    EXPECT_EQ(platform::UntilTickCount(GetTickCount() + 50), std::chrono::nanoseconds::zero());
}

// A waiter for a tick must not wait whole milliseconds from a reading that
// is already partway through its own: it would wake up to one past the turn.
TEST(SystemClock, TimeUntilATickLeavesOutThePassedFractionOfTheCurrentOne)
{
    using std::chrono::milliseconds;
    const DWORD now = GetTickCount();
    EXPECT_EQ(platform::UntilTickCount(now), std::chrono::nanoseconds::zero());
    EXPECT_EQ(platform::UntilTickCount(now - 5), std::chrono::nanoseconds::zero());
    const auto next = platform::UntilTickCount(now + 1);
    EXPECT_LE(next, milliseconds(1));
    const DWORD target = GetTickCount() + 5;
    const auto left = platform::UntilTickCount(target);
    EXPECT_LT(left, milliseconds(5));
    EXPECT_GT(left, milliseconds(3));
    std::this_thread::sleep_for(left);
    // Compared as a signed difference, which holds even if the count wraps during the sleep.
    EXPECT_GE(static_cast<std::int32_t>(GetTickCount() - target), 0);
}

}  // namespace
