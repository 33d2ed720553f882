// The Zi Pai winning-hand search: a hand plus one card is split into Zi Pai
// melds in every possible way, each complete split is scored in hu-xi and the
// best one is kept. Free functions over count vectors; the rules object feeds
// them its seat's counts and shown hu-xi (its DecomposeHand runs the same
// search level by level).
#pragma once
#include <span>

#include "rules/cards.h"
#include "rules/win_result.h"

// Kind slots the Zi Pai layer looks at: 1..10 small, 11..20 big (0 unused).
// Count vectors themselves have kCountVectorSize entries.
constexpr int kZiPaiKindSlots = 21;

// Zi Pai meld types (one bit each, except the pair).
constexpr int kZiPaiPair = 0;
constexpr int kZiPaiCombination = 1;        // run, 2-7-10 or mixed shapes
constexpr int kZiPaiPeng = 2;               // three completed with another seat's card
constexpr int kZiPaiOwnThree = 16;          // three of the seat's own
constexpr int kZiPaiOwnFour = 64;           // four of the seat's own (also an opening sweep)
constexpr int kZiPaiOwnThreeOwnFour = 128;  // shown own three completed with the own card
constexpr int kZiPaiPengFour = 256;         // shown peng completed to four
constexpr int kZiPaiFourFromThree = 512;    // three held plus another seat's card
constexpr int kZiPaiOwnThreeFour = 1024;    // shown own three completed with another seat's card

// Situation bits of a Zi Pai win (also the hand-end outcome word).
constexpr int kZiPaiOnDiscard = 0x100000;   // won on another seat's discard
constexpr int kZiPaiSelfDrawn = 0x200000;   // won on a card the winner turned up itself
constexpr int kZiPaiOnTurnedUp = 0x400000;  // won on a card another seat turned up
constexpr int kZiPaiWallUsedUp = 0x800000;  // the wall was used up at the declaration
constexpr int kZiPaiOutcomeDrawn = 2;       // outcome word of a drawn hand

constexpr int kZiPaiSearchTarget = 100;
constexpr int kZiPaiDepthBound = 10000;
// What DecomposeHand returns once a split reached the target.
constexpr int kZiPaiTargetReached = 8;

// What the search needs to know about the seat besides its counts.
struct ZiPaiHandQuery {
    // The seat's counts by kind, without the winning card. Only these entries
    // are read; kinds past the end count as held 0 times.
    std::span<const int> counts;
    int cardKind = -1;            // kind of the winning card, -1 for none
    int evalFlags = 0;            // situation bits (kZiPaiSelfDrawn decides types)
    int shownHuXi = 0;            // hu-xi of the melds the seat already shows
    bool tenHuXiRule = false;     // threshold 10 instead of 15
    int target = kZiPaiSearchTarget;
};

// Hu-xi of one meld of the search (types 0, 1, 2, 16, 64, 512; others 0).
int ZiPaiSearchMeldHuXi(int type, const int kinds[4]);

// Hu-xi of a three-kind combination: 1-2-3 and 2-7-10 of one shape, 3 small
// and 6 big; every other combination 0. The kinds may come in any order.
int ZiPaiCombinationHuXi(int a, int b, int c);

// Scores one complete split: shown hu-xi plus every meld's, written into the
// melds' hu-xi (extra[0]); 0 below the threshold, or when the seat holds the
// winning card's kind three times and the split does not lay it as a three or
// four. Returns the hu-xi total otherwise.
int ZiPaiScoreSplit(const ZiPaiHandQuery& query, WinResult& split);

// The counts the split search starts from: the seat's counts with the card
// added (cardKind < 0: none), and every other kind held three or four times
// laid into start as an own three or own four, never to be broken. False for
// a damaged vector (a negative count, a card outside the 20 kinds).
bool ZiPaiPrepareSplit(std::span<const int> counts, int cardKind, int out[kCountVectorSize], WinResult& start);

// The best score over every split of the hand plus the card (0: no win), with
// the seat's held threes and fours laid first and never broken; best (when
// given) receives that split.
int ZiPaiEvaluateHand(const ZiPaiHandQuery& query, WinResult* best);
