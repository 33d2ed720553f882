// Card and count functions, claim tests and the small tests of the meld layer.
#include <cstdlib>

#include "rules/hand_evaluation.h"
#include "rules/hand_evaluation_internal.h"

using hand_eval::Counts;
using hand_eval::Held;
using hand_eval::IsKindIndex;

namespace hand_eval {

bool IsHonour(int kind, int A, int B, DWORD R)
{
    return HonourKindCallback(kind, A, B, R) != 0;
}

// The honour groups are 31-34 and 35-37.
int HonourGroupFirst(int kind)
{
    return kind <= 34 ? 31 : 35;
}

int HonourGroupLast(int kind)
{
    return kind <= 34 ? 34 : 37;
}

// Tells whether the other two kinds of a run with k are held; k's own count is not looked at, so
// an offered card need not have been added. Among the honours two other kinds of the same group
// are enough, so 31, 32 and 34 make a run, while 35 needs both 36 and 37.
bool HasRunWithKind(const Counts& counts, int k, DWORD R)
{
    if (!IsKindIndex(k))
        return false;
    if (k >= 31 && k <= 37) {
        if ((R & kRuleHonourRuns) == 0)
            return false;
        int others = 0;
        for (int i = HonourGroupFirst(k); i <= HonourGroupLast(k); ++i)
            if (i != k && counts[i] > 0)
                ++others;
        return others >= 2;
    }
    auto held = [&](int a, int b) { return Held(counts, a) > 0 && Held(counts, b) > 0; };
    const int digit = k % 10;
    const bool low = held(k - 2, k - 1);   // k-2, k-1, k
    const bool mid = held(k - 1, k + 1);   // k-1, k, k+1
    const bool high = held(k + 1, k + 2);  // k, k+1, k+2
    // The last digit keeps runs inside one suit: kind 11 may only begin a run, and kind 19 may
    // only end one.
    switch (digit) {
    case 1:
        return high;
    case 2:
        return mid || high;
    case 8:
        return mid || low;
    case 9:
        return low;
    default:
        return low || mid || high;
    }
}

}  // namespace hand_eval

void ClearCardQuad(int* four)
{
    for (int i = 0; i < 4; ++i)
        four[i] = kNoCard;
}

// Unlike CardKindIndex this checks both callback results, so a card without a face gives 0 and not
// some misleading index.
int CardKindOrZero(int card, DWORD R)
{
    const int shape = CardShapeCallback(card, R);
    const int value = CardValueCallback(card, R);
    if (shape < 0 || value <= 0)
        return 0;
    return shape * 10 + value;
}

// Asks the callbacks about each id in turn, so the answer depends on the installed set. With the
// Zi Pai callbacks kind 12 gives id 41: shape 1, value 41 % 10 + 1 = 2.
int FirstCardOfKind(int kind, DWORD R)
{
    for (int card = 0; card < 168; ++card)
        if (CardKindIndex(card, R) == kind)
            return card;
    return kNoCard;
}

int SameKind(int cardA, int cardB, DWORD R)
{
    return CardKindIndex(cardA, R) == CardKindIndex(cardB, R) ? 1 : 0;
}

// Stops at the capacity and leaves the rest of out as it was; the list forms below fill it with -1
// beforehand.
int CollectKind(const int* list, int n, int kind, int* out, int capacity, DWORD R)
{
    int copied = 0;
    for (int i = 0; i < n && copied < capacity; ++i)
        if (list[i] >= 0 && CardKindIndex(list[i], R) == kind)
            out[copied++] = list[i];
    return copied;
}

int CollectSameKind(const int* list, int n, int card, int* out, int capacity, DWORD R)
{
    return CollectKind(list, n, CardKindIndex(card, R), out, capacity, R);
}

int IsWildcardCard(int card, int A, int B, DWORD R)
{
    if (card < 0)
        return 0;
    return WildcardKindCallback(CardKindIndex(card, R), A, B, R) ? 1 : 0;
}

