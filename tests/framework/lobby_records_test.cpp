// The lobby's records at the main frame: the enter data stored only when it
// holds what its counts announce, records only from the lobby's window and
// only whole cipher blocks, lookers-on joining, lobby messages and extra
// data, and a player leaving through the lobby, which ends the table.
#include <gtest/gtest.h>

#include <functional>

#include "tests/framework/frame_fixture.h"

namespace {

using fwtest::Body;
using fwtest::Calls;
using fwtest::EnterData;
using fwtest::MakeUser;

// The number 1001 also stands in the text "net stats user 1001" that the quit test waits for, so
// the two change together.
constexpr int kOwn = 1001, kOther = 2002;

class LobbyRecords : public fwtest::FrameTest {
protected:
    // The server goes after the base teardown, so whatever the base still closes finds its other
    // end there.
    void TearDown() override
    {
        FrameTest::TearDown();
        server.reset();
    }
    bool Posted(UINT message)
    {
        MSG msg;
        return ::PeekMessage(&msg, frameWnd, message, message, PM_NOREMOVE) != FALSE;
    }
    // Restarts, then seats user 7007 at chair 0, which Table() leaves without an entry. That
    // record shows whether enter data touched a chair it did not name, so the loops call this
    // before each case.
    void Fresh()
    {
        Restart();
        PutUser(&Seat(0), 7007, 0, "旧人");
    }
    static EnterData Table()
    {
        EnterData d;
        d.players = {MakeUser(kOwn, 1, "自己"), MakeUser(kOther, 2, "西家")};
        return d;
    }

