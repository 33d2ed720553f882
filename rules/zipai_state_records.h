// The five fixed-layout records in which a Zi Pai table reports a hand to its
// players. They travel inside server notifications and clients copy them byte
// for byte, so every field is a 32-bit little-endian word at a fixed offset.
#pragma once
#include <cstddef>
#include <cstdint>

#include "rules/meld_state_records.h"

constexpr int kZiPaiSeats = 3;
// Index of the int at offset 724 of the meld layer's part, which is set to 1.
constexpr int kHandEndMarkIndex = 5;
constexpr int kRecordMeldsPerSeat = 7;
constexpr int kRecordDiscardsPerSeat = 32;
constexpr int kRecordHandCards = 32;
constexpr int kRecordWallCards = 20;

// A shown meld as a record carries it: four card ids, source seat, type, hu-xi.
struct WireMeld {
    std::int32_t cards[4];
    std::int32_t sourceSeat;
    std::int32_t type;
    std::int32_t huXi;
};
static_assert(sizeof(WireMeld) == 28);

// A meld's kind summary: four kinds, hu-xi, type.
struct WireMeldKinds {
    std::int32_t kinds[4];
    std::int32_t huXi;
    std::int32_t type;
};
static_assert(sizeof(WireMeldKinds) == 24);

struct StartInfo {
    char handId[32];
    std::int32_t handCount;
    std::int32_t depositUnit;
    std::int32_t base;
    std::int32_t banker;
    std::int32_t bankerRepeat;
    std::int32_t turnSeat;
    std::int32_t status;
    std::int32_t reserved60;
    std::int32_t firstDealtSeat;
    std::int32_t secondSeat;
    std::int32_t turnSeconds;
    std::int32_t reportedValueA;
    std::int32_t reportedValueB;
    std::int32_t depositGame;
    std::int32_t allChairsFlag4000;
    std::int32_t dice[4];
    std::int32_t anyChairBit1;
    std::int32_t chiAllowed;  // 1 when option bit 0x100 (no chi) is clear
    std::int32_t option20000000;
    std::int32_t option40000000;
    std::int32_t option80000000;
    std::int32_t wallStart;
    std::int32_t indicatorIndex;
    std::int32_t indicatorCard;
    std::int32_t indicatorCard2;
    std::int32_t cardAtIndicator;
    std::int32_t tailTaken;
    std::int32_t nextDrawPos;
    std::int32_t actionSeconds;
    std::int32_t constant2;
    std::int32_t welfareId;
    std::int32_t reserved168[7];
};
static_assert(sizeof(StartInfo) == 196);
static_assert(offsetof(StartInfo, dice) == 92);
static_assert(offsetof(StartInfo, anyChairBit1) == 108);
static_assert(offsetof(StartInfo, welfareId) == 164);

struct DealRecord {
    StartInfo start;
    std::int32_t dealtCount[kZiPaiSeats];
    std::int32_t hand[kRecordHandCards];
    std::int32_t bankerExtraCard;
    std::int32_t openingFlag[kZiPaiSeats];
    std::int32_t replacementCard[kZiPaiSeats];
    std::int32_t firstSweptFour[kZiPaiSeats][4];
    std::int32_t secondSweptFour[kZiPaiSeats][4];
    std::int32_t reserved460[4];
};
static_assert(sizeof(DealRecord) == 476);
static_assert(offsetof(DealRecord, hand) == 208);
static_assert(offsetof(DealRecord, bankerExtraCard) == 336);
static_assert(offsetof(DealRecord, openingFlag) == 340);
static_assert(offsetof(DealRecord, replacementCard) == 352);
static_assert(offsetof(DealRecord, firstSweptFour) == 364);
static_assert(offsetof(DealRecord, secondSweptFour) == 412);

struct ZiPaiMeldListRecord {
    WireMeld melds[kZiPaiSeats][kRecordMeldsPerSeat];
    std::int32_t meldCount[kZiPaiSeats];
    std::int32_t discards[kZiPaiSeats][kRecordDiscardsPerSeat];  // only the first discardCount are meaningful
    std::int32_t discardCount[kZiPaiSeats];
    std::int32_t offerSeat;
    std::int32_t offerCard;
    std::int32_t claimOptions[kZiPaiSeats];
    std::int32_t reserved1016[8];
};
static_assert(sizeof(ZiPaiMeldListRecord) == 1048);
static_assert(offsetof(ZiPaiMeldListRecord, meldCount) == 588);
static_assert(offsetof(ZiPaiMeldListRecord, discards) == 600);
static_assert(offsetof(ZiPaiMeldListRecord, discardCount) == 984);
static_assert(offsetof(ZiPaiMeldListRecord, offerSeat) == 996);
static_assert(offsetof(ZiPaiMeldListRecord, claimOptions) == 1004);

struct TableStateRecord {
    StartInfo start;
    ZiPaiMeldListRecord melds;
    std::int32_t handCount[kZiPaiSeats];
    std::int32_t hand[kRecordHandCards];
    std::int32_t shownBankerCard;
    std::int32_t openingFlag[kZiPaiSeats];
    std::int32_t replacementCard[kZiPaiSeats];
    std::int32_t sweptFours[24];
    std::int32_t lastDepositChange[kZiPaiSeats];
    std::int32_t totalDepositChange[kZiPaiSeats];
    std::int32_t reserved1532[3];
    std::int32_t reserved1544[4];
};
static_assert(sizeof(TableStateRecord) == 1560);
static_assert(offsetof(TableStateRecord, handCount) == 1244);
static_assert(offsetof(TableStateRecord, hand) == 1256);
static_assert(offsetof(TableStateRecord, shownBankerCard) == 1384);
static_assert(offsetof(TableStateRecord, lastDepositChange) == 1508);
static_assert(offsetof(TableStateRecord, totalDepositChange) == 1520);

struct WinnerBlock {
    std::int32_t seat;
    WireMeldKinds melds[kRecordMeldsPerSeat];
    std::int32_t bonusCount;
    std::int32_t winScore;
    std::int32_t reserved180[4];
};
static_assert(sizeof(WinnerBlock) == 196);
static_assert(offsetof(WinnerBlock, bonusCount) == 172);

struct HandEndRecord {
    MeldResultRecord meld;  // the table base's, card table's and meld layer's parts
    // The Zi Pai part.
    std::int32_t handCards[kZiPaiSeats];
    std::int32_t hands[kZiPaiSeats][kRecordHandCards];
    std::int32_t wall[kRecordWallCards];
    std::int32_t undrawnCount;
    std::int32_t bonusCount;
    std::int32_t reserved1316[8];
    WinnerBlock winner;
};
static_assert(sizeof(HandEndRecord) == 1544);
static_assert(offsetof(HandEndRecord, handCards) == 832);
static_assert(offsetof(HandEndRecord, hands) == 844);
static_assert(offsetof(HandEndRecord, wall) == 1228);
static_assert(offsetof(HandEndRecord, undrawnCount) == 1308);
static_assert(offsetof(HandEndRecord, bonusCount) == 1312);
static_assert(offsetof(HandEndRecord, winner) == 1348);

