// The meld layer's records for the host and the table's clients: the start
// record, every seat's melds and card rows, the full table state and the
// hand's result. All fields are 32-bit little-endian words; empty card places
// are -1.
#pragma once
#include <cstddef>
#include <cstdint>

#include "rules/card_table_records.h"
#include "rules/meld_records.h"

constexpr int kMeldSeats = 4;       // a table of this layer has at most 4 chairs
constexpr int kMeldListCount = 5;   // peng, chi, four on a discard, concealed four, added four
constexpr int kMeldSlotsPerList = 6;
constexpr int kCardRowSlots = 36;

struct MeldStartInfo {
    char handId[32];
    std::int32_t handCount;
    std::int32_t depositUnit;
    std::int32_t base;
    std::int32_t banker;
    std::int32_t bankerRepeat;
    std::int32_t turnChair;
    std::int32_t status;
    std::int32_t dealtHandWin;  // 8 when the banker's dealt hand wins; written only then
    std::int32_t firstReceiver;
    std::int32_t secondSeat;
    std::int32_t turnSeconds;
    std::int32_t reportA;
    std::int32_t reportB;
    std::int32_t allFlag4;
    std::int32_t allFlag4000;
    std::int32_t dice[4];
    std::int32_t anyChairBit1;
    std::int32_t chiAllowed;
    std::int32_t optionBits[3];  // options 0x20000000, 0x40000000, 0x80000000 as 0 or 1
    std::int32_t wallStart;
    std::int32_t indicatorIndex;
    std::int32_t wildcardCardA;
    std::int32_t wildcardCardB;
    std::int32_t indicatorCardId;
    std::int32_t tailTaken;
    std::int32_t frontPos;
    std::int32_t actionSeconds;
    std::int32_t marker;  // 2
};
static_assert(sizeof(MeldStartInfo) == 164);
static_assert(offsetof(MeldStartInfo, dealtHandWin) == 60);
static_assert(offsetof(MeldStartInfo, dice) == 92);
static_assert(offsetof(MeldStartInfo, wallStart) == 128);
static_assert(offsetof(MeldStartInfo, marker) == 160);

struct SeatMeldList {
    MeldRecord melds[kMeldSeats][kMeldSlotsPerList];
    std::int32_t counts[kMeldSeats];
};
static_assert(sizeof(SeatMeldList) == 688);

struct MeldListRecord {
    SeatMeldList lists[kMeldListCount];
    std::int32_t discards[kMeldSeats][kCardRowSlots];
    std::int32_t discardCounts[kMeldSeats];
    std::int32_t bonus[kMeldSeats][kCardRowSlots];
    std::int32_t bonusCounts[kMeldSeats];
};
static_assert(sizeof(MeldListRecord) == 4624);
static_assert(offsetof(MeldListRecord, discards) == 3440);
static_assert(offsetof(MeldListRecord, bonus) == 4032);
static_assert(offsetof(MeldListRecord, bonusCounts) == 4608);

struct MeldTableState {
    CardTableState card;
    std::int32_t actionSeconds;
    std::int32_t reportValue;
    std::int32_t scoreOptions;
    std::int32_t scoreOptions2;
    std::int32_t zero[2];
    std::int32_t anyChairBit1;
    std::int32_t bankerRepeat;
    std::int32_t wildcardCardB;
    std::int32_t frontTaken;
    std::int32_t tailTaken;
    std::int32_t frontPos;
    std::int32_t claimOptions[kMeldSeats];
    std::int32_t claimFlags[kMeldSeats];
    std::int32_t robCard;
    std::int32_t robFourSeat;
    std::int32_t robSource;
    std::int32_t wildDiscards[kMeldSeats];
    std::int32_t streakSeat;
    std::int32_t streakCount;
    std::int32_t fourChain;
    std::int32_t pengFed[kMeldSeats][kMeldSeats];  // [source][claimant]
    std::int32_t chiFed[kMeldSeats][kMeldSeats];
    std::int32_t fourFed[kMeldSeats][kMeldSeats];
    MeldListRecord lists;
    std::int32_t spare[4];
};
static_assert(sizeof(MeldTableState) == 10716);
static_assert(offsetof(MeldTableState, actionSeconds) == 5764);
static_assert(offsetof(MeldTableState, anyChairBit1) == 5788);
static_assert(offsetof(MeldTableState, claimOptions) == 5812);
static_assert(offsetof(MeldTableState, robCard) == 5844);
static_assert(offsetof(MeldTableState, streakSeat) == 5872);
static_assert(offsetof(MeldTableState, pengFed) == 5884);
static_assert(offsetof(MeldTableState, fourFed) == 6012);
static_assert(offsetof(MeldTableState, lists) == 6076);
static_assert(offsetof(MeldTableState, spare) == 10700);

struct MeldResultRecord {
    CardResultRecord card;
    std::int32_t fourFromThreeCounts[kMeldSeats];  // melds in list 2
    std::int32_t concealedFourCounts[kMeldSeats];  // list 3
    std::int32_t addedFourCounts[kMeldSeats];      // list 4
    std::int32_t bonusCounts[kMeldSeats];
    std::int32_t winScore[kMeldSeats];
    std::int32_t winner[kMeldSeats];  // 1 when the win score is above 0
    std::int32_t huLoser;
    std::int32_t huFirstWinner;
    std::int32_t huCard;
    std::int32_t bankerRepeat;
    std::int32_t nextBanker;
    std::int32_t payerUserId;  // written only when the pay-for-all rule applies
    std::int32_t huWinnerCount;
    std::int32_t unwritten[32];
};
static_assert(sizeof(MeldResultRecord) == 832);
static_assert(offsetof(MeldResultRecord, fourFromThreeCounts) == 580);
static_assert(offsetof(MeldResultRecord, winScore) == 644);
static_assert(offsetof(MeldResultRecord, huLoser) == 676);
static_assert(offsetof(MeldResultRecord, nextBanker) == 692);
static_assert(offsetof(MeldResultRecord, payerUserId) == 696);
static_assert(offsetof(MeldResultRecord, huWinnerCount) == 700);
