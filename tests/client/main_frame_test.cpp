// The main frame with stand-in panes: its layout, the chat pane's fallback,
// the entered table relayed to the panes in order, the player-detail dialog,
// the question before leaving, the operation bar's commands and the
// splitters' skin.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <thread>

#include "client/client_resources.h"
#include "client/main_frame.h"
#include "client/operate_bar.h"
#include "framework/game_form_view.h"
#include "framework/wait_dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/skin_library.h"
#include "tests/client/client_fixture.h"

namespace {

// The framework builds the panes through their runtime classes with no arguments, so the log can't
// be handed to them and they reach it through this pointer. SetUp points it at the fixture's own
// vector; TearDown sets it back to null.
std::vector<std::string>* g_log = nullptr;

void Log(const std::string& line)
{
    // Without a fixture's log the line is dropped, so a pane may call this outside a running test.
    if (g_log)
        g_log->push_back(line);
}

// Panes that write down what reaches them.
class StandInTable : public CGameTableView {
    DECLARE_DYNCREATE(StandInTable)
public:
    StandInTable() : CGameTableView(140) {}
    // The line is written before the base class handles the message, so the log keeps the order of
    // arrival, and the message still goes on to the base.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_GAME_ENTERED)
            Log("table entered");
        return CGameTableView::WindowProc(message, wParam, lParam);
    }
};
IMPLEMENT_DYNCREATE(StandInTable, CGameTableView)

class StandInAdvert : public CGameFormView, public GameAdvertPaneHooks {
    DECLARE_DYNCREATE(StandInAdvert)
public:
    StandInAdvert() : CGameFormView(0) {}
    // The names come through the hook interface, not as a message. Joining them in seat order in
    // one line lets a test check their order too.
    void SetSeatNames(const std::string names[3]) override
    {
        Log("advert names " + names[0] + "," + names[1] + "," + names[2]);
    }
    // The same message reaches this pane in two forms: with wParam 0 when the table is entered,
    // and later with the page's address as a C string in wParam. The base class doesn't see it in
    // either form.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_GAME_ENTERED) {
            const auto* address = reinterpret_cast<const char*>(wParam);
            Log(address ? std::string("advert address ") + address : std::string("advert entered"));
            // The receiver of the message gives the address block back. This has to come after the
            // log line, whose std::string has copied the text by then.
            FreeAdvertAddress(wParam);
            return 0;
        }
        return CGameFormView::WindowProc(message, wParam, lParam);
    }
};
IMPLEMENT_DYNCREATE(StandInAdvert, CGameFormView)

// A form pane that notes the entered table under its name.
class NotingPane : public CGameFormView {
    // Dynamic, not dyncreate: the constructor needs a name, and creation by runtime class needs a
    // default constructor. The derived panes supply one and can then stand in FramePanes.
    DECLARE_DYNAMIC(NotingPane)
public:
    explicit NotingPane(const char* name) : CGameFormView(0), name_(name) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_GAME_ENTERED)
            Log(std::string(name_) + " entered");
        return CGameFormView::WindowProc(message, wParam, lParam);
    }

private:
    // Held as a bare pointer, not copied, so the text must outlive the pane. The derived panes
    // pass string literals.
    const char* name_;
};

IMPLEMENT_DYNAMIC(NotingPane, CGameFormView)

class StandInPlayers : public NotingPane {
    DECLARE_DYNCREATE(StandInPlayers)
public:
    StandInPlayers() : NotingPane("players") {}
};
IMPLEMENT_DYNCREATE(StandInPlayers, NotingPane)

class StandInChat : public NotingPane {
    DECLARE_DYNCREATE(StandInChat)
public:
    StandInChat() : NotingPane("chat") {}
};
IMPLEMENT_DYNCREATE(StandInChat, NotingPane)

// A chat pane whose window cannot be made.
class BrokenChat : public CGameFormView {
    DECLARE_DYNCREATE(BrokenChat)
public:
    BrokenChat() : CGameFormView(0) {}
    // Returning -1 from OnCreate makes the creation of the window fail, which is how a test gets a
    // pane class that can be named but not opened.
    int OnCreate(CREATESTRUCT*) override { return -1; }
};
IMPLEMENT_DYNCREATE(BrokenChat, CGameFormView)