// The count at kind B is added to *countB, so the caller must set it to a starting value. Without
// the wildcard option, or with A at -1, nothing is added even when B is set.
int CountWildcardsHeld(const int* counts, int A, int B, int* countB, DWORD R)
{
    if ((R & kRuleWildcards) == 0 || A == kNoCard)
        return 0;
    const Counts c = hand_eval::Copy(counts);
    const int held = A >= 0 ? Held(c, CardKindOrZero(A, R)) : 0;
    if (B >= 0 && countB)
        *countB += Held(c, CardKindOrZero(B, R));
    return held;
}

// A kind whose card is unset is not written, so the caller presets both. The number returned does
// not tell which one was written when it is 1.
int WildcardKinds(int A, int B, int* kindA, int* kindB, DWORD R)
{
    int written = 0;
    if (A >= 0) {
        *kindA = CardKindOrZero(A, R);
        ++written;
    }
    if (B >= 0) {
        *kindB = CardKindOrZero(B, R);
        ++written;
    }
    return written;
}

namespace {

// A wildcard offered as a claim card cannot be claimed unless it also counts as its face.
bool IsWildOffer(int card, int A, int B, DWORD R)
{
    return (R & kRuleWildcards) && IsWildcardCard(card, A, B, R) && (R & kRuleWildcardAsFace) == 0;
}

int HeldOfCard(const int* counts, int card, DWORD R)
{
    if (card < 0)
        return 0;
    const int kind = CardKindIndex(card, R);
    return IsKindIndex(kind) ? counts[kind] : 0;
}

}  // namespace

// Two held cards and the offered one make three. Only cards of the offered kind count; held
// wildcards do not fill a gap here or in CanKongCounts.
int CanPengCounts(const int* counts, int card, int A, int B, DWORD R)
{
    if (IsWildOffer(card, A, B, R))
        return 0;
    return HeldOfCard(counts, card, R) > 1 ? kClaimTestPeng : 0;
}

int CanKongCounts(const int* counts, int card, int A, int B, DWORD R)
{
    if (IsWildOffer(card, A, B, R))
        return 0;
    return HeldOfCard(counts, card, R) > 2 ? kClaimTestFour : 0;
}

// Reports the lowest kind held exactly four times. Wildcard kinds are passed over unless they also
// count as their face, and *kind keeps its old value when nothing is found.
int FindConcealedFour(const int* counts, int A, int B, DWORD R, int* kind)
{
    const bool skipWildcards = (R & kRuleWildcards) && (R & kRuleWildcardAsFace) == 0;
    for (int k = 1; k < kCountVectorSize; ++k) {
        if (counts[k] != 4)
            continue;
        if (skipWildcards && WildcardKindCallback(k, A, B, R))
            continue;
        if (kind)
            *kind = k;
        return kClaimTestFour;
    }
    return 0;
}

int IsBonusCardHeld(const int* counts, int card, int A, int B, DWORD R)
{
    if (card < 0)
        return 0;
    const int kind = CardKindIndex(card, R);
    if (!BonusKindCallback(kind, A, B, R))
        return 0;
    return IsKindIndex(kind) && counts[kind] > 0 ? kClaimTestBonus : 0;
}

int CanChiCounts(const int* counts, int card, int A, int B, DWORD R)
{
    if (R & kRuleNoChi)
        return 0;
    if ((R & kRuleWildcards) && IsWildcardCard(card, A, B, R) && (R & kRuleWildcardAsFace) == 0)
        return 0;
    // The substitute and wildcard-as-face options depend on wildcards being on; without them no
    // chi is offered at all.
    if ((R & (kRuleSubstitute | kRuleWildcardAsFace)) && (R & kRuleWildcards) == 0)
        return 0;
    if ((R & kRuleHonourRuns) && (R & kRuleSubstitute))
        return 0;
    Counts copy = hand_eval::Copy(counts);
    int kind = 0;
    int freeB = 0;
    // The freed wildcards are dropped, so they cannot complete a chi. With the wildcard-as-face
    // option they stay in the copy and serve as ordinary cards of their own kind.
    ExtractWildcards(copy.data(), card, A, B, &kind, R, true, &freeB);
    // The call above has moved the substitute cards to wildcard A's kind, so an offered substitute
    // card must be looked up there too.
    if ((R & kRuleSubstitute) && kind == hand_eval::SubstituteKindOf(A, B, R))
        kind = CardKindOrZero(A, R);
    return hand_eval::HasRunWithKind(copy, kind, R) ? kClaimTestChi : 0;
}

