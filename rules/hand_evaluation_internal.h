// Helpers the evaluation's source files share; not for callers.
#pragma once
#include <array>
#include <cstring>
#include <initializer_list>

#include "platform/base/win_types.h"
#include "rules/cards.h"
#include "rules/hand_evaluation.h"

namespace hand_eval {

using Counts = std::array<int, kCountVectorSize>;

inline Counts Copy(const int* counts)
{
    Counts copy;
    std::memcpy(copy.data(), counts, sizeof(int) * kCountVectorSize);
    return copy;
}

// Kinds that may index a count vector as a card kind (0 is never a card).
inline bool IsKindIndex(int kind)
{
    return kind > 0 && kind < kCountVectorSize;
}

inline int Held(const Counts& counts, int kind)
{
    return IsKindIndex(kind) ? counts[kind] : 0;
}

inline int Sum(const Counts& counts)
{
    int sum = 0;
    for (int c : counts)
        sum += c;
    return sum;
}

// Takes one card of each kind; false (copy left partly changed) when one is missing.
inline bool RemoveKinds(Counts& counts, std::initializer_list<int> kinds)
{
    for (int kind : kinds) {
        if (Held(counts, kind) <= 0)
            return false;
        --counts[kind];
    }
    return true;
}

inline int SubstituteKindOf(int A, int B, DWORD R)
{
    return SubstituteKindCallback(CardKindOrZero(A, R), CardKindOrZero(B, R), R);
}

// Takes one wildcard by the piles' rule and reports its kind (0 when none).
inline int TakeFreeWildcard(int& freeA, int& freeB, int kindA, int kindB)
{
    const int beforeA = freeA;
    if (TakeWildcards(1, &freeA, &freeB) == 0)
        return 0;
    return freeA != beforeA ? kindA : kindB;
}

// DecomposeHand with the failure memo switched on or off; the two must agree
// on every hand (tests and the benchmark compare them).
int DecomposeHandSearch(const int* counts, int freeA, int freeB, int kindA, int kindB, DWORD R, WinResult& result,
                        int pairUsed, bool rememberFailures);

// A run of three containing kind k is held (k itself counted in counts).
bool HasRunWithKind(const Counts& counts, int k, DWORD R);
bool IsHonour(int kind, int A, int B, DWORD R);
int HonourGroupFirst(int kind);
int HonourGroupLast(int kind);

}  // namespace hand_eval
