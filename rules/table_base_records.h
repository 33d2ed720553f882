// The records through which a table reports its information, state and
// results to its host, and the user object the host hands to the table.
// Records are plain 32-bit words with fixed sizes.
#pragma once
#include <cstdint>
#include <map>

#include "platform/base/win_types.h"

constexpr int kMaxChairs = 8;

// A user as the host creates it; the table owns it once added to its user map.
struct TableUser {
    virtual ~TableUser() = default;
    DWORD userId = 0;
    DWORD flags = 0;               // 0x1: may receive the loss refund
    std::int32_t hostValue12 = 0;  // host's own
    std::int32_t lookerFlag = 0;   // nonzero for a looker-on
    std::int32_t score = 0;
    std::int32_t deposit = 0;
    std::int32_t level = 0;
    std::int32_t minutesPlayed = 0;
    std::int32_t consecutiveStarts = 0;
    std::int32_t hostValue40 = 0;
    std::int32_t hostValue44 = 0;  // returned by GetUserValue44
};

// The values a host passes when a hand starts.
struct StartParameters {
    std::int32_t unitValue = 0;       // multiplier of the deposit unit
    std::int32_t minDeposit = 0;      // least deposit in a deposit game
    std::int32_t feeRate = 0;         // fee per 100 won (fee mode 6)
    std::int32_t lossCap = 0;         // largest deposit loss per chair (0 none)
    std::int32_t lossFeePercent = 0;  // part of a deposit loss reported as fee
    std::int32_t bigWinLimit = 0;     // deposit gain that raises the alert (0 none)
    std::int32_t feeMode = 0;         // 1, 6, 7, 8, 9 take fees
    std::int32_t feeValue = 0;        // fixed fee per chair (modes 1 and 7)
    std::int32_t unitCap = 0;         // cap of the deposit unit (0 none)
    std::int32_t maxHandSeconds = 0;  // longest reported duration; < 1 means 60000
    std::int32_t wantedBase = 0;      // not stored; <= 0 lets the table compute it
    std::int32_t minScore = 0;
    std::int32_t maxScore = 0;
    std::int32_t maxConsecutiveStarts = 0;  // not stored
    std::int32_t maxHandsPerSeries = 0;     // not stored
    std::int32_t feePer10000 = 0;           // modes 8 and 9, rounded up
    std::int32_t feeThreshold = 0;          // balance from which modes 8, 9 take a fee
};
static_assert(sizeof(StartParameters) == 17 * 4);

// Start-check codes of StartGame.
constexpr int kStartOk = 1;
constexpr int kStartEmptyChair = -10010;
constexpr int kStartDepositTooLow = -10001;
constexpr int kStartScoreTooLow = -10100;
constexpr int kStartScoreTooHigh = -10200;
constexpr int kStartTooManyStarts = -10300;
constexpr int kStartTooManyHands = -10400;

// A host's level name entry.
struct LevelName {
    std::int32_t level = 0;
    char name[32] = {};
};
static_assert(sizeof(LevelName) == 36);
using LevelNameMap = std::map<int, LevelName>;

constexpr int kLevelNameSlot = 16;

// The settlement record of a hand. Later layers extend it: their result
// types begin with this one, and a record passed to a layer is of its type.
struct ResultRecord {
    std::int32_t outcome;
    std::int32_t flags;
    std::int32_t chairCount;
    std::int32_t handCount;
    std::int32_t banker;
    std::int32_t teams[kMaxChairs];
    std::int32_t winnerSide;
    std::int32_t settlement[kMaxChairs];  // filled by SettleScores
    std::int32_t chairValueF[kMaxChairs];
    std::int32_t chairWeight[kMaxChairs];
    std::int32_t base;
    std::int32_t depositUnit;
    std::int32_t scoresBefore[kMaxChairs];
    std::int32_t depositsBefore[kMaxChairs];
    std::int32_t stakes[kMaxChairs];         // weight × base
    std::int32_t depositStakes[kMaxChairs];  // weight × deposit unit
    std::int32_t scoreChanges[kMaxChairs];
    std::int32_t depositChanges[kMaxChairs];
    std::int32_t fees[kMaxChairs];
    std::int32_t levelsAfter[kMaxChairs];
    char levelNames[kMaxChairs][kLevelNameSlot];
    std::int32_t unitValue;  // deposit unit at settlement time
    std::int32_t spare[3];
};
static_assert(sizeof(ResultRecord) == 560);

struct ResultHeader {
    std::int32_t chairCount;
    std::int32_t tableId;
    std::int32_t hostValue;
    std::int32_t unused3;
    std::int32_t flags;  // 0x1 not every chair plays for deposit, 0x2 big win
    std::int32_t unused5;
    std::int32_t resetTick;
    std::int32_t unused7;
    std::int32_t unused8;
};
static_assert(sizeof(ResultHeader) == 36);

