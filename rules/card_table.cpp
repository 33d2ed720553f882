/*
 * Runs the card side of a table: building and dealing the deck, tracking who holds what, and
 * bidding for banker. Possession is kept twice, as state and holder of each record in m_deck and
 * as totals by kind in m_seatCounts. Deal, MoveCard and RemoveCards change both, while
 * SetCardState, SetHolder and the count methods change one side and leave the other to the caller.
 * Counting and points rest on ShapeOf and ValueOf, which turn a card id into a shape and a value.
 */
#include "rules/card_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/base/clock.h"
#include "rules/table_base_functions.h"
#include "rules/table_base_record_io.h"

// Sizes that later serve as loop limits or array bounds are clamped here: a negative deck size
// becomes 0, and both kind bounds stay within the count vectors. The other values are stored as
// given.
CardTable::CardTable(int tableId, int roomCode, int levelScale, int chairCount, DWORD options, int reserved,
                     int chairCounterCap, int deckSize, int copiesPerKind, int handCapacity, int setAsideCount,
                     int kindBoundA, int valuesPerShape, int kindBoundB, const int* extraTable, int turnSeconds,
                     int reportA, int reportB, int bidTop, int bidBottom, int bidDefault)
    : TableBase(tableId, roomCode, levelScale, chairCount, options, reserved, chairCounterCap),
      m_deckSize(std::max(deckSize, 0)),
      m_copiesPerKind(copiesPerKind),
      m_handCapacity(handCapacity),
      m_setAsideCount(std::clamp(setAsideCount, 0, kSetAsideSlots)),
      m_kindBoundA(std::clamp(kindBoundA, 0, kCountVectorSize)),
      m_valuesPerShape(valuesPerShape),
      m_kindBoundB(std::clamp(kindBoundB, 0, kCountVectorSize)),
      m_turnSeconds(turnSeconds),
      m_reportA(reportA),
      m_reportB(reportB),
      m_bidTop(bidTop),
      m_bidBottom(bidBottom),
      m_bidDefault(bidDefault)
{
    // The caller's table must hold at least 16 entries; without one, m_extraTable keeps its
    // initial contents.
    if (extraTable)
        std::copy(extraTable, extraTable + 16, m_extraTable);
    // The class is named because only its own version may run here: parts of a derived class do
    // not exist yet.
    CardTable::Reset(1);
}

CardTable::~CardTable()
{
    CardTable::Reset(1);
}

// Null for a seat or kind outside the table, so callers test the pointer instead of checking
// ranges themselves.
int* CardTable::CountSlot(int seat, int kind)
{
    if (seat < 0 || seat >= kMaxChairs || kind < 0 || kind >= kCountVectorSize)
        return nullptr;
    return &m_seatCounts[seat][kind];
}

// The pointer leads into m_deck and is good only until the deck is cleared or rebuilt.
CardRecord* CardTable::RecordOf(int id)
{
    for (CardRecord& r : m_deck)
        if (r.id == id)
            return &r;
    return nullptr;
}

void CardTable::Reset(int full)
{
    TableBase::Reset(full);
    // A partial reset keeps these two, so that the seats EndHand stored outlast it.
    if (full)
        m_firstReceiver = m_secondSeat = -1;
    m_deck.clear();
    std::memset(m_seatCounts, 0, sizeof m_seatCounts);
    std::fill(std::begin(m_setAside), std::end(m_setAside), kNoCard);
    m_bidCount = 0;
    std::fill(std::begin(m_bids), std::end(m_bids), BidRecord{});
    m_bid = m_bidDefault;
    m_wallStart = 0;
    m_indicatorIndex = m_indicatorCard = -1;
    m_pointsTotal = 0;
    std::memset(m_seatCountsB, 0, sizeof m_seatCountsB);
    std::fill(std::begin(m_seatValuesB), std::end(m_seatValuesB), 0);
    m_removeTick = 0;
    m_reportC = 0;
}

// The order is fixed by what each step reads: Deal needs the shuffled deck, m_wallStart and
// m_firstReceiver, IndicatorCard needs m_indicatorIndex, and SecondSeat needs the banker.
int CardTable::StartHand()
{
    Shuffle();
    m_banker = ChooseFirstBanker();
    m_wallStart = WallStart();
    m_firstReceiver = FirstReceiver();
    Deal();
    m_indicatorIndex = IndicatorIndex();
    m_indicatorCard = IndicatorCard();
    m_secondSeat = SecondSeat();
    return 1;
}