int PengCardsFromList(const int* list, int n, int card, int* out, int A, int B, DWORD R)
{
    FillWithMinusOne(out, n);
    Counts counts{};
    CountCardKinds(list, n, counts.data(), R);
    const int found = CanPengCounts(counts.data(), card, A, B, R);
    if (found)
        CollectSameKind(list, n, card, out, n < 2 ? n : 2, R);
    return found;
}

int KongCardsFromList(const int* list, int n, int card, int* out, int A, int B, DWORD R)
{
    FillWithMinusOne(out, n);
    Counts counts{};
    CountCardKinds(list, n, counts.data(), R);
    const int found = CanKongCounts(counts.data(), card, A, B, R);
    if (found)
        CollectSameKind(list, n, card, out, n < 3 ? n : 3, R);
    return found;
}

int ConcealedFourFromList(const int* list, int n, int* out, int A, int B, DWORD R)
{
    FillWithMinusOne(out, n);
    Counts counts{};
    CountCardKinds(list, n, counts.data(), R);
    int kind = 0;
    const int found = FindConcealedFour(counts.data(), A, B, R, &kind);
    if (found)
        CollectKind(list, n, kind, out, n < 4 ? n : 4, R);
    return found;
}

// Tests the whole list first, then each pair of cards by itself with the same claim test, so both
// follow the same options. Pairs are made of cards, not kinds, so duplicates in the list can yield
// the same two kinds more than once.
int ChiPairsFromList(const int* list, int n, int card, int* out, int A, int B, DWORD R)
{
    FillWithMinusOne(out, n);
    Counts counts{};
    CountCardKinds(list, n, counts.data(), R);
    const int found = CanChiCounts(counts.data(), card, A, B, R);
    if (!found)
        return 0;
    int written = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (list[i] < 0 || list[j] < 0)
                continue;
            // The output has room for n entries. With n = 5 at most two pairs fit and the last
            // entry stays -1.
            if (written + 2 > n)
                return found;
            Counts pair{};
            const int two[2] = {list[i], list[j]};
            CountCardKinds(two, 2, pair.data(), R);
            if (CanChiCounts(pair.data(), card, A, B, R)) {
                out[written++] = list[i];
                out[written++] = list[j];
            }
        }
    }
    return found;
}

int IsBonusCard(int card, int A, int B, DWORD R)
{
    if (card < 0)
        return 0;
    return BonusKindCallback(CardKindIndex(card, R), A, B, R) ? 1 : 0;
}

int IsSubstituteCard(int card, int A, int B, DWORD R)
{
    if (card < 0)
        return 0;
    return CardKindIndex(card, R) == hand_eval::SubstituteKindOf(A, B, R) ? 1 : 0;
}

int SumBonusCounts(const int* counts, int A, int B, DWORD R)
{
    int sum = 0;
    for (int k = 1; k < kCountVectorSize; ++k)
        if (BonusKindCallback(k, A, B, R))
            sum += counts[k];
    return sum;
}

// The kinds are listed because a test of the last digit would also accept the honours 32 and 35.
int IsPairKind258(int kind)
{
    switch (kind) {
    case 2:
    case 5:
    case 8:
    case 12:
    case 15:
    case 18:
    case 22:
    case 25:
    case 28:
        return 1;
    default:
        return 0;
    }
}

int WildcardTotal(int freeA, int freeB)
{
    if (freeA < 0 || freeB < 0)
        return 0;
    return freeA + freeB;
}

