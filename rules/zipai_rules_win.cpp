// Winning hands: the search entry, hu-xi, the hu claim, its settlement and the
// two ways of declaring a win.
#include <algorithm>

#include "brx/log.h"
#include "rules/hand_evaluation.h"
#include "rules/zipai_rules.h"
#include "rules/zipai_split_search.h"

namespace {

// The situation bits that EvaluateWin accepts from its caller and that WinSituation reads back
// from the winner's record, so other flags do not pass through either place.
constexpr int kSituationBits = kZiPaiOnDiscard | kZiPaiSelfDrawn | kZiPaiOnTurnedUp;
constexpr int kCardTurnedUp = -3;

}  // namespace

// The value -1 stands for no separate card and is accepted. Any other card must lie below both the
// fixed capacity and the deck size in use.
bool ZiPaiRules::CardOrNone(int card) const
{
    return card == -1 || (card >= 0 && card < kDeckCards && card < m_deckSize);
}

// This is the score callback of the split search as well as the body of ScoreWin. Its last
// parameter is ignored, so the situation affects a score only through what is already in the
// result, such as the meld types the search chose. Bad input scores 0, which callers read as no
// win.
int ZiPaiRules::CountHuXi(int seat, int card, WinResult* result, int)
{
    if (!result || !ZiPaiSeat(seat) || !CardOrNone(card)) return 0;
    return ZiPaiScoreSplit(QueryFor(seat, card, 0), *result);
}

// Works on a prepared copy, so the caller's counts stay as they were. The search starts at depth 0
// with no pair used and keeps the highest scoring split in found and score. A hand that cannot be
// prepared or split returns 0.
int ZiPaiRules::EvaluateHand(const int* counts, int card, WinResult* best, int flags, int seat)
{
    if (!counts || !ZiPaiSeat(seat) || !CardOrNone(card)) return 0;
    WinResult current{};
    int prepared[kCountVectorSize];
    int score = 0;
    WinResult found{};
    if (ZiPaiPrepareSplit(std::span<const int>(counts, kCountVectorSize), KindOfCard(card), prepared, current)) {
        int depth = 0;
        if (!DecomposeHand(prepared, &found, &score, 0, seat, card, &current, flags, m_searchTarget, &depth))
            score = 0;
    }
    if (best) {
        // The caller's handFlags survive both outcomes, while the rest of the record is replaced
        // by the best split or cleared when there is none.
        const int handFlags = best->handFlags;
        *best = score > 0 ? found : WinResult{};
        best->handFlags = handFlags;
    }
    return score > 0 ? score : 0;
}

// Binds the generic search level to this table: a complete split is scored by CountHuXi, and the
// next level is this method again. All levels share counts, current and depth, so a level must
// leave counts as it found them before its caller tries another meld. Only pairUsed differs from
// level to level.
int ZiPaiRules::DecomposeHand(int* counts, WinResult* best, int* bestScore, int pairUsed, int seat, int card,
                              WinResult* current, int flags, int target, int* depth)
{
    if (!counts || !best || !bestScore || !current || !depth) return 0;
    return zipai_detail::SplitLevel(
        counts, best, bestScore, pairUsed != 0, current, target, flags, depth,
        [&](WinResult& split) { return CountHuXi(seat, card, &split, flags); },
        [&](bool pairAfter) {
            return DecomposeHand(counts, best, bestScore, pairAfter ? 1 : 0, seat, card, current, flags, target,
                                 depth);
        });
}

// Returns kClaimHu or 0, not the score. The hand is evaluated before the refusal is checked, so
// result can hold a full split even when the answer is 0. Pass card -1 when the winning card is
// already among the seat's counts.
int ZiPaiRules::IsWin(int seat, int card, WinResult* result, int situation)
{
    if (!ZiPaiSeat(seat)) return 0;
    WinResult scratch{};
    WinResult* target = result ? result : &scratch;
    if (EvaluateHand(m_seatCounts[seat], card, target, situation, seat) <= 0) return 0;
    return IsClaimAllowed(seat, card, kRefuseHu) ? kClaimHu : 0;
}

int ZiPaiRules::IsBasicWin(int seat, int card, WinResult* result, int situation)
{
    return IsWin(seat, card, result, situation);
}