int CardTable::EndHand(ResultRecord* record, int hostB)
{
    // Both seats are worked out from the state as the hand left it, before the base class ends the
    // hand.
    m_firstReceiver = NextFirstReceiver(record, hostB);
    m_secondSeat = NextSecondSeat(record);
    return TableBase::EndHand(record, hostB);
}

int CardTable::GetStateSize()
{
    return sizeof(CardTableState);
}

int CardTable::FillState(void* record, int size, int chair, int flag)
{
    // The record is built in a zeroed local copy and handed to WriteRecord with the caller's size,
    // so the caller's buffer is not filled field by field.
    CardTableState s{};
    TableBase::FillState(&s.header, sizeof s.header, chair, flag);
    s.deckSize = m_deckSize;
    s.copiesPerKind = m_copiesPerKind;
    s.handCapacity = m_handCapacity;
    s.setAsideCount = m_setAsideCount;
    s.kindBoundA = m_kindBoundA;
    s.valuesPerShape = m_valuesPerShape;
    s.kindBoundB = m_kindBoundB;
    std::copy(std::begin(m_extraTable), std::end(m_extraTable), s.extraTable);
    s.turnSeconds = m_turnSeconds;
    s.reportA = m_reportA;
    s.reportB = m_reportB;
    s.bidTop = m_bidTop;
    s.bidBottom = m_bidBottom;
    s.bidDefault = m_bidDefault;
    s.firstReceiver = m_firstReceiver;
    s.secondSeat = m_secondSeat;
    // Only the banker is told which cards were set aside; other chairs get kNoCard in these slots.
    for (int i = 0; i < kSetAsideSlots; ++i)
        s.setAside[i] = chair == m_banker ? m_setAside[i] : kNoCard;
    // All seats are blanked first, then only the asking chair's own hand is filled in, so the
    // record does not show a player the others' cards.
    for (auto& seat : s.seatCards)
        std::fill(std::begin(seat), std::end(seat), kNoCard);
    if (flag == 0 && ValidChair(chair))
        GetSeatCards(chair, s.seatCards[chair], kSeatCardSlots);
    s.bidCount = m_bidCount;
    std::copy(std::begin(m_bids), std::end(m_bids), s.bids);
    s.bid = m_bid;
    s.wallStart = m_wallStart;
    s.indicatorIndex = m_indicatorIndex;
    s.indicatorCard = m_indicatorCard;
    s.pointsTotal = m_pointsTotal;
    std::memcpy(s.seatCountsB, m_seatCountsB, sizeof s.seatCountsB);
    std::copy(std::begin(m_seatValuesB), std::end(m_seatValuesB), s.seatValuesB);
    s.reportC = m_reportC;
    WriteRecord(record, size, s);
    return 1;
}

int CardTable::GetResultSize()
{
    return sizeof(CardResultRecord);
}

int CardTable::FillResult(ResultRecord* record, int hostA, int hostB)
{
    return TableBase::FillResult(record, hostA, hostB);
}

int CardTable::AddCarry(const ResultRecord* record, int)
{
    // A record passed to this layer is a CardResultRecord, whose first member it is.
    if (record) {
        const int addition = reinterpret_cast<const CardResultRecord*>(record)->carryAddition;
        // The sum is formed in 64 bits, where two int values cannot overflow, before SaturateToInt
        // brings it back to int.
        if (addition != 0)
            m_carryValue = SaturateToInt(std::int64_t{m_carryValue} + addition);
    }
    return m_carryValue;
}

int CardTable::PrepareRecord(void*)
{
    return 1;
}

// The banker plays alone as team 0 against all other chairs as team 1. m_banker must be final
// before this runs.
int CardTable::SetBankerTeams()
{
    for (int chair = 0; chair < m_chairCount; ++chair)
        m_chairTeam[chair] = chair == m_banker ? 0 : 1;
    return 2;
}

int CardTable::WallStart()
{
    return 0;
}

int CardTable::IndicatorIndex()
{
    // The middle of the deck: 54 cards give index 27. An empty deck gives 0, for which CardAt then
    // answers kNoCard.
    return m_deckSize / 2;
}

