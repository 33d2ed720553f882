// The turn clock on the manual clock: its seconds, the time-out that makes
// the player's move and switches automatic play on, the automatic player's
// four-second hold, the switch itself, the simple player's choices, and the
// stall detector's online check and broken message by chair.
#include <gtest/gtest.h>

#include <algorithm>

#include "client/auto_play.h"
#include "client/card_entity.h"
#include "client/hand_flow.h"
#include "client/seat_entity.h"
#include "engine/foundation/random_chance.h"
#include "engine/runtime/button_frame.h"
#include "engine/runtime/digit_counter.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/text_button.h"
#include "tests/client/end_fixture.h"

namespace {


using endtest::kTurnSeconds;

// Nothing here moves the turn clock by itself: a test seats the player if it needs a certain
// chair, deals, and then calls Tick once for every second it wants to pass. What a tick sets going
// may need RunFrames before its requests or scene calls can be seen.
class TurnClock : public endtest::EndTest {
protected:
    // Must run before StartScene, since the chair and the looker-on mark come from the launch
    // string parsed here. A failed assertion leaves only this helper, and the test goes on.
    void SeatAt(int chair, bool lookerOn = false)
    {
        LaunchFields fields = fwtest::PlayerFields(0, kUserId, chair);
        fields.lookerOn = lookerOn ? 1 : 0;
        app->SetCommandLine(FormatLaunchString(fields));
        ASSERT_EQ(app->ParseLaunchString(), 1);
    }
    // A dealt hand with the own seat (the banker) to discard.
    void DealOwnTurn()
    {
        StartScene();
        // A negative own chair is raised to 0, so that the deal is given a chair from 0 up.
        DealAndPlay(std::max(Scene().OwnChair(), 0));
    }
    void Tick() { Scene().OnTimer(kTurnClockTimer); }
    // Searches everything sent so far, so a test that asks about a later step has to clear
    // game.sent first.
    bool Sent(int requestId)
    {
        return std::any_of(game.sent.begin(), game.sent.end(),
                           [&](const flowtest::SentRequest& r) { return r.id == requestId; });
    }
};

TEST_F(TurnClock, TheOwnDiscardClockRunningOutSwitchesToAutomaticPlayAndDiscards)
{
    DealOwnTurn();
    ASSERT_EQ(Scene().m_phase, kPhaseDiscard);
    // From 4, three ticks lead to 1 with automatic play still off; the fourth reaches 0 and
    // switches it on.
    Scene().m_clock->SetValue(4);
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_FALSE(Scene().IsAutoPlayShown());
    Tick();
    EXPECT_TRUE(Scene().IsAutoPlayShown());
    EXPECT_NE(Chat().find("游戏已进入托管状态，点击鼠标结束托管!"), std::string::npos);
    // The whole list is compared: the time-out announces the switch once and sends no other game
    // message. The discard itself is looked for only after the frames have run.
    EXPECT_EQ(SentSubCodes(kReqGameMessage), std::vector<int>{kGmAutoPlay});
    RunFrames(300);
    EXPECT_TRUE(Sent(kReqMove));
}

TEST_F(TurnClock, ALookerOnsClockRunsOutWithoutEffect)
{
    SeatAt(0, true);
    DealOwnTurn();
    // Clock and phase are set by hand to the point where a player's own clock would run out on a
    // discard: one tick takes 1 to 0. That nothing follows is then owed to the looker-on mark
    // alone.
    Scene().m_clock->Show();
    Scene().m_clock->SetValue(1);
    Scene().m_phase = kPhaseDiscard;
    Tick();
    RunFrames(300);
    EXPECT_EQ(Scene().m_clock->GetValue(), 0);
    EXPECT_FALSE(Scene().IsAutoPlayShown());
    EXPECT_TRUE(game.sent.empty());
}

TEST_F(TurnClock, TheAutomaticPlayerWaitsOutTheFirstFourSecondsOfATurn)
{
    DealOwnTurn();
    ASSERT_EQ(Scene().m_phase, kPhaseDiscard);
    Scene().ToggleAutoPlay();
    game.sent.clear();
    // With record on, the scene notes the calls made on it as text in calls; each case reads that
    // list and then empties it for the next.
    Scene().record = true;
    struct Case {
        int32_t shown;  // what the clock shows when the automatic player is asked
        bool acts;
    };
    // The claim seconds (9) shown beside a turn of 15: compared with the turn's.
    const Case cases[] = {{15, false}, {14, false}, {13, false}, {12, false}, {11, true}, {9, true}, {20, true}};
    // What counts is the turn's 15 less the seconds shown: 12 gives 3 and is held back, 11 gives 4
    // and acts. A clock showing 20, more than the turn has, does not hold the player back either.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Scene().m_clock->SetValue(c.shown);
        AutoAct(Scene());
        RunFrames(60);
        const bool discarded = std::any_of(Scene().calls.begin(), Scene().calls.end(),
                                           [](const std::string& s) { return s.find("Discard ") != std::string::npos; });
        EXPECT_EQ(discarded, c.acts) << testing::PrintToString(Scene().calls);
        Scene().calls.clear();
    }
    // Through the clock: four ticks from the turn's seconds pass before it acts.
    Scene().m_clock->SetValue(kTurnSeconds + 1);
    // Starting at 16, the ticks show 15, 14, 13, 12 and 11, so the fifth is the first on which
    // four seconds of the turn are gone.
    for (int tick = 1; tick <= 5; ++tick) {
        Tick();
        RunFrames(60);
        EXPECT_EQ(!Scene().calls.empty(), tick == 5) << tick;
    }
}

