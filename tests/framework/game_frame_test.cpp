// The main frame against the stand-in server: entering the table after the
// lobby's data, the connection's messages and a lost connection, the leave
// logic with its questions, the leave record that reaches the lobby once,
// the frame's timers and the player list's height.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "brx/message_record.h"
#include "framework/wait_dialog.h"
#include "tests/framework/frame_fixture.h"
#include "tests/support/clock_steps.h"

namespace {

using fwtest::Body;
using fwtest::Calls;
using fwtest::EnterData;
using fwtest::MakeUser;

// The own user's id; the transcript lines the tests wait for spell it out as "user 1001", so the
// two have to change together.
constexpr int kOwn = 1001;

// Lays out each number as four bytes, lowest first, the way a reply body carries it: 0x4000
// becomes 00 40 00 00. The conversion to unsigned makes the shifts drop the sign of a negative
// number.
gameserver::Bytes Words(std::initializer_list<std::int32_t> words)
{
    gameserver::Bytes b;
    for (std::int32_t w : words)
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(std::uint32_t(w) >> (8 * i)));
    return b;
}

class Frame : public fwtest::FrameTest {
protected:
    // The server goes last, so the base's teardown still runs with the other end of the connection
    // in existence.
    void TearDown() override
    {
        FrameTest::TearDown();
        server.reset();
    }
    // A frame connected to a fresh stand-in server, the own user seated.
    void Begin()
    {
        // Tests set the fields they need before Begin, since the looker-on state read below
        // already depends on them. A test may call Begin once per case; the server of the case
        // before is destroyed only when the new one is assigned.
        Restart();
        server = std::make_unique<gameserver::GameServer>();
        ASSERT_TRUE(server->Start());
        ASSERT_EQ(app->StartCommThread(), 1);
        ASSERT_TRUE(ConnectApp(server->port()));
        ASSERT_TRUE(server->WaitFor("greeting"));
        // A looker-on is first written into seat 2 and then swapped into looker slot 0, which
        // leaves that slot's former content in the seat. A player goes straight to seat 1.
        PutUser(&Seat(app->IsLookerOn() ? 2 : 1), kOwn, app->GetChairNo(), "自己", app->IsLookerOn());
        if (app->IsLookerOn())
            std::swap(Seat(2), Looker(0));
    }
    // Looks only at what the server has logged so far. To prove that a request was not sent, first
    // wait for the line of something sent after it.
    bool SawRequest(int id) const
    {
        for (const std::string& line : server->Transcript())
            if (line.find("request " + std::to_string(id)) != std::string::npos)
                return true;
        return false;
    }
    // A made-up message of the connection, as the communication thread passes it on.
    void NetNotify(DWORD id, DWORD socketId, const Body& body = Body())
    {
        // Context and record are allocated here and not released here, so a test must not use them
        // after the send. The data comes from NewMessageData, and the copy is skipped when that
        // returns no buffer.
        auto* context = new MessageContext{};
        context->socketId = socketId;
        auto* record = new MessageRecord{};
        record->head[1] = id;
        record->length = static_cast<std::int32_t>(body.size());
        record->data = NewMessageData(body.size());
        if (record->data)
            std::memcpy(record->data, body.bytes().data(), body.size());
        ::SendMessage(frameWnd, WM_NET_NOTIFY, reinterpret_cast<WPARAM>(context), reinterpret_cast<LPARAM>(record));
    }
    DWORD SocketId() const { return static_cast<DWORD>(app->counted.GetSocketId()); }
    // Steps the clock while call runs. With a server line named, the steps
    // begin only once the server has written it (real time, bounded), so a
    // slow machine cannot step past a request's time-out before its answer.
    template <class F>
    void Stepping(F call, const std::string& afterServerLine = {})
    {
        // The call blocks the test's thread, so a second thread has to move the clock. The flag is
        // shared by both threads and therefore atomic.
        std::atomic<bool> done{false};
        std::thread stepper([&] {
            // The result of the wait is not checked: if the line does not come within the bound,
            // the steps begin all the same and a blocked call can still reach its time-out.
            if (!afterServerLine.empty())
                server->WaitFor(afterServerLine, 60000);
            testclock::StepUntil(done, 100);
        });
        call();
        // This has to come before the join, which would otherwise wait for a thread that goes on
        // stepping.
        done = true;
        stepper.join();
    }
    LobbyLeaveRecord LeaveRecord() const
    {
        // Stays all zero when the lobby got no copy data or its size is not that of the record, so
        // the expectations on the user or table fail instead of reading foreign bytes.
        LobbyLeaveRecord r{};
        const auto* got = lobby.Last(WM_COPYDATA);
        if (got && got->data.size() == sizeof r)
            std::memcpy(&r, got->data.data(), sizeof r);
        return r;
    }

