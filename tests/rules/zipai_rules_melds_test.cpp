#include <gtest/gtest.h>

#include <algorithm>

#include "tests/rules/zipai_rules_fixture.h"

namespace {

using zipai_test::KindOf;
using zipai_test::ZiPaiTable;

// Card ids of a kind: copy 0..3.
int Id(int kind, int copy)
{
    return (kind > 10 ? 40 : 0) + (kind - 1) % 10 + 10 * copy;
}

MeldRecord Meld(int type, std::initializer_list<int> cards)
{
    MeldRecord m;
    int i = 0;
    for (int c : cards) m.cards[i++] = c;
    m.type = type;
    return m;
}

class ZiPaiMelds : public ZiPaiTable {
protected:
    void SetUp() override
    {
        ZiPaiTable::SetUp();
        rules = CreateClientRules();
    }
};

TEST_F(ZiPaiMelds, AddMeldScoresEveryNewMeld)
{
    struct Row {
        const char* name;
        MeldRecord meld;
        int added;
    } rows[] = {
        {"small 2-7-10", Meld(kZiPaiCombination, {Id(7, 0), Id(2, 0), Id(10, 0)}), 3},
        {"big 1-2-3", Meld(kZiPaiCombination, {Id(12, 0), Id(11, 0), Id(13, 0)}), 6},
        {"small 3-4-5", Meld(kZiPaiCombination, {Id(3, 0), Id(4, 0), Id(5, 0)}), 0},
        {"mixed 5-5-15", Meld(kZiPaiCombination, {Id(5, 1), Id(5, 2), Id(15, 0)}), 0},
        {"small peng", Meld(kZiPaiPeng, {Id(6, 0), Id(6, 1), Id(6, 2)}), 1},
        {"big peng", Meld(kZiPaiPeng, {Id(16, 0), Id(16, 1), Id(16, 2)}), 3},
        {"small own three", Meld(kZiPaiOwnThree, {Id(8, 0), Id(8, 1), Id(8, 2)}), 3},
        {"big own three", Meld(kZiPaiOwnThree, {Id(18, 0), Id(18, 1), Id(18, 2)}), 6},
        {"small own four", Meld(kZiPaiOwnFour, {Id(9, 0), Id(9, 1), Id(9, 2), Id(9, 3)}), 9},
    };
    int total[2] = {};
    int i = 0;
    for (const Row& r : rows) {
        const int seat = i++ < 7 ? 0 : 1;  // seven melds per seat at most
        EXPECT_EQ(rules->AddMeld(seat, r.meld), r.added) << r.name;
        total[seat] += r.added;
    }
    EXPECT_EQ(rules->m_shownHuXi[0], total[0]);
    EXPECT_EQ(rules->m_shownHuXi[1], total[1]);
    EXPECT_EQ(rules->m_meldCount[0], 7);
    // Room for seven: an eighth is refused and changes nothing.
    EXPECT_EQ(rules->AddMeld(0, Meld(kZiPaiOwnFour, {Id(19, 0), Id(19, 1), Id(19, 2), Id(19, 3)})), 0);
    EXPECT_EQ(rules->m_shownHuXi[0], total[0]);
    EXPECT_EQ(rules->m_meldKinds[0][1].kinds[0], 12);
    EXPECT_EQ(rules->m_meldKinds[0][1].huXi, 6);
    EXPECT_EQ(rules->m_meldKinds[0][2].kinds[3], 0);  // empty place
}

TEST_F(ZiPaiMelds, CompletingAShownThreeAddsTheDifference)
{
    struct Row {
        const char* name;
        int threeType, kind, fourType, added, recorded;
    } rows[] = {
        {"small peng to 256", kZiPaiPeng, 6, kZiPaiPengFour, 5, 6},
        {"big peng to 256", kZiPaiPeng, 16, kZiPaiPengFour, 6, 9},
        {"small own three to 1024", kZiPaiOwnThree, 6, kZiPaiOwnThreeFour, 3, 6},
        {"big own three to 1024", kZiPaiOwnThree, 16, kZiPaiOwnThreeFour, 3, 9},
        {"small own three to 128", kZiPaiOwnThree, 6, kZiPaiOwnThreeOwnFour, 6, 9},
        {"big own three to 128", kZiPaiOwnThree, 16, kZiPaiOwnThreeOwnFour, 6, 12},
    };
    for (const Row& r : rows) {
        rules->Reset(0);
        const int k = r.kind;
        // A chi starting with the same kind stays untouched.
        rules->AddMeld(1, Meld(kZiPaiCombination, {Id(k, 3), Id(k + 1, 0), Id(k + 2, 0)}));
        const int three = rules->AddMeld(1, Meld(r.threeType, {Id(k, 0), Id(k, 1), Id(k, 2)}));
        EXPECT_EQ(rules->AddMeld(1, Meld(r.fourType, {Id(k, 0), Id(k, 1), Id(k, 2), Id(k, 3)})), r.added) << r.name;
        EXPECT_EQ(rules->m_shownHuXi[1], three + r.added + rules->m_meldKinds[1][0].huXi) << r.name;
        EXPECT_EQ(rules->m_meldKinds[1][1].huXi, r.recorded) << r.name;
        EXPECT_EQ(rules->m_meldKinds[1][1].type, r.fourType) << r.name;
        EXPECT_EQ(rules->m_meldKinds[1][1].kinds[3], k) << r.name;
        EXPECT_EQ(rules->m_meldKinds[1][0].type, kZiPaiCombination) << r.name;
        EXPECT_EQ(rules->m_meldCount[1], 2) << r.name;
        EXPECT_EQ(rules->m_shownMelds[1][1].cards[3], Id(k, 3)) << r.name;
    }
    // Nothing shown to complete: nothing changes.
    rules->Reset(0);
    EXPECT_EQ(rules->AddMeld(2, Meld(kZiPaiPengFour, {Id(3, 0), Id(3, 1), Id(3, 2), Id(3, 3)})), 0);
    EXPECT_EQ(rules->m_meldCount[2], 0);
}

TEST(MeldRecord, ClearedRecordHoldsNothing)
{
    MeldRecord m = Meld(kZiPaiPengFour, {Id(6, 0), Id(6, 1), Id(6, 2), Id(6, 3)});
    m.fromSeat = 2;
    m.huXi = 9;
    ClearMeldRecord(m);
    for (int card : m.cards) EXPECT_EQ(card, -1);
    EXPECT_EQ(m.fromSeat, -1);
    EXPECT_EQ(m.type, 0);
    EXPECT_EQ(m.huXi, 0);
}

TEST_F(ZiPaiMelds, SmallQueries)
{
    EXPECT_EQ(rules->IsGameMessageCode(19840323), 0);
    EXPECT_EQ(rules->IsGameMessageCode(19840324), 1);
    EXPECT_EQ(rules->IsGameMessageCode(19840335), 1);
    EXPECT_EQ(rules->IsGameMessageCode(19840336), 0);
    const int record[8] = {0, 0, 0, 0, 3, -4, 0, 2};
    EXPECT_EQ(rules->PointsProduct(record, 4), 3 * 4 + 2);
    int list[5] = {5, 1, 4, 1, 3};
    EXPECT_EQ(rules->SortAscending(list, 5), 4);
    EXPECT_TRUE(std::is_sorted(list, list + 5));
    WinMeld a{kWinMeldRun, {3, 1, 2, 0}, {}};
    WinMeld b{kWinMeldRun, {1, 2, 3, 0}, {}};
    EXPECT_EQ(rules->SameWinMeld(a, b), 1);
    b.type = kWinMeldThree;
    EXPECT_EQ(rules->SameWinMeld(a, b), 0);
    EXPECT_EQ(rules->Negate(7), -7);
    EXPECT_EQ(rules->ClaimPriority(1, 0, 0), 0);
    EXPECT_EQ(rules->ClaimPriority(0, 0, 0), 0);
    std::vector<int> order;
    ShuffleCards(order, 80, 3, 0);
    ASSERT_EQ(order.size(), 80u);
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 80; ++i) EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i);
}

