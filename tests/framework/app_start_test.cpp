// Start-up up to a connected server link with a confirmed version, its
// failures with their texts and the leave record to the lobby, and the
// shut-down that ends the link and the communication thread first.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "framework/framework_messages.h"
#include "framework/game_frame_wnd.h"
#include "framework/lobby_link.h"
#include "framework/wait_dialog.h"
#include "tests/framework/framework_fixture.h"
#include "tests/platform/core/queue_test_support.h"
#include "tests/support/clock_steps.h"
#include "tests/support/net/proxy_launcher.h"

namespace {

using fwtest::TestApp;

// The lobby: a window on its own thread that keeps the leave records it gets.
class FakeLobby {
public:
    // The handle cut to 32 bits, the form in which NewApp puts it into the launch fields.
    std::uint32_t handle() const { return std::uint32_t(reinterpret_cast<std::uintptr_t>(window_.hwnd())); }
    // Returns a copy made under the lock, because the window's thread may append while the test
    // reads.
    std::vector<DWORD> kinds()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return kinds_;
    }
    LobbyLeaveRecord leave()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return leave_;
    }
    std::pair<WPARAM, LPARAM> registration()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return registration_;
    }

private:
    std::mutex lock_;
    std::vector<DWORD> kinds_;
    LobbyLeaveRecord leave_{};
    std::pair<WPARAM, LPARAM> registration_{0, 0};
    // Declared last on purpose: the window's thread starts after the lock and the records exist
    // and ends before they are destroyed, so the handler never touches a dead member.
    queue_test::LoopThread window_{[this](HWND, UINT message, WPARAM w, LPARAM l) -> LRESULT {
        if (message == WM_LOBBY_REGISTER) {
            std::lock_guard<std::mutex> guard(lock_);
            registration_ = {w, l};
        }
        if (message == WM_COPYDATA) {
            // The sender's block is only valid while the message is handled, so the record is
            // copied out here. The kind is noted for any size; a block of another size leaves the
            // previous record in place.
            const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(l);
            std::lock_guard<std::mutex> guard(lock_);
            kinds_.push_back(copy->dwData);
            if (copy->cbData == sizeof(LobbyLeaveRecord))
                std::memcpy(&leave_, copy->lpData, sizeof leave_);
        }
        return 1;
    }};
};

// Each test gets its own lobby, which outlives the apps that the test creates and that report to
// it.
class AppStart : public fwtest::FrameworkTest {
protected:
    // InitInstance with the clock stepped for the 3-second pause of a
    // failure: only after the version reply went out, when there is a server.
    BOOL Start(TestApp& app, gameserver::GameServer* server = nullptr)
    {
        std::atomic<bool> done{false};
        // InitInstance blocks the calling thread during its pause, so the clock has to be moved
        // from a second thread.
        std::thread stepper([&] {
            if (server)
                server->WaitFor("to 201001");
            fwtest::StepPaced(done);
        });
        const BOOL result = app.InitInstance();
        // Must come before the join, since this flag is what tells the stepper to stop.
        done = true;
        stepper.join();
        return result;
    }

    std::unique_ptr<TestApp> NewApp(LaunchFields fields)
    {
        // The fields are a copy, so filling in the lobby's handle leaves the caller's set alone.
        fields.lobbyWnd = lobby.handle();
        auto app = std::make_unique<TestApp>();
        app->OverrideModuleDir(programDir);
        // The launch string has to be in place before InitInstance, which refuses to start without
        // one.
        app->SetCommandLine(FormatLaunchString(fields));
        return app;
    }

    FakeLobby lobby;
};

TEST_F(AppStart, ConnectsConfirmsTheVersionAndShutsDownInOrder)
{
    gameserver::GameServer server;
    ASSERT_TRUE(server.Start());
    auto app = NewApp(fwtest::PlayerFields(server.port()));
    // Called directly rather than through Start, as a successful start has no pause that needs the
    // clock stepped.
    ASSERT_EQ(app->InitInstance(), TRUE);
    EXPECT_EQ(app->connection.IsConnected(), 1);
    EXPECT_TRUE(server.WaitFor("greeting Hello! Table Lounge."));
    EXPECT_TRUE(server.WaitFor("reply 10 to 201001 length 28"));
    ASSERT_NE(app->GetWaitDialog(), nullptr);
    EXPECT_FALSE(app->GetWaitDialog()->IsWindowVisible());
    EXPECT_TRUE(lobby.kinds().empty());

    // Taken before the shut-down, so that the later post can show that no thread answers to this
    // id any more.
    const DWORD thread = app->GetCommThreadId();
    app->ExitInstance();
    EXPECT_EQ(app->connection.IsConnected(), 0);
    EXPECT_TRUE(server.WaitFor("closed: by the client"));
    EXPECT_FALSE(::PostThreadMessage(thread, WM_NULL, 0, 0));
    EXPECT_EQ(app->GetWaitDialog(), nullptr);
}