    std::unique_ptr<gameserver::GameServer> server;
};

TEST_F(Frame, TheLobbysDataLeadsIntoTheTable)
{
    // Only a delay above zero starts the notice timer: 30 does, 0 and -5 do not. The statistics
    // timer runs in all three cases.
    const std::pair<int, bool> cases[] = {{30, true}, {0, false}, {-5, false}};
    for (const auto& [delay, noticeTimer] : cases) {
        SCOPED_TRACE(delay);
        Begin();
        EnterData data;
        data.players = {MakeUser(kOwn, 1, "自己")};
        data.notifyDelay = delay;
        SendCopy(kCopyEnterData, data.Bytes());
        platform::PumpMessages();  // the lobby data, then entering
        platform::PumpMessages();
        EXPECT_TRUE(server->WaitFor("enter user 1001 table 5 chair 1"));
        EXPECT_EQ(calls, Calls{"frame.Entered"});
        EXPECT_NE(frame->GetTimerHandle(CGameFrameWnd::kStatsTimer), 0u);
        EXPECT_EQ(frame->GetTimerHandle(CGameFrameWnd::kNoticeTimer) != 0, noticeTimer);
    }
}

TEST_F(Frame, AFailedEnterShowsItsTextAndCloses)
{
    Begin();
    server->SetReply(kReqEnter, kReplyText, {0xC2, 0xFA, 0});  // "满"
    EnterData data;
    data.players = {MakeUser(kOwn, 1, "自己")};
    SendCopy(kCopyEnterData, data.Bytes());
    // This first round takes in the lobby's data. Entering waits for the server's answer and comes
    // in the second round, so only that one runs with the clock stepping.
    platform::PumpMessages();
    Stepping([] { platform::PumpMessages(); }, " to " + std::to_string(kReqEnter) + " length");
    EXPECT_EQ(app->GetWaitDialog()->GetText(), "满");
    EXPECT_TRUE(calls.empty());
    MSG msg;
    // The close is posted, not yet carried out, so it is looked up in the queue and left there.
    EXPECT_TRUE(::PeekMessage(&msg, frameWnd, WM_CLOSE, WM_CLOSE, PM_NOREMOVE));
}

