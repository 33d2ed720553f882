// The second class of the rules chain: the physical deck as card records,
// shuffle and deal into per-seat count vectors, which seat holds which card
// in what state, banker bidding, turn time-out and the card-table state.
#pragma once
#include <string>
#include <vector>

#include "rules/card_table_records.h"
#include "rules/cards.h"
#include "rules/table_base.h"

constexpr DWORD kOptionBidAfterAllChairs = 0x100000;
constexpr DWORD kOptionDescendingBids = 0x200000;
constexpr DWORD kStatusBidding = 0x2;
constexpr DWORD kStatusBit100 = 0x100;
constexpr DWORD kStatusBit200 = 0x200;

class CardTable : public TableBase {
public:
    CardTable(int tableId, int roomCode, int levelScale, int chairCount, DWORD options, int reserved,
              int chairCounterCap, int deckSize, int copiesPerKind, int handCapacity, int setAsideCount,
              int kindBoundA, int valuesPerShape, int kindBoundB, const int* extraTable, int turnSeconds,
              int reportA, int reportB, int bidTop, int bidBottom, int bidDefault);
    ~CardTable() override;

    // Overrides of the table base.
    void Reset(int full) override;
    int StartHand() override;
    int EndHand(ResultRecord* record, int hostB) override;
    int GetStateSize() override;
    int FillState(void* record, int size, int chair, int flag) override;
    int GetResultSize() override;
    int FillResult(ResultRecord* record, int hostA, int hostB) override;
    int AddCarry(const ResultRecord* record, int hostB) override;

    // Slots 126..194.
    virtual int PrepareRecord(void* record);
    virtual int SetBankerTeams();
    virtual int WallStart();
    virtual int IndicatorIndex();
    virtual int IndicatorCard();
    virtual int FirstReceiver();
    virtual int SecondSeat();
    virtual int NextFirstReceiver(const ResultRecord* record, int hostB);
    virtual int NextSecondSeat(const ResultRecord* record);
    virtual int IsStatusBit200Clear();
    virtual int NextChairWithCards(int chair);
    virtual int Shuffle();
    virtual int BuildDeck(const int* permutation, int count);
    // Developer hook on "test.ini" beside the program, section "Card": with
    // "Made" set, reads the deck from "Total" into permutation (only a
    // permutation of 0..count-1 is taken; returns 1 then); otherwise writes
    // the given permutation there. Returns 0 when nothing was read.
    virtual int LoadTestDeck(int* permutation, int count);
    virtual int LoadTestValue(const char* key, int* value);
    virtual int CardsPerSeat();
    virtual int Deal();
    virtual int CheckDeck();
    virtual int IndexOfCard(int id);
    virtual int CardAt(int index);
    virtual int SeatCardCount(int seat);
    virtual int SeatHolds(int seat, int id);
    virtual int SeatHoldsAll64(int seat, const int* list);
    virtual int SeatHoldsAll(int seat, const int* list, int n);
    virtual int GetSeatCards(int seat, int* list, int n);
    virtual int FirstCardOfSeat(int seat);
    virtual int HolderOf(int id);
    virtual int CardState(int id);
    virtual int SetCardState(int id, int state);
    virtual int SetHolder(int id, int seat);
    virtual int MoveCard(int id, int seat);
    virtual int RemoveCards(int seat, const int* list);  // list of 64 ids
    virtual int TakeFromCounts(int seat, int id);
    virtual int AddToCounts(int seat, int id);
    virtual int DecreaseCount(int seat, int index);
    virtual int IncreaseCount(int seat, int index);
    virtual int IsIndicatorKind(int id);
    virtual int CountKinds(const int* list, int n, int* vector);
    virtual int CollectCardsOfKinds(const int* kindFlags, const int* list, int n, int* out);
    virtual int DrawCardsOfKinds(const int* kindCounts, int* out, int seat);  // out of 64
    virtual int TakeCardOfKind(std::vector<CardRecord>& deckCopy, int seat, int kind);
    virtual int FirstCardOfKind(int kind);
    virtual int KindOf(int id);
    virtual int DistinctKindsA(const int* vector);
    virtual int DistinctKindsB(const int* vector);
    virtual int SumKindsA(const int* vector);
    virtual int SumKindsB(const int* vector);
    virtual int FirstKindA(const int* vector);
    virtual int FirstKindB(const int* vector);
    virtual int ShapeOf(int id);
    virtual int ValueOf(int id);
    virtual int Reserved177(int a, int b);
    virtual int SameExceptBits(DWORD a, DWORD b, DWORD mask);
    virtual int Reserved179(int a, int b, int c);
    virtual DWORD SetStatusBit100();
    virtual int AdvanceTurnToCards();
    virtual int Reserved182(int a, int b, int c);
    virtual int Reserved183();
    virtual int SumCardPoints(int first, const int* list, int third);  // list of 64
    virtual int Reserved185(int a, int b, int c);
    virtual int AddPoints(int first, const int* list, int third);
    virtual int Reserved187(int a, int b, int c);
    virtual int CardPoints(int id);
    virtual int ClearOutcome(int a, int b, int c);
    virtual int Bid(const BidMessage* message, int* done);
    virtual int FinishBidding();
    virtual int Reserved192();
    virtual int IsTurnTimedOut();
    virtual int CopyCounts(int first, const int* source, int third, int fourth, int* target);

    // Construction parameters.
    int m_deckSize;
    int m_copiesPerKind;
    int m_handCapacity;
    int m_setAsideCount;
    int m_kindBoundA;  // at most 64
    int m_valuesPerShape;
    int m_kindBoundB;  // at most 64
    int m_extraTable[16] = {};
    int m_turnSeconds;
    int m_reportA;
    int m_reportB;
    int m_bidTop;
    int m_bidBottom;
    int m_bidDefault;

    std::vector<CardRecord> m_deck;
    int m_seatCounts[kMaxChairs][kCountVectorSize] = {};
    int m_setAside[kSetAsideSlots] = {};
    int m_bidCount = 0;
    BidRecord m_bids[kMaxBids] = {};
    int m_bid = 0;
    int m_wallStart = 0;
    int m_indicatorIndex = -1;
    int m_indicatorCard = -1;
    int m_firstReceiver = -1;
    int m_secondSeat = -1;
    int m_pointsTotal = 0;
    int m_seatCountsB[kMaxChairs][kCountVectorSize] = {};
    int m_seatValuesB[kMaxChairs] = {};
    DWORD m_removeTick = 0;
    int m_reportC = 0;
    // Where LoadTestDeck looks; empty means "test.ini" in the program's folder.
    std::string m_testIniPath;

protected:
    // The count slot of a card's kind for a seat, or null when either is out of range.
    int* CountSlot(int seat, int kind);
    CardRecord* RecordOf(int id);
    std::string TestIniPath() const;
};
