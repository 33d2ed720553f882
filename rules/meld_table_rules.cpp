// Dice, wall break, deal patterns, wildcards, bankers, the scoring extras and
// the meld layer's additions to the settlement.
#include <cstdlib>

#include "rules/hand_evaluation.h"
#include "rules/meld_table.h"
#include "rules/table_base_functions.h"

namespace {

// A shape tally has this many slots and is indexed by kind divided by m_valuesPerShape. The
// scorers read slots 0 to 2 as the suits and slot 3 as the honours.
constexpr int kShapeSlots = 5;

// The cast holds when the record was allocated with the size GetResultSize reports, since the
// fields read through it lie in this layer's larger record.
const MeldResultRecord* AsMeldResult(const ResultRecord* record)
{
    return reinterpret_cast<const MeldResultRecord*>(record);
}

}  // namespace

// The second pair is zeroed when its option is off, so a roll from an earlier hand cannot reach
// the start record, which copies the four dice.
int MeldTable::RollDice()
{
    RollTwoDice(&m_dice[0], &m_dice[1]);
    if (m_options & kOptionSecondDice) {
        RollTwoDice(&m_dice[2], &m_dice[3]);
    } else {
        m_dice[2] = m_dice[3] = 0;
    }
    return 1;
}

// Counts seat sections from the banker by the first two dice, then moves in by twice their sum.
// With 4 chairs, 136 cards, dice 3 and 4 and banker 1: s is 7, m is 3, per is 34, so (4 - 3) * 34
// + 14 + 34 gives 82. An empty table or deck returns 0 before the divisions.
int MeldTable::WallStart()
{
    if (m_chairCount <= 0 || m_deckSize <= 0)
        return 0;
    const int s = m_dice[0] + m_dice[1];
    const int m = s % m_chairCount;
    const int per = m_deckSize / m_chairCount;
    return ((m_chairCount - m) * per + 2 * s + m_banker * per) % m_deckSize;
}

// Takes back the 2 * s that WallStart added, so it needs the same dice and a stored m_wallStart.
// With a start of 82 and a sum of 7 the index is 68. Near the front it wraps: a start of 10 gives
// 132. Without wildcards the answer is -1, which IndicatorCard passes on.
int MeldTable::IndicatorIndex()
{
    if ((m_options & kOptionWildcards) == 0 || m_deckSize <= 0)
        return -1;
    const int s = m_dice[0] + m_dice[1];
    return ((m_wallStart + m_deckSize - 2 * s) % m_deckSize + m_deckSize) % m_deckSize;
}

// Needs m_indicatorIndex and a shuffled deck in place, and returns a card id. With
// kOptionWildcardIsNext this is the card after the one lying at the index.
int MeldTable::IndicatorCard()
{
    if ((m_options & kOptionWildcards) == 0 || m_indicatorIndex < 0 ||
        m_indicatorIndex >= static_cast<int>(m_deck.size()))
        return -1;
    const int card = m_deck[m_indicatorIndex].id;
    return (m_options & kOptionWildcardIsNext) ? WildcardAfter(card) : card;
}

int MeldTable::FirstReceiver()
{
    return m_banker;
}

// Steps to the next card and wraps at the end of a group. Ids 0 to 107 form three runs of 36, so
// 35 goes back to 0. From 108 on, the ids repeat in sevens, four of one group and then three of
// another: 117 gives 118, but 118 gives 108 and 121 gives 112. A wrapped result is a card of the
// first seven, so compare it by kind and not by id.
int MeldTable::WildcardAfter(int card)
{
    switch (card) {
    case 35:
        return 0;
    case 71:
        return 36;
    case 107:
        return 72;
    case 111:
    case 118:
    case 125:
    case 132:
        return 108;
    case 114:
    case 121:
    case 128:
    case 135:
        return 112;
    default:
        return card + 1;
    }
}

int MeldTable::CardsPerSeat()
{
    return (m_options & kOptionSixteenCards) ? 16 : 13;
}

