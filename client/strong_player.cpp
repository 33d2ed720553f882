#include "client/strong_player.h"

#include <algorithm>

#include "rules/cards.h"
#include "rules/client_rules.h"
#include "rules/zipai_rules_evaluation.h"

namespace {

constexpr std::size_t kHandLimit = 32;  // what a seat lists of its hand

// The kind of a card of this deck, 0 for anything else.
int KindOf(int card)
{
    if (card < 0)
        return 0;
    const int kind = CardKindIndex(card, 0);
    return kind >= 1 && kind < kAiKinds ? kind : 0;
}

int MeldHuXi(int type, int kind)
{
    const int kinds[4] = {kind, kind, kind, kind};
    return ZiPaiSearchMeldHuXi(type, kinds);
}

// The own hand as the search sees it: threes and fours of a kind are laid
// aside with their hu-xi, so the player never breaks one up.
struct SearchHand {
    AiKindCounts counts{};
    int base = 0;
};

SearchHand PrepareHand(const StrongPlayerView& view)
{
    SearchHand hand;
    hand.counts = CountCardsByKind(view.hand.first(std::min(view.hand.size(), kHandLimit)));
    hand.base = view.shownHuXi;
    for (int k = 1; k < kAiKinds; ++k) {
        if (hand.counts[k] == 3) {
            hand.base += MeldHuXi(kZiPaiOwnThree, k);
            hand.counts[k] = 0;
        } else if (hand.counts[k] == 4) {
            hand.base += MeldHuXi(kZiPaiOwnFour, k);
            hand.counts[k] = 0;
        }
    }
    return hand;
}

AiBestSplit SearchFrom(AiKindCounts& counts, const AiKindCounts& seen, int huxi, AiBestSplit best)
{
    AiKindCounts loose{};
    int pairUsed = 1;  // the player splits into groups of three only
    AiSearch(counts, seen, huxi, pairUsed, loose, best);
    return best;
}

StrongChoice ChooseDiscard(const StrongPlayerView& view, SearchHand& hand)
{
    const AiBestSplit best = SearchFrom(hand.counts, view.seen, hand.base, AiBestSplit{0, 0, 0});
    if (best.discardKind >= 1) {
        for (int card : view.hand.first(std::min(view.hand.size(), kHandLimit)))
            if (KindOf(card) == best.discardKind)
                return {StrongAction::Discard, card};
    }
    return {StrongAction::DiscardFailed, -1};
}

// Peng when the hand without the pair, plus what the peng itself shows, is
// worth at least what the hand is worth keeping the pair.
bool PengPays(const StrongPlayerView& view, SearchHand& hand, int kind)
{
    int cards = 0;
    for (int n : hand.counts) cards += n;
    const AiBestSplit keeping = SearchFrom(hand.counts, view.seen, hand.base, AiBestSplit{hand.base, cards, 0});
    hand.counts[kind] = 0;
    const AiBestSplit pengd =
        SearchFrom(hand.counts, view.seen, hand.base, AiBestSplit{hand.base, keeping.loose, keeping.discardKind});
    return pengd.huxi + MeldHuXi(kZiPaiPeng, kind) >= keeping.huxi;
}

}  // namespace

AiKindCounts CountCardsByKind(std::span<const int> cards)
{
    ClientRules();  // the card kinds come from the rules object's callbacks
    AiKindCounts counts{};
    for (int card : cards) {
        const int kind = KindOf(card);
        if (kind != 0)
            ++counts[kind];
    }
    return counts;
}

StrongChoice ChooseStrongMove(const StrongPlayerView& view)
{
    SearchHand hand = PrepareHand(view);
    if (view.discardTurn)
        return ChooseDiscard(view, hand);

    const int open = KindOf(view.openCard);
    if (open == 0)
        return {};
    if (view.huClickable)
        return {StrongAction::Hu};
    if (view.pengClickable)
        return {PengPays(view, hand, open) ? StrongAction::Peng : StrongAction::Wait};
    if (view.chiClickable && hand.base > 11)
        return {StrongAction::Chi};
    if (view.passClickable)
        return {StrongAction::Pass};
    return {};
}
