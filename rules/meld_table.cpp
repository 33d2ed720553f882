// The meld table: construction, meld lists, the five meld executions, the
// discard, the draws and the turn phases.
#include "rules/meld_table.h"

#include <algorithm>
#include <cstring>

#include "platform/base/clock.h"
#include "rules/hand_evaluation.h"

MeldTable::MeldTable(int tableId, int roomCode, int levelScale, int chairCount, DWORD options, int reserved,
                     int chairCounterCap, int deckSize, int copiesPerKind, int handCapacity, int setAsideCount,
                     int kindBoundA, int valuesPerShape, int kindBoundB, const int* extraTable, int turnSeconds,
                     int reportA, int reportB, int bidTop, int bidBottom, int bidDefault, int actionSeconds,
                     int reportValue, int scoreOptions, int scoreOptions2, const CardCallbacks& callbacks)
    : CardTable(tableId, roomCode, levelScale, chairCount, options, reserved, chairCounterCap, deckSize,
                copiesPerKind, handCapacity, setAsideCount, kindBoundA, valuesPerShape, kindBoundB, extraTable,
                turnSeconds, reportA, reportB, bidTop, bidBottom, bidDefault),
      m_actionSeconds(actionSeconds),
      m_reportValue(reportValue),
      m_scoreOptions(scoreOptions),
      m_scoreOptions2(scoreOptions2)
{
    // Reset is called with its class name, so this class's version runs whatever a derived table
    // defines. The callbacks are installed after it, so Reset must not depend on them during
    // construction.
    MeldTable::Reset(1);
    InstallCardCallbacks(callbacks);
}

MeldTable::~MeldTable()
{
    MeldTable::Reset(1);
}

// A full reset also drops what carries over between hands: the chair flag and the banker's repeat
// count, which starts again at 1, not 0. With full at 0 both keep their values, and the rest of
// this method's work is done either way.
void MeldTable::Reset(int full)
{
    CardTable::Reset(full);
    if (full) {
        m_anyChairBit1 = 0;
        m_bankerRepeat = 1;
    }
    // Card and seat fields take -1 for "none", because 0 is a valid card id and a valid seat.
    // Counters start at 0.
    m_wildcardCardB = -1;
    m_frontTaken = m_tailTaken = m_frontPos = 0;
    std::fill(std::begin(m_claimOptions), std::end(m_claimOptions), 0);
    std::fill(std::begin(m_claimFlags), std::end(m_claimFlags), 0);
    m_robCard = m_robFourSeat = m_robSource = -1;
    std::fill(std::begin(m_wildDiscards), std::end(m_wildDiscards), 0);
    m_streakSeat = -1;
    m_streakCount = 0;
    m_fourChain = 0;
    m_robTick = 0;
    // Swapping with an empty temporary gives the vector's memory back, which clear() would not do.
    for (auto& lists : m_meldLists)
        for (auto& list : lists)
            std::vector<MeldRecord>().swap(list);
    for (auto& row : m_discardList)
        std::vector<int>().swap(row);
    for (auto& row : m_bonusList)
        std::vector<int>().swap(row);
    std::memset(m_pengFed, 0, sizeof m_pengFed);
    std::memset(m_chiFed, 0, sizeof m_chiFed);
    std::memset(m_fourFed, 0, sizeof m_fourFed);
    std::fill(std::begin(m_drawCount), std::end(m_drawCount), 0);
    std::fill(std::begin(m_winScore), std::end(m_winScore), 0);
    for (auto& r : m_winResult)
        ClearWinResult(r);
    m_huLoser = m_huFirstWinner = m_huCard = -1;
    m_huWinnerCount = 0;
    m_status &= ~(kStatusAfterChi | kStatusAfterPeng | kStatusAfterFour);
}

int MeldTable::StartGame(int* outChair, const StartParameters& params)
{
    const int started = TableBase::StartGame(outChair, params);
    // The flag is worked out again at each start, whatever the base start returned. One chair with
    // bit 0x1 in its value is enough to set it for the whole table.
    m_anyChairBit1 = 0;
    for (int i = 0; i < m_chairCount; ++i)
        if (m_chairValueA[i] & 0x1)
            m_anyChairBit1 = 1;
    return started;
}

