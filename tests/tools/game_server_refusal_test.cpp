// Requests the server must refuse (out of turn, twice, with cards the seat
// does not hold or that are no cards at all, with bodies cut short or naming
// another seat, from a looker-on at the seat) are answered 1010 and change
// nothing: the hand ends exactly as it does without them, against automatic
// players and at a table of scripted players alike. A seat that lets its
// claim window run out has its claim decided for it, and broken connections
// stall nobody.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>

#include "platform/base/clock.h"
#include "tests/tools/game_server_fixture.h"

namespace gstest {
namespace {

constexpr int kLookerUser = 2001;

Bytes DiscardBody(const ScriptedPlayer& p, int card, int chair = -1, int user = -1)
{
    chair = chair < 0 ? p.chair() : chair;
    Bytes body = Head(108, user < 0 ? p.user(p.chair()) : user, kTable, chair);
    PutWord(body, 20, kTable);
    PutWord(body, 24, chair);
    PutWord(body, 80, 1);
    PutWord(body, 100, 1);
    PutWord(body, 104, card);
    return body;
}

Bytes DrawBody(const ScriptedPlayer& p)
{
    Bytes body = Head(96, p.user(p.chair()), kTable, p.chair());
    PutWord(body, 20, kTable);
    PutWord(body, 24, p.chair());
    return body;
}

// A claim body: the open card's seat and id, then the cards from 24.
Bytes ClaimBody(const ScriptedPlayer& p, std::size_t size, int source, int card, std::vector<int> cards = {},
                int chair = -1)
{
    Bytes body = Head(size, p.user(p.chair()), kTable, chair < 0 ? p.chair() : chair);
    PutWord(body, 16, source);
    PutWord(body, 20, card);
    for (std::size_t i = 0; i < cards.size(); ++i)
        PutWord(body, 24 + 4 * i, cards[i]);
    body.resize(size);
    return body;
}

// Up to n cards the seat holds.
std::vector<int> CardsOf(const ScriptedPlayer& p, int seat, std::size_t n)
{
    std::vector<int> ids(p.Hand(seat).begin(), p.Hand(seat).end());
    ids.resize(std::min(n, ids.size()));
    return ids;
}

struct BadRequest {
    const char* what;
    std::uint32_t id;
    std::function<Bytes(const ScriptedPlayer&)> body;
};

// At the own turn to discard, before the discard.
const BadRequest kAtOwnTurn[] = {
    {"a draw while the seat must discard", 229000, [](const ScriptedPlayer& p) { return DrawBody(p); }},
    {"a pass with no card open", 229005,
     [](const ScriptedPlayer& p) { return ClaimBody(p, 40, p.offerSeat(), p.offerCard()); }},
    {"a hu with no card open", 229080,
     [](const ScriptedPlayer& p) { return ClaimBody(p, 48, p.offerSeat(), p.offerCard()); }},
    {"a peng with no card open", 229025,
     [](const ScriptedPlayer& p) { return ClaimBody(p, 64, p.offerSeat(), p.offerCard(), CardsOf(p, p.chair(), 2)); }},
    {"a discard of another seat's card", 221080,
     [](const ScriptedPlayer& p) { return DiscardBody(p, *p.Hand(NextSeat(p.chair())).begin()); }},
    {"a discard of a card in the wall", 221080,
     [](const ScriptedPlayer& p) { return DiscardBody(p, p.deck().ids[static_cast<std::size_t>(p.wallNext())]); }},
    {"a discard of no card of the deck", 221080, [](const ScriptedPlayer& p) { return DiscardBody(p, 80); }},
    {"a discard of card -1", 221080, [](const ScriptedPlayer& p) { return DiscardBody(p, -1); }},
    {"a discard naming another chair", 221080,
     [](const ScriptedPlayer& p) { return DiscardBody(p, *p.Hand(p.chair()).begin(), NextSeat(p.chair())); }},
    {"a discard from another user", 221080,
     [](const ScriptedPlayer& p) { return DiscardBody(p, *p.Hand(p.chair()).begin(), -1, 4242); }},
    {"a discard cut short", 221080,
     [](const ScriptedPlayer& p) {
         Bytes b = DiscardBody(p, *p.Hand(p.chair()).begin());
         b.resize(107);
         return b;
     }},
    {"a discard of no cards", 221080,
     [](const ScriptedPlayer& p) {
         Bytes b = DiscardBody(p, *p.Hand(p.chair()).begin());
         PutWord(b, 100, 0);
         b.resize(104);
         return b;
     }},
    {"a discard counting more cards than it holds", 221080,
     [](const ScriptedPlayer& p) {
         Bytes b = DiscardBody(p, *p.Hand(p.chair()).begin());
         PutWord(b, 100, 2);
         return b;
     }},
};

// On an open card with own options, before the answer.
const BadRequest kOnOffer[] = {
    {"a peng with another seat's cards", 229025,
     [](const ScriptedPlayer& p) { return ClaimBody(p, 64, p.offerSeat(), p.offerCard(), CardsOf(p, NextSeat(p.chair()), 2)); }},
    {"a chi with another seat's cards", 229030,
     [](const ScriptedPlayer& p) { return ClaimBody(p, 84, p.offerSeat(), p.offerCard(), CardsOf(p, NextSeat(p.chair()), 2)); }},
    {"a four with another seat's cards", 229045,
     [](const ScriptedPlayer& p) { return ClaimBody(p, 64, p.offerSeat(), p.offerCard(), CardsOf(p, NextSeat(p.chair()), 3)); }},
    {"a four on a meld the seat does not show", 229049,
     [](const ScriptedPlayer& p) {
         Bytes b = ClaimBody(p, 64, p.offerSeat(), p.offerCard(), CardsOf(p, p.chair(), 3));
         PutWord(b, 36, 1024);
         return b;
     }},
    {"a hu on a card that is not open", 229080,
     [](const ScriptedPlayer& p) { return ClaimBody(p, 48, p.offerSeat(), *p.Hand(p.chair()).begin()); }},
    {"a pass on a card that is not open", 229005,
     [](const ScriptedPlayer& p) { return ClaimBody(p, 40, p.offerSeat(), (p.offerCard() + 1) % kDeck); }},
    {"a pass naming another seat as the card's", 229005,
     [](const ScriptedPlayer& p) { return ClaimBody(p, 40, NextSeat(p.offerSeat()), p.offerCard()); }},
    {"a pass naming another chair", 229005,
     [](const ScriptedPlayer& p) { return ClaimBody(p, 40, p.offerSeat(), p.offerCard(), {}, NextSeat(p.chair())); }},
    {"a pass cut short", 229005,
     [](const ScriptedPlayer& p) { return ClaimBody(p, 36, p.offerSeat(), p.offerCard()); }},
    {"a peng cut short", 229025,
     [](const ScriptedPlayer& p) { return ClaimBody(p, 60, p.offerSeat(), p.offerCard()); }},
    {"a chi cut short", 229030,
     [](const ScriptedPlayer& p) { return ClaimBody(p, 80, p.offerSeat(), p.offerCard()); }},
    {"a hu cut short", 229080,
     [](const ScriptedPlayer& p) { return ClaimBody(p, 44, p.offerSeat(), p.offerCard()); }},
    {"a peng with no cards of the deck", 229025,
     [](const ScriptedPlayer& p) { return ClaimBody(p, 64, p.offerSeat(), p.offerCard(), {80, 1000000}); }},
    {"a chi with no cards of the deck", 229030,
     [](const ScriptedPlayer& p) { return ClaimBody(p, 84, p.offerSeat(), p.offerCard(), {-7, INT_MAX}); }},
    {"a four with no cards of the deck", 229045,
     [](const ScriptedPlayer& p) { return ClaimBody(p, 64, p.offerSeat(), p.offerCard(), {INT_MIN, 80, -2}); }},
    {"a chi counting more further combinations than fit", 229030,
     [](const ScriptedPlayer& p) {
         Bytes b = ClaimBody(p, 84, p.offerSeat(), p.offerCard(), CardsOf(p, p.chair(), 2));
         PutWord(b, 60, 3);
         return b;
     }},
    {"a chi counting its further combinations below zero", 229030,
     [](const ScriptedPlayer& p) {
         Bytes b = ClaimBody(p, 84, p.offerSeat(), p.offerCard(), CardsOf(p, p.chair(), 2));
         PutWord(b, 60, INT_MIN);
         return b;
     }},
    {"a chi whose further combinations are no cards of the deck", 229030,
     [](const ScriptedPlayer& p) {
         Bytes b = ClaimBody(p, 84, p.offerSeat(), p.offerCard(), CardsOf(p, p.chair(), 2));
         for (std::size_t at = 36; at < 60; at += 4)
             PutWord(b, at, 5000 + static_cast<int>(at));
         PutWord(b, 60, 2);
         return b;
     }},
    {"a hu on no card of the deck", 229080, [](const ScriptedPlayer& p) { return ClaimBody(p, 48, p.offerSeat(), 80); }},
    {"a pass naming no seat of the table", 229005,
     [](const ScriptedPlayer& p) { return ClaimBody(p, 40, 7, p.offerCard()); }},
    {"a discard while a card lies open", 221080,
     [](const ScriptedPlayer& p) { return DiscardBody(p, *p.Hand(p.chair()).begin()); }},
    {"a draw while a card lies open", 229000, [](const ScriptedPlayer& p) { return DrawBody(p); }},
};

// Right after the own discard was accepted.
const BadRequest kAfterOwnDiscard[] = {
    {"the same discard again", 221080, [](const ScriptedPlayer& p) { return DiscardBody(p, p.lastDiscard()); }},
    {"a second discard", 221080, [](const ScriptedPlayer& p) { return DiscardBody(p, *p.Hand(p.chair()).begin()); }},
};

void SendAll(ScriptedPlayer& p, const BadRequest* cases, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        p.ExpectRefused(cases[i].id, cases[i].body(p), cases[i].what);
}

// The automatic players move only when the manual clock steps, which the
// scripted player does while it waits: its own requests meet a table that
// stands still.
class SteppedGameServerTest : public GameServerTest {
protected:
    void SetUp() override { platform::UseManualClock(100000); }
    void TearDown() override
    {
        GameServerTest::TearDown();
        platform::UseSystemClock();
    }