int CardTable::IndicatorCard()
{
    return CardAt(m_indicatorIndex);
}

int CardTable::FirstReceiver()
{
    return RandomBelow(m_chairCount);
}

int CardTable::SecondSeat()
{
    return m_banker;
}

int CardTable::NextFirstReceiver(const ResultRecord*, int)
{
    return RandomBelow(m_chairCount);
}

int CardTable::NextSecondSeat(const ResultRecord*)
{
    return m_banker;
}

int CardTable::IsStatusBit200Clear()
{
    return (m_status & kStatusBit200) == 0 ? 1 : 0;
}

// Looks round the table from the next chair and stops on returning to the start. The given chair
// is never the answer, so -1 also comes back when it alone holds cards.
int CardTable::NextChairWithCards(int chair)
{
    if (!ValidChair(chair))
        return -1;
    for (int c = NextChair(chair); c != chair; c = NextChair(c))
        if (SeatCardCount(c) > 0)
            return c;
    return -1;
}

int CardTable::Shuffle()
{
    std::vector<int> permutation(static_cast<std::size_t>(m_deckSize));
    RandomPermutation(permutation.data(), m_deckSize);
    BuildDeck(permutation.data(), m_deckSize);
    return 1;
}

// Each entry of the permutation becomes a card id, and its position becomes the card's place in
// the wall, the index that Deal and CardAt use. Every card starts in the wall without a holder.
int CardTable::BuildDeck(const int* permutation, int count)
{
    m_deck.clear();
    for (int i = 0; i < count; ++i) {
        const int id = permutation[i];
        m_deck.push_back({id, ShapeOf(id), ValueOf(id), kCardInWall, -1, -1, 0});
    }
    return static_cast<int>(m_deck.size());
}

int CardTable::CardsPerSeat()
{
    // Integer division: 54 cards with 3 set aside and 3 chairs give 17 each. With 8 set aside and
    // 4 chairs it is 11 each, and 2 cards stay in the wall. The chair count must not be zero.
    return (m_deckSize - m_setAsideCount) / m_chairCount;
}

int CardTable::Deal()
{
    if (m_deck.empty() || m_deckSize <= 0)
        return 0;
    int p = m_wallStart;
    const int perSeat = CardsPerSeat();
    // Without a valid first receiver the deal starts at seat 0.
    const int first = ValidChair(m_firstReceiver) ? m_firstReceiver : 0;
    auto nextIndex = [&]() {
        // Wraps at the end of the deck and also handles a negative start: with 54 cards, position
        // 54 gives 0 and position -1 gives 53.
        const int index = ((p % m_deckSize) + m_deckSize) % m_deckSize;
        ++p;
        return index;
    };
    // Each cycle gives one card to every seat, beginning with the first receiver.
    for (int cycle = 0; cycle < perSeat; ++cycle) {
        int seat = first;
        for (int k = 0; k < m_chairCount; ++k, seat = NextChair(seat)) {
            const int index = nextIndex();
            if (index >= static_cast<int>(m_deck.size()))
                continue;
            CardRecord& card = m_deck[static_cast<std::size_t>(index)];
            card.state = kCardInHand;
            card.holder = seat;
            // Keeps m_seatCounts in step with the holder just written; SeatCardCount reads only
            // the counts.
            IncreaseCount(seat, index);
        }
    }
    // These cards follow the dealt ones. Only their ids are noted; their records stay in the wall
    // state with no holder.
    for (int i = 0; i < m_setAsideCount; ++i) {
        const int index = nextIndex();
        if (index < static_cast<int>(m_deck.size()))
            m_setAside[i] = m_deck[static_cast<std::size_t>(index)].id;
    }
    return 1;
}

int CardTable::CheckDeck()
{
    int counts[kCountVectorSize] = {};
    for (const CardRecord& card : m_deck) {
        const int kind = KindOf(card.id);
        // Cards whose kind lies outside the vector are not counted and do not fail the check by
        // themselves.
        if (kind >= 0 && kind < kCountVectorSize)
            ++counts[kind];
    }
    for (int kind = 0; kind < m_kindBoundA; ++kind) {
        // A kind that divides evenly has value 0, which the check leaves out: with 16 values per
        // shape, kinds 0, 16 and 32 are skipped. The test for zero guards the division.
        if (m_valuesPerShape != 0 && kind % m_valuesPerShape == 0)
            continue;
        if (counts[kind] != m_copiesPerKind)
            return 0;
    }
    return 1;
}