DWORD MeldTable::MarkPlaying()
{
    return SetStatusBits(kStatusPlaying | kStatusOwnTurn);
}

int MeldTable::Negate(int)
{
    return -8;
}

// The caller must have filled in the seat field, since the card is looked up from it. The card
// places are set to -1 before the first one gets its card; the other order would wipe that card
// again.
int MeldTable::PrepareRecord(void* record)
{
    auto* ints = static_cast<std::int32_t*>(record);
    FillWithMinusOne(ints + kMoveRecordCards, 64);
    ints[kMoveRecordCards] = FirstCardOfSeat(ints[kMoveRecordSeat]);
    ints[kMoveRecordFlagB] = 1;
    ints[kMoveRecordFlagA] = 1;
    return 1;
}

int MeldTable::IsIndicatorKind(int id)
{
    return IsWildcardCard(id, m_indicatorCard, m_wildcardCardB, m_options);
}

int MeldTable::ShapeOf(int id)
{
    return CardShapeCallback(id, m_options);
}

int MeldTable::ValueOf(int id)
{
    return CardValueCallback(id, m_options);
}

int MeldTable::CopyCounts(int first, const int* source, int third, int fourth, int* target)
{
    // On a stopped table the method returns 0 and leaves the target untouched, so a caller must
    // not read the target after a 0.
    if (m_status & kStatusStopped)
        return 0;
    return CardTable::CopyCounts(first, source, third, fourth, target);
}

// The limit is the turn time plus two seconds of grace: with 15 seconds, 17000 ms is still in time
// and 17001 ms is not. The unsigned subtraction stays right when the tick counter wraps: a start
// at 0xFFFFFF00 and a reading of 0x100 give 512 ms.
int MeldTable::IsTurnTimedOut()
{
    return GetTickCount() - m_turnStartTick > static_cast<DWORD>(m_turnSeconds) * 1000u + 2000u ? 1 : 0;
}

// Measures from the same start tick as IsTurnTimedOut but against the action time. The elapsed
// time is written whether or not the limit has passed, and a null pointer skips it.
int MeldTable::IsActionTimedOut(int, DWORD* elapsed)
{
    const DWORD e = GetTickCount() - m_turnStartTick;
    if (elapsed)
        *elapsed = e;
    return e > static_cast<DWORD>(m_actionSeconds) * 1000u + 2000u ? 1 : 0;
}

// --- Turn phases -------------------------------------------------------------------

DWORD MeldTable::SetStatusBit100()
{
    ClearStatusBits(kStatusOwnTurn | kStatusAfterChi | kStatusAfterPeng | kStatusAfterFour);
    return SetStatusBits(kStatusClaimWait);
}

DWORD MeldTable::EnterWaitForDraw()
{
    ClearStatusBits(kStatusClaimWait | kStatusAfterChi | kStatusAfterPeng | kStatusAfterFour);
    return SetStatusBits(kStatusOwnTurn);
}

DWORD MeldTable::EnterPengPhase(int)
{
    ClearStatusBits(kStatusClaimWait);
    return SetStatusBits(kStatusOwnTurn | kStatusAfterPeng);
}

DWORD MeldTable::EnterChiPhase(int)
{
    ClearStatusBits(kStatusClaimWait);
    return SetStatusBits(kStatusOwnTurn | kStatusAfterChi);
}

// A four normally leaves its maker on turn with the after-four bit set. When KongEndsTurn says
// otherwise, the table goes to claim wait instead, and GiveTurnAfterFour passes the turn to the
// next chair.
DWORD MeldTable::EnterFourPhase(int seat)
{
    if (KongEndsTurn(seat)) {
        ClearStatusBits(kStatusAfterChi | kStatusAfterPeng | kStatusOwnTurn);
        return SetStatusBits(kStatusClaimWait);
    }
    ClearStatusBits(kStatusAfterChi | kStatusAfterPeng | kStatusClaimWait);
    return SetStatusBits(kStatusOwnTurn | kStatusAfterFour);
}

