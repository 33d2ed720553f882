/*
 * Checks callbacks tied to pipe descriptors: once a watch is registered, its callback runs on the
 * watching thread while that thread pumps or sits in GetMessage. Each case runs twice through
 * RunOn, once per parameter value. The cases share no state. Each builds its own pipes and removes
 * its watches before Pipe's destructor closes the watched end.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include "platform/core/message_queue.h"
#include "tests/platform/core/queue_test_support.h"

namespace {

using queue_test::RunOn;

struct Watches : testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Threads, Watches, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PlainThread" : "QtThread"; });

// Both ends are non-blocking, so a callback can read until the pipe is empty and get -1 instead of
// hanging its thread. A test that closes the write end itself must set fds[1] to -1, or the
// destructor would close that number a second time.
struct Pipe {
    int fds[2];
    Pipe() { EXPECT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0); }
    ~Pipe()
    {
        ::close(fds[0]);
        if (fds[1] >= 0)
            ::close(fds[1]);
    }
};

TEST_P(Watches, ReadablePipeIsReportedWhileItHoldsData)
{
    RunOn(GetParam(), [] {
        Pipe p;
        int calls = 0;
        short last = 0;
        int id = platform::WatchDescriptor(p.fds[0], POLLIN, [&](short revents) {
            ++calls;
            last = revents;
            char c;
            while (::read(p.fds[0], &c, 1) == 1) {
            }
        });
        ASSERT_GT(id, 0);
        platform::PumpMessages();
        EXPECT_EQ(calls, 0);
        ASSERT_EQ(::write(p.fds[1], "x", 1), 1);
        platform::PumpMessages();
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(last & POLLIN);
        platform::PumpMessages();
        EXPECT_EQ(calls, 1);  // drained: not again
        // A mask of 0 keeps the id but stops the reports. The byte written meanwhile stays in the
        // pipe, so restoring POLLIN reports it without another write and calls goes from 1 to 2.
        platform::ChangeWatch(id, 0);
        ASSERT_EQ(::write(p.fds[1], "y", 1), 1);
        platform::PumpMessages();
        EXPECT_EQ(calls, 1);  // paused
        platform::ChangeWatch(id, POLLIN);
        platform::PumpMessages();
        EXPECT_EQ(calls, 2);
        platform::RemoveWatch(id);
        ASSERT_EQ(::write(p.fds[1], "z", 1), 1);
        platform::PumpMessages();
        EXPECT_EQ(calls, 2);
    });
}

TEST_P(Watches, CallbackRunsInsideABlockedGetMessage)
{
    RunOn(GetParam(), [] {
        Pipe p;
        int id = platform::WatchDescriptor(p.fds[0], POLLIN, [&](short) {
            char c;
            (void)::read(p.fds[0], &c, 1);
            platform::RemoveWatch(id);  // removing itself from inside is fine
            PostQuitMessage(0);
        });
        HANDLE writer = platform::StartThread([&] { (void)::write(p.fds[1], "x", 1); }, nullptr);
        MSG msg;
        // GetMessage returns 0 only for WM_QUIT, which only the callback posts, so this result
        // shows that the callback ran during the wait.
        EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), 0);
        WaitForSingleObject(writer, INFINITE);
        CloseHandle(writer);
    });
}

TEST_P(Watches, AWatchPausedByAnEarlierCallbackIsNotCalled)
{
    RunOn(GetParam(), [] {
        Pipe first, second;
        int secondCalls = 0;
        int secondId = 0;
        int firstId = platform::WatchDescriptor(first.fds[0], POLLIN, [&](short) {
            char c;
            (void)::read(first.fds[0], &c, 1);
            // Captured by reference because the second watch is registered later; its id is filled
            // in before the first pump can run this callback.
            platform::ChangeWatch(secondId, 0);
        });
        secondId = platform::WatchDescriptor(second.fds[0], POLLIN, [&](short) { ++secondCalls; });
        // Both readable before the thread looks: one poll reports both.
        ASSERT_EQ(::write(first.fds[1], "x", 1), 1);
        ASSERT_EQ(::write(second.fds[1], "y", 1), 1);
        // The first pump must honour the pause within its own round; the second shows that the
        // byte still unread in the other pipe is not reported later either.
        platform::PumpMessages();
        platform::PumpMessages();
        EXPECT_EQ(secondCalls, 0);
        platform::RemoveWatch(firstId);
        platform::RemoveWatch(secondId);
    });
}

TEST_P(Watches, HangUpIsReported)
{
    RunOn(GetParam(), [] {
        Pipe p;
        short seen = 0;
        int id = platform::WatchDescriptor(p.fds[0], POLLIN, [&](short revents) { seen = revents; });
        ::close(p.fds[1]);
        p.fds[1] = -1;
        platform::PumpMessages();
        // poll reports POLLHUP without being asked, so the mask of POLLIN alone is enough.
        EXPECT_TRUE(seen & POLLHUP);
        platform::RemoveWatch(id);
    });
}

}  // namespace
