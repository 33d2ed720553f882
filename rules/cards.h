// Cards in their three forms: a card id (one of the 80 physical cards), a
// card kind (which of the 20 faces it shows) and a count vector (cards per
// kind). Ids become kinds through six process-wide callbacks, which the meld
// table's constructor installs; the client's card functions depend on them.
#pragma once
#include <vector>

#include "platform/base/win_types.h"

constexpr int kNoCard = -1;
constexpr int kDeckCards = 80;
constexpr int kCountVectorSize = 64;  // entries of a count vector, indexed by kind
constexpr int kHighestKind = 20;      // 1..10 small, 11..20 big

// The six card callbacks, in the order the meld table's constructor takes them.
using CardShapeFn = int (*)(int card, DWORD options);
using CardValueFn = int (*)(int card, DWORD options);
using KindTestFn = int (*)(int kind, int a, int b, DWORD options);
using SubstituteKindFn = int (*)(int kindA, int kindB, DWORD options);

struct CardCallbacks {
    CardShapeFn shape;
    CardValueFn value;
    KindTestFn bonusKind;
    KindTestFn honourKind;
    KindTestFn wildcardKind;
    SubstituteKindFn substituteKind;
};

// The process-wide slots: the last constructed meld table wins.
extern CardShapeFn CardShapeCallback;
extern CardValueFn CardValueCallback;
extern KindTestFn BonusKindCallback;
extern KindTestFn HonourKindCallback;
extern KindTestFn WildcardKindCallback;
extern SubstituteKindFn SubstituteKindCallback;

void InstallCardCallbacks(const CardCallbacks& callbacks);
CardCallbacks InstalledCardCallbacks();

// The meld layer's general bodies (three suits, honours, bonus cards), which
// the slots hold until a meld table installs its own.
int DefaultCardShape(int card, DWORD options);
int DefaultCardValue(int card, DWORD options);
int DefaultIsBonusKind(int kind, int a, int b, DWORD options);
int DefaultIsHonourKind(int kind, int a, int b, DWORD options);
int DefaultSubstituteKind(int kindA, int kindB, DWORD options);
CardCallbacks DefaultCardCallbacks();

// This game's cards: ids 0..39 small, 40..79 big, value id % 10 + 1.
int ZiPaiCardShape(int card, DWORD options);  // 0 small, 1 big, -1 no card
int ZiPaiCardValue(int card, DWORD options);  // id % 10 + 1, unchecked
// 1 when wildcards are on (option bit 0x1), card A is set and a non-negative
// card A or B has exactly this kind (compared through the installed shape and
// value callbacks, so kinds 10 and 20 match too).
int IsWildcardKind(int kind, int wildcardA, int wildcardB, DWORD options);
// The callbacks this game's rules object installs.
CardCallbacks ZiPaiCardCallbacks();

// shape × 10 + value through the installed callbacks; no range check.
int CardKindIndex(int card, DWORD options);
// Adds 1 per card >= 0 of the first n entries to vector[kind]; returns the
// cards counted. Cards whose kind falls outside the vector are not counted.
int CountCardKinds(const int* list, int n, int* vector, DWORD options);

// Card lists: n <= 0 is an empty list; -1 marks an empty place.
int FillWithMinusOne(int* list, int n);
int CountValidCards(const int* list, int n);
int SumIntArray(const int* values, int n);
int ListAllDistinct(const int* list, int n);
int ListContains(const int* list, int n, int card);
int ListContainsAll(const int* list, int n, const int* other, int m);
int SameCardSet(const int* list, int n, const int* other, int m);

// Empties the destination and appends every record of the source.
template <class Record>
int CopyMeldArray(std::vector<Record>& destination, const std::vector<Record>& source)
{
    destination.assign(source.begin(), source.end());
    return static_cast<int>(destination.size());
}