TEST_F(AppStart, AFailureShowsItsTextPausesAndTellsTheLobby)
{
    // The expected leave record names only the version part that was too new: server 4.0 reports
    // major 4, server 3.5 reports minor 5 with major 0, and an older or unreachable server reports
    // 0 and 0.
    struct Case {
        const char* name;
        int serverMajor, serverMinor;
        bool serve;
        bool proxy;
        std::string text;
        int majorOut, minorOut;
    };
    const Case cases[] = {
        {"newer major", 4, 0, true, false, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", 4, 0},
        {"newer minor", 3, 5, true, false, "您的游戏程序需要更新。", 0, 5},
        {"older server", 2, 0, true, false, "服务正在更新中，请稍候再试。", 0, 0},
        {"no server", 3, 0, false, false, "无法连接游戏服务器，请稍后再试。", 0, 0},
        {"no proxy", 3, 0, true, true, "无法连接代理服务器【127.0.0.1】，请检查设置是否正确。", 0, 0},
    };
    // The lobby is shared by all rows and its list keeps growing, so each failure must add exactly
    // one record.
    int seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gameserver::ServerOptions options;
        options.versionMajor = c.serverMajor;
        options.versionMinor = c.serverMinor;
        gameserver::GameServer server(options);
        // Stays in use when no server is started, so the connection attempt finds nobody
        // listening.
        int port = nettest::FreePort();
        if (c.serve) {
            ASSERT_TRUE(server.Start());
            port = server.port();
        }
        // Written on every round, with a [PROXY] section only for the proxy row. That row does run
        // a server, so its failure can only come from the proxy.
        fwtest::WriteFile(lobbyDir + "RuvoZavu.ini",
                          c.proxy ? "[PROXY]\nNeed=1\nHost=127.0.0.1\nPort=" + std::to_string(nettest::FreePort()) + "\n"
                                  : "");
        auto app = NewApp(fwtest::PlayerFields(port));
        const DWORD before = GetTickCount();
        // The server is passed on only if the app can reach it. Behind the missing proxy no
        // version reply is ever sent, and the stepper would wait for it in vain.
        EXPECT_EQ(Start(*app, c.serve && !c.proxy ? &server : nullptr), FALSE);
        EXPECT_GE(GetTickCount() - before, 3000u);  // the text stays up for the pause
        ASSERT_NE(app->GetWaitDialog(), nullptr);
        EXPECT_TRUE(app->GetWaitDialog()->IsWindowVisible());
        EXPECT_EQ(app->GetWaitDialog()->GetText(), c.text);
        ASSERT_EQ(lobby.kinds().size(), std::size_t(++seen));
        EXPECT_EQ(lobby.kinds().back(), kCopyLeave);
        const LobbyLeaveRecord leave = lobby.leave();
        // No frame was registered before the failure, so the record carries no window.
        EXPECT_EQ(leave.frameWnd, 0u);
        EXPECT_EQ(leave.userId, 1001);
        EXPECT_EQ(leave.tableNo, 5);
        EXPECT_EQ(leave.chair, 1);
        EXPECT_EQ(leave.gameId, 77);
        EXPECT_EQ(leave.serverMajor, c.majorOut);
        EXPECT_EQ(leave.serverMinor, c.minorOut);
        // The wait dialog is still up after a failed start, so the app has to be shut down before
        // the next round. A second leave record sent from here would upset that round's count.
        app->ExitInstance();
    }
}

// The game's frame: it takes what the communication thread passes on.
class NotedFrame : public CGameFrameWnd {
public:
    std::vector<DWORD> ids;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NET_NOTIFY) {
            auto* record = reinterpret_cast<MessageRecord*>(lParam);
            ids.push_back(MessageId(*record));
            // The receiver owns both the context and the record and must free them; the id is read
            // first because the record is gone afterwards.
            FreeDecodedMessage(reinterpret_cast<MessageContext*>(wParam), record);
            return 0;
        }
        return CGameFrameWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(AppStart, TheRegisteredFrameGetsTheServersMessagesAndLeavesWithItsKind)
{
    gameserver::GameServer server;
    ASSERT_TRUE(server.Start());
    auto app = NewApp(fwtest::PlayerFields(server.port()));
    ASSERT_EQ(app->InitInstance(), TRUE);
    auto* frame = new NotedFrame;  // a frame deletes itself when destroyed
    ASSERT_TRUE(frame->CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    // Makes the frame known on both sides: the lobby is sent its handle, and messages from the
    // server start to arrive at it.
    app->RegisterWithLobby(frame);
    EXPECT_EQ(lobby.registration().first, reinterpret_cast<WPARAM>(frame->m_hWnd));
    EXPECT_EQ(lobby.registration().second, 5);
    server.Notify(-1, 211920, {});
    // Real time, not the stepped clock. If nothing arrives, the loop ends after five seconds and
    // the comparison below fails instead of hanging.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (frame->ids.empty() && std::chrono::steady_clock::now() < end) {
        // The message comes from another thread and reaches the frame only when this thread pumps
        // its queue.
        platform::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // network input, not time
    }
    EXPECT_EQ(frame->ids, std::vector<DWORD>{211920});
    // A link lost during a hand makes the leave record kind 5.
    app->SetLostDuringHand(1);
    app->SendToLobby(frame->m_hWnd);
    ASSERT_FALSE(lobby.kinds().empty());
    EXPECT_EQ(lobby.kinds().back(), kCopyLeaveLost);
    EXPECT_EQ(lobby.leave().frameWnd, std::uint32_t(reinterpret_cast<std::uintptr_t>(frame->m_hWnd)));
    EXPECT_EQ(lobby.leave().lostDuringHand, 1);
    // Comes before DestroyWindow so that the communication thread has ended and can't pass
    // messages to a frame that has deleted itself.
    app->ExitInstance();
    frame->DestroyWindow();
}

TEST_F(AppStart, WithoutALaunchStringNothingStarts)
{
    auto app = std::make_unique<TestApp>();
    app->OverrideModuleDir(programDir);
    // An empty launch string fails at once with a single message box, so neither a server nor a
    // stepped clock is needed.
    app->SetCommandLine("");
    EXPECT_EQ(app->InitInstance(), FALSE);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(app->GetWaitDialog(), nullptr);  // the thread was never started
    // Shutting down must also work when there is no communication thread to stop.
    app->ExitInstance();
}

}  // namespace
