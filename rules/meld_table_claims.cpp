// Claims on a discard and on a seat's own cards: options, validations, the
// claim window, hu checks and settlement, and the robbing window.
#include <cstring>

#include "platform/base/clock.h"
#include "rules/hand_evaluation.h"
#include "rules/meld_table.h"

namespace {

// The win tests evaluate the seat's counts with a 65th int for the card's kind.
constexpr int kPreparedCounts = kCountVectorSize + 1;

}  // namespace

// Decides who may claim a card and settles wins. Options are computed from a seat's counts, and a
// claim is then validated against the table status, the place of the cards and those counts. The
// wait tests hold a claim back while another seat could still put in a stronger one. Wins are
// judged on a copy of the counts with the winning card's kind appended; settlement then scores the
// seats and fills m_winScore, m_winResult and the m_hu fields. The robbing window must be open
// while a robbed four is checked and settled, and it closes after a successful settlement.
void MeldTable::PrepareCounts(int seat, int card, int situation, int* counts65)
{
    std::memset(counts65, 0, sizeof(int) * kPreparedCounts);
    // A seat out of range leaves the copy all zero instead of reading past m_seatCounts.
    if (seat >= 0 && seat < kMaxChairs)
        std::memcpy(counts65, m_seatCounts[seat], sizeof(int) * kCountVectorSize);
    const int kind = CardKindIndex(card, m_options);
    counts65[kCountVectorSize] = kind;
    // A self-drawn card is already in the counts and is also named in the last slot, so one copy
    // comes out here; otherwise it would count twice. With three of a kind in hand including the
    // drawn card, the count becomes 2. A discard or a robbed card is not in the claimant's hand
    // and needs no removal. The bounds on kind also keep the index inside the vector.
    if ((situation & kSituationSelfDrawn) && card >= 0 && kind > 0 && kind < kCountVectorSize &&
        counts65[kind] > 0)
        --counts65[kind];
}

bool MeldTable::CardOnTable(int card, int source)
{
    // The holder still names the seat that discarded the card, and the state tells that it has
    // left that hand. A negative id is turned away before either lookup.
    return card >= 0 && HolderOf(card) == source && CardState(card) == kCardRemoved;
}

bool MeldTable::CardInHand(int card, int seat)
{
    return card >= 0 && HolderOf(card) == seat && CardState(card) == kCardInHand;
}

bool MeldTable::RunRuleBlocks() const
{
    // A streak seat without a count, or a count without a seat, blocks nothing.
    return (m_options & kOptionWildcardRun) && m_streakSeat != -1 && m_streakCount != 0;
}

bool MeldTable::WithinClaimWindow(DWORD since) const
{
    // One second shorter than m_actionSeconds: 10 gives 9000 ms. Settings of 1 or less give 0, and
    // as the comparison below is unsigned, the window then counts as closed from the start.
    const DWORD window = m_actionSeconds > 1 ? static_cast<DWORD>(m_actionSeconds - 1) * 1000u : 0u;
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 it
    // gives 512 ms.
    return GetTickCount() - since < window;
}

// --- Options -----------------------------------------------------------------------------------

int MeldTable::ClaimOptions(int seat, int card, WinResult* scratch, int request)
{
    int r = 0;
    if (request & kClaimPeng)
        r = CanPeng(seat, card);
    if (request & kClaimFour)
        r |= FourMoveOption(seat, card, 1);
    // The table option rules out chi whatever the request asks for; the win test below has a
    // switch of its own.
    if ((request & kClaimChi) && (m_options & kOptionNoChi) == 0)
        r |= CanChi(seat, card);
    if ((request & kClaimHu) && (m_options & kOptionNoWinOnDiscard) == 0) {
        WinResult local{};
        // The card is still outside the hand, so the discard situation is passed, which keeps
        // PrepareCounts from taking a copy out.
        r |= IsBasicWin(seat, card, scratch ? scratch : &local, kSituationDiscard);
    }
    return r;
}

int MeldTable::CanPeng(int seat, int card)
{
    if (!MeldSeat(seat))
        return 0;
    return CanPengCounts(m_seatCounts[seat], card, m_indicatorCard, m_wildcardCardB, m_options);
}

