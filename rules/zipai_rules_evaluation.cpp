#include "rules/zipai_rules_evaluation.h"

#include <algorithm>

namespace {

constexpr int kMinKind = 1;
constexpr int kMaxKind = 20;
constexpr int kCountSlots = 64;

bool IsBig(int kind) { return kind > 10; }

int SmallOrBig(int kind, int small, int big) { return IsBig(kind) ? big : small; }

class SplitSearch {
public:
    SplitSearch(const ZiPaiHandQuery& query, const int* counts, ZiPaiDecomposition* best)
        : m_query(query), m_best(best)
    {
        std::copy(counts, counts + kZiPaiKindSlots, m_counts);
        for (int k = 0; k < kZiPaiKindSlots; ++k) m_left += m_counts[k];
    }

    void Seed(const ZiPaiMeld& meld) { m_current.melds[m_current.meldCount++] = meld; }

    // True when a split reached the target score (the search stops there).
    bool Run(bool pairUsed)
    {
        if (m_depth > kZiPaiDepthBound) return false;
        ++m_depth;
        if (m_left == 0) {
            ZiPaiDecomposition scored = m_current;
            const int score = ZiPaiScoreDecomposition(m_query, scored);
            if (score > m_bestScore) {
                m_bestScore = score;
                if (m_best) *m_best = scored;
            }
            --m_depth;
            return score >= m_query.target;
        }
        // Room for one more meld is guaranteed: at most 21 cards in 3-card melds
        // after one pair; a damaged count vector simply stops splitting here.
        if (m_current.meldCount >= kZiPaiMaxMelds) {
            --m_depth;
            return false;
        }
        int i = kMinKind;
        while (i <= kMaxKind && m_counts[i] == 0) ++i;
        if (i > kMaxKind) {
            --m_depth;
            return false;
        }
        const int n = m_counts[i];
        const bool selfDrawn = (m_query.evalFlags & kZiPaiSelfDrawn) != 0;
        if (n == 4 && Try({i, i, i, i}, 4, selfDrawn ? kZiPaiOwnFour : kZiPaiFourFromThree, pairUsed)) return true;
        if (n > 2 && Try({i, i, i, -1}, 3, (selfDrawn || n > 3) ? kZiPaiOwnThree : kZiPaiPeng, pairUsed)) return true;
        if (!pairUsed && n > 1 && Try({i, i, -1, -1}, 2, kZiPaiPair, true)) return true;
        const bool runStart = i + 2 <= kMaxKind && i != 9 && i != 10 && i != 19 && i != 20;
        if (runStart && m_counts[i + 1] > 0 && m_counts[i + 2] > 0 &&
            Try({i, i + 1, i + 2, -1}, 3, kZiPaiCombination, pairUsed))
            return true;
        if ((i == 2 || i == 12) && m_counts[i + 5] > 0 && m_counts[i + 8] > 0 &&
            Try({i, i + 5, i + 8, -1}, 3, kZiPaiCombination, pairUsed))
            return true;
        if (i <= 10 && n > 1 && m_counts[i + 10] > 0 && Try({i, i, i + 10, -1}, 3, kZiPaiCombination, pairUsed))
            return true;
        if (i <= 10 && m_counts[i + 10] > 1 && Try({i, i + 10, i + 10, -1}, 3, kZiPaiCombination, pairUsed))
            return true;
        --m_depth;
        return false;
    }

    int BestScore() const { return m_bestScore; }

private:
    struct Kinds {
        int k[4];
    };

    bool Try(Kinds kinds, int size, int type, bool pairUsed)
    {
        for (int j = 0; j < size; ++j) --m_counts[kinds.k[j]];
        m_left -= size;
        ZiPaiMeld& meld = m_current.melds[m_current.meldCount++];
        meld.type = type;
        std::copy(kinds.k, kinds.k + 4, meld.kinds);
        meld.huXi = 0;
        const bool done = Run(pairUsed);
        --m_current.meldCount;
        m_left += size;
        for (int j = 0; j < size; ++j) ++m_counts[kinds.k[j]];
        return done;
    }

    const ZiPaiHandQuery& m_query;
    ZiPaiDecomposition* m_best;
    int m_counts[kZiPaiKindSlots]{};
    int m_left = 0;
    int m_depth = 0;
    int m_bestScore = 0;
    ZiPaiDecomposition m_current;
};

}  // namespace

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

int ZiPaiScoreDecomposition(const ZiPaiHandQuery& query, ZiPaiDecomposition& split)
{
    const int k = query.cardKind;
    if (k >= 0 && k < kZiPaiKindSlots && query.counts && query.counts[k] >= 3) {
        bool laid = false;
        for (int m = 0; m < split.meldCount; ++m) {
            const ZiPaiMeld& meld = split.melds[m];
            const bool threeOrFour = meld.type == kZiPaiPeng || meld.type == kZiPaiOwnThree ||
                                     meld.type == kZiPaiOwnFour || meld.type == kZiPaiFourFromThree;
            if (threeOrFour && meld.kinds[0] == k) laid = true;
        }
        if (!laid) return 0;
    }
    int total = query.shownHuXi;
    for (int m = 0; m < split.meldCount; ++m) {
        ZiPaiMeld& meld = split.melds[m];
        meld.huXi = ZiPaiSearchMeldHuXi(meld.type, meld.kinds);
        total += meld.huXi;
    }
    const int threshold = query.tenHuXiRule ? 10 : 15;
    return total >= threshold ? total : 0;
}

int ZiPaiEvaluateHand(const ZiPaiHandQuery& query, ZiPaiDecomposition* best)
{
    if (best) *best = ZiPaiDecomposition{};
    if (!query.counts) return 0;
    int counts[kCountSlots];
    std::copy(query.counts, query.counts + kCountSlots, counts);
    const int k = query.cardKind;
    if (k >= 0) {
        if (k >= kCountSlots) return 0;
        ++counts[k];
    }
    // A damaged vector (negative counts, cards outside the 20 kinds) is no hand.
    for (int i = 0; i < kCountSlots; ++i) {
        if (counts[i] < 0) return 0;
        if ((i < kMinKind || i > kMaxKind) && counts[i] != 0) return 0;
    }
    ZiPaiMeld held[kZiPaiKindSlots];
    int heldCount = 0;
    for (int i = kMinKind; i <= kMaxKind; ++i) {
        if (i == k) continue;
        if (counts[i] == 3) {
            held[heldCount++] = ZiPaiMeld{kZiPaiOwnThree, {i, i, i, -1}, 0};
            counts[i] = 0;
        } else if (counts[i] == 4) {
            held[heldCount++] = ZiPaiMeld{kZiPaiOwnFour, {i, i, i, i}, 0};
            counts[i] = 0;
        }
    }
    if (heldCount > kZiPaiMaxMelds) return 0;
    SplitSearch search(query, counts, best);
    for (int m = 0; m < heldCount; ++m) search.Seed(held[m]);
    search.Run(false);
    return search.BestScore();
}
