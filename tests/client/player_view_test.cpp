// The game's player list: the watch item of the user menu by who was
// clicked and who the own user is, allowing and forbidding a looker-on from
// the menu and from the framework's watch notice, a decision the server did
// not take, and a looker-on who left and came back.
#include <gtest/gtest.h>

#include "brx/controls/image_menu.h"
#include "client/player_view.h"
#include "tests/client/right_column_fixture.h"

namespace {

using coltest::ChatText;
using coltest::kEast;
using coltest::kOtherWatcher;
using coltest::kWatcher;

class PlayerList : public coltest::RightColumnTest {
protected:
    void SetUp() override
    {
        RightColumnTest::SetUp();
        frame = OpenEnteredFrame();
        ASSERT_NE(frame, nullptr);
    }
    CPlayerView& Players() { return *dynamic_cast<CPlayerView*>(frame->GetPlayerView()); }
    // The watch item's text and whether it is grayed, for a click on the user.
    std::pair<std::string, bool> WatchItem(int userId)
    {
        CImageMenu menu;
        EXPECT_TRUE(menu.LoadFromResource(kPlayerListMenu));
        auto* popup = dynamic_cast<CImageMenu*>(menu.GetSubImageMenu(0));
        Players().UpdateWatchMenu(Players().GetList().FindItemByData(static_cast<DWORD_PTR>(userId)), userId, popup);
        std::string text;
        for (const ImageMenuItem* item : popup->Items())
            if (item->command == kAllowWatchCommand)
                text = MenuTextToGbk(item->text);
        const bool grayed = (popup->GetMenuState(kAllowWatchCommand, MF_BYCOMMAND) & MF_GRAYED) != 0;
        menu.DestroyImageMenu();
        return {text, grayed};
    }
    CMainFrame* frame = nullptr;
};

TEST_F(PlayerList, TheWatchItemByWhoWasClicked)
{
    struct Case {
        int user;
        std::string text;
        bool grayed;
    };
    const Case cases[] = {
        {kEast, "允许看牌", true},             // a seated player
        {kWatcher, "允许旁观者看牌", false},   // watches the own chair
        {kOtherWatcher, "允许看东家看牌", true},  // watches another chair
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        EXPECT_EQ(WatchItem(c.user), std::make_pair(c.text, c.grayed));
    }
}

TEST_F(PlayerList, AllowingAndForbiddingFromTheMenuAndTheNotice)
{
    Players().OnToggleWatch(kWatcher);
    EXPECT_TRUE(Players().IsWatchAllowed(kWatcher));
    EXPECT_EQ(WatchItem(kWatcher), std::make_pair(std::string("禁止旁观者看牌"), false));
    Players().OnToggleWatch(kWatcher);
    EXPECT_FALSE(Players().IsWatchAllowed(kWatcher));
    // The framework's notice answers with the same message.
    Players().SendMessage(WM_PLAYERCARD_COMMAND, kWatcher, 1);
    EXPECT_TRUE(Players().IsWatchAllowed(kWatcher));
    ASSERT_EQ(app->connection.Ids(), (std::vector<int>{kReqWatchPermission, kReqWatchPermission, kReqWatchPermission}));
    const int yes[] = {1, 0, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Word(app->connection.sent[i], 16), kWatcher);
        EXPECT_EQ(Word(app->connection.sent[i], 20), yes[i]);
    }
    EXPECT_EQ(ChatText(frame->GetChatView()),
              " 自己允许旁观者看牌 \r 自己禁止旁观者看牌 \r 自己允许旁观者看牌 \r");
}

TEST_F(PlayerList, ADecisionTheServerDidNotTakeChangesNothing)
{
    Players().OnToggleWatch(4444);  // nobody of the list: nothing is sent
    EXPECT_TRUE(app->connection.sent.empty());
    app->connection.fail = true;
    Players().SendMessage(WM_PLAYERCARD_COMMAND, kWatcher, 1);
    EXPECT_FALSE(Players().IsWatchAllowed(kWatcher));
    EXPECT_EQ(ChatText(frame->GetChatView()), "");
}

TEST_F(PlayerList, ALookerOnWhoLeftAndCameBackIsNotAllowed)
{
    Players().SendMessage(WM_PLAYERCARD_COMMAND, kWatcher, 1);
    ASSERT_TRUE(Players().IsWatchAllowed(kWatcher));
    UserRecord left = *app->GetLookerRecord(0);
    Players().OnLookerOnLeft(*app->GetLookerRecord(0));
    EXPECT_FALSE(Players().IsWatchAllowed(kWatcher));
    *app->GetLookerRecord(0) = left;
    Players().OnLookerOnJoined(left);
    EXPECT_EQ(WatchItem(kWatcher).first, "允许旁观者看牌");
}

TEST_F(PlayerList, ALookerOnOwnUserGetsNoWatchItem)
{
    // The own user looks on: nobody's item is offered.
    app->GetLookerRecord(2)->userId = 0;
    LaunchFields fields = Fields();
    fields.lookerOn = 1;
    fields.lobbyWnd = lobby.Value();
    app->SetCommandLine(FormatLaunchString(fields));
    ASSERT_EQ(app->ParseLaunchString(), 1);
    EXPECT_EQ(WatchItem(kWatcher), std::make_pair(std::string("允许看牌"), true));
}

}  // namespace
