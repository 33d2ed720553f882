// Leaving a running hand: the request dialog's buttons by the requests sent
// and the table's force-quit block, a request with its reason, a failed one,
// force quitting; another player's request as a notice answered yes or no
// from the player list, one notice per asker.
#include <gtest/gtest.h>

#include <functional>

#include "client/exit_request_dlg.h"
#include "client/player_view.h"
#include "tests/client/right_column_fixture.h"

namespace {

using coltest::ChatText;
using coltest::kEast;
using coltest::kWest;
using coltest::Tick;

// Runs the player's part once the dialog stands, then ends it with
// "继续游戏" unless the part ended it.
class ScriptedRequest : public CExitRequestDlg {
public:
    using CExitRequestDlg::CExitRequestDlg;
    // Reads the controls while their windows exist, since they are gone once DoModal has returned.
    // The player's part is posted, not called, so it runs from the modal loop after initialisation
    // is complete.
    BOOL OnInitDialog() override
    {
        const BOOL result = CExitRequestDlg::OnInitDialog();
        CWnd* request = GetDlgItem(kExitRequestButton);
        CWnd* force = GetDlgItem(IDOK);
        requestText = request->GetWindowText();
        requestEnabled = request->IsWindowEnabled() != 0;
        // Reads the style bit because the dialog itself is not shown yet at this point, and
        // IsWindowVisible also depends on the parent.
        forceShown = (force->GetStyle() & WS_VISIBLE) != 0;
        request->GetWindowRect(&requestRect);
        // GetWindowRect gives screen coordinates. Turned into client ones, the expected left edge
        // of 22 or 62 does not depend on where the dialog opened.
        ScreenToClient(&requestRect);
        PostMessage(kPlay);
        return result;
    }
    // Takes only kPlay for itself and leaves every other message to the real dialog, so the
    // buttons run their own handlers.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kPlay)
            return CExitRequestDlg::WindowProc(message, wParam, lParam);
        if (!screenshot.empty()) {
            UpdateWindow();
            GetWidget()->grab().save(screenshot.c_str());
        }
        if (play)
            play(*this);
        // A part that ended the dialog leaves it hidden or without a window, and its result has to
        // stand. If it is still up, the posted cancel ends the modal loop, which would otherwise
        // wait for ever.
        if (m_hWnd && IsWindowVisible())
            PostMessage(WM_COMMAND, IDCANCEL);
        return 0;
    }
    static constexpr UINT kPlay = WM_APP + 1;
    // Builds the WM_COMMAND of a real click: the id in the low word, BN_CLICKED in the high word
    // and the control's handle behind. It is sent, not posted, so the handler has finished when
    // Press returns.
    void Press(int id) { SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(id)->m_hWnd)); }
    std::string Reason()
    {
        std::string text;
        GetDlgItemText(kExitReasonBox, text);
        return text;
    }

    // Runs inside DoModal, so a lambda may capture the test's locals by reference.
    std::function<void(ScriptedRequest&)> play;
    std::string requestText;
    bool requestEnabled = false;
    bool forceShown = false;
    CRect requestRect;
    std::string screenshot;
};

class ExitRequests : public coltest::RightColumnTest {
protected:
    void SetUp() override
    {
        RightColumnTest::SetUp();
        frame = OpenEnteredFrame();
        ASSERT_NE(frame, nullptr);
    }
    // Copies the flag into the start info at its byte offset. With 0 the dialog offers force
    // quitting, with 1 it does not. Set it before the dialog runs, because forceShown is taken
    // during initialisation.
    void BlockForceQuit(int block)
    {
        std::memcpy(app->GetDataStore()->GetStartInfo() + state_offset::kForceQuitBlock, &block, 4);
    }
    INT_PTR Run(ScriptedRequest& dialog) { return dialog.DoModal(); }
    CPlayerView* Players() { return dynamic_cast<CPlayerView*>(frame->GetPlayerView()); }
    std::string Chat() { return ChatText(frame->GetChatView()); }
    // Gives up after 40 ticks, so a notice that never settles fails the test instead of hanging
    // it.
    static void Rise(CExitReplyDlg* notice)
    {
        for (int i = 0; i < 40 && notice->IsRising(); ++i)
            Tick();
        Tick();
    }
    CMainFrame* frame = nullptr;
};