    std::unique_ptr<gameserver::GameServer> server;
};

// The result does not say whether the data was stored. It is 0 in the last two cases, where the
// own user is not among the players at his launch chair, yet the looker-on record is there.
TEST_F(LobbyRecords, EnterDataIsStoredWhenItHoldsWhatItsCountsAnnounce)
{
    struct Case {
        const char* name;
        std::function<void(EnterData&)> change;
        int result;
        std::function<void()> check;
    };
    // Status 12 keeps a player off the chairs under options 0x40, and table word 8 then counts 1
    // instead of 2. With 0x42 the same player is seated at chair 2, so bit 0x02 decides between
    // the two cases.
    const Case cases[] = {
        {"two players at chairs 1 and 2", nullptr, 1,
         [this] {
             EXPECT_EQ(Seat(0).userId, 7007);  // a chair without an entry keeps its record
             EXPECT_EQ(Seat(2).userId, kOther);
             EXPECT_EQ(app->TableWord(8), 2);
             EXPECT_EQ(app->GetAreaName(), "华东区");
             EXPECT_EQ(app->GetRoomName(), "新手房");
         }},
        {"a waiting player in an extended room", [](EnterData& d) {
             d.clientOptions = 0x40;
             d.players[1].status = 12;
         }, 1,
         [this] {
             EXPECT_EQ(Seat(2).userId, 0);
             EXPECT_EQ(app->TableWord(8), 1);
         }},
        {"a waiting player in an extended random room", [](EnterData& d) {
             d.clientOptions = 0x42;
             d.players[1].status = 12;
         }, 1, [this] { EXPECT_EQ(Seat(2).userId, kOther); }},
        {"the level titles up to the first empty one", [](EnterData& d) {
             // The third entry of the list is empty, so reading stops there: titles 0 and 1 are
             // set, and title 3 stays empty although the text holds a fourth entry.
             d.withTitles = true;
             d.titles = "新手|好手||高手";
         }, 1,
         [this] {
             EXPECT_EQ(app->GetLevelTitle(0), "新手");
             EXPECT_EQ(app->GetLevelTitle(1), "好手");
             EXPECT_EQ(app->GetLevelTitle(3), "");
         }},
        {"lookers-on", [](EnterData& d) {
             d.lookers = {MakeUser(5005, 2, "甲", 1), MakeUser(6006, 1, "乙", 1)};
         }, 1,
         [this] {
             EXPECT_EQ(Looker(0).userId, 5005);
             EXPECT_EQ(Looker(1).userId, 6006);
         }},
        {"names without terminators", [](EnterData& d) {
             // The whole name field is filled, with no ending zero. The stored name must still
             // end, so 31 letters are expected and one byte is left for the terminator.
             std::memset(d.players[1].name, 'A', sizeof d.players[1].name);
         }, 1, [this] { EXPECT_EQ(std::string(Seat(2).name), std::string(31, 'A')); }},
        {"the own user looks on where the launch string seats it", [](EnterData& d) {
             d.players.erase(d.players.begin());
             d.lookers = {MakeUser(kOwn, 1, "自己", 1)};
         }, 0, [this] { EXPECT_EQ(Looker(0).userId, kOwn); }},
        {"the own user at another chair", [](EnterData& d) { d.players[0].chair = 3; }, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        EnterData data = Table();
        if (c.change)
            c.change(data);
        const std::vector<BYTE> bytes = data.Bytes();
        EXPECT_EQ(app->OnLobbyEnterData(bytes.data(), static_cast<int>(bytes.size())), c.result);
        if (c.check)
            c.check();
    }
}

// A result of 0 alone does not prove a refusal, since data that was stored can give 0 too. The
// checks after the call therefore look at the area name, two chairs and the first looker-on place.
TEST_F(LobbyRecords, EnterDataThatDoesNotHoldItsCountsIsRefusedWhole)
{
    struct Case {
        const char* name;
        std::function<void(EnterData&)> change;
        int cut;  // bytes taken off the end
    };
    const Case cases[] = {
        {"shorter than the two blocks", [](EnterData& d) { d.players.clear(); }, 1},
        {"nine players", [](EnterData& d) {
             // Table() brings two players, so seven more follow, 3002 to 3008. Their chair 3 is in
             // range, which leaves the count of nine as the reason for the refusal.
             while (d.players.size() < 9)
                 d.players.push_back(MakeUser(3000 + static_cast<int>(d.players.size()), 3, "多"));
         }, 0},
        {"a negative player count", [](EnterData& d) { d.playerCount = -1; }, 0},
        {"65 lookers-on", [](EnterData& d) {
             while (d.lookers.size() < 65)
                 d.lookers.push_back(MakeUser(4000 + static_cast<int>(d.lookers.size()), 1, "看", 1));
         }, 0},
        {"a player at chair 8", [](EnterData& d) { d.players[1].chair = 8; }, 0},
        {"a player at chair -1", [](EnterData& d) { d.players[1].chair = -1; }, 0},
        {"an entry cut", [](EnterData&) {}, 1},
        {"more players announced than sent", [](EnterData& d) { d.playerCount = 3; }, 0},
        {"more lookers-on announced than sent", [](EnterData& d) { d.lookerCount = 1; }, 0},
        {"the title list cut", [](EnterData& d) {
             d.withTitles = true;
             d.titles = "新手";
         }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        EnterData data = Table();
        // The changed name would show in GetAreaName() if the room block were copied before the
        // rest was checked.
        data.area = "别处";
        c.change(data);
        std::vector<BYTE> bytes = data.Bytes();
        bytes.resize(bytes.size() - static_cast<std::size_t>(c.cut));
        EXPECT_EQ(app->OnLobbyEnterData(bytes.data(), static_cast<int>(bytes.size())), 0);
        EXPECT_EQ(app->GetAreaName(), "");  // not even the room block was taken
        EXPECT_EQ(Seat(0).userId, 7007);
        EXPECT_EQ(Seat(1).userId, 0);
        EXPECT_EQ(Looker(0).userId, 0);
    }
}

TEST_F(LobbyRecords, TheFrameTakesRecordsOnlyFromTheLobbysWindowInWholeBlocks)
{
    Fresh();
    const std::vector<BYTE> bytes = Table().Bytes();
    // The same enter data is used for all three sends. As the last one is taken, its contents
    // cannot be the reason why the first two are refused.
    fwtest::LobbyWindow stranger;
    SendCopy(kCopyEnterData, bytes, stranger.hwnd());
    EXPECT_EQ(app->GetAreaName(), "");
    EXPECT_FALSE(Posted(WM_GAME_LOBBYDATA));

    std::vector<BYTE> odd = bytes;
    odd.resize(odd.size() + 3);  // no whole number of cipher blocks
    SendCopy(kCopyEnterData, odd, nullptr, false);
    EXPECT_EQ(app->GetAreaName(), "");

    SendCopy(kCopyEnterData, bytes);
    EXPECT_EQ(app->GetAreaName(), "华东区");
    EXPECT_TRUE(Posted(WM_GAME_LOBBYDATA));
}

TEST_F(LobbyRecords, ALookerOnTakesTheFirstFreePlace)
{
    Fresh();
    PutUser(&Looker(0), 5005, 1, "甲", 1);
    const UserRecord joined = MakeUser(6006, 2, "乙", 1);
    SendCopy(kCopyLookerOnJoined, Body().Put(0, joined).bytes());
    EXPECT_EQ(Looker(1).userId, 6006);
    EXPECT_EQ(calls, (Calls{"player.LookerJoined 6006", "chat.LookerJoined 6006"}));

    // From here on calls must stay empty: neither the record cut to 304 bytes nor the one that
    // finds all places taken is told to a pane.
    calls.clear();
    SendCopy(kCopyLookerOnJoined, Body().Put(0, joined).Resize(304).bytes());  // cut short
    EXPECT_EQ(Looker(2).userId, 0);
    for (int i = 0; i < kLookerCount; ++i)
        PutUser(&Looker(i), 8000 + i, 1, "满", 1);
    SendCopy(kCopyLookerOnJoined, Body().Put(0, joined).bytes());  // no room left
    EXPECT_TRUE(calls.empty());
}

TEST_F(LobbyRecords, LobbyMessagesAndExtraDataGoToTheGameAndSignAnswersNot)
{
    Fresh();
    SendCopy(kCopyLobbyMessage, Body().Put(0, MakeUser(5005, 1, "甲")).bytes());
    SendCopy(kCopyLobbyMessage, Body().Word(0, 6006).Resize(16).bytes());  // padded to a whole record
    SendCopy(kCopyExtraData, Body(32).bytes());
    SendCopy(kCopySignAnswer, Body(272).bytes());
    SendCopy(99, Body(16).bytes());
    EXPECT_EQ(calls, (Calls{"frame.LobbyMessage 5005", "frame.LobbyMessage 6006", "frame.Extra 32"}));
}

TEST_F(LobbyRecords, APlayerWhoLeftThroughTheLobbyEndsTheTable)
{
    // The field ends covers the closed table, the running close timer and the later leave message
    // to the lobby. The field leaveForThePlayer covers request 201120 to the game server, expected
    // only for a seated user whose table ends.
    struct Case {
        const char* name;
        int looker;
        std::int32_t table;
        bool otherLobby;
        bool serverClosedFirst;
        bool ends;
        bool leaveForThePlayer;
    };
    const Case cases[] = {
        {"seated, own table", 0, 5, false, false, true, true},
        {"looking on, own table", 1, 5, false, false, true, false},
        {"another table", 0, 6, false, false, false, false},
        {"another lobby", 0, 5, true, false, false, false},
        {"after the table's game ended", 0, 5, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fields.lookerOn = c.looker;
        Fresh();
        server = std::make_unique<gameserver::GameServer>();
        ASSERT_TRUE(server->Start());
        ASSERT_TRUE(ConnectApp(server->port()));
        // With auto close set to 0 the quit record has no effect, although it names the same table
        // and lobby as the first case.
        if (c.serverClosedFirst) {
            frame->SetAutoClose(0);
        }
        PlayerQuitRecord record{c.otherLobby ? lobby.Value() + 1 : lobby.Value(), kOther, c.table, 0};
        SendCopy(kCopyPlayerQuit, Body().Put(0, record).bytes());
        // A later request marks where the lobby's record was handled.
        app->counted.SendNetStats();
        ASSERT_TRUE(server->WaitFor("net stats user 1001"));
        // Request 201120 counts only if it stands before the marker, that is, if handling the quit
        // record sent it.
        bool leaveSeen = false;
        for (const std::string& line : server->Transcript()) {
            if (line.find("net stats") != std::string::npos)
                break;
            leaveSeen |= line.find("request 201120") != std::string::npos;
        }
        EXPECT_EQ(leaveSeen, c.leaveForThePlayer);
        EXPECT_EQ(calls, c.ends ? Calls{"table.ServerClosed"} : Calls{});
        EXPECT_EQ(frame->GetTimerHandle(CGameFrameWnd::kCloseTimer) != 0, c.ends);
        platform::AdvanceManualClock(3000);
        platform::PumpMessages();  // timer 3 posts the close
        platform::PumpMessages();  // the leave logic
        EXPECT_EQ(FrameAlive(), !c.ends);
        EXPECT_EQ(lobby.Count(WM_COPYDATA), c.ends ? 1 : 0);
        if (c.ends) {
            EXPECT_EQ(lobby.Last(WM_COPYDATA)->kind, kCopyLeave);
        }
        DrainQuit();
        // The next round replaces the server, so the connection is ended first, while its other
        // end still exists.
        app->counted.Disconnect();
    }
}

// The quit record starts the same delayed close as in the test before. The notice 211000 then has
// to stop it: after the same 3000 ms and two rounds of messages that closed the frame there, this
// one must still be alive.
TEST_F(LobbyRecords, TheTablesEndCancelsTheCloseAfterAPlayerLeft)
{
    Fresh();
    PlayerQuitRecord record{lobby.Value(), kOther, 5, 0};
    SendCopy(kCopyPlayerQuit, Body().Put(0, record).bytes());
    app->GetNotify()->OnNotify(211000, nullptr, 0);
    platform::AdvanceManualClock(3000);
    platform::PumpMessages();
    platform::PumpMessages();
    EXPECT_TRUE(FrameAlive());
}

}  // namespace