int MeldTable::FourMoveOption(int seat, int card, int which)
{
    if (!MeldSeat(seat))
        return 0;
    if (which & 1)
        return CanKongCounts(m_seatCounts[seat], card, m_indicatorCard, m_wildcardCardB, m_options);
    if (which & 4) {
        int kind = 0;
        // The card is not used here: the search covers the whole hand, and the kind it finds is
        // dropped.
        return FindConcealedFour(m_seatCounts[seat], m_indicatorCard, m_wildcardCardB, m_options, &kind);
    }
    if (which & 2)
        return HasShownMeldOfKind(seat, card);
    return 0;
}

int MeldTable::HasShownMeldOfKind(int row, int card)
{
    // With four seats, row 6 gives list 1 and seat 2. Rows that are negative or too large are
    // refused below, before the lists are indexed.
    const int list = row / kMeldSeats;
    const int seat = row % kMeldSeats;
    if (row < 0 || list >= kMeldListCount || !MeldSeat(seat))
        return 0;
    for (const MeldRecord& meld : m_meldLists[list][seat])
        if (IsSameKind(meld.cards[0], card))
            return 2;
    return 0;
}

int MeldTable::CanChi(int seat, int card)
{
    if (!MeldSeat(seat))
        return 0;
    return CanChiCounts(m_seatCounts[seat], card, m_indicatorCard, m_wildcardCardB, m_options);
}

int MeldTable::CanLayAsideBonus(int seat, int card)
{
    if (!MeldSeat(seat))
        return 0;
    return IsBonusCardHeld(m_seatCounts[seat], card, m_indicatorCard, m_wildcardCardB, m_options);
}

int MeldTable::IsDealtHandWin(int seat, int card)
{
    // -1 stands for no card, so there is nothing to take out of the hand and test.
    if (card == -1)
        return 0;
    WinResult scratch{};
    // The card is one of the seat's own, so the self-drawn situation is used and PrepareCounts
    // removes it before the evaluation.
    return IsBasicWin(seat, card, &scratch, kSituationSelfDrawn);
}

int MeldTable::IsBasicWin(int seat, int card, WinResult* result, int situation)
{
    int counts[kPreparedCounts];
    PrepareCounts(seat, card, situation, counts);
    WinResult local{};
    return IsWinningHand(counts, card, m_indicatorCard, m_wildcardCardB, m_options, m_scoreOptions,
                         result ? *result : local, situation);
}

int MeldTable::IsWin(int seat, int card, WinResult* result, int situation)
{
    int counts[kPreparedCounts];
    PrepareCounts(seat, card, situation, counts);
    WinResult local{};
    return AnyWinPattern(counts, card, m_indicatorCard, m_wildcardCardB, m_options, m_scoreOptions,
                         result ? *result : local, situation, ShownMeldPermissions(seat));
}

// Runs the testers one by one, scores each match separately and keeps the best, since one hand can
// fit several patterns of different value. If three matches score 8, 24 and 16, the second one's
// details are kept and 24 is returned. On a tie the earlier tester stays, because a later score
// must be greater to replace it.
int MeldTable::EvaluateWin(int seat, int card, WinResult* result, int situation)
{
    WinResult local{};
    if (!result)
        result = &local;
    int counts[kPreparedCounts];
    PrepareCounts(seat, card, situation, counts);
    // The flags are cut straight out of the situation, so the win flags and the situation bits
    // must keep the same values.
    result->handFlags |= situation & (kWinOnDiscard | kWinSelfDrawn | kWinRobbedFour);
    const DWORD permissions = ShownMeldPermissions(seat);
    int best = 0;
    WinResult kept{};
    WinResult whole{};
    const bool wholeWins =
        IsWinningHand(counts, card, m_indicatorCard, m_wildcardCardB, m_options, m_scoreOptions, whole, situation);
    // Testers below kWaitTesterCount run just when the hand passes IsWinningHand. The rest run in
    // both cases, so a hand that fails that test can still score.
    for (int i = wholeWins ? 0 : kWaitTesterCount; i < kWinTesterCount; ++i) {
        WinResult scratch{};
        if (!kWinTesters[i](counts, card, m_indicatorCard, m_wildcardCardB, m_options, m_scoreOptions, scratch,
                            situation, permissions))
            continue;
        MergeWinResult(scratch, *result);
        const int score = ScoreWin(seat, card, &scratch, situation);
        if (score > best) {
            best = score;
            kept = scratch;
        }
    }
    if (best > 0)
        *result = kept;
    return best;
}

