// Claim options on an offered card, the chi and peng tests, the refusals a seat
// collects, claim priorities, the waits and the validation of each claim.
#include <algorithm>

#include "brx/log.h"
#include "rules/hand_evaluation.h"
#include "platform/base/clock.h"
#include "rules/chi_functions.h"
#include "rules/zipai_rules.h"

namespace {

// Decides which seats may claim an offered card and checks a claim when it arrives. ClaimOptions
// turns the request from OfferRequest into option bits, and Pass turns declined options into
// refusals that CanChi and CanPeng read later. The MustWait methods hold a claim in
// m_pendingPriority while a seat with a higher priority can still act. Apart from the win check,
// the Validate methods go through ClaimIsSound, which works out the offer anew before the listed
// cards are compared with the seat's own.
constexpr int kCardTurnedUp = -3;

int Sum(const int* counts)
{
    return SumIntArray(counts, kCountVectorSize);
}

}  // namespace

// Kinds held three or four times become 0, because they are not broken up for a chi or peng:
// counts of 4, 3, 2, 1 turn into 0, 0, 2, 1.
void ZiPaiRules::CountsWithoutSets(int seat, int* out)
{
    std::copy(m_seatCounts[seat], m_seatCounts[seat] + kCountVectorSize, out);
    for (int k = 0; k < kZiPaiKindSlots; ++k)
        if (out[k] >= 3) out[k] = 0;
}

// Works the offer out again from the present cards and refusals instead of reading m_claimOptions.
// Hu is masked out, as ValidateHuClaim runs the win test itself.
int ZiPaiRules::OfferedBits(const ClaimRecord& r)
{
    if (!ZiPaiSeat(r.claimant) || !ZiPaiSeat(r.source) || !CardOnOffer(r.card, r.source)) return 0;
    const int request = OfferRequest(r.claimant, r.source, CardState(r.card) == kCardTurnedUp);
    WinResult scratch{};
    return ClaimOptions(r.claimant, r.card, &scratch, request & ~kZiPaiClaimHu);
}

// 1 means only that no refusal is recorded. It is also the answer for a seat, card or type out of
// range, so callers check those themselves.
int ZiPaiRules::IsClaimAllowed(int seat, int card, int type)
{
    if (card < 0 || card >= kDeckCards || type < 0 || type > 2 || !ZiPaiSeat(seat)) return 1;
    const int kind = KindOfCard(card);
    if (kind < 0 || kind >= kZiPaiRefusedKinds) return 1;
    return m_refused[seat][kind][type] == 0 ? 1 : 0;
}

int ZiPaiRules::PassedPengOn(int seat, int card)
{
    const int kind = KindOfCard(card);
    if (!ZiPaiSeat(seat) || kind < 0 || kind >= kZiPaiRefusedKinds) return 0;
    return m_passedPeng[seat][kind] != 0 ? 1 : 0;
}

int ZiPaiRules::CanChi(int seat, int card)
{
    if (!ZiPaiSeat(seat) || KindOfCard(card) < 0 || !IsClaimAllowed(seat, card, kRefuseChi)) return 0;
    int counts[kCountVectorSize];
    CountsWithoutSets(seat, counts);
    // Two cards go into the chi and at least one loose card must stay behind, so a hand with only
    // two loose cards gives 0.
    if (Sum(counts) <= 2) return 0;
    return CanChiWithCard(card, counts);
}

int ZiPaiRules::CanPeng(int seat, int card)
{
    const int kind = KindOfCard(card);
    if (!ZiPaiSeat(seat) || kind < 0 || !IsClaimAllowed(seat, card, kRefusePeng)) return 0;
    int counts[kCountVectorSize];
    CountsWithoutSets(seat, counts);
    // Exactly 2 after the sets were cleared: three in the hand give no peng, since that is the
    // case of a four. The answer is the option bit, not 1.
    return Sum(counts) > 2 && counts[kind] == 2 ? kZiPaiClaimPeng : 0;
}