TEST_F(Frame, TheConnectionsMessagesReachTheHandlerOrEndTheLink)
{
    struct Case {
        const char* name;
        DWORD id;
        bool ownSocket;
        bool handRunning;
        int looker;
        Calls expected;
        std::vector<std::string> texts;
        int lost;
    };
    // Ids 1 and 2 both end the link, but only when the socket id is the connection's own. A
    // running hand decides whether the loss counts as one during a hand; a looker-on then still
    // gets the short text.
    const Case cases[] = {
        {"table chat", 211200, true, false, 0, {"chat.TableChat 好"}, {}, 0},
        {"another socket's message", 211200, false, false, 0, {}, {}, 0},
        {"another socket's close", 1, false, false, 0, {}, {}, 0},
        {"closed between hands", 1, true, false, 0, {"table.ServerClosed"}, {"与服务器连接断开。"}, 0},
        {"an error while looking on", 2, true, true, 1, {"table.ServerClosed"}, {"与服务器连接断开。"}, 1},
        {"closed during a hand", 1, true, true, 0, {"table.ServerClosed"},
         {"断线了！请尽快重入房间续玩。\r\n\r\n您的位置【华东区_新手房】。"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fields.lookerOn = c.looker;
        Begin();
        EnterData data;
        const std::vector<BYTE> bytes = data.Bytes();
        // The test does not go through entering, so the room block is filled by hand from the
        // front of the lobby's data. The text for a lost hand quotes the room's name from it.
        std::memcpy(app->GetRoomBlock(), bytes.data(), kRoomBlockSize);
        frame->table.SetHandRunning(c.handRunning);
        NetNotify(c.id, c.ownSocket ? SocketId() : SocketId() + 1, Body().Text(0, "好"));
        EXPECT_EQ(calls, c.expected);
        EXPECT_EQ(boxes, c.texts);
        EXPECT_EQ(app->IsLostDuringHand(), c.lost);
        EXPECT_TRUE(FrameAlive());
        // The leave record says how the link ended.
        app->SendToLobby(frameWnd);
        EXPECT_EQ(lobby.Last(WM_COPYDATA)->kind, c.lost ? kCopyLeaveLost : kCopyLeave);
        EXPECT_EQ(LeaveRecord().lostDuringHand, c.lost);
    }
}

TEST_F(Frame, ClosingAsksTheServerAndTellsTheLobbyOnce)
{
    struct Case {
        const char* name;
        int looker;
        std::int32_t clientOptions;
        std::function<void(gameserver::GameServer&)> server;
        int answer;
        bool leaves;
        std::vector<std::string> texts;
        bool asksHand, leaveRequest, askLeave;
    };
    // Builds a step that scripts the server: asked about the hand, it answers that one is running,
    // with these options. The options are captured by value because the inner function is called
    // long after this one has returned.
    const auto handRunning = [](std::int32_t options) {
        return [options](gameserver::GameServer& s) { s.SetReply(kReqHandRunning, kReplyHandRunning, Words({options})); };
    };
    // Option word 0x4000 refuses the exit whatever the answer, while with 0 the user's answer
    // decides. A looker-on is not asked even though the server would report a hand. Client option
    // 0x40 replaces the leave request by a question to the server, whose refusal keeps the frame
    // open.
    const Case cases[] = {
        {"seated between hands", 0, 0, nullptr, IDOK, true, {}, true, true, false},
        {"seated during a hand in a locked room", 0, 0, handRunning(0x4000), IDOK, false,
         {"生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)"}, true, false, false},
        {"seated during a hand, staying", 0, 0, handRunning(0), IDCANCEL, false,
         {"游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？"}, true, false, false},
        {"seated during a hand, leaving", 0, 0, handRunning(0), IDOK, true,
         {"游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？"}, true, true, false},
        {"looking on", 1, 0, handRunning(0), IDOK, true, {}, false, true, false},
        {"asking to leave, refused", 0, 0x40,
         [](gameserver::GameServer& s) { s.SetReply(kReqAskLeave, kReplyKeepPlaying); }, IDOK, false,
         {"生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)"}, true, false, true},
        {"asking to leave, allowed", 0, 0x40, nullptr, IDOK, true, {}, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fields.lookerOn = c.looker;
        fields.hasClientOptions = true;
        fields.clientOptions = c.clientOptions;
        Begin();
        // The script needs the server that Begin has just made, and it must be in place before the
        // close message asks its questions.
        if (c.server)
            c.server(*server);
        boxAnswer = c.answer;
        ::SendMessage(frameWnd, WM_CLOSE, 0, 0);
        app->counted.SendNetStats();  // marks the end of what the close sent
        // Once this line is in the transcript, so is whatever the close sent before it. Without
        // the wait, the expectations that a request was not made could pass too early.
        ASSERT_TRUE(server->WaitFor("net stats user 1001"));
        EXPECT_EQ(FrameAlive(), !c.leaves);
        EXPECT_EQ(boxes, c.texts);
        EXPECT_EQ(SawRequest(kReqHandRunning), c.asksHand);
        EXPECT_EQ(SawRequest(kReqLeave), c.leaveRequest);
        EXPECT_EQ(SawRequest(kReqAskLeave), c.askLeave);
        ASSERT_EQ(lobby.Count(WM_COPYDATA), c.leaves ? 1 : 0);
        if (c.leaves) {
            const LobbyLeaveRecord r = LeaveRecord();
            EXPECT_EQ(r.userId, kOwn);
            EXPECT_EQ(r.tableNo, 5);
            EXPECT_EQ(r.chair, 1);
            EXPECT_EQ(r.lookerOn, c.looker);
            EXPECT_EQ(r.gameId, 77);
            // However else the client ends now, the lobby heard it once.
            app->SendToLobby(nullptr);
            EXPECT_EQ(lobby.Count(WM_COPYDATA), 1);
        }
        // A quit message left in the queue would otherwise be met by the next case.
        DrainQuit();
    }
}

TEST_F(Frame, TheLobbyAliveCheckEndsTheLoopWithoutALeaveRequest)
{
    // There is no server here. The first second passes with the lobby present and must not end the
    // loop; only after the lobby has vanished does the next check do so, and the frame itself
    // stays.
    Start();
    MSG msg;
    platform::AdvanceManualClock(1000);
    platform::PumpMessages();
    EXPECT_FALSE(::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    lobby.Vanish();
    platform::AdvanceManualClock(1000);
    platform::PumpMessages();
    EXPECT_TRUE(::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_TRUE(FrameAlive());
}

TEST_F(Frame, TheStatisticsAndAutoLeaveTimers)
{
    Begin();
    // An interval of zero leaves no timer at all. Otherwise the interval is in seconds: 2 fires
    // once the clock has moved 2000 milliseconds.
    frame->SetNetStatsTimer(0);  // no busy timer
    EXPECT_EQ(frame->GetTimerHandle(CGameFrameWnd::kStatsTimer), 0u);
    frame->SetNetStatsTimer(2);
    platform::AdvanceManualClock(2000);
    platform::PumpMessages();
    EXPECT_TRUE(server->WaitFor("net stats user 1001"));

    // The table's handle is set by hand, so that its return to zero below shows that the frame's
    // timer cleared it.
    frame->table.SetAutoLeaveHandle(CGameTableView::kAutoLeaveTimerId);
    frame->SetTimer(CGameFrameWnd::kAutoLeaveTimer, 5000);
    platform::AdvanceManualClock(5000);
    platform::PumpMessages();
    EXPECT_EQ(frame->table.GetAutoLeaveTimer(), 0u);
    EXPECT_EQ(boxes, std::vector<std::string>{"由于您长时间没有开始，系统请您离开游戏！"});
}

TEST_F(Frame, MaximisedTheFrameCoversTheWorkAreaWithItsBordersOutside)
{
    Start();
    // The area is 1024 by 720 and starts 20 below the top. With borders of 4, for example, the
    // frame would lie at -4, 16 and measure 1032 by 728.
    platform::SetWorkAreaForTest(RECT{0, 20, 1024, 740});
    const int bx = GetSystemMetrics(SM_CXFRAME), by = GetSystemMetrics(SM_CYFRAME);
    ::SendMessage(frameWnd, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(1024, 720));
    RECT r;
    frame->GetWindowRect(&r);
    EXPECT_EQ(r.left, -bx);
    EXPECT_EQ(r.top, 20 - by);
    EXPECT_EQ(r.right - r.left, 1024 + 2 * bx);
    EXPECT_EQ(r.bottom - r.top, 720 + 2 * by);
    ::SendMessage(frameWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));  // other sizes: the base's alone
    RECT same;
    frame->GetWindowRect(&same);
    EXPECT_EQ(same.right - same.left, r.right - r.left);
}

TEST_F(Frame, ThePlayerListsHeight)
{
    struct Case {
        std::int32_t clientOptions;
        int looker;
        int height;
    };
    // The lower height of 104 needs both option 0x8 and a seated user. A looker-on with the same
    // option keeps 5 * 32 + 40 = 200.
    const Case cases[] = {{0, 0, 5 * 32 + 40}, {0x8, 0, 104}, {0x8, 1, 5 * 32 + 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clientOptions + c.looker);
        fields.hasClientOptions = true;
        fields.clientOptions = c.clientOptions;
        fields.lookerOn = c.looker;
        Restart();
        EXPECT_EQ(frame->GetPlayerPaneHeight(), c.height);
    }
}

}  // namespace