class StandInChat2 : public CGameFormView {
    DECLARE_DYNCREATE(StandInChat2)
public:
    // This pane logs nothing; a test recognises it by its type in the splitter.
    StandInChat2() : CGameFormView(0) {}
};
IMPLEMENT_DYNCREATE(StandInChat2, CGameFormView)

constexpr UINT kInfoTemplate = 146;

class StandInInfo : public CDialog, public PlayerInfoHooks {
public:
    void SetPlayer(const UserRecord& record) override
    {
        // The quotes around the watching text make an empty one visible in the log.
        Log("info " + std::to_string(record.userId) + " watching '" + record.watching + "'");
    }
};

class MainFrameTest : public cltest::ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        g_log = &log;
        RegisterClientResources();
        platform::RegisterDialogTemplate(kInfoTemplate, DialogTemplate{WS_POPUP | DS_SETFONT, 0, 0, 0, 120, 80,
                                                                       nullptr, "宋体", 9, {}});
        // A fixed screen width makes the table pane's width, which is worked out from it, the same
        // on every machine.
        platform::SetSystemMetricForTest(SM_CXSCREEN, 1024);
        panes.table = RUNTIME_CLASS(StandInTable);
        panes.advert = RUNTIME_CLASS(StandInAdvert);
        panes.players = RUNTIME_CLASS(StandInPlayers);
        panes.chat = RUNTIME_CLASS(StandInChat);
        panes.chatFallback = RUNTIME_CLASS(StandInChat2);
        // Logs whether a scene came along, so the first line of a test's log also tells that the
        // scene existed when the engine was attached.
        panes.attachEngine = [](CGameTableView*, TableScene* scene) {
            Log(std::string("engine attached") + (scene ? " to the scene" : ""));
        };
        // Null tells the frame that no dialog could be made; the half-made object is deleted here
        // first. "info made" is logged after a successful Create, so counting that line counts the
        // dialogs.
        panes.makePlayerInfo = [](CWnd* frame) -> CDialog* {
            auto* info = new StandInInfo;
            if (!info->Create(kInfoTemplate, frame)) {
                delete info;
                return nullptr;
            }
            Log("info made");
            return info;
        };
        // The answer is read from the fixture at the time of the call, so a test can change it
        // after the frame is open.
        panes.runExitRequest = [this](CWnd*) -> INT_PTR {
            Log("exit request dialog");
            return exitRequestAnswer;
        };
        app = MakeZiPaiApp(Fields());
    }
    // The main window goes first, while the app it belongs to still exists, and the log pointer is
    // cleared after the app is gone, so panes can still write while they are torn down.
    void TearDown() override
    {
        if (CWnd* main = app->m_pMainWnd)
            main->DestroyWindow();
        app->m_pMainWnd = nullptr;
        SkinUnload();
        // The panes set by UsePanes are static and outlive the fixture, and runExitRequest
        // captures this fixture. Leaving them in place would let a later frame call into a
        // destroyed object.
        CMainFrame::UsePanes(GameFramePanes());
        app.reset();
        g_log = nullptr;
        ClientTest::TearDown();
    }
    // The panes are handed over before the document template is created, because the frame and its
    // panes are built in that step. A test that wants other panes must change the member before
    // calling this. Null means that no frame came up.
    CMainFrame* Open()
    {
        CMainFrame::UsePanes(panes);
        if (!app->CreateDocTemplate())
            return nullptr;
        return dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    }
    // Screen coordinates let windows with different parents be compared directly.
    static CRect ScreenRect(CWnd* w)
    {
        CRect r;
        w->GetWindowRect(&r);
        return r;
    }

    FramePanes panes;
    std::vector<std::string> log;
    INT_PTR exitRequestAnswer = IDCANCEL;
    std::unique_ptr<cltest::TestZiPaiApp> app;
};