bool ZiPaiRules::DiscardsHoldOtherOfKind(int seat, int card)
{
    if (!MeldSeat(seat)) return false;
    const int kind = KindOfCard(card);
    // The offered card may already be in this list, so its own id is skipped; otherwise a discard
    // would veto the chi on itself.
    for (int id : m_discardList[seat])
        if (id != card && KindOfCard(id) == kind) return true;
    return false;
}

bool ZiPaiRules::ChiVetoed(int seat, int card)
{
    // No chi on a kind that the claimant or the seat before it threw away before.
    return DiscardsHoldOtherOfKind(seat, card) || DiscardsHoldOtherOfKind(PreviousChair(seat), card);
}

// Hu is tested first and kept beside whatever follows. A four returns at once, so peng and chi are
// not offered with it, while peng and chi can appear together.
int ZiPaiRules::ClaimOptions(int seat, int card, WinResult* scratch, int request)
{
    if (!ZiPaiSeat(seat) || card < 0 || card >= kDeckCards) return 0;
    int bits = 0;
    if (request & kZiPaiClaimHu) bits = IsWin(seat, card, scratch, request);
    if (request & kZiPaiClaimFourFromPeng) {
        if (const int four = FourMoveOption(seat, card, kZiPaiClaimFourFromPeng)) return four | bits;
    }
    if (request & kZiPaiClaimFourFromThree) {
        if (const int four = FourMoveOption(seat, card, kZiPaiClaimFourFromThree)) return four | bits;
    }
    if (request & kZiPaiClaimPeng) bits |= CanPeng(seat, card);
    if (request & kZiPaiClaimChi) {
        if (ChiVetoed(seat, card)) return bits;
        if (CanChi(seat, card)) bits |= kZiPaiClaimChi;
    }
    return bits;
}

// which matters only for a shown peng, and that case needs a turned-up card. The other two fours
// are found whichever four was asked for, so the returned bit can differ from the requested one.
int ZiPaiRules::FourMoveOption(int seat, int card, int which)
{
    const int kind = KindOfCard(card);
    if (!ZiPaiSeat(seat) || kind < 0) return 0;
    if (which == kZiPaiClaimFourFromPeng && CardState(card) == kCardTurnedUp &&
        ShownMeldIndexOfKind(seat, kind, kZiPaiPeng) >= 0)
        return kZiPaiClaimFourFromPeng;
    // Stands after the peng case on purpose: a seat may add its own turned-up card to its peng,
    // while its own threes are left to OwnCardMeldOption.
    if (HolderOf(card) == seat) return 0;
    if (m_seatCounts[seat][kind] == 3) return kZiPaiClaimFourFromThree;
    if (ShownMeldIndexOfKind(seat, kind, kZiPaiOwnThree) >= 0) return kZiPaiClaimFourFromOwnThree;
    return 0;
}

int ZiPaiRules::MayActOnCard(int seat, int source)
{
    if (!ZiPaiSeat(seat) || !ZiPaiSeat(source) || seat == source || m_claimOptions[seat] == 0) return 0;
    if ((m_claimOptions[seat] & kZiPaiClaimChi) == 0 || seat == NextChair(source)) return 1;
    return 0;
}

int ZiPaiRules::ClaimPriority(int seat, int source, int bits)
{
    return ZiPaiClaimPriority(seat, source, bits, NextChair(source), PreviousChair(source));
}