int MeldTable::EvaluateClaimWin(int seat, int card, WinResult* result, int situation)
{
    return EvaluateWin(seat, card, result, situation);
}

// --- Who may act ---------------------------------------------------------------------------------

int MeldTable::MayActOnCard(int seat, int source)
{
    if (!MeldSeat(seat) || seat == source || m_claimOptions[seat] == 0)
        return 0;
    // A third seat with an open option blocks this one, whatever the option is; an entry of the
    // source itself is ignored.
    for (int i = 0; i < m_chairCount && i < kMeldSeats; ++i)
        if (i != seat && i != source && m_claimOptions[i] != 0)
            return 0;
    // Once the chi bit is set, the seat must come right after the source, even if it holds other
    // bits as well.
    return (m_claimOptions[seat] & kClaimChi) == 0 || seat == NextChair(source) ? 1 : 0;
}

int MeldTable::CheckPlayOpenA(const ClaimRecord*)
{
    return (m_status & kStatusStopped) ? 0 : 1;
}

int MeldTable::CheckPlayOpenB(const ClaimRecord*)
{
    return (m_status & kStatusStopped) ? 0 : 1;
}

// --- Validations -----------------------------------------------------------------------------

int MeldTable::ValidatePeng(const ClaimRecord* r)
{
    // The turn is not asked for, as a seat may claim a peng out of order; what counts is the claim
    // wait and a card from another seat.
    if ((m_status & kStatusStopped) || (m_status & kStatusClaimWait) == 0 || r->claimant == r->source)
        return 0;
    if (!SeatHoldsAll(r->claimant, r->listed, 2) || !CardOnTable(r->card, r->source) || RunRuleBlocks())
        return 0;
    // This asks whether the hand could make the meld at all. The list test below asks whether the
    // two named cards do, since a seat may hold suitable cards and still list others.
    if (!CanPeng(r->claimant, r->card))
        return 0;
    int out[2];
    return PengCardsFromList(r->listed, 2, r->card, out, m_indicatorCard, m_wildcardCardB, m_options) ? 1 : 0;
}

int MeldTable::ValidateChiSimple(const ClaimRecord* r)
{
    // Chi demands the turn as well as the claim wait, so the turn must already have passed to the
    // seat after the discarder when the claim comes in.
    if (r->claimant != GetTurnChair() || (m_status & kStatusStopped) || (m_status & kStatusClaimWait) == 0)
        return 0;
    if (r->claimant == r->source || r->claimant != NextChair(r->source))
        return 0;
    if (!SeatHoldsAll(r->claimant, r->listed, 2) || !CardOnTable(r->card, r->source) || RunRuleBlocks())
        return 0;
    if (!CanChi(r->claimant, r->card))
        return 0;
    int out[2];
    return ChiPairsFromList(r->listed, 2, r->card, out, m_indicatorCard, m_wildcardCardB, m_options) ? 1 : 0;
}

int MeldTable::ValidateFourFromThree(const ClaimRecord* r)
{
    if ((m_status & kStatusStopped) || (m_status & kStatusClaimWait) == 0 || r->claimant == r->source)
        return 0;
    // Three cards come from the hand and the fourth is the discard, so the two places are checked
    // by different tests.
    if (!SeatHoldsAll(r->claimant, r->listed, 3) || !CardOnTable(r->card, r->source) || RunRuleBlocks())
        return 0;
    if (!FourMoveOption(r->claimant, r->card, 1))
        return 0;
    int out[3];
    return KongCardsFromList(r->listed, 3, r->card, out, m_indicatorCard, m_wildcardCardB, m_options) ? 1 : 0;
}

int MeldTable::ValidateConcealedFour(const ClaimRecord* r)
{
    if (r->claimant != GetTurnChair() || (m_status & kStatusStopped) || (m_status & kStatusOwnTurn) == 0)
        return 0;
    // All four cards must be in the claimant's own hand: three in the list and the fourth in the
    // card field, with claimant and source the same seat.
    if (r->claimant != r->source || !SeatHoldsAll(r->claimant, r->listed, 3) || !CardInHand(r->card, r->source))
        return 0;
    // Tells just that the hand contains some concealed four; the list test at the end ties the
    // claim to the four named cards.
    if (!FourMoveOption(r->claimant, r->card, 4))
        return 0;
    const int four[4] = {r->listed[0], r->listed[1], r->listed[2], r->card};
    int out[4];
    return ConcealedFourFromList(four, 4, out, m_indicatorCard, m_wildcardCardB, m_options) ? 1 : 0;
}