// Two requests are allowed: the label shows what is left and the button goes grey at none. The
// third request of the fourth case would make it -1, yet the label stays at 0. With force quitting
// blocked the request button moves from 22 to 62.
TEST_F(ExitRequests, TheButtonsFollowTheRequestsSentAndTheForceQuitBlock)
{
    struct Case {
        int sent, blocked;
        const char* text;
        bool enabled, forceShown;
        int requestLeft;
    };
    const Case cases[] = {
        {0, 0, "请求退出(2)", true, true, 22},  {1, 0, "请求退出(1)", true, true, 22},
        {2, 0, "请求退出(0)", false, true, 22}, {3, 0, "请求退出(0)", false, true, 22},
        {0, 1, "请求退出(2)", true, false, 62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent * 10 + c.blocked);
        // Clears the request counts, which would otherwise add up from case to case.
        std::memset(app->GetDataStore()->GetBuffer() + state_offset::kExitRequests, 0, 12);
        for (int i = 0; i < c.sent; ++i)
            app->GetDataStore()->AddExitRequest(app->GetChairNo());
        BlockForceQuit(c.blocked);
        ScriptedRequest dialog(frame);
        EXPECT_EQ(Run(dialog), IDCANCEL);
        EXPECT_EQ(dialog.requestText, c.text);
        EXPECT_EQ(dialog.requestEnabled, c.enabled);
        EXPECT_EQ(dialog.forceShown, c.forceShown);
        EXPECT_EQ(dialog.requestRect, CRect(c.requestLeft, 115, c.requestLeft + 82, 140));
    }
}

// The reason starts at byte 16 of a record of fixed size and is read up to its terminator, so an
// empty reason is sent as a full record too.
TEST_F(ExitRequests, ARequestSendsTheReasonCountsAndTellsTheTable)
{
    for (const char* reason : {"家里有事，先走一步", ""}) {
        SCOPED_TRACE(reason);
        // Only the sent list is emptied between the passes. The count and the chat run on, which
        // is why two requests and two lines are expected after the loop.
        app->connection.sent.clear();
        ScriptedRequest dialog(frame);
        dialog.play = [&](ScriptedRequest& d) {
            d.SetDlgItemText(kExitReasonBox, reason);
            d.Press(kExitRequestButton);
        };
        // This result does not show who closed the dialog: the cancel posted after the player's
        // part gives the same value.
        EXPECT_EQ(Run(dialog), IDCANCEL);
        ASSERT_EQ(app->connection.Ids(), std::vector<int>{kReqExitAsk});
        const auto& sent = app->connection.sent[0];
        ASSERT_EQ(sent.bytes.size(), sizeof(ExitAskRecord));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.bytes.data() + 16)), reason);
    }
    EXPECT_EQ(app->GetDataStore()->GetExitRequests(app->GetChairNo()), 2);
    EXPECT_EQ(Chat(), " 自己请求退出 \r 自己请求退出 \r");
}

TEST_F(ExitRequests, AReasonLongerThanThirtyCharactersIsSentAsItsFirstThirty)
{
    // The one-byte letter puts the two-byte characters at odd offsets, so a cut at an even length
    // falls inside one. Thirty characters are 1 + 29 * 2 = 59 bytes.
    std::string reason = "a";
    for (int i = 0; i < 35; ++i)
        reason += "走";
    ScriptedRequest dialog(frame);
    dialog.play = [&](ScriptedRequest& d) {
        d.SetDlgItemText(kExitReasonBox, reason.c_str());
        d.Press(kExitRequestButton);
    };
    Run(dialog);
    ASSERT_EQ(app->connection.sent.size(), 1u);
    // 59 bytes: the 60th would split a character.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(app->connection.sent[0].bytes.data() + 16)),
              reason.substr(0, 59));
}

