// Whole hands on fixed decks of the scripted player against two automatic
// players, or of three scripted players, every record and notification
// checked against the table's model; a looker-on's view of the same hand;
// three automatic players alone.
#include <gtest/gtest.h>

#include "platform/base/clock.h"
#include "tests/tools/game_server_fixture.h"

namespace gstest {
namespace {

struct DeckCase {
    const char* name;
    const FixedDeck* deck;
    int outcome;          // the hand end's outcome word
    int winner;           // -1 for a drawn hand
    const char* logged = nullptr;  // a line the transcript holds
    bool threeScripted = false;    // a scripted player on every chair
    int draws = -1;                // wall cards turned up, when checked
    int ownMelds = -1;             // melds of drawn cards with own cards, when checked
    int offers = -1;               // offers the scripted seats answered, when checked
    bool takePengs = false;        // the scripted seats take every peng
    int holdsBack = -1;            // a seat that leaves its hu offers unanswered
};

const DeckCase kDeckCases[] = {
    {"HuOnDiscard", &kHuOnDiscardDeck, 0x100000, 0},
    {"HuOnTheLastCard", &kHuOnLastCardDeck, 0x400000 | 0x800000, 0},
    {"HuByAFourOnAShownThree", &kFourWinsDeck, 0x200000, 1, "the four completes a hu: chair 1 wins"},
    {"DrawnHand", &kDrawnDeck, 2, -1},
    {.name = "ThreeSeatsHuOnDiscard", .deck = &kThreeSeatsHuDeck, .outcome = 0x100000, .winner = 1,
     .logged = "hu by chair 1 on 1, claimed by chair 1", .threeScripted = true, .draws = 13, .ownMelds = 4, .offers = 18},
    {.name = "ThreeSeatsDrawnHand", .deck = &kThreeSeatsDrawnDeck, .outcome = 2, .winner = -1,
     .logged = "chair 2 melds it: 0x880", .threeScripted = true, .draws = 19, .ownMelds = 9, .offers = 20},
    // Chair 0's claim of the hu settles it, for chair 2 in its own situation.
    {.name = "ThreeSeatsTwoHusOnOneCard", .deck = &kThreeSeatsTwoHusDeck, .outcome = 0x200000, .winner = 2,
     .logged = "hu by chair 2 on 8, claimed by chair 0", .threeScripted = true, .draws = 9, .ownMelds = 2,
     .takePengs = true, .holdsBack = 2},
};

class GameServerPlay : public GameServerTest, public ::testing::WithParamInterface<DeckCase> {};

TEST_P(GameServerPlay, WholeHandEndsAsTheDeckDecides)
{
    const DeckCase& c = GetParam();
    if (c.threeScripted)
        Start(Options(*c.deck, {}));
    else
        StartWithBots(*c.deck);
    WireClient seats[kSeats];
    if (c.threeScripted)
        EnterThreeScripted(seats);
    else
        EnterSeat(seats[0], server->port(), kPlayerUser, 0);
    ASSERT_FALSE(HasFatalFailure());
    WireClient looker;
    ASSERT_TRUE(looker.Connect(server->port()));
    EnterRecord record{};
    {
        // A looker-on at chair 0.
        record.userId = 2001;
        record.tableNo = kTable;
        record.chair = 0;
        record.lookerOn = 1;
        Bytes body(sizeof record);
        std::memcpy(body.data(), &record, sizeof record);
        const std::optional<Message> entered = looker.Request(kReqEnter, body);
        ASSERT_TRUE(entered.has_value());
        EXPECT_EQ(entered->id, 200500u);
    }
    std::vector<HandResult> results;
    if (c.threeScripted) {
        PlayerHooks hooks;
        hooks.beforeAnswer = [&c](ScriptedPlayer& p) {
            return !(p.chair() == c.holdsBack && (p.Options(p.chair()) & 0x8));
        };
        results = PlayThreeScripted(seats, *c.deck, hooks, c.takePengs);
    } else {
        ScriptedPlayer scripted(seats[0], *c.deck, 0, kUsers, true);
        results.push_back(scripted.Play());
    }
    ASSERT_FALSE(results.empty());
    const HandResult& result = results[0];
    ASSERT_EQ(result.end.size(), 1544u);
    EXPECT_EQ(WordAt(result.end, 0), c.outcome);
    EXPECT_EQ(WordAt(result.end, 680), c.winner >= 0 ? c.winner : WordAt(result.end, 680));
    if (c.winner < 0) {
        EXPECT_EQ(result.draws, 19);
    }
    if (c.draws >= 0) {
        EXPECT_EQ(result.draws, c.draws);
    }
    if (c.ownMelds >= 0) {
        EXPECT_EQ(result.ownMelds, c.ownMelds);
    }
    if (c.logged) {
        EXPECT_TRUE(server->WaitFor(c.logged, 0)) << c.logged;
    }
    // Every seat saw the same hand; scripted seats pass every offer but a hu.
    int offers = 0;
    for (std::size_t s = 0; s < results.size(); ++s) {
        EXPECT_EQ(results[s].end, result.end) << "the end seen by chair " << s;
        EXPECT_EQ(results[s].draws, result.draws) << "the wall seen by chair " << s;
        offers += results[s].ownClaims;
    }
    if (c.offers >= 0) {
        EXPECT_EQ(offers, c.offers);
    }

    // The looker-on saw the deal without a hand, and the same end.
    const std::optional<Message> deal = looker.NextOf(211040);
    ASSERT_TRUE(deal.has_value());
    ASSERT_EQ(deal->data.size(), 476u);
    for (std::size_t i = 0; i < 32; ++i)
        EXPECT_EQ(WordAt(deal->data, 208 + 4 * i), -1) << "looker's card " << i;
    for (std::size_t at = 196; at < 208; at += 4)
        EXPECT_EQ(WordAt(deal->data, at), WordAt(result.deal, at)) << "dealt count at " << at;
    EXPECT_EQ(WordAt(deal->data, 336), WordAt(result.deal, 336));
    const std::optional<Message> end = looker.NextOf(211080);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->data, result.end);

