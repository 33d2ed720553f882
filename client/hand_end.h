// The end of a hand on the table: the result the server sent, read once
// from the data store with every seat and count checked, the settlement
// points, and the steps of the hu display, the turn-up of the undrawn wall
// cards and the settlement box. User-interface thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "rules/zipai_state_records.h"

class CZiPaiDataStore;
class TableScene;

// Result flags of the hand-end record.
constexpr int32_t kEndDrawn = 0x2;
constexpr int32_t kEndOnDiscard = 0x100000;
constexpr int32_t kEndSelfDrawn = 0x200000;
constexpr int32_t kEndLastCard = 0x800000;

constexpr int kUndrawnMax = kRecordWallCards;  // the record's room for undrawn cards
constexpr int kWinnerMelds = kRecordMeldsPerSeat;

// What the hand end shows, as the data store holds it. Seats outside the
// table are -1, the undrawn count lies within the ids the record has room
// for, and ids outside the deck are -1.
struct HandEndView {
    int32_t flags = 0;
    std::array<int32_t, 3> firstValue{};
    std::array<int32_t, 3> scoreChange{};
    std::array<int32_t, 3> huMark{};
    int32_t discarder = -1;
    int32_t winner = -1;
    int32_t undrawnCount = 0;
    std::array<int32_t, kUndrawnMax> undrawn{};
    std::array<WireMeldKinds, kWinnerMelds> melds{};
    int32_t fanXinBonus = 0;
    int32_t huXiTotal = 0;
};

// Reads the hand-end and winner areas; a count, seat or id out of range is
// clamped or dropped and logged.
HandEndView ReadHandEnd(CZiPaiDataStore& store);

// The points of a hu-xi total: (total - 10) / 5 + 1 in a room with option
// bit 8, else (total - 15) / 3 + 1, the divisions truncating toward zero.
// Never overflows: a total near the ends of the range gives the value the
// arithmetic has, bounded to 32 bits.
int32_t SettlementPoints(int32_t huXiTotal, bool fivePointRoom);
// a + b bounded to 32 bits.
int32_t BoundedSum(int32_t a, int32_t b);

// The user name of the seat's player; empty without the application.
std::string SeatUserName(TableScene& scene, int seat);

// The hand's score changes onto the score board, seen at once when it is up.
void AddHandScores(const HandEndView& view);

// Steps of the hand end, called by the scene's own handlers.
void ShowDrawnGame(TableScene& scene);
void ShowHu(TableScene& scene);
// Every card a seat holds flies off toward its side of the screen.
void FlyCardsOff(TableScene& scene);
// The last hand's pictures, box and cards off the table, the ready marks
// that came meanwhile shown again (the body of PrepareNextHand).
void ClearLastHand(TableScene& scene);
// A hand end still on the table (its display or its turn-up running) stops
// where it is: the clock stops, the hand's scores reach the score board.
void CutHandEndShort(TableScene& scene);
