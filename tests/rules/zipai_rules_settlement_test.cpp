/*
 * Drives the rules object through what follows a finished hand: keeping results, choosing the
 * banker, shifting the payment and paying for fours. Each test deals a plain hand through the
 * fixture and then writes winners, claim sources or melds straight into the object's members, so
 * no hand has to be played out. The settlement calls then change a points array or a record, which
 * the test reads back.
 */
#include <gtest/gtest.h>

#include "tests/rules/zipai_rules_fixture.h"

namespace {

using zipai_test::ZiPaiTable;

// Each copy of a kind lies 10 ids further and kinds above 10 start at 40: kind 14, copy 2 is 40 +
// 3 + 20 = 63. Copies must stay within 0 to 3, or a low kind would run into the ids of the high
// ones.
int Id(int kind, int copy)
{
    return (kind > 10 ? 40 : 0) + (kind - 1) % 10 + 10 * copy;
}

// Fills three cards with copies 0 to 2 of the kind, for fours as well.
MeldRecord Meld(int type, int kind, int fromSeat)
{
    MeldRecord m;
    for (int i = 0; i < 3; ++i) m.cards[i] = Id(kind, i);
    m.fromSeat = fromSeat;
    m.type = type;
    return m;
}

class ZiPaiSettlement : public ZiPaiTable {
protected:
    void DealPlain()
    {
        std::vector<int> hands[3] = {{}, {}, {}};
        Pad(0, hands, {});
        Deal(0, hands);
    }

    void RecordWinner(int seat)
    {
        // A score of 18 clears the usual threshold of 15. The other seats' scores are left alone,
        // so a test that changes winners must clear them itself.
        rules->m_huWinnerCount = 1;
        rules->m_huFirstWinner = seat;
        rules->m_winScore[seat] = 18;
    }
};

TEST_F(ZiPaiSettlement, AllSeatValuesZeroCodeReadsTheValueSetAtConstruction)
{
    DealPlain();
    EXPECT_EQ(rules->AllSeatValuesZeroCode(), -1);
    // The meld layer's report value is only reported; it decides nothing here.
    rules->m_reportValue = 0;
    EXPECT_EQ(rules->AllSeatValuesZeroCode(), -1);
    // This is the member that decides: at 0 the code turns from -1 to -2.
    rules->m_searchTarget = 0;
    EXPECT_EQ(rules->AllSeatValuesZeroCode(), -2);
}

TEST_F(ZiPaiSettlement, HandResultsAreKeptPerSeatAndSummed)
{
    DealPlain();
    HandEndRecord end{};
    end.meld.card.table.depositChanges[0] = 6;
    end.meld.card.table.depositChanges[1] = -4;
    end.meld.card.table.depositChanges[2] = -2;
    // The call takes a ResultRecord pointer but finds the deposit changes in the HandEndRecord
    // behind it, so a bare ResultRecord would not do here.
    auto* record = reinterpret_cast<ResultRecord*>(&end);
    EXPECT_EQ(rules->ApplyHandResult(record, 0, 0, 0, 0), 1);
    end.meld.card.table.depositChanges[0] = -1;
    end.meld.card.table.depositChanges[1] = 2;
    end.meld.card.table.depositChanges[2] = -1;
    EXPECT_EQ(rules->ApplyHandResult(record, 0, 0, 0, 0), 1);
    TableStateRecord state;
    ASSERT_EQ(rules->FillTableState(&state, sizeof(state), 0, 0), static_cast<int>(sizeof(state)));
    // Totals are the sums of both hands, for seat 0 6 - 1 = 5, while last holds the second hand
    // alone.
    const int last[3] = {-1, 2, -1}, total[3] = {5, -2, -3};
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(state.lastDepositChange[s], last[s]) << s;
        EXPECT_EQ(state.totalDepositChange[s], total[s]) << s;
    }
    // A new hand keeps the totals; a full reset clears them.
    rules->Reset(0);
    EXPECT_EQ(rules->m_totalDepositChange[0], 5);
    rules->Reset(1);
    EXPECT_EQ(rules->m_totalDepositChange[0], 0);
}

