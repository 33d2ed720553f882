// The client's copy of the table state the server sends. One buffer holds
// whole server records in three areas: the table state (the framework
// writes the enter reply's and 201140's state there; a hand start replaces
// its deal fields), the first part of the last hand-end record, and that
// record's winner block. The scene reads the fields through the accessors
// or at their record offsets. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/base/win_types.h"
#include "rules/zipai_state_records.h"

// Areas of the game data buffer (byte offsets from its start).
constexpr int kGameDataSize = 3104;
constexpr int kStateAreaSize = static_cast<int>(sizeof(TableStateRecord));  // 1560
constexpr int kHandEndArea = kStateAreaSize;
constexpr int kHandEndAreaSize = static_cast<int>(offsetof(HandEndRecord, winner));  // 1348
constexpr int kWinnerArea = kHandEndArea + kHandEndAreaSize;                        // 2908
constexpr int kWinnerBlockSize = static_cast<int>(sizeof(WinnerBlock));            // 196
static_assert(kWinnerArea + kWinnerBlockSize == kGameDataSize);

// Offsets of the state area's fields that the client reads.
namespace state_offset {
constexpr int kHandNumber = 32;
constexpr int kBaseSilver = 36;
constexpr int kBaseScore = 40;
constexpr int kBanker = 44;
constexpr int kWord48 = 48;
constexpr int kActiveSeat = 52;
constexpr int kStatus = 56;
constexpr int kTurnSeconds = 72;
constexpr int kForceQuitBlock = 88;
constexpr int kClaimSeconds = 156;
constexpr int kWord160 = 160;
constexpr int kReliefId = 164;
constexpr int kMeldList = 196;
constexpr int kHandCounts = 1244;
constexpr int kOwnHand = 1256;
constexpr int kBankerCard = 1384;
constexpr int kOpeningFlags = 1388;
constexpr int kReplacementCards = 1400;
constexpr int kFirstFours = 1412;
constexpr int kSecondFours = 1460;
constexpr int kExitRequests = 1532;
}  // namespace state_offset

// Offsets in the hand-end area (those of the hand-end record).
namespace end_offset {
constexpr int kFlags = 0;
constexpr int kWinnerSeat = 680;
constexpr int kWinnerCount = 724;
constexpr int kSeatCards = 844;
constexpr int kSeatCardsStride = 128;
}  // namespace end_offset

constexpr int kCardListSize = 32;

class CZiPaiDataStore {
public:
    CZiPaiDataStore();
    virtual ~CZiPaiDataStore();

    // A hand start: the deal record's start info, hand, opening and
    // replacement fields into the state area; the meld list and the exit
    // request counts stay as they were.
    virtual void SetHandStart(const DealRecord& record);
    // A hand end: the record's first part into the hand-end area and its
    // winner block (when it names one) into the winner area.
    virtual void SetHandEnd(const HandEndRecord& record);

    virtual BYTE* GetStartInfo();
    virtual BYTE* GetStateTail();
    virtual BYTE* GetTableArea();
    // The own hand into list (32 words); the number of ids before the first -1.
    virtual int GetCardList(std::int32_t list[kCardListSize]);
    // The hand-end cards of a seat (0..2) into list; 0 and nothing copied
    // for another seat.
    virtual int GetSeatCards(int seat, std::int32_t list[kCardListSize]);
    // Cards in hand of seat i (0..2); 0 for another index.
    virtual int GetSeatWord(int i);
    virtual int GetBankerSeat();
    virtual int GetStartWord48();
    virtual void SetActiveSeat(int seat);
    virtual int GetActiveSeat();
    virtual int GetHandNumber();
    virtual int GetBaseSilver();
    virtual int GetBaseScore();
    virtual int GetForceQuitBlock();
    virtual int IsHandRunning();
    virtual int IsDrawnGame();
    virtual int GetEndBit20();
    virtual int Clear();
    virtual int GetStatusWord();
    virtual void SetStatusWord(int value);
    virtual int GetTurnSeconds();
    virtual int GetClaimSeconds();
    virtual int GetStartWord160();

    int GetWinnerSeat();
    int GetReliefId();
    // Exit requests made in this hand by a seat (0..2); 0 for another seat.
    int GetExitRequests(int seat);
    void AddExitRequest(int seat);

    // The whole buffer (kGameDataSize bytes); the framework's table-state
    // copies start here.
    BYTE* GetBuffer() { return m_buffer; }
    int GetWatchFlag() const { return m_watchFlag; }
    void SetWatchFlag(int value) { m_watchFlag = value; }

private:
    std::int32_t Word(int offset);
    void SetWord(int offset, std::int32_t value);
    std::int32_t StartWord(int offset);
    static int CountCards(const std::int32_t list[kCardListSize]);

    alignas(4) BYTE m_buffer[kGameDataSize] = {};
    int m_watchFlag = 0;
};
