// The notification handler: every notification of the framework reaches
// the panes in its order and changes the records it names; bodies cut
// short, overlong or with counts that do not fit change nothing; the
// seats do not change under a running hand; the final results' link.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "tests/framework/frame_fixture.h"

namespace {

using fwtest::Body;
using fwtest::Calls;
using fwtest::MakeSeatEntry;

// A marker no case uses as a real count, so that small negative counts such as -5 can still be
// passed on as they are.
constexpr int kAsMany = INT32_MIN;  // a count as large as the entries given
constexpr int kOwn = 1001, kOther = 2002, kThird = 3003, kLooker = 4004;

// Hands notifications straight to the handler without a server. The panes' calls, the message
// boxes and the user records show what each one did.
class Notes : public fwtest::FrameTest {
protected:
    // A fresh application and frame: the own user at chair 1, another
    // player at chair 0 and a looker-on watching chair 0.
    void Fresh()
    {
        Restart();
        PutUser(&Seat(1), kOwn, 1, "自己");
        PutUser(&Seat(0), kOther, 0, "东家");
        // Gives the clothes cases a known start: a notification with 2 is no change and stays
        // silent, one with 7 is.
        Seat(0).clothes = 2;
        PutUser(&Looker(0), kLooker, 0, "看客", 1);
    }

    // The user records as they stand, to tell that nothing changed.
    std::vector<BYTE> Snapshot()
    {
        // Copies the records byte for byte, seats first and then lookers-on, so a change in any
        // field shows, also in one that no test names.
        std::vector<BYTE> all;
        for (int i = 0; i < kSeatCount; ++i) {
            const BYTE* b = reinterpret_cast<const BYTE*>(app->GetSeatRecord(i));
            all.insert(all.end(), b, b + sizeof(UserRecord));
        }
        for (int i = 0; i < kLookerCount; ++i) {
            const BYTE* b = reinterpret_cast<const BYTE*>(app->GetLookerRecord(i));
            all.insert(all.end(), b, b + sizeof(UserRecord));
        }
        return all;
    }
};

// The entry is the whole body, 136 bytes, with its chair inside it.
Body SeatNote(const SeatEntry& e) { return Body().Put(0, e); }

// Head of 64 bytes with the table at 4, the count at 8 and the user ids from 12; the entries of
// 136 bytes follow. Two entries make 64 + 272 = 336 bytes. A given count changes only the number
// in the head, not the entries written, so the two can be made to disagree.
Body RandomTable(std::vector<SeatEntry> entries, int count = kAsMany)
{
    Body b(64);
    b.Word(4, 9).Word(8, count == kAsMany ? static_cast<int>(entries.size()) : count);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        b.Word(12 + 4 * i, entries[i].userId);
        b.Put(64 + 136 * i, entries[i]);
    }
    return b;
}

// Like RandomTable, but the head takes 68 bytes, with the table at 8 and the count at 16, and
// carries no list of user ids.
Body MovedTable(std::vector<SeatEntry> entries, int count = kAsMany)
{
    Body b(68);
    b.Word(8, 9).Word(12, 2).Word(16, count == kAsMany ? static_cast<int>(entries.size()) : count);
    for (std::size_t i = 0; i < entries.size(); ++i)
        b.Put(68 + 136 * i, entries[i]);
    return b;
}

// Announces count entries and writes as many as entries says, 52 bytes each behind a head of 20.
// Entry 1 thus starts at 72.
Body PlayersUpdate(int count, int entries)
{
    Body b(20);
    b.Word(0, count);
    for (int i = 0; i < entries; ++i) {
        const std::size_t at = 20 + 52 * i;
        // The first entry names the other player, the later ones the own user. Silver is 900 plus
        // the index, which tells in the checks which entry reached which seat.
        b.Word(at, i == 0 ? kOther : kOwn).Word(at + 8, 77).Word(at + 12, 900 + i).Word(at + 16, 4);
        // The title is longer than the record keeps and has no closing zero, so the handler has to
        // find the end by itself.
        b.Text(at + 20, "状元及第的很长的头衔名字", false);
    }
    return b.Resize(20 + 52 * entries);
}