int CardTable::IndexOfCard(int id)
{
    for (std::size_t i = 0; i < m_deck.size(); ++i)
        if (m_deck[i].id == id)
            return static_cast<int>(i);
    return -1;
}

int CardTable::CardAt(int index)
{
    if (index < 0 || index >= static_cast<int>(m_deck.size()))
        return kNoCard;
    return m_deck[static_cast<std::size_t>(index)].id;
}

// Adds up the counts instead of scanning the deck, so a card whose state was changed with
// SetCardState alone still counts.
int CardTable::SeatCardCount(int seat)
{
    if (seat < 0 || seat >= kMaxChairs)
        return 0;
    return SumIntArray(m_seatCounts[seat], kCountVectorSize);
}

int CardTable::SeatHolds(int seat, int id)
{
    if (id == kNoCard)
        return 0;
    const CardRecord* card = RecordOf(id);
    // Both tests are needed: a removed card keeps its last holder, and only its state shows that
    // it has left the hand.
    return card && card->holder == seat && card->state == kCardInHand ? 1 : 0;
}

int CardTable::SeatHoldsAll64(int seat, const int* list)
{
    return SeatHoldsAll(seat, list, kSeatCardSlots);
}

int CardTable::SeatHoldsAll(int seat, const int* list, int n)
{
    // An empty list does not pass. Duplicates are refused because the loop below would accept one
    // held card listed twice.
    if (CountValidCards(list, n) == 0 || !ListAllDistinct(list, n))
        return 0;
    // Entries of kNoCard are gaps and may stand anywhere in the list.
    for (int i = 0; i < n; ++i)
        if (list[i] != kNoCard && !SeatHolds(seat, list[i]))
            return 0;
    return 1;
}

// Cards come out in deck order, not sorted, and unused places stay at -1.
int CardTable::GetSeatCards(int seat, int* list, int n)
{
    FillWithMinusOne(list, n);
    int found = 0;
    for (const CardRecord& card : m_deck) {
        if (found >= n)
            break;  // the list is full: never write past it
        if (card.holder == seat && card.state == kCardInHand)
            list[found++] = card.id;
    }
    return found;
}

int CardTable::FirstCardOfSeat(int seat)
{
    for (const CardRecord& card : m_deck)
        if (card.holder == seat && card.state == kCardInHand)
            return card.id;
    return kNoCard;
}

// The holder outlasts removal, so for a removed card this names the seat that held it last.
int CardTable::HolderOf(int id)
{
    const CardRecord* card = RecordOf(id);
    return card ? card->holder : -1;
}

int CardTable::CardState(int id)
{
    const CardRecord* card = RecordOf(id);
    return card ? card->state : kNoSuchCard;
}

namespace {

// Sets the field in every record of the id; returns the last previous value, 0 when none matched.
int SetFieldOfCard(std::vector<CardRecord>& deck, int id, std::int32_t CardRecord::*field, int value)
{
    int previous = 0;
    for (CardRecord& card : deck) {
        if (card.id == id) {
            previous = card.*field;
            card.*field = value;
        }
    }
    return previous;
}

}  // namespace

// Leaves m_seatCounts alone; when the card enters or leaves a hand, the counts must be adjusted
// separately.
int CardTable::SetCardState(int id, int state)
{
    return SetFieldOfCard(m_deck, id, &CardRecord::state, state);
}

int CardTable::SetHolder(int id, int seat)
{
    return SetFieldOfCard(m_deck, id, &CardRecord::holder, seat);
}

// Moves a card between two hands and returns 0, changing nothing, if it is not in a hand, already
// belongs to the seat or the seat is not valid.
int CardTable::MoveCard(int id, int seat)
{
    CardRecord* card = RecordOf(id);
    if (!card || card->state != kCardInHand || card->holder == seat || !ValidChair(seat))
        return 0;
    const int kind = KindOf(id);
    // The old holder's slot must be found before card->holder is overwritten below.
    if (int* from = CountSlot(card->holder, kind))
        --*from;
    if (int* to = CountSlot(seat, kind))
        ++*to;
    card->holder = seat;
    return 1;
}