// Turns each declined peng, chi or hu into a refusal for the kind. Returns 0 while an undecided
// seat has the highest priority, and 1 when a held claim leads or no priority is left. With a held
// 5 and an undecided 7 the answer is 0; with a held 5 and an undecided 3 it is 1.
int ZiPaiRules::Pass(int seat, int source)
{
    if (!ZiPaiSeat(seat) || m_noOption[seat] == 1) return 0;
    const int bits = m_claimOptions[seat];
    if (bits != 0) {
        if (m_offerCard >= 0 && m_offerCard < kDeckCards) {
            const int kind = KindOfCard(m_offerCard);
            if (bits & kZiPaiClaimPeng) {
                if (kind >= 0 && kind < kZiPaiRefusedKinds) ++m_passedPeng[seat][kind];
                SetRefused(seat, kind, kRefusePeng);
            }
            if (bits & kZiPaiClaimChi) SetRefused(seat, kind, kRefuseChi);
            if (bits & kZiPaiClaimHu) SetRefused(seat, kind, kRefuseHu);
        }
        // Cleared before the search below, so that the options just declined cannot lead it.
        m_claimOptions[seat] = 0;
    }
    m_noOption[seat] = 1;
    int best = -1;
    int bestValue = 0;
    for (int c = 0; c < m_chairCount && c < kZiPaiSeats; ++c) {
        const int value = m_pendingPriority[c] ? m_pendingPriority[c] : ClaimPriority(c, source, m_claimOptions[c]);
        if (value > bestValue) {
            bestValue = value;
            best = c;
        }
    }
    if (best >= 0 && m_pendingPriority[best] == 0) return 0;
    return 1;
}

// A held claim has to be settled before the next card, because ShowDrawnCard clears
// m_pendingPriority and the claim would be lost.
int ZiPaiRules::CanDraw(int)
{
    for (int c = 0; c < m_chairCount && c < kMeldSeats; ++c) {
        if (m_pendingPriority[c] != 0) {
            LogPrintf("%s", "有玩家等待操作,摸牌失败!");
            return 0;
        }
    }
    return 1;
}

DWORD ZiPaiRules::EnterWaitForDraw()
{
    ClearStatusBits(kStatusOwnTurn);
    return SetStatusBits(kStatusClaimWait);
}

int ZiPaiRules::AdvanceTurn()
{
    SetTurnChair(NextChair(GetTurnChair()));
    return GetTurnChair();
}

int ZiPaiRules::CopyCounts(int first, const int* source, int, int, int* target)
{
    if ((m_status & kStatusStopped) || !source || !target || !ZiPaiSeat(first)) return 0;
    const int kind = KindOfCard(source[0]);
    if (kind >= 0 && m_seatCounts[first][kind] >= 3) return 0;
    std::copy(source, source + kCountVectorSize, target);
    return 1;
}

// Returns 1 when another seat's held or possible claim outranks this one and time is left; the
// claim is then kept in m_pendingPriority. With actionOnly, own is 0, so a positive priority of a
// seat other than the source is enough. Equal values do not wait.
int ZiPaiRules::MustWaitWithClass(const ClaimRecord* record, int classBits, bool actionOnly)
{
    if (!record || !ZiPaiSeat(record->claimant)) return 0;
    const int claimant = record->claimant;
    const int source = record->source;
    const int own = actionOnly ? 0 : ClaimPriority(claimant, source, classBits);
    for (int i = 0; i < m_chairCount && i < kZiPaiSeats; ++i) {
        if (i == claimant || (actionOnly && i == source)) continue;
        const int other = m_pendingPriority[i] ? m_pendingPriority[i] : ClaimPriority(i, source, m_claimOptions[i]);
        if (other <= own) continue;
        m_pendingPriority[claimant] = actionOnly ? 1 : own;
        // Makes a later Pass by this seat return at once, so a held claim is not turned into
        // refusals.
        m_noOption[claimant] = 1;
        // The unsigned subtraction stays right when the tick counter wraps to 0.
        const DWORD elapsed = GetTickCount() - m_removeTick;
        // The window closes one second before the action time: 15 seconds give 14000 ms. It is
        // signed, so 0 seconds give -1000 and no wait at all.
        const long long window = static_cast<long long>(m_actionSeconds) * 1000 - 1000;
        if (static_cast<long long>(elapsed) < window) return 1;
        m_pendingPriority[claimant] = 0;
        return 0;
    }
    return 0;
}

int ZiPaiRules::MustWaitPeng(const ClaimRecord* record)
{
    return MustWaitWithClass(record, kZiPaiClaimPeng, false);
}

int ZiPaiRules::MustWaitAction(const ClaimRecord* record)
{
    return MustWaitWithClass(record, 0, true);
}