int MeldTable::AdvanceTurnToCards()
{
    SetTurnChair(NextChair(GetTurnChair()));
    return GetTurnChair();
}

// Sets the current chair again, so the turn does not move to another seat. AdvanceTurnToCards is
// the one that steps to the next chair.
int MeldTable::AdvanceTurn()
{
    SetTurnChair(GetTurnChair());
    return GetTurnChair();
}

int MeldTable::GiveTurnAfterPeng(int seat)
{
    SetTurnChair(seat);
    return GetTurnChair();
}

int MeldTable::GiveTurnAfterChi(int seat)
{
    return GiveTurnAfterPeng(seat);
}

int MeldTable::GiveTurnAfterFour(int seat)
{
    SetTurnChair(KongEndsTurn(seat) ? NextChair(seat) : seat);
    return GetTurnChair();
}

// EnterFourPhase and GiveTurnAfterFour both ask this during the same four. A rule set that answers
// differently must give both calls the same answer, or the phase and the turn chair will not
// match.
int MeldTable::KongEndsTurn(int)
{
    return 0;
}

// --- Common steps ----------------------------------------------------------------------

void MeldTable::AppendMeldRecord(int list, int seat, const int* cards, int n, int fromSeat)
{
    if (!MeldSeat(seat) || list < 0 || list >= kMeldListCount)
        return;
    MeldRecord meld;
    for (int i = 0; i < n && i < 4; ++i)
        meld.cards[i] = cards[i];
    meld.fromSeat = fromSeat;
    m_meldLists[list][seat].push_back(meld);
}

void MeldTable::RemoveFromDiscards(int seat, int card)
{
    if (!MeldSeat(seat))
        return;
    auto& row = m_discardList[seat];
    const int at = FindInList(row, card);
    if (at >= 0)
        row.erase(row.begin() + at);
}

void MeldTable::TakeCard(int seat, int card)
{
    if (card < 0)
        return;  // an empty place of a claim, not a card
    TakeFromCounts(seat, card);
}

int MeldTable::FindInList(const std::vector<int>& list, int card)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == card)
            return static_cast<int>(i);
    return -1;
}

int MeldTable::IsSameKind(int cardA, int cardB)
{
    return SameKind(cardA, cardB, m_options);
}

// A list that names the same card twice is refused before any comparison, so a repeated id cannot
// stand in for a missing third card.
int MeldTable::ShowsThree(int seat, const int* cards, int n)
{
    if (!MeldSeat(seat) || !ListAllDistinct(cards, n))
        return 0;
    for (const MeldRecord& meld : m_meldLists[kListPeng][seat])
        if (SameCardSet(meld.cards, 3, cards, n))
            return 1;
    return 0;
}

int MeldTable::RemoveShownThree(int seat, const int* cards, int n)
{
    if (!MeldSeat(seat))
        return 0;
    auto& list = m_meldLists[kListPeng][seat];
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (SameCardSet(it->cards, 3, cards, n)) {
            // Erasing invalidates the iterator, so the method must return at once and not go on
            // with the loop. One call therefore removes at most one meld.
            list.erase(it);
            return 1;
        }
    }
    return 0;
}

int MeldTable::ShowsAddedFour(int seat, const int* cards, int n)
{
    if (!MeldSeat(seat))
        return 0;
    for (const MeldRecord& meld : m_meldLists[kListAddedFour][seat])
        if (ListContainsAll(meld.cards, 4, cards, n))
            return 1;
    return 0;
}

// --- Executions --------------------------------------------------------------------------