int MeldTable::ValidateFourFromShown(const ClaimRecord* r)
{
    if (r->claimant != GetTurnChair() || (m_status & kStatusStopped) || (m_status & kStatusOwnTurn) == 0)
        return 0;
    // The three listed cards have left the hand for a shown meld, so ShowsThree takes the place of
    // SeatHoldsAll, and the hand is searched for the fourth card alone.
    if (r->claimant != r->source || !ShowsThree(r->claimant, r->listed, 3) || !CardInHand(r->card, r->source))
        return 0;
    return FourMoveOption(r->claimant, r->card, 2) ? 1 : 0;
}

int MeldTable::ValidateBonusCard(const ClaimRecord* r)
{
    const int seat = r->claimant;
    // In this claim the source field holds the card id, not a seat; the claimant is the holder.
    const int card = r->source;
    if (seat != GetTurnChair() || (m_status & kStatusStopped) || (m_status & kStatusOwnTurn) == 0)
        return 0;
    if (!CardInHand(card, seat))
        return 0;
    return CanLayAsideBonus(seat, card) ? 1 : 0;
}

// Checks status and card places without the test of kinds that the separate validations make. Kind
// 1 is a four on a discard and kind 2 one added to a shown three; other kinds pass with no look at
// the cards.
int MeldTable::ValidateFour(const ClaimRecord* r)
{
    if (m_status & kStatusStopped)
        return 0;
    if (r->fourKind == 1)
        return (m_status & kStatusClaimWait) && SeatHoldsAll(r->claimant, r->listed, 3) &&
                       CardOnTable(r->card, r->source)
                   ? 1
                   : 0;
    if (r->fourKind == 2)
        return (m_status & kStatusOwnTurn) && ShowsThree(r->claimant, r->listed, 3) &&
                       CardInHand(r->card, r->source)
                   ? 1
                   : 0;
    return 1;
}

// --- The claim window ----------------------------------------------------------------------------

// 1 while the claim window is open and another seat holds one of the options.
int MeldTable::OtherSeatHoldsOption(const ClaimRecord* r, int options)
{
    // After the window nobody is waited for, so a seat that does not answer cannot hold the claim
    // up for good.
    if (!WithinClaimWindow(m_removeTick))
        return 0;
    for (int i = 0; i < m_chairCount && i < kMeldSeats; ++i)
        if (i != r->claimant && (m_claimOptions[i] & options))
            return 1;
    return 0;
}

// 1 while the window opened at `since` lasts and a third seat could rob the four.
int MeldTable::OtherSeatCanRobFour(const ClaimRecord* r, DWORD since)
{
    if (!WithinClaimWindow(since))
        return 0;
    for (int i = 0; i < m_chairCount && i < kMeldSeats; ++i) {
        WinResult scratch{};
        // The bit with value 8 is what counts here, as in SeatsThatCanWin; a hand that returns
        // other win bits without it does not delay the four.
        if (i != r->source && i != r->claimant && (IsWin(i, r->card, &scratch, kSituationRobbedFour) & 8))
            return 1;
    }
    return 0;
}

int MeldTable::MustWaitPeng(const ClaimRecord* r)
{
    // A peng yields to a possible win, but not to another seat's four or chi.
    return OtherSeatHoldsOption(r, kClaimHu);
}

int MeldTable::MustWaitAction(const ClaimRecord* r)
{
    // Chi is not in the mask, so a chi option at another seat does not delay this claim.
    return OtherSeatHoldsOption(r, kClaimPeng | kClaimFour | kClaimHu);
}

int MeldTable::MustWaitFour512(const ClaimRecord* r)
{
    return OtherSeatCanRobFour(r, m_removeTick);
}

int MeldTable::MustWaitFourMove(const ClaimRecord* r)
{
    // Relies on OpenRobbingWindow having run. Without it m_robTick is 0, which normally lies so
    // far back that the wait counts as over.
    return OtherSeatCanRobFour(r, m_robTick);
}

