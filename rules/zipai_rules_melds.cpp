// The executions of Zi Pai claims: peng, chi with further combinations, the
// four kinds of four and the laying aside of a card.
#include <algorithm>

#include "platform/base/clock.h"
#include "rules/zipai_rules.h"

namespace {

void ClearPending(int* pending)
{
    std::fill(pending, pending + kMeldSeats, 0);
}

}  // namespace

// Runs the base table's closing step and reports 1. The claims below call it before they change
// any card.
int ZiPaiRules::CloseRobbingWindow()
{
    MeldTable::CloseRobbingWindow();
    return 1;
}

// The claimed card and the claimant's two listed cards become one three on
// the claimant's table (a peng or the first combination of a chi).
void ZiPaiRules::TakeClaimedIntoThree(const ClaimRecord& r, int handState, int claimedState, int type, int list)
{
    // The chain count goes back to 0 for a peng or chi, as it does for a four made from hand
    // cards; fours that complete a shown three raise it instead.
    const int seat = r.claimant;
    m_fourChain = 0;
    CloseRobbingWindow();
    ClearClaimOptions();
    // A negative entry in the listed cards means no card, so it gets no state.
    for (int i = 0; i < 2; ++i)
        if (r.listed[i] >= 0) SetCardState(r.listed[i], handState);
    SetCardState(r.card, claimedState);
    MeldRecord meld;
    meld.cards[0] = r.listed[0];
    meld.cards[1] = r.listed[1];
    meld.cards[2] = r.card;
    meld.fromSeat = r.source;
    meld.type = type;
    AddMeld(seat, meld);
    m_meldLists[list][seat].push_back(meld);
    // The source may be something other than a seat, and then there is no discard pile to take the
    // card from.
    if (MeldSeat(r.source)) RemoveFromDiscards(r.source, r.card);
    for (int i = 0; i < 2; ++i) TakeCard(seat, r.listed[i]);
    SetHolder(r.card, seat);
}

// Moves the three cards first, then gives the claimant the turn, and clears the pending claims
// last, after the follow-up hook has run. A null record or an invalid claimant changes nothing;
// the result is 0 either way.
int ZiPaiRules::ExecutePeng(const ClaimRecord* r)
{
    if (!r || !ZiPaiSeat(r->claimant)) return 0;
    const int seat = r->claimant;
    TakeClaimedIntoThree(*r, kCardPengHand, kCardPengClaimed, kZiPaiPeng, kListPeng);
    EnterPengPhase(seat);
    GiveTurnAfterPeng(seat);
    // Counts, per pair of seats, how often the first fed the second a peng.
    if (MeldSeat(r->source)) ++m_pengFed[r->source][seat];
    AfterPeng(r);
    ClearPending(m_pendingPriority);
    ClearClaimOptions();
    return 0;
}

// The claimed card goes into the first combination through the shared helper. Up to two further
// combinations follow, and the turn is handed over after the last of them is on the table.
int ZiPaiRules::ExecuteChiCombos(const ZiPaiClaimRecord* r)
{
    if (!r || !ZiPaiSeat(r->claimant)) return 0;
    const int seat = r->claimant;
    TakeClaimedIntoThree(ToClaimRecord(*r), kCardChiHand, kCardChiClaimed, kZiPaiCombination, kListChi);
    // The clamp keeps a bad count from reading past the two further combinations handled here.
    for (int j = 0; j < std::clamp<int>(r->furtherCount, 0, 2); ++j) {
        MeldRecord more;
        for (int i = 0; i < 3; ++i) {
            more.cards[i] = r->further[j][i];
            if (more.cards[i] >= 0) SetCardState(more.cards[i], kCardChiHand);
        }
        // Further combinations name the claimant itself as their source, unlike the first one,
        // which names the claim's source.
        more.fromSeat = seat;
        more.type = kZiPaiCombination;
        AddMeld(seat, more);
        m_meldLists[kListChi][seat].push_back(more);
        for (int i = 0; i < 3; ++i) TakeCard(seat, more.cards[i]);
    }
    EnterChiPhase(seat);
    GiveTurnAfterChi(seat);
    ClearPending(m_pendingPriority);
    ClearClaimOptions();
    return 0;
}