    // The hand is over: 201130 says so.
    const std::optional<Message> running = seats[0].Request(kReqHandRunning, Head(32, kPlayerUser, kTable, 0));
    ASSERT_TRUE(running.has_value());
    EXPECT_EQ(running->id, static_cast<std::uint32_t>(kReplyOk));
}

INSTANTIATE_TEST_SUITE_P(Decks, GameServerPlay, ::testing::ValuesIn(kDeckCases),
                         [](const ::testing::TestParamInfo<DeckCase>& info) { return info.param.name; });

TEST_F(GameServerTest, NextHandFollowsTheReadyWithTheNextBanker)
{
    StartWithBots(kDrawnDeck);
    WireClient player;
    EnterSeat(player, server->port(), kPlayerUser, 0);
    ScriptedPlayer scripted(player, kDrawnDeck, 0, kUsers, true);
    const HandResult first = scripted.Play(1);
    ASSERT_EQ(WordAt(first.end, 0), 2);
    // After a drawn hand the bank moves on to the next seat in turn order.
    const HandResult second = scripted.Play(2);
    EXPECT_EQ(scripted.banker(), NextSeat(kDrawnDeck.banker));
    EXPECT_EQ(second.end.size(), 1544u);
}

TEST_F(GameServerTest, HandRunningAnswersWhileTheHandIsOn)
{
    StartWithBots(kDrawnDeck);
    WireClient player;
    EnterSeat(player, server->port(), kPlayerUser, 0);
    player.Post(kReqSendStart, Head(32, kPlayerUser, kTable, 0));
    ASSERT_TRUE(player.NextOf(211040).has_value());
    const std::optional<Message> running = player.Request(kReqHandRunning, Head(32, kPlayerUser, kTable, 0));
    ASSERT_TRUE(running.has_value());
    EXPECT_EQ(running->id, static_cast<std::uint32_t>(kReplyHandRunning));
    // A seat that asks to leave while playing is told to play on.
    const std::optional<Message> leave = player.Request(kReqAskLeave, Bytes(sizeof(LeaveRecord), 0));
    ASSERT_TRUE(leave.has_value());
    EXPECT_EQ(leave->id, static_cast<std::uint32_t>(kReplyKeepPlaying));
}

class ManualClockGameServerTest : public GameServerTest {
protected:
    void SetUp() override { platform::UseManualClock(100000); }
    void TearDown() override
    {
        GameServerTest::TearDown();
        platform::UseSystemClock();
    }
};

TEST_F(ManualClockGameServerTest, AutomaticPlayersLetTheClientsShowTheDealFirst)
{
    // Chair 1, an automatic player, deals. Its first discard waits for the
    // deal's show, however quick its moves are.
    gameserver::ServerOptions options = Options(kHuOnLastCardDeck, {{kTable, 1}, {kTable, 2}});
    options.game.dealShowMs = 3000;
    Start(options);
    WireClient player;
    EnterSeat(player, server->port(), kPlayerUser, 0);
    player.Post(kReqSendStart, Head(32, kPlayerUser, kTable, 0));
    ASSERT_TRUE(player.NextOf(211040).has_value());
    platform::AdvanceManualClock(2999);
    // Two round trips: the server has looked at its time-outs after the step.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(player.Request(kReqHandRunning, Head(32, kPlayerUser, kTable, 0)).has_value());
    EXPECT_FALSE(server->WaitFor("chair 1 discards", 0));
    platform::AdvanceManualClock(1);
    const std::optional<Message> discard = player.NextOf(221170);
    ASSERT_TRUE(discard.has_value());
    EXPECT_EQ(WordAt(discard->data, 4), 1);
}

TEST_F(GameServerTest, ThreeAutomaticPlayersFinishAHandAlone)
{
    gameserver::ServerOptions options = Options(kHuOnDiscardDeck, {{7, 0}, {7, 1}, {7, 2}});
    options.game.botReadyMs = 60000;  // one hand here; the next a minute later
    Start(options);
    EXPECT_TRUE(server->WaitFor("table 7 hand 1 ends", 20000));
    bool dealt = false;
    for (const std::string& line : server->Transcript())
        dealt = dealt || line.find("table 7 hand 1 dealt, banker 0") != std::string::npos;
    EXPECT_TRUE(dealt);
}

}  // namespace
}  // namespace gstest
