/*
 * Checks a CRC-32 that runs at once when there is no progress bar and on a worker thread when
 * there is one. Recording windows stand in for the bar and its parent and keep the messages that
 * matter in order of arrival. The return value of Compute changes meaning with the mode: the
 * checksum itself, or the handle of the thread whose result reaches the parent later.
 */
#include "brx/crc32_progress.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <vector>

#include "platform/base/sync.h"
#include "platform/core/message_queue.h"
#include "platform/gui/wnd.h"

namespace {

struct Recorder : CWnd {
    struct Seen {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // Notes the progress and completion messages and still passes everything on, so the window
    // behaves as usual.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == PBM_SETPOS || message == PBM_SETRANGE32 || message == kCrcDoneMessage)
            seen.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<Seen> seen;
};

TEST(Crc32Progress, WithoutABarTheChecksumComesAtOnce)
{
    const char digits[] = "123456789";
    // 0xCBF43926 is the standard check value of CRC-32 for these nine digits. Null data gives 0
    // even when the length is not.
    EXPECT_EQ(Crc32().Compute(digits, 9, nullptr), 0xCBF43926u);
    EXPECT_EQ(Crc32().Compute(nullptr, 9, nullptr), 0u);
    EXPECT_EQ(Crc32().Compute(digits, 0, nullptr), 0u);
}

TEST(Crc32Progress, TheWorkerMovesTheBarAndTellsItsParent)
{
    Recorder parent, bar;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, CRect(0, 0, 200, 50), nullptr, 0));
    ASSERT_TRUE(bar.Create(nullptr, "bar", WS_CHILD, CRect(0, 0, 200, 20), &parent, 1));
    const unsigned length = 250000;  // three steps: from 0, 40 % and 81 %
    DWORD expected = 0;
    HANDLE thread = nullptr;
    {
        std::vector<unsigned char> data(length);
        for (unsigned i = 0; i < length; ++i)
            data[i] = static_cast<unsigned char>(i * 31 + 7);
        expected = DWORD(crc32(0, data.data(), length));
        thread = reinterpret_cast<HANDLE>(Crc32().Compute(data.data(), length, bar.m_hWnd));
        // The caller's block goes at once: the worker has its own copy.
    }
    ASSERT_NE(thread, nullptr);
    // Waiting first means that whatever the worker posted is in the queue before the pump hands it
    // out.
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    platform::PumpMessages();
    ASSERT_EQ(bar.seen.size(), 5u);
    EXPECT_EQ(bar.seen[0].message, PBM_SETPOS);
    EXPECT_EQ(bar.seen[0].wParam, 0u);
    EXPECT_EQ(bar.seen[1].message, PBM_SETRANGE32);
    EXPECT_EQ(bar.seen[1].lParam, 100);
    // Whole percents, cut off and not rounded. Equal steps of 102400 bytes, for example, start at
    // 0, 40.96 and 81.92 percent. No closing move to 100 is expected.
    const WPARAM positions[3] = {0, 40, 81};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bar.seen[static_cast<size_t>(2 + i)].message, PBM_SETPOS);
        EXPECT_EQ(bar.seen[static_cast<size_t>(2 + i)].wParam, positions[i]);
    }
    ASSERT_EQ(parent.seen.size(), 1u);
    EXPECT_EQ(parent.seen[0].message, kCrcDoneMessage);
    // The completion message carries the handle and the checksum, so a parent can tell which job
    // has ended.
    EXPECT_EQ(reinterpret_cast<HANDLE>(parent.seen[0].wParam), thread);
    EXPECT_EQ(DWORD(parent.seen[0].lParam), expected);
    // The handle belongs to the caller, who closes it once the thread is done with.
    CloseHandle(thread);
    bar.DestroyWindow();
    parent.DestroyWindow();
}

TEST(Crc32Progress, ABarThatIsGoneGetsNothing)
{
    Recorder parent, bar;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, CRect(0, 0, 200, 50), nullptr, 0));
    ASSERT_TRUE(bar.Create(nullptr, "bar", WS_CHILD, CRect(0, 0, 200, 20), &parent, 1));
    std::vector<unsigned char> data(1000, 5);
    // Copied first, because the window object gives up its handle when it is destroyed.
    const HWND gone = bar.m_hWnd;
    bar.DestroyWindow();
    // No window any more: the checksum at once, no thread.
    EXPECT_EQ(Crc32().Compute(data.data(), 1000, gone), DWORD_PTR(crc32(0, data.data(), 1000)));
    platform::PumpMessages();
    EXPECT_TRUE(parent.seen.empty());
    parent.DestroyWindow();
}

}  // namespace
