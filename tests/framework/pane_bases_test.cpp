// The panes' bases: a pane reaches one pixel under its splitter's border,
// the table pane keeps its size and stretches its background only on a real
// change, shows the cursor of its mode, and sends the table-change, random
// table and relief requests only in the rooms that offer them, handing the
// relief results to the application.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "framework/game_form_view.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_table_view.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "tests/framework/framework_fixture.h"

namespace {

constexpr UINT kPaneTemplate = 140;
constexpr int kClientExtended = 0x40;
constexpr int kClientAutoLeave = 0x80;
constexpr int kClientRandomTable = 0x02;

class Pane : public CGameTableView {
public:
    Pane() : CGameTableView(kPaneTemplate) {}
    void SetCursorMode(int mode) { m_cursorMode = mode; }
    // A background of one colour, as the host view could give one.
    void SetBackground(int width, int height, COLORREF colour)
    {
        CDC screen;
        screen.CreateCompatibleDC(nullptr);
        m_background = ::CreateCompatibleBitmap(screen.GetSafeHdc(), width, height);
        // The former bitmap goes back in at the end, because GDI lets a bitmap be selected into
        // only one device context at a time and the pane has to draw from this one.
        HGDIOBJ old = ::SelectObject(screen.GetSafeHdc(), m_background);
        RECT all{0, 0, width, height};
        screen.FillSolidRect(&all, colour);
        ::SelectObject(screen.GetSafeHdc(), old);
    }
};

// Hands the base frame the test's own pane. GetTableView() gives null until Open() has made that
// pane.
class Frame : public CGameFrameWnd {
public:
    Pane* pane = nullptr;
    CGameTableView* GetTableView() override { return pane; }
};

// Holds either kind of result: activity takes the value passed along with it, and a config result
// leaves amount at 0.
struct Relief {
    int success;
    std::string text;
    int activity;
    int first;   // the config's first byte, or the claim's place
    int amount;  // the claim's silver
};

class ReliefApp : public fwtest::TestApp {
public:
    // A null config is noted as -1, which tells it from a record whose first byte is 0. The text
    // and the byte are copied here, so the results do not depend on how long the caller keeps
    // them.
    void OnWelfareConfigResult(int success, const char* text, int value, const WelfareConfig* config) override
    {
        results.push_back({success, text ? text : "", value, config ? config->bytes[0] : -1, 0});
    }
    void OnWelfareClaimResult(int success, const char* text, int value, int place, int amount) override
    {
        results.push_back({success, text ? text : "", value, place, amount});
    }
    std::vector<Relief> results;
};

class PaneBases : public fwtest::FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        // SetUp() runs for each test and again inside the request test's loop, so the template is
        // registered only when it cannot be found.
        if (!platform::FindDialogTemplate(kPaneTemplate))
            platform::RegisterDialogTemplate(kPaneTemplate,
                                             DialogTemplate{WS_CHILD, 0, 0, 0, 100, 100, nullptr, "宋体", 9, {}});
    }
    // The options reach the application as in a launch: written into the launch string and parsed.
    // Then come the frame, its pane as a child and last the main window pointer. The default port
    // serves tests that do not connect.
    void Open(int clientOptions, int port = 21300)
    {
        LaunchFields fields = fwtest::PlayerFields(port);
        fields.clientOptions = clientOptions;
        app = std::make_unique<ReliefApp>();
        app->OverrideModuleDir(programDir);
        app->SetCommandLine(FormatLaunchString(fields));
        ASSERT_EQ(app->ParseLaunchString(), 1);
        frame = new Frame;  // frames and views delete themselves when destroyed
        ASSERT_TRUE(frame->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0));
        frame->pane = new Pane;
        ASSERT_TRUE(frame->pane->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), frame, 1));
        app->m_pMainWnd = frame;
    }
    // Runs with or without an Open() before it, hence the null checks. The connection goes first,
    // then the main window pointer is cleared before the frame it names is destroyed. The frame
    // deletes itself, so its pointer is only dropped, and the application outlives the windows.
    void TearDown() override
    {
        if (app) {
            app->CloseConnection();
            app->m_pMainWnd = nullptr;
        }
        if (frame)
            frame->DestroyWindow();
        frame = nullptr;
        app.reset();
        FrameworkTest::TearDown();
    }
    // Places of the pane in its frame's client area.
    CRect PaneRect() const
    {
        CRect r;
        frame->pane->GetWindowRect(&r);
        frame->ScreenToClient(&r);
        return r;
    }
    bool Connect(gameserver::GameServer& server)
    {
        SeatOwnUser(*app);
        return FrameworkTest::Connect(*app) && server.WaitFor("greeting");
    }

    std::unique_ptr<ReliefApp> app;
    Frame* frame = nullptr;
};