// The self-drawn bit matters to the split: three equal cards are then tried as kZiPaiOwnThree
// instead of kZiPaiPeng, and four as kZiPaiOwnFour instead of kZiPaiFourFromThree.
int ZiPaiRules::IsDealtHandWin(int seat, int card)
{
    WinResult scratch{};
    return IsWin(seat, card, &scratch, kZiPaiSelfDrawn) ? kClaimHu : 0;
}

// Finds the best split first and then scores it, returning that score. Unlike IsWin it does not
// ask whether the seat has refused this hu, so callers that care must check that themselves.
int ZiPaiRules::EvaluateWin(int seat, int card, WinResult* result, int situation)
{
    if (!result || !ZiPaiSeat(seat)) return 0;
    // Written before the search, so the flags in result change even if the hand turns out not to
    // win.
    result->handFlags = situation & kSituationBits;
    WinResult found{};
    if (EvaluateHand(m_seatCounts[seat], card, &found, situation, seat) <= 0) return 0;
    MergeWinResult(found, *result);
    const int score = ScoreWin(seat, card, &found, situation);
    if (score <= 0) return 0;
    *result = found;
    return score;
}

int ZiPaiRules::EvaluateClaimWin(int seat, int card, WinResult* result, int situation)
{
    return EvaluateWin(seat, card, result, situation);
}

int ZiPaiRules::ScoreWin(int seat, int card, WinResult* result, int situation)
{
    return CountHuXi(seat, card, result, situation);
}

// Appends the seat's shown melds to result, choosing lists by bit: 0x2 for fours, 0x1 for threes
// and 0x4 for runs. They are appended in that order whatever the bits; 0x5 gives threes, then
// runs. The return value is the total meld count, including melds that were there before the call.
int ZiPaiRules::AddShownMeldsToResult(int seat, WinResult* result, int lists)
{
    if (!result || !ZiPaiSeat(seat)) return 0;
    const auto kinds3 = [this](const MeldRecord& m, int* k) {
        for (int i = 0; i < 3; ++i) k[i] = KindOfCard(m.cards[i]);
    };
    int k[3];
    if (lists & 0x2) {
        // Fours are entered as a peng of their first three kinds with -1 in the fourth place, so
        // later steps see them as threes.
        for (int list : {kListConcealedFour, kListFourFromThree, kListAddedFour})
            for (const MeldRecord& m : m_meldLists[list][seat]) {
                kinds3(m, k);
                AppendMeldKinds(*result, kZiPaiPeng, k[0], k[1], k[2], -1);
            }
    }
    if (lists & 0x1) {
        for (const MeldRecord& m : m_meldLists[kListPeng][seat]) {
            const int state = CardState(m.cards[0]);
            // A three that has grown into an added four can still be in this list, which
            // SettleFinalHook relies on. The state of its first card decides whether it is entered
            // here.
            if (state != kCardPengHand && state != kCardPengClaimed) continue;
            kinds3(m, k);
            AppendMeldKinds(*result, kZiPaiPeng, k[0], k[1], k[2], -1);
        }
    }
    if (lists & 0x4) {
        for (const MeldRecord& m : m_meldLists[kListChi][seat]) {
            kinds3(m, k);
            std::sort(k, k + 3);
            AppendMeldKinds(*result, kZiPaiCombination, k[0], k[1], k[2], -1);
        }
        // This pass covers the whole record, so combinations that came from the hand split are put
        // in ascending order too. The bound keeps the loop inside the array if meldCount is larger
        // than it.
        for (int m = 0; m < std::min<int>(result->meldCount, kWinResultMelds); ++m)
            if (result->melds[m].type == kZiPaiCombination) std::sort(result->melds[m].kinds, result->melds[m].kinds + 3);
    }
    return result->meldCount;
}

// Tries every kind in the deck as the winning card and returns the best score, or 0 if none wins.
// On a tie the kind met first stays, and out is left untouched when nothing wins.
int ZiPaiRules::BestWinOverAllCards(int seat, WinResult* out)
{
    if (!ZiPaiSeat(seat)) return 0;
    bool tried[kCountVectorSize] = {};
    int best = 0;
    for (int card = 0; card < m_deckSize && card < kDeckCards; ++card) {
        const int kind = KindOfCard(card);
        // Cards of one kind give the same counts, so only the first card of each kind is
        // evaluated.
        if (kind < 0 || tried[kind]) continue;
        tried[kind] = true;
        WinResult record{};
        const int score = EvaluateWin(seat, card, &record, 0x1);
        if (score > best) {
            best = score;
            if (out) *out = record;
        }
    }
    return best;
}