TEST_F(MainFrameTest, TheTableIsOnTheLeftAndTheFourPanesOneAboveTheOtherOnTheRight)
{
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    int current = 0, minimum = 0;
    frame->OuterSplitter().GetColumnInfo(0, current, minimum);
    // In whole numbers 1024 * 13 is 13312, divided by 18 is 739, and 40 more gives the 779
    // expected of the column below.
    EXPECT_EQ(frame->GetTablePaneWidth(), 1024 * 13 / 18 + 40);
    EXPECT_EQ(current, 779);
    // The heights of the upper three rows; the fourth row, the chat, is not checked.
    const int heights[] = {50, 160, 168};
    for (int row = 0; row < 3; ++row) {
        frame->InnerSplitter().GetRowInfo(row, current, minimum);
        EXPECT_EQ(current, heights[row]) << row;
    }
    EXPECT_NE(dynamic_cast<StandInTable*>(frame->GetTableView()), nullptr);
    EXPECT_NE(dynamic_cast<COperateView2*>(frame->GetOperateView()), nullptr);
    EXPECT_NE(dynamic_cast<StandInAdvert*>(frame->GetAdPane()), nullptr);
    EXPECT_NE(dynamic_cast<StandInPlayers*>(frame->GetPlayerView()), nullptr);
    EXPECT_NE(dynamic_cast<StandInChat*>(frame->GetChatView()), nullptr);
    // The dialog bar holds the top, the splitter the rest.
    ASSERT_NE(frame->GetOperateBar(), nullptr);
    EXPECT_EQ(ScreenRect(frame->GetOperateBar()).bottom, ScreenRect(&frame->OuterSplitter()).top);
    // The whole log is compared, so this also shows that opening the frame relays no entered table
    // and makes no detail dialog.
    EXPECT_EQ(log, std::vector<std::string>{"engine attached to the scene"});
    EXPECT_EQ(frame->GetWindowText(), "大字牌");
    EXPECT_TRUE(frame->GetWidget()->grab().save("main_frame.png"));
}

TEST_F(MainFrameTest, WithoutItsChatPaneTheFrameTakesTheFallbackAndHasNoChat)
{
    panes.chat = RUNTIME_CLASS(BrokenChat);
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetChatView(), nullptr);
    // The fallback sits in row 3, the chat's place, yet GetChatView above stays null: the frame
    // doesn't pass the fallback off as a chat.
    EXPECT_NE(dynamic_cast<StandInChat2*>(frame->InnerSplitter().GetPane(3, 0)), nullptr);
    frame->SendMessage(WM_GAME_ENTERED);
    // The log isn't cleared here, so entry 0 is the engine's line from opening and entry 1 is the
    // first pane the relay reached. With a chat that would be "chat entered".
    EXPECT_EQ(log[1], "players entered");  // the relay skips the chat
}

TEST_F(MainFrameTest, APaneThatCannotBeMadeFailsTheFrame)
{
    // The advert pane has no fallback, so its failure alone is enough to fail the frame.
    panes.advert = RUNTIME_CLASS(BrokenChat);
    EXPECT_EQ(Open(), nullptr);
    // The advert is restored first so that the second failure can come from the chat alone, this
    // time with no fallback to take its place.
    panes.advert = RUNTIME_CLASS(StandInAdvert);
    panes.chatFallback = nullptr;
    panes.chat = RUNTIME_CLASS(BrokenChat);
    EXPECT_EQ(Open(), nullptr);
}

TEST_F(MainFrameTest, TheEnteredTableReachesEveryPaneInOrderAndTheAdvertItsNamesAndAddress)
{
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    const char* names[] = {"东家", "自己", "西家"};
    for (int seat = 0; seat < 3; ++seat)
        std::strcpy(app->GetSeatRecord(seat)->name, names[seat]);
    fwtest::WriteFile(app->GetProductIniPath(), "[ADVERT]\nWWW3=http://ads.example/page\n");
    // Drops the engine's line from opening, so the comparison below starts with the relay.
    log.clear();
    frame->SendMessage(WM_GAME_ENTERED);
    // The address is not among these lines: when SendMessage returns, the advert has had its first
    // message and the names, and the address is still waiting in the queue.
    EXPECT_EQ(log, (std::vector<std::string>{"chat entered", "players entered", "table entered",
                                             "advert entered", "advert names 东家,自己,西家"}));
    // Delivers the queued message that carries the address, which then becomes the last line.
    platform::PumpMessages();
    EXPECT_EQ(log.back(), "advert address http://ads.example/page");
}