TEST_F(PaneBases, APaneCoversItsSplitterBorderButKeepsWhatTheCallerKeeps)
{
    Open(0);
    // Asked for (10, 20) with 100 by 50, the pane grows one pixel on each side: left 9, top 19,
    // right 110 + 1, bottom 70 + 1.
    frame->pane->MoveWindow(10, 20, 100, 50);
    EXPECT_EQ(PaneRect(), CRect(9, 19, 111, 71));
    // With SWP_NOMOVE only the size is widened: 60 by 30 becomes 62 by 32 from the unmoved corner,
    // so 9 + 62 = 71 and 19 + 32 = 51. Shifting the corner a second time would put the left edge
    // at 8.
    frame->pane->SetWindowPos(nullptr, 0, 0, 60, 30, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(PaneRect(), CRect(9, 19, 71, 51));  // the place stays, the size grows
    frame->pane->SetWindowPos(nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(PaneRect(), CRect(4, 4, 66, 36));  // the size stays, the place moves
}

TEST_F(PaneBases, TheTablePaneRedoesItsSizeOnlyOnARealChange)
{
    struct Case {
        const char* name;
        int width, height;
        bool changed;
    };
    const Case cases[] = {
        {"same size", 102, 102, false},
        {"no width", 0, 80, false},
        {"no height", 80, 0, false},
        {"new size", 80, 60, true},
    };
    Open(0);
    Pane* pane = frame->pane;
    pane->SetBackground(4, 4, RGB(10, 200, 30));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the pane back to 102 by 102 after the case before and paints it. With nothing left
        // to paint, an update area found after the next WM_SIZE must come from that message.
        pane->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(102, 102));
        pane->UpdateWindow();
        ASSERT_FALSE(pane->GetUpdateRect(nullptr));
        pane->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.width, c.height));
        EXPECT_EQ(pane->GetUpdateRect(nullptr) != FALSE, c.changed);
        const int keptWidth = c.changed ? c.width : 102;
        const int keptHeight = c.changed ? c.height : 102;
        EXPECT_EQ(pane->GetViewWidth(), keptWidth);
        EXPECT_EQ(pane->GetViewHeight(), keptHeight);
        // The stretched copy covers the kept size with the background.
        BITMAP info{};
        ASSERT_TRUE(::GetObject(pane->GetStretchedBackground(), sizeof info, &info));
        EXPECT_EQ(info.bmWidth, keptWidth);
        EXPECT_EQ(info.bmHeight, keptHeight);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), pane->GetStretchedBackground());
        // The far corner is read because a copy that covered only the background's own 4 by 4
        // pixels would not reach it.
        EXPECT_EQ(dc.GetPixel(keptWidth - 1, keptHeight - 1), RGB(10, 200, 30));
        ::SelectObject(dc.GetSafeHdc(), old);
    }
}

TEST_F(PaneBases, ATablePaneWithoutBackgroundKeepsNoStretchedCopy)
{
    Open(0);
    frame->pane->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(70, 40));
    EXPECT_EQ(frame->pane->GetViewWidth(), 70);
    EXPECT_EQ(frame->pane->GetStretchedBackground(), nullptr);
}

TEST_F(PaneBases, TheTablePaneShowsTheCursorOfItsMode)
{
    const std::pair<int, const char*> cases[] = {
        {CGameTableView::kHandCursor, IDC_HAND},
        {CGameTableView::kSizeAllCursor, IDC_SIZEALL},
        {CGameTableView::kArrowCursor, IDC_ARROW},
    };
    Open(0);
    for (auto [mode, cursor] : cases) {
        SCOPED_TRACE(mode);
        // The cursor is cleared before the message, so one left by the round before cannot pass
        // for this mode's.
        frame->pane->SetCursorMode(mode);
        ::SetCursor(nullptr);
        EXPECT_TRUE(frame->pane->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(frame->pane->m_hWnd),
                                             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
        EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, cursor));
    }
}