// Deals from m_wallStart in blocks of four, so the start, the first receiver and the deck order
// must be set before. The checks come before the first card moves, so a return of 0 leaves the
// hands as they were.
int MeldTable::Deal()
{
    const int perSeat = CardsPerSeat();
    if ((perSeat != 13 && perSeat != 16) || m_deckSize <= 0 || static_cast<int>(m_deck.size()) < m_deckSize)
        return 0;
    int position = m_wallStart;
    auto give = [&](int chair, int n) {
        for (int i = 0; i < n; ++i) {
            // The position wraps at m_deckSize because the break can lie near the end of the wall.
            // State, holder and the seat's counts change together; the scoring reads the counts,
            // not the deck.
            CardRecord& record = m_deck[position % m_deckSize];
            position = (position + 1) % m_deckSize;
            record.state = kCardInHand;
            record.holder = chair;
            AddToCounts(chair, record.id);
        }
    };
    // Three rounds give 12 cards, and the single cards below bring a seat to 13. Four rounds give
    // the full 16.
    const int rounds = perSeat == 13 ? 3 : 4;
    for (int round = 0; round < rounds; ++round) {
        int chair = m_firstReceiver;
        for (int i = 0; i < m_chairCount; ++i, chair = NextChair(chair))
            give(chair, 4);
    }
    if (perSeat == 13) {
        // The first receiver takes its 13th card and its extra one together, so it starts with 14
        // cards and the other seats with 13.
        give(m_firstReceiver, 2);
        int chair = NextChair(m_firstReceiver);
        for (int i = 1; i < m_chairCount; ++i, chair = NextChair(chair))
            give(chair, 1);
    } else {
        give(m_firstReceiver, 1);
    }
    return 1;
}

// The extra 1 is the first receiver's additional card, so this total must stay in step with Deal.
// Four seats of 13 take 53 cards; with a wall start of 82 in a deck of 136 the front is then at
// 135.
int MeldTable::AfterDeal()
{
    const int perSeat = CardsPerSeat();
    if (perSeat == 13 || perSeat == 16)
        m_frontTaken = m_chairCount * perSeat + 1;
    if (m_deckSize > 0)
        m_frontPos = (m_wallStart + m_frontTaken) % m_deckSize;
    return 1;
}

int MeldTable::CountSeatWildcards(int seat)
{
    if (!MeldSeat(seat))
        return 0;
    int countB = 0;
    // The call returns the count for the first wildcard card and puts the one for the second into
    // countB, so the seat's total is the sum.
    const int countA = CountWildcardsHeld(m_seatCounts[seat], m_indicatorCard, m_wildcardCardB, &countB, m_options);
    return countA + countB;
}

int MeldTable::TestBonusCard(int card)
{
    return IsBonusCard(card, m_indicatorCard, m_wildcardCardB, m_options);
}

// --- Bankers ------------------------------------------------------------------------------------

int MeldTable::ChooseFirstBanker()
{
    return m_handCount == 1 ? RandomBelow(m_chairCount) : m_banker;
}

// Call this after FillResult has stored nextBanker and before m_banker is changed, because the
// repeat count compares the two.
int MeldTable::NextBanker(const ResultRecord* record, int hostB)
{
    CountBankerRepeat(record, hostB);
    return AsMeldResult(record)->nextBanker;
}

// Reads huWinnerCount from the record, not from the table, so FillResult has to write that field
// first. The banker stays on a positive win score of its own; when another seat wins, the role
// passes on.
int MeldTable::ChooseNextBanker(const ResultRecord* record, int)
{
    if (m_outcome & 0x2)
        return NextChair(m_banker);
    if (AsMeldResult(record)->huWinnerCount == 0)
        return 0;
    if (MeldSeat(m_banker) && m_winScore[m_banker] > 0)
        return m_banker;
    return NextChair(m_banker);
}

// The count starts at 1 for a new banker, not at 0. A banker who keeps the role twice stands at 3.
int MeldTable::CountBankerRepeat(const ResultRecord* record, int)
{
    if (AsMeldResult(record)->nextBanker == m_banker)
        ++m_bankerRepeat;
    else
        m_bankerRepeat = 1;
    return m_bankerRepeat;
}

// --- The wildcard-run rule -------------------------------------------------------------------