TEST_F(ZiPaiSettlement, BankKeptOnlyAfterTheBankersOwnWin)
{
    DealPlain();
    ResultRecord record{};
    // The bank goes from seat 0 to seat 2 both when seat 1 wins and when the hand is drawn, so it
    // does not follow the winner. A drawn hand still answers 1 for the winner side.
    struct Row {
        const char* name;
        int outcome, winner;
        int nextBanker, winnerSide;
    } rows[] = {
        {"banker wins", kZiPaiSelfDrawn, 0, 0, 1},
        {"other seat wins", kZiPaiOnDiscard, 1, 2, 0},
        {"drawn hand", kZiPaiOutcomeDrawn, -1, 2, 1},
    };
    for (const Row& r : rows) {
        // One rules object serves all rows, so the winner of the row before has to be wiped first.
        rules->m_winScore[0] = rules->m_winScore[1] = 0;
        rules->m_huWinnerCount = 0;
        rules->m_huFirstWinner = -1;
        if (r.winner >= 0) RecordWinner(r.winner);
        record.outcome = r.outcome;
        EXPECT_EQ(rules->ChooseNextBanker(&record, 0), r.nextBanker) << r.name;
        EXPECT_EQ(rules->IsWinnerSide(&record, 0, 0), r.winnerSide) << r.name;
    }
}

TEST_F(ZiPaiSettlement, ThirdClaimSourcePaysForAll)
{
    DealPlain();
    HandEndRecord end{};
    auto* record = reinterpret_cast<ResultRecord*>(&end);
    int points[8] = {4, -2, -2, 0, 0, 0, 0, 0};
    EXPECT_EQ(rules->ApplyPayForAll(record, 0, 0, points), -1);  // no winner
    RecordWinner(0);
    // The first index is the winner, the second the number of the claim, the value the seat it
    // came from.
    rules->m_claimSources[0][0] = 2;
    rules->m_claimSources[0][1] = 1;
    EXPECT_EQ(rules->ApplyPayForAll(record, 0, 0, points), -1);  // two claims only
    EXPECT_EQ(points[1], -2);
    rules->m_claimSources[0][2] = 1;
    // Seat 1 takes over seat 2's share: -2 - 2 = -4, and the winner's 4 stays as it was.
    EXPECT_EQ(rules->ApplyPayForAll(record, 0, 0, points), 1);
    EXPECT_EQ(points[0], 4);
    EXPECT_EQ(points[1], -4);
    EXPECT_EQ(points[2], 0);
    EXPECT_EQ(end.meld.payerUserId, 1001);
}

TEST_F(ZiPaiSettlement, FinalHookPaysForEachFour)
{
    DealPlain();
    rules->m_meldLists[kListConcealedFour][1].push_back(Meld(kZiPaiOwnFour, 3, 1));
    rules->m_meldLists[kListFourFromThree][2].push_back(Meld(kZiPaiFourFromThree, 4, 0));
    // An added four of the kind of seat 0's peng fed by seat 1.
    rules->m_meldLists[kListPeng][0].push_back(Meld(kZiPaiPeng, 6, 1));
    // The added four itself carries seat 0; the seat that pays is found through the peng of the
    // same kind, which is why both melds are needed.
    rules->m_meldLists[kListAddedFour][0].push_back(Meld(kZiPaiPengFour, 6, 0));
    int points[8] = {};
    EXPECT_EQ(rules->SettleFinalHook(nullptr, 0, 0, points), 1);
    // Own four: +8 to seat 1, 2 from each of the first four entries.
    // Four on a discard: 1 from seat 0 to seat 2. Added four: 1 from seat 1 to seat 0.
    const int expected[4] = {-2 - 1 + 1, 8 - 2 - 1, -2 + 1, -2};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(points[c], expected[c]) << c;
}

}  // namespace