int MeldTable::CanDraw(int seat)
{
    if (m_status & kStatusStopped)
        return 0;
    // Half a second less than the full time: 10 seconds give 9500 ms, later than the 9000 ms at
    // which WithinClaimWindow stops holding claims. A setting of 0 or less allows the draw at
    // once.
    const DWORD window = m_actionSeconds > 0 ? static_cast<DWORD>(m_actionSeconds) * 1000u - 500u : 0u;
    if (GetTickCount() - m_removeTick >= window)
        return 1;
    // The seat before the drawer is taken to be the discarder, and its options are left out below.
    // The drawer's own options do not block either, as drawing gives them up; an option at a third
    // seat does.
    const int discarder = PreviousChair(seat);
    for (int i = 0; i < m_chairCount && i < kMeldSeats; ++i)
        if (i != seat && i != discarder && m_claimOptions[i] != 0)
            return 0;
    return 1;
}

// --- Hu checks ---------------------------------------------------------------------------------

int MeldTable::ValidateHuClaim(const ClaimRecord* r)
{
    if (m_status & kStatusStopped)
        return 0;
    // In a win claim, listed holds no cards: listed[0] is the situation and, for a robbed four,
    // listed[1] tells exposed (1) from added (2). The robbed case is tested first, so it decides
    // if several bits are set.
    const int situation = r->listed[0];
    if (situation & kSituationRobbedFour) {
        if (r->listed[1] == 1)
            return CanRobExposedFour(r->claimant, r->source, r->card);
        if (r->listed[1] == 2)
            return CanRobAddedFour(r->claimant, r->source, r->card);
        return 0;
    }
    if (situation & kSituationDiscard)
        return CanWinOnDiscard(r->claimant, r->source, r->card);
    if (situation & kSituationSelfDrawn)
        return CanWinSelfDrawn(r->claimant, r->source, r->card);
    return 0;
}

int MeldTable::CanRobExposedFour(int claimant, int source, int card)
{
    if ((m_options & kOptionRobExposedFour) == 0 || (m_status & kStatusClaimWait) == 0 ||
        (m_status & kStatusRobExposedFour) == 0)
        return 0;
    // Card and source must be the ones stored when the window opened, so an older discard of the
    // same seat does not qualify. The maker cannot rob its own four.
    if (!CardOnTable(card, source) || card != m_robCard || source != m_robSource || claimant == m_robFourSeat)
        return 0;
    WinResult scratch{};
    return IsBasicWin(claimant, card, &scratch, kSituationRobbedFour) ? 1 : 0;
}

int MeldTable::CanRobAddedFour(int claimant, int source, int card)
{
    // An added four is made during the maker's own turn, so the own-turn bit is asked for here
    // where the exposed case asks for the claim wait.
    if ((m_options & kOptionRobAddedFour) == 0 || (m_status & kStatusOwnTurn) == 0 ||
        (m_status & kStatusRobAddedFour) == 0)
        return 0;
    if (!CardInHand(card, source) || card != m_robCard || source != m_robSource || claimant == m_robFourSeat)
        return 0;
    WinResult scratch{};
    return IsBasicWin(claimant, card, &scratch, kSituationRobbedFour) ? 1 : 0;
}

int MeldTable::CanWinOnDiscard(int claimant, int source, int card)
{
    if ((m_status & kStatusClaimWait) == 0 || !CardOnTable(card, source) || claimant == source)
        return 0;
    WinResult scratch{};
    return IsBasicWin(claimant, card, &scratch, kSituationDiscard) ? 1 : 0;
}

int MeldTable::CanWinSelfDrawn(int claimant, int source, int card)
{
    // After a chi or peng the seat holds the turn without having drawn, so a self-drawn win is
    // refused while either bit is set.
    if (claimant != GetTurnChair() || (m_status & kStatusOwnTurn) == 0 ||
        (m_status & (kStatusAfterChi | kStatusAfterPeng)))
        return 0;
    if (!CardInHand(card, source) || claimant != source)
        return 0;
    WinResult scratch{};
    return IsBasicWin(claimant, card, &scratch, kSituationSelfDrawn) ? 1 : 0;
}

int MeldTable::Pass(int, int)
{
    return 0;
}

int MeldTable::Reserved234(const ClaimRecord*)
{
    return 0;
}

int MeldTable::Reserved236(const ClaimRecord*)
{
    return 0;
}