int MeldTable::OnWildcardDiscarded(int seat, int)
{
    if (MeldSeat(seat))
        ++m_wildDiscards[seat];
    // The first seat to discard a wildcard owns the run. While it is open, wildcards from other
    // seats neither lengthen it nor take it over, though m_wildDiscards still counts them. If seat
    // 2 discards two wildcards and seat 0 one, the run stays with seat 2 at 2.
    if (m_options & kOptionWildcardRun) {
        if (m_streakSeat == -1) {
            m_streakSeat = seat;
            m_streakCount = 1;
        } else if (m_streakSeat == seat) {
            ++m_streakCount;
        }
    }
    return 0;
}

// A different card ends the run when it comes from the run's owner; discards of other seats leave
// it open.
int MeldTable::OnOtherDiscarded(int seat, int)
{
    if (seat == m_streakSeat) {
        m_streakSeat = -1;
        m_streakCount = 0;
    }
    return 0;
}

// --- Scoring -------------------------------------------------------------------------------------

int MeldTable::ScoreWin(int seat, int card, WinResult* result, int situation)
{
    using Extra = int (MeldTable::*)(int, int, WinResult*, int);
    struct Entry {
        int bit;
        Extra extra;
    };
    // An entry's bit is both the switch in m_scoreOptions and the bit its method marks in
    // handFlags, so the two must be changed together. The order counts too: ScoreNoWildcard runs
    // before ScoreWildcardsInPlace, which calls it again and restores the flags.
    static constexpr Entry extras[] = {
        {0x100, &MeldTable::ScoreHeavenlyHand},     {0x200, &MeldTable::ScoreEarthlyHand},
        {0x800, &MeldTable::ScoreBankerWin},        {0x1000, &MeldTable::ScoreAllThrees},
        {0x2000, &MeldTable::ScoreOneSuit},         {0x4000, &MeldTable::ScoreMixedOneSuit},
        {0x8000, &MeldTable::ScoreHonoursOnly},     {0x10000, &MeldTable::ScoreNoWildcard},
        {0x20000, &MeldTable::ScoreWildcardsInPlace}, {0x40000, &MeldTable::ScoreThreeWildcards},
        {0x80000, &MeldTable::ScoreFourWildcards},  {0x100000, &MeldTable::ScoreAfterFour},
        {0x200000, &MeldTable::ScoreSingleCardWait}, {0x400000, &MeldTable::ScoreLastWallCard},
        {0x10000000, &MeldTable::ScoreConcealedHand}, {0x20000000, &MeldTable::ScoreAllShownWin},
    };
    // The return values are dropped here; what an extra awards is kept in handFlags.
    for (const Entry& e : extras)
        if (m_scoreOptions & e.bit)
            (this->*e.extra)(seat, card, result, situation);
    // The streak comes after the table because it sets bit 0x2, which ScoreEarthlyHand tests. Run
    // earlier, it could change that method's answer.
    if ((m_scoreOptions2 & 0x1) && (m_scoreOptions2 & 0x2) && (result->waitFlags & kWaitPairedWithWildcard))
        ScoreWildcardStreak(seat, card, result, situation);
    return 0;
}

namespace {

// Returns the bit it sets, so a nonzero result from a scorer means that the extra was awarded.
int Mark(WinResult* result, int bit)
{
    result->handFlags |= bit;
    return bit;
}

// With one of these types in melds[0] the result names a special hand as a whole. The shape
// scorers then give up, and ScoreWildcardsInPlace takes its own path.
bool IsSpecialMarker(int type)
{
    return type == kWinMeldThirteenApart || type == kWinMeldSevenHonours || type == kWinMeldAllHonours ||
           type == kWinMeldAll258;
}

}  // namespace

// A discard or meld at one seat is enough to refuse it, not just one of the winner's. Bonus cards
// are checked for the banker alone.
int MeldTable::ScoreHeavenlyHand(int seat, int, WinResult* result, int)
{
    for (int i = 0; i < m_chairCount && i < kMeldSeats; ++i) {
        for (const auto& lists : m_meldLists)
            if (!lists[i].empty())
                return 0;
        if (!m_discardList[i].empty())
            return 0;
    }
    if (seat != m_banker || !MeldSeat(m_banker) || !m_bonusList[m_banker].empty())
        return 0;
    return Mark(result, 0x100);
}