int ZiPaiRules::IsPlayOpen()
{
    return (m_status & kStatusStopped) == 0 ? 1 : 0;
}

// Fills out, which must hold eight ints: four describing the claim, then one answer per seat from
// index 4. With claimant 0 and source 2 only seat 1 is tested, and its answer goes to out[5]. The
// return value is the number of seats that can win.
int ZiPaiRules::SeatsThatCanWin(const ClaimRecord* record, int* out)
{
    if (!record || !out) return 0;
    std::fill(out, out + 8, 0);
    out[0] = record->claimant;
    out[1] = record->source;
    out[2] = record->card;
    out[3] = record->fourKind;
    // When claimant and source are the same seat the added-four option applies, otherwise the
    // exposed-four option. If it is off, the method returns 0 with the claim fields already filled
    // in.
    const DWORD needed = record->claimant == record->source ? kOptionRobAddedFour : kOptionRobExposedFour;
    if ((m_options & needed) == 0) return 0;
    int n = 0;
    for (int s = 0; s < m_chairCount && s < kZiPaiSeats; ++s) {
        if (s == record->claimant || s == record->source) continue;
        WinResult scratch{};
        const int win = IsWin(s, record->card, &scratch, kZiPaiOnTurnedUp);
        if (!win) continue;
        out[4 + s] = win;
        m_noOption[s] = 0;
        ++n;
    }
    return n;
}

// Passing the seat as its own owner, with no discard, makes DeclareWin choose the self-drawn
// situation.
int ZiPaiRules::DeclareSelfDrawnWin(int seat)
{
    return DeclareWin(seat, 0, seat, 0);
}

// Declares a win for a hand whose counts already include the winning card, hence the card -1
// throughout. The situation is a discard if onDiscard is set, self-drawn if the owner is the seat
// itself, and otherwise a card turned up by another seat.
int ZiPaiRules::DeclareWin(int seat, int, int owner, int onDiscard)
{
    if (!ZiPaiSeat(seat)) return 0;
    const int situation = onDiscard ? kZiPaiOnDiscard : (owner == seat ? kZiPaiSelfDrawn : kZiPaiOnTurnedUp);
    WinResult scratch{};
    // Checked before anything is written, so a refused declaration leaves scores, winner and claim
    // options as they were.
    if (!IsWin(seat, -1, &scratch, situation)) return 0;
    std::fill(std::begin(m_winScore), std::end(m_winScore), 0);
    m_winScore[seat] = EvaluateWin(seat, -1, &m_winResult[seat], situation);
    // Only a discard has a loser to name; -1 means that no single seat gave the card.
    m_huLoser = situation == kZiPaiOnDiscard ? owner : -1;
    m_huFirstWinner = seat;
    m_huWinnerCount = 1;
    m_huCard = -1;
    if (situation != kZiPaiOnDiscard && IsWallExhausted(seat)) m_winResult[seat].handFlags |= kZiPaiWallUsedUp;
    CloseRobbingWindow();
    ClearClaimOptions();
    return 1;
}

// Collects the threes and fours held in hand directly, without a split search, so the other cards
// need not form melds. Three cards of kind 5 become an own three 5, 5, 5, -1. The record is
// cleared first and keeps only the self-drawn bit of the situation.
int ZiPaiRules::ScoreConcealedSets(int seat, int, WinResult* result, int situation)
{
    if (!result || !ZiPaiSeat(seat)) return 0;
    ClearWinResult(*result);
    result->handFlags = situation & kZiPaiSelfDrawn;
    int counts[kCountVectorSize];
    std::copy(m_seatCounts[seat], m_seatCounts[seat] + kCountVectorSize, counts);
    for (int k = 0; k < kZiPaiKindSlots; ++k) {
        if (counts[k] == 3)
            AddMeldKinds(result, kZiPaiOwnThree, k, k, k, -1);
        else if (counts[k] == 4)
            AddMeldKinds(result, kZiPaiOwnFour, k, k, k, k);
        else
            continue;
        counts[k] = 0;
    }
    return ScoreWin(seat, -1, result, situation);
}