// --- The robbing window ---------------------------------------------------------------------

int MeldTable::OpenRobbingWindow(const ClaimRecord* r)
{
    if (r->fourKind == 1) {
        SetStatusBits(kStatusRobExposedFour);
        m_robCard = r->card;
        m_robSource = r->source;
        m_robFourSeat = r->claimant;
    } else if (r->fourKind == 2) {
        SetStatusBits(kStatusRobAddedFour);
        m_robCard = r->card;
        // No discarder takes part in an added four, so the maker is stored as the source too and
        // r->source is not read.
        m_robSource = m_robFourSeat = r->claimant;
    }
    // Set whatever the kind of four; for kinds other than 1 and 2 the status bits and the stored
    // card and seats stay as they were.
    m_robTick = GetTickCount();
    return 0;
}

int MeldTable::CloseRobbingWindow()
{
    if (m_status & kStatusRobBits)
        ClearStatusBits(m_status & kStatusRobBits);
    // Runs even if no window was open, so the call can be repeated and still returns 1.
    m_robCard = m_robFourSeat = m_robSource = -1;
    m_robTick = 0;
    return 1;
}

int MeldTable::ClearClaimOptions()
{
    // Covers the full arrays rather than m_chairCount, so entries of chairs not in play are zero
    // as well.
    for (int i = 0; i < kMeldSeats; ++i)
        m_claimOptions[i] = m_claimFlags[i] = 0;
    return 1;
}

// --- Settlement -----------------------------------------------------------------------------------

int MeldTable::SettleHuClaim(const ClaimRecord* r)
{
    for (int& score : m_winScore)
        score = 0;
    WinResult saved[kMeldSeats];
    // Settlement writes into m_winResult while it evaluates, so the old results are kept for the
    // case that nobody wins. The raw copy requires WinResult to stay a plain struct without owning
    // members.
    std::memcpy(saved, m_winResult, sizeof saved);
    int winners = 0;
    const int situation = r->listed[0];
    if (situation & kSituationRobbedFour) {
        if (r->listed[1] == 1)
            winners = SettleRobbedExposedFour(r->claimant, r->source, r->card);
        else if (r->listed[1] == 2)
            winners = SettleRobbedAddedFour(r->claimant, r->source, r->card);
    } else if (situation & kSituationDiscard) {
        winners = SettleWinOnDiscard(r->claimant, r->source, r->card);
    } else if (situation & kSituationSelfDrawn) {
        winners = SettleSelfDrawnWin(r->claimant, r->source, r->card);
    }
    if (winners > 0) {
        // Has to come after the settling calls, which read m_robFourSeat. It runs just on success,
        // so a failed claim leaves the window and the seats' options open.
        CloseRobbingWindow();
        ClearClaimOptions();
    } else {
        // The scores are not put back, so a refusal score left there can still be read by
        // ClaimReplyCode.
        std::memcpy(m_winResult, saved, sizeof saved);
    }
    return winners;
}

namespace {

struct WinnerSummary {
    int count = 0;
    int lowest = -1;
};

}  // namespace

// Scores every chair but the source (and the four's maker) on the card and
// keeps the nearest winner after the source unless several may win.
static int SettleOnCard(MeldTable& t, int source, int skip, int card, int situation, int loser)
{
    const int chairs = t.m_chairCount < kMeldSeats ? t.m_chairCount : kMeldSeats;
    int winners = 0;
    for (int i = 0; i < chairs; ++i) {
        // Seats left out keep the 0 that SettleHuClaim wrote, so they cannot appear as winners
        // below.
        if (i == source || i == skip)
            continue;
        t.m_winScore[i] = t.EvaluateClaimWin(i, card, &t.m_winResult[i], situation);
        if (t.m_winScore[i] > 0)
            ++winners;
    }
    if (winners > 1 && (t.m_options & kOptionSeveralWinners) == 0 && source >= 0 && source < chairs) {
        int keep = -1;
        // Walks from the source in playing order and stops at the first winner. With four chairs
        // counted upwards, source 2 and winners 0 and 1, it passes 3 and reaches 0, so 0 stays and
        // 1 loses its score.
        for (int p = t.NextChair(source); p != source && p >= 0 && p < chairs; p = t.NextChair(p)) {
            if (t.m_winScore[p] > 0) {
                keep = p;
                break;
            }
        }
        // Clearing the score is enough to drop a winner, as the search below and WinSituation pick
        // winners by m_winScore.
        for (int i = 0; i < chairs; ++i) {
            if (i != keep && t.m_winScore[i] > 0) {
                t.m_winScore[i] = 0;
                --winners;
            }
        }
    }
    // Leaves before the m_hu fields are written, so they keep their earlier values when nobody
    // wins.
    if (winners <= 0)
        return winners;
    WinnerSummary summary;
    for (int i = 0; i < chairs; ++i)
        if (t.m_winScore[i] > 0 && summary.lowest < 0)
            summary.lowest = i;
    t.m_huLoser = loser;
    t.m_huWinnerCount = winners;
    t.m_huCard = card;
    t.m_huFirstWinner = summary.lowest;
    return winners;
}

