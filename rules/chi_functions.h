// Chi tests on count vectors: whether an offered card forms a chi (2-7-10 of
// one shape, a mixed set of one value in both shapes, or a run of one shape)
// and whether every copy of its kind can then be laid down. The client calls
// these for its chi panel with vectors of only 21 entries (kinds 0..20), so
// they never read or write beyond kind 20.
#pragma once

// Nonzero when the offered card and the listed cards hold a chi containing
// the offered card's kind (negative ids skipped).
int CanFormChi(int offeredCard, const int* handCards, int count);
// The same on a count vector, which is left unchanged.
int CanChiWithCounts(int offeredCard, const int* counts);
// 1 when a chi with the offered card can be formed and every remaining copy
// of its kind can be laid down afterwards; the vector is left unchanged.
int CanChiWithCard(int offeredCard, const int* counts);
// 1 when every copy of the card's kind in the vector can be used up in chis,
// each containing that kind. Works in place: on success the chosen cards stay
// removed, on failure the vector is as it was. 1 at once for a count of 0,
// 0 for a negative count.
int CanChiAllOfKind(int card, int* counts);
