// What the application and the requests ask of the frame's table pane: a
// hand runs while its one-second timer runs, the auto-leave time and timer
// follow the room's options, and leaving the table tells the pane.
#include <gtest/gtest.h>

#include "framework/game_frame_wnd.h"
#include "framework/game_table_view.h"
#include "platform/gui/dialog.h"
#include "tests/framework/framework_fixture.h"

namespace {

constexpr UINT kPaneTemplate = 140;

class Pane : public CGameTableView {
public:
    Pane() : CGameTableView(kPaneTemplate) {}
    int closed = 0;
    void OnServerClosed() override { ++closed; }
};

class Frame : public CGameFrameWnd {
public:
    Pane* pane = nullptr;
    CGameTableView* GetTableView() override { return pane; }
};

class TablePane : public fwtest::FrameworkTest {
protected:
    void Open(int clientOptions, int port = 21300)
    {
        if (!platform::FindDialogTemplate(kPaneTemplate))
            platform::RegisterDialogTemplate(kPaneTemplate,
                                             DialogTemplate{WS_CHILD, 0, 0, 0, 100, 100, nullptr, "宋体", 9, {}});
        LaunchFields fields = fwtest::PlayerFields(port);
        fields.clientOptions = clientOptions;
        app = MakeApp(fields);
        frame = new Frame;  // frames and views delete themselves when destroyed
        ASSERT_TRUE(frame->CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 200, 200), nullptr, 0));
        frame->pane = new Pane;
        ASSERT_TRUE(frame->pane->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), frame, 1));
        app->m_pMainWnd = frame;
    }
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
    std::unique_ptr<fwtest::TestApp> app;
    Frame* frame = nullptr;
};

TEST_F(TablePane, AHandRunsWhileTheSecondTimerRuns)
{
    Open(0);
    EXPECT_EQ(app->IsHandRunning(), 0);
    frame->pane->StartSecondTimer();
    EXPECT_NE(app->IsHandRunning(), 0);
    frame->pane->StopSecondTimer();
    EXPECT_EQ(app->IsHandRunning(), 0);
    frame->pane = nullptr;  // no table pane: no hand
    EXPECT_EQ(app->IsHandRunning(), 0);
}

TEST_F(TablePane, AutoLeaveNeedsBothOptionsAndATime)
{
    const std::pair<int, int> cases[] = {{0xC0, 120}, {0x40, 0}, {0x80, 0}, {0, 0}};
    for (auto [options, seconds] : cases) {
        SCOPED_TRACE(options);
        Open(options);
        EXPECT_EQ(frame->pane->StartAutoLeaveTimer(), 0u);  // no time yet
        frame->pane->InitAutoLeave();
        EXPECT_EQ(frame->pane->GetAutoLeaveSeconds(), seconds);
        const UINT_PTR timer = frame->pane->StartAutoLeaveTimer();
        EXPECT_EQ(timer != 0, seconds > 0);
        frame->pane->StopAutoLeaveTimer();
        EXPECT_EQ(frame->pane->GetAutoLeaveTimer(), 0u);
        TearDown();
        SetUp();
    }
}

TEST_F(TablePane, RequestsStartAndStopTheAutoLeave)
{
    gameserver::GameServer server;
    ASSERT_TRUE(server.Start());
    Open(0xC0, server.port());
    SeatOwnUser(*app);
    ASSERT_TRUE(Connect(*app));
    server.SetReply(kReqEnter, kReplyEntered);
    std::string text;
    ASSERT_EQ(app->connection.Enter(text), 1);
    EXPECT_EQ(frame->pane->GetAutoLeaveSeconds(), 120);
    ASSERT_NE(frame->pane->StartAutoLeaveTimer(), 0u);
    EXPECT_EQ(app->connection.StartGame(text), 1);  // a started hand ends the auto-leave
    EXPECT_EQ(frame->pane->GetAutoLeaveTimer(), 0u);

    // Leaving tells the server and the pane, then the link closes.
    app->LeaveTable();
    EXPECT_EQ(frame->pane->closed, 1);
    EXPECT_EQ(app->connection.IsConnected(), 0);
    EXPECT_TRUE(server.WaitFor("request 201120 length 96 one-way"));
}

}  // namespace