// The other three cards of the kind in the seat's hand go into a four.
void ZiPaiRules::MarkHandThreeForFour(int* three, int card, int seat)
{
    OtherHandCardsOfKind(three, card, seat);
    for (int i = 0; i < 3; ++i)
        if (three[i] >= 0) SetCardState(three[i], kCardFourOwn);
}

// A shown three's cards go into a four, each keeping whether it was claimed.
void ZiPaiRules::MarkShownThreeForFour(const int* cards)
{
    for (int i = 0; i < 3; ++i) {
        // The state is read once, before either change, so both tests see the old value. A peng of
        // two hand cards and one claimed card becomes two own cards and one claimed card; a card
        // in another state is left as it is.
        const int state = CardState(cards[i]);
        if (state == kCardPengHand) SetCardState(cards[i], kCardFourOwn);
        if (state == kCardPengClaimed) SetCardState(cards[i], kCardFourClaimed);
    }
}

// After a four: the maker discards next while it has fewer than two fours and
// a loose card; otherwise the turn goes on without a discard.
void ZiPaiRules::AfterFourTurn(int seat)
{
    if (CountFours(seat) < 2 && HasLooseCard(seat)) {
        EnterPengPhase(seat);
        GiveTurnAfterPeng(seat);
        return;
    }
    m_lastFourMove |= kMoveNoDiscard;
    // No discard is due from this seat, so its own-turn bit gives way to claim waiting before the
    // next chair gets the turn.
    ClearStatusBits(kStatusOwnTurn);
    SetStatusBits(kStatusClaimWait);
    GiveTurnAfterPeng(NextChair(seat));
}

int ZiPaiRules::ExecuteFourFromThree(const ClaimRecord* r)
{
    if (!r || !ZiPaiSeat(r->claimant)) return 0;
    const int seat = r->claimant;
    m_fourChain = 0;
    CloseRobbingWindow();
    int three[4];
    MarkHandThreeForFour(three, r->card, seat);
    // The holder must be read before SetHolder below makes the claimant the holder; the meld
    // records this earlier holder as its source.
    const int from = HolderOf(r->card);
    SetCardState(r->card, kCardFourClaimed);
    MeldRecord meld;
    std::copy(three, three + 3, meld.cards);
    meld.cards[3] = r->card;
    meld.fromSeat = from;
    meld.type = kZiPaiFourFromThree;
    AddMeld(seat, meld);
    m_meldLists[kListFourFromThree][seat].push_back(meld);
    std::copy(meld.cards, meld.cards + 4, m_lastMeldCards);
    for (int i = 0; i < 3; ++i) TakeCard(seat, three[i]);
    SetHolder(r->card, seat);
    if (MeldSeat(r->source)) RemoveFromDiscards(r->source, r->card);
    TouchStatus();
    m_lastFourMove = 0;
    AfterFourTurn(seat);
    AfterFourFromThree(r);
    ClearPending(m_pendingPriority);
    ClearClaimOptions();
    return 0;
}