TEST_F(PaneBases, TableRequestsGoOutOnlyInTheRoomsThatOfferThem)
{
    struct Case {
        const char* name;
        int options;
        void (CGameTableView::*request)();
        const char* sent;  // null: nothing goes out
        bool autoLeaveRestarted;
    };
    // In these cases a table change goes out with bits 0x40 and 0x80 set and 0x02 clear, and a
    // random table request goes out only with 0x02 set.
    const Case cases[] = {
        {"change in an auto-leave room", kClientExtended | kClientAutoLeave, &CGameTableView::RequestTableChange,
         "request 201300", true},
        {"change without the extended enter", kClientAutoLeave, &CGameTableView::RequestTableChange, nullptr, false},
        {"change where tables are random", kClientExtended | kClientAutoLeave | kClientRandomTable,
         &CGameTableView::RequestTableChange, nullptr, false},
        {"random table where tables are random", kClientAutoLeave | kClientRandomTable,
         &CGameTableView::RequestRandomTable, "request 201302", false},
        {"random table elsewhere", kClientExtended | kClientAutoLeave, &CGameTableView::RequestRandomTable, nullptr,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gameserver::GameServer server;
        ASSERT_TRUE(server.Start());
        server.SetReply(kReqChangeTable, kReplyOk);
        server.SetReply(kReqRandomTable, kReplyOk);
        Open(c.options, server.port());
        ASSERT_TRUE(Connect(server));
        // InitAutoLeave() alone leaves the timer at 0, as the cases that send nothing expect, so a
        // timer found later was started by the table change.
        frame->pane->InitAutoLeave();
        (frame->pane->*c.request)();
        // A marker request shows that whatever the case sent came before it.
        app->connection.SendValue(1);
        ASSERT_TRUE(server.WaitFor("noted 201180"));
        const auto transcript = server.Transcript();
        // The shortened text matches both 201300 and 201302, so a case that should send nothing
        // fails on either.
        const bool sent = std::any_of(transcript.begin(), transcript.end(), [&](const std::string& line) {
            return line.find("request 20130") != std::string::npos;
        });
        EXPECT_EQ(sent, c.sent != nullptr);
        if (c.sent) {
            EXPECT_TRUE(server.WaitFor(c.sent, 0));
        }
        EXPECT_EQ(frame->pane->GetAutoLeaveTimer() != 0, c.autoLeaveRestarted);
        // Done by hand while this round's server still exists, as that goes at the end of the loop
        // body. The last SetUp() leaves a fresh fixture for the test framework's own TearDown().
        TearDown();
        SetUp();
    }
}

TEST_F(PaneBases, ARefusedTableChangeLeavesTheAutoLeaveAlone)
{
    gameserver::GameServer server;
    ASSERT_TRUE(server.Start());
    // The request goes out as in an accepted change; only the reply differs. The timer staying at
    // 0 ties the restart to the reply, not to the sending.
    server.SetReply(kReqChangeTable, kReplyChangeTooOften);
    Open(kClientExtended | kClientAutoLeave, server.port());
    ASSERT_TRUE(Connect(server));
    frame->pane->InitAutoLeave();
    frame->pane->RequestTableChange();
    EXPECT_TRUE(server.WaitFor("request 201300", 0));
    EXPECT_EQ(frame->pane->GetAutoLeaveTimer(), 0u);
}

TEST_F(PaneBases, ReliefResultsReachTheApplication)
{
    gameserver::GameServer server;
    ASSERT_TRUE(server.Start());
    gameserver::Bytes config(kWelfareConfigSize, 0);
    config[0] = 42;
    server.SetReply(kReqWelfareConfig, kReplyOk, config);
    // The amount is sent lowest byte first: 0x2C + 0x01 * 256 = 44 + 256 = 300.
    server.SetReply(kReqWelfareClaim, kReplyOk, {0x2C, 0x01, 0, 0});  // 300 silver
    Open(0, server.port());
    ASSERT_TRUE(Connect(server));
    frame->pane->RequestWelfareConfig(7);
    frame->pane->RequestWelfareClaim(7, 1);
    // From here the config request fails. The application is still called, with a zeroed record
    // instead of null, so first reads 0 and not -1.
    server.SetReply(kReqWelfareConfig, kReplyText + 1);
    frame->pane->RequestWelfareConfig(8);
    ASSERT_EQ(app->results.size(), 3u);
    EXPECT_EQ(app->results[0].success, 1);
    EXPECT_EQ(app->results[0].activity, 7);
    EXPECT_EQ(app->results[0].first, 42);
    EXPECT_EQ(app->results[1].success, 1);
    EXPECT_EQ(app->results[1].first, 1);  // the place
    EXPECT_EQ(app->results[1].amount, 300);
    EXPECT_EQ(app->results[2].success, 0);
    EXPECT_EQ(app->results[2].activity, 8);
    EXPECT_EQ(app->results[2].first, 0);  // the record stays zeroed
}

}  // namespace