struct ResultEntry {
    std::int32_t userId;
    std::int32_t tableId;
    std::int32_t roomCode;
    std::int32_t chair;
    std::int32_t hostValue;
    std::int32_t base;
    std::int32_t depositUnit;
    std::int32_t scoreBefore;
    std::int32_t depositBefore;
    std::int32_t minutes;
    std::int32_t seconds;
    std::int32_t one;
    std::int32_t zero;
    std::int32_t won;
    std::int32_t lost;
    std::int32_t even;
    std::int32_t scoreChange;
    std::int32_t depositChange;
    std::int32_t levelAfter;
    char levelName[kLevelNameSlot];
    std::int32_t fee;
    std::int32_t spare[5];
};
static_assert(sizeof(ResultEntry) == 116);

// A result header with its entries, as the host hands stored results back.
struct ResultBlock {
    ResultHeader header;
    ResultEntry entries[kMaxChairs];
};
static_assert(sizeof(ResultBlock) == 36 + 8 * 116);

struct TableInfoRecord {
    std::int32_t tableId;
    std::int32_t roomCode;
    std::int32_t chairCount;
    std::int32_t base;
    std::int32_t depositUnit;
    std::int32_t chairState[kMaxChairs];
    std::int32_t handCount;
    std::int32_t version;
    std::int32_t zero[7];
};
static_assert(sizeof(TableInfoRecord) == 88);

struct TableStateHeader {
    std::int32_t roomCode;
    std::int32_t levelScale;
    std::int32_t chairCount;
    std::int32_t options;
    std::int32_t chairCounterCap;
    std::int32_t chairValueA[kMaxChairs];
    std::int32_t chairFlags[kMaxChairs];
    std::int32_t allFlag2;
    std::int32_t allFlag4;
    std::int32_t allFlag4000;
    std::int32_t startParameters[5];
    std::int32_t unused116;
    std::int32_t carryValue;
    std::int32_t handCount;
    std::int32_t banker;
    std::int32_t teams[kMaxChairs];
    std::int32_t dice[4];
    std::int32_t status;
    std::int32_t turnChair;
    std::int32_t chairThinkMs[kMaxChairs];
    std::int32_t chairValueD[kMaxChairs];
    std::int32_t chairValueE[kMaxChairs];
    std::int32_t chairState[kMaxChairs];
    std::int32_t base;
    std::int32_t depositUnit;
    std::int32_t outcome;
    std::int32_t chairValueF[kMaxChairs];
    std::int32_t chairWeight[kMaxChairs];
    std::int32_t chairCounter[kMaxChairs];
    std::int32_t turnElapsedMs;  // since the current chair got the turn; 0 none
    std::int32_t lastResultFlags;
    std::int32_t anyChairFlagB1;
    std::int32_t spare[2];
};
static_assert(sizeof(TableStateHeader) == 444);

struct PlayerLevelEntry {
    std::int32_t userId;
    std::int32_t chair;
    std::int32_t score;
    std::int32_t deposit;
    std::int32_t level;
    char levelName[32];
};
static_assert(sizeof(PlayerLevelEntry) == 52);

struct PlayerLevelList {
    std::int32_t chairCount;
    std::int32_t unwritten[4];
    PlayerLevelEntry entries[kMaxChairs];
};
static_assert(sizeof(PlayerLevelList) == 20 + 8 * 52);

// A player as other users see it in the anonymous mode.
struct SimulatedPlayerEntry {
    std::int32_t userId;
    std::int32_t randomFlag;  // 1 in 10
    std::int32_t chairState;
    std::int32_t hostValue;
    std::int32_t chair;
    std::int32_t value20;  // random 0 or 1
    std::int32_t value24;  // random 0..106
    std::int32_t value28;  // random 10..100
    std::int32_t value32;  // random 0..185, at least 1 when value20 is 1
    char name[32];
    char text[16];
    std::int32_t value84;  // 1000
    std::int32_t level88;  // level of a score of 100
    std::int32_t value92;  // 100
    std::int32_t zero[10];
};
static_assert(sizeof(SimulatedPlayerEntry) == 136);

// The host's seat block that AnonymizeEntries rewrites.
struct SimulatedPlayerBlock {
    std::int32_t head[2];
    std::int32_t count;
    std::int32_t entryValues[13];  // one per entry; above 0 marks an entry to hide
    SimulatedPlayerEntry entries[kMaxChairs];
};
static_assert(sizeof(SimulatedPlayerBlock) == 64 + 8 * 136);

// Header of BuildAnonRecord's output; the entries follow it.
struct SimulatedRecordHeader {
    std::int32_t first;
    std::int32_t second;
    std::int32_t realPlayers;
    std::int32_t chairState[kMaxChairs];
    std::int32_t zero[4];
};
static_assert(sizeof(SimulatedRecordHeader) == 60);

// One cell of the simulated-player matrix (chairs × chairs cells).
struct SimulatedCell {
    std::int32_t value20;
    std::int32_t value24;
    std::int32_t value32;
    std::int32_t zero[5];
};
static_assert(sizeof(SimulatedCell) == 32);
