// Fixed decks for the server's game tests, by wall position, with their
// first banker. With the scripted player on chair 0 (passing every claim but
// a hu) and the automatic players on chairs 1 and 2, or for the three-seat
// decks with a scripted player on every chair, each plays out the same way
// every time.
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

// Nobody wins: all 19 wall cards come up. Chair 1 makes a three of its own
// and later a four of its own that leave it nothing to discard, so the turn
// goes on without a discard both times.
inline const FixedDeck kDrawnDeck{
    {15, 39, 64, 57, 67, 16, 61, 71, 10, 11, 6,  7,  60, 66, 3,  43, 4,  74, 75, 5,
     42, 12, 29, 56, 59, 27, 51, 18, 48, 2,  47, 32, 77, 44, 68, 38, 65, 28, 30, 70,
     50, 25, 58, 62, 37, 9,  21, 35, 72, 40, 76, 55, 8,  46, 49, 13, 31, 41, 54, 36,
     24, 69, 26, 22, 17, 14, 53, 34, 63, 1,  23, 19, 20, 33, 79, 45, 78, 73, 0,  52},
    0};

// Chair 1 turns up the fourth card of its shown peng, which completes its
// hand: the four is its win, ahead of chair 0's hu on the same card.
inline const FixedDeck kFourWinsDeck{
    {11, 57, 1,  52, 65, 75, 4,  18, 29, 45, 43, 16, 67, 48, 62, 37, 74, 13, 32, 77,
     33, 71, 17, 15, 73, 9,  26, 6,  10, 50, 25, 46, 35, 42, 47, 70, 55, 53, 30, 64,
     54, 61, 63, 44, 20, 49, 40, 31, 69, 72, 3,  24, 76, 34, 7,  58, 21, 0,  60, 14,
     56, 78, 23, 66, 38, 5,  12, 22, 2,  19, 8,  51, 41, 36, 39, 59, 27, 28, 79, 68},
    2};

// Three scripted players. Chair 1 deals and wins on chair 0's discard after
// 13 wall cards, 6 left undrawn. On the way chairs 1 and 2 each make a 扫,
// chair 1 a 扫穿 from its hand and chair 0 a 过扫, and every seat passes chi
// and peng offers (17 in all); chair 1's hu outranks chair 2's peng offer on
// the same card.
inline const FixedDeck kThreeSeatsHuDeck{
    {30, 23, 58, 79, 3,  0,  71, 45, 29, 42, 52, 53, 26, 19, 12, 25, 22, 36, 13, 40,
     39, 31, 63, 28, 10, 16, 46, 5,  34, 2,  50, 78, 72, 17, 41, 68, 8,  27, 73, 15,
     70, 21, 24, 6,  49, 56, 57, 60, 43, 76, 11, 69, 65, 18, 38, 1,  55, 66, 37, 4,
     54, 20, 44, 59, 64, 74, 67, 77, 9,  48, 32, 51, 35, 7,  62, 14, 61, 47, 75, 33},
    1};

// Three scripted players, nobody wins: all 19 wall cards come up, chair 1
// deals. Nine melds of the seats' own cards on drawn cards, of every kind:
// 扫 (chairs 1 and 2, twice each), 扫穿 from the hand (chair 1), 过扫
// (chairs 2 and 0), 扫穿 on a meld (chair 2), and a last 扫穿 on a meld of
// chair 2 that leaves it nothing to discard, so the next seat draws. Chair 1
// passes three four-of-a-kind offers on the way.
inline const FixedDeck kThreeSeatsDrawnDeck{
    {50, 19, 77, 29, 69, 30, 75, 15, 13, 70, 7,  73, 62, 60, 12, 63, 14, 54, 4,  26,
     67, 72, 44, 58, 76, 32, 23, 27, 53, 42, 43, 11, 55, 51, 59, 65, 79, 47, 20, 71,
     34, 8,  52, 6,  1,  17, 74, 28, 56, 36, 22, 49, 40, 39, 25, 16, 31, 2,  21, 9,
     61, 33, 64, 46, 5,  38, 41, 45, 3,  68, 57, 18, 78, 35, 0,  37, 66, 10, 48, 24},
    1};

// Three scripted players that take every peng: chair 0 deals; nine pengs
// and a 扫穿 each of chairs 2 and 0 on the way. After 9 wall cards chair 2
// turns up card 8, which completes both its own hand and chair 0's: chair 2
// wins it, self-drawn, with 10 wall cards left.
inline const FixedDeck kThreeSeatsTwoHusDeck{
    {64, 21, 12, 76, 75, 38, 28, 73, 41, 5,  50, 23, 18, 72, 32, 48, 63, 79, 30, 55,
     45, 7,  15, 31, 44, 57, 70, 69, 36, 53, 20, 66, 67, 78, 71, 34, 61, 37, 54, 11,
     46, 35, 51, 52, 27, 13, 59, 24, 25, 62, 1,  56, 40, 47, 74, 22, 58, 10, 68, 33,
     43, 42, 65, 17, 0,  4,  3,  29, 9,  8,  39, 49, 16, 77, 26, 19, 2,  6,  14, 60},
    0};

}  // namespace gstest
