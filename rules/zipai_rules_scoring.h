// Zi Pai scoring that needs no table: the hu-xi a shown meld adds, the units a
// win is worth, the points of a settlement and the priority of a claim.
#pragma once

// Claim option bits of a seat on an offered card.
constexpr int kZiPaiClaimChi = 0x1;
constexpr int kZiPaiClaimPeng = 0x2;
constexpr int kZiPaiClaimMayAct = 0x4;
constexpr int kZiPaiClaimHu = 0x8;
constexpr int kZiPaiClaimFourFromPeng = 0x100;      // shown peng plus a turned-up card
constexpr int kZiPaiClaimFourFromThree = 0x200;     // three held plus the card
constexpr int kZiPaiClaimFourFromOwnThree = 0x400;  // shown own three plus the card

// What a meld adds to its seat's shown hu-xi and what its kind record holds.
// Types 128, 256 and 1024 complete a shown three: the record gets the four's
// value and the seat only the difference.
struct ZiPaiShownHuXi {
    int added;
    int recorded;
};
ZiPaiShownHuXi ZiPaiMeldHuXiOnTable(int type, int kindA, int kindB, int kindC);

// k: the units of a win with hu-xi winScore (bonus cards and the self-drawn
// and wall-used-up situations each add to it); 0 for a score below the
// threshold (10 under the ten-hu-xi rule, else 15), which is no win.
int ZiPaiWinUnits(int winScore, bool tenHuXiRule, int bonusCount, int outcome);

// Points per chair (8 entries, cleared first). A win on a discard: the winner
// gets 2k from the losing seat; otherwise 2k, k from every other chair.
// Returns 1, or 0 when there are no units or the points would not add up to
// zero (an unknown winner or losing seat); every chair's points stay 0 then.
int ZiPaiSettlePoints(int chairCount, int winner, int losingSeat, int outcome, int units, int* points);

// Priority of a claim with the given option bits: hu 400, fours 300, peng 200,
// chi 100, less the seat's distance from the source (0 itself, 1 the next
// seat, 3 the previous seat, 2 any other); 0 with none of these bits.
int ZiPaiClaimPriority(int seat, int source, int bits, int nextOfSource, int previousOfSource);