TEST_F(MainFrameTest, EnteringARunningHandStartsTheHandTimer)
{
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    struct Case {
        int status, inProgress;
        bool timer;
    };
    // The timer needs both the status and the hand in progress; either one alone doesn't start it.
    const Case cases[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status * 10 + c.inProgress);
        // The first case leaves the timer running. Without this stop the cases that expect none
        // would see the old one.
        frame->GetTableView()->StopSecondTimer();
        app->GetDataStore()->SetStatusWord(c.status);
        app->SetGameInProgress(c.inProgress);
        frame->SendMessage(WM_GAME_ENTERED);
        EXPECT_EQ(app->IsHandRunning() != 0, c.timer);
    }
}

TEST_F(MainFrameTest, TheDetailDialogIsMadeOnceAndShowsWhatALookerOnWatches)
{
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    std::strcpy(app->GetSeatRecord(2)->name, "西家");
    // Zeroed, so the watching text is empty as sent. The name expected in the log must have been
    // filled in by the frame from the record of seat 2.
    UserRecord looker{};
    looker.userId = 3003;
    looker.lookerOn = 1;
    looker.chair = 2;
    UserRecord seated{};
    seated.userId = 2002;
    seated.chair = 0;
    std::strcpy(seated.watching, "as sent");
    UserRecord lookerOfNoChair = looker;
    // Chair 9 names no seat at this table, so the text that came with the record has to survive.
    lookerOfNoChair.chair = 9;
    std::strcpy(lookerOfNoChair.watching, "kept");
    log.clear();
    // The message carries a pointer to a record on the stack. That works because SendMessage
    // returns after the frame has handled it.
    frame->SendMessage(WM_GAME_LOBBYMSG, reinterpret_cast<WPARAM>(&looker));
    frame->SendMessage(WM_GAME_LOBBYMSG, reinterpret_cast<WPARAM>(&seated));
    frame->SendMessage(WM_GAME_LOBBYMSG, reinterpret_cast<WPARAM>(&lookerOfNoChair));
    // One "info made" for three showings: the later players reuse the first dialog. A seated
    // player's text is passed on as sent.
    EXPECT_EQ(log, (std::vector<std::string>{"info made", "info 3003 watching '西家'", "info 2002 watching 'as sent'",
                                             "info 3003 watching 'kept'"}));
    CDialog* info = frame->GetPlayerInfoDialog();
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsWindowVisible());
    const CRect dialog = ScreenRect(info), players = ScreenRect(frame->GetPlayerView());
    // The dialog stands 5 pixels to the left of the player pane, its top level with the table's.
    EXPECT_EQ(dialog.right, players.left - 5);
    EXPECT_EQ(dialog.top, ScreenRect(frame->GetTableView()).top);
}

