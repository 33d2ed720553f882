// The game's notifications: each goes to its handler, which checks the body
// against its record, fills the data store and the hand result before the
// scene hears of it, keeps the hand timer in step, and tells the panes and
// the chat; a body cut short reaches nobody.
#include <gtest/gtest.h>

#include <cstring>

#include "client/zipai_notify.h"
#include "framework/player_card_dlg.h"
#include "tests/client/client_fixture.h"

namespace {

using cltest::TestFrame;
using Bytes = std::vector<BYTE>;

// Builds a zeroed body and writes 32-bit words at byte offsets. Nothing checks the offsets, so
// each needs offset + 4 <= size.
Bytes Body(int size, std::vector<std::pair<int, std::int32_t>> words = {})
{
    Bytes b(static_cast<std::size_t>(size), 0);
    for (auto [offset, value] : words)
        std::memcpy(b.data() + offset, &value, 4);
    return b;
}

// Each test gets a fresh app and frame with user 1001 in seat 1, user 2002 in seat 2 and user 3003
// looking on at chair 1. Tests send a body through Send and then read the logs of the scene, the
// chat and the player list.
class Notifications : public cltest::ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        app = MakeZiPaiApp(Fields());
        frame = TestFrame::Open(*app);
        UserRecord* other = app->GetSeatRecord(2);
        other->userId = 2002;
        other->chair = 2;
        // The names matter to the tests: the expected chat lines and boxes are built from them.
        std::strcpy(other->name, "对家");
        UserRecord* own = app->GetSeatRecord(1);
        own->userId = 1001;
        own->chair = 1;
        std::strcpy(own->name, "自己");
        UserRecord* looker = app->GetLookerRecord(0);
        looker->userId = 3003;
        looker->chair = 1;
        looker->lookerOn = 1;
        std::strcpy(looker->name, "看客");
    }
    void TearDown() override
    {
        // The frame is closed through the app, so this must come before the app is released.
        TestFrame::Close(*app);
        app.reset();
        ClientTest::TearDown();
    }
    void Send(int id, const Bytes& body)
    {
        // An empty body goes in as a null pointer with length 0, which a handler must accept
        // without reading.
        app->GetNotify()->OnNotify(id, body.empty() ? nullptr : body.data(), static_cast<int>(body.size()));
    }
    // These return the logs themselves, not copies, so a test can clear them between cases.
    std::vector<std::string>& Scene() { return app->scene.calls; }
    std::vector<std::string>& Chat() { return frame->chat.log; }
    std::vector<std::string>& Players() { return frame->players.log; }
    std::int32_t StoreWord(int offset)
    {
        std::int32_t v;
        std::memcpy(&v, app->GetGameBuffer() + offset, 4);
        return v;
    }

    std::unique_ptr<cltest::TestZiPaiApp> app;
    TestFrame* frame = nullptr;
};