// Looks at the winner's own lists, so claims between other seats do not spoil it.
int MeldTable::ScoreEarthlyHand(int seat, int, WinResult* result, int)
{
    if (seat == m_banker || !MeldSeat(seat))
        return 0;
    for (int list = 0; list <= kListConcealedFour; ++list)
        if (!m_meldLists[list][seat].empty())
            return 0;
    if (!m_discardList[seat].empty() || !m_bonusList[seat].empty())
        return 0;
    const int r = result->handFlags;
    // Bits 0x1 and 0x2 must be in handFlags before ScoreWin runs. The first goes with no draw so
    // far, the second with exactly one.
    if ((m_drawCount[seat] == 0 && (r & 0x1)) || (m_drawCount[seat] == 1 && (r & 0x2)))
        return Mark(result, 0x200);
    return 0;
}

int MeldTable::ScoreBankerWin(int seat, int, WinResult* result, int)
{
    return seat == m_banker ? Mark(result, 0x800) : 0;
}

// Shown chis are ruled out by the seat's list and runs in the hand by the meld types. The pair
// limit turns away a hand of seven pairs, which would otherwise pass the type test.
int MeldTable::ScoreAllThrees(int seat, int, WinResult* result, int)
{
    if (!MeldSeat(seat) || !m_meldLists[kListChi][seat].empty())
        return 0;
    int pairs = 0;
    for (int i = 0; i < result->meldCount && i < kWinResultMelds; ++i) {
        const int type = result->melds[i].type;
        if (type != kWinMeldThree && type != kWinMeldPair && type != kWinMeldFour)
            return 0;
        if (type == kWinMeldPair)
            ++pairs;
    }
    return pairs < 2 ? Mark(result, 0x1000) : 0;
}

int MeldTable::ScoreOneSuit(int seat, int card, WinResult* result, int situation)
{
    if (result->meldCount > 0 && IsSpecialMarker(result->melds[0].type))
        return 0;
    int v[kShapeSlots] = {};
    // CountResultShapes clears v and CountShownShapes adds to it, so they must run in this order.
    // Flag 1 lets a substitute card count as the suit of the wildcard; the two scorers that follow
    // pass 0 and take such a card by its own kind.
    CountResultShapes(seat, card, result, situation, 1, v);
    CountShownShapes(seat, 1, v);
    return CountShapes(v) == 1 && (v[0] || v[1] || v[2]) ? Mark(result, 0x2000) : 0;
}

int MeldTable::ScoreMixedOneSuit(int seat, int card, WinResult* result, int situation)
{
    if (result->meldCount > 0 && IsSpecialMarker(result->melds[0].type))
        return 0;
    int v[kShapeSlots] = {};
    CountResultShapes(seat, card, result, situation, 0, v);
    CountShownShapes(seat, 0, v);
    // Two shapes are not enough, as they could be two suits. A tally of {9, 0, 0, 2, 0} scores,
    // while {9, 3, 0, 0, 0} fails on v[3].
    return CountShapes(v) == 2 && (v[0] || v[1] || v[2]) && v[3] ? Mark(result, 0x4000) : 0;
}

int MeldTable::ScoreHonoursOnly(int seat, int card, WinResult* result, int situation)
{
    if (result->meldCount > 0 && IsSpecialMarker(result->melds[0].type))
        return 0;
    int v[kShapeSlots] = {};
    CountResultShapes(seat, card, result, situation, 0, v);
    CountShownShapes(seat, 0, v);
    return CountShapes(v) == 1 && v[3] ? Mark(result, 0x8000) : 0;
}

int MeldTable::ScoreNoWildcard(int seat, int card, WinResult* result, int situation)
{
    if ((m_options & kOptionWildcards) == 0 || !MeldSeat(seat))
        return 0;
    int counts[kCountVectorSize];
    for (int i = 0; i < kCountVectorSize; ++i)
        counts[i] = m_seatCounts[seat][i];
    const int kind = CardKindIndex(card, m_options);
    // A self-drawn card is already in the seat's counts. It is taken out of the copy so that the
    // hand and the winning card are tested separately.
    if ((situation & kSituationSelfDrawn) && kind > 0 && kind < kCountVectorSize && counts[kind] > 0)
        --counts[kind];
    int heldB = 0;
    const int held = CountWildcardsHeld(counts, m_indicatorCard, m_wildcardCardB, &heldB, m_options) + heldB;
    if (held != 0 || IsWildcardCard(card, m_indicatorCard, m_wildcardCardB, m_options))
        return 0;
    return Mark(result, 0x10000);
}

