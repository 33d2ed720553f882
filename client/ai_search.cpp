#include "client/ai_search.h"

#include "rules/zipai_rules_evaluation.h"

namespace {

constexpr int kSmallKinds = 10;
constexpr int kHighest = kAiKinds - 1;

bool IsBig(int kind) { return kind > kSmallKinds; }
bool SameSize(int a, int b) { return IsBig(a) == IsBig(b); }

// The hu-xi of a three-card group as the rules count it (1-2-3 and 2-7-10 of
// one size; every other group none).
int GroupHuXi(int a, int b, int c) { return ZiPaiCombinationHuXi(a, b, c); }

int KeepScore(const AiKindCounts& loose, const AiKindCounts& seen, int huxi, int j)
{
    const bool winning = huxi >= kAiWinningHuXi;
    const bool big = IsBig(j);
    const int v = j % 10;
    int score = 0;
    if (loose[j] == 2) {  // a pair still waiting for its third card
        if (seen[j] == 2) score += winning ? 1000 : (big ? 1300 : 300);
        if (seen[j] == 3) score += winning ? 800 : (big ? 900 : 800);
    }
    const int neighbour = winning ? 500 : 200;
    if (v != 0 && loose[j + 1] > 0) score += neighbour;
    if (v != 1 && loose[j - 1] > 0) score += neighbour;
    // One value apart within one size: the card between would make a run.
    if (j + 2 <= kHighest && SameSize(j, j + 2) && loose[j + 2] > 0) score += 200;
    if (j - 2 >= 1 && SameSize(j, j - 2) && loose[j - 2] > 0) score += 200;
    if (v == 2 || v == 3 || v == 7 || v == 0) score += winning ? (big ? 300 : 200) : (big ? 1000 : 800);
    return score + j;
}

// The search's working set; the arrays are the caller's.
struct Search {
    AiKindCounts& counts;
    const AiKindCounts& seen;
    int& pairUsed;
    AiKindCounts& loose;
    AiBestSplit& best;

    void Leaf(int huxi, int looseCount)
    {
        if (!AiReplacesBest(huxi, looseCount, best))
            return;
        best.huxi = huxi;
        best.loose = looseCount;
        best.discardKind = AiDiscardKind(loose, seen, huxi);
    }

    void Take(int kind, int n) { counts[kind] -= n; }
    void Give(int kind, int n) { counts[kind] += n; }

    // Splits the cards still in counts: lowest is at or below the lowest
    // kind that has one, remaining their number.
    void Run(int lowest, int remaining, int huxi, int looseCount)
    {
        if (remaining == 0) {
            Leaf(huxi, looseCount);
            return;
        }
        int i = lowest;
        while (counts[i] <= 0) ++i;

        if (pairUsed == 0 && counts[i] >= 2) {
            Take(i, 2);
            pairUsed = 1;
            Run(i, remaining - 2, huxi, looseCount);
            pairUsed = 0;
            Give(i, 2);
        }
        const int v = i % 10;
        if (v != 9 && v != 0 && counts[i + 1] > 0 && counts[i + 2] > 0) {
            Take(i, 1), Take(i + 1, 1), Take(i + 2, 1);
            Run(i, remaining - 3, huxi + GroupHuXi(i, i + 1, i + 2), looseCount);
            Give(i, 1), Give(i + 1, 1), Give(i + 2, 1);
        }
        if (v == 2 && counts[i + 5] > 0 && counts[i + 8] > 0) {
            Take(i, 1), Take(i + 5, 1), Take(i + 8, 1);
            Run(i, remaining - 3, huxi + GroupHuXi(i, i + 5, i + 8), looseCount);
            Give(i, 1), Give(i + 5, 1), Give(i + 8, 1);
        }
        if (i + 10 <= kHighest && counts[i] >= 2 && counts[i + 10] > 0) {
            Take(i, 2), Take(i + 10, 1);
            Run(i, remaining - 3, huxi, looseCount);
            Give(i, 2), Give(i + 10, 1);
        }
        if (i + 10 <= kHighest && counts[i + 10] >= 2) {
            Take(i, 1), Take(i + 10, 2);
            Run(i, remaining - 3, huxi, looseCount);
            Give(i, 1), Give(i + 10, 2);
        }
        Take(i, 1);
        ++loose[i];
        Run(i, remaining - 1, huxi, looseCount + 1);
        --loose[i];
        Give(i, 1);
    }
};

}  // namespace

bool AiReplacesBest(int huxi, int loose, const AiBestSplit& best)
{
    if (best.huxi < kAiWinningHuXi)
        return huxi > best.huxi || (huxi == best.huxi && loose < best.loose);
    return huxi >= kAiWinningHuXi && loose < best.loose;
}

int AiDiscardKind(const AiKindCounts& loose, const AiKindCounts& seen, int huxi)
{
    int chosen = -1;
    int lowest = 0;
    for (int j = 1; j <= kHighest; ++j) {
        if (loose[j] <= 0)
            continue;
        const int score = KeepScore(loose, seen, huxi, j);
        if (chosen < 0 || score < lowest) {
            chosen = j;
            lowest = score;
        }
    }
    return chosen;
}

void AiSearch(AiKindCounts& counts, const AiKindCounts& seen, int huxi, int& pairUsed, AiKindCounts& loose,
              AiBestSplit& best)
{
    // Kinds outside 1..20 hold no cards of this deck, and a count below zero
    // none at all: the search only sees what it could place.
    AiKindCounts placed{};
    int remaining = 0;
    int looseCount = 0;
    for (int k = 1; k <= kHighest; ++k) {
        placed[k] = counts[k] > 0 ? counts[k] : 0;
        remaining += placed[k];
        looseCount += loose[k] > 0 ? loose[k] : 0;
    }
    Search search{placed, seen, pairUsed, loose, best};
    search.Run(1, remaining, huxi, looseCount);
}
