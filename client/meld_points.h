// The hu-xi a shown meld adds to its seat.
#pragma once
#include <cstdint>

// type: the meld's type bit; cards: up to four card ids, -1 or any id
// outside 0..79 for none; ownSide: the meld lies at the own (bottom) seat.
int32_t MeldHuXi(int32_t type, const int32_t cards[4], bool ownSide);