TEST_F(TurnClock, AClickAnywhereEndsAutomaticPlay)
{
    DealOwnTurn();
    Scene().ToggleAutoPlay();
    ASSERT_TRUE(Scene().IsAutoPlayShown());
    game.sent.clear();
    Scene().OnLButtonDown(0, 500, 300);
    Scene().OnLButtonUp(0, 500, 300);
    RunFrames(60);
    EXPECT_FALSE(Scene().IsAutoPlayShown());
    EXPECT_NE(Chat().find("系统托管终止!"), std::string::npos);
    ASSERT_EQ(game.sent.size(), 1u);
    EXPECT_EQ(game.sent[0].Word(24), kGmAutoPlay);
    // The payload starts at byte 38, behind the two-byte length at 36; zero there means switched
    // off.
    EXPECT_EQ(game.sent[0].Word(38), 0);
    // Off, the table's clicks are the table's again.
    Scene().OnLButtonDown(0, 500, 300);
    Scene().OnLButtonUp(0, 500, 300);
    RunFrames(60);
    EXPECT_FALSE(Scene().IsAutoPlayShown());
}

// A claim the server held while the other seats chose, then made: the turn
// it gives is the automatic player's to discard in, not the clock's.
TEST_F(TurnClock, AClaimThatWaitedForTheOtherSeatsLeavesTheAutomaticPlayerItsDiscard)
{
    struct Case {
        const char* what;
        std::vector<int32_t> hand;  // beside cards of other kinds to discard
        int request;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*ask)(TableScene&);
        int notice;
        flowtest::Bytes body;
    };
    // Card 33 is the one lying open in every case. The hand cards listed complete the claim with
    // it, and the notice body names the claiming chair at offset 12 and the same hand cards
    // further on.
    const std::vector<Case> cases = {
        {"peng", {13, 23}, kReqPeng, [](TableScene& s) { s.OnPengButton(); }, 229185,
         flowtest::Body(32, {{12, kOwnChair}, {24, 13}, {28, 23}})},
        {"chi", {2, 4}, kReqChi,
         [](TableScene& s) {
             const int32_t run[9] = {33, 2, 4, -1, -1, -1, -1, -1, -1};
             s.RequestChi(run);
         },
         229190, flowtest::Body(64, {{12, kOwnChair}, {24, 2}, {28, 4}})},
        {"four from the hand", {3, 13, 23}, kReqFourMove, [](TableScene& s) { s.RequestFour512(); }, 229195,
         flowtest::Body(40, {{12, kOwnChair}, {20, 33}, {24, 3}, {28, 13}, {32, 23}})},
    };
    DealOwnTurn();
    // Thrown once, ahead of the loop: a second toggle in the next case would switch automatic play
    // off again.
    Scene().ToggleAutoPlay();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene().ResetTable();
        for (int32_t id : c.hand)
            GiveHand(kOwnChair, {id});
        GiveHand(kOwnChair, {6, 47, 58});
        OpenCard(2, 33);
        Scene().m_phase = kPhaseCardOpen;
        // This answer leaves the claim undecided, so the request stays pending until the notice
        // below carries it out.
        game.replies[c.request] = kReplyWaitingForSeats;
        c.ask(Scene());
        ASSERT_EQ(Scene().m_requestPending, 1);
        Notify(c.notice, c.body);
        RunFrames(3000);
        ASSERT_EQ(Scene().m_phase, kPhaseDiscard);
        ASSERT_EQ(Store().GetActiveSeat(), kOwnChair);
        // Every tick short of the one that runs the clock out.
        game.sent.clear();
        // With 15 seconds to a turn this makes at most 14 ticks. A fifteenth could run the clock
        // out and discard by the time-out, which would hide an automatic player that had stopped.
        for (int tick = 1; tick < kTurnSeconds && !Sent(kReqMove); ++tick) {
            Tick();
            RunFrames(60);
        }
        EXPECT_TRUE(Sent(kReqMove));
    }
}

