// The communication thread and the wait window: starting and stopping,
// passing the connection's messages on (and freeing those nobody takes),
// status texts with and without a time limit, the skin, and the wait window
// kept alive while the user-interface thread blocks in a request.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <thread>

#include "framework/wait_dialog.h"
#include "platform/gui/wait_window.h"
#include "tests/framework/framework_fixture.h"
#include "tests/support/clock_steps.h"

namespace {

using fwtest::TestApp;

class CommThread : public fwtest::FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        app = MakeApp(fwtest::PlayerFields(21300));
    }
    void TearDown() override
    {
        app->StopCommThread();
        app.reset();
        FrameworkTest::TearDown();
    }

    // A made-up connection message, as the socket thread posts it.
    void PostNote(DWORD id)
    {
        auto* context = new MessageContext{};
        auto* record = new MessageRecord{};
        record->head[1] = id;
        record->length = 3;
        record->data = NewMessageData(3);
        ASSERT_TRUE(::PostThreadMessage(app->GetCommThreadId(), WM_NET_NOTIFY, reinterpret_cast<WPARAM>(context),
                                        reinterpret_cast<LPARAM>(record)));
    }

    void Step(DWORD ms)
    {
        platform::AdvanceManualClock(ms);
        while (platform::PumpMessages() > 0) {
        }
    }

    std::unique_ptr<TestApp> app;
};

TEST_F(CommThread, StoppingAThreadThatNeverRanDoesNothing)
{
    app->StopCommThread();
    app->SetStatusText("x", 1);
    app->ShowWaitText("x", 3);
    EXPECT_EQ(app->GetWaitDialog(), nullptr);
}

TEST_F(CommThread, StartsWithAHiddenWaitWindowAndEndsWithIt)
{
    ASSERT_EQ(app->StartCommThread(), 1);
    const DWORD thread = app->GetCommThreadId();
    ASSERT_NE(app->GetWaitDialog(), nullptr);
    EXPECT_FALSE(app->GetWaitDialog()->IsWindowVisible());
    EXPECT_EQ(platform::GetWaitStatusWindow(), app->GetWaitDialog());
    app->StopCommThread();
    EXPECT_EQ(app->GetWaitDialog(), nullptr);
    EXPECT_EQ(platform::GetWaitStatusWindow(), nullptr);
    EXPECT_FALSE(::PostThreadMessage(thread, WM_NULL, 0, 0));  // the thread is gone
}

