#include "platform/base/clock.h"

#include <gtest/gtest.h>

namespace {

struct ManualClock : testing::Test {
    void SetUp() override { platform::UseManualClock(0xFFFFFF00u); }
    void TearDown() override { platform::UseSystemClock(); }
};

TEST_F(ManualClock, TickWrapsAndDifferencesStayUnsigned)
{
    DWORD start = GetTickCount();
    platform::AdvanceManualClock(0x200);
    DWORD now = GetTickCount();
    EXPECT_EQ(now, 0x100u);
    EXPECT_EQ(now - start, 0x200u);
}

TEST_F(ManualClock, LocalTimeFollowsTheTickAcrossMidnight)
{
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

}  // namespace
