/*
 * Checks four scoring functions with plain arguments, without a dealt hand or a rules object: what
 * a meld adds on the table, how many units a win is worth, how units become points per chair, and
 * which claim goes first. Most cases are rows of arguments with the expected result, run in one
 * loop, so a new case is a new row. The functions feed each other in play, but here each is tested
 * alone.
 */
#include "rules/zipai_rules_scoring.h"

#include <gtest/gtest.h>

#include "rules/zipai_rules_evaluation.h"

namespace {

TEST(ZiPaiMeldHuXiOnTable, EveryTypeAndShape)
{
    // added is what the seat gains now, recorded what the meld is worth afterwards. They differ
    // only where a shown meld grows: a peng of kind 14 was worth 3 and its four is worth 9, so 6
    // is added. The row 13, 11, 12 shows that the order of the cards does not matter.
    struct Row {
        int type, a, b, c, added, recorded;
    } rows[] = {
        {kZiPaiCombination, 2, 7, 10, 3, 3},
        {kZiPaiCombination, 13, 11, 12, 6, 6},
        {kZiPaiCombination, 3, 4, 5, 0, 0},
        {kZiPaiCombination, 5, 5, 15, 0, 0},
        {kZiPaiPeng, 4, 4, 4, 1, 1},
        {kZiPaiPeng, 14, 14, 14, 3, 3},
        {kZiPaiOwnThree, 4, 4, 4, 3, 3},
        {kZiPaiOwnThree, 14, 14, 14, 6, 6},
        {kZiPaiOwnFour, 4, 4, 4, 9, 9},
        {kZiPaiOwnFour, 14, 14, 14, 12, 12},
        {kZiPaiFourFromThree, 4, 4, 4, 6, 6},
        {kZiPaiFourFromThree, 14, 14, 14, 9, 9},
        // Completing a shown three: the seat gains the difference only.
        {kZiPaiOwnThreeOwnFour, 4, 4, 4, 6, 9},
        {kZiPaiOwnThreeOwnFour, 14, 14, 14, 6, 12},
        {kZiPaiPengFour, 4, 4, 4, 5, 6},
        {kZiPaiPengFour, 14, 14, 14, 6, 9},
        {kZiPaiOwnThreeFour, 4, 4, 4, 3, 6},
        {kZiPaiOwnThreeFour, 14, 14, 14, 3, 9},
        {kZiPaiPair, 4, 4, -1, 0, 0},
        {8, 4, 4, 4, 0, 0},
    };
    for (const Row& r : rows) {
        const ZiPaiShownHuXi h = ZiPaiMeldHuXiOnTable(r.type, r.a, r.b, r.c);
        EXPECT_EQ(h.added, r.added) << "type " << r.type << " kind " << r.a;
        EXPECT_EQ(h.recorded, r.recorded) << "type " << r.type << " kind " << r.a;
    }
}

TEST(ZiPaiWinUnits, FromHuXiBonusAndSituation)
{
    // A win starts at 15, or at 10 when ten is set, with one unit and one more for each full 3
    // above that: 17 gives 1, 18 gives 2, 30 gives 5 + 1 = 6. The bonus, a self-drawn win and a
    // used-up wall are then added, so 15 with both of the last two gives 3.
    struct Row {
        int score;
        bool ten;
        int bonus, outcome, units;
    } rows[] = {
        {15, false, 0, kZiPaiOnDiscard, 1},
        {17, false, 0, kZiPaiOnDiscard, 1},
        {18, false, 0, kZiPaiOnDiscard, 2},
        {30, false, 0, kZiPaiOnDiscard, 6},
        {10, true, 0, kZiPaiOnDiscard, 1},
        {15, true, 0, kZiPaiOnDiscard, 2},
        {15, false, 2, kZiPaiOnTurnedUp, 3},
        {15, false, 0, kZiPaiSelfDrawn, 2},
        {15, false, 0, kZiPaiSelfDrawn | kZiPaiWallUsedUp, 3},
        {15, false, 1, kZiPaiOnTurnedUp | kZiPaiWallUsedUp, 3},
        // Scores below the threshold are no win: no units, whatever else counts.
        {14, false, 2, kZiPaiSelfDrawn | kZiPaiWallUsedUp, 0},
        {0, false, 0, kZiPaiOnDiscard, 0},
        {-30, false, 0, kZiPaiOnDiscard, 0},
        {9, true, 1, kZiPaiSelfDrawn, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ZiPaiWinUnits(r.score, r.ten, r.bonus, r.outcome), r.units) << r.score << " " << r.outcome;
}

TEST(ZiPaiSettlePoints, DiscardAndOtherWins)
{
    int p[8];
    // On a discard the loser pays for both other seats: 2 units times 2 is 4.
    ASSERT_EQ(ZiPaiSettlePoints(3, 1, 0, kZiPaiOnDiscard, 2, p), 1);
    EXPECT_EQ(p[0], -4);
    EXPECT_EQ(p[1], 4);
    EXPECT_EQ(p[2], 0);

    // The array still holds the first call's points, so this also shows that old values are
    // overwritten. With no loser both others pay 1 each.
    ASSERT_EQ(ZiPaiSettlePoints(3, 2, -1, kZiPaiSelfDrawn, 1, p), 1);
    EXPECT_EQ(p[0], -1);
    EXPECT_EQ(p[1], -1);
    EXPECT_EQ(p[2], 2);
    for (int i = 3; i < 8; ++i) EXPECT_EQ(p[i], 0);
}

TEST(ZiPaiSettlePoints, GuardCancelsWhatIsNotZeroSum)
{
    struct Row {
        int chairs, winner, loser, outcome;
    } rows[] = {
        {4, 0, -1, kZiPaiSelfDrawn},    // 2k against 3k
        {3, 0, -1, kZiPaiOnDiscard},    // nobody to pay
        {3, 1, 1, kZiPaiOnDiscard},     // the winner's own discard
        {3, 5, 0, kZiPaiOnTurnedUp},    // no such winner
        {3, -1, 0, kZiPaiOnDiscard},
    };
    for (const Row& r : rows) {
        // Filled with 9 so that the zeros must come from the call, in all eight entries and not
        // just those of the chairs in play.
        int p[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        EXPECT_EQ(ZiPaiSettlePoints(r.chairs, r.winner, r.loser, r.outcome, 2, p), 0);
        for (int v : p) EXPECT_EQ(v, 0);
    }
    // No units (a score that is no win): nothing to settle, not "ok".
    for (int units : {0, -4}) {
        int p[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        EXPECT_EQ(ZiPaiSettlePoints(3, 1, 0, kZiPaiOnDiscard, units, p), 0) << units;
        for (int v : p) EXPECT_EQ(v, 0);
    }
}

TEST(ZiPaiClaimPriority, ClassesAndDistances)
{
    // Three chairs in turn order 0 -> 2 -> 1: the next seat of 0 is 2, the previous 1.
    struct Row {
        // The class sets the hundreds (400 hu, 300 four, 200 peng, 100 chi) and the distance from
        // the current seat is taken off: 0 for itself, 1 for the next, 3 for the previous. With
        // several bits the highest class counts.
        int seat, bits, priority;
    } rows[] = {
        {0, kZiPaiClaimHu, 400},      {2, kZiPaiClaimHu, 399},  {1, kZiPaiClaimHu, 397},
        {2, kZiPaiClaimFourFromThree, 299}, {1, kZiPaiClaimFourFromPeng, 297}, {1, kZiPaiClaimFourFromOwnThree, 297},
        {2, kZiPaiClaimPeng, 199},    {1, kZiPaiClaimPeng, 197},
        {2, kZiPaiClaimChi, 99},      {0, kZiPaiClaimChi, 100},
        {1, kZiPaiClaimHu | kZiPaiClaimPeng | kZiPaiClaimChi, 397},
        {0, 0, 0},               {2, kZiPaiClaimMayAct, 0},
    };
    for (const Row& r : rows) EXPECT_EQ(ZiPaiClaimPriority(r.seat, 0, r.bits, 2, 1), r.priority) << r.seat << " " << r.bits;
    // Another seat that is neither next nor previous (four chairs).
    EXPECT_EQ(ZiPaiClaimPriority(3, 0, kZiPaiClaimPeng, 2, 1), 198);
    // Hu outranks any four whatever the distance.
    EXPECT_GT(ZiPaiClaimPriority(1, 0, kZiPaiClaimHu, 2, 1), ZiPaiClaimPriority(0, 0, kZiPaiClaimFourFromThree, 2, 1));
}

}  // namespace
