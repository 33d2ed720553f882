// The record a winning-hand evaluation fills: how the hand won and the melds
// of the reading that was found. It is cleared and copied whole, and travels
// inside the meld layer's per-seat win block.
#pragma once
#include <cstdint>

// Evaluation and hand flags (int 0).
constexpr int kWinOnDiscard = 0x1;
constexpr int kWinSelfDrawn = 0x2;
constexpr int kWinRobbedFour = 0x4;
constexpr int kHandSevenPairs = 0x10;
constexpr int kHandThirteenApart = 0x20;
constexpr int kHandSevenHonours = 0x40;
constexpr int kHandAllHonours = 0x80;
constexpr int kHandAll258 = 0x1000000;
constexpr int kSpecialHandBits =
    kHandSevenPairs | kHandThirteenApart | kHandSevenHonours | kHandAllHonours | kHandAll258;

// Wait flags (int 1).
constexpr int kWaitPairedWithWildcard = 0x1;
constexpr int kWaitSingle = 0x10;
constexpr int kWaitPairToThree = 0x20;
constexpr int kWaitClosed = 0x40;
constexpr int kWaitEdge = 0x80;
constexpr int kWaitTwoSided = 0x100;

// Meld types inside a result; the last four mark a special hand as one meld.
constexpr int kWinMeldRun = 1;
constexpr int kWinMeldThree = 2;
constexpr int kWinMeldPair = 4;
constexpr int kWinMeldFour = 8;
constexpr int kWinMeldThirteenApart = 32;
constexpr int kWinMeldSevenHonours = 64;
constexpr int kWinMeldAllHonours = 128;
constexpr int kWinMeldAll258 = 256;

constexpr int kWinResultMelds = 8;

// A slot holds a kind; a place filled by a wildcard holds the negative of the
// wildcard's kind; an empty slot is 0.
struct WinMeld {
    std::int32_t type;
    std::int32_t kinds[4];
    std::int32_t extra[2];  // not written by the evaluation
};
static_assert(sizeof(WinMeld) == 7 * 4);

struct WinResult {
    std::int32_t handFlags;
    std::int32_t waitFlags;
    std::int32_t flagsC;  // kept for a scoring layer; merged by OR
    std::int32_t flagsD;
    std::int32_t countersA[32];  // kept for a scoring layer; merged by addition
    std::int32_t countersB[32];
    std::int32_t meldCount;
    WinMeld melds[kWinResultMelds];
    std::int32_t spare[4];
};
static_assert(sizeof(WinResult) == 129 * 4);

inline void ClearWinResult(WinResult& result)
{
    result = WinResult{};
}