// Settles a hu claim in one of three ways: an opening of many sets, the banker's dealt win, or a
// walk round the table for a win on a card. In the walk the first seat in turn order that scores
// wins, which need not be the seat that sent the claim. Returns 1 once a winner is recorded and 0
// otherwise.
int ZiPaiRules::SettleHuClaim(const ClaimRecord* record)
{
    if (!record || !ZiPaiSeat(record->claimant)) return 0;
    std::fill(std::begin(m_winScore), std::end(m_winScore), 0);
    WinResult saved[kMeldSeats];
    // EvaluateWin writes into the seats' records even when it fails, so the old ones are kept for
    // restore to put back.
    std::copy(std::begin(m_winResult), std::end(m_winResult), saved);
    const int claimant = record->claimant;
    const int source = record->source;
    const int card = record->card;
    const int code = record->listed[0];
    const auto restore = [&] {
        std::copy(std::begin(saved), std::end(saved), m_winResult);
        std::fill(std::begin(m_winScore), std::end(m_winScore), 0);
        return 0;
    };
    int winner = -1;
    bool onDiscard = false;
    // The claim's code counts only if the table's own flag for that seat agrees. A code that does
    // not match falls through to the walk below.
    if (code == kOpeningManySets && m_openingFlag[claimant] == kOpeningManySets) {
        m_winScore[claimant] = ScoreConcealedSets(claimant, 0, &m_winResult[claimant], kZiPaiSelfDrawn);
        if (m_winScore[claimant] <= 0) return restore();
        winner = claimant;
    } else if (code == kOpeningDealtWin && claimant == m_banker && m_openingFlag[claimant] == kOpeningDealtWin) {
        // The banker's dealt hand wins as a self-drawn hand; its 21st card is
        // already among its counts.
        m_winScore[claimant] = EvaluateWin(claimant, -1, &m_winResult[claimant], kZiPaiSelfDrawn);
        if (m_winScore[claimant] <= 0) return restore();
        winner = claimant;
    } else {
        onDiscard = card >= 0 && CardState(card) == kCardRemoved;
        int g = ZiPaiSeat(source) ? source : claimant;
        int visits = std::min(m_chairCount, kZiPaiSeats);
        // The discarder cannot win on its own card, so the walk starts at the next chair and makes
        // one visit fewer: two with three chairs. Otherwise it starts at the source and visits
        // everyone.
        if (onDiscard) {
            g = NextChair(source);
            --visits;
        }
        const int kind = KindOfCard(card);
        for (int i = 0; i < visits; ++i, g = NextChair(g)) {
            if (!ZiPaiSeat(g)) continue;
            // The winner's own situation, whichever seat sent the claim: a
            // card the seat turned up itself is self-drawn for it.
            const int situation = onDiscard ? kZiPaiOnDiscard : (g == source ? kZiPaiSelfDrawn : kZiPaiOnTurnedUp);
            // A seat that let its hu on this card go may not win on it after all.
            if (card >= 0 && !IsClaimAllowed(g, card, kRefuseHu)) continue;
            const int bits = m_claimOptions[g];
            int score = 0;
            const int index = kind >= 0 ? ShownMeldIndexOfKind(g, kind, -1) : -1;
            // This seat may use the card for a four but has no hu option on it. The card then
            // joins the shown three instead of the hand, so the hand is tested with card -1.
            if (card >= 0 && (bits & (kZiPaiClaimFourFromPeng | kZiPaiClaimFourFromOwnThree)) &&
                !(bits & kZiPaiClaimHu) && index >= 0) {
                const MeldRecord three = m_meldLists[kListPeng][g][static_cast<std::size_t>(index)];
                const int bonus = ShownThreeBonus(kind, three.type);
                // The four's extra hu-xi is lent to the seat for this one test and taken back
                // whether or not it wins.
                m_shownHuXi[g] += bonus;
                WinResult scratch{};
                const bool wins = IsWin(g, -1, &scratch, situation) != 0;
                m_shownHuXi[g] -= bonus;
                if (wins) {
                    MeldRecord four = three;
                    four.cards[3] = card;
                    four.fromSeat = source;
                    four.type = three.type == kZiPaiOwnThree ? kZiPaiOwnThreeFour : kZiPaiPengFour;
                    AddMeld(g, four);
                    // The final score takes its situation from the card's holder instead of the
                    // claim's source, and this is read after the four has been added.
                    const int s = onDiscard ? situation : (HolderOf(card) == g ? kZiPaiSelfDrawn : kZiPaiOnTurnedUp);
                    score = EvaluateWin(g, -1, &m_winResult[g], s);
                }
            } else {
                score = EvaluateWin(g, card, &m_winResult[g], situation);
            }
            m_winScore[g] = std::max(score, 0);
            if (score > 0) {
                winner = g;
                break;
            }
        }
        if (winner < 0) return restore();
    }
    m_huLoser = onDiscard ? source : -1;
    m_huWinnerCount = 1;
    m_huCard = card;
    m_huFirstWinner = winner;
    if (!onDiscard && IsWallExhausted(winner)) m_winResult[winner].handFlags |= kZiPaiWallUsedUp;
    CloseRobbingWindow();
    ClearClaimOptions();
    return 1;
}