// Awards a win in which wildcards are present but stand for themselves. A hand without wildcards
// is refused first, as it belongs to ScoreNoWildcard.
int MeldTable::ScoreWildcardsInPlace(int seat, int card, WinResult* result, int situation)
{
    if ((m_options & kOptionWildcards) == 0)
        return 0;
    // ScoreNoWildcard marks its bit as it answers, even when that extra is switched off. Restoring
    // the old flags removes such a mark but keeps one already earned through the table.
    const int flagsBefore = result->handFlags;
    if (ScoreNoWildcard(seat, card, result, situation)) {
        result->handFlags = flagsBefore;  // only asked here, not scored
        return 0;
    }
    if (result->meldCount > 0 && IsSpecialMarker(result->melds[0].type)) {
        if (!MeldSeat(seat))
            return 0;
        // Rebuilds the complete hand with the winning card in it once: a self-drawn card is
        // removed and put back, a discard is just added.
        int counts[kCountVectorSize];
        for (int i = 0; i < kCountVectorSize; ++i)
            counts[i] = m_seatCounts[seat][i];
        const int kind = CardKindIndex(card, m_options);
        if ((situation & kSituationSelfDrawn) && kind > 0 && kind < kCountVectorSize && counts[kind] > 0)
            --counts[kind];
        if (kind > 0 && kind < kCountVectorSize)
            ++counts[kind];
        WinResult scratch{};
        const int special = result->melds[0].type == kWinMeldThirteenApart  ? kHandThirteenApart
                            : result->melds[0].type == kWinMeldSevenHonours ? kHandSevenHonours
                            : result->melds[0].type == kWinMeldAllHonours   ? kHandAllHonours
                                                                            : kHandAll258;
        // The same special hand must come out again from the plain counts. It is built in scratch,
        // so the melds of the real result stay as they are.
        if (!DecomposeWinShape(counts, 0, 0, -1, -1, kind, m_options, m_scoreOptions, scratch, special))
            return 0;
        return Mark(result, 0x20000);
    }
    // Either no slot was filled by a wildcard, or the melds also hold with the wildcards at their
    // natural value.
    if (CountWildcardSlots(*result) == 0 ||
        CountNaturalValidWildcardMelds(*result, m_indicatorCard, m_wildcardCardB, m_options) > 0)
        return Mark(result, 0x20000);
    return 0;
}

int MeldTable::ScoreThreeWildcards(int seat, int, WinResult* result, int)
{
    if ((m_options & kOptionWildcards) == 0)
        return 0;
    return CountSeatWildcards(seat) == 3 ? Mark(result, 0x40000) : 0;
}

// The test is for exactly four, as the one above is for exactly three, so one hand cannot earn
// both.
int MeldTable::ScoreFourWildcards(int seat, int, WinResult* result, int)
{
    if ((m_options & kOptionWildcards) == 0)
        return 0;
    return CountSeatWildcards(seat) == 4 ? Mark(result, 0x80000) : 0;
}

// m_fourChain must be running, and the seat must own a four of some sort or a bonus card set
// aside.
int MeldTable::ScoreAfterFour(int seat, int, WinResult* result, int)
{
    if (!MeldSeat(seat) || m_fourChain == 0)
        return 0;
    const bool four = !m_meldLists[kListFourFromThree][seat].empty() ||
                      !m_meldLists[kListConcealedFour][seat].empty() || !m_meldLists[kListAddedFour][seat].empty();
    return four || !m_bonusList[seat].empty() ? Mark(result, 0x100000) : 0;
}

// Counts the hand as it stood before the win. A self-drawn win with two cards in hand waited on
// one; on a discard the winning card is not in the count.
int MeldTable::ScoreSingleCardWait(int seat, int, WinResult* result, int situation)
{
    int cards = SeatCardCount(seat);
    if (situation & kSituationSelfDrawn)
        --cards;
    return cards == 1 ? Mark(result, 0x200000) : 0;
}

int MeldTable::ScoreLastWallCard(int seat, int, WinResult* result, int situation)
{
    return (situation & kSituationSelfDrawn) && IsWallExhausted(seat) ? Mark(result, 0x400000) : 0;
}

