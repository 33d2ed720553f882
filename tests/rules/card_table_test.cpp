/*
 * Drives a card table through dealing, shuffling, card moves, turns, bidding, state snapshots and
 * the end of a hand, and checks its return values and public fields. Most tests build a deck in
 * which a card's id equals its position, so holders and counts can be worked out by hand. A manual
 * clock and scripted random draws make times and shuffles repeatable. A second fixture adds an ini
 * file from which a prepared deck can be loaded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/ini_file.h"
#include "rules/card_table.h"
#include "rules/random_source.h"

namespace {

// The card table with this game's shapes and values, as the later layers bind them.
class ZiPaiCardTable : public CardTable {
public:
    // Among the fixed arguments are 3 chairs, 80 cards, turns of 30 seconds, and bids with a top
    // of 400, a bottom of 0 and a start of 100. Only the options and the number of cards set aside
    // vary between tests.
    ZiPaiCardTable(DWORD options = 0, int setAside = 0)
        : CardTable(1, -1, 1, 3, options, 0, 3, 80, 4, 32, setAside, 21, 10, 21, nullptr, 30, 0x7fffffff, 2,
                    400, 0, 100)
    {
    }
    int ShapeOf(int id) override { return ZiPaiCardShape(id, m_options); }
    int ValueOf(int id) override { return ZiPaiCardValue(id, m_options); }
};

// With this deck HolderOf(i) tells who got the card dealt from position i.
std::vector<int> Identity(int n)
{
    std::vector<int> ids(static_cast<std::size_t>(n));
    std::iota(ids.begin(), ids.end(), 0);
    return ids;
}

class Cards : public testing::Test {
protected:
    // Ticks start at exactly 5000 and move only when a test advances them. TearDown puts the
    // system clock back, so that later tests do not run on a stopped one.
    void SetUp() override { platform::UseManualClock(5000); }
    void TearDown() override { platform::UseSystemClock(); }

    // A deck in id order dealt from the given first receiver.
    static void DealInOrder(CardTable& t, int firstReceiver)
    {
        const std::vector<int> ids = Identity(80);
        t.BuildDeck(ids.data(), 80);
        // The first receiver has to be in place before Deal, which starts its round there.
        t.m_firstReceiver = firstReceiver;
        t.Deal();
    }
};

TEST_F(Cards, DealGoesAroundFromTheFirstReceiver)
{
    ZiPaiCardTable t;
    // 80 / 3 gives 26 cards each, 78 in all, so ids 78 and 79 stay in the wall.
    EXPECT_EQ(t.CardsPerSeat(), 26);
    DealInOrder(t, 0);
    for (int i = 0; i < 78; ++i) {
        // The deal runs downwards through the chairs, 0, 2, 1, the same way the turn moves in the
        // bidding tests.
        const int expectedSeat = i % 3 == 0 ? 0 : (i % 3 == 1 ? 2 : 1);
        ASSERT_EQ(t.HolderOf(i), expectedSeat) << i;
        ASSERT_EQ(t.CardState(i), kCardInHand);
    }
    EXPECT_EQ(t.CardState(78), kCardInWall);  // the first card left to draw
    EXPECT_EQ(t.HolderOf(79), -1);
    for (int seat = 0; seat < 3; ++seat)
        EXPECT_EQ(t.SeatCardCount(seat), 26);
    // Seat 0 holds ids 0, 3, ..., 75: kind 1 (ids 0, 30), kind 4 (ids 3, 33, 63), ...
    EXPECT_EQ(t.m_seatCounts[0][1], 2);
    EXPECT_EQ(t.m_seatCounts[0][14], 1);  // id 43
    EXPECT_EQ(t.m_seatCounts[0][0], 0);
}

TEST_F(Cards, DealWrapsAroundTheDeckAndSetsCardsAside)
{
    // Setting two cards aside does not shrink the hands, since (80 - 2) / 3 is still 26.
    ZiPaiCardTable t(0, 2);
    const std::vector<int> ids = Identity(80);
    t.BuildDeck(ids.data(), 80);
    t.m_firstReceiver = 2;
    // Dealing starts at the last position and goes on at 0: id 79 goes to seat 2, id 0 to seat 1,
    // id 1 to seat 0. The 78 dealt cards end with id 76, which leaves 77 and 78 to be set aside.
    t.m_wallStart = 79;
    t.Deal();
    EXPECT_EQ(t.CardsPerSeat(), 26);
    EXPECT_EQ(t.HolderOf(79), 2);  // the first card dealt
    EXPECT_EQ(t.HolderOf(0), 1);
    EXPECT_EQ(t.HolderOf(1), 0);
    EXPECT_EQ(t.m_setAside[0], 77);
    EXPECT_EQ(t.m_setAside[1], 78);
    EXPECT_EQ(t.m_setAside[2], kNoCard);
}

TEST_F(Cards, StartHandShufflesAPermutationAndDealsEverySeat)
{
    ZiPaiCardTable t;
    // The first three draws come out unchanged as the first three ids of the shuffled deck, as
    // checked below.
    SequenceRandomSource draws({7, 3, 60, 2, 5, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71});
    ScopedRandomSource use(draws);
    t.StartHand();
    ASSERT_EQ(t.m_deck.size(), 80u);
    // 80 cards with ids from 0 to 79 and none seen twice make a permutation. The range checks are
    // ASSERTs because the id is used as an index right after.
    std::vector<bool> seen(80, false);
    for (const CardRecord& card : t.m_deck) {
        ASSERT_GE(card.id, 0);
        ASSERT_LT(card.id, 80);
        EXPECT_FALSE(seen[static_cast<std::size_t>(card.id)]);
        seen[static_cast<std::size_t>(card.id)] = true;
        EXPECT_EQ(card.shape, ZiPaiCardShape(card.id, 0));
        EXPECT_EQ(card.value, ZiPaiCardValue(card.id, 0));
    }
    EXPECT_EQ(t.m_deck[0].id, 7);
    EXPECT_EQ(t.m_deck[1].id, 3);
    EXPECT_EQ(t.m_deck[2].id, 60);
    EXPECT_EQ(t.CheckDeck(), 1);
    int total = 0;
    for (int seat = 0; seat < 3; ++seat) {
        EXPECT_EQ(t.SeatCardCount(seat), 26);
        std::vector<int> held(64);
        EXPECT_EQ(t.GetSeatCards(seat, held.data(), 64), 26);
        EXPECT_EQ(t.SeatHoldsAll64(seat, held.data()), 1);
        total += t.SeatCardCount(seat);
    }
    EXPECT_EQ(total, 78);
    EXPECT_EQ(t.m_indicatorIndex, 40);
    EXPECT_EQ(t.m_indicatorCard, t.m_deck[40].id);
    EXPECT_EQ(t.m_secondSeat, t.m_banker);
}

TEST_F(Cards, CardQueriesAndMoves)
{
    ZiPaiCardTable t;
    // Before a deck is built, queries and changes answer with a "no such card" state, 0 or an
    // empty list.
    EXPECT_EQ(t.CardState(5), kNoSuchCard);
    EXPECT_EQ(t.SetCardState(5, 3), 0);
    // The filler 123 shows that GetSeatCards itself writes -1 into the unused entries.
    std::vector<int> none(4, 123);
    EXPECT_EQ(t.GetSeatCards(0, none.data(), 4), 0);
    EXPECT_EQ(none, std::vector<int>(4, -1));

    DealInOrder(t, 0);
    EXPECT_EQ(t.MoveCard(0, 0), 0);  // already held by seat 0
    // A move changes the holder and the counts of both seats. Seat 0 held ids 0 and 30 of kind 1
    // and keeps one; seat 1 had id 20 and now has two.
    EXPECT_EQ(t.MoveCard(0, 1), 1);
    EXPECT_EQ(t.HolderOf(0), 1);
    EXPECT_EQ(t.m_seatCounts[0][1], 1);
    EXPECT_EQ(t.m_seatCounts[1][1], 2);  // id 20 was already there
    EXPECT_EQ(t.MoveCard(78, 1), 0);  // still in the wall

    std::vector<int> small(3);
    EXPECT_EQ(t.GetSeatCards(2, small.data(), 3), 3);  // stops at the list's end
    EXPECT_EQ(small[0], 1);

    // An id listed twice makes the answer 0, and so does a list without cards. Entries of -1
    // between real ids are skipped.
    const int duplicate[3] = {3, 3, -1};
    EXPECT_EQ(t.SeatHoldsAll(0, duplicate, 3), 0);
    const int empty[3] = {-1, -1, -1};
    EXPECT_EQ(t.SeatHoldsAll(0, empty, 3), 0);
    const int own[3] = {3, -1, 6};
    EXPECT_EQ(t.SeatHoldsAll(0, own, 3), 1);

    int removed[64];
    FillWithMinusOne(removed, 64);
    removed[0] = 3;
    removed[1] = 6;
    t.RemoveCards(0, removed);
    EXPECT_EQ(t.CardState(3), kCardRemoved);
    // Seat 0 began with 26 cards, gave id 0 away and lost ids 3 and 6, which leaves 23.
    EXPECT_EQ(t.SeatCardCount(0), 23);
    EXPECT_EQ(t.m_removeTick, 5000u);
    EXPECT_EQ(t.TakeFromCounts(0, 3), 1);  // kind 4 still counted once (id 63)
    EXPECT_EQ(t.TakeFromCounts(0, 3), 0);  // nothing left to take
    EXPECT_EQ(t.TakeFromCounts(0, 999), 0);
    EXPECT_EQ(t.AddToCounts(0, 999), 0);
    EXPECT_EQ(t.CardAt(80), kNoCard);
    EXPECT_EQ(t.CardAt(-1), kNoCard);
}

TEST_F(Cards, DrawAndCollectCardsOfKinds)
{
    ZiPaiCardTable t;
    DealInOrder(t, 0);
    int wanted[64] = {};
    // Asking for more than the seat has is no error: the two cards of kind 1 and one of kind 20
    // make 3.
    wanted[1] = 5;  // seat 0 holds only two of kind 1
    wanted[20] = 1;
    int out[64];
    EXPECT_EQ(t.DrawCardsOfKinds(wanted, out, 0), 3);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 30);
    EXPECT_EQ(out[2], 69);
    EXPECT_EQ(t.CardState(0), kCardInHand);  // worked on a copy

    int flags[64] = {};
    // Ids 40, 50 and 60 are of kind 11 and id 1 is of kind 2. The matches keep the order of the
    // list, the -1 in the middle is skipped, and the rest of the output is filled with -1.
    flags[11] = 1;
    const int list[5] = {40, 1, 50, -1, 60};
    int collected[5];
    EXPECT_EQ(t.CollectCardsOfKinds(flags, list, 5, collected), 3);
    EXPECT_EQ(collected[2], 60);
    EXPECT_EQ(collected[3], -1);
}

TEST_F(Cards, TurnTimesOutTwoSecondsAfterItsSeconds)
{
    ZiPaiCardTable t;
    t.SetTurnChair(0);
    // The limit is 30 + 2 seconds, or 32000 ms, and must be passed: 31900 + 100 is exactly on it
    // and not yet timed out, one more millisecond is.
    platform::AdvanceManualClock(31900);
    EXPECT_EQ(t.IsTurnTimedOut(), 0);
    platform::AdvanceManualClock(100);
    EXPECT_EQ(t.IsTurnTimedOut(), 0);
    platform::AdvanceManualClock(1);
    EXPECT_EQ(t.IsTurnTimedOut(), 1);
}

TEST_F(Cards, AdvanceTurnSkipsSeatsWithoutCardsAndStopsWhenNoneHasAny)
{
    ZiPaiCardTable t;
    t.SetTurnChair(0);
    EXPECT_EQ(t.AdvanceTurnToCards(), 0);  // nobody holds cards: one round, no endless loop
    DealInOrder(t, 0);
    int all[64];
    // Emptying seat 2 matters because it comes right after chair 0 in turn order, so the turn has
    // to go past it to chair 1.
    t.GetSeatCards(2, all, 64);
    t.RemoveCards(2, all);
    t.SetTurnChair(0);
    EXPECT_EQ(t.AdvanceTurnToCards(), 1);
    EXPECT_EQ(t.NextChairWithCards(0), 1);
    // Reset also clears the turn chair, which the ASSERT below confirms before the case of
    // "nobody" is tried.
    t.Reset(0);
    DealInOrder(t, 0);
    ASSERT_EQ(t.GetTurnChair(), -1);
    EXPECT_EQ(t.AdvanceTurnToCards(), 1);  // the chair after "nobody" (-1) is 1, as NextChair counts it
}

struct Bid3 {
    int seat;
    int pass;
    int value;
};

// One bidding round with the banker, bid and done flag expected after its last bid.
struct BidCase {
    const char* name;
    DWORD options;
    std::vector<Bid3> bids;
    int banker;
    int bid;
    int done;
};

TEST_F(Cards, Bidding)
{
    // Banker 1 with a bid of 100 is what stands when no bid wins. That covers a round still open,
    // one where everybody passed, and one where 50 and 90 stay below the starting 100. A fourth
    // bid, such as the 300 after three chairs have spoken, changes nothing.
    const BidCase cases[] = {
        {"ascending, highest wins", kOptionBidAfterAllChairs, {{0, 0, 150}, {2, 1, 0}, {1, 0, 120}}, 0, 150, 1},
        {"ascending, tie to the later", kOptionBidAfterAllChairs, {{0, 0, 150}, {2, 0, 150}, {1, 1, 0}}, 2, 150, 1},
        {"ascending, top bid ends at once", kOptionBidAfterAllChairs, {{0, 0, 400}}, 0, 400, 1},
        {"ascending, all passed", kOptionBidAfterAllChairs, {{0, 1, 0}, {2, 1, 0}, {1, 1, 0}}, 1, 100, 1},
        {"descending, lowest wins", kOptionBidAfterAllChairs | kOptionDescendingBids,
         {{0, 0, 90}, {2, 0, 70}, {1, 0, 80}}, 2, 70, 1},
        {"descending, bottom ends at once", kOptionDescendingBids, {{1, 0, 0}}, 1, 0, 1},
        {"not all bid yet", kOptionBidAfterAllChairs, {{0, 0, 150}, {2, 0, 160}}, 1, 100, 0},
        {"ascending, below the starting bid", kOptionBidAfterAllChairs, {{0, 0, 50}, {2, 0, 90}, {1, 1, 0}}, 1, 100,
         1},
        {"ascending, only the first round counts", kOptionBidAfterAllChairs,
         {{0, 0, 110}, {2, 1, 0}, {1, 1, 0}, {0, 0, 300}}, 0, 110, 1},
        {"descending, tie to the later", kOptionBidAfterAllChairs | kOptionDescendingBids,
         {{0, 0, 70}, {2, 0, 70}, {1, 1, 0}}, 2, 70, 1},
        {"descending, all passed", kOptionBidAfterAllChairs | kOptionDescendingBids,
         {{0, 1, 0}, {2, 1, 0}, {1, 1, 0}}, 1, 100, 1},
        {"without the all-chairs bit only a top bid ends it", 0, {{0, 0, 150}, {2, 0, 160}, {1, 0, 170}}, 1, 100, 0},
    };
    for (const BidCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZiPaiCardTable t(c.options);
        // Gives every case the same known banker to fall back on.
        t.m_banker = 1;
        t.SetTurnChair(0);
        int done = 0;
        for (const Bid3& b : c.bids) {
            // Bid returns 1 for passes, low bids and bids after the end as well. Whether the
            // bidding is over is told only through done.
            BidMessage m{};
            m.seat = b.seat;
            m.pass = b.pass;
            m.value = b.value;
            EXPECT_EQ(t.Bid(&m, &done), 1);
        }
        EXPECT_EQ(t.m_banker, c.banker);
        EXPECT_EQ(t.m_bid, c.bid);
        EXPECT_EQ(done, c.done);
    }
}

TEST_F(Cards, BiddingPassesTheTurnUntilDone)
{
    ZiPaiCardTable t(kOptionBidAfterAllChairs);
    t.SetTurnChair(0);
    BidMessage m{};
    m.value = 120;
    // Starting at -1 shows that Bid writes 0 while the bidding is still open.
    int done = -1;
    t.Bid(&m, &done);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(t.GetTurnChair(), 2);
    m.seat = 2;
    t.Bid(&m, &done);
    EXPECT_EQ(t.GetTurnChair(), 1);
    m.seat = 1;
    t.Bid(&m, &done);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(t.GetTurnChair(), 1);  // done: the turn stays
    // Bids are stored in order of arrival, not by seat, so entry 1 belongs to seat 2.
    EXPECT_EQ(t.m_bids[1].seat, 2);
    EXPECT_EQ(t.m_bids[1].value, 120);
}

TEST_F(Cards, DeckCheckAndIndicatorKind)
{
    ZiPaiCardTable t;
    DealInOrder(t, 0);
    // Kinds 10 and 20 are skipped by this layer's test, the other 18 need 4 each.
    EXPECT_EQ(t.CheckDeck(), 1);
    std::vector<int> ids = Identity(80);
    ids[0] = 1;  // two small 2 more, one small 1 fewer
    t.BuildDeck(ids.data(), 80);
    EXPECT_EQ(t.CheckDeck(), 0);
    ids = Identity(80);
    t.BuildDeck(ids.data(), 79);  // big 10 (id 79) missing: kind 20 is not tested here
    EXPECT_EQ(t.CheckDeck(), 1);
    // The swap moves id 78 to the last position, which a length of 79 leaves out. Kind 19 then has
    // three cards instead of four.
    std::swap(ids[78], ids[79]);
    t.BuildDeck(ids.data(), 79);  // big 9 (id 78) missing
    EXPECT_EQ(t.CheckDeck(), 0);

    EXPECT_EQ(t.IsIndicatorKind(5), 0);  // no indicator yet
    t.m_indicatorCard = 45;              // big 6
    // Ids 45 and 75 are both big 6, kind 16: 45 % 10 + 1 gives 6, and the big cards come 10
    // higher.
    EXPECT_EQ(t.IsIndicatorKind(75), 1);
    EXPECT_EQ(t.IsIndicatorKind(5), 0);  // small 6: another shape
    EXPECT_EQ(t.FirstCardOfKind(16), 45);
    EXPECT_EQ(t.KindOf(79), 20);
}

TEST_F(Cards, BidsBeyondCapacityAreNotStored)
{
    ZiPaiCardTable t;
    t.SetTurnChair(0);
    BidMessage m{};
    m.value = 110;
    int done = 0;
    // A bid of 110 is below the top and the all-chairs option is off, so the bidding does not end
    // by itself and the list runs full. FinishBidding is then called by hand and gives the turn to
    // the banker.
    for (int i = 0; i < 40; ++i)
        t.Bid(&m, &done);
    EXPECT_EQ(t.m_bidCount, kMaxBids);
    t.FinishBidding();
    EXPECT_EQ(t.GetTurnChair(), t.m_banker);
    EXPECT_EQ(t.m_chairTeam[t.m_banker], 0);
}

TEST_F(Cards, StateShowsOnlyTheViewersOwnCards)
{
    ZiPaiCardTable t;
    DealInOrder(t, 0);
    t.m_banker = 0;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(t.GetStateSize()));
    // Pins the size of the state block, so a change to its layout shows up here.
    EXPECT_EQ(t.GetStateSize(), 5764);
    // The viewer is seat 2, which was dealt ids 1, 4, ..., 76: 1 + 3 * 25 = 76 is its last card,
    // at index 25. The other seats' lists read -1 for this viewer.
    t.FillState(buffer.data(), static_cast<int>(buffer.size()), 2, 0);
    auto state = std::make_unique<CardTableState>();
    std::memcpy(state.get(), buffer.data(), sizeof(CardTableState));
    EXPECT_EQ(state->header.chairCount, 3);
    EXPECT_EQ(state->deckSize, 80);
    EXPECT_EQ(state->turnSeconds, 30);
    EXPECT_EQ(state->seatCards[2][0], 1);
    EXPECT_EQ(state->seatCards[2][25], 76);
    EXPECT_EQ(state->seatCards[2][26], -1);
    EXPECT_EQ(state->seatCards[0][0], -1);
    EXPECT_EQ(state->setAside[0], -1);  // not the banker
    EXPECT_EQ(state->bid, 100);
    EXPECT_EQ(t.GetResultSize(), 580);
}

TEST_F(Cards, HandEndAddsTheCarry)
{
    ZiPaiCardTable t;
    t.m_carryValue = 1;
    CardResultRecord r{};
    r.carryAddition = 4;
    // EndHand takes the first draw as the next first receiver and the second as the next banker.
    SequenceRandomSource draws({2, 1});
    ScopedRandomSource use(draws);
    // Only the table part is passed, yet the carryAddition of the whole record is added: 1 + 4 =
    // 5. The deck is emptied as well.
    t.EndHand(&r.table, 0);
    EXPECT_EQ(t.m_carryValue, 5);
    EXPECT_EQ(t.m_firstReceiver, 2);
    EXPECT_EQ(t.m_banker, 1);
    EXPECT_EQ(t.m_deck.size(), 0u);
}

TEST_F(Cards, PerSeatWritesStayWithinTheArrays)
{
    // This layer's own kinds are id + 1: ids 63..79 have no count slot.
    CardTable plain(1, -1, 1, 3, 0, 0, 3, 80, 4, 32, 0, 21, 10, 21, nullptr, 30, 0, 2, 400, 0, 100);
    const std::vector<int> ids = Identity(80);
    plain.BuildDeck(ids.data(), 80);
    plain.m_firstReceiver = 0;
    plain.Deal();
    EXPECT_EQ(plain.HolderOf(77), 1);  // dealt, but only ids 0..62 are counted
    // With 64 count slots per seat, kinds 1 to 63 fit, which are ids 0 to 62. The other 15 dealt
    // cards have holders but are not counted.
    EXPECT_EQ(plain.SeatCardCount(0) + plain.SeatCardCount(1) + plain.SeatCardCount(2), 63);
    EXPECT_EQ(plain.IncreaseCount(8, 0), 0);
    EXPECT_EQ(plain.IncreaseCount(-1, 0), 0);
    EXPECT_EQ(plain.DecreaseCount(-1, 0), 0);
    EXPECT_EQ(plain.MoveCard(0, 8), 0);
    EXPECT_EQ(plain.MoveCard(0, -1), 0);
    // The two refused moves left the card with its first holder.
    EXPECT_EQ(plain.HolderOf(0), 0);
    int list[64];
    FillWithMinusOne(list, 64);
    list[0] = 3;
    // A seat number out of range does not stop the removal: the card is still marked, and only the
    // seat's counts are left alone.
    plain.RemoveCards(9, list);
    EXPECT_EQ(plain.CardState(3), kCardRemoved);
    EXPECT_EQ(plain.SeatCardCount(9), 0);
}

TEST_F(Cards, CardPointsByValue)
{
    // No deck is built here, so the points follow from the id alone.
    CardTable plain(1, -1, 1, 3, 0, 0, 3, 20, 1, 32, 0, 21, 10, 21, nullptr, 30, 0, 2, 400, 0, 100);
    EXPECT_EQ(plain.CardPoints(3), 5);  // value id + 1 in this layer
    EXPECT_EQ(plain.CardPoints(8), 10);
    EXPECT_EQ(plain.CardPoints(11), 10);
    EXPECT_EQ(plain.CardPoints(0), 0);
    int list[64];
    FillWithMinusOne(list, 64);
    // The gap between entries 0 and 5 shows that -1 entries are skipped and do not end the list: 5
    // + 10 = 15.
    list[0] = 3;
    list[5] = 8;
    EXPECT_EQ(plain.SumCardPoints(0, list, 0), 15);
    plain.AddPoints(0, list, 0);
    EXPECT_EQ(plain.m_pointsTotal, 15);
}

// Removes the ini file both before and after each test, so that a "Made" left by an earlier run
// cannot turn a write into a read.
class TestDeck : public Cards {
protected:
    void SetUp() override
    {
        Cards::SetUp();
        path_ = "./rules_card_table_test_deck.ini";  // the program's own working folder
        std::remove(path_.c_str());
    }
    void TearDown() override
    {
        std::remove(path_.c_str());
        Cards::TearDown();
    }
    // Opening the stream empties the file first, so nothing from the previous text remains.
    void WriteIni(const std::string& made, const std::string& total)
    {
        std::ofstream f(path_);
        f << "[Card]\nMade=" << made << "\nTotal=" << total << "\n";
    }
    std::string path_;
};

TEST_F(TestDeck, WritesTheDeckAndReadsItBack)
{
    ZiPaiCardTable t;
    t.m_testIniPath = path_;
    std::vector<int> deck = Identity(80);
    // Reversed, so that the order read back cannot be mistaken for a plain id order.
    std::reverse(deck.begin(), deck.end());
    EXPECT_EQ(t.LoadTestDeck(deck.data(), 80), 0);  // "Made" unset: the deck is written
    char total[600] = {};
    GetPrivateProfileString("Card", "Total", "", total, sizeof total, path_.c_str());
    EXPECT_EQ(std::string(total).substr(0, 9), "79|78|77|");

    // This switches LoadTestDeck from writing the deck to reading it.
    WritePrivateProfileString("Card", "Made", "1", path_.c_str());
    std::vector<int> read(80, -1);
    EXPECT_EQ(t.LoadTestDeck(read.data(), 80), 1);
    EXPECT_EQ(read, deck);

    int value = 9;
    WritePrivateProfileString("Card", "Banker", "2", path_.c_str());
    EXPECT_EQ(t.LoadTestValue("Banker", &value), 1);
    EXPECT_EQ(value, 2);
}

TEST_F(TestDeck, AcceptsOnlyAPermutationOfTheDeck)
{
    std::string good;
    // Every id is followed by a bar, the last one too, and this form is accepted at the end of the
    // test.
    for (int i = 0; i < 80; ++i)
        good += std::to_string(i) + "|";
    std::string repeated = good;
    repeated.replace(0, 2, "1|");  // id 1 twice, id 0 missing
    // substr(2) cuts off the leading "0|", so those texts still have 80 entries and only the first
    // one is bad.
    const std::string bad[] = {
        "0|1|2",                   // too short
        good + "5|",               // too long
        repeated,                  // not a permutation
        "80|" + good.substr(2),    // id outside the deck
        "-1|" + good.substr(2),    // negative id
        "x|" + good.substr(2),     // not a number
        "1a|" + good.substr(2),    // trailing garbage
    };
    ZiPaiCardTable t;
    t.m_testIniPath = path_;
    for (const std::string& text : bad) {
        SCOPED_TRACE(text.substr(0, 12));
        WriteIni("1", text);
        std::vector<int> deck = Identity(80);
        EXPECT_EQ(t.LoadTestDeck(deck.data(), 80), 0);
        EXPECT_EQ(deck, Identity(80));  // left as it was
    }
    WriteIni("1", good);
    // Starting from -1 proves that the ids came from the file.
    std::vector<int> deck(80, -1);
    EXPECT_EQ(t.LoadTestDeck(deck.data(), 80), 1);
    EXPECT_EQ(deck, Identity(80));
}

}  // namespace