int MeldTable::SettleWinOnDiscard(int, int source, int card)
{
    // The discarder is both the seat left out and the loser; -1 as the second seat to skip matches
    // no chair.
    return SettleOnCard(*this, source, -1, card, kSituationDiscard, source);
}

int MeldTable::SettleRobbedExposedFour(int, int source, int card)
{
    // Discarder and maker are different seats here. Both are left out, and the loser is the maker,
    // not the discarder.
    return SettleOnCard(*this, source, m_robFourSeat, card, kSituationRobbedFour, m_robFourSeat);
}

int MeldTable::SettleRobbedAddedFour(int, int source, int card)
{
    // For an added four the source is the maker, so the two exclusions fall on one seat and the
    // rest are scored.
    return SettleOnCard(*this, source, m_robFourSeat, card, kSituationRobbedFour, m_robFourSeat);
}

int MeldTable::SettleSelfDrawnWin(int claimant, int, int card)
{
    if (!MeldSeat(claimant))
        return 0;
    // One seat is scored instead of the whole table, as the card lies in the claimant's own hand.
    // m_huLoser is not written, since no other seat supplied the card.
    m_winScore[claimant] = EvaluateClaimWin(claimant, card, &m_winResult[claimant], kSituationSelfDrawn);
    if (m_winScore[claimant] < 1)
        return 0;
    m_huWinnerCount = 1;
    m_huFirstWinner = claimant;
    m_huCard = card;
    return 1;
}

int MeldTable::WinSituation()
{
    m_outcome = 0;
    int winners = 0;
    int highest = -1;
    for (int i = 0; i < m_chairCount && i < kMeldSeats; ++i) {
        if (m_winScore[i] >= 1) {
            ++winners;
            highest = i;
        }
    }
    if (highest < 0)
        return m_outcome;  // no winner: no win record to read
    // The winners of one settlement share the card and the situation, so the flags of one seat
    // stand for all. Two winners with the discard flag give 0x1000000 plus 0x10000000, which is
    // 0x11000000.
    const int flags = m_winResult[highest].handFlags;
    if (flags & kWinOnDiscard)
        m_outcome |= 0x1000000;
    if (flags & kWinSelfDrawn)
        m_outcome |= 0x2000000;
    if (flags & kWinRobbedFour)
        m_outcome |= 0x4000000;
    if (winners > 1)
        m_outcome |= 0x10000000;
    return m_outcome;
}

int MeldTable::ClaimReplyCode(int seat)
{
    // A seat out of range gets the failed code without its score being read.
    return MeldSeat(seat) && m_winScore[seat] == kRefusedWinScore ? kReplyRefused : kReplyFailed;
}

int MeldTable::SeatsThatCanWin(const ClaimRecord* r, int* out)
{
    // The first four ints repeat the claim and the seats follow, so the answer for seat 2 goes to
    // out[6].
    out[0] = r->claimant;
    out[1] = r->source;
    out[2] = r->card;
    out[3] = r->fourKind;
    int count = 0;
    for (int i = 0; i < m_chairCount && i < kMeldSeats; ++i) {
        if (i == r->source || i == r->claimant)
            continue;
        WinResult scratch{};
        const int win = IsWin(i, r->card, &scratch, kSituationRobbedFour);
        if (win & 8) {
            // Slots of seats that cannot rob are not written, so the caller must clear them
            // beforehand to tell them apart.
            out[4 + i] = win;
            ++count;
        }
    }
    return count;
}
