/*
 * Copies whole server records into one byte buffer and reads single 32-bit fields back by offset.
 * SetHandStart and SetHandEnd fill the buffer; the getters decode it afresh at each call, so they
 * follow a write at once, even one made through the pointers that GetStartInfo, GetStateTail and
 * GetTableArea hand out. Start-info fields pass through the virtual GetStartInfo, the others
 * address m_buffer directly. Seat indexes are checked before they become offsets.
 */
#include "client/zipai_data_store.h"

#include <cstring>

namespace {

constexpr int kStartInfoSize = static_cast<int>(sizeof(StartInfo));

bool IsSeat(int seat) { return seat >= 0 && seat < kZiPaiSeats; }

}  // namespace

CZiPaiDataStore::CZiPaiDataStore() = default;
CZiPaiDataStore::~CZiPaiDataStore() = default;

std::int32_t CZiPaiDataStore::Word(int offset)
{
    // Copied rather than read through a cast pointer, which would break the aliasing rules for a
    // BYTE buffer.
    std::int32_t v;
    std::memcpy(&v, m_buffer + offset, 4);
    return v;
}

void CZiPaiDataStore::SetWord(int offset, std::int32_t value) { std::memcpy(m_buffer + offset, &value, 4); }

// Start-info words go through GetStartInfo, so that a store which keeps its
// start info elsewhere moves every accessor with it.
std::int32_t CZiPaiDataStore::StartWord(int offset)
{
    std::int32_t v;
    std::memcpy(&v, GetStartInfo() + offset, 4);
    return v;
}

int CZiPaiDataStore::CountCards(const std::int32_t list[kCardListSize])
{
    // Only -1 ends the list, so 0 counts as an id: 7, 0, -1 gives 2. A list without -1 gives 32;
    // the bound is tested before the element is read.
    int n = 0;
    while (n < kCardListSize && list[n] != -1)
        ++n;
    return n;
}

void CZiPaiDataStore::SetHandStart(const DealRecord& record)
{
    using namespace state_offset;
    // The hand of 32 words at 1256 ends at 1384, exactly where the banker card begins, so a wider
    // array in DealRecord would run into its neighbour.
    std::memcpy(m_buffer, &record.start, kStartInfoSize);
    std::memcpy(m_buffer + kHandCounts, record.dealtCount, sizeof record.dealtCount);
    std::memcpy(m_buffer + kOwnHand, record.hand, sizeof record.hand);
    std::memcpy(m_buffer + kOpeningFlags, record.openingFlag, sizeof record.openingFlag);
    std::memcpy(m_buffer + kReplacementCards, record.replacementCard, sizeof record.replacementCard);
    std::memcpy(m_buffer + kFirstFours, record.firstSweptFour, sizeof record.firstSweptFour);
    std::memcpy(m_buffer + kSecondFours, record.secondSweptFour, sizeof record.secondSweptFour);
    SetWord(kBankerCard, record.bankerExtraCard);
}

void CZiPaiDataStore::SetHandEnd(const HandEndRecord& record)
{
    std::memcpy(m_buffer + kHandEndArea, &record, kHandEndAreaSize);
    // The record carries one winner block, which is all the area holds; a
    // larger count names blocks that are not there.
    std::int32_t winners;
    std::memcpy(&winners, reinterpret_cast<const BYTE*>(&record) + end_offset::kWinnerCount, 4);
    // With a count below 1 the winner area keeps its earlier bytes, so the count has to be read
    // before the block is.
    if (winners >= 1)
        std::memcpy(m_buffer + kWinnerArea, &record.winner, kWinnerBlockSize);
}

BYTE* CZiPaiDataStore::GetStartInfo() { return m_buffer; }
BYTE* CZiPaiDataStore::GetStateTail() { return m_buffer + state_offset::kMeldList; }
BYTE* CZiPaiDataStore::GetTableArea() { return m_buffer + kHandEndArea; }

int CZiPaiDataStore::GetCardList(std::int32_t list[kCardListSize])
{
    std::memcpy(list, m_buffer + state_offset::kOwnHand, kCardListSize * 4);
    return CountCards(list);
}

int CZiPaiDataStore::GetSeatCards(int seat, std::int32_t list[kCardListSize])
{
    if (!IsSeat(seat))
        return 0;
    // Seat 2 starts at 1560 + 844 + 2 * 128 = 2660 and ends at 2788, before the winner area at
    // 2908.
    std::memcpy(list, m_buffer + kHandEndArea + end_offset::kSeatCards + end_offset::kSeatCardsStride * seat,
                kCardListSize * 4);
    return CountCards(list);
}

int CZiPaiDataStore::GetSeatWord(int i) { return IsSeat(i) ? Word(state_offset::kHandCounts + 4 * i) : 0; }
int CZiPaiDataStore::GetBankerSeat() { return StartWord(state_offset::kBanker); }
int CZiPaiDataStore::GetStartWord48() { return StartWord(state_offset::kWord48); }

void CZiPaiDataStore::SetActiveSeat(int seat)
{
    std::memcpy(GetStartInfo() + state_offset::kActiveSeat, &seat, 4);
}

int CZiPaiDataStore::GetActiveSeat() { return StartWord(state_offset::kActiveSeat); }
int CZiPaiDataStore::GetHandNumber() { return StartWord(state_offset::kHandNumber); }
int CZiPaiDataStore::GetBaseSilver() { return StartWord(state_offset::kBaseSilver); }
int CZiPaiDataStore::GetBaseScore() { return StartWord(state_offset::kBaseScore); }
int CZiPaiDataStore::GetForceQuitBlock() { return StartWord(state_offset::kForceQuitBlock); }
int CZiPaiDataStore::IsHandRunning() { return GetStatusWord() & 1; }
// Bit 1 of the flags: 2 or 3 gives 1, 4 gives 0. The mask also drops the sign bits that a negative
// word shifts in.
int CZiPaiDataStore::IsDrawnGame() { return (Word(kHandEndArea + end_offset::kFlags) >> 1) & 1; }
int CZiPaiDataStore::GetEndBit20() { return (Word(kHandEndArea + end_offset::kFlags) >> 20) & 1; }

int CZiPaiDataStore::Clear()
{
    // Wipes only the buffer; m_watchFlag keeps its value.
    std::memset(m_buffer, 0, sizeof m_buffer);
    return 0;
}

int CZiPaiDataStore::GetStatusWord() { return StartWord(state_offset::kStatus); }

void CZiPaiDataStore::SetStatusWord(int value)
{
    // Replaces the whole word, so a caller that changes one bit has to start from GetStatusWord,
    // or bit 0 and with it IsHandRunning may change.
    std::memcpy(GetStartInfo() + state_offset::kStatus, &value, 4);
}

int CZiPaiDataStore::GetTurnSeconds() { return StartWord(state_offset::kTurnSeconds); }
int CZiPaiDataStore::GetClaimSeconds() { return StartWord(state_offset::kClaimSeconds); }
int CZiPaiDataStore::GetStartWord160() { return StartWord(state_offset::kWord160); }
int CZiPaiDataStore::GetWinnerSeat() { return Word(kHandEndArea + end_offset::kWinnerSeat); }
int CZiPaiDataStore::GetReliefId() { return StartWord(state_offset::kReliefId); }

int CZiPaiDataStore::GetExitRequests(int seat)
{
    return IsSeat(seat) ? Word(state_offset::kExitRequests + 4 * seat) : 0;
}

void CZiPaiDataStore::AddExitRequest(int seat)
{
    if (IsSeat(seat))
        SetWord(state_offset::kExitRequests + 4 * seat, GetExitRequests(seat) + 1);
}
