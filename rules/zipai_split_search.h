// One level of the exhaustive Zi Pai split search, shared by the free
// evaluation and ZiPaiRules::DecomposeHand: the caller supplies how a complete
// split is scored and how the next level is run.
#pragma once
#include <algorithm>

#include "rules/zipai_rules_evaluation.h"

namespace zipai_detail {

// Ints 4-35 of a record: the counters a scoring leaves behind.
inline void ClearScoreCounters(WinResult& record)
{
    std::fill(std::begin(record.countersA), std::end(record.countersA), 0);
    std::fill(std::begin(record.countersB), std::end(record.countersB), 0);
}

constexpr int kFirstKind = 1;
constexpr int kLastKind = 20;

// score(WinResult&) scores a complete split; descend(pairUsed) runs the next
// level on the same counts, records and depth and returns its result.
// Returns kZiPaiTargetReached once some split reached the target, otherwise
// the best score at the top level (depth 1) and 0 below it.
template <class Score, class Descend>
int SplitLevel(int* counts, WinResult* best, int* bestScore, bool pairUsed, WinResult* current, int target,
               int flags, int* depth, Score&& score, Descend&& descend)
{
    if (*depth > kZiPaiDepthBound)
        return 0;
    const bool top = ++*depth == 1;
    const auto failed = [&] {
        if (top) {
            ClearScoreCounters(*best);
            return *bestScore;
        }
        --*depth;
        return 0;
    };
    int i = kFirstKind;
    while (i <= kLastKind && counts[i] == 0)
        ++i;
    if (i > kLastKind) {
        // Every card is placed: a complete split.
        const int s = score(*current);
        if (s > *bestScore) {
            *bestScore = s;
            *best = *current;
        }
        if (top) {
            ClearScoreCounters(*best);
            return *bestScore;
        }
        ClearScoreCounters(*current);
        if (s >= target)
            return target;
        --*depth;
        return 0;
    }
    // Room for one more meld is certain for a real hand (at most 21 cards in
    // threes after one pair); a damaged vector simply stops splitting here.
    if (current->meldCount < 0 || current->meldCount >= kWinResultMelds)
        return failed();
    const auto attempt = [&](int a, int b, int c, int d, int type, bool pairAfter) {
        const int kinds[4] = {a, b, c, d};
        for (int k : kinds)
            if (k >= 0)
                --counts[k];
        WinMeld& meld = current->melds[current->meldCount++];
        meld = WinMeld{type, {a, b, c, d}, {0, 0}};
        const int result = descend(pairAfter);
        --current->meldCount;
        for (int k : kinds)
            if (k >= 0)
                ++counts[k];
        return result != 0;
    };
    const int n = counts[i];
    const bool selfDrawn = (flags & kZiPaiSelfDrawn) != 0;
    if (n == 4 && attempt(i, i, i, i, selfDrawn ? kZiPaiOwnFour : kZiPaiFourFromThree, pairUsed))
        return kZiPaiTargetReached;
    if (n > 2 && attempt(i, i, i, -1, (selfDrawn || n > 3) ? kZiPaiOwnThree : kZiPaiPeng, pairUsed))
        return kZiPaiTargetReached;
    if (!pairUsed && n > 1 && attempt(i, i, -1, -1, kZiPaiPair, true))
        return kZiPaiTargetReached;
    const bool runStart = i + 2 <= kLastKind && i != 9 && i != 10 && i != 19 && i != 20;
    if (runStart && counts[i + 1] > 0 && counts[i + 2] > 0 &&
        attempt(i, i + 1, i + 2, -1, kZiPaiCombination, pairUsed))
        return kZiPaiTargetReached;
    if ((i == 2 || i == 12) && counts[i + 5] > 0 && counts[i + 8] > 0 &&
        attempt(i, i + 5, i + 8, -1, kZiPaiCombination, pairUsed))
        return kZiPaiTargetReached;
    if (i <= 10 && n > 1 && counts[i + 10] > 0 && attempt(i, i, i + 10, -1, kZiPaiCombination, pairUsed))
        return kZiPaiTargetReached;
    if (i <= 10 && counts[i + 10] > 1 && attempt(i, i + 10, i + 10, -1, kZiPaiCombination, pairUsed))
        return kZiPaiTargetReached;
    return failed();
}

}  // namespace zipai_detail
