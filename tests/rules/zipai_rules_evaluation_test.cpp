#include "rules/zipai_rules_evaluation.h"

#include "rules/zipai_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <span>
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

bool HasMeld(const WinResult& d, int type, int kind)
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
    WinResult best{};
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
    q.counts = {};
    q.shownHuXi = 30;
    EXPECT_EQ(ZiPaiEvaluateHand(q, nullptr), 30);  // nothing held: the shown melds alone
}

TEST(ZiPaiEvaluateHand, ReadsOnlyTheCountsItIsGiven)
{
    // A caller with a 21-slot vector (kinds 0..20): nothing past it is read,
    // and the answer is that of the full vector.
    Counts full = FromKinds({1, 2, 3, 11, 12, 13, 2, 7, 10, 5, 5});
    std::vector<int> kinds(full.v, full.v + kZiPaiKindSlots);
    ZiPaiHandQuery q;
    q.counts = full.v;
    q.cardKind = 5;
    q.shownHuXi = 5;  // with 1-2-3, big 1-2-3, 2-7-10 and three 5s: 18
    const int expected = ZiPaiEvaluateHand(q, nullptr);
    EXPECT_EQ(expected, 18);
    q.counts = std::span<const int>(kinds.data(), kinds.size());
    EXPECT_EQ(ZiPaiEvaluateHand(q, nullptr), expected);
    // A shorter vector is a smaller hand: the kinds past its end are not held.
    q.counts = std::span<const int>(kinds.data(), 6);
    q.cardKind = 5;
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
    WinResult best{};
    const int full = ZiPaiEvaluateHand(q, &best);
    EXPECT_EQ(full, 9 + 12 + 3 + 6 + 0 + 1);
    q.target = 15;
    EXPECT_GE(ZiPaiEvaluateHand(q, &best), 15);
    EXPECT_LE(ZiPaiEvaluateHand(q, &best), full);
}

// A rules object that records how its evaluation searches.
class TracedRules : public ZiPaiRules {
public:
    TracedRules()
        : ZiPaiRules(-1, -1, 1, 3, 0, 0, 3, 80, 4, 32, 0, 21, 10, 21, nullptr, 30, INT_MAX, 2, 400, 0, 100, 30, 100,
                     0, 0, ZiPaiCardCallbacks())
    {
    }
    int DecomposeHand(int* counts, WinResult* best, int* bestScore, int pairUsed, int seat, int card,
                      WinResult* current, int flags, int target, int* depth) override
    {
        ++levels;
        deepest = std::max(deepest, *depth + 1);
        return ZiPaiRules::DecomposeHand(counts, best, bestScore, pairUsed, seat, card, current, flags, target, depth);
    }
    int CountHuXi(int seat, int card, WinResult* result, int situation) override
    {
        ++scored;
        return ZiPaiRules::CountHuXi(seat, card, result, situation);
    }
    void Hold(int seat, std::initializer_list<int> kinds)
    {
        std::fill(m_seatCounts[seat], m_seatCounts[seat] + kCountVectorSize, 0);
        for (int k : kinds) ++m_seatCounts[seat][k];
    }
    int levels = 0;
    int deepest = 0;
    int scored = 0;
};

int CardOfKind(int kind) { return kind > 10 ? 40 + kind - 11 : kind - 1; }

// 1-2-3, big 1-2-3, 2-7-10 and a small 10 to pair with the winning one: 12.
const std::initializer_list<int> kTwelveWithPair = {1, 2, 3, 11, 12, 13, 2, 7, 10, 10};

TEST(ZiPaiDecomposeHand, TheEvaluationSearchesLevelByLevelThroughIt)
{
    TracedRules rules;
    rules.Hold(0, kTwelveWithPair);
    rules.m_shownHuXi[0] = 6;
    WinResult result{};
    EXPECT_EQ(rules.IsWin(0, CardOfKind(10), &result, kZiPaiOnDiscard), kClaimHu);
    EXPECT_GE(rules.levels, 5);
    EXPECT_EQ(rules.deepest, 5);  // four melds laid below the top level
    EXPECT_GE(rules.scored, 1);
    EXPECT_EQ(rules.EvaluateWin(0, CardOfKind(10), &result, kZiPaiOnDiscard), 18);
}

TEST(ZiPaiDecomposeHand, AnswersByLevelTargetAndDepth)
{
    TracedRules rules;
    rules.Hold(0, kTwelveWithPair);
    rules.m_shownHuXi[0] = 6;
    struct Case {
        const char* name;
        int target;
        int startDepth;
        int result;
        int bestScore;
    } cases[] = {
        {"best score at the top", 100, 0, 18, 18},
        {"target reached", 15, 0, kZiPaiTargetReached, 18},
        {"beyond the depth bound", 100, kZiPaiDepthBound + 1, 0, 0},
    };
    for (const Case& c : cases) {
        int counts[kCountVectorSize];
        WinResult start{};
        ASSERT_TRUE(ZiPaiPrepareSplit(std::span<const int>(rules.m_seatCounts[0], kCountVectorSize), 10, counts, start));
        WinResult best{};
        int bestScore = 0;
        int depth = c.startDepth;
        EXPECT_EQ(rules.DecomposeHand(counts, &best, &bestScore, 0, 0, CardOfKind(10), &start, kZiPaiOnDiscard,
                                      c.target, &depth),
                  c.result)
            << c.name;
        EXPECT_EQ(bestScore, c.bestScore) << c.name;
        // The counts come back as they went in.
        EXPECT_EQ(counts[10], 3) << c.name;  // the two held and the card
        EXPECT_EQ(counts[2], 2) << c.name;
    }
}

TEST(ZiPaiDecomposeHand, CardsOutsideTheDeckAreRefusedNotTakenForNoCard)
{
    TracedRules rules;
    // A complete hand without a card: it would win as it stands.
    rules.Hold(0, {1, 2, 3, 11, 12, 13, 2, 7, 10, 5, 5});
    rules.m_shownHuXi[0] = 6;
    WinResult result{};
    EXPECT_EQ(rules.IsWin(0, -1, &result, kZiPaiSelfDrawn), kClaimHu);
    for (int card : {80, 1000, -2, INT_MIN}) {
        EXPECT_EQ(rules.IsWin(0, card, &result, kZiPaiSelfDrawn), 0) << card;
        EXPECT_EQ(rules.EvaluateWin(0, card, &result, kZiPaiSelfDrawn), 0) << card;
        EXPECT_EQ(rules.CountHuXi(0, card, &result, 0), 0) << card;
        EXPECT_EQ(rules.ClaimOptions(0, card, &result, 0x10030B), 0) << card;
    }
}

}  // namespace