int ZiPaiRules::MustWaitFour512(const ClaimRecord* record)
{
    return MustWaitWithClass(record, kZiPaiClaimFourFromThree, false);
}

int ZiPaiRules::MustWaitChi(const ClaimRecord* record)
{
    return MustWaitWithClass(record, kZiPaiClaimChi, false);
}

// Hu xi added when a shown three becomes a four: 3 for an own three, otherwise 5 for kinds up to
// 10 and 6 above.
int ZiPaiRules::ShownThreeBonus(int kind, int type) const
{
    if (type == kZiPaiOwnThree) return 3;
    return kind > 10 ? 6 : 5;
}

// A four that would win at once waits with the priority of hu. The total is raised only for the
// test and must be put back afterwards: a peng of kind 4 with 10 hu xi shown is tested at 15, then
// the total returns to 10.
int ZiPaiRules::MustWaitFourMove(const ClaimRecord* record)
{
    if (!record || !ZiPaiSeat(record->claimant)) return 0;
    const int seat = record->claimant;
    const int kind = KindOfCard(record->card);
    int classBits = kZiPaiClaimFourFromThree;
    const int index = ShownMeldIndexOfKind(seat, kind, -1);
    if (index >= 0) {
        const int bonus = ShownThreeBonus(kind, m_meldLists[kListPeng][seat][static_cast<std::size_t>(index)].type);
        m_shownHuXi[seat] += bonus;
        WinResult scratch{};
        if (IsWin(seat, -1, &scratch, 0)) classBits = kZiPaiClaimHu;
        m_shownHuXi[seat] -= bonus;
    }
    return MustWaitWithClass(record, classBits, false);
}

bool ZiPaiRules::PlayOpenForClaim()
{
    return (m_status & kStatusStopped) == 0 && (m_status & kStatusClaimWait) != 0;
}

// The seat that threw or turned up the card is still its holder while it is on offer. Once a meld
// has given the card another state, it cannot be claimed again.
bool ZiPaiRules::CardOnOffer(int card, int source)
{
    const int state = CardState(card);
    return HolderOf(card) == source && (state == kCardRemoved || state == kCardTurnedUp);
}

bool ZiPaiRules::SeatHoldsListed(int seat, const int* cards, int n)
{
    for (int i = 0; i < n; ++i)
        if (cards[i] < 0) return false;
    // Without the distinct test, one held card listed twice would pass as two.
    return ListAllDistinct(cards, n) && SeatHoldsAll(seat, cards, n);
}

namespace {

// P: the claim's priority is not below any seat's held claim.
bool NotOutranked(int own, const int* pending, int seats)
{
    // Only a higher value refuses, because the array may include the claimant's own held claim,
    // which is then equal to own.
    for (int i = 0; i < seats; ++i)
        if (own < pending[i]) return false;
    return true;
}

}  // namespace

bool ZiPaiRules::ClaimIsSound(const ClaimRecord* r, int classBits)
{
    // The seats first: a source from outside must not reach the turn order.
    if (!r || !ZiPaiSeat(r->claimant) || !ZiPaiSeat(r->source)) return false;
    const int seats = std::min(m_chairCount, kZiPaiSeats);
    if (!NotOutranked(ClaimPriority(r->claimant, r->source, classBits), m_pendingPriority, seats)) return false;
    // S and O, then what the offer gave the claimant: a claim of a class it
    // was not offered (a chi by the wrong seat or on a vetoed kind, a peng or
    // chi where a four is due) is refused like one that was never possible.
    return PlayOpenForClaim() && CardOnOffer(r->card, r->source) && (OfferedBits(*r) & classBits) != 0;
}

int ZiPaiRules::ValidatePeng(const ClaimRecord* r)
{
    if (!ClaimIsSound(r, kZiPaiClaimPeng) || r->claimant == r->source) return 0;
    if (!SeatHoldsListed(r->claimant, r->listed, 2)) return 0;
    if (!CanPeng(r->claimant, r->card)) return 0;
    // Both listed cards must be of the card's kind.
    const int kind = KindOfCard(r->card);
    if (KindOfCard(r->listed[0]) != kind || KindOfCard(r->listed[1]) != kind) return 0;
    int out[2];
    return PengCardsFromList(r->listed, 2, r->card, out, -1, -1, m_options) ? 1 : 0;
}