int MeldTable::ExecutePeng(const ClaimRecord* r)
{
    m_fourChain = 0;
    CloseRobbingWindow();
    ClearClaimOptions();
    for (int i = 0; i < 2; ++i)
        if (r->listed[i] != -1)
            SetCardState(r->listed[i], kCardPengHand);
    SetCardState(r->card, kCardPengClaimed);
    const int cards[3] = {r->listed[0], r->listed[1], r->card};
    AppendMeldRecord(kListPeng, r->claimant, cards, 3, r->source);
    RemoveFromDiscards(r->source, r->card);
    TakeCard(r->claimant, r->listed[0]);
    TakeCard(r->claimant, r->listed[1]);
    EnterPengPhase(r->claimant);
    GiveTurnAfterPeng(r->claimant);
    if (MeldSeat(r->source) && MeldSeat(r->claimant))
        ++m_pengFed[r->source][r->claimant];
    AfterPeng(r);
    return 0;
}

int MeldTable::ExecuteChi(const ClaimRecord* r)
{
    m_fourChain = 0;
    CloseRobbingWindow();
    ClearClaimOptions();
    for (int i = 0; i < 2; ++i)
        if (r->listed[i] != -1)
            SetCardState(r->listed[i], kCardChiHand);
    SetCardState(r->card, kCardChiClaimed);
    // The claimed card is stored in the third place whatever its rank in the run, so readers must
    // not expect the cards in sequence.
    const int cards[3] = {r->listed[0], r->listed[1], r->card};
    AppendMeldRecord(kListChi, r->claimant, cards, 3, r->source);
    RemoveFromDiscards(r->source, r->card);
    TakeCard(r->claimant, r->listed[0]);
    TakeCard(r->claimant, r->listed[1]);
    EnterChiPhase(r->claimant);
    GiveTurnAfterChi(r->claimant);
    if (MeldSeat(r->source) && MeldSeat(r->claimant))
        ++m_chiFed[r->source][r->claimant];
    AfterChi(r);
    return 0;
}

int MeldTable::ExecuteFourFromThree(const ClaimRecord* r)
{
    // The chain counts fours and laid-aside bonus cards in a row. A front draw, a discard, a peng
    // or a chi sets it back to 0, but DrawFromTail leaves it alone, so a four, a tail draw and a
    // second four give 2.
    ++m_fourChain;
    CloseRobbingWindow();
    ClearClaimOptions();
    for (int i = 0; i < 3; ++i)
        if (r->listed[i] != -1)
            SetCardState(r->listed[i], kCardFourOwn);
    SetCardState(r->card, kCardFourClaimed);
    const int cards[4] = {r->listed[0], r->listed[1], r->listed[2], r->card};
    AppendMeldRecord(kListFourFromThree, r->claimant, cards, 4, r->source);
    RemoveFromDiscards(r->source, r->card);
    for (int i = 0; i < 3; ++i)
        TakeCard(r->claimant, r->listed[i]);
    EnterFourPhase(r->claimant);
    GiveTurnAfterFour(r->claimant);
    if (MeldSeat(r->source) && MeldSeat(r->claimant))
        ++m_fourFed[r->source][r->claimant];
    AfterFourFromThree(r);
    return 0;
}

int MeldTable::ExecuteConcealedFour(const ClaimRecord* r)
{
    ++m_fourChain;
    CloseRobbingWindow();
    for (int i = 0; i < 3; ++i)
        if (r->listed[i] != -1)
            SetCardState(r->listed[i], kCardFourOwn);
    SetCardState(r->card, kCardFourOwn);
    const int cards[4] = {r->listed[0], r->listed[1], r->listed[2], r->card};
    AppendMeldRecord(kListConcealedFour, r->claimant, cards, 4, r->source);
    // All four cards come out of the claimant's own counts. That is why no discard row and no fed
    // counter is touched, unlike in ExecuteFourFromThree.
    for (int card : cards)
        TakeCard(r->claimant, card);
    EnterFourPhase(r->claimant);
    GiveTurnAfterFour(r->claimant);
    AfterConcealedFour(r);
    return 0;
}

