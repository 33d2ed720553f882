/*
 * Finds the best-scoring way to lay a hand out as melds. ZiPaiEvaluateHand has the counts checked
 * and the unbreakable threes and fours laid first, then hands what is left to the recursive split
 * search. That search calls back into ZiPaiScoreSplit for a split's score, which adds up the meld
 * values and applies the threshold. Counts, current split, best split and depth live in
 * ZiPaiEvaluateHand's locals and are shared by all levels through pointers, so nothing outlasts
 * the call.
 */
#include "rules/zipai_rules_evaluation.h"

#include <algorithm>

#include "rules/zipai_split_search.h"

namespace {

bool IsBig(int kind) { return kind > 10; }

int SmallOrBig(int kind, int small, int big) { return IsBig(kind) ? big : small; }

int CountOf(std::span<const int> counts, int kind)
{
    return kind >= 0 && static_cast<std::size_t>(kind) < counts.size() ? counts[static_cast<std::size_t>(kind)] : 0;
}

}  // namespace

// Sorting first makes the order of the arguments irrelevant. Kinds 17, 12, 20 sort to 12, 17, 20,
// which is base 10 plus 2, 7 and 10, so the result is 6. A mix of small and big kinds fails both
// range tests and gives 0.
int ZiPaiCombinationHuXi(int a, int b, int c)
{
    int k[3] = {a, b, c};
    std::sort(k, k + 3);
    const bool small = k[0] >= 1 && k[2] <= 10;
    const bool big = k[0] >= 11 && k[2] <= 20;
    if (!small && !big) return 0;
    const int base = big ? 10 : 0;
    const bool oneTwoThree = k[0] == base + 1 && k[1] == base + 2 && k[2] == base + 3;
    const bool twoSevenTen = k[0] == base + 2 && k[1] == base + 7 && k[2] == base + 10;
    if (!oneTwoThree && !twoSevenTen) return 0;
    return big ? 6 : 3;
}

int ZiPaiSearchMeldHuXi(int type, const int kinds[4])
{
    const int first = kinds[0];
    switch (type) {
    case kZiPaiCombination: return ZiPaiCombinationHuXi(kinds[0], kinds[1], kinds[2]);
    case kZiPaiPeng: return SmallOrBig(first, 1, 3);
    case kZiPaiOwnThree: return SmallOrBig(first, 3, 6);
    case kZiPaiOwnFour: return SmallOrBig(first, 9, 12);
    case kZiPaiFourFromThree: return SmallOrBig(first, 6, 9);
    default: return 0;
    }
}

int ZiPaiScoreSplit(const ZiPaiHandQuery& query, WinResult& split)
{
    const int k = query.cardKind;
    const int melds = std::clamp<int>(split.meldCount, 0, kWinResultMelds);
    // The query's counts leave out the winning card, so this asks whether three were held before
    // it came.
    if (k >= 0 && CountOf(query.counts, k) >= 3) {
        bool laid = false;
        for (int m = 0; m < melds; ++m) {
            const WinMeld& meld = split.melds[m];
            const bool threeOrFour = meld.type == kZiPaiPeng || meld.type == kZiPaiOwnThree ||
                                     meld.type == kZiPaiOwnFour || meld.type == kZiPaiFourFromThree;
            if (threeOrFour && meld.kinds[0] == k) laid = true;
        }
        if (!laid) return 0;
    }
    int total = query.shownHuXi;
    for (int m = 0; m < melds; ++m) {
        WinMeld& meld = split.melds[m];
        meld.extra[0] = ZiPaiSearchMeldHuXi(meld.type, meld.kinds);
        total += meld.extra[0];
    }
    // A split below the threshold scores 0, the same as no win: with 9 shown, a big 1-2-3 makes 15
    // and passes the normal rule, while a small one makes 12 and does not.
    const int threshold = query.tenHuXiRule ? 10 : 15;
    return total >= threshold ? total : 0;
}

bool ZiPaiPrepareSplit(std::span<const int> counts, int cardKind, int out[kCountVectorSize], WinResult& start)
{
    std::fill(out, out + kCountVectorSize, 0);
    // A damaged vector (negative counts, cards outside the 20 kinds) is no hand.
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const bool kind = i >= 1 && i <= 20;
        if (counts[i] < 0 || (!kind && counts[i] != 0)) return false;
        if (kind) out[i] = counts[i];
    }
    if (cardKind >= 0) {
        if (cardKind < 1 || cardKind > 20) return false;
        ++out[cardKind];
    }
    for (int i = 1; i <= 20; ++i) {
        // The winning card's kind stays in the counts, so the search itself decides how to lay it.
        // Other kinds are zeroed once laid, which keeps the search from breaking them.
        if (i == cardKind || (out[i] != 3 && out[i] != 4)) continue;
        if (start.meldCount >= kWinResultMelds) return false;
        const bool four = out[i] == 4;
        start.melds[start.meldCount++] = WinMeld{four ? kZiPaiOwnFour : kZiPaiOwnThree, {i, i, i, four ? i : -1}, {0, 0}};
        out[i] = 0;
    }
    return true;
}

int ZiPaiEvaluateHand(const ZiPaiHandQuery& query, WinResult* best)
{
    WinResult current{};
    WinResult found{};
    int counts[kCountVectorSize];
    int score = 0;
    if (ZiPaiPrepareSplit(query.counts, query.cardKind, counts, current)) {
        int depth = 0;
        struct Level {
            const ZiPaiHandQuery& query;
            int* counts;
            WinResult* best;
            int* bestScore;
            WinResult* current;
            int* depth;
            int operator()(bool pairUsed) const
            {
                // The functor passes itself as the next level, which is how the search recurses.
                return zipai_detail::SplitLevel(
                    counts, best, bestScore, pairUsed, current, query.target, query.evalFlags, depth,
                    [this](WinResult& split) { return ZiPaiScoreSplit(query, split); }, *this);
            }
        } level{query, counts, &found, &score, &current, &depth};
        level(false);
    }
    if (best) *best = score > 0 ? found : WinResult{};
    return score;
}
