// Game messages as the scene receives them: each sub-code from the sender
// that may send it (others ignored and logged), the data range-checked,
// the server's broken-connection word ending the client through the
// normal leave, the online check's answers limited per sender, the online
// list, the looker-on's request to see cards, and the phrases' voices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "client/card_entity.h"
#include "client/game_messages.h"
#include "client/hand_flow.h"
#include "client/seat_entity.h"
#include "engine/runtime/digit_counter.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/text_button.h"
#include "tests/client/end_fixture.h"

namespace {


class GameMessages : public endtest::EndTest {
protected:
    void SetUp() override
    {
        EndTest::SetUp();
        StartScene();
        // Drops what starting the scene sent, so the tests see only the answers to their own
        // messages.
        game.sent.clear();
    }
    // Takes the WM_CLOSE messages out of the queue before they are dispatched. The frame therefore
    // stays alive and the test can go on using it.
    bool ClosePosted()
    {
        MSG m;
        bool posted = false;
        while (::PeekMessage(&m, frame->m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE))
            posted = true;
        return posted;
    }
    // Empties the list of sent requests as it reads, so each call reports only what was sent since
    // the last clearing.
    std::vector<int> ServerMessages()
    {
        const std::vector<int> codes = SentSubCodes(kReqServerMessage);
        game.sent.clear();
        return codes;
    }
    // May be null when the scene holds no such entity, so the callers check it before use.
    Entity* OfflineMark(int seat) { return World().FindEntity(Scene().Seat(seat)->Marks().offline); }
};

using endtest::kServer;

TEST_F(GameMessages, ABrokenConnectionWordFromAnotherSeatIsIgnoredAndLogged)
{
    for (int chair : {0, 1, 2}) {
        From(chair, kGmNetBroken, {});
        EXPECT_FALSE(ClosePosted()) << chair;
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(LogText().find("游戏消息19840330来自座位1"), std::string::npos) << LogText();
    // The server's own word: the player is told and the frame closes as every leave does.
    From(kServer, kGmNetBroken, {});
    EXPECT_EQ(boxes, std::vector<std::string>{"网络连接中断，请重新登录大厅"});
    EXPECT_TRUE(ClosePosted());
    // The close is only posted, and ClosePosted has removed it. A client that destroyed its frame
    // at once would fail here.
    EXPECT_TRUE(::IsWindow(frame->m_hWnd));
}

// The first three messages are each wrong in one way: sent by a player, about seat 7, and without
// data. None may reach the chat.
TEST_F(GameMessages, TheServersWordsAboutSeatsComeFromTheServerOnly)
{
    From(1, kGmPlayerOffline, {2});
    From(kServer, kGmPlayerOffline, {7});
    From(kServer, kGmPlayerOffline, {});
    EXPECT_EQ(Chat(), "");
    From(kServer, kGmPlayerOffline, {2});
    EXPECT_EQ(Chat(), "<c=255>[系统]：<c=16711680>西风掉线了!\r\n");
    if (Entity* mark = OfflineMark(2)) {
        EXPECT_TRUE(mark->IsVisible());
    }
    From(2, kGmPlayerBack, {2});
    EXPECT_EQ(Chat(), "");
    // The clock stands at 3 of 15 seconds when the player comes back, and must start again at the
    // full turn.
    Scene().m_clock->Show();
    Scene().m_clock->SetValue(3);
    State().start.turnSeconds = 15;
    From(kServer, kGmPlayerBack, {2});
    EXPECT_EQ(Chat(), "<c=255>[系统]：<c=16711680>西风重新回到了游戏!\r\n");
    EXPECT_EQ(Scene().m_clock->GetValue(), 15);
    if (Entity* mark = OfflineMark(2)) {
        EXPECT_FALSE(mark->IsVisible());
    }
}

// The data are a seat and a card id. A player as sender, a missing id and seat 5 must each leave
// the table without an open card.
TEST_F(GameMessages, OnlyTheServerMovesACardToASeat)
{
    From(1, kGmMoveCard, {1, 33});
    From(kServer, kGmMoveCard, {1});
    From(kServer, kGmMoveCard, {5, 33});
    EXPECT_EQ(FindOpenCard(Scene()), nullptr);
    From(kServer, kGmMoveCard, {1, 33});
    CardEntity* open = FindOpenCard(Scene());
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->GetCardId(), 33);
    EXPECT_EQ(open->GetOwner(), 1);
}

// The data word is 1 for entering and 0 for leaving. A message without data must not be read as 0,
// or it would announce a leaving that never happened.
TEST_F(GameMessages, APlayersWordsNameTheSenderAndTheServerCannotSpeakForThem)
{
    From(kServer, kGmAutoPlay, {1});
    From(1, kGmAutoPlay, {});
    EXPECT_EQ(Chat(), "");
    From(1, kGmAutoPlay, {1});
    EXPECT_EQ(Chat(), "<c=255>[系统]：<c=16711680>南风已进入托管状态!\r\n");
    From(1, kGmAutoPlay, {0});
    EXPECT_EQ(Chat(), "<c=255>[系统]：<c=16711680>南风结束托管!\r\n");
    // A seat says it came back for itself only.
    From(1, kGmReentered, {2});
    From(kServer, kGmReentered, {2});
    From(1, kGmReentered, {});
    EXPECT_EQ(Chat(), "");
    From(2, kGmReentered, {2});
    EXPECT_EQ(Chat(), "<c=255>[系统]：<c=16711680>西风重新进入了游戏!\r\n");
}

TEST_F(GameMessages, OnlineChecksAreAnsweredAtMostOnceASecondPerSender)
{
    From(1, kGmOnlineCheck, {});
    From(1, kGmOnlineCheck, {});
    From(2, kGmOnlineCheck, {});
    From(kServer, kGmOnlineCheck, {});
    From(kServer, kGmOnlineCheck, {});
    // Five checks from three senders give three answers; the server is held to the limit like a
    // player.
    EXPECT_EQ(ServerMessages(), (std::vector<int>{kGmOnlineAnswer, kGmOnlineAnswer, kGmOnlineAnswer}));
    // One tick short of the interval is refused, the full interval is answered. The refused check
    // does not restart the wait, or the one a tick later would fail too.
    platform::AdvanceManualClock(kOnlineAnswerInterval - 1);
    From(1, kGmOnlineCheck, {});
    EXPECT_TRUE(ServerMessages().empty());
    platform::AdvanceManualClock(1);
    From(1, kGmOnlineCheck, {});
    EXPECT_EQ(ServerMessages(), std::vector<int>{kGmOnlineAnswer});
    // Nothing to do for the others' answers and follow-ups, nor for unknown sub-codes.
    for (int code : {kGmOnlineAnswer, kGmOnlineFollowup, 19840331, 19840336})
        From(1, code, {});
    EXPECT_TRUE(ServerMessages().empty());
    EXPECT_EQ(Chat(), "");
}

TEST_F(GameMessages, TheCheckOnlineCommandAsksForTheListAndTheServerSendsIt)
{
    Scene().CheckOnline();
    EXPECT_EQ(ServerMessages(), std::vector<int>{kGmOnlineCheck});
    // The scene asks for the list by itself about five seconds after the check, which gives the
    // others time to answer.
    RunFrames(5100);
    EXPECT_EQ(ServerMessages(), std::vector<int>{kGmOnlineList});
    From(1, kGmOnlineList, {1, 1, 1});
    EXPECT_EQ(Chat(), "");
    // One word for each seat in seat order, 1 for online and 0 for offline. The same list from a
    // player was ignored above.
    From(kServer, kGmOnlineList, {1, 0, 1});
    EXPECT_EQ(Chat(), "<c=255>[系统]:\r\n"
                      "       <c=4953725>东风<c=255>[在线]\r\n"
                      "       <c=4953725>南风<c=65280>[离线]\r\n"
                      "       <c=4953725>西风<c=255>[在线]\r\n");
}

TEST_F(GameMessages, ALookerOnAsksToSeeCardsOncePerFifteenSeconds)
{
    // The looker-on sits at chair 1, so the request below is addressed to that seat's player.
    LaunchFields fields = fwtest::PlayerFields(0, kUserId, 1);
    fields.lookerOn = 1;
    app->SetCommandLine(FormatLaunchString(fields));
    ASSERT_EQ(app->ParseLaunchString(), 1);
    app->store.handRunning = 1;
    Scene().m_askCardsButton->Show();
    Scene().AskToSeeCards();
    EXPECT_FALSE(Scene().m_askCardsButton->IsVisible());
    EXPECT_NE(Chat().find("请求南风给我看牌"), std::string::npos);
    RunFrames(14000);
    EXPECT_FALSE(Scene().m_askCardsButton->IsVisible());
    // Now 15500 in all, past the fifteen seconds; at 14000 the button was still hidden.
    RunFrames(1500);
    EXPECT_TRUE(Scene().m_askCardsButton->IsVisible());
}

TEST(PhraseVoices, TheFirstCannedPhraseInTheTextNamesTheVoice)
{
    struct Case {
        const char* text;
        const char* voice;
    };
    // The full stop belongs to the phrase, so the text without it has no voice. The third text
    // holds two phrases and the earlier one in it decides.
    const Case cases[] = {
        {"再来一盘。", "再来一盘。.mp3"},
        {"好吧，再来一盘。大家别走", "再来一盘。.mp3"},
        {"快点，不要磨蹭。再来一盘。", "快点，不要磨蹭。.mp3"},
        {"再来一盘", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhraseVoiceFile(c.text), c.voice) << c.text;
}

}  // namespace