TEST_F(CommThread, MessagesReachTheTargetOnlyOnceItIsSetAndTheRestIsFreed)
{
    ASSERT_EQ(app->StartCommThread(), 1);
    fwtest::NotifySink sink;
    PostNote(500);  // no target yet: freed
    ::PostThreadMessage(app->GetCommThreadId(), WM_GAME_SETTARGET, reinterpret_cast<WPARAM>(sink.hwnd()), 0);
    PostNote(501);
    ASSERT_NE(sink.WaitFor(501), nullptr);
    EXPECT_EQ(sink.notes.size(), 1u);
    // A target that is gone: freed again. Messages still queued when the
    // thread stops: freed too (the leak checker watches both).
    HWND gone = platform::CreateWindowHandle([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    DestroyWindow(gone);
    ::PostThreadMessage(app->GetCommThreadId(), WM_GAME_SETTARGET, reinterpret_cast<WPARAM>(gone), 0);
    for (DWORD id = 600; id < 620; ++id)
        PostNote(id);
    app->StopCommThread();
    while (platform::PumpMessages() > 0) {
    }
    EXPECT_EQ(sink.notes.size(), 1u);
}

TEST_F(CommThread, StatusTextsShowAndHideOnTimeAndOnRequest)
{
    ASSERT_EQ(app->StartCommThread(), 1);
    CWaitDlg* dialog = app->GetWaitDialog();
    app->SetStatusText("正在连接游戏服务器......", 1);
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(dialog->GetText(), "正在连接游戏服务器......");
    Step(60000);
    EXPECT_TRUE(dialog->IsWindowVisible());  // no time limit
    app->SetStatusText(nullptr, 0);
    EXPECT_FALSE(dialog->IsWindowVisible());

    // Hiding ends a timed text too.
    app->ShowWaitText("正在打开...", 3);
    EXPECT_TRUE(dialog->IsWindowVisible());
    app->SetStatusText(nullptr, 0);
    EXPECT_FALSE(dialog->IsWindowVisible());
    Step(3000);
    EXPECT_FALSE(dialog->IsWindowVisible());

    // A text without a limit after a timed one keeps the earlier hide time.
    app->ShowWaitText("三秒", 3);
    Step(1000);
    app->SetStatusText("无期限", 1);
    EXPECT_NE(dialog->GetHideTimer(), 0u);
    Step(1500);
    EXPECT_TRUE(dialog->IsWindowVisible());
    Step(600);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(dialog->GetHideTimer(), 0u);
}

TEST_F(CommThread, TheWaitWindowTakesItsLookFromTheSkin)
{
    // Without a skin: the button face and the built-in bar colours.
    ASSERT_EQ(app->StartCommThread(), 1);
    EXPECT_FALSE(app->GetWaitDialog()->HasBackground());
    EXPECT_EQ(app->GetWaitDialog()->GetBar().Ramp()[ColorRampStatic::kPeakBand], kWaitBarStartDefault);
    app->StopCommThread();

    const std::string skin = fwtest::FreshFolder("case/program/skins/blue");
    QImage background(20, 10, QImage::Format_RGB32);
    background.fill(qRgb(200, 220, 240));
    ASSERT_TRUE(background.save(QString::fromStdString(skin + "wait.bmp"), "BMP"));
    fwtest::WriteFile(skin + "skin.ini",
                      "[BitmapResource]\nCommDlgBK=wait.bmp\n[CommColors]\nWaitBarfg=10 20 30\nWaitBarbg=200 210 220\n");
    WritePrivateProfileString("SKIN", "Path", (skin + "skin.ini").c_str(), app->GetProductIniPath().c_str());
    ASSERT_EQ(app->StartCommThread(), 1);
    EXPECT_TRUE(app->GetWaitDialog()->HasBackground());
    EXPECT_EQ(app->GetWaitDialog()->GetSkinIniPath(), skin + "skin.ini");
    EXPECT_EQ(app->GetWaitDialog()->GetBar().Ramp()[ColorRampStatic::kPeakBand], RGB(10, 20, 30));

    // As the player sees it: the text over the skin's picture, the bar below.
    app->SetStatusText("正在连接游戏服务器......", 1);
    CWaitDlg* dialog = app->GetWaitDialog();
    ASSERT_NE(dialog->GetWidget(), nullptr);
    const QImage shot = dialog->GetWidget()->grab().toImage();
    EXPECT_TRUE(shot.save("wait_window.png"));
    ASSERT_GT(shot.width(), 20);
    EXPECT_EQ(shot.pixel(2, 2) & 0xFFFFFF, 0xC8DCF0u);  // the stretched background
}

// A window of the program whose posted messages must wait for the wait.
class Counting : public CWnd {
public:
    int posted = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP + 7)
            ++posted;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(CommThread, TheWaitWindowStaysAliveWhileARequestBlocks)
{
    gameserver::GameServer server;
    ASSERT_TRUE(server.Start());
    app = MakeApp(fwtest::PlayerFields(server.port()));
    ASSERT_EQ(app->StartCommThread(), 1);
    ASSERT_TRUE(Connect(*app));
    Counting other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    other.PostMessage(WM_APP + 7);
    app->SetStatusText("请稍候......", 1);

    // A child of the wait window with a timer of its own: its ticks run only
    // if the wait keeps the window alive, and its first tick lets the held
    // reply go. Without the upkeep the request would run into its time-out.
    struct Probe : CWnd {
        gameserver::GameServer* server = nullptr;
        std::atomic<int> ticks{0};
        void OnTimer(UINT_PTR) override
        {
            if (++ticks == 1)
                server->ReleaseHeld();
        }
    } probe;
    probe.server = &server;
    ASSERT_TRUE(probe.Create(nullptr, "", WS_CHILD, CRect(0, 0, 1, 1), app->GetWaitDialog(), 77));
    server.HoldReplies(kReqHandRunning);
    probe.SetTimer(1, 300);
    // The clock goes in small steps just past the probe's period and then
    // stands, however slowly the wait gets to the timer (the reply needs no
    // more clock); only if the probe never ticks within a minute does it go
    // on, so that the request ends by its time-out.
    std::atomic<bool> done{false};
    std::thread clock([&] {
        for (DWORD advanced = 0; !done && probe.ticks == 0 && advanced < 400; advanced += 20) {
            platform::AdvanceManualClock(20);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done && probe.ticks == 0 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (probe.ticks == 0)
            testclock::StepUntil(done, 100);
    });
    std::string text;
    int code = 0, length = sizeof(PaddedHeaderRecord);
    PaddedHeaderRecord record{};
    const int result = app->connection.Request(text, kReqHandRunning, &length, &record, &code, nullptr, 1);
    done = true;
    clock.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(code, kReplyOk);
    EXPECT_GE(probe.ticks, 1);
    probe.DestroyWindow();
    EXPECT_EQ(other.posted, 0);
    while (platform::PumpMessages() > 0) {
    }
    EXPECT_EQ(other.posted, 1);
    other.DestroyWindow();
    app->CloseConnection();
}

}  // namespace
