// Fixed decks for the server's game tests, by wall position, with their
// first banker. With the scripted player on chair 0 (passing every claim but
// a hu) and the automatic players on chairs 1 and 2, each plays out the same
// way every time.
#pragma once
#include "tests/tools/game_server_player.h"

namespace gstest {

// Chair 0 deals and wins on a discard of chair 1 after 17 wall cards, with
// pengs, chis, fours on shown threes and four melds of its own on the way.
inline const FixedDeck kHuOnDiscardDeck{
    {70, 12, 33, 25, 37, 78, 55, 19, 16, 10, 9,  61, 76, 71, 73, 77, 42, 63, 68, 38,
     46, 8,  48, 11, 14, 45, 18, 47, 51, 65, 20, 28, 56, 15, 7,  30, 39, 27, 54, 59,
     66, 74, 24, 3,  6,  23, 64, 79, 60, 22, 44, 69, 17, 75, 13, 43, 52, 31, 26, 29,
     72, 36, 4,  32, 49, 0,  58, 1,  67, 35, 41, 62, 40, 21, 5,  2,  53, 34, 57, 50},
    0};

// Chair 0 wins on the very last wall card, turned up by chair 2; on the way
// a four from three held cards and one from the seat's own card.
inline const FixedDeck kHuOnLastCardDeck{
    {34, 40, 57, 77, 7,  11, 68, 45, 56, 0,  23, 26, 61, 47, 4,  75, 76, 67, 51, 42,
     20, 70, 19, 10, 6,  3,  24, 59, 21, 35, 64, 39, 1,  30, 12, 5,  48, 74, 65, 66,
     49, 60, 28, 44, 25, 33, 73, 62, 37, 71, 52, 18, 55, 16, 22, 29, 54, 38, 78, 32,
     79, 43, 15, 58, 31, 46, 72, 36, 2,  27, 53, 17, 14, 41, 8,  9,  69, 63, 50, 13},
    1};

// Nobody wins: all 19 wall cards come up. Chair 2 makes a three of its own
// that leaves it nothing to discard, so the turn goes on without a discard.
inline const FixedDeck kDrawnDeck{
    {24, 78, 51, 69, 44, 27, 3,  73, 68, 56, 20, 9,  77, 71, 28, 7,  47, 10, 55, 31,
     1,  65, 13, 72, 46, 30, 5,  75, 59, 40, 43, 36, 54, 17, 38, 61, 32, 11, 60, 22,
     50, 45, 62, 58, 29, 52, 26, 4,  42, 23, 49, 33, 2,  21, 19, 37, 12, 53, 74, 15,
     41, 25, 6,  57, 66, 8,  18, 67, 35, 34, 70, 14, 63, 16, 48, 39, 0,  76, 79, 64},
    2};

}  // namespace gstest