namespace {

// Clamps the count to the array, so the loops over the melds stay inside it whatever meldCount
// holds.
int UsedMelds(const WinResult& result)
{
    if (result.meldCount < 0)
        return 0;
    return result.meldCount < kWinResultMelds ? result.meldCount : kWinResultMelds;
}

}  // namespace

int CountFourMelds(const WinResult& result)
{
    int fours = 0;
    for (int i = 0; i < UsedMelds(result); ++i)
        if (result.melds[i].type == kWinMeldFour)
            ++fours;
    return fours;
}

// A wildcard is stored as the negative of its own kind, for example -5, and an unused slot is 0,
// so the sign alone marks it.
int CountWildcardSlots(const WinResult& result)
{
    int slots = 0;
    for (int i = 0; i < UsedMelds(result); ++i)
        for (int s = 0; s < 4; ++s)
            if (result.melds[i].kinds[s] < 0)
                ++slots;
    return slots;
}

// Reads each wildcard at its own face and asks whether the meld still holds. The run 2, -3, 4
// passes because the wildcard really is a 3; 2, -7, 4 fails because kind 3 is missing.
int IsMeldValidAsNatural(const WinMeld& meld, int, int, DWORD R)
{
    int k[4];
    for (int s = 0; s < 4; ++s)
        k[s] = std::abs(meld.kinds[s]);
    switch (meld.type) {
    case kWinMeldRun: {
        Counts counts{};
        for (int s = 1; s < 3; ++s)
            if (IsKindIndex(k[s]))
                ++counts[k[s]];
        if (!IsKindIndex(k[0]))
            return 0;
        ++counts[k[0]];
        // Exactly the three kinds of the meld are present, so any run found is theirs.
        return hand_eval::HasRunWithKind(counts, k[0], R) ? 1 : 0;
    }
    case kWinMeldPair:
        return k[0] == k[1] ? 1 : 0;
    case kWinMeldThree:
        return k[0] == k[1] && k[1] == k[2] ? 1 : 0;
    case kWinMeldFour:
        return k[0] == k[1] && k[1] == k[2] && k[2] == k[3] ? 1 : 0;
    default:
        return 0;
    }
}

// One wildcard meld that needs its wildcard as another kind makes the whole result 0. Melds
// without wildcards are neither tested nor counted.
int CountNaturalValidWildcardMelds(const WinResult& result, int A, int B, DWORD R)
{
    int melds = 0;
    for (int i = 0; i < UsedMelds(result); ++i) {
        const WinMeld& meld = result.melds[i];
        bool wild = false;
        for (int s = 0; s < 4; ++s)
            wild = wild || meld.kinds[s] < 0;
        if (!wild)
            continue;
        if (!IsMeldValidAsNatural(meld, A, B, R))
            return 0;
        ++melds;
    }
    return melds;
}

int NextTailWallIndex(int start, int skip, int wallLength, int* step, int* skipped)
{
    *skipped = 0;
    if (wallLength <= 0)
        return -1;
    const int s = *step;
    // From start 0 on a wall of 80, steps 0 to 3 give 78, 79, 76 and 77: stacks are taken
    // backwards, the lower index of each first. The remainder can be negative in C++, hence the
    // correction below.
    int position = (start - s + 2 * (s % 2) - 2) % wallLength;
    if (position < 0)
        position += wallLength;
    if (position == skip) {
        *skipped = 1;
        // The skipped place uses up a step of its own. With start 0, skip 78 and step 0 the result
        // is 79 and the step becomes 2, so the next call goes on at 76.
        ++*step;
        position = (position + 1) % wallLength;
    }
    ++*step;
    return position;
}

// Flags are united and counters added; the meld list of the receiving result stays as it is.
void MergeWinResult(WinResult& into, const WinResult& from)
{
    into.handFlags |= from.handFlags;
    into.waitFlags |= from.waitFlags;
    into.flagsC |= from.flagsC;
    into.flagsD |= from.flagsD;
    for (int i = 0; i < 32; ++i) {
        into.countersA[i] += from.countersA[i];
        into.countersB[i] += from.countersB[i];
    }
}