// Claimed melds spoil the extra, but a concealed four does not.
int MeldTable::ScoreConcealedHand(int seat, int, WinResult* result, int)
{
    if (!MeldSeat(seat))
        return 0;
    for (int list = kListPeng; list <= kListFourFromThree; ++list)
        if (!m_meldLists[list][seat].empty())
            return 0;
    return Mark(result, 0x10000000);
}

// Needs bit 0x1 in handFlags from before ScoreWin, a single card left in hand and no concealed
// four.
int MeldTable::ScoreAllShownWin(int seat, int, WinResult* result, int)
{
    if (!MeldSeat(seat) || (result->handFlags & 0x1) == 0)
        return 0;
    if (SeatCardCount(seat) != 1 || !m_meldLists[kListConcealedFour][seat].empty())
        return 0;
    return Mark(result, 0x20000000);
}

// The run must still be open and belong to the winner. A seat that has since discarded another
// card has lost it through OnOtherDiscarded.
int MeldTable::ScoreWildcardStreak(int seat, int, WinResult* result, int)
{
    if ((m_options & kOptionWildcardRun) == 0 || m_streakSeat == -1 || m_streakCount == 0 || seat != m_streakSeat)
        return 0;
    result->handFlags |= 0x2;
    return 2;
}

// --- Shapes ---------------------------------------------------------------------------------------

int MeldTable::CountShapes(const int* shapes)
{
    int n = 0;
    for (int i = 0; i < kShapeSlots; ++i)
        if (shapes[i] != 0)
            ++n;
    return n;
}

// Integer division groups the kinds, so with 10 values per shape kind 13 falls in shape 1. When
// flag and the table option allow it, the substitute kind takes the shape of the first wildcard
// instead. A zero m_valuesPerShape gives shape 0.
int MeldTable::ShapeOfKind(int kind, int flag)
{
    const int kindA = CardKindOrZero(m_indicatorCard, m_options);
    const int kindB = CardKindOrZero(m_wildcardCardB, m_options);
    if (flag && (m_options & kOptionSubstituteShape) && kind == SubstituteKindCallback(kindA, kindB, m_options))
        return m_valuesPerShape > 0 ? kindA / m_valuesPerShape : 0;
    return m_valuesPerShape > 0 ? kind / m_valuesPerShape : 0;
}

namespace {

void AddShape(int* shapes, int shape)
{
    if (shape >= 0 && shape < kShapeSlots)
        ++shapes[shape];  // shapes beyond the vector are not counted
}

}  // namespace

// Overwrites the tally, so it has to come before CountShownShapes. Kinds of 0 are empty places and
// are skipped.
int MeldTable::CountResultShapes(int, int, const WinResult* result, int, int flag, int* shapes)
{
    for (int i = 0; i < kShapeSlots; ++i)
        shapes[i] = 0;
    for (int i = 0; i < result->meldCount && i < kWinResultMelds; ++i)
        for (int s = 0; s < 4; ++s)
            if (result->melds[i].kinds[s] > 0)
                AddShape(shapes, ShapeOfKind(result->melds[i].kinds[s], flag));
    return 1;
}

// Adds one per shown meld, judged by its first card, whereas CountResultShapes adds one per card.
// The sums are therefore not card counts; callers may just ask whether a slot is zero.
int MeldTable::CountShownShapes(int seat, int flag, int* shapes)
{
    if (!MeldSeat(seat))
        return 1;
    for (const auto& lists : m_meldLists) {
        for (const MeldRecord& meld : lists[seat]) {
            const int kind = KindOf(meld.cards[0]);
            if (meld.cards[0] >= 0 && kind > 0)
                AddShape(shapes, ShapeOfKind(kind, flag));
        }
    }
    return 1;
}

int MeldTable::HasShownMelds(int seat)
{
    if (!MeldSeat(seat))
        return 0;
    for (const auto& lists : m_meldLists)
        if (!lists[seat].empty())
            return 1;
    return 0;
}

