/*
 * Builds the claims a seat can make on the open card and picks a card to discard, reading the
 * rules object's deck, kind counts and shown melds. Fours, pengs and chis all start from the
 * record of ClaimOnOffer and fill in the cards they use. A chi is searched by backtracking, and a
 * complete one must pass both ValidateChi and LeavesCardToDiscard. Callers' outputs are written
 * only on success. Kinds held three times or more are never broken up for a chi or a discard.
 */
#include "tools/game_server/game_claims.h"

#include <algorithm>
#include <cstdlib>

#include "rules/chi_functions.h"
#include "tools/game_server/game_ids.h"

namespace gameserver {

namespace {

constexpr int kFourBits = kZiPaiClaimFourFromThree | kZiPaiClaimFourFromPeng | kZiPaiClaimFourFromOwnThree;

// The seat's shown three of the card's kind of the type (a peng or an own three).
const MeldRecord* ShownThree(ZiPaiRules& rules, int seat, int card, int type)
{
    // The result points into the rules object's meld list, so it holds only until that list
    // changes; FourClaim copies the cards at once.
    const int kind = rules.KindOf(card);
    for (const MeldRecord& meld : rules.m_meldLists[kListPeng][seat])
        if (meld.type == type && rules.KindOf(meld.cards[0]) == kind)
            return &meld;
    return nullptr;
}

// Whether two kinds can lie in one combination: the same value in both
// shapes, a run within one shape, or 2, 7 and 10 of one shape.
bool Related(int a, int b)
{
    // Kinds 1 to 10 are one shape and 11 to 20 the other: kind 17 is shape 1, value 7. It is
    // related to 7 by value, to 15 by distance and to 12 by the 2, 7, 10 rule.
    const int shapeA = (a - 1) / 10;
    const int shapeB = (b - 1) / 10;
    const int valueA = (a - 1) % 10 + 1;
    const int valueB = (b - 1) % 10 + 1;
    if (valueA == valueB)
        return true;
    if (shapeA != shapeB)
        return false;
    const auto twoSevenTen = [](int v) { return v == 2 || v == 7 || v == 10; };
    // Only a quick filter on two kinds. For a 5, both 3 and 7 pass although the three make no run;
    // CanFormChi judges the whole combination.
    return std::abs(valueA - valueB) <= 2 || (twoSevenTen(valueA) && twoSevenTen(valueB));
}

// Looks for the chi combinations of the open card: a pair of loose hand
// cards for the open card, then one for every loose copy of its kind left.
class ChiSearch {
public:
    ChiSearch(ZiPaiRules& rules, int seat) : rules_(rules), seat_(seat), claim_(ClaimOnOffer(rules, seat))
    {
        const int* counts = rules.m_seatCounts[seat];
        for (int id : HandCards(rules, seat))
            if (counts[rules.KindOf(id)] <= 2)
                loose_.push_back(id);
        used_.assign(loose_.size(), false);
    }

    bool Find(ZiPaiClaimRecord* out)
    {
        if (claim_.card < 0)
            return false;
        const bool found = Combine(claim_.card, -1);
        if (found)
            *out = claim_;
        return found;
    }

private:
    // Places a combination for card (the open card at level -1, else a copy
    // taking further place `level`), then goes on with the copies left.
    bool Combine(int card, int level)
    {
        const int kind = rules_.KindOf(card);
        for (std::size_t i = 0; i < loose_.size(); ++i) {
            if (used_[i] || !Related(kind, rules_.KindOf(loose_[i])))
                continue;
            for (std::size_t j = i + 1; j < loose_.size(); ++j) {
                // The budget is charged last, only for pairs that passed the other tests. Once it
                // is used up no further pair is tried and the search ends without a claim.
                if (used_[j] || !Related(kind, rules_.KindOf(loose_[j])) || --budget_ < 0)
                    continue;
                const int pair[2] = {loose_[i], loose_[j]};
                if (!CanFormChi(card, pair, 2))
                    continue;
                used_[i] = used_[j] = true;
                // The open card's pair goes into listed. For a further copy, Next has already put
                // the copy itself in slot 0, so its pair fills slots 1 and 2.
                if (level < 0) {
                    claim_.listed[0] = pair[0];
                    claim_.listed[1] = pair[1];
                } else {
                    claim_.further[level][1] = pair[0];
                    claim_.further[level][2] = pair[1];
                }
                if (Next(level + 1))
                    return true;
                // Frees the pair for the next attempt. The card slots need no clearing, since a
                // later pair overwrites them.
                used_[i] = used_[j] = false;
            }
        }
        return false;
    }

    bool Next(int level)
    {
        // Every unused loose copy of the open card's kind must get a combination of its own. A
        // copy already used in a pair, as in 5, 5, 15, counts as placed.
        const int kind = rules_.KindOf(claim_.card);
        for (std::size_t k = 0; k < loose_.size(); ++k) {
            if (used_[k] || rules_.KindOf(loose_[k]) != kind)
                continue;
            if (level >= 2)
                return false;  // a copy no combination can take
            used_[k] = true;
            claim_.further[level][0] = loose_[k];
            claim_.furtherCount = level + 1;
            if (Combine(loose_[k], level))
                return true;
            used_[k] = false;
            // Takes the count back along with the mark, so that a failed branch leaves no
            // combination behind. Other copies of the kind are not tried in its place: they are
            // interchangeable, and each would have to be placed anyway.
            claim_.furtherCount = level;
            return false;
        }
        // Reached when no loose copy is left. A refusal here sends Combine on to its next pair.
        return rules_.ValidateChi(&claim_) && LeavesCardToDiscard(rules_, seat_, claim_);
    }