// The list must have kSeatCardSlots entries, with negative ones as gaps, and the cards must be in
// this seat's hand. SeatHoldsAll64 answers that for the same form of list.
int CardTable::RemoveCards(int seat, const int* list)
{
    for (int i = 0; i < kSeatCardSlots; ++i) {
        if (list[i] < 0)
            continue;
        SetCardState(list[i], kCardRemoved);
        if (int* slot = CountSlot(seat, KindOf(list[i])))
            --*slot;
    }
    m_removeTick = GetTickCount();
    return 1;
}

// An unknown id becomes index -1, which DecreaseCount turns down with 0. The card's record is not
// changed.
int CardTable::TakeFromCounts(int seat, int id)
{
    return DecreaseCount(seat, IndexOfCard(id));
}

int CardTable::AddToCounts(int seat, int id)
{
    return IncreaseCount(seat, IndexOfCard(id));
}

// Takes a place in the deck, not a card id. A count already at zero stays there and the result is
// 0.
int CardTable::DecreaseCount(int seat, int index)
{
    if (index < 0 || index >= static_cast<int>(m_deck.size()))
        return 0;
    int* slot = CountSlot(seat & 0xFFFFFF, KindOf(CardAt(index)));
    if (!slot || *slot <= 0)
        return 0;
    --*slot;
    return 1;
}

int CardTable::IncreaseCount(int seat, int index)
{
    if (index < 0 || index >= static_cast<int>(m_deck.size()))
        return 0;
    int* slot = CountSlot(seat, KindOf(CardAt(index)));
    if (!slot)
        return 0;
    ++*slot;
    return 1;
}

// Compares shape and value instead of ids, so every copy of the indicator card matches.
int CardTable::IsIndicatorKind(int id)
{
    if (m_indicatorCard == kNoCard)
        return 0;
    return ShapeOf(id) == ShapeOf(m_indicatorCard) && ValueOf(id) == ValueOf(m_indicatorCard) ? 1 : 0;
}

// Adds to the vector without clearing it, so several lists can be counted together. The caller
// zeroes it first and gives it kCountVectorSize entries.
int CardTable::CountKinds(const int* list, int n, int* vector)
{
    int counted = 0;
    for (int i = 0; i < n; ++i) {
        if (list[i] < 0)
            continue;
        const int kind = KindOf(list[i]);
        if (kind < 0 || kind >= kCountVectorSize)
            continue;
        ++vector[kind];
        ++counted;
    }
    return counted;
}

// The result is ordered by kind and, within a kind, by place in the list: cards of kinds 5, 2, 5
// with both kinds flagged come out as 2, 5, 5. out needs n entries and must not be the same array
// as list, because it is filled with -1 first.
int CardTable::CollectCardsOfKinds(const int* kindFlags, const int* list, int n, int* out)
{
    FillWithMinusOne(out, n);
    int found = 0;
    for (int kind = 0; kind < m_kindBoundA; ++kind) {
        if (kindFlags[kind] == 0)
            continue;
        for (int i = 0; i < n && found < n; ++i)
            if (list[i] >= 0 && KindOf(list[i]) == kind)
                out[found++] = list[i];
    }
    return found;
}

int CardTable::DrawCardsOfKinds(const int* kindCounts, int* out, int seat)
{
    // Picked cards are marked in a copy, so no card is picked twice and the real deck stays as it
    // was.
    std::vector<CardRecord> copy;
    CopyMeldArray(copy, m_deck);
    FillWithMinusOne(out, kSeatCardSlots);
    int found = 0;
    for (int kind = 0; kind < m_kindBoundA; ++kind) {
        for (int k = 0; k < kindCounts[kind] && found < kSeatCardSlots; ++k) {
            // When the hand runs short of a kind, the loop goes on with the next one. Asked for 3
            // where the seat has 2, it delivers 2, so the caller should compare the number
            // returned.
            const int id = TakeCardOfKind(copy, seat, kind);
            if (id == kNoCard)
                break;
            out[found++] = id;
        }
    }
    return found;
}