int MeldTable::ExecuteFourFromShown(const ClaimRecord* r)
{
    ++m_fourChain;
    CloseRobbingWindow();
    for (int i = 0; i < 3; ++i) {
        // The new state keeps each card's origin: one from the hand becomes kCardFourOwn, one
        // claimed from a discard becomes kCardFourClaimed. Cards in any other state are left as
        // they are.
        const int state = CardState(r->listed[i]);
        if (state == kCardPengHand)
            SetCardState(r->listed[i], kCardFourOwn);
        else if (state == kCardPengClaimed)
            SetCardState(r->listed[i], kCardFourClaimed);
    }
    SetCardState(r->card, kCardFourOwn);
    const int cards[4] = {r->listed[0], r->listed[1], r->listed[2], r->card};
    AppendMeldRecord(kListAddedFour, r->claimant, cards, 4, r->source);
    // Just the added card leaves the counts. The peng took its two hand cards out when it was
    // made, and its third never came from the hand.
    TakeCard(r->claimant, r->card);
    EnterFourPhase(r->claimant);
    GiveTurnAfterFour(r->claimant);
    AfterFourFromShown(r);
    return 0;
}

int MeldTable::LayAsideBonusCard(const ClaimRecord* r)
{
    const int seat = r->claimant;
    // For a bonus card the record's source field holds the card id, not a seat. ReplaceBonusCard
    // fills it that way, and AfterBonusCard receives the same record.
    const int card = r->source;
    ++m_fourChain;
    CloseRobbingWindow();
    SetCardState(card, kCardBonusAside);
    if (MeldSeat(seat))
        m_bonusList[seat].push_back(card);
    TakeCard(seat, card);
    EnterFourPhase(seat);
    GiveTurnAfterFour(seat);
    AfterBonusCard(r);
    return 0;
}

// These hooks do nothing here. They run last, when the meld, counts, phase and turn are already
// updated, and the executions ignore what they return.
int MeldTable::AfterPeng(const ClaimRecord*) { return 0; }
int MeldTable::AfterChi(const ClaimRecord*) { return 0; }
int MeldTable::AfterFourFromThree(const ClaimRecord*) { return 0; }
int MeldTable::AfterConcealedFour(const ClaimRecord*) { return 0; }
int MeldTable::AfterFourFromShown(const ClaimRecord*) { return 0; }
int MeldTable::AfterBonusCard(const ClaimRecord*) { return 0; }

// --- The discard -----------------------------------------------------------------------------

int MeldTable::RemoveCards(int seat, const int* list)
{
    m_fourChain = 0;
    CloseRobbingWindow();
    CardTable::RemoveCards(seat, list);
    // The first entry alone is treated as the discard: it goes into the row, picks the wildcard
    // hook and is what the other seats may claim.
    const int card = list[0];
    if (MeldSeat(seat) && card >= 0)
        m_discardList[seat].push_back(card);
    if (IsIndicatorKind(card))
        OnWildcardDiscarded(seat, card);
    else
        OnOtherDiscarded(seat, card);
    const int next = NextChair(seat);
    for (int i = 0; i < m_chairCount && i < kMeldSeats; ++i) {
        // The win result of this trial is thrown away; what stays is the option bits. Chi is
        // requested for the next chair alone, while peng, four and hu are requested for all seats
        // in the loop.
        WinResult scratch{};
        int request = kClaimPeng | kClaimFour | kClaimHu;
        if (i == next)
            request |= kClaimChi;
        m_claimOptions[i] = ClaimOptions(i, card, &scratch, request);
    }
    // This is a second pass so that the options of all seats are in place before MayActOnCard is
    // asked about any of them.
    for (int i = 0; i < m_chairCount && i < kMeldSeats; ++i)
        if (MayActOnCard(i, seat))
            m_claimFlags[i] |= kClaimFlagOnlyActor;
    return 1;
}

// --- Draws ---------------------------------------------------------------------------------------

