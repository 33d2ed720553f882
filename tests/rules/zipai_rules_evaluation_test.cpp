#include "rules/zipai_rules_evaluation.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

struct Counts {
    int v[64]{};
};

Counts FromKinds(std::initializer_list<int> kinds)
{
    Counts c;
    for (int k : kinds) ++c.v[k];
    return c;
}

struct HandCase {
    std::string name;
    std::vector<int> held;
    int cardKind;
    int flags;
    int shownHuXi;
    bool tenRule;
    int expected;
    int meldType;   // a meld the best split must hold (-1: none checked)
    int meldKind;   // its first kind
};

bool HasMeld(const ZiPaiDecomposition& d, int type, int kind)
{
    for (int m = 0; m < d.meldCount; ++m)
        if (d.melds[m].type == type && d.melds[m].kinds[0] == kind) return true;
    return false;
}

class EvaluateHandTable : public ::testing::TestWithParam<HandCase> {};

TEST_P(EvaluateHandTable, BestScoreAndMeld)
{
    const HandCase& c = GetParam();
    Counts counts;
    for (int k : c.held) ++counts.v[k];
    ZiPaiHandQuery q;
    q.counts = counts.v;
    q.cardKind = c.cardKind;
    q.evalFlags = c.flags;
    q.shownHuXi = c.shownHuXi;
    q.tenHuXiRule = c.tenRule;
    ZiPaiDecomposition best;
    EXPECT_EQ(ZiPaiEvaluateHand(q, &best), c.expected);
    if (c.meldType >= 0) {
        EXPECT_TRUE(HasMeld(best, c.meldType, c.meldKind));
    }
    // The caller's counts are never changed.
    Counts again;
    for (int k : c.held) ++again.v[k];
    for (int i = 0; i < 64; ++i) ASSERT_EQ(counts.v[i], again.v[i]);
}

constexpr int kSelf = kZiPaiSelfDrawn;

INSTANTIATE_TEST_SUITE_P(
    Hands, EvaluateHandTable,
    ::testing::Values(
        // 4-5-6 plus a pair of 5 would fit, but a held three is never broken.
        HandCase{"HeldThreeNotBroken", {4, 5, 5, 5, 6, 1, 1}, 1, 0, 20, false, 0, -1, 0},
        HandCase{"HeldFourAlwaysOwnFour", {4, 4, 4, 4, 1, 2}, 3, 0, 3, false, 15, kZiPaiOwnFour, 4},
        // Two of the winning kind plus the card: a peng on another seat's card,
        // an own three when the seat drew it.
        HandCase{"ThreeOfCardKindOnDiscard", {2, 2, 4, 5, 6, 11, 12, 13}, 2, 0, 10, false, 17, kZiPaiPeng, 2},
        HandCase{"ThreeOfCardKindSelfDrawn", {2, 2, 4, 5, 6, 11, 12, 13}, 2, kSelf, 10, false, 19, kZiPaiOwnThree, 2},
        // Three held of the card's kind: the four is tried first.
        HandCase{"FourOfCardKindOnDiscard", {15, 15, 15, 1, 2, 3}, 15, 0, 3, false, 15, kZiPaiFourFromThree, 15},
        HandCase{"FourOfCardKindSelfDrawn", {15, 15, 15, 1, 2, 3}, 15, kSelf, 0, false, 15, kZiPaiOwnFour, 15},
        // 1-2-3 first leaves three 2s with no card left over: a peng.
        HandCase{"RunThenThreeOfTwos", {1, 2, 3, 2, 2}, 2, 0, 11, false, 15, kZiPaiPeng, 2},
        HandCase{"RunThenOwnThreeSelfDrawn", {1, 2, 3, 2, 2}, 2, kSelf, 9, false, 15, kZiPaiOwnThree, 2},
        // Three 2s held and the card a 2: the only split pairs them, which is refused.
        HandCase{"HeldThreeOfCardKindMustStayThree", {2, 2, 2, 7, 10, 7, 10}, 2, 0, 20, false, 0, -1, 0},
        // 2-7-10 (3) plus big 1-2-3 (6) = 9 of the hand's own.
        HandCase{"ThresholdFifteenMet", {2, 7, 11, 12, 13}, 10, 0, 6, false, 15, kZiPaiCombination, 2},
        HandCase{"ThresholdFifteenMissed", {2, 7, 11, 12, 13}, 10, 0, 5, false, 0, -1, 0},
        HandCase{"ThresholdTenMet", {2, 7, 11, 12, 13}, 10, 0, 1, true, 10, kZiPaiCombination, 11},
        HandCase{"ThresholdTenMissed", {2, 7, 11, 12, 13}, 10, 0, 0, true, 0, -1, 0},
        HandCase{"TwoPairsNeeded", {1, 1, 5}, 5, 0, 20, false, 0, -1, 0},
        // No run wraps from small 9-10 into big 1.
        HandCase{"NoWrappingRun", {9, 10, 12, 13}, 11, 0, 30, false, 0, -1, 0},
        // Pair of 3 plus a big peng (18) beats 3-3-13 with a pair of 13 (15).
        HandCase{"BestSplitKept", {3, 3, 13, 13}, 13, 0, 15, false, 18, kZiPaiPeng, 13},
        HandCase{"MixedShapes", {3, 13, 13, 11, 12}, 3, 0, 15, false, 21, kZiPaiCombination, 3},
        HandCase{"EmptyHandWithShownMelds", {}, -1, 0, 15, false, 15, -1, 0},
        HandCase{"SingleCardLeft", {5}, -1, 0, 30, false, 0, -1, 0}),
    [](const ::testing::TestParamInfo<HandCase>& info) { return info.param.name; });

