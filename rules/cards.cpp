/*
 * Maps card ids to a shape, a value and a kind index, and provides counting and comparison helpers
 * over plain id lists. The mapping runs through global function pointers, so the same counting
 * code serves differently numbered decks. Install the callbacks before building any count vector,
 * because slots filled under one mapping do not match kinds computed under another.
 */
#include "rules/cards.h"

CardShapeFn CardShapeCallback = DefaultCardShape;
CardValueFn CardValueCallback = DefaultCardValue;
KindTestFn BonusKindCallback = DefaultIsBonusKind;
KindTestFn HonourKindCallback = DefaultIsHonourKind;
KindTestFn WildcardKindCallback = IsWildcardKind;
SubstituteKindFn SubstituteKindCallback = DefaultSubstituteKind;

// Replaces the whole set for all users of the globals. Shape and value must be callable, since
// CardKindIndex calls them without a null test.
void InstallCardCallbacks(const CardCallbacks& callbacks)
{
    CardShapeCallback = callbacks.shape;
    CardValueCallback = callbacks.value;
    BonusKindCallback = callbacks.bonusKind;
    HonourKindCallback = callbacks.honourKind;
    WildcardKindCallback = callbacks.wildcardKind;
    SubstituteKindCallback = callbacks.substituteKind;
}

// Returns a copy, which can be handed back to InstallCardCallbacks to restore this set later.
CardCallbacks InstalledCardCallbacks()
{
    return {CardShapeCallback, CardValueCallback,    BonusKindCallback,
            HonourKindCallback, WildcardKindCallback, SubstituteKindCallback};
}

int DefaultCardShape(int card, DWORD)
{
    if (card >= 0 && card < 108)
        return card / 36;
    if (card >= 108 && card < 136)
        return 3;
    if (card >= 136 && card < 152)
        return 4;
    return -1;
}

int DefaultCardValue(int card, DWORD)
{
    // Ids nine apart within a shape are copies of one kind: 40 and 49 both have shape 1 and value
    // 5, so kind 15.
    if (card >= 0 && card < 108)
        return card % 9 + 1;
    if (card >= 108 && card < 136)
        return (card - 108) % 7 + 1;
    // These sixteen cards have no copies; values run from 1 to 16, giving kinds 41 to 56.
    if (card >= 136 && card < 152)
        return card - 135;
    return 0;
}

int DefaultIsBonusKind(int kind, int, int, DWORD)
{
    // Tests for 4 or more because values above 9 carry into the tens: card 151 is kind 56, and 56
    // / 10 is 5.
    return kind / 10 >= 4 ? 1 : 0;
}

int DefaultIsHonourKind(int kind, int, int, DWORD)
{
    return kind >= 31 && kind <= 37 ? 1 : 0;
}

int DefaultSubstituteKind(int, int, DWORD)
{
    return 37;
}

CardCallbacks DefaultCardCallbacks()
{
    return {DefaultCardShape, DefaultCardValue, DefaultIsBonusKind, DefaultIsHonourKind, IsWildcardKind,
            DefaultSubstituteKind};
}

int ZiPaiCardShape(int card, DWORD)
{
    if (card >= 0 && card < 40)
        return 0;
    if (card >= 40 && card < kDeckCards)
        return 1;
    return -1;
}

int ZiPaiCardValue(int card, DWORD)
{
    // Values reach 10, so card 9 is kind 10 and card 40, of shape 1, is kind 11; the two shapes
    // fill 1..20 without overlap.
    return card % 10 + 1;
}

int IsWildcardKind(int kind, int wildcardA, int wildcardB, DWORD options)
{
    // Without a first wildcard the second is not looked at either.
    if (kind <= 0 || (options & 0x1) == 0 || wildcardA == kNoCard)
        return 0;
    // Through the shape and value callbacks rather than kind / 10 and kind % 10,
    // which would split kind 10 into shape 1, value 0.
    if (wildcardA >= 0 && CardKindIndex(wildcardA, options) == kind)
        return 1;
    if (wildcardB >= 0 && CardKindIndex(wildcardB, options) == kind)
        return 1;
    return 0;
}

CardCallbacks ZiPaiCardCallbacks()
{
    return {ZiPaiCardShape, ZiPaiCardValue, DefaultIsBonusKind, DefaultIsHonourKind, IsWildcardKind,
            DefaultSubstituteKind};
}

int CardKindIndex(int card, DWORD options)
{
    return CardShapeCallback(card, options) * 10 + CardValueCallback(card, options);
}

// Adds to what the vector already holds, so the caller must clear it for a fresh count. The result
// is the number of cards counted, which can be less than n.
int CountCardKinds(const int* list, int n, int* vector, DWORD options)
{
    int counted = 0;
    for (int i = 0; i < n; ++i) {
        if (list[i] < 0)
            continue;
        const int kind = CardKindIndex(list[i], options);
        if (kind < 0 || kind >= kCountVectorSize)
            continue;  // not a card of this deck: never write outside the vector
        ++vector[kind];
        ++counted;
    }
    return counted;
}

int FillWithMinusOne(int* list, int n)
{
    if (n <= 0)
        return 0;
    for (int i = 0; i < n; ++i)
        list[i] = kNoCard;
    return n;
}

int CountValidCards(const int* list, int n)
{
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (list[i] >= 0)
            ++count;
    return count;
}

int SumIntArray(const int* values, int n)
{
    int sum = 0;
    for (int i = 0; i < n; ++i)
        sum += values[i];
    return sum;
}

int ListAllDistinct(const int* list, int n)
{
    for (int i = 0; i < n; ++i) {
        if (list[i] == kNoCard)
            continue;
        // list[i] is a real entry here, so repeated kNoCard slots never count as duplicates.
        for (int j = i + 1; j < n; ++j)
            if (list[j] == list[i])
                return 0;
    }
    return 1;
}

int ListContains(const int* list, int n, int card)
{
    if (card < 0)
        return 0;
    for (int i = 0; i < n; ++i)
        if (list[i] == card)
            return 1;
    return 0;
}

// Tests membership only, not how often a card occurs: {5, 5} is contained in {5}. An empty other
// list is always contained.
int ListContainsAll(const int* list, int n, const int* other, int m)
{
    for (int i = 0; i < m; ++i)
        if (other[i] != kNoCard && !ListContains(list, n, other[i]))
            return 0;
    return 1;
}

// n and m count slots, kNoCard ones included, so the same cards with different padding compare as
// different.
int SameCardSet(const int* list, int n, const int* other, int m)
{
    if (n != m)
        return 0;
    return ListContainsAll(list, n, other, m) && ListContainsAll(other, m, list, n) ? 1 : 0;
}