    void StartStepped(const FixedDeck& deck)
    {
        gameserver::ServerOptions options = Options(deck, {{kTable, 1}, {kTable, 2}});
        options.game.botMoveMs = kBotMoveMs;
        Start(options);
    }

    static void StepWhileWaiting(WireClient& client)
    {
        client.OnIdle([] { platform::AdvanceManualClock(kBotMoveMs); });
    }

    static constexpr int kBotMoveMs = 1;
};

class GameServerRefusals : public SteppedGameServerTest {
protected:
    Bytes PlayHand(PlayerHooks hooks)
    {
        WireClient player;
        StepWhileWaiting(player);
        EnterSeat(player, server->port(), kPlayerUser, 0);
        ScriptedPlayer scripted(player, kHuOnLastCardDeck, 0, kUsers, true, std::move(hooks));
        return scripted.Play().end;
    }
};

TEST_F(GameServerRefusals, RefusedRequestsChangeNothing)
{
    StartStepped(kHuOnLastCardDeck);
    const Bytes clean = PlayHand({});
    ASSERT_EQ(clean.size(), 1544u);
    server->Stop();

    StartStepped(kHuOnLastCardDeck);
    int turns = 0;
    int offers = 0;
    // A looker-on at the player's chair sends the chair's moves, under its
    // own name and under the player's.
    WireClient looker;
    bool lookerIn = false;
    auto lookerTries = [&](const ScriptedPlayer& p, std::uint32_t id, Bytes body, const std::string& what) {
        if (!lookerIn) {
            lookerIn = true;
            ASSERT_TRUE(looker.Connect(server->port()));
            const std::optional<Message> entered = looker.Enter(kLookerUser, kTable, 0, "looker", true);
            ASSERT_TRUE(entered.has_value());
            ASSERT_EQ(entered->id, 200500u);
        }
        for (int user : {kLookerUser, p.user(p.chair())}) {
            PutWord(body, 0, user);
            const std::optional<Message> reply = looker.Request(id, body);
            ASSERT_TRUE(reply.has_value()) << what;
            EXPECT_EQ(reply->id, 1010u) << what << " from a looker-on as user " << user;
        }
    };
    PlayerHooks hooks;
    hooks.beforeDiscard = [&](ScriptedPlayer& p) {
        ++turns;
        SendAll(p, kAtOwnTurn, std::size(kAtOwnTurn));
        lookerTries(p, 221080, DiscardBody(p, *p.Hand(p.chair()).begin()), "the chair's discard");
    };
    hooks.afterDiscard = [](ScriptedPlayer& p) {
        SendAll(p, kAfterOwnDiscard, std::size(kAfterOwnDiscard));
        // The automatic players stand still: nobody can have made it this
        // seat's draw meanwhile.
        p.ExpectRefused(229000, DrawBody(p), "a draw out of turn");
    };
    hooks.beforeAnswer = [&](ScriptedPlayer& p) {
        ++offers;
        SendAll(p, kOnOffer, std::size(kOnOffer));
        lookerTries(p, 229005, ClaimBody(p, 40, p.offerSeat(), p.offerCard()), "the chair's pass");
        if ((p.Options(p.chair()) & 0x8) == 0)
            p.ExpectRefused(229080, ClaimBody(p, 48, p.offerSeat(), p.offerCard()), "a hu that does not win");
        return true;
    };
    hooks.afterAnswer = [](ScriptedPlayer& p) {
        p.ExpectRefused(229005, ClaimBody(p, 40, p.offerSeat(), p.offerCard()), "a second answer");
    };
    const Bytes refused = PlayHand(hooks);
    EXPECT_GT(turns, 0);
    EXPECT_GT(offers, 0);
    EXPECT_EQ(refused, clean);
}

// Every seat of a table of scripted players tries what it must not at its
// turn and on its offers. While a seat has a move due the table waits for
// it, so that every such request meets a table that stands still.
TEST_F(GameServerTest, RefusedRequestsOfEverySeatChangeNothing)
{
    const FixedDeck& deck = kThreeSeatsHuDeck;
    Start(Options(deck, {}));
    Bytes clean;
    {
        WireClient seats[kSeats];
        EnterThreeScripted(seats);
        clean = PlayThreeScripted(seats, deck)[0].end;
    }
    ASSERT_EQ(clean.size(), 1544u);
    server->Stop();

    Start(Options(deck, {}));
    std::atomic<int> turns{0};
    std::atomic<int> offers{0};
    PlayerHooks hooks;
    hooks.beforeDiscard = [&](ScriptedPlayer& p) {
        ++turns;
        SendAll(p, kAtOwnTurn, std::size(kAtOwnTurn));
    };
    hooks.afterDiscard = [](ScriptedPlayer& p) { SendAll(p, kAfterOwnDiscard, std::size(kAfterOwnDiscard)); };
    hooks.beforeAnswer = [&](ScriptedPlayer& p) {
        ++offers;
        SendAll(p, kOnOffer, std::size(kOnOffer));
        if ((p.Options(p.chair()) & 0x8) == 0)
            p.ExpectRefused(229080, ClaimBody(p, 48, p.offerSeat(), p.offerCard()), "a hu that does not win");
        return true;
    };
    hooks.afterAnswer = [](ScriptedPlayer& p) {
        p.ExpectRefused(229005, ClaimBody(p, 40, p.offerSeat(), p.offerCard()), "a second answer");
    };
    WireClient seats[kSeats];
    EnterThreeScripted(seats);
    const std::vector<HandResult> refused = PlayThreeScripted(seats, deck, hooks);
    EXPECT_GT(turns.load(), 0);
    EXPECT_GT(offers.load(), 0);
    for (std::size_t chair = 0; chair < refused.size(); ++chair)
        EXPECT_EQ(refused[chair].end, clean) << "the end seen by chair " << chair;
}

TEST_F(GameServerTest, NoCardOfAKindHeldThreeTimesMayGo)
{
    // The banker, chair 0, is dealt its big 1 (ids 40, 60, 70) three times.
    FixedDeck deck = kHuOnDiscardDeck;
    std::swap(deck.ids[57], deck.ids[72]);
    ASSERT_EQ(deck.ids[57], 40);
    StartWithBots(deck);
    WireClient player;
    EnterSeat(player, server->port(), kPlayerUser, 0);
    player.Post(kReqSendStart, Head(32, kPlayerUser, kTable, 0));
    ASSERT_TRUE(player.NextOf(211040).has_value());
    ScriptedPlayer p(player, deck, 0, kUsers, true);
    for (int id : {40, 60, 70})
        p.ExpectRefused(221080, DiscardBody(p, id), "a discard of a kind held three times");
    const std::optional<Message> loose = player.Request(221080, DiscardBody(p, 8));
    ASSERT_TRUE(loose.has_value());
    EXPECT_EQ(loose->id, 10u);
}

TEST_F(SteppedGameServerTest, ClaimWindowThatRunsOutDecidesForTheSeat)
{
    StartStepped(kHuOnDiscardDeck);
    int unanswered = 0;
    PlayerHooks hooks;
    hooks.beforeAnswer = [&](ScriptedPlayer& p) {
        if (p.Options(p.chair()) & 0x8)
            return true;  // the hu is taken
        ++unanswered;
        // A second before the seat's own clock would run out, the server
        // decides for it (the automatic players answered long before).
        platform::AdvanceManualClock(29000);
        return false;
    };
    WireClient player;
    StepWhileWaiting(player);
    EnterSeat(player, server->port(), kPlayerUser, 0);
    ScriptedPlayer scripted(player, kHuOnDiscardDeck, 0, kUsers, true, hooks);
    const HandResult result = scripted.Play();
    EXPECT_GT(unanswered, 0);
    ASSERT_EQ(result.end.size(), 1544u);
    // The seat was offered a four on chair 1's 5 and let it wait: the server
    // made the four for it, as the seat's own clock would have.
    bool four = false;
    for (const std::string& line : server->Transcript())
        four = four || line.find("table 5 chair 0 claim 229049 on 5") != std::string::npos;
    EXPECT_TRUE(four);

}

TEST_F(GameServerTest, BrokenConnectionsStallNobody)
{
    StartWithBots(kHuOnDiscardDeck);
    // One holds half a frame, one sends what is no frame at all, one greets
    // with a length the server does not take.
    WireClient half;
    ASSERT_TRUE(half.Connect(server->port()));
    ASSERT_TRUE(half.Enter(3001, kTable + 1, 0).has_value());
    LONG serial = 0;
    Bytes frames = half.Frames(kReqSendStart, Head(32, 3001, kTable + 1, 0), false, &serial);
    frames.resize(frames.size() / 2);
    ASSERT_TRUE(half.SendRaw(frames));
    WireClient junk;
    ASSERT_TRUE(junk.Connect(server->port()));
    ASSERT_TRUE(junk.SendRaw(Bytes(200, 0xEE)));
    EXPECT_TRUE(junk.WaitClosed());
    WireClient player;
    EnterSeat(player, server->port(), kPlayerUser, 0);
    ScriptedPlayer scripted(player, kHuOnDiscardDeck, 0, kUsers, true);
    EXPECT_EQ(scripted.Play().end.size(), 1544u);
}

}  // namespace
}  // namespace gstest