// Completes a three that already lies on the table, so no cards leave the hand. The four is added
// first and the old three removed after it, since its cards now belong to the four.
int ZiPaiRules::ExecuteFourFromShown(const ClaimRecord* r)
{
    if (!r || !ZiPaiSeat(r->claimant)) return 0;
    const int seat = r->claimant;
    ++m_fourChain;
    CloseRobbingWindow();
    MarkShownThreeForFour(r->listed);
    SetCardState(r->card, kCardFourOwn);
    MeldRecord meld;
    std::copy(r->listed, r->listed + 3, meld.cards);
    meld.cards[3] = r->card;
    meld.fromSeat = r->source;
    // Only the own-three claim gives the own-three type; any other kind of four is recorded as a
    // completed peng. The type decides the hu-xi difference the four adds.
    meld.type = r->fourKind == kZiPaiClaimFourFromOwnThree ? kZiPaiOwnThreeFour : kZiPaiPengFour;
    AddMeld(seat, meld);
    m_meldLists[kListFourFromThree][seat].push_back(meld);
    if (MeldSeat(r->source)) RemoveFromDiscards(r->source, r->card);
    SetHolder(r->card, seat);
    RemoveShownThree(seat, r->listed, 3);
    TouchStatus();
    m_lastFourMove = r->fourKind;
    AfterFourTurn(seat);
    ClearPending(m_pendingPriority);
    ClearClaimOptions();
    return 0;
}

// All four cards come from the seat itself, so the meld names that seat as its source and no
// discard pile is touched.
int ZiPaiRules::ExecuteFourFromHand(int card, int seat)
{
    if (!ZiPaiSeat(seat)) return 0;
    m_fourChain = 0;
    CloseRobbingWindow();
    int three[4];
    MarkHandThreeForFour(three, card, seat);
    SetCardState(card, kCardFourClaimed);
    MeldRecord meld;
    std::copy(three, three + 3, meld.cards);
    meld.cards[3] = card;
    meld.fromSeat = seat;
    meld.type = kZiPaiOwnFour;
    AddMeld(seat, meld);
    m_meldLists[kListConcealedFour][seat].push_back(meld);
    std::copy(meld.cards, meld.cards + 4, m_lastMeldCards);
    for (int i = 0; i < 3; ++i) TakeCard(seat, three[i]);
    m_lastFourMove = 0;
    AfterFourTurn(seat);
    ClearPending(m_pendingPriority);
    ClearClaimOptions();
    return 0;
}

// The arguments are index, seat, card, while ExecuteFourFromHand takes card, seat. All are ints,
// so a swap would compile. The index points into the seat's peng list and is checked against its
// size.
int ZiPaiRules::ExecuteFourFromOwnThree(int index, int seat, int card)
{
    if (!ZiPaiSeat(seat) || index < 0 || index >= static_cast<int>(m_meldLists[kListPeng][seat].size())) return 0;
    ++m_fourChain;
    CloseRobbingWindow();
    // A copy rather than a reference, so the three's cards stay readable while the lists change
    // below.
    const MeldRecord old = m_meldLists[kListPeng][seat][static_cast<std::size_t>(index)];
    MarkShownThreeForFour(old.cards);
    SetCardState(card, kCardFourOwn);
    MeldRecord meld;
    std::copy(old.cards, old.cards + 3, meld.cards);
    meld.cards[3] = card;
    meld.fromSeat = seat;
    meld.type = kZiPaiOwnThreeOwnFour;
    AddMeld(seat, meld);
    std::copy(meld.cards, meld.cards + 4, m_lastMeldCards);
    m_meldLists[kListConcealedFour][seat].push_back(meld);
    RemoveShownThree(seat, old.cards, 3);
    m_lastFourMove = 0;
    AfterFourTurn(seat);
    ClearPending(m_pendingPriority);
    ClearClaimOptions();
    return 0;
}

int ZiPaiRules::LayAsideBonusCard(const ClaimRecord* r)
{
    if (!r || !ZiPaiSeat(r->claimant)) return 0;
    const int seat = r->claimant;
    // For this claim the source field carries the card's id, not a seat.
    const int card = r->source;
    CloseRobbingWindow();
    SetCardState(card, kCardBonusAside);
    m_bonusList[seat].push_back(card);
    TakeCard(seat, card);
    EnterFourPhase(seat);
    GiveTurnAfterFour(seat);
    AfterBonusCard(r);
    return 0;
}