int MeldTable::DrawCard(int seat)
{
    m_fourChain = 0;
    CloseRobbingWindow();
    ClearClaimOptions();
    if (IsWallExhausted(seat) || m_deckSize <= 0 || static_cast<int>(m_deck.size()) < m_deckSize)
        return -1;
    // At the indicator's place its index is returned and the draw is counted, but the card's state
    // and holder, the seat's counts and m_frontPos do not change.
    if (m_frontPos == m_indicatorIndex) {
        if (MeldSeat(seat))
            ++m_drawCount[seat];
        return m_indicatorIndex;
    }
    // Steps over a single place that is no longer in the wall, wrapping at the end: in a deck of
    // 108, place 107 is followed by 0. If the next place is not in the wall either, the draw fails
    // below.
    if (m_deck[m_frontPos].state != kCardInWall)
        m_frontPos = (m_frontPos + 1) % m_deckSize;
    CardRecord& record = m_deck[m_frontPos];
    if (record.id < 0 || record.state != kCardInWall)
        return -1;
    record.state = kCardInHand;
    record.holder = seat;
    AddToCounts(seat, record.id);
    ++m_frontTaken;
    const int p = m_frontPos;
    m_frontPos = (p + 1) % m_deckSize;
    if (MeldSeat(seat))
        ++m_drawCount[seat];
    return p;
}

// A burned card counts as taken from the front, so it brings the end of the wall nearer. The
// result is the new front position, not the burned card's place.
int MeldTable::BurnCard()
{
    if (m_deckSize <= 0 || static_cast<int>(m_deck.size()) < m_deckSize)
        return m_frontPos;
    m_deck[m_frontPos].state = kCardRemoved;
    ++m_frontTaken;
    m_frontPos = (m_frontPos + 1) % m_deckSize;
    return m_frontPos;
}

int MeldTable::DrawFromTail(int seat)
{
    if (IsTailExhausted(seat) || m_deckSize <= 0 || static_cast<int>(m_deck.size()) < m_deckSize)
        return -1;
    int skipped = 0;
    // The tail count is passed by address because this method does not change it itself; the tail
    // position and the exhaustion tests both depend on it.
    int i = NextTailWallIndex(m_wallStart, m_indicatorIndex, m_deckSize, &m_tailTaken, &skipped);
    if (i < 0)
        return -1;
    if (m_deck[i].state != kCardInWall) {
        i = (i + 1) % m_deckSize;
        // Never hand over a card that already lies elsewhere.
        if (m_deck[i].state != kCardInWall)
            return -1;
    } else if (skipped && m_indicatorIndex >= 0 && m_indicatorIndex < m_deckSize) {
        // The tail has passed over the indicator, so it leaves the wall. It gets the seat as
        // holder, but the removed state keeps FirstBonusCardOfSeat from taking it for a hand card.
        m_deck[m_indicatorIndex].state = kCardRemoved;
        m_deck[m_indicatorIndex].holder = seat;
    }
    CardRecord& record = m_deck[i];
    record.state = kCardInHand;
    record.holder = seat;
    AddToCounts(seat, record.id);
    if (MeldSeat(seat))
        ++m_drawCount[seat];
    return record.id;
}

// Searches in deck order, not in the order of drawing. The state test passes over bonus cards
// already laid aside, so repeated calls can work through a hand until -1 comes back.
int MeldTable::FirstBonusCardOfSeat(int seat)
{
    for (const CardRecord& record : m_deck)
        if (record.holder == seat && record.state == kCardInHand && IsBonusCard(record.id, m_indicatorCard,
                                                                                  m_wildcardCardB, m_options))
            return record.id;
    return -1;
}

// The replacement is drawn first, and the bonus card is laid aside even when the tail gives
// nothing. A result of -1 therefore means no new card, not that nothing happened.
int MeldTable::ReplaceBonusCard(int seat, int card)
{
    const int drawn = DrawFromTail(seat);
    ClaimRecord record{};
    record.claimant = seat;
    record.source = card;
    LayAsideBonusCard(&record);
    return drawn;
}

// Both ends draw on one wall, so their counts are added: with 108 cards, 100 from the front and 8
// from the tail exhaust it. IsTailExhausted uses the same sum, and a rule that holds cards back at
// one end has to change the matching test.
int MeldTable::IsWallExhausted(int)
{
    return m_frontTaken + m_tailTaken >= m_deckSize ? 1 : 0;
}

int MeldTable::IsTailExhausted(int)
{
    return m_frontTaken + m_tailTaken >= m_deckSize ? 1 : 0;
}