// Checks a chi together with up to two further combinations that have to be shown with it.
// checkTurn also demands that the claimant is the seat on turn or the one before it.
int ZiPaiRules::ValidateChiClaim(const ZiPaiClaimRecord* r, bool checkTurn)
{
    if (!r) return 0;
    const ClaimRecord claim = ToClaimRecord(*r);
    if (!ClaimIsSound(&claim, kZiPaiClaimChi)) return 0;
    const int turn = GetTurnChair();
    if (checkTurn && r->claimant != turn && r->claimant != PreviousChair(turn)) return 0;
    const int further = r->furtherCount;
    if (further < 0 || further > 2) return 0;
    // Every listed card, of the chi and of the further combinations, is a
    // distinct card in the claimant's hand, of a kind it does not hold three
    // or four times (those are never broken up).
    int all[8];
    // At most 2 + 2 * 3 = 8 ids, the size of all; the range test on further keeps it within that.
    int n = 0;
    all[n++] = r->listed[0];
    all[n++] = r->listed[1];
    for (int j = 0; j < further; ++j)
        for (int i = 0; i < 3; ++i) all[n++] = r->further[j][i];
    if (!SeatHoldsListed(r->claimant, all, n)) return 0;
    // The offered card is the third card of the chi, so it may not be listed as well.
    if (ListContains(all, n, r->card)) return 0;
    int loose[kCountVectorSize];
    CountsWithoutSets(r->claimant, loose);
    for (int i = 0; i < n; ++i)
        if (loose[KindOfCard(all[i])] == 0) return 0;
    if (!CanChi(r->claimant, r->card)) return 0;
    if (!CanFormChi(r->card, r->listed, 2)) return 0;
    const int kind = KindOfCard(r->card);
    for (int j = 0; j < further; ++j) {
        if (KindOfCard(r->further[j][0]) != kind) return 0;
        if (!CanFormChi(r->further[j][0], &r->further[j][1], 2)) return 0;
    }
    // No loose copy of the kind may stay behind in the hand.
    int left = loose[kind];
    // With two loose copies, a chi that lists neither of them and one further combination using
    // one, left is 1 and the claim is refused; a second combination brings it to 0.
    for (int i = 0; i < n; ++i)
        if (KindOfCard(all[i]) == kind) --left;
    return left == 0 ? 1 : 0;
}

int ZiPaiRules::ValidateChi(const ZiPaiClaimRecord* r)
{
    return ValidateChiClaim(r, true);
}

// Carries no further combinations, so it succeeds only if the listed pair already uses up the
// loose copies of the offered kind.
int ZiPaiRules::ValidateChiSimple(const ClaimRecord* r)
{
    if (!r) return 0;
    ZiPaiClaimRecord chi{};
    std::copy(r->head, r->head + 3, chi.head);
    chi.claimant = r->claimant;
    chi.source = r->source;
    chi.card = r->card;
    std::copy(r->listed, r->listed + 3, chi.listed);
    chi.furtherCount = 0;
    // The seats are the offer's: the seat after the source, or the source
    // itself for a card it turned up.
    return ValidateChiClaim(&chi, false);
}

int ZiPaiRules::ValidateFourFromThree(const ClaimRecord* r)
{
    if (!ClaimIsSound(r, kZiPaiClaimFourFromThree) || r->claimant == r->source) return 0;
    if (!SeatHoldsListed(r->claimant, r->listed, 3)) return 0;
    const int kind = KindOfCard(r->card);
    for (int i = 0; i < 3; ++i)
        if (KindOfCard(r->listed[i]) != kind) return 0;
    if (m_seatCounts[r->claimant][kind] == 3) return 1;
    return ShownMeldIndexOfKind(r->claimant, kind, kZiPaiOwnThree) >= 0 ? 1 : 0;
}