// Every game notification with a whole body, and the same body one byte
// short, which must reach nobody.
TEST_F(Notifications, EachGoesToItsHandlerAndABodyCutShortToNone)
{
    struct Case {
        int id;
        Bytes body;
        std::vector<std::string> scene;
        std::vector<std::string> chat;
    };
    Bytes message = Body(44, {{24, kGmAutoPlay}});
    // The low byte of the message length, which the scene then reports as length 4.
    message[36] = 4;
    // An empty list is a claim too: that notification must stay silent there. Lengths in the scene
    // texts are those of the whole body, except for the game message: three resynced cards give 12
    // + 4 * 3 = 24.
    const Case cases[] = {
        {201160, Body(16, {{0, 2002}, {12, 2}}), {"seat ready 2"}, {"started 2002"}},
        {211040, Body(476), {"hand start"}, {}},
        {211080, Body(1544, {{680, 2}}), {"hand end winner 2"}, {}},
        {221170, Body(88), {"discard length 88"}, {}},
        {221200, Body(12 + 4 * 3, {{8, 3}}), {"hand resync length 24"}, {}},
        {229160, Body(40), {"card shown length 40"}, {}},
        {229185, Body(32), {"peng length 32"}, {}},
        {229190, Body(64), {"chi length 64"}, {}},
        {229195, Body(40), {"sao 229195 length 40"}, {}},
        {229199, Body(40), {"sao 229199 length 40"}, {}},
        {229500, message, {"notice 19840328 length 4"}, {}},
        {221160, Body(24, {{0, 1001}, {16, 3003}, {20, 1}}), {}, {"watch 1001 3003 1"}},
        {400007, Body(24, {{0, 2002}, {16, 1001}, {20, 1}}), {}, {"line  <c=2906200>对家答应自己的退出请求 \r\n"}},
        {400006, Body(80, {{0, 2002}}), {}, {"line  <c=2906200>对家请求退出 \r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Scene().clear();
        Chat().clear();
        // The short body goes first, while both logs are empty, so anything it lets through is
        // seen before the whole body adds its own entries.
        Send(c.id, Bytes(c.body.begin(), c.body.end() - 1));
        EXPECT_TRUE(Scene().empty());
        EXPECT_TRUE(Chat().empty());
        Send(c.id, c.body);
        EXPECT_EQ(Scene(), c.scene);
        EXPECT_EQ(Chat(), c.chat);
    }
    // 229165 reads nothing: even an empty body passes.
    Scene().clear();
    Send(229165, {});
    EXPECT_EQ(Scene(), std::vector<std::string>{"pass length 0"});
}

// A rejected body must not reach the scene at all; nothing is clamped to a usable value.
TEST_F(Notifications, CountsAndSeatsFromTheServerAreCheckedBeforeTheyIndexAnything)
{
    struct Case {
        const char* name;
        int id;
        Bytes body;
        bool passes;
    };
    Bytes longMessage = Body(38 + 257);
    // The length takes two bytes, low byte first: 1 + 1 * 256 = 257.
    longMessage[36] = 1;  // 257
    longMessage[37] = 1;
    Bytes overhangingMessage = Body(40);
    overhangingMessage[36] = 3;  // 38 + 3 > 40
    // The resync of 33 cards carries all its 132 bytes, so only the limit of 32 can stop it. A
    // count of -1 would make the needed size 12 - 4 = 8, which a size check alone lets pass, so
    // the sign must be tested as well.
    const Case cases[] = {
        {"ready chair 0", 201160, Body(16, {{12, 0}}), true},
        {"ready chair -1", 201160, Body(16, {{12, -1}}), false},
        {"ready chair 3", 201160, Body(16, {{12, 3}}), false},
        {"resync of 32 cards", 221200, Body(12 + 128, {{8, 32}}), true},
        {"resync of 33 cards", 221200, Body(12 + 132, {{8, 33}}), false},
        {"resync counting past its body", 221200, Body(12 + 8, {{8, 3}}), false},
        {"resync of -1 cards", 221200, Body(12, {{8, -1}}), false},
        {"game message past the cap", 229500, longMessage, false},
        {"game message past its body", 229500, overhangingMessage, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene().clear();
        Send(c.id, c.body);
        EXPECT_EQ(Scene().size(), c.passes ? 1u : 0u);
    }
}

TEST_F(Notifications, HandRecordsReachTheStoreAndTheHandTimerBeforeTheScene)
{
    // The previous state: melds and exit requests that a hand start keeps.
    std::memset(app->GetGameBuffer(), 0x44, kGameStateSize);
    // Word 56 is the status, whose bit 0 means the hand is running. Words 208 and 336 move up by
    // 1048 in the store, to 1256 and 1384.
    Bytes deal = Body(476, {{32, 7}, {56, 1}, {208, 61}, {336, 19}});
    // Bit 1 of the first word marks a drawn game, 680 holds the winner's seat and 724 the winner
    // count.
    Bytes end = Body(1544, {{0, 0x2}, {680, 1}, {724, 1}, {1348, 1}});
    // Starts at 4 to keep the drawn bit in word 0 and ends before 560, so the winner words further
    // on stay as set.
    for (int i = 4; i < 560; i += 4)  // the hand result the player list gets
        std::memcpy(end.data() + i, &i, 4);
    std::vector<std::string> seen;
    // The hook runs inside the scene's call and records what the scene would see at that moment.
    // Checks made after Send returns could not tell whether the store, timer and result were
    // updated before or after it.
    app->scene.onCall = [&](const std::string& call) {
        CZiPaiDataStore& store = *app->GetDataStore();
        seen.push_back(call + " number " + std::to_string(store.GetHandNumber()) + " drawn " +
                       std::to_string(store.IsDrawnGame()) + " timer " + std::to_string(app->IsHandRunning() != 0) +
                       " result " + std::to_string(std::memcmp(app->GetHandResult(), end.data(), 560) == 0));
    };
    Send(211040, deal);
    EXPECT_EQ(StoreWord(1256), 61);
    EXPECT_EQ(StoreWord(1384), 19);
    EXPECT_EQ(StoreWord(196), 0x44444444);   // the meld list stays
    EXPECT_EQ(StoreWord(1532), 0x44444444);  // and the exit requests
    Send(211080, end);
    EXPECT_EQ(app->GetDataStore()->GetWinnerSeat(), 1);
    // The hand number is still 7 at the hand end, because that record leaves the state area alone.
    // The result matches only in the second call.
    EXPECT_EQ(seen, (std::vector<std::string>{"hand start number 7 drawn 0 timer 1 result 0",
                                              "hand end winner 1 number 7 drawn 1 timer 0 result 1"}));
    EXPECT_FALSE(app->IsHandRunning());
}

TEST_F(Notifications, ARequestToWatchIsShownUnlessRefusedByTheSettingOrFromAnUnwelcomeUser)
{
    struct Case {
        int reject;
        int unwelcome;
        bool shown;
    };
    // Either the setting or the flag on the onlooker's own record is enough to keep the notice
    // away.
    const Case cases[] = {{0, 0, true}, {1, 0, false}, {0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reject * 10 + c.unwelcome);
        app->Settings().rejectWatch = c.reject;
        app->GetLookerRecord(0)->unwelcomeFlag = c.unwelcome;
        const Bytes ask = Body(4, {{0, 3003}});
        Send(221050, Bytes(ask.begin(), ask.end() - 1));  // cut short: shown to nobody
        EXPECT_EQ(CPlayerCardDlg::FindOpen(3003), nullptr);
        Send(221050, ask);
        CPlayerCardDlg* notice = CPlayerCardDlg::FindOpen(3003);
        EXPECT_EQ(notice != nullptr, c.shown);
        // Without this the notice from the first case would still be found in the next two, which
        // expect none.
        if (notice)
            notice->DestroyWindow();
    }
}

// The hand end only stores the result; the list receives it at the refresh, which is why a single
// entry is expected after both calls.
TEST_F(Notifications, TheHandResultGoesToThePlayerList)
{
    Bytes end = Body(1544, {{4, 77}, {724, 1}});
    Send(211080, end);
    app->RefreshPlayerList();
    EXPECT_EQ(Players(), std::vector<std::string>{"results 560 bytes, word 4 77"});
}

// A non-zero answer sets the flag to 1, whatever its value, and a zero never clears it: answers 0,
// 5, 0 leave 0, 1, 1. The chat is told of each answer with the value as sent.
TEST_F(Notifications, AWatchAnswerThatForbidsLeavesTheWatchFlagAsItWas)
{
    app->GetDataStore()->SetWatchFlag(0);
    Send(221160, Body(24, {{0, 1001}, {16, 3003}, {20, 0}}));
    EXPECT_EQ(app->GetDataStore()->GetWatchFlag(), 0);
    Send(221160, Body(24, {{0, 1001}, {16, 3003}, {20, 5}}));
    EXPECT_EQ(app->GetDataStore()->GetWatchFlag(), 1);
    Send(221160, Body(24, {{0, 1001}, {16, 3003}, {20, 0}}));
    EXPECT_EQ(app->GetDataStore()->GetWatchFlag(), 1);
    EXPECT_EQ(Chat(), (std::vector<std::string>{"watch 1001 3003 0", "watch 1001 3003 5", "watch 1001 3003 0"}));
}

TEST_F(Notifications, AnExitRequestReachesThePlayerListWithItsReasonEndedInsideItsField)
{
    Bytes ask = Body(80, {{0, 2002}});
    // Fills the reason field, bytes 16 to 79, to its last byte. The handler has to end the text
    // itself, which leaves 63 characters; reading on for a terminator would run past the body.
    std::memset(ask.data() + 16, 'x', 64);  // no terminator of its own
    Send(400006, ask);
    EXPECT_EQ(Players(), std::vector<std::string>{"exit ask 2002 " + std::string(63, 'x')});
    EXPECT_EQ(Chat(), std::vector<std::string>{"line  <c=2906200>对家请求退出 \r\n"});
}

// Word 0 is the one who answers and word 16 the one who asked; a zero in word 20 is the refusal.
TEST_F(Notifications, AnExitAnswerIsShownInTheChat)
{
    Send(400007, Body(24, {{0, 2002}, {16, 1001}, {20, 0}}));
    EXPECT_EQ(Chat(), std::vector<std::string>{"line  <c=2906200>对家拒绝自己的退出请求 \r\n"});
}

TEST_F(Notifications, APlayerWhoLeftEndsTheGameWithABoxAndClosesTheWindow)
{
    struct Case {
        const char* name;
        Bytes body;
        std::vector<std::string> boxes;
    };
    // Word 4 is the chair and word 8 marks a forced exit, which adds the deductions: -300 in word
    // 24 shows as 300两 and -12 in word 20 as 12分. INT32_MIN has no positive counterpart in 32
    // bits, so its amount must be worked out in a wider type.
    const Case cases[] = {
        {"left", Body(28, {{4, 2}}), {"对家 已经离开，游戏结束。"}},
        {"forced out", Body(28, {{4, 2}, {8, 1}, {20, -12}, {24, -300}}), {"对家 已经强行退出，游戏结束。(扣除300两,12分)"}},
        {"the lowest silver change", Body(28, {{4, 2}, {8, 1}, {24, INT32_MIN}}),
         {"对家 已经强行退出，游戏结束。(扣除2147483648两,0分)"}},
        {"a chair outside the table", Body(28, {{4, 8}}), {}},
        {"a body cut short", Body(24, {{4, 2}}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        MSG m;
        // Empties the queue of earlier close messages, so that the check below sees only one
        // posted by this case.
        while (::PeekMessage(&m, frame->m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE)) {
        }
        Send(211000, c.body);
        EXPECT_EQ(boxes, c.boxes);
        // The close is expected exactly when a box was shown. Taking the message off the queue
        // without dispatching it keeps the frame open for the next case.
        EXPECT_EQ(::PeekMessage(&m, frame->m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE) != 0, !c.boxes.empty());
    }
}

TEST_F(Notifications, ChatLinesGoToTheFrameworkAndThenToTheScenesPhraseVoices)
{
    Bytes chat = Body(128, {{0, 2002}, {12, 2}});
    std::memcpy(chat.data() + 48, "快点吧", 7);
    Send(201210, chat);
    Send(211200, Body(100, {{0, 2002}}));
    // Both kinds of line must arrive in the order sent, each with the length of its whole body.
    EXPECT_EQ(Scene(), (std::vector<std::string>{"phrase length 128", "phrase2 length 100"}));
}

}  // namespace