class ZiPaiShownFours : public ZiPaiTable {};

// Seat 1 shows a peng of big 6; a big 6 it turns up itself, or that another
// seat turns up, completes it.
TEST_F(ZiPaiShownFours, FourFromShownPengOnlyWithATurnedUpCardOfItsKind)
{
    std::vector<int> hands[3] = {{16}, {16, 16}, {}};
    Pad(0, hands, {16}, {16, 3});
    Deal(0, hands, {16, 3});
    const int six = Discard(0, 16);
    const std::vector<int> sixes = HandIds(1, 16);
    ClaimRecord peng{};
    peng.claimant = 1;
    peng.source = 0;
    peng.card = six;
    peng.listed[0] = sixes[0];
    peng.listed[1] = sixes[1];
    peng.listed[2] = -1;
    ASSERT_EQ(rules->ValidatePeng(&peng), 1);
    rules->ExecutePeng(&peng);
    EXPECT_EQ(rules->m_shownHuXi[1], 3);
    // A discarded card never completes a shown peng.
    EXPECT_EQ(rules->FourMoveOption(1, six, kZiPaiClaimFourFromPeng), 0);

    const int drawn = rules->CardAt(rules->DrawCard(1));
    ASSERT_EQ(KindOf(drawn), 16);
    EXPECT_EQ(rules->FourMoveOption(1, drawn, kZiPaiClaimFourFromPeng), kZiPaiClaimFourFromPeng);
    WinResult scratch{};
    EXPECT_EQ(rules->ClaimOptions(1, drawn, &scratch, kZiPaiClaimFourFromPeng | kZiPaiClaimChi),
              kZiPaiClaimFourFromPeng);
    rules->SetStatusBits(kStatusClaimWait);
    ClaimRecord four{};
    four.claimant = 1;
    four.source = 1;
    four.card = drawn;
    four.listed[0] = sixes[0];
    four.listed[1] = sixes[1];
    four.listed[2] = six;
    four.fourKind = kZiPaiClaimFourFromPeng;
    EXPECT_EQ(rules->ValidateFourFromShown(&four), 1);
    ClaimRecord wrongCard = four;
    wrongCard.card = rules->CardAt(62);  // the small 3 behind it
    EXPECT_EQ(rules->ValidateFourFromShown(&wrongCard), 0);
    ClaimRecord notShown = four;
    notShown.listed[2] = HandIds(0, 1).empty() ? 79 : HandIds(0, 1)[0];
    EXPECT_EQ(rules->ValidateFourFromShown(&notShown), 0);
    rules->ExecuteFourFromShown(&four);
    EXPECT_EQ(rules->m_shownHuXi[1], 3 + 6);
    EXPECT_TRUE(rules->m_meldLists[kListPeng][1].empty());
    ASSERT_EQ(rules->m_meldLists[kListFourFromThree][1].size(), 1u);
    EXPECT_EQ(rules->m_meldLists[kListFourFromThree][1][0].type, kZiPaiPengFour);
    for (int id : {sixes[0], sixes[1]}) EXPECT_EQ(rules->CardState(id), kCardFourOwn);
    EXPECT_EQ(rules->CardState(six), kCardFourClaimed);
    EXPECT_EQ(rules->CardState(drawn), kCardFourOwn);
}