TEST_F(MainFrameTest, LeavingAsksTheExitRequestUntilBothAreUsedAndThenTheBox)
{
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    struct Case {
        const char* name;
        int requests;
        int locked;
        INT_PTR dialogAnswer;
        int boxAnswer;
        int result;
        std::vector<std::string> calls;
        std::vector<std::string> boxes;
    };
    // With fewer than two requests the dialog decides: IDOK gives 1, IDCANCEL gives 0, and no box
    // appears. From two on, the box decides instead. In the locked room the result is 0 although
    // the box is answered with IDOK, so that box merely informs.
    const Case cases[] = {
        {"no request yet, dialog agrees", 0, 0, IDOK, IDOK, 1, {"exit request dialog"}, {}},
        {"one request made, dialog cancelled", 1, 0, IDCANCEL, IDOK, 0, {"exit request dialog"}, {}},
        {"both used in a locked room", 2, 1, IDOK, IDOK, 0, {},
         {"生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)"}},
        {"both used, leaving confirmed", 2, 0, IDOK, IDOK, 1, {},
         {"游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？"}},
        {"both used, leaving cancelled", 3, 0, IDOK, IDCANCEL, 0, {},
         {"游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        boxes.clear();
        std::int32_t count = c.requests;
        // The counts are 32-bit values in the game buffer from byte 1532 on, one per chair: for
        // chair 1 the count is at 1536. The copy avoids any demand on alignment.
        std::memcpy(app->GetGameBuffer() + 1532 + 4 * app->GetChairNo(), &count, 4);
        // Bit 14 of the room options, 16384, marks the locked room.
        app->SetRoomOptions(c.locked ? 1 << 14 : 0);
        exitRequestAnswer = c.dialogAnswer;
        boxAnswer = c.boxAnswer;
        EXPECT_EQ(frame->ConfirmLeave(), c.result);
        EXPECT_EQ(log, c.calls);
        EXPECT_EQ(boxes, c.boxes);
    }
}

TEST_F(MainFrameTest, AChairOutsideTheTableReadsNoExitRequestCount)
{
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    std::memset(app->GetGameBuffer() + 1532, 9, 28);
    app->SetChairNo(-1);
    log.clear();
    frame->ConfirmLeave();
    // With chair -1 the frame asks as it does when no request has been used.
    EXPECT_EQ(log, std::vector<std::string>{"exit request dialog"});
}

TEST_F(MainFrameTest, TheRulesAndForumCommandsOpenTheDeploymentsPages)
{
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    // The two commands hand their work to this thread, so it has to run before they are sent.
    ASSERT_EQ(app->StartCommThread(), 1);
    // Addresses that are no web pages: nothing is started, the wait text shows.
    fwtest::WriteFile(app->GetProductIniPath(), "[WEB]\nHome=file://home/\nForum=file://forum/bbs\n");
    frame->SendMessage(WM_COMMAND, kOperateRules);
    EXPECT_EQ(app->GetWaitDialog()->GetText(), "正在打开file://home/game/kwtb.html...");
    frame->SendMessage(WM_COMMAND, kOperateForum);
    EXPECT_EQ(app->GetWaitDialog()->GetText(), "正在打开file://forum/bbs...");
    // Both jobs come back to the frame (which frees their blocks).
    int back = 0;
    // A limit of ten seconds keeps a job that never returns from hanging the test. The steady
    // clock isn't moved by changes to the system time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    MSG message;
    while (back < 2 && std::chrono::steady_clock::now() < end) {
        // The filter takes this one message for the frame and leaves others in the queue, so the
        // count isn't mixed with unrelated traffic.
        if (::PeekMessage(&message, frame->m_hWnd, WM_GAME_CLEARSTATUS, WM_GAME_CLEARSTATUS, PM_REMOVE)) {
            ::DispatchMessage(&message);
            ++back;
        }
        std::this_thread::yield();
    }
    // An EXPECT, not an ASSERT, so that the thread is stopped below even when a job is missing.
    EXPECT_EQ(back, 2);
    app->StopCommThread();
}

TEST_F(MainFrameTest, TheSkinGivesTheSplittersTheirBarsAndTheOperationBarItsLook)
{
    ASSERT_TRUE(cltest::WriteFrameSkin(programDir, QColor(200, 40, 40)));
    // The settings are loaded before the frame is opened. Nothing here reloads them later, so the
    // styles and sizes checked below are those the windows took up while being built.
    app->GetSkinSettings()->Load();
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->OuterSplitter().GetBarStyle(), DWORD(CFlatSplitterWnd::kBitmaps));
    EXPECT_EQ(frame->InnerSplitter().GetBarStyle(), DWORD(CFlatSplitterWnd::kBitmaps));
    EXPECT_NE(frame->GetOperateView()->GetBackground(), nullptr);
    EXPECT_EQ(frame->GetOperateView()->GetButtonWidth(), 40);
}

}  // namespace
