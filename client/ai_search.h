// The strong automatic player's search: every way to split the cards left in
// the own hand into scoring groups, tried exhaustively over a count of cards
// per kind. It keeps the split with the most hu-xi (once a split reaches the
// hu-xi of a winning hand, the one that leaves the fewest cards unplaced) and
// names the unplaced card worth least to keep. Plain data, no allocation: it
// runs on the user-interface thread inside one timer tick.
#pragma once
#include <array>
#include <cstdint>

// Per card kind: index 0 holds no cards, 1..10 the small cards, 11..20 the big.
constexpr int kAiKinds = 21;
using AiKindCounts = std::array<std::int32_t, kAiKinds>;

// The hu-xi a winning hand needs.
constexpr int kAiWinningHuXi = 15;

// What the search keeps across the whole tree.
struct AiBestSplit {
    int huxi = 0;
    int loose = 0;         // cards the kept split leaves unplaced
    int discardKind = 0;   // the unplaced kind to discard, -1 when none
};

// One search over counts. seen: per kind, the cards whose identity this
// client knows. huxi: what the split is worth so far; pairUsed: whether it
// has taken its one pair; loose: the cards it left unplaced so far. best is
// updated in place; counts, loose and pairUsed are as before on return.
void AiSearch(AiKindCounts& counts, const AiKindCounts& seen, int huxi, int& pairUsed, AiKindCounts& loose,
              AiBestSplit& best);

// Whether a complete split with this hu-xi and number of unplaced cards
// replaces the best one kept so far.
bool AiReplacesBest(int huxi, int loose, const AiBestSplit& best);

// The unplaced kind worth least to keep (the first on equal scores), -1 when
// the split leaves no card unplaced. huxi is the split's.
int AiDiscardKind(const AiKindCounts& loose, const AiKindCounts& seen, int huxi);