// The count stands at 8, eight start times from 28 and eight end times from 60, which gives the 92
// bytes of a full body. Times are hours times 100 plus minutes: the first period is 900 to 1130,
// shown as 9点00分 ~ 11点30分.
Body OpenHours(int count, std::size_t size = 92)
{
    Body b(size);
    b.Word(8, count);
    // Writes only words that fit wholly into the size asked for. With 68 bytes all the start times
    // are there but just two end times, at 60 and 64.
    for (int i = 0; i < 8 && 28 + 4 * i + 4 <= static_cast<int>(size); ++i)
        b.Word(28 + 4 * i, 900 + 100 * i);
    for (int i = 0; i < 8 && 60 + 4 * i + 4 <= static_cast<int>(size); ++i)
        b.Word(60 + 4 * i, 1130 + 100 * i);
    return b.Resize(size);
}

// Word i lies at offset 4 * i, so the fifth of the words in a call, the called user's id, is at
// 16.
Body Words(std::initializer_list<std::int32_t> words)
{
    Body b;
    std::size_t at = 0;
    for (std::int32_t w : words) {
        b.Word(at, w);
        at += 4;
    }
    return b;
}

TEST_F(Notes, EachNotificationReachesThePanesInItsOrder)
{
    struct Case {
        const char* name;
        int id;
        Body body;
        Calls expected;
        std::vector<std::string> expectedBoxes;
        std::function<void()> check;
    };
    // The order of the panes differs between notifications and is compared exactly. A leave note
    // carries the user at 0, the chair at 4 and the table at 28; if the chair is not the one where
    // that user sits, nothing happens.
    const Case cases[] = {
        {"a call for the own user", 201200, Words({0, 0, 0, 0, kOwn}), {"chat.PlayerCalled"}, {},
         [this] { EXPECT_EQ(this->app->sounds, std::vector<std::string>{"29012/1"}); }},
        {"a call for another user", 201200, Words({0, 0, 0, 0, kOther}), {"chat.PlayerCalled"}, {},
         [this] { EXPECT_TRUE(this->app->sounds.empty()); }},
        {"chat", 201210, Body().Text(0, "你好", false), {"chat.ChatText 你好"}, {}, nullptr},
        {"table chat", 211200, Body().Text(0, "快点"), {"chat.TableChat 快点"}, {}, nullptr},
        {"the table's game is over", 211000, Body(), {"table.ServerClosed"}, {},
         [this] {
             // The end of the table switches automatic closing off and drops the connection
             // exactly once.
             EXPECT_EQ(this->frame->GetAutoClose(), 0);
             EXPECT_EQ(this->app->counted.disconnects, 1);
         }},
        {"a player sits down", 211011, SeatNote(MakeSeatEntry(kThird, 2, "西家")),
         {"chat.SatDown 3003", "player.SatDown 3003", "table.SatDown 3003"}, {},
         [this] {
             EXPECT_EQ(this->Seat(2).userId, kThird);
             EXPECT_STREQ(this->Seat(2).name, "西家");
         }},
        {"a player leaves", 211010, Words({kOther, 0, 0, 0, 0, 0, 0, 5}),
         {"chat.LeftTable 2002", "player.LeftTable 2002", "table.LeftTable 2002"}, {},
         [this] { EXPECT_EQ(this->Seat(0).userId, 0); }},
        {"a player of another chair leaves", 211010, Words({kOther, 3, 0, 0, 0, 0, 0, 5}), {}, {},
         [this] { EXPECT_EQ(this->Seat(0).userId, kOther); }},
        {"a looker-on leaves", 211020, Words({kLooker}), {"chat.LookerLeft 4004", "player.LookerLeft 4004"}, {},
         [this] { EXPECT_EQ(this->Looker(0).userId, 0); }},
        {"an unknown looker-on leaves", 211020, Words({9999}), {}, {}, nullptr},
        {"random seating", 211028,
         RandomTable({MakeSeatEntry(kThird, 0, "甲"), MakeSeatEntry(kOwn, 1, "自己"), MakeSeatEntry(kOther, 2, "丙")}),
         {"chat.RandomTable", "player.RandomTable", "table.RandomTable"}, {},
         [this] {
             // The own user keeps chair 1 at the new table 9, while the other player has moved
             // from chair 0 to 2.
             EXPECT_EQ(this->app->GetTableNo(), 9);
             EXPECT_EQ(this->app->GetChairNo(), 1);
             EXPECT_EQ(this->Seat(2).userId, kOther);
         }},
        {"levels after a hand", 211030, PlayersUpdate(2, 2), {"player.PlayersUpdate"}, {},
         [this] {
             // Entry 0 names the user at chair 0 and brings 900, entry 1 the own user at chair 1
             // with 901.
             EXPECT_EQ(this->Seat(0).silver, 900);
             EXPECT_EQ(this->Seat(0).score, 77);
             EXPECT_EQ(this->Seat(1).silver, 901);
             // At two bytes a character seven take 14 bytes. The eighth would need a sixteenth
             // byte, so it is dropped whole instead of being cut in half.
             EXPECT_EQ(std::string(this->Seat(0).levelTitle), "状元及第的很长");  // 15 bytes kept, whole characters
         }},
        {"silver short", 211110, Words({kOther}), {}, {"东家的银子不够了，这一桌游戏结束。"}, nullptr},
        {"score short", 211130, Words({kOther}), {}, {"东家的积分不够了，这一桌游戏结束。"}, nullptr},
        {"score over the limit", 211132, Words({kOther}), {}, {"东家的积分超出限制，这一桌游戏结束。"}, nullptr},
        {"the user's hands", 211134, Words({kOther, 0, 0, 12}), {}, {"东家的总局数超出限制(12局)，这一桌游戏结束。"},
         nullptr},
        {"the table's hands", 211136, Words({0, 0, 30}), {}, {"这一桌的局数超出限制(30局)，游戏结束。"}, nullptr},
        {"outside the open hours", 211137, OpenHours(2), {},
         {"已超出限定时间，不能继续游戏。下列时间段开放：\r\n\r\n9点00分 ~ 11点30分\r\n10点00分 ~ 12点30分\r\n"},
         nullptr},
        {"outside the open hours, none listed", 211137, OpenHours(0), {}, {"已超出限定时间，不能继续游戏。"}, nullptr},
        {"more than eight periods count as eight", 211137, OpenHours(40), {}, {}, [this] {
             // The announced 40 are read as eight. The last period has index 7: 900 + 700 = 1600
             // and 1130 + 700 = 1830. The size is asserted first because the next line reads the
             // first box.
             ASSERT_EQ(this->boxes.size(), 1u);
             EXPECT_NE(this->boxes[0].find("16点00分 ~ 18点30分\r\n"), std::string::npos);
         }},
        {"the table's last text, unterminated", 211138, Body(8).Text(8, "明天见", false), {}, {"明天见"}, nullptr},
        {"final results", 211410, Body(32).Text(32, "你赢了|http://www.example.com/r"), {}, {"你赢了"},
         [this] { EXPECT_EQ(this->app->counted.disconnects, 1); }},
        {"silver changed", 211420, Words({0, 0, 1}),
         {"player.SilverChanged", "chat.SilverChanged", "table.SilverChanged"}, {}, nullptr},
        {"silver changed, nothing to show", 211420, Words({0, 0, 0}), {}, {}, nullptr},
        {"silver changed at an empty seat", 211420, Words({0, 5, 1}), {}, {}, nullptr},
        {"new clothes", 211430, Words({kOther, 0, 7}),
         {"table.ClothesChanged", "player.ClothesChanged", "chat.ClothesChanged"}, {},
         [this] { EXPECT_EQ(this->Seat(0).clothes, 7); }},
        {"the same clothes", 211430, Words({kOther, 0, 2}), {}, {}, nullptr},
        {"membership", 211440, Words({kOther, 0, 1}),
         {"table.MemberChanged", "player.MemberChanged", "chat.MemberChanged"}, {},
         [this] { EXPECT_EQ(this->Seat(0).flags & 1, 1); }},
        {"moved to another table", 211700, MovedTable({MakeSeatEntry(kOwn, 2, "自己", 9), MakeSeatEntry(kThird, 0, "甲", 9)}),
         {"chat.TableChanged", "table.TableChanged", "player.TableChanged"}, {},
         [this] {
             // The new table replaces all the seats: the own user is now at chair 2, so chair 1 is
             // empty, and chair 0 holds a new player.
             EXPECT_EQ(this->app->GetTableNo(), 9);
             EXPECT_EQ(this->app->GetChairNo(), 2);
             EXPECT_EQ(this->Seat(0).userId, kThird);
             EXPECT_EQ(this->Seat(1).userId, 0);
         }},
        {"score amulets", 211900, Words({1}), {"chat.ScoreAmulet", "table.ScoreAmulet"}, {}, nullptr},
        {"seat names", 211910, Body(416).Word(0, kOther).Text(4, "新名字"), {"chat.SeatNames", "table.SeatNames"}, {},
         [this] { EXPECT_STREQ(this->Seat(0).name, "新名字"); }},
        {"a table notice", 211920, Words({1, 2}), {"table.TableNotice"}, {}, nullptr},
        {"a word for the lobby", 211025, Words({42}), {}, {},
         [this] {
             // The word reaches the lobby only when the queue is pumped, so this has to come
             // before the look at what arrived.
             platform::PumpMessages();
             const auto* got = this->lobby.Last(WM_LOBBY_FORWARD);
             ASSERT_NE(got, nullptr);
             EXPECT_EQ(got->lParam, 42);
             EXPECT_EQ(got->wParam, reinterpret_cast<WPARAM>(this->frame->m_hWnd));
         }},
        {"an id the framework does not know", 211999, Words({1, 2, 3}), {}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from new records; otherwise a leave or a new name would carry over into
        // the cases behind it.
        Fresh();
        Notify(c.id, c.body);
        EXPECT_EQ(calls, c.expected);
        // A case with a check of its own and no boxes listed is not compared here. The case with
        // 40 periods relies on this: it does get a box and examines it in its check.
        if (!c.expectedBoxes.empty() || !c.check) {
            EXPECT_EQ(boxes, c.expectedBoxes);
        }
        if (c.check)
            c.check();
    }
}

TEST_F(Notes, BodiesCutShortOrWithCountsThatDoNotFitChangeNothing)
{
    std::vector<SeatEntry> two = {MakeSeatEntry(kThird, 0, "甲"), MakeSeatEntry(kOwn, 1, "自己")};
    struct Case {
        const char* name;
        int id;
        Body body;
    };
    // Most bodies end one byte before the last field they need: the called id at 16 takes 20
    // bytes, so 19 are given. The cases with nine or 73 entries are padded to full length, so that
    // the count alone is the reason to refuse them.
    const Case cases[] = {
        {"call without the called id", 201200, Body(19)},
        {"leave cut before the table", 211010, Words({kOther, 0, 0, 0, 0, 0, 0}).Resize(31)},
        {"seat entry one byte short", 211011, SeatNote(MakeSeatEntry(kThird, 2, "西家")).Resize(135)},
        {"seat entry at chair 8", 211011, SeatNote(MakeSeatEntry(kThird, 8, "西家"))},
        {"seat entry at chair -1", 211011, SeatNote(MakeSeatEntry(kThird, -1, "西家"))},
        {"looker-on left, no id", 211020, Body(3)},
        {"lobby word missing", 211025, Body(3)},
        {"random seating without its count", 211028, Body(11)},
        {"random seating with nine entries", 211028, RandomTable(two, 9).Resize(64 + 136 * 9)},
        {"random seating with a negative count", 211028, RandomTable(two, -5)},
        {"random seating with entries missing", 211028, RandomTable(two, 3)},
        {"random seating with an entry cut", 211028, RandomTable(two).Resize(64 + 136 * 2 - 1)},
        {"random seating at chair 8", 211028, RandomTable({MakeSeatEntry(kThird, 8, "甲")})},
        {"moved table with an entry at chair -1", 211700, MovedTable({MakeSeatEntry(kOwn, -1, "自己", 9)})},
        {"levels without a count", 211030, Body(3)},
        {"levels with a negative count", 211030, PlayersUpdate(-1, 1)},
        {"levels with more entries than people", 211030, PlayersUpdate(73, 73)},
        {"levels with entries missing", 211030, PlayersUpdate(2, 1)},
        {"silver short, no id", 211110, Body(3)},
        {"score short, no id", 211130, Body(3)},
        {"score over, no id", 211132, Body(3)},
        {"user's hands, no limit", 211134, Words({kOther, 0, 0}).Resize(15)},
        {"table's hands, no limit", 211136, Body(11)},
        {"open hours without a count", 211137, Body(11)},
        {"open hours with the end times cut", 211137, OpenHours(3, 60 + 8)},
        {"last text without its head", 211138, Body(7)},
        {"silver change cut", 211420, Words({0, 0}).Resize(11)},
        {"silver change at chair 8", 211420, Words({0, 8, 1})},
        {"clothes cut", 211430, Words({kOther, 0}).Resize(11)},
        {"clothes at chair 9", 211430, Words({kOther, 9, 7})},
        {"membership cut", 211440, Words({kOther, 0}).Resize(11)},
        {"moved table without its count", 211700, Body(19)},
        {"moved table with nine entries", 211700, MovedTable(two, 9).Resize(68 + 136 * 9)},
        {"moved table with entries missing", 211700, MovedTable(two, 3)},
        {"seat names one byte short", 211910, Body(415).Word(0, kOther).Text(4, "新名字")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Taken after Fresh, which writes the records anew, and before the notification.
        const std::vector<BYTE> before = Snapshot();
        const int table = app->GetTableNo(), chair = app->GetChairNo();
        Notify(c.id, c.body);
        // A word to the lobby would still be waiting in the queue; without this round the check
        // for an empty lobby would prove nothing.
        platform::PumpMessages();
        // The streamed text is evaluated only if the expectation fails, and then there is a first
        // call to show.
        EXPECT_TRUE(calls.empty()) << calls.front();
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(lobby.messages.empty());
        EXPECT_TRUE(Snapshot() == before);
        EXPECT_EQ(app->GetTableNo(), table);
        EXPECT_EQ(app->GetChairNo(), chair);
    }
}

TEST_F(Notes, OverlongBodiesAreReadUpToWhatTheyAnnounce)
{
    Fresh();
    // The entry's 136 bytes are followed by 164 more, which must neither spoil the entry nor get
    // it refused. The next two bodies are lengthened in the same way.
    Notify(211011, SeatNote(MakeSeatEntry(kThird, 2, "西家")).Resize(300));
    Notify(211030, PlayersUpdate(1, 1).Resize(500));
    Notify(211138, Body(8).Text(8, "再见").Resize(200));
    // The calls add up over the three notifications, as there is no Fresh between them. The last
    // text reaches no pane and shows only as a box.
    EXPECT_EQ(calls, (Calls{"chat.SatDown 3003", "player.SatDown 3003", "table.SatDown 3003", "player.PlayersUpdate"}));
    EXPECT_EQ(Seat(0).silver, 900);
    EXPECT_EQ(boxes, std::vector<std::string>{"再见"});
}

TEST_F(Notes, SeatsDoNotChangeUnderARunningHand)
{
    // The same kinds of notification do change the seats in the tests above, where no hand is
    // running.
    const std::pair<int, Body> cases[] = {
        {211011, SeatNote(MakeSeatEntry(kThird, 2, "西家"))},
        {211010, Words({kOther, 0, 0, 0, 0, 0, 0, 5})},
        {211700, MovedTable({MakeSeatEntry(kOwn, 2, "自己", 9)})},
    };
    for (const auto& [id, body] : cases) {
        SCOPED_TRACE(id);
        Fresh();
        // Has to follow Fresh, which makes a new frame and with it a new table.
        frame->table.SetHandRunning(true);
        const std::vector<BYTE> before = Snapshot();
        Notify(id, body);
        EXPECT_TRUE(calls.empty());
        EXPECT_TRUE(Snapshot() == before);
        // The moved table's body names table 9, so a 5 here shows that not even the table number
        // was taken over.
        EXPECT_EQ(app->GetTableNo(), 5);
    }
}

TEST_F(Notes, ALookerOnSeesWhenTheWatchedPlayerLeaves)
{
    const std::pair<int, std::vector<std::string>> cases[] = {
        {0, {"东家 已经离开，旁观结束。"}},  // watching the chair that empties
        {2, {}},                            // watching another chair
    };
    for (const auto& [watched, expected] : cases) {
        SCOPED_TRACE(watched);
        // Set before Fresh, so that the new application starts as a looker-on at the watched
        // chair. The seat is emptied in both cases; only the message depends on the chair.
        fields.lookerOn = 1;
        fields.chair = watched;
        Fresh();
        Notify(211010, Words({kOther, 0, 0, 0, 0, 0, 0, 5}));
        EXPECT_EQ(boxes, expected);
        EXPECT_EQ(Seat(0).userId, 0);
    }
}

TEST_F(Notes, AGameHandlerThatCallsTheBaseStillEndsTheTable)
{
    class GameNotify : public CGameNotify {
    public:
        void OnNotify(int id, const BYTE* data, int length) override
        {
            if (id == 211000)
                ++ownHandled;
            // The framework's own handling runs through this call. Without it the table's end
            // would be counted here, but the link would stay up and the random seating would not
            // be read.
            CGameNotify::OnNotify(id, data, length);
        }
        void OnRandomTableExtra(const NotifyRecord& rest) override { extra = rest.length; }
        int ownHandled = 0;
        // Starts at -1, so that a call with nothing behind the entries, length 0, could be told
        // from no call at all.
        int extra = -1;
    } game;
    Fresh();
    // Set after Fresh, because the handler belongs to the application that Fresh has just made.
    // The object lives on the stack to the end of the test.
    app->notifier = &game;
    Notify(211000, Words({0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(game.ownHandled, 1);
    EXPECT_EQ(frame->GetAutoClose(), 0);
    EXPECT_EQ(app->counted.disconnects, 1);
    // One entry ends at 64 + 136 = 200. The body is 212 bytes long, so 12 are left over for the
    // game's own handler.
    Notify(211028, RandomTable({MakeSeatEntry(kOwn, 0, "自己")}).Resize(64 + 136 + 12));
    EXPECT_EQ(game.extra, 12);  // what lies behind the entries
}

TEST_F(Notes, WithoutPanesTheRecordsStillChange)
{
    Fresh();
    // Without panes there is nobody to call, yet the new player still has to appear in seat 2 and
    // the looker-on's slot has to be emptied.
    frame->withPanes = false;
    Notify(211011, SeatNote(MakeSeatEntry(kThird, 2, "西家")));
    Notify(211020, Words({kLooker}));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Seat(2).userId, kThird);
    EXPECT_EQ(Looker(0).userId, 0);
}

TEST(FinalResults, TheLinkOpensOnlyAsAWebPageAndIsSignedOnlyOnThePlatformsHosts)
{
    const std::vector<std::string> hosts = {"game.example.com"};
    struct Case {
        const char* text;
        const char* message;
        const char* link;
        int sign;
    };
    // A link that is no web page, or has a space in it, comes back empty while the message stays.
    // In the case with two bars the rest begins with "b|" and so is no web page. Text without a
    // bar is taken as a link as a whole, which leaves both parts empty when it is plain words.
    const Case cases[] = {
        {"你赢了|http://game.example.com/r?id=1", "你赢了", "http://game.example.com/r?id=1", 1},
        {"你赢了|https://www.game.example.com/r", "你赢了", "https://www.game.example.com/r", 1},
        {"你赢了|http://elsewhere.example.org/r", "你赢了", "http://elsewhere.example.org/r", 0},
        {"x|http://game.example.com.evil.org/", "x", "http://game.example.com.evil.org/", 0},
        {"x|http://evil.org/?game.example.com", "x", "http://evil.org/?game.example.com", 0},
        {"x|http://evilgame.example.com/", "x", "http://evilgame.example.com/", 0},
        {"x|javascript:alert(1)", "x", "", 0},
        {"x|file:///etc/passwd", "x", "", 0},
        {"x|http://game.example.com/a b", "x", "", 0},
        {"http://game.example.com/r", "", "http://game.example.com/r", 1},  // no bar: all of it is the link
        {"a|b|http://game.example.com/", "a", "", 0},                     // the first bar splits
        {"只有文字", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Signing is decided by the host part alone: the platform's name in the query, or as the
        // front of a longer host, gives 0, though the link itself is kept.
        const FinalResultsNotice notice = SplitFinalResults(c.text, hosts);
        EXPECT_EQ(notice.message, c.message);
        EXPECT_EQ(notice.link, c.link);
        EXPECT_EQ(notice.sign, c.sign);
    }
}

}  // namespace