TEST_F(TurnClock, TheSimplePlayerPassesAboutOneTimeInTen)
{
    DealOwnTurn();
    Scene().m_phase = kPhaseCardOpen;
    Scene().record = true;
    EnableActionButton(Scene(), kActionPass, 1);
    EnableActionButton(Scene(), kActionPeng, 1);
    // A fixed seed gives the same draws on every run. About 100 passes in 1000 are expected, and
    // the bounds of 60 and 140 lie some four standard deviations away.
    SeedRandomChance(7);
    int passes = 0, pengs = 0;
    for (int i = 0; i < 1000; ++i) {
        Scene().calls.clear();
        SimpleAutoPlay(Scene());
        ASSERT_EQ(Scene().calls.size(), 1u);
        passes += Scene().calls[0] == "OnPassButton";
        pengs += Scene().calls[0] == "OnPengButton";
    }
    EXPECT_EQ(passes + pengs, 1000);
    EXPECT_GT(passes, 60);
    EXPECT_LT(passes, 140);
    // Hu goes before peng.
    EnableActionButton(Scene(), kActionPass, 0);
    // Peng is still enabled from the loop above, so hu has a rival; pass was turned off so that
    // the one-in-ten draw cannot take the choice.
    EnableActionButton(Scene(), kActionHu, 1);
    Scene().calls.clear();
    SimpleAutoPlay(Scene());
    EXPECT_EQ(Scene().calls, std::vector<std::string>{"OnHuButton"});
}

TEST_F(TurnClock, TheStrongPlayerNeverBreaksAThreeWhenItDiscards)
{
    DealOwnTurn();
    ASSERT_EQ(Scene().m_phase, kPhaseDiscard);
    Scene().m_aiMode = 1;
    Scene().record = true;
    RunHiddenAi(Scene());
    ASSERT_EQ(Scene().calls.size(), 1u);
    const std::string& call = Scene().calls[0];
    ASSERT_EQ(call.rfind("Discard ", 0), 0u) << call;
    // The text after the eight characters of "Discard " is the number by which the scene finds the
    // card; the card id, and from it the kind, is then read from the entity.
    const CardEntity* card = Scene().Card(std::stoi(call.substr(8)));
    ASSERT_NE(card, nullptr);
    const int kind = CardKindOf(card->GetCardId());
    EXPECT_NE(kind, CardKindOf(0));
    EXPECT_NE(kind, CardKindOf(1));
    // The same table, the same choice.
    Scene().calls.clear();
    RunHiddenAi(Scene());
    EXPECT_EQ(Scene().calls, std::vector<std::string>{call});
}

TEST_F(TurnClock, AStalledHandChecksOnlineAndThenGivesUpByChair)
{
    struct Case {
        int chair;
        int checkSecond, brokenSecond;
    };
    // Each chair speaks up five seconds after the one before: the check comes at 3 + 5 × chair and
    // the broken message at 30 + 5 × chair, so chair 2 has 13 and 40.
    for (const Case& c : {Case{0, 3, 30}, Case{1, 8, 35}, Case{2, 13, 40}}) {
        SCOPED_TRACE(c.chair);
        // The framework has already set the fixture up once, so that one is taken down first and
        // every chair begins with a fresh application. The last SetUp is matched by the
        // framework's own TearDown.
        TearDown();
        SetUp();
        SeatAt(c.chair);
        StartScene();
        app->store.handRunning = 1;
        // A shown clock standing at 0 during a running hand cannot move, so every tick counts as a
        // stalled second.
        Scene().m_clock->SetValue(0);
        Scene().m_clock->Show();
        for (int second = 1; second <= 45; ++second) {
            // Emptied every second, so that a message repeated in a later second fails the test;
            // the loop runs on to 45 to cover the time after the last chair's 40.
            game.sent.clear();
            Tick();
            std::vector<int> expected;
            if (second == c.checkSecond)
                expected = {kGmOnlineCheck};
            if (second == c.brokenSecond)
                expected = {kGmNetBroken};
            EXPECT_EQ(SentSubCodes(kReqServerMessage), expected) << second;
            if (second == c.checkSecond) {
                // The list has not been emptied since the tick, so the check and its follow-up are
                // both expected in it, in that order.
                RunFrames(5100);
                EXPECT_EQ(SentSubCodes(kReqServerMessage), (std::vector<int>{kGmOnlineCheck, kGmOnlineFollowup}));
            }
        }
    }
}

TEST_F(TurnClock, ATickWithTheClockMovingResetsTheStallCount)
{
    StartScene();
    app->store.handRunning = 1;
    Scene().m_clock->Show();
    Scene().m_clock->SetValue(0);
    Tick();
    Tick();
    EXPECT_EQ(Scene().m_stallSeconds, 2);
    // The tick from 5 to 4 is expected to clear the count of 2 at once, not to lower it by one.
    Scene().m_clock->SetValue(5);
    Tick();
    EXPECT_EQ(Scene().m_stallSeconds, 0);
    EXPECT_EQ(Scene().m_clock->GetValue(), 4);
    // A hidden clock does not tick.
    Scene().m_clock->Hide();
    Tick();
    EXPECT_EQ(Scene().m_clock->GetValue(), 4);
}

}  // namespace