// The connection writes the request down even when it fails, so the id is seen here while the
// count stays 0 and the chat stays empty. Both follow a successful reply only.
TEST_F(ExitRequests, AFailedRequestNeitherCountsNorTellsTheTable)
{
    app->connection.fail = true;
    ScriptedRequest dialog(frame);
    dialog.play = [](ScriptedRequest& d) {
        d.SetDlgItemText(kExitReasonBox, "走了");
        d.Press(kExitRequestButton);
    };
    EXPECT_EQ(Run(dialog), IDCANCEL);
    EXPECT_EQ(app->connection.Ids(), std::vector<int>{kReqExitAsk});
    EXPECT_EQ(app->GetDataStore()->GetExitRequests(app->GetChairNo()), 0);
    EXPECT_EQ(Chat(), "");
}

TEST_F(ExitRequests, ForceQuitEndsTheDialogOnlyWhenTheTableAllowsIt)
{
    for (int blocked : {0, 1}) {
        SCOPED_TRACE(blocked);
        BlockForceQuit(blocked);
        ScriptedRequest dialog(frame);
        bool stillUp = false;
        dialog.play = [&](ScriptedRequest& d) {
            // Sent, so the handler has run before stillUp is read. When the table blocks force
            // quitting the dialog stays, and the closing cancel makes the result IDCANCEL.
            d.SendMessage(WM_COMMAND, IDOK);
            stillUp = d.m_hWnd && d.IsWindowVisible();
        };
        EXPECT_EQ(Run(dialog), blocked ? IDCANCEL : IDOK);
        EXPECT_EQ(stillUp, blocked == 1);
    }
    EXPECT_TRUE(app->connection.sent.empty());
}

