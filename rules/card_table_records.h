// The card table's records: one card of the deck, one bid, the card-table
// state that extends the table state header, and its result record.
#pragma once
#include <cstdint>

#include "rules/table_base_records.h"

constexpr int kSetAsideSlots = 32;
constexpr int kMaxBids = 32;
constexpr int kSeatCardSlots = 64;

// Card states of this layer; later layers add their own codes.
constexpr int kCardInWall = 0;
constexpr int kCardInHand = 1;
constexpr int kCardRemoved = -1;
constexpr int kCardTaken = -2;  // only in a working copy of the deck
constexpr int kNoSuchCard = -999999;

struct CardRecord {
    std::int32_t id;
    std::int32_t shape;
    std::int32_t value;
    std::int32_t state;
    std::int32_t holder;  // seat, -1 none
    std::int32_t unused5;
    std::int32_t unused6;
};
static_assert(sizeof(CardRecord) == 28);

struct BidRecord {
    std::int32_t seat;
    std::int32_t pass;
    std::int32_t value;
    std::int32_t unwritten[4];
};
static_assert(sizeof(BidRecord) == 28);

// A bid as the host passes it on.
struct BidMessage {
    std::int32_t head[3];
    std::int32_t seat;
    std::int32_t pass;
    std::int32_t value;
};
static_assert(sizeof(BidMessage) == 24);

struct CardTableState {
    TableStateHeader header;
    std::int32_t deckSize;
    std::int32_t copiesPerKind;
    std::int32_t handCapacity;
    std::int32_t setAsideCount;
    std::int32_t kindBoundA;
    std::int32_t valuesPerShape;
    std::int32_t kindBoundB;
    std::int32_t extraTable[16];
    std::int32_t turnSeconds;
    std::int32_t reportA;
    std::int32_t reportB;
    std::int32_t bidTop;
    std::int32_t bidBottom;
    std::int32_t bidDefault;
    std::int32_t firstReceiver;
    std::int32_t secondSeat;
    std::int32_t setAside[kSetAsideSlots];  // only for the banker, else -1
    std::int32_t seatCards[kMaxChairs][kSeatCardSlots];  // only the viewer's own
    std::int32_t bidCount;
    BidRecord bids[kMaxBids];
    std::int32_t bid;
    std::int32_t wallStart;
    std::int32_t indicatorIndex;
    std::int32_t indicatorCard;
    std::int32_t pointsTotal;
    std::int32_t seatCountsB[kMaxChairs][64];
    std::int32_t seatValuesB[kMaxChairs];
    std::int32_t reportC;
    std::int32_t spare[4];
};
static_assert(sizeof(CardTableState) == 5764);

struct CardResultRecord {
    ResultRecord table;
    std::int32_t carryAddition;  // added to the carry value at hand end
    std::int32_t laterLayers[4];
};
static_assert(sizeof(CardResultRecord) == 580);