// Chi is not offered on a kind that the claimant or the seat before it threw
// away before (for a discard that seat is the source; for a turned-up card
// the turning seat looks at the seat before itself).
TEST_F(ZiPaiShownFours, ChiVetoLooksAtTheClaimantAndTheSeatBeforeIt)
{
    std::vector<int> hands[3] = {{4, 6}, {4, 6}, {5}};
    Pad(0, hands, {4, 5, 6}, {5});
    Deal(0, hands, {5});
    // Seat 2, the seat before seat 1, threw away a 5 earlier.
    Discard(2, 5);
    const int drawn = rules->CardAt(rules->DrawCard(1));
    ASSERT_EQ(KindOf(drawn), 5);
    rules->ShowDrawnCard(1, drawn);
    EXPECT_EQ(rules->m_claimOptions[1] & kZiPaiClaimChi, 0);
    // Seat 0 comes after seat 1: only its own row and seat 1's count, and
    // seat 1's row holds nothing but the card on offer.
    EXPECT_NE(rules->m_claimOptions[0] & kZiPaiClaimChi, 0);
    // Once seat 1 has thrown away another 5, seat 0's chi is gone too.
    rules->m_discardList[1].push_back(Id(5, 3));
    WinResult scratch{};
    EXPECT_EQ(rules->ClaimOptions(0, drawn, &scratch, kZiPaiClaimChi) & kZiPaiClaimChi, 0);
}

TEST_F(ZiPaiShownFours, SettlementGuardCancelsAndLogsWhatIsNotZeroSum)
{
    std::vector<int> hands[3] = {{}, {}, {}};
    Pad(0, hands, {});
    Deal(0, hands);
    rules->m_huWinnerCount = 1;
    rules->m_huFirstWinner = 1;
    rules->m_huLoser = 1;  // the winner's own discard: nobody can pay
    rules->m_winScore[1] = 20;
    ResultRecord record{};
    record.outcome = kZiPaiOnDiscard;
    int points[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    rules->SettleScores(&record, 0, 0, points);
    for (int p : points) EXPECT_EQ(p, 0);
    rules->m_huLoser = 0;
    rules->SettleScores(&record, 0, 0, points);
    EXPECT_EQ(points[1], 2 * ((20 - 15) / 3 + 1));
    EXPECT_EQ(points[0], -points[1]);
    // Self-drawn: one unit more, paid by both others.
    record.outcome = kZiPaiSelfDrawn;
    rules->SettleScores(&record, 0, 0, points);
    EXPECT_EQ(points[0], -3);
    EXPECT_EQ(points[2], -3);
    EXPECT_EQ(points[1], 6);
    // The ten-hu-xi rule counts units from 10 in steps of 5.
    rules->m_chairFlags[0] |= kChairFlagTenHuXi;
    record.outcome = kZiPaiOnTurnedUp;
    rules->SettleScores(&record, 0, 0, points);
    EXPECT_EQ(points[1], 2 * ((20 - 10) / 5 + 1));
    // A recorded winner whose score is no win settles nothing.
    for (int score : {0, 9, -20}) {
        rules->m_winScore[1] = score;
        std::fill(std::begin(points), std::end(points), 7);
        rules->SettleScores(&record, 0, 0, points);
        for (int p : points) EXPECT_EQ(p, 0) << score;
    }
}

}  // namespace