    ZiPaiRules& rules_;
    int seat_;
    ZiPaiClaimRecord claim_;
    std::vector<int> loose_;
    std::vector<bool> used_;
    int budget_ = 20000;  // pairs tried: a hand of 21 cards never needs more
};

}  // namespace

ZiPaiClaimRecord ClaimOnOffer(ZiPaiRules& rules, int seat)
{
    ZiPaiClaimRecord claim{};
    claim.claimant = seat;
    claim.source = rules.m_offerSeat;
    claim.card = rules.m_offerCard;
    std::fill(std::begin(claim.listed), std::end(claim.listed), -1);
    for (auto& further : claim.further)
        std::fill(std::begin(further), std::end(further), -1);
    // This slot carries the move of a four made on a meld, so it starts at 0 and not at -1.
    claim.further[0][0] = 0;
    claim.furtherCount = 0;
    return claim;
}

std::vector<int> HandCards(ZiPaiRules& rules, int seat)
{
    std::vector<int> ids;
    for (const CardRecord& r : rules.m_deck)
        if (r.holder == seat && r.state == kCardInHand)
            ids.push_back(r.id);
    return ids;
}

bool FourClaim(ZiPaiRules& rules, int seat, int options, ZiPaiClaimRecord* claim, std::uint32_t* requestId)
{
    ZiPaiClaimRecord c = ClaimOnOffer(rules, seat);
    if (c.card < 0 || (options & kFourBits) == 0)
        return false;
    // When several bits are offered, three cards in hand come first, then a peng, then an own
    // three.
    if (options & kZiPaiClaimFourFromThree) {
        int three[4];
        if (rules.OtherHandCardsOfKind(three, c.card, seat) != 3)
            return false;
        std::copy(three, three + 3, c.listed);
        *requestId = kReqFourFromHand;
    } else {
        const int move = (options & kZiPaiClaimFourFromPeng) ? kZiPaiClaimFourFromPeng : kZiPaiClaimFourFromOwnThree;
        const MeldRecord* meld = ShownThree(rules, seat, c.card, move == kZiPaiClaimFourFromPeng ? kZiPaiPeng : kZiPaiOwnThree);
        if (!meld)
            return false;
        std::copy(meld->cards, meld->cards + 3, c.listed);
        c.further[0][0] = move;
        *requestId = kReqFourOnMeld;
    }
    *claim = c;
    return true;
}

bool PengClaim(ZiPaiRules& rules, int seat, ZiPaiClaimRecord* claim)
{
    ZiPaiClaimRecord c = ClaimOnOffer(rules, seat);
    int two[4];
    // Exactly two: a seat holding three of the kind gets no peng here.
    if (c.card < 0 || rules.OtherHandCardsOfKind(two, c.card, seat) != 2)
        return false;
    c.listed[0] = two[0];
    c.listed[1] = two[1];
    *claim = c;
    return true;
}

bool ChiClaim(ZiPaiRules& rules, int seat, ZiPaiClaimRecord* claim)
{
    return ChiSearch(rules, seat).Find(claim);
}

bool LeavesCardToDiscard(ZiPaiRules& rules, int seat, const ZiPaiClaimRecord& chi)
{
    // Works on a copy, so the rules object's counts stay as they are. The open card is not taken
    // off, as it does not come from the hand.
    int counts[kCountVectorSize];
    std::copy(rules.m_seatCounts[seat], rules.m_seatCounts[seat] + kCountVectorSize, counts);
    const auto take = [&](int id) {
        const int kind = id >= 0 ? rules.KindOf(id) : -1;
        if (kind >= 0 && kind < kCountVectorSize && counts[kind] > 0)
            --counts[kind];
    };
    take(chi.listed[0]);
    take(chi.listed[1]);
    for (int j = 0; j < std::clamp(chi.furtherCount, 0, 2); ++j)
        for (int id : chi.further[j])
            take(id);
    // Holding one 4, one 6 and three 9s, a chi on an open 5 takes the 4 and the 6. Only the three
    // 9s remain, so the answer is false.
    for (int kind = 1; kind < kZiPaiKindSlots; ++kind)
        if (counts[kind] == 1 || counts[kind] == 2)
            return true;
    return false;
}

int ChooseDiscard(ZiPaiRules& rules, int seat)
{
    const std::vector<int> hand = HandCards(rules, seat);
    const int* counts = rules.m_seatCounts[seat];
    std::vector<int> loose;
    for (int id : hand)
        if (counts[rules.KindOf(id)] <= 2)
            loose.push_back(id);
    // 0: a single card no combination of the hand takes; 1: a single card;
    // 2: a card of a pair. The latest card of the best class goes.
    int best = -1;
    // One above the worst class, so the first loose card is always accepted; without loose cards
    // best stays -1.
    int bestClass = 3;
    for (int id : loose) {
        int cls = 2;
        if (counts[rules.KindOf(id)] == 1) {
            std::vector<int> others;
            for (int other : loose)
                if (other != id)
                    others.push_back(other);
            // With single cards 1, 2, 3 and 9 of one shape, the first three make a run and get
            // class 1; the 9 gets class 0 and goes.
            cls = CanFormChi(id, others.data(), static_cast<int>(others.size())) ? 1 : 0;
        }
        // Equal classes replace the earlier choice, which is what makes the latest card in wall
        // order win.
        if (cls <= bestClass) {
            bestClass = cls;
            best = id;
        }
    }
    return best;
}

}  // namespace gameserver
