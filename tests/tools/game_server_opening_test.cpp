// Hands that are decided or changed by the deal itself: a banker's dealt win
// claimed by its client or, when the client lets it wait, settled by the
// server; five threes of an automatic player; two fours swept at the
// opening, which pass the banker's first move or give a replacement card.
#include <gtest/gtest.h>

#include "platform/base/clock.h"
#include "tests/tools/game_server_fixture.h"

namespace gstest {
namespace {

// A deck whose deal gives each seat the kinds listed for it, in its deal
// order (the banker's 21st entry is its card at 60); every other place takes
// the unused ids in ascending order.
FixedDeck DeckOfKinds(int banker, const std::vector<int> kinds[kSeats])
{
    FixedDeck deck;
    deck.banker = banker;
    deck.ids.assign(kDeck, -1);
    int copies[21] = {};
    std::vector<bool> used(kDeck, false);
    for (int s = 0; s < kSeats; ++s) {
        const std::vector<int> positions = DealtPositions(banker, s);
        for (std::size_t i = 0; i < kinds[s].size() && i < positions.size(); ++i) {
            const int k = kinds[s][i];
            const int id = (k > 10 ? 40 : 0) + (k - 1) % 10 + 10 * copies[k]++;
            EXPECT_LT(copies[k], 5) << "kind " << k << " more than four times";
            deck.ids[static_cast<std::size_t>(positions[i])] = id;
            used[static_cast<std::size_t>(id)] = true;
        }
    }
    int next = 0;
    for (int& id : deck.ids) {
        if (id >= 0)
            continue;
        while (used[static_cast<std::size_t>(next)])
            ++next;
        id = next;
        used[static_cast<std::size_t>(next)] = true;
    }
    return deck;
}

// 18 hu-xi in 21 cards: big 1-2-3 and 2-7-10, small 1-2-3 and 2-7-10, three runs.
const std::vector<int> kDealtWin = {1, 2, 3, 2, 7, 10, 4, 5, 6, 7, 8, 9, 11, 12, 13, 12, 17, 20, 14, 15, 16};

enum class Then {
    ClientClaims,  // the client on chair 0 sends its hu
    ClientWaits,   // the client sends nothing; the server settles in time
    BotClaims,     // an automatic player's hu ends the hand
    SeatDraws,     // no win: the hand starts with a draw
};

struct OpeningCase {
    const char* name;
    int banker;
    std::vector<int> kinds[kSeats];
    int flagSeat;
    int flag;
    Then then;
    int drawer;        // SeatDraws: who turns up the first card
    int drawPosition;  // and from where
};

const OpeningCase kCases[] = {
    {"BankersDealtWin", 0, {kDealtWin, {}, {}}, 0, 0x1000000, Then::ClientClaims, -1, -1},
    {"DealtWinLeftWaiting", 0, {kDealtWin, {}, {}}, 0, 0x1000000, Then::ClientWaits, -1, -1},
    {"FiveThreesOfAnAutomaticPlayer",
     0,
     {{}, {1, 1, 1, 2, 2, 2, 3, 3, 3, 14, 14, 14, 15, 15, 15}, {}},
     1,
     0x2000000,
     Then::BotClaims,
     -1,
     -1},
    // The banker sweeps and does not discard: the seat after it draws first.
    {"BankersDoubleSweep", 0, {{6, 6, 6, 6, 16, 16, 16, 16}, {}, {}}, 0, 0x4000000, Then::SeatDraws, 2, 61},
    // Another seat sweeps and takes the wall's first card as its replacement.
    {"DoubleSweepTakesAReplacement", 1, {{6, 6, 6, 6, 16, 16, 16, 16}, {}, {}}, 0, 0x4000000, Then::SeatDraws, 0, 62},
};

class GameServerOpening : public GameServerTest, public ::testing::WithParamInterface<OpeningCase> {
protected:
    void SetUp() override { platform::UseManualClock(100000); }
    void TearDown() override
    {
        GameServerTest::TearDown();
        platform::UseSystemClock();
    }
};

TEST_P(GameServerOpening, TheDealDecidesTheFirstMove)
{
    const OpeningCase& c = GetParam();
    const FixedDeck deck = DeckOfKinds(c.banker, c.kinds);
    StartWithBots(deck);
    WireClient player;
    EnterSeat(player, server->port(), kPlayerUser, 0);
    player.Post(kReqSendStart, Head(32, kPlayerUser, kTable, 0));
    const std::optional<Message> deal = player.NextOf(211040);
    ASSERT_TRUE(deal.has_value());
    for (int s = 0; s < kSeats; ++s)
        EXPECT_EQ(WordAt(deal->data, 340 + 4 * s), s == c.flagSeat ? c.flag : 0) << "opening flag of seat " << s;

    if (c.then == Then::SeatDraws) {
        const bool bankerSweeps = c.flagSeat == c.banker;
        EXPECT_EQ(WordAt(deal->data, 56), bankerSweeps ? 0x401 : 0x101);
        EXPECT_EQ(WordAt(deal->data, 52), bankerSweeps ? NextSeat(c.banker) : c.banker);
        for (std::size_t i = 0; i < 8; ++i) {
            const int id = WordAt(deal->data, (i < 4 ? 364 : 412 - 16) + 16 * static_cast<std::size_t>(c.flagSeat) + 4 * i);
            EXPECT_EQ(KindOf(id), i < 4 ? 6 : 16) << "swept card " << i;
        }
        EXPECT_EQ(WordAt(deal->data, 352 + 4 * c.flagSeat), bankerSweeps ? -1 : deck.ids[61]) << "replacement card";
        if (!bankerSweeps) {
            // The banker, an automatic player, discards first; the client
            // passes what it is offered and draws when its turn comes.
            int offerSeat = -1;
            for (;;) {
                const std::optional<Message> m = player.Next();
                ASSERT_TRUE(m.has_value());
                ASSERT_NE(m->id, 211080u);
                if (m->id == 229160) {
                    EXPECT_EQ(WordAt(m->data, 0), c.drawer);
                    EXPECT_EQ(WordAt(m->data, 4), deck.ids[static_cast<std::size_t>(c.drawPosition)]);
                    return;
                }
                bool draw = m->id == 229165 && NextSeat(offerSeat) == 0;
                if (m->id == 221170) {
                    offerSeat = WordAt(m->data, 4);
                    if (WordAt(m->data, 24) != 0) {
                        Bytes pass = Head(40, kPlayerUser, kTable, 0);
                        PutWord(pass, 16, offerSeat);
                        PutWord(pass, 20, WordAt(m->data, 84));
                        ASSERT_TRUE(player.Request(229005, pass).has_value());
                    }
                    draw = NextSeat(offerSeat) == 0 && !WordAt(m->data, 24) && !WordAt(m->data, 28) && !WordAt(m->data, 32);
                }
                if (draw) {
                    Bytes body = Head(96, kPlayerUser, kTable, 0);
                    const std::optional<Message> reply = player.Request(229000, body);
                    ASSERT_TRUE(reply.has_value());
                    EXPECT_EQ(reply->id, 10u);
                }
            }
        }
        const std::optional<Message> shown = player.NextOf(229160);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(WordAt(shown->data, 0), c.drawer);
        EXPECT_EQ(WordAt(shown->data, 4), deck.ids[static_cast<std::size_t>(c.drawPosition)]);
        return;
    }

    // A dealt win ends the hand before anybody moves.
    Bytes discard = Head(108, kPlayerUser, kTable, 0);
    PutWord(discard, 100, 1);
    PutWord(discard, 104, WordAt(deal->data, 208));
    const std::optional<Message> refused = player.Request(221080, discard);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->id, 1010u) << "a discard while a dealt win waits";
    if (c.then == Then::ClientClaims) {
        Bytes wrong = Head(48, kPlayerUser, kTable, 0);
        PutWord(wrong, 16, 0);
        PutWord(wrong, 20, -1);
        PutWord(wrong, 24, 0x2000000);
        const std::optional<Message> bad = player.Request(229080, wrong);
        ASSERT_TRUE(bad.has_value());
        EXPECT_EQ(bad->id, 1010u) << "a dealt win by a code the seat does not hold";
        Bytes hu = wrong;
        PutWord(hu, 24, c.flag);
        const std::optional<Message> reply = player.Request(229080, hu);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->id, 10u);
    } else if (c.then == Then::ClientWaits) {
        platform::AdvanceManualClock(28999);
        platform::AdvanceManualClock(1);
    }
    const std::optional<Message> end = player.NextOf(211080);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(WordAt(end->data, 680), c.flagSeat);
    EXPECT_EQ(WordAt(end->data, 0) & 0x200000, 0x200000) << "a dealt win counts as self-drawn";
    EXPECT_EQ(WordAt(end->data, 1308), 19) << "no card left the wall";
}

INSTANTIATE_TEST_SUITE_P(Deals, GameServerOpening, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OpeningCase>& info) { return info.param.name; });

}  // namespace
}  // namespace gstest