TEST(ZiPaiHuXi, SearchMeldTable)
{
    struct Row {
        int type;
        int kinds[4];
        int huXi;
    } rows[] = {
        {kZiPaiCombination, {1, 2, 3, -1}, 3},   {kZiPaiCombination, {11, 12, 13, -1}, 6},
        {kZiPaiCombination, {2, 7, 10, -1}, 3},  {kZiPaiCombination, {12, 17, 20, -1}, 6},
        {kZiPaiCombination, {4, 5, 6, -1}, 0},   {kZiPaiCombination, {2, 12, 12, -1}, 0},
        {kZiPaiCombination, {10, 7, 2, -1}, 3},  {kZiPaiCombination, {2, 17, 20, -1}, 0},
        {kZiPaiPeng, {5, 5, 5, -1}, 1},          {kZiPaiPeng, {15, 15, 15, -1}, 3},
        {kZiPaiOwnThree, {5, 5, 5, -1}, 3},      {kZiPaiOwnThree, {15, 15, 15, -1}, 6},
        {kZiPaiOwnFour, {5, 5, 5, 5}, 9},        {kZiPaiOwnFour, {15, 15, 15, 15}, 12},
        {kZiPaiFourFromThree, {5, 5, 5, 5}, 6},  {kZiPaiFourFromThree, {15, 15, 15, 15}, 9},
        {kZiPaiPair, {5, 5, -1, -1}, 0},         {kZiPaiPengFour, {5, 5, 5, 5}, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ZiPaiSearchMeldHuXi(r.type, r.kinds), r.huXi) << r.type << " " << r.kinds[0];
}

TEST(ZiPaiEvaluateHand, DamagedCountsAreNoWin)
{
    Counts c = FromKinds({1, 2, 3});
    c.v[5] = -1;
    c.v[6] = 1;
    ZiPaiHandQuery q;
    q.counts = c.v;
    q.shownHuXi = 30;
    EXPECT_EQ(ZiPaiEvaluateHand(q, nullptr), 0);

    Counts outside = FromKinds({1, 2, 3, 25});
    q.counts = outside.v;
    EXPECT_EQ(ZiPaiEvaluateHand(q, nullptr), 0);
    q.counts = nullptr;
    EXPECT_EQ(ZiPaiEvaluateHand(q, nullptr), 0);
}

TEST(ZiPaiEvaluateHand, StopsAtTargetWithBestSoFar)
{
    // A full 21-card hand: held fours and threes give a large score; a low
    // target ends the search at the first split that reaches it.
    Counts c = FromKinds({1, 1, 1, 1, 11, 11, 11, 11, 2, 7, 10, 12, 17, 20, 3, 4, 5, 6, 6});
    ZiPaiHandQuery q;
    q.counts = c.v;
    q.cardKind = 6;
    ZiPaiDecomposition best;
    const int full = ZiPaiEvaluateHand(q, &best);
    EXPECT_EQ(full, 9 + 12 + 3 + 6 + 0 + 1);
    q.target = 15;
    EXPECT_GE(ZiPaiEvaluateHand(q, &best), 15);
    EXPECT_LE(ZiPaiEvaluateHand(q, &best), full);
}

}  // namespace
