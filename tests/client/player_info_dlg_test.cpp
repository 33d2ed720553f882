// The player-detail dialog: every field from the user record (rates of no
// games and of some, texts that fill their fields), the face replaced at
// each showing, closing only hides it, refresh asks the lobby, and the
// frame's one dialog shown again for the next player.
#include <gtest/gtest.h>

#include "brx/utilities.h"
#include "client/player_info_dlg.h"
#include "framework/framework_messages.h"
#include "tests/client/right_column_fixture.h"

namespace {

using coltest::kEast;
using coltest::kWatcher;

class PlayerInfo : public coltest::RightColumnTest {
protected:
    // Reads the text back from the control itself, so the tests compare what the dialog shows and
    // not what was meant for it.
    std::string Field(CDialog& dialog, int id)
    {
        std::string text;
        dialog.GetDlgItemText(id, text);
        return text;
    }
    UserRecord Player(int wins, int losses, int draws, int disconnects)
    {
        // Zeroed first, so the flags, the chair and the watching text are empty unless a test sets
        // them.
        UserRecord r{};
        r.userId = kEast;
        std::strcpy(r.name, "东家老张");
        std::strcpy(r.secondName, "老张");
        r.portrait = 3;
        r.silver = 12345;
        std::strcpy(r.levelTitle, "秀才");
        r.score = -20;
        r.experience = 77;
        r.networkSpeed = 3;
        // The results are held in the order wins, losses, draws. Disconnects have a field of their
        // own.
        r.results[0] = wins;
        r.results[1] = losses;
        r.results[2] = draws;
        r.disconnects = disconnects;
        return r;
    }
};

TEST_F(PlayerInfo, RatesOfNoGamesAndOfSome)
{
    struct Case {
        int wins, losses, draws, disconnects;
        const char* disconnectRate;
        const char* winRate;
    };
    // Both rates divide by wins, losses and draws together: 3, 1, 0 with one disconnect is 1/4 and
    // 3/4, and one win in 1, 1, 1 is 33.33%. Disconnects don't add to the games, or the last row
    // would give 50%. Without games the results are fixed texts, even with 4 disconnects, and the
    // win rate then has no decimals.
    const Case cases[] = {
        {0, 0, 0, 0, "0.00%", "100%"},
        {0, 0, 0, 4, "0.00%", "100%"},
        {3, 1, 0, 1, "25.00%", "75.00%"},
        {1, 1, 1, 0, "0.00%", "33.33%"},
        {0, 2, 0, 2, "100.00%", "0.00%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.winRate);
        const UserRecord r = Player(c.wins, c.losses, c.draws, c.disconnects);
        EXPECT_EQ(DisconnectRateText(r), c.disconnectRate);
        EXPECT_EQ(WinRateText(r), c.winRate);
    }
}

TEST_F(PlayerInfo, EveryFieldComesFromTheRecord)
{
    CPlayerInfoDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    UserRecord r = Player(3, 1, 0, 1);
    r.friendFlag = 1;
    std::strcpy(r.watching, "西家小李");
    dialog.SetPlayer(r);
    char title[32] = {};
    // The expected title comes from the same function the rest of the client offers, so the test
    // checks that the dialog shows it without fixing its wording.
    WealthTitle(12345, title);
    // Four games give the two rates. The silver gets its unit added, and a flag shows as a word
    // when set and as empty text when not.
    const std::pair<int, std::string> expected[] = {
        {kInfoUserName, "东家老张"}, {kInfoNickname, "老张"}, {kInfoWealth, title},
        {kInfoSilver, "12345两"},    {kInfoLevel, "秀才"},    {kInfoScore, "-20"},
        {kInfoExperience, "77"},     {kInfoDisconnectRate, "25.00%"}, {kInfoSpeed, "3"},
        {kInfoWins, "3"},            {kInfoLosses, "1"},      {kInfoDraws, "0"},
        {kInfoWinRate, "75.00%"},    {kInfoFriend, "是"},     {kInfoUnwelcome, ""},
        {kInfoWatching, "西家小李"},
    };
    for (const auto& [id, text] : expected)
        EXPECT_EQ(Field(dialog, id), text) << id;

    // The second record goes into the same dialog, so fields the first one filled must be emptied
    // again: the friend mark has to vanish when its flag is 0.
    UserRecord poor = Player(0, 0, 0, 0);
    poor.silver = 0;
    poor.unwelcomeFlag = 1;
    dialog.SetPlayer(poor);
    WealthTitle(0, title);
    EXPECT_EQ(Field(dialog, kInfoSilver), "0两");
    EXPECT_EQ(Field(dialog, kInfoWealth), title);
    EXPECT_EQ(Field(dialog, kInfoFriend), "");
    EXPECT_EQ(Field(dialog, kInfoUnwelcome), "是");
    // The dialog object lives on the stack, so its window is closed before the object goes out of
    // scope.
    dialog.DestroyWindow();
}

TEST_F(PlayerInfo, TextsThatFillTheirFieldsAreReadWithinThem)
{
    CPlayerInfoDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    UserRecord r = Player(0, 0, 0, 0);
    // Every byte is filled and no terminating zero is left. Reading these as plain C strings would
    // run on into the bytes that follow, so the expected texts are exactly as long as their
    // arrays.
    std::memset(r.name, 'a', sizeof r.name);
    std::memset(r.secondName, 'b', sizeof r.secondName);
    std::memset(r.levelTitle, 'c', sizeof r.levelTitle);
    std::memset(r.watching, 'd', sizeof r.watching);
    dialog.SetPlayer(r);
    EXPECT_EQ(Field(dialog, kInfoUserName), std::string(sizeof r.name, 'a'));
    EXPECT_EQ(Field(dialog, kInfoNickname), std::string(sizeof r.secondName, 'b'));
    EXPECT_EQ(Field(dialog, kInfoLevel), std::string(sizeof r.levelTitle, 'c'));
    EXPECT_EQ(Field(dialog, kInfoWatching), std::string(sizeof r.watching, 'd'));
    dialog.DestroyWindow();
}

TEST_F(PlayerInfo, TheFaceIsReplacedAtEachShowingAndAMissingOneIsTheDefault)
{
    CPlayerInfoDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    // A picture twice as wide as a face would make two images.
    QImage wide(64, 32, QImage::Format_RGB32);
    wide.fill(Qt::red);
    // The file name is the portrait's number followed by "_0.bmp", so this is the face of portrait
    // 9 in the list below.
    ASSERT_TRUE(wide.save(QString::fromStdString(portraits + "9_0.bmp"), "BMP"));
    // The list changes the face at every step and comes back to 3, a face already shown before.
    for (int portrait : {3, 4, 77, 9, 3}) {
        SCOPED_TRACE(portrait);
        UserRecord r = Player(0, 0, 0, 0);
        r.portrait = portrait;
        dialog.SetPlayer(r);
        // A face added without removing the previous one would make the count 2 at the second
        // step.
        EXPECT_EQ(dialog.GetFaceList().GetImageCount(), 1);
    }
    dialog.DestroyWindow();
}

TEST_F(PlayerInfo, ClosingHidesAndRefreshAsksTheLobbyForTheShownPlayer)
{
    CMainFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    UserRecord r = Player(1, 0, 0, 0);
    // Either a nonzero result or an existing dialog will do here; the pointer itself is checked
    // next.
    ASSERT_TRUE(frame->ShowPlayerInfo(&r) || frame->GetPlayerInfoDialog());
    CDialog* dialog = frame->GetPlayerInfoDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsWindowVisible());
    // The close and refresh controls report as clicked static controls, hence STN_CLICKED in the
    // high word.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(kInfoClose, STN_CLICKED));
    EXPECT_FALSE(dialog->IsWindowVisible());

    UserRecord watcher = Player(0, 0, 0, 0);
    watcher.userId = kWatcher;
    watcher.lookerOn = 1;
    watcher.chair = 1;
    frame->ShowPlayerInfo(&watcher);
    EXPECT_EQ(frame->GetPlayerInfoDialog(), dialog);  // the same window again
    EXPECT_TRUE(dialog->IsWindowVisible());
    // The record's own watching text is empty, so this name was looked up by the frame for chair
    // 1.
    EXPECT_EQ(Field(*dialog, kInfoWatching), "自己");
    dialog->SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_FALSE(dialog->IsWindowVisible());
    // Cancelling hides the window as the close control does, and the handle stays valid. The
    // refresh below is sent to this hidden dialog.
    EXPECT_NE(dialog->m_hWnd, nullptr);

    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(kInfoRefresh, STN_CLICKED));
    // The request to the lobby travels through the message queue and arrives when that is pumped.
    platform::PumpMessages();
    const fwtest::LobbyWindow::Got* asked = lobby.Last(WM_LOBBY_USERINFO);
    ASSERT_NE(asked, nullptr);
    // The player asked about is the watcher, who was shown last, not the one the dialog was first
    // made for. The frame's window goes along in wParam.
    EXPECT_EQ(asked->lParam, kWatcher);
    EXPECT_EQ(reinterpret_cast<HWND>(asked->wParam), frame->m_hWnd);
}

TEST_F(PlayerInfo, Screenshot)
{
    CPlayerInfoDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    UserRecord r = Player(3, 1, 0, 1);
    r.friendFlag = 1;
    dialog.SetPlayer(r);
    dialog.ShowWindow(SW_SHOW);
    // Invalidating and updating paints the dialog at once, before the picture is taken. The
    // picture is saved and not compared with anything.
    dialog.Invalidate();
    dialog.UpdateWindow();
    EXPECT_TRUE(dialog.GetWidget()->grab().save("player_info.png"));
    dialog.DestroyWindow();
}

}  // namespace