// Reports the situation of the first seat with a positive score and stores it in both m_situation
// and m_outcome. With no such seat all three are 0.
int ZiPaiRules::WinSituation()
{
    int bits = 0;
    for (int s = 0; s < m_chairCount && s < kZiPaiSeats; ++s) {
        if (m_winScore[s] > 0) {
            bits = m_winResult[s].handFlags & (kSituationBits | kZiPaiWallUsedUp);
            break;
        }
    }
    m_situation = bits;
    m_outcome = bits;
    return bits;
}

// Applies only when the seat has no peng, run or four from three on the table. The peng list can
// also hold threes of type kZiPaiOwnThree, and those rule it out too. The return value is the full
// set of flags, whereas ScoreAllShownWin returns its own bit alone.
int ZiPaiRules::ScoreConcealedHand(int seat, int, WinResult* result, int situation)
{
    if (!result || !MeldSeat(seat) || !(situation & 0x2)) return 0;
    if (!m_meldLists[kListPeng][seat].empty() || !m_meldLists[kListChi][seat].empty() ||
        !m_meldLists[kListFourFromThree][seat].empty())
        return 0;
    result->handFlags |= 0x10000000;
    return result->handFlags;
}

// Needs exactly one card left in hand and no concealed four.
int ZiPaiRules::ScoreAllShownWin(int seat, int, WinResult* result, int situation)
{
    if (!result || !ZiPaiSeat(seat) || !(situation & 0x1)) return 0;
    if (SumIntArray(m_seatCounts[seat], kCountVectorSize) != 1 || !m_meldLists[kListConcealedFour][seat].empty())
        return 0;
    result->handFlags |= 0x20000000;
    return 0x20000000;
}

// Moves the other losers' points onto one payer and leaves the total unchanged. With payer 1,
// points 12, -6, -6 become 12, -12, 0. Returns the payer's chair, or -1 with the points untouched
// when there is no winner or no valid payer.
int ZiPaiRules::ApplyPayForAll(ResultRecord* record, int, int, int* points)
{
    const int w = m_huFirstWinner;
    if (m_huWinnerCount < 1 || !ZiPaiSeat(w) || m_claimSources[w][2] < 0) return -1;
    const int payer = m_claimSources[w][2];
    if (!ValidChair(payer)) return -1;
    for (int c = 0; c < m_chairCount; ++c) {
        if (c == payer || points[c] >= 0) continue;
        points[payer] += points[c];
        points[c] = 0;
    }
    if (record && m_chairUser[payer])
        reinterpret_cast<MeldResultRecord*>(record)->payerUserId = static_cast<std::int32_t>(m_chairUser[payer]->userId);
    return payer;
}

int ZiPaiRules::SettleFinalHook(ResultRecord*, int, int, int* points)
{
    for (int c = 0; c < m_chairCount && c < kZiPaiSeats; ++c) {
        for (std::size_t i = 0; i < m_meldLists[kListConcealedFour][c].size(); ++i) {
            points[c] += 8;
            for (int j = 0; j < 4; ++j) points[j] -= 2;
        }
        // The seat that supplied the card pays one point for this four. If no valid chair is
        // recorded, nothing is paid.
        for (const MeldRecord& m : m_meldLists[kListFourFromThree][c]) {
            if (!ValidChair(m.fromSeat)) continue;
            points[c] += 1;
            points[m.fromSeat] -= 1;
        }
        for (const MeldRecord& m : m_meldLists[kListAddedFour][c]) {
            // An added four is paid for by the seat that fed the original three, so that three is
            // looked up by kind. If seat 2 fed the peng of seat 0, seat 0 gains one point and seat
            // 2 loses one.
            const int index = ShownMeldIndexOfKind(c, KindOfCard(m.cards[0]), -1);
            if (index < 0) continue;
            const int from = m_meldLists[kListPeng][c][static_cast<std::size_t>(index)].fromSeat;
            if (!ValidChair(from)) continue;
            points[c] += 1;
            points[from] -= 1;
        }
    }
    return 1;
}
