// The main thread's message loop and Qt's event loop serve each other.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

#include "platform/base/clock.h"

#include "platform/core/message_queue.h"
#include "platform/core/qt_text.h"
#include "tests/platform/core/queue_test_support.h"

namespace {

TEST(QtLoop, GetMessageProcessesQtEventsWhileItWaits)
{
    HWND hwnd = platform::CreateWindowHandle([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    // A zero-delay timer fires only when Qt events are processed. Nothing but GetMessage does that
    // here, so the message can arrive only if the wait runs them.
    QTimer::singleShot(0, [hwnd] { PostMessage(hwnd, WM_USER, 5, 0); });
    MSG msg;
    ASSERT_GT(GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_EQ(msg.wParam, 5u);
    DestroyWindow(hwnd);
}

TEST(QtLoop, AQtLoopDispatchesPostedAndSentMessages)
{
    QEventLoop loop;
    int posted = 0;
    HWND hwnd = platform::CreateWindowHandle([&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == WM_USER && ++posted == 2)
            loop.quit();
        return m == WM_APP ? 17 : 0;
    });
    // Another thread posts and sends while this thread runs only Qt's loop
    // (as under a modal Qt dialog).
    LRESULT sent = 0;
    HANDLE other = platform::StartThread(
        [&] {
            PostMessage(hwnd, WM_USER, 0, 0);
            // Blocks until the Qt loop has run the procedure on the main thread. The second post,
            // which quits the loop, therefore comes after the 17 is back.
            sent = SendMessage(hwnd, WM_APP, 0, 0);
            PostMessage(hwnd, WM_USER, 0, 0);
        },
        nullptr);
    QTimer::singleShot(10000, &loop, [&] { loop.exit(1); });  // a safety net only
    EXPECT_EQ(loop.exec(), 0);
    WaitForSingleObject(other, INFINITE);
    CloseHandle(other);
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(sent, 17);
    DestroyWindow(hwnd);
}

TEST(QtLoop, AQtLoopStartedInsideAWaitStillDispatches)
{
    // As under a popup menu opened from an input event that GetMessage handed
    // to Qt: the thread's posted and sent messages and its timers must keep
    // flowing meanwhile.
    QEventLoop* nested = nullptr;
    std::vector<UINT> insideNested;
    HWND hwnd = platform::CreateWindowHandle([&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        // nested is null outside the inner loop, so only messages dispatched by that loop are
        // recorded. One of each kind makes three and ends it.
        if (nested && (m == WM_USER || m == WM_TIMER || m == WM_APP)) {
            insideNested.push_back(m);
            if (insideNested.size() == 3)
                nested->quit();
        }
        return m == WM_APP ? 9 : 0;
    });
    platform::UseManualClock(1000);
    // Set on the manual clock at 1000, so the timer is due at 1100. Only the advance by 100 made
    // inside the nested loop can fire it.
    SetTimer(hwnd, 1, 100, nullptr);
    int nestedResult = -1;
    LRESULT sent = 0;
    HANDLE sender = nullptr;
    // Runs from within the GetMessage call below, which is what puts the inner loop inside a wait.
    QTimer::singleShot(0, [&] {
        QEventLoop loop;
        nested = &loop;
        PostMessage(hwnd, WM_USER, 0, 0);
        QTimer::singleShot(0, [] { platform::AdvanceManualClock(100); });
        sender = platform::StartThread([&] { sent = SendMessage(hwnd, WM_APP, 0, 0); }, nullptr);
        QTimer::singleShot(5000, &loop, [&] { loop.exit(1); });  // a safety net only
        nestedResult = loop.exec();
        // loop dies at the end of this lambda, so the pointer is cleared before the procedure
        // could call quit() through it.
        nested = nullptr;
        // Ends the outer GetMessage, which returns 0 for the quit message.
        PostQuitMessage(0);
    });
    MSG msg;
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(nestedResult, 0);
    // The post, the timer and the other thread's send may arrive in any order, so the check sorts
    // them by message number, lowest first.
    std::sort(insideNested.begin(), insideNested.end());
    EXPECT_EQ(insideNested, (std::vector<UINT>{WM_TIMER, WM_USER, WM_APP}));
    ASSERT_NE(sender, nullptr);
    WaitForSingleObject(sender, INFINITE);
    CloseHandle(sender);
    EXPECT_EQ(sent, 9);
    DestroyWindow(hwnd);
    platform::UseSystemClock();
}

TEST(QtLoop, DeferredDeletesHappenUnderAGetMessageLoop)
{
    bool destroyed = false;
    auto* object = new QObject;
    QObject::connect(object, &QObject::destroyed, [&] { destroyed = true; });
    object->deleteLater();
    // No Qt loop is running here, so the pump itself has to carry out the deferred delete.
    platform::PumpMessages();
    EXPECT_TRUE(destroyed);
}

TEST(QtText, GbkMeetsQString)
{
    std::string gbk = "正在连接游戏服务器......";
    QString text = platform::ToQString(gbk);
    // Counts characters, not bytes: nine Chinese characters and six dots make 15, where the GBK
    // string takes 9 * 2 + 6 = 24 bytes.
    EXPECT_EQ(text.size(), 15);
    EXPECT_EQ(text.left(2), QString::fromUtf8("\xE6\xAD\xA3\xE5\x9C\xA8"));
    EXPECT_EQ(platform::FromQString(text), gbk);
}

}  // namespace