TEST_F(ExitRequests, EnterInTheReasonIsALineBreakAndPressesNoButton)
{
    ScriptedRequest dialog(frame);
    // Both flags start at the failing value, so the test cannot pass if the player's part never
    // runs.
    BOOL taken = TRUE;
    bool stillUp = false;
    dialog.play = [&](ScriptedRequest& d) {
        MSG enter{d.GetDlgItem(kExitReasonBox)->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
        taken = d.PreTranslateMessage(&enter);
        stillUp = d.IsWindowVisible() != 0;
    };
    EXPECT_EQ(Run(dialog), IDCANCEL);
    EXPECT_FALSE(taken);  // to the reason box, not to the dialog's buttons
    EXPECT_TRUE(stillUp);
    EXPECT_TRUE(app->connection.sent.empty());
}

TEST_F(ExitRequests, AnotherPlayersRequestIsAnsweredFromTheList)
{
    struct Case {
        int link, agree;
        const char* line;
    };
    const Case cases[] = {{kExitReplyAgree, 1, " 自己答应东家老张的退出请求 \r"},
                          {kExitReplyRefuse, 0, " 自己拒绝东家老张的退出请求 \r"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.agree);
        app->connection.sent.clear();
        // The chat is compared as a whole, so the line of the case before must go first.
        frame->GetChatView()->SendMessage(WM_CHAT_CLEAR);
        Players()->ShowExitAsk(kEast, "有事");
        CExitReplyDlg* notice = CExitReplyDlg::FindOpen(kEast);
        ASSERT_NE(notice, nullptr);
        EXPECT_STREQ(notice->GetReason(), "有事");
        EXPECT_EQ(notice->GetDlgItem(kExitReplyName)->GetWindowText(), "东家老张");
        notice->SendMessage(WM_COMMAND, MAKEWPARAM(c.link, STN_CLICKED));
        notice->SendMessage(WM_COMMAND, MAKEWPARAM(c.link, STN_CLICKED));  // once only
        // Delivers what the click posted. The request and the chat line are looked at only after
        // this.
        platform::PumpMessages();
        ASSERT_EQ(app->connection.Ids(), std::vector<int>{kReqExitReply});
        EXPECT_EQ(Word(app->connection.sent[0], 16), kEast);
        EXPECT_EQ(Word(app->connection.sent[0], 20), c.agree);
        EXPECT_EQ(Chat(), c.line);
        // The notice has to be gone before the next case, because a second request of the same
        // asker opens no new one while the first stands.
        for (int i = 0; i < 60 && CExitReplyDlg::FindOpen(kEast); ++i)
            Tick();
        EXPECT_EQ(CExitReplyDlg::FindOpen(kEast), nullptr);
    }
}

TEST_F(ExitRequests, AnAnswerThatDidNotGoOutIsNotShown)
{
    app->connection.fail = true;
    // Goes straight to the player list without a notice: the asker's chair, then 1 for yes.
    Players()->SendMessage(WM_EXIT_REPLY, kEast, 1);
    EXPECT_EQ(app->connection.Ids(), std::vector<int>{kReqExitReply});
    EXPECT_EQ(Chat(), "");
}

// Three requests from two askers give two notices. East's second request is dropped and the first
// reason stays. Answering West sends one reply and leaves East's notice open.
TEST_F(ExitRequests, OneNoticePerAskerAndEachAnsweredOnItsOwn)
{
    Players()->ShowExitAsk(kEast, "第一次");
    Players()->ShowExitAsk(kEast, "第二次");
    Players()->ShowExitAsk(kWest, "我也走");
    EXPECT_EQ(CPopupNotice::OpenNotices(), 2);
    ASSERT_NE(CExitReplyDlg::FindOpen(kEast), nullptr);
    EXPECT_STREQ(CExitReplyDlg::FindOpen(kEast)->GetReason(), "第一次");
    CExitReplyDlg::FindOpen(kWest)->SendMessage(WM_COMMAND, MAKEWPARAM(kExitReplyRefuse, STN_CLICKED));
    platform::PumpMessages();
    ASSERT_EQ(app->connection.sent.size(), 1u);
    EXPECT_EQ(Word(app->connection.sent[0], 16), kWest);
    EXPECT_EQ(Word(app->connection.sent[0], 20), 0);
    EXPECT_NE(CExitReplyDlg::FindOpen(kEast), nullptr);
}

TEST_F(ExitRequests, ANoticeLeftAloneGoesAfterThirtySecondsWithoutAnAnswer)
{
    Players()->ShowExitAsk(kEast, "有事");
    CExitReplyDlg* notice = CExitReplyDlg::FindOpen(kEast);
    ASSERT_NE(notice, nullptr);
    // Lets the notice come to rest first, so the 29000 and 1000 below measure the thirty seconds
    // of a standing notice.
    Rise(notice);
    Tick(29000);
    EXPECT_NE(CExitReplyDlg::FindOpen(kEast), nullptr);
    Tick(1000);
    for (int i = 0; i < 60 && CExitReplyDlg::FindOpen(kEast); ++i)
        Tick();
    EXPECT_EQ(CExitReplyDlg::FindOpen(kEast), nullptr);
    // Running out of time is not a refusal: nothing is sent and the chat says nothing.
    EXPECT_TRUE(app->connection.sent.empty());
    EXPECT_EQ(Chat(), "");
}

TEST_F(ExitRequests, AReasonThatFillsItsFieldEndsInsideIt)
{
    char reason[kExitReasonSize];
    std::memset(reason, 'r', sizeof reason);  // no terminator
    // No window is created; the constructor alone must cut the reason to one byte less than the
    // field and end it there.
    CExitReplyDlg notice(nullptr, kEast, reason);
    EXPECT_EQ(std::string(notice.GetReason()), std::string(kExitReasonSize - 1, 'r'));
}

// Only writes pictures and checks nothing, so a changed look must be noticed by eye.
TEST_F(ExitRequests, DialogScreenshots)
{
    ScriptedRequest dialog(frame);
    dialog.screenshot = "exit_request.png";
    dialog.play = [](ScriptedRequest& d) { d.SetDlgItemText(kExitReasonBox, "家里有事"); };
    Run(dialog);
    BlockForceQuit(1);
    ScriptedRequest blocked(frame);
    blocked.screenshot = "exit_request_blocked.png";
    Run(blocked);
}

// Apart from the dialogs: the notice slides on window timers.
TEST_F(ExitRequests, NoticeScreenshot)
{
    Players()->ShowExitAsk(kEast, "家里有事，先走一步，对不住各位");
    CExitReplyDlg* notice = CExitReplyDlg::FindOpen(kEast);
    ASSERT_NE(notice, nullptr);
    Rise(notice);
    notice->UpdateWindow();
    EXPECT_TRUE(notice->GetWidget()->grab().save("exit_reply.png"));
}

}  // namespace