// A seat with nothing shown gets 0, not 1. Places of -1, such as the fourth of a three-card meld,
// are skipped.
int MeldTable::ShownAll258(int seat)
{
    if (!HasShownMelds(seat))
        return 0;
    for (const auto& lists : m_meldLists)
        for (const MeldRecord& meld : lists[seat])
            for (int card : meld.cards)
                if (card != -1 && !IsPairKind258(KindOf(card)))
                    return 0;
    return 1;
}

// Zero means that nothing is shown yet. The high bit means that melds are shown but fit neither
// special hand, so a caller can tell the two cases apart.
int MeldTable::ShownMeldPermissions(int seat)
{
    if (!HasShownMelds(seat))
        return 0;
    int v[kShapeSlots] = {};
    CountShownShapes(seat, 0, v);
    int permissions = 0;
    if (CountShapes(v) == 1 && v[3])
        permissions |= 0x1;
    if (ShownAll258(seat))
        permissions |= 0x2;
    return permissions ? permissions : 0x10000000;
}

// --- Settlement -------------------------------------------------------------------------------------

int MeldTable::SettleScores(ResultRecord* record, int hostA, int hostB, int* points)
{
    // Paying for all regroups the losses found in points, so it must follow SettleWinHook.
    // SettleFinalHook runs even for a hand without a winner.
    if ((m_outcome & 0x2) == 0 && m_huWinnerCount > 0) {
        SettleWinHook(record, hostA, hostB, points);
        if (m_options & kOptionPayForAll)
            ApplyPayForAll(record, hostA, hostB, points);
    }
    SettleFinalHook(record, hostA, hostB, points);
    return 0;
}

int MeldTable::SettleWinHook(ResultRecord*, int, int, int*)
{
    return 0;
}

int MeldTable::SettleFinalHook(ResultRecord*, int, int, int*)
{
    return 1;
}

// Moves the losses onto one seat that fed the first winner, or was fed by it, at least three
// times. With winner 0, payer 2 and changes of {30, -10, -10, -10}, the result is {30, 0, -30, 0}.
// Returns -1 and changes nothing when no seat qualifies.
int MeldTable::ApplyPayForAll(ResultRecord* record, int, int, int* changes)
{
    const int w = m_huFirstWinner;
    if (m_huWinnerCount <= 0 || !MeldSeat(w))
        return -1;
    auto fed = [&](int source, int claimant) {
        return m_pengFed[source][claimant] + m_chiFed[source][claimant] + m_fourFed[source][claimant];
    };
    int payer = -1;
    // Goes round in playing order from the winner, so if two seats qualify, the nearer one pays.
    for (int p = NextChair(w); p != w && MeldSeat(p); p = NextChair(p)) {
        if (fed(p, w) >= 3 || fed(w, p) >= 3) {
            payer = p;
            break;
        }
    }
    if (payer < 0)
        return -1;
    // The losses are summed before the other seats are cleared. The sum includes the payer's own
    // loss, which is why it replaces that entry below.
    int losses = 0;
    for (int i = 0; i < m_chairCount && i < kMaxChairs; ++i)
        if (changes[i] < 0)
            losses += changes[i];
    for (int i = 0; i < m_chairCount && i < kMaxChairs; ++i)
        if (i != w && i != payer)
            changes[i] = 0;
    changes[payer] = losses;
    const TableUser* user = m_chairUser[payer];
    // An empty chair is recorded as user id 0.
    reinterpret_cast<MeldResultRecord*>(record)->payerUserId = user ? static_cast<std::int32_t>(user->userId) : 0;
    return payer;
}

// The arguments are ignored: the answer is whether the banker has a positive win score.
int MeldTable::IsWinnerSide(const ResultRecord*, int, int)
{
    return (m_outcome & 0x2) == 0 && m_huWinnerCount > 0 && MeldSeat(m_banker) && m_winScore[m_banker] > 0 ? 1 : 0;
}

// Settlement points are multiplied by the base, so -3 at a base of 5 becomes -15. With a deposit
// unit of 0 the deposit array keeps what the caller put there.
int MeldTable::AdjustResults(ResultRecord* record, int, int* scoreChanges, int* depositChanges)
{
    for (int i = 0; i < m_chairCount && i < kMaxChairs; ++i) {
        scoreChanges[i] = m_base * record->settlement[i];
        if (m_depositUnit != 0)
            depositChanges[i] = m_depositUnit * record->settlement[i];
    }
    return 0;
}