int CardTable::TakeCardOfKind(std::vector<CardRecord>& deckCopy, int seat, int kind)
{
    for (CardRecord& card : deckCopy) {
        if (card.holder == seat && card.state == kCardInHand && KindOf(card.id) == kind) {
            // The mark takes the card out of the in-hand state, so the next call finds the next
            // card of the kind.
            card.state = kCardTaken;
            return card.id;
        }
    }
    return kNoCard;
}

// Searches the whole deck, whatever the state or holder of the card.
int CardTable::FirstCardOfKind(int kind)
{
    for (const CardRecord& card : m_deck)
        if (KindOf(card.id) == kind)
            return card.id;
    return kNoCard;
}

int CardTable::KindOf(int id)
{
    // With 16 values per shape, shape 2 and value 5 give kind 37. With the ShapeOf and ValueOf of
    // this class, the kind is simply id + 1.
    return ShapeOf(id) * m_valuesPerShape + ValueOf(id);
}

namespace {

// The vector needs at least bound entries. It counts how many kinds occur, not how many cards:
// counts 2, 0, 1 give 2.
int DistinctBelow(const int* vector, int bound)
{
    int n = 0;
    for (int k = 0; k < bound; ++k)
        if (vector[k] != 0)
            ++n;
    return n;
}

int FirstBelow(const int* vector, int bound)
{
    for (int k = 0; k < bound; ++k)
        if (vector[k] != 0)
            return k;
    return -1;
}

}  // namespace

// The A and B forms of these methods differ only in how many leading kinds they look at.
int CardTable::DistinctKindsA(const int* vector) { return DistinctBelow(vector, m_kindBoundA); }
int CardTable::DistinctKindsB(const int* vector) { return DistinctBelow(vector, m_kindBoundB); }
int CardTable::SumKindsA(const int* vector) { return SumIntArray(vector, m_kindBoundA); }
int CardTable::SumKindsB(const int* vector) { return SumIntArray(vector, m_kindBoundB); }
int CardTable::FirstKindA(const int* vector) { return FirstBelow(vector, m_kindBoundA); }
int CardTable::FirstKindB(const int* vector) { return FirstBelow(vector, m_kindBoundB); }

int CardTable::ShapeOf(int)
{
    return 0;
}

int CardTable::ValueOf(int id)
{
    // Ids counted from 0 get values from 1, which leaves value 0 without a card; CheckDeck relies
    // on this when it skips kinds.
    return id + 1;
}

int CardTable::Reserved177(int, int)
{
    return -1;
}

int CardTable::SameExceptBits(DWORD a, DWORD b, DWORD mask)
{
    // Differences inside the mask are ignored: 5 and 1 differ only in bit 4, so with mask 4 they
    // count as the same.
    return ((a ^ b) & ~mask) == 0 ? 1 : 0;
}

int CardTable::Reserved179(int, int, int)
{
    return 1;
}

DWORD CardTable::SetStatusBit100()
{
    return SetStatusBits(kStatusBit100);
}

int CardTable::AdvanceTurnToCards()
{
    // At most one round: with no cards anywhere the turn stays where it ends.
    // With nobody on turn (-1), NextChair's rule still names a valid chair.
    for (int step = 0; step < m_chairCount; ++step) {
        // The turn is really set at each step, so chairs without cards are on turn for a moment as
        // they are passed over.
        SetTurnChair(NextChair(m_turnChair));
        if (SeatCardCount(m_turnChair) > 0)
            break;
    }
    return m_turnChair;
}

int CardTable::Reserved182(int, int, int)
{
    return 1;
}

int CardTable::Reserved183()
{
    return 1;
}

// Reads kSeatCardSlots entries whatever the last argument says, so the list must be that long,
// with negative entries as gaps.
int CardTable::SumCardPoints(int, const int* list, int)
{
    int sum = 0;
    for (int i = 0; i < kSeatCardSlots; ++i)
        if (list[i] >= 0)
            sum += CardPoints(list[i]);
    return sum;
}

int CardTable::Reserved185(int, int, int)
{
    return 0;
}

int CardTable::AddPoints(int first, const int* list, int third)
{
    m_pointsTotal += SumCardPoints(first, list, third);
    return 0;
}

int CardTable::Reserved187(int, int, int)
{
    return 0;
}