// The two moves have different limits, the same as in FourMoveOption: a peng is completed only by
// a turned-up card, an own three only by a card that another seat holds.
int ZiPaiRules::ValidateFourFromShown(const ClaimRecord* r)
{
    if (!r) return 0;
    const int move = r->fourKind;
    if (move != kZiPaiClaimFourFromPeng && move != kZiPaiClaimFourFromOwnThree) return 0;
    // The four's priority class, and the option of its own move.
    if (!ClaimIsSound(r, move)) return 0;
    if (move == kZiPaiClaimFourFromOwnThree && r->claimant == PreviousChair(GetTurnChair())) return 0;
    if (!ShowsThree(r->claimant, r->listed, 3)) return 0;
    // The card must be the fourth of the shown three.
    const int kind = KindOfCard(r->card);
    for (int i = 0; i < 3; ++i)
        if (KindOfCard(r->listed[i]) != kind) return 0;
    if (move == kZiPaiClaimFourFromOwnThree && HolderOf(r->card) == r->claimant) return 0;
    if (move == kZiPaiClaimFourFromPeng && CardState(r->card) != kCardTurnedUp) return 0;
    return 1;
}

// An opening win is named by the code in listed[0] and needs neither a card nor the claim wait, so
// it is tested first. In other cases the card must still be on offer from its source, and the win
// is tested afresh.
int ZiPaiRules::ValidateHuClaim(const ClaimRecord* r)
{
    if (!r || !ZiPaiSeat(r->claimant)) return 0;
    if (m_status & kStatusStopped) return 0;
    const int seat = r->claimant;
    const int code = r->listed[0];
    if (code == kOpeningDealtWin && seat == m_banker && m_openingFlag[seat] == kOpeningDealtWin) return 1;
    if (code == kOpeningManySets && m_openingFlag[seat] == kOpeningManySets) return 1;
    if ((m_status & kStatusClaimWait) == 0) {
        LogPrintf("%s", "胡牌检验失败,不是等待抓牌状态!");
        return 0;
    }
    // The card's own source is range-checked first, and a seat never wins on
    // its own discard (it was not asked).
    if (!ZiPaiSeat(r->source) || r->card < 0 || r->card >= kDeckCards) return 0;
    if (seat == r->source && CardState(r->card) == kCardRemoved) return 0;
    if (HolderOf(r->card) != r->source) {
        LogPrintf("%s", "胡牌检验失败,打出的牌不属于打出者!");
        return 0;
    }
    const int state = CardState(r->card);
    if (state != kCardRemoved && state != kCardTurnedUp) {
        LogPrintf("%s", "胡牌检验失败,打出的牌牌未处于打出状态!");
        return 0;
    }
    // Starts as another seat's turned-up card and is replaced for a discard or for a card the seat
    // turned up itself, because IsWin is told how the card came.
    int situation = kZiPaiOnTurnedUp;
    if (state == kCardRemoved)
        situation = kZiPaiOnDiscard;
    else if (seat == r->source)
        situation = kZiPaiSelfDrawn;
    WinResult scratch{};
    if (!IsWin(seat, r->card, &scratch, situation)) {
        LogPrintf("胡牌检验失败,不符合胡牌条件!HuPoint:%d", m_shownHuXi[seat]);
        return 0;
    }
    return 1;
}

int ZiPaiRules::AfterPeng(const ClaimRecord* record)
{
    return RecordClaimSource(record);
}

int ZiPaiRules::AfterFourFromThree(const ClaimRecord* record)
{
    return RecordClaimSource(record);
}

// Puts the source into the first place that still holds -1, so the places follow the order of the
// claims. When none is free, the source is not recorded.
int ZiPaiRules::RecordClaimSource(const ClaimRecord* record)
{
    if (!record || !ZiPaiSeat(record->claimant)) return 0;
    for (int& place : m_claimSources[record->claimant]) {
        if (place == -1) {
            place = record->source;
            break;
        }
    }
    return 0;
}
