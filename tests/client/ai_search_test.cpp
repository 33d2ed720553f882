// The hand search of the strong automatic player: what each group is worth,
// which split it keeps, which unplaced card it names, and that it leaves the
// caller's arrays as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "client/ai_search.h"

namespace {

AiKindCounts Kinds(std::initializer_list<int> kinds)
{
    AiKindCounts counts{};
    for (int k : kinds) ++counts[k];
    return counts;
}

AiKindCounts AllSeenOnce()
{
    AiKindCounts seen{};
    for (int k = 1; k < kAiKinds; ++k) seen[k] = 1;
    return seen;
}

struct SplitCase {
    const char* what;
    std::initializer_list<int> hand;
    int huxi;
    int loose;
    int discardKind;
};

// Searched from a best that any split with fewer loose cards replaces.
AiBestSplit SearchHand(std::initializer_list<int> hand, int pairUsed = 1)
{
    AiKindCounts counts = Kinds(hand);
    AiKindCounts loose{};
    AiBestSplit best{0, 99, 0};
    AiSearch(counts, AllSeenOnce(), 0, pairUsed, loose, best);
    return best;
}

TEST(AiSearch, GroupsAreWorthWhatTheRulesCount)
{
    const SplitCase cases[] = {
        {"small 1-2-3", {1, 2, 3}, 3, 0, -1},
        {"big 1-2-3", {11, 12, 13}, 6, 0, -1},
        {"small 2-7-10", {2, 7, 10}, 3, 0, -1},
        {"big 2-7-10", {12, 17, 20}, 6, 0, -1},
        {"plain run", {4, 5, 6}, 0, 0, -1},
        {"two small, one big", {5, 5, 15}, 0, 0, -1},
        {"one small, two big", {5, 15, 15}, 0, 0, -1},
        {"no run across the sizes", {9, 10, 11}, 0, 3, 11},
        {"no run past the big 10", {19, 20}, 0, 2, 19},
        {"two runs from pairs", {1, 1, 2, 2, 3, 3}, 6, 0, -1},
        {"both 2-7-10s", {2, 7, 10, 12, 17, 20}, 9, 0, -1},
        {"a run beats a plain one that leaves the same", {1, 2, 3, 4}, 3, 1, 4},
        {"no pair while the pair is used", {5, 5}, 0, 2, 5},
    };
    for (const SplitCase& c : cases) {
        const AiBestSplit best = SearchHand(c.hand);
        EXPECT_EQ(best.huxi, c.huxi) << c.what;
        EXPECT_EQ(best.loose, c.loose) << c.what;
        EXPECT_EQ(best.discardKind, c.discardKind) << c.what;
    }
}

TEST(AiSearch, TakesOnePairWhenTheSplitHasNone)
{
    const AiBestSplit pair = SearchHand({5, 5, 8, 8}, 0);
    EXPECT_EQ(pair.loose, 2);  // one pair only: the other stays unplaced
    EXPECT_EQ(pair.discardKind, 8);
}

TEST(AiSearch, LeavesTheCallersArraysAsTheyWere)
{
    const std::initializer_list<int> hands[] = {
        {},
        {1, 2, 3, 2, 7, 10, 5, 5, 15, 15, 9},
        {1, 1, 2, 2, 3, 3, 11, 11, 12, 12, 13, 13, 17, 20},
        {10, 10, 20, 20, 19, 9},
    };
    for (int pairUsed : {0, 1}) {
        for (const auto& hand : hands) {
            AiKindCounts counts = Kinds(hand);
            AiKindCounts loose = Kinds({4, 4, 16});
            const AiKindCounts countsBefore = counts;
            const AiKindCounts looseBefore = loose;
            int pair = pairUsed;
            AiBestSplit best{};
            AiSearch(counts, AllSeenOnce(), 2, pair, loose, best);
            EXPECT_EQ(counts, countsBefore);
            EXPECT_EQ(loose, looseBefore);
            EXPECT_EQ(pair, pairUsed);
            EXPECT_GE(best.loose, 3) << "cards the caller left unplaced stay unplaced";
        }
    }
}

TEST(AiSearch, CountsOnlyCardsOfTheDeck)
{
    AiKindCounts counts = Kinds({1, 2, 3});
    counts[0] = 5;    // kind 0 holds no card
    counts[7] = -2;   // nor does a count below zero
    AiKindCounts loose{};
    int pairUsed = 1;
    AiBestSplit best{0, 99, 0};
    AiSearch(counts, AllSeenOnce(), 0, pairUsed, loose, best);
    EXPECT_EQ(best.huxi, 3);
    EXPECT_EQ(best.loose, 0);
}

TEST(AiSearch, ReplacesTheBestByHuXiThenByFewerLooseCards)
{
    struct Case {
        int huxi, loose, bestHuxi, bestLoose;
        bool replaces;
    } const cases[] = {
        // Below a winning hand: more hu-xi, or as much with fewer loose cards.
        {1, 9, 0, 5, true},
        {0, 4, 0, 5, true},
        {0, 5, 0, 5, false},
        {3, 1, 4, 0, false},
        {15, 9, 14, 2, true},
        {14, 1, 14, 2, true},
        // Once a split wins, only a winning one with fewer loose cards.
        {20, 3, 15, 3, false},
        {20, 4, 15, 3, false},
        {15, 2, 18, 3, true},
        {14, 0, 15, 3, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AiReplacesBest(c.huxi, c.loose, AiBestSplit{c.bestHuxi, c.bestLoose, 0}), c.replaces)
            << c.huxi << " hu-xi, " << c.loose << " loose against " << c.bestHuxi << ", " << c.bestLoose;
}

TEST(AiSearch, DiscardsTheLooseCardWorthLeastToKeep)
{
    // Each loose card is known to be in the own hand; dead kinds have all
    // four seen, thrice kinds one still to come.
    struct Case {
        const char* what;
        std::initializer_list<int> loose;
        int huxi;
        std::initializer_list<int> dead;
        std::initializer_list<int> thrice;
        int discardKind;
    } const cases[] = {
        {"nothing loose", {}, 0, {}, {}, -1},
        {"a 10 is worth keeping over a 5", {5, 10}, 0, {}, {}, 5},
        {"also in a winning split", {5, 10}, 15, {}, {}, 5},
        {"neighbours keep each other", {4, 5, 9}, 0, {}, {}, 9},
        {"a gap of one keeps both", {4, 6, 9}, 0, {}, {}, 9},
        {"a pair with two cards to come over a dead pair", {4, 4, 8, 8}, 0, {4}, {}, 4},
        {"a big pair with one to come over a 10", {10, 15, 15}, 0, {}, {15}, 10},
        // Winning, neighbours weigh more and valuable values less.
        {"a 2 before neighbours while short", {2, 5, 6}, 0, {}, {}, 5},
        {"neighbours before a 2 once winning", {2, 5, 6}, 15, {}, {}, 2},
        // Sizes apart are no neighbours, a gap of one included.
        {"small 10 and big 2", {10, 12, 15, 15}, 0, {}, {15}, 10},
        {"small 9 and big 1", {9, 11, 10}, 0, {}, {}, 11},
    };
    for (const Case& c : cases) {
        const AiKindCounts loose = Kinds(c.loose);
        AiKindCounts seen = AllSeenOnce();
        for (int k = 1; k < kAiKinds; ++k) seen[k] = std::max(seen[k], loose[k]);
        for (int k : c.dead) seen[k] = 4;
        for (int k : c.thrice) seen[k] = 3;
        EXPECT_EQ(AiDiscardKind(loose, seen, c.huxi), c.discardKind) << c.what;
    }
}

}  // namespace