int CardTable::CardPoints(int id)
{
    // Points depend on the value alone. With the ValueOf above, ids 3, 8 and 11 have values 4, 9
    // and 12 and together bring 5 + 10 + 10 = 25.
    switch (ValueOf(id)) {
    case 4:
        return 5;
    case 9:
    case 12:
        return 10;
    default:
        return 0;
    }
}

int CardTable::ClearOutcome(int, int, int)
{
    m_outcome = 0;
    return 0;
}

// Records one bid or pass, then decides whether bidding is over: at once when a bid reaches the
// limit, or after every chair has spoken if that option is set. The outcome goes to m_bid,
// m_banker and *done; the return value does not tell it.
int CardTable::Bid(const BidMessage* message, int* done)
{
    int finished = 0;
    const int seat = message->seat;
    const int pass = message->pass;
    const int value = message->value;
    // Once the list is full a bid is no longer recorded, but it can still end the bidding by
    // reaching the limit.
    if (m_bidCount < kMaxBids) {
        m_bids[m_bidCount] = BidRecord{seat, pass, value, {}};
        ++m_bidCount;
    }
    const bool afterAllChairs = (m_options & kOptionBidAfterAllChairs) != 0 && m_bidCount >= m_chairCount;
    // Only the first round is weighed: later entries in m_bids do not compete.
    const int considered = std::min(m_bidCount, m_chairCount);
    if (m_options & kOptionDescendingBids) {
        // In descending bidding the lower value is better, so reaching the bottom wins at once.
        if (!pass && value <= m_bidBottom) {
            m_bid = value;
            m_banker = seat;
            finished = 1;
        } else if (afterAllChairs) {
            finished = 1;
            int winner = -1;
            // The comparison lets a later bid win a tie: after 80, 70, 70 the third bidder becomes
            // banker.
            for (int i = 0; i < considered; ++i)
                if (!m_bids[i].pass && (winner < 0 || m_bids[i].value <= m_bids[winner].value))
                    winner = i;
            if (winner >= 0) {
                m_bid = m_bids[winner].value;
                m_banker = m_bids[winner].seat;
            } else {
                // Everybody passed: the bid falls back to its default and m_banker stays as it
                // was.
                m_bid = m_bidDefault;
            }
        }
    } else {
        if (!pass && value >= m_bidTop) {
            m_bid = value;
            m_banker = seat;
            finished = 1;
        } else if (afterAllChairs) {
            finished = 1;
            // The comparison starts from the current bid, so a lower one cannot win. With m_bid at
            // 1, the bids 1, 3, 3 make the third bidder banker, again the later of equals.
            int best = m_bid;
            int winner = -1;
            bool anyBid = false;
            for (int i = 0; i < considered; ++i) {
                if (m_bids[i].pass)
                    continue;
                anyBid = true;
                if (m_bids[i].value >= best) {
                    best = m_bids[i].value;
                    winner = i;
                }
            }
            if (winner >= 0) {
                m_bid = best;
                // If there were bids but all lay below m_bid, neither this branch nor the next
                // applies, and bid and banker keep their values.
                m_banker = m_bids[winner].seat;
            } else if (!anyBid) {
                m_bid = m_bidDefault;
            }
        }
    }
    // The turn passes on only while bidding continues; once it is over, FinishBidding gives the
    // turn to the banker.
    if (!finished)
        SetTurnChair(NextChair(m_turnChair));
    if (done)
        *done = finished;
    return 1;
}

// To be called once Bid has reported the end, since the turn and the teams are both taken from
// m_banker.
int CardTable::FinishBidding()
{
    ClearStatusBits(kStatusBidding);
    SetTurnChair(m_banker);
    SetBankerTeams();
    return 1;
}

int CardTable::Reserved192()
{
    return 1;
}

int CardTable::IsTurnTimedOut()
{
    // Two seconds of grace are added: a turn of 20 seconds runs out only after more than 22000 ms.
    // The product is formed in 64 bits so that a long turn cannot overflow.
    const std::int64_t limit = std::int64_t{m_turnSeconds} * 1000 + 2000;
    return std::int64_t{GetTickCount() - m_turnTick} > limit ? 1 : 0;
}

// Copies the full vector whatever the unnamed arguments say; both arrays need kCountVectorSize
// entries.
int CardTable::CopyCounts(int, const int* source, int, int, int* target)
{
    std::copy(source, source + kCountVectorSize, target);
    return 1;
}
