// The decomposition of a hand into melds with free wildcards, the special hand
// shapes and the whole-hand win test.
#include <cstdint>
#include <unordered_set>

#include "rules/hand_evaluation.h"
#include "rules/hand_evaluation_internal.h"

using hand_eval::Counts;
using hand_eval::Held;
using hand_eval::IsKindIndex;

// Prepares a working copy for the search in a fixed order: add the card, free the wildcards, then
// move the substitute cards. The card goes in first so that a drawn wildcard is freed with the
// others. *winningKind keeps the kind the card had on entry, even if its count is moved
// afterwards.
int ExtractWildcards(int* counts, int card, int A, int B, int* winningKind, DWORD R, bool asCards, int* freeB)
{
    const int kind = card >= 0 ? CardKindOrZero(card, R) : 0;
    if (IsKindIndex(kind)) {
        ++counts[kind];
        *winningKind = kind;
    } else {
        *winningKind = 0;
    }
    int freeA = 0;
    *freeB = 0;
    // Without the wildcard option the substitute cards stay at their own kind as well.
    if ((R & kRuleWildcards) == 0)
        return 0;
    const int kindA = A >= 0 ? CardKindOrZero(A, R) : 0;
    // Wildcards stay in the counts only if the option allows their own face and the caller asks
    // for that reading.
    if (!((R & kRuleWildcardAsFace) && asCards)) {
        if (IsKindIndex(kindA)) {
            freeA = counts[kindA];
            // Emptying the entry also prevents a double count when A and B show the same kind: the
            // second pass then finds 0.
            counts[kindA] = 0;
        }
        const int kindB = B >= 0 ? CardKindOrZero(B, R) : 0;
        if (IsKindIndex(kindB)) {
            *freeB += counts[kindB];
            counts[kindB] = 0;
        }
    }
    if (R & kRuleSubstitute) {
        // The substitute cards show wildcard A's face. Added to what is there, so
        // that wildcards read as their own face are not lost; without a wildcard
        // kind A there is no face to show and the cards stay where they are.
        const int substitute = hand_eval::SubstituteKindOf(A, B, R);
        // This must come after the wildcards are freed, or the substitute cards would be freed
        // with them. With two wildcards of kind 5 and one substitute card, free A is 2 and the
        // count at kind 5 ends at 1.
        if (IsKindIndex(kindA) && IsKindIndex(substitute) && substitute != kindA) {
            counts[kindA] += counts[substitute];
            counts[substitute] = 0;
        }
    }
    return freeA;
}

// Draws from the smaller pile while it has any, and from A on a tie. With 1 in A and 3 in B,
// taking two uses the one in A and then one of B, leaving 0 and 2. The return value is below n
// when both piles run out.
int TakeWildcards(int n, int* freeA, int* freeB)
{
    int taken = 0;
    while (taken < n) {
        if (*freeA <= *freeB) {
            if (*freeA > 0)
                --*freeA;
            else if (*freeB > 0)
                --*freeB;
            else
                break;
        } else {
            if (*freeB > 0)
                --*freeB;
            else
                --*freeA;
        }
        ++taken;
    }
    return taken;
}

// Finds out which pile was drawn from by comparing A before and after. With both piles empty it
// returns 0, which remains 0 when the caller negates it and so reads as an unused slot.
int TakeOneWildcard(int* usedA, int* usedB, int kindA, int kindB)
{
    const int beforeA = *usedA;
    if (TakeWildcards(1, usedA, usedB) == 0)
        return 0;
    return *usedA != beforeA ? kindA : kindB;
}

namespace {

// Returns null when the list is full or its count is negative, and the append functions then leave
// the result unchanged. A new entry is cleared first, so slots that are not filled read 0.
WinMeld* NewMeld(WinResult& result)
{
    if (result.meldCount < 0 || result.meldCount >= kWinResultMelds)
        return nullptr;  // no reading of a legal hand needs more places
    WinMeld& meld = result.melds[result.meldCount++];
    meld = WinMeld{};
    return &meld;
}

}  // namespace

// Writes one meld with natural cards as positive kinds and wildcards as negative ones. The used
// counts are passed by value and act as small piles from which the wildcard slots are drawn one at
// a time.
int AppendMeld(WinResult& result, int type, int kind, int usedA, int usedB, int kindA, int kindB, int wildcardPosition,
               int runGap)
{
    WinMeld* meld = NewMeld(result);
    if (!meld)
        return result.meldCount;
    meld->type = type;
    int* s = meld->kinds;
    // Taken before any slot is filled, because each wildcard drawn lowers the used counts.
    const int wild = usedA + usedB;
    auto wildcard = [&] { return -TakeOneWildcard(&usedA, &usedB, kindA, kindB); };
    switch (type) {
    case kWinMeldFour:
        if (wild == 0) {
            s[0] = s[1] = s[2] = s[3] = kind;
        } else if (wild == 1) {
            s[0] = s[1] = s[2] = kind;
            s[3] = wildcard();
        } else {
            s[0] = s[1] = s[2] = kind;
        }
        break;
    case kWinMeldThree:
        s[0] = kind;
        if (wild == 0) {
            s[1] = s[2] = kind;
        } else if (wild == 1) {
            s[1] = kind;
            s[2] = wildcard();
        } else {
            s[1] = wildcard();
            s[2] = wildcard();
        }
        break;
    case kWinMeldPair:
        if (wild == 0) {
            s[0] = s[1] = kind;
        } else if (wild == 1) {
            s[0] = kind;
            s[1] = wildcard();
        } else {
            s[0] = wildcard();
            s[1] = wildcard();
        }
        break;
    case kWinMeldRun:
        if (wild == 0) {
            s[0] = kind;
            // The gap tells where a natural run leaves out a kind, which happens among 31-34: gap
            // 1 from 31 gives 31, 33, 34 and gap 2 gives 31, 32, 34.
            s[1] = runGap == 1 ? kind + 2 : kind + 1;
            s[2] = runGap == 0 ? kind + 2 : kind + 3;
        } else if (wild == 1) {
            if (wildcardPosition == 0) {
                s[0] = wildcard();
                s[1] = kind;
                s[2] = kind + 1;
            } else if (wildcardPosition == 1) {
                s[0] = kind;
                s[1] = wildcard();
                // With the wildcard in the middle, gap 2 from 31 writes 31, the wildcard and 34;
                // otherwise the third slot is two above the first.
                s[2] = runGap == 2 ? kind + 3 : kind + 2;
            } else {
                s[0] = kind;
                s[1] = kind + 1;
                s[2] = wildcard();
            }
        }
        break;
    default:
        break;
    }
    return result.meldCount;
}

int AppendMeldKinds(WinResult& result, int type, int slot1, int slot2, int slot3, int slot4)
{
    WinMeld* meld = NewMeld(result);
    if (!meld)
        return result.meldCount;
    meld->type = type;
    meld->kinds[0] = slot1;
    meld->kinds[1] = slot2;
    meld->kinds[2] = slot3;
    meld->kinds[3] = slot4;
    return result.meldCount;
}

int AppendWildcardMeld(WinResult& result, int type, int usedA, int usedB, int kindA, int kindB)
{
    WinMeld* meld = NewMeld(result);
    if (!meld)
        return result.meldCount;
    meld->type = type;
    const int places = type == kWinMeldThree ? 3 : 2;
    for (int s = 0; s < places; ++s)
        meld->kinds[s] = -TakeOneWildcard(&usedA, &usedB, kindA, kindB);
    return result.meldCount;
}

namespace {

// States of the search known to fail. Free wildcards make the same remaining
// hand reachable along many paths; remembering failures visits each only once
// and leaves the first success (and so the meld list) unchanged, since a
// failed state appends nothing.
class FailureMemo {
public:
    // The key is 64 counts, the two free piles and the pair flag. The wildcard kinds and the
    // option word stay the same throughout one search, so they need no place in it.
    static constexpr int kKeySize = kCountVectorSize + 3;
    using Key = std::array<std::uint8_t, kKeySize>;

    // Small searches finish before remembering pays; the memo starts only
    // after this many visited states.
    static constexpr int kVisitsBeforeMemo = 64;

    bool Enabled() const { return m_enabled && m_visits > kVisitsBeforeMemo; }
    void Enable() { m_enabled = true; }
    void Visit() { ++m_visits; }

    // Key entries are single bytes, so a count of 256 would look like 0 and mix up two states. The
    // counts and piles never rise above their starting values during a search, so one check at the
    // start is enough.
    static bool Fits(const Counts& counts, int freeA, int freeB)
    {
        for (int c : counts)
            if (c < 0 || c > 255)
                return false;
        return freeA >= 0 && freeA <= 255 && freeB >= 0 && freeB <= 255;
    }
    static Key MakeKey(const Counts& counts, int freeA, int freeB, bool pairUsed)
    {
        Key key;
        for (int i = 0; i < kCountVectorSize; ++i)
            key[i] = static_cast<std::uint8_t>(counts[i]);
        key[kCountVectorSize] = static_cast<std::uint8_t>(freeA);
        key[kCountVectorSize + 1] = static_cast<std::uint8_t>(freeB);
        key[kCountVectorSize + 2] = pairUsed ? 1 : 0;
        return key;
    }
    bool Known(const Key& key) const { return m_failed.count(key) != 0; }
    void Add(const Key& key) { m_failed.insert(key); }

private:
    struct KeyHash {
        // The hash only chooses the bucket. The set still compares whole keys, so a collision
        // costs time but cannot make an untried state look failed.
        std::size_t operator()(const Key& key) const
        {
            std::uint64_t h = 1469598103934665603ull;
            for (std::uint8_t b : key)
                h = (h ^ b) * 1099511628211ull;
            return static_cast<std::size_t>(h);
        }
    };
    bool m_enabled = false;
    int m_visits = 0;
    std::unordered_set<Key, KeyHash> m_failed;
};

// One search over a private copy of the counts. Each step removes cards and wildcards, recurses,
// and restores the state if that path fails. A meld is appended after the deeper call has
// succeeded, so the last meld found comes first in the list.
struct HandSearch {
    Counts counts;
    int freeA;
    int freeB;
    int kindA;
    int kindB;
    DWORD R;
    WinResult* result;
    FailureMemo memo;

    int FreeTotal() const { return freeA + freeB; }

    // Takes n wildcards; the caller restores freeA/freeB on failure.
    bool Take(int n) { return TakeWildcards(n, &freeA, &freeB) == n; }

    bool Run(bool pairUsed);
    bool RunWildcardsOnly(bool pairUsed);
    bool TryHonourRuns(int i, bool pairUsed);
};

// Reached when no natural card is left. Leftover wildcards must split into threes and at most one
// pair: five pass as three and two, while four fail. With none left the hand is complete; no pair
// is demanded at this point.
bool HandSearch::RunWildcardsOnly(bool pairUsed)
{
    if (FreeTotal() == 0)
        return true;
    const int a = freeA;
    const int b = freeB;
    if (FreeTotal() > 2) {
        Take(3);
        if (Run(pairUsed)) {
            AppendWildcardMeld(*result, kWinMeldThree, a - freeA, b - freeB, kindA, kindB);
            return true;
        }
        freeA = a;
        freeB = b;
    }
    // The pair flag is handed on as true, which keeps a second pair out of the deeper calls.
    if (!pairUsed && FreeTotal() >= 2) {
        Take(2);
        if (Run(true)) {
            AppendWildcardMeld(*result, kWinMeldPair, a - freeA, b - freeB, kindA, kindB);
            return true;
        }
        freeA = a;
        freeB = b;
    }
    return false;
}

// Among 31-34 any three of the four kinds form a run, and 35-37 form the one run of their group.
// Natural runs are tried before those that spend a wildcard.
bool HandSearch::TryHonourRuns(int i, bool pairUsed)
{
    struct Natural {
        int a, b, c, start, gap;
    };
    static constexpr Natural naturals[] = {
        {31, 32, 33, 31, 0}, {31, 32, 34, 31, 2}, {32, 33, 34, 32, 0}, {31, 33, 34, 31, 1}, {35, 36, 37, 35, 0},
    };
    for (const Natural& run : naturals) {
        if (counts[run.a] <= 0 || counts[run.b] <= 0 || counts[run.c] <= 0)
            continue;
        --counts[run.a];
        --counts[run.b];
        --counts[run.c];
        const bool ok = Run(pairUsed);
        // Put back before the outcome is looked at, so the next run in the table starts from the
        // same counts.
        ++counts[run.a];
        ++counts[run.b];
        ++counts[run.c];
        if (ok) {
            AppendMeld(*result, kWinMeldRun, run.start, 0, 0, kindA, kindB, 0, run.gap);
            return true;
        }
    }
    if (FreeTotal() < 1)
        return false;
    // Two kinds of a group and a wildcard in the missing kind's place.
    struct WithWildcard {
        int a, b, position, gap;
    };
    static constexpr WithWildcard pairs[] = {
        {31, 32, 2, 0}, {31, 33, 1, 0}, {31, 34, 1, 2}, {32, 33, 2, 0}, {32, 34, 1, 0},
        {33, 34, 0, 0}, {35, 36, 2, 0}, {35, 37, 1, 0}, {36, 37, 0, 0},
    };
    (void)i;
    // Position and gap describe the slots for AppendMeld: 31 and 34 have the wildcard between them
    // with gap 2, while 33 and 34 have it in front.
    for (const WithWildcard& run : pairs) {
        if (counts[run.a] <= 0 || counts[run.b] <= 0)
            continue;
        const int a = freeA;
        const int b = freeB;
        --counts[run.a];
        --counts[run.b];
        Take(1);
        const bool ok = Run(pairUsed);
        ++counts[run.a];
        ++counts[run.b];
        if (ok) {
            AppendMeld(*result, kWinMeldRun, run.a, a - freeA, b - freeB, kindA, kindB, run.position, run.gap);
            return true;
        }
        freeA = a;
        freeB = b;
    }
    return false;
}

// Takes the lowest kind still held and tries to use it up. A complete hand needs a place for it
// anyway, so branching on this one kind is enough and keeps equal meld sets from being tried in
// many orders.
bool HandSearch::Run(bool pairUsed)
{
    int i = 1;
    while (i < kCountVectorSize && counts[i] == 0)
        ++i;
    if (i == kCountVectorSize && counts[0] == 0)
        return RunWildcardsOnly(pairUsed);
    if (i == kCountVectorSize)
        return false;  // only kind 0 left, which is never a card

    FailureMemo::Key key{};
    memo.Visit();
    // Read once and kept, because the deeper calls raise the visit count. A second test at the end
    // could turn true for a state whose key was never filled in.
    const bool remember = memo.Enabled();
    if (remember) {
        key = FailureMemo::MakeKey(counts, freeA, freeB, pairUsed);
        if (memo.Known(key))
            return false;
    }

    const int c = counts[i];
    const int a = freeA;
    const int b = freeB;
    // Covers kind i and the free piles only; the run code puts its second and third kinds back
    // itself.
    auto restore = [&] {
        counts[i] = c;
        freeA = a;
        freeB = b;
    };
    // Tries i's cards (count taken) with n wildcards as one meld.
    auto trySet = [&](int taken, int wildcards, int type, bool usesPair) {
        counts[i] -= taken;
        Take(wildcards);
        if (Run(pairUsed || usesPair)) {
            AppendMeld(*result, type, i, a - freeA, b - freeB, kindA, kindB, 0, 0);
            return true;
        }
        restore();
        return false;
    };

    // The order decides which reading is recorded, since the first success ends the search: four,
    // three, pair, then runs. For 5, 5, 5, 6, 7 without wildcards the three 5s strand 6 and 7, so
    // that is undone; the pair of 5s then leaves 5-6-7.
    if (c == 4 && trySet(4, 0, kWinMeldFour, false))
        return true;
    if (c > 2 && trySet(3, 0, kWinMeldThree, false))
        return true;
    if (c > 1 && FreeTotal() >= 1 && trySet(2, 1, kWinMeldThree, false))
        return true;
    if (c >= 1 && FreeTotal() >= 2 && trySet(1, 2, kWinMeldThree, false))
        return true;
    if (!pairUsed && c > 1 && trySet(2, 0, kWinMeldPair, true))
        return true;
    if (!pairUsed && c >= 1 && FreeTotal() >= 1 && trySet(1, 1, kWinMeldPair, true))
        return true;

    if (i < 30) {
        const int digit = i % 10;
        // Tries the run from i with the given kinds taken and n wildcards.
        auto tryRun = [&](int second, int third, int position) {
            // A zero in place of the second or third kind means a wildcard fills it, so the zeros
            // give the number to take.
            const int wildcards = (second ? 0 : 1) + (third ? 0 : 1);
            --counts[i];
            if (second)
                --counts[second];
            if (third)
                --counts[third];
            Take(wildcards);
            const bool ok = Run(pairUsed);
            if (second)
                ++counts[second];
            if (third)
                ++counts[third];
            if (ok) {
                AppendMeld(*result, kWinMeldRun, i, a - freeA, b - freeB, kindA, kindB, position, 0);
                return true;
            }
            restore();
            return false;
        };
        // Kind i is the lowest one left, so a run of natural cards can only begin with it. Digits
        // 8 and 9 cannot begin one inside their suit.
        if (digit != 8 && digit != 9 && counts[i + 1] > 0 && counts[i + 2] > 0 && tryRun(i + 1, i + 2, 0))
            return true;
        // Digit 8 is allowed here because the wildcard can stand below the two cards: 8 and 9 are
        // completed by a 7.
        if (digit != 9 && counts[i + 1] > 0 && FreeTotal() >= 1 && tryRun(i + 1, 0, 2))
            return true;
        // The wildcard fills the middle, so the highest start is digit 7, with 9 as the third
        // card.
        if (digit != 8 && digit != 9 && counts[i + 2] > 0 && FreeTotal() >= 1 && tryRun(0, i + 2, 1))
            return true;
    } else if (R & kRuleHonourRuns) {
        if (TryHonourRuns(i, pairUsed))
            return true;
    }

    // Reached only after all options failed. A success returns earlier and is never stored.
    if (remember)
        memo.Add(key);
    return false;
}

}  // namespace

// Appends to the result without clearing it, so the caller clears it first. The caller's counts
// are untouched because the search owns a copy.
int hand_eval::DecomposeHandSearch(const int* counts, int freeA, int freeB, int kindA, int kindB, DWORD R,
                                   WinResult& result, int pairUsed, bool rememberFailures)
{
    HandSearch search{hand_eval::Copy(counts), freeA, freeB, kindA, kindB, R, &result, {}};
    // Without free wildcards the search stays small; the memo would only cost.
    if (rememberFailures && freeA + freeB > 0 && FailureMemo::Fits(search.counts, freeA, freeB))
        search.memo.Enable();
    return search.Run(pairUsed != 0) ? 8 : 0;
}

int DecomposeHand(const int* counts, int freeA, int freeB, int kindA, int kindB, int, DWORD R, DWORD,
                  WinResult& result, int pairUsed)
{
    return hand_eval::DecomposeHandSearch(counts, freeA, freeB, kindA, kindB, R, result, pairUsed, true);
}

// --- Special hands --------------------------------------------------------------

namespace {

struct SpecialInput {
    Counts counts;
    int freeA;
    int freeB;
    int A;
    int B;
    DWORD R;
};

int Total(const SpecialInput& in)
{
    return hand_eval::Sum(in.counts) + in.freeA + in.freeB;
}

// Accepts 12 or 14 cards, wildcards included, so six pairs pass as well as seven. Six pairs, a
// single card and one wildcard make 14 with one odd kind, which the wildcard completes.
bool MatchSevenPairs(const SpecialInput& in, WinResult& result)
{
    const int total = Total(in);
    if (total != 12 && total != 14)
        return false;
    // Each kind held once or three times needs one wildcard to become even. As the total is even,
    // the wildcards left over after that are even in number too.
    int odd = 0;
    for (int k = 1; k < kCountVectorSize; ++k)
        if (in.counts[k] == 1 || in.counts[k] == 3)
            ++odd;
    if (in.freeA + in.freeB < odd)
        return false;
    const int kindA = in.A >= 0 ? CardKindOrZero(in.A, in.R) : 0;
    const int kindB = in.B >= 0 ? CardKindOrZero(in.B, in.R) : 0;
    int freeA = in.freeA;
    int freeB = in.freeB;
    for (int k = 1; k < kCountVectorSize; ++k) {
        const int c = in.counts[k];
        if (c == 2) {
            AppendMeld(result, kWinMeldPair, k, 0, 0, kindA, kindB, 0, 0);
        } else if (c == 4) {
            AppendMeld(result, kWinMeldFour, k, 0, 0, kindA, kindB, 0, 0);
        } else if (c == 1 || c == 3) {
            // The difference before and after the draw tells AppendMeld which pile supplied the
            // wildcard. A single card becomes a pair and three cards become a four.
            const int a = freeA;
            const int b = freeB;
            TakeWildcards(1, &freeA, &freeB);
            AppendMeld(result, c == 1 ? kWinMeldPair : kWinMeldFour, k, a - freeA, b - freeB, kindA, kindB, 0, 0);
        }
    }
    return true;
}

// Needs 14 cards with no natural kind held twice, and suit cards at least three apart: 1, 4, 7
// pass, 1 and 3 do not. Honours may be neighbours.
bool MatchThirteenApart(const SpecialInput& in, WinResult& result)
{
    if (Total(in) != 14)
        return false;
    for (int k = 1; k < kCountVectorSize; ++k) {
        if (in.counts[k] > 1)
            return false;
        // Digit 9 is skipped because two above it is the 1 of the next suit: 9 and 11 do not
        // touch.
        if (in.counts[k] <= 0 || hand_eval::IsHonour(k, in.A, in.B, in.R) || k % 10 == 9)
            continue;
        if (Held(in.counts, k + 1) > 0 || Held(in.counts, k + 2) > 0)
            return false;
    }
    AppendMeldKinds(result, kWinMeldThirteenApart, 0, 0, 0, 0);
    return true;
}

// Each missing honour costs one wildcard, so six honours and one wildcard pass, unless the option
// forbids wildcards here. Other cards in the hand are not looked at.
bool MatchSevenHonours(const SpecialInput& in, WinResult& result)
{
    int free = in.freeA + in.freeB;
    for (int k = 31; k <= 37; ++k) {
        if (in.counts[k] > 0)
            continue;
        if ((in.R & kRuleSevenHonoursNoWild) || free <= 0)
            return false;
        --free;
    }
    AppendMeldKinds(result, kWinMeldSevenHonours, 0, 0, 0, 0);
    return true;
}

bool MatchAllHonours(const SpecialInput& in, WinResult& result)
{
    // An empty hand would pass the loop below, so it is refused here. Free wildcards count towards
    // the total but are not tested, so they fit any such hand; MatchAll258 works the same way.
    if (Total(in) <= 0)
        return false;
    for (int k = 1; k < kCountVectorSize; ++k)
        if (in.counts[k] > 0 && !hand_eval::IsHonour(k, in.A, in.B, in.R))
            return false;
    AppendMeldKinds(result, kWinMeldAllHonours, 0, 0, 0, 0);
    return true;
}

bool MatchAll258(const SpecialInput& in, WinResult& result)
{
    if (Total(in) <= 0)
        return false;
    for (int k = 1; k < kCountVectorSize; ++k)
        if (in.counts[k] > 0 && !IsPairKind258(k))
            return false;
    AppendMeldKinds(result, kWinMeldAll258, 0, 0, 0, 0);
    return true;
}

using Matcher = bool (*)(const SpecialInput&, WinResult&);

// Under the substitute rule a single card at wildcard kind A (a substitute
// card moved there) may also be read at the substitute kind.
bool MatchWithSubstituteRetry(Matcher match, const SpecialInput& in, WinResult& result)
{
    if (match(in, result))
        return true;
    if ((in.R & kRuleSubstitute) == 0)
        return false;
    const int kindA = in.A >= 0 ? CardKindOrZero(in.A, in.R) : 0;
    const int substitute = hand_eval::SubstituteKindOf(in.A, in.B, in.R);
    // Only a single card at wildcard kind A is moved back. If the substitute kind is 37, for
    // example, MatchSevenHonours finds 37 empty on the first try and filled on the second.
    if (!IsKindIndex(kindA) || !IsKindIndex(substitute) || in.counts[kindA] != 1)
        return false;
    SpecialInput moved = in;
    moved.counts[kindA] = 0;
    ++moved.counts[substitute];
    ClearWinResult(result);
    return match(moved, result);
}

struct SpecialHand {
    int bit;
    Matcher match;
    bool substituteRetry;
};

// The order matters when several bits are set: the first entry that matches, or the first one
// named by the win flags, settles the result.
constexpr SpecialHand kSpecialHands[] = {
    {kHandSevenPairs, MatchSevenPairs, false},     {kHandThirteenApart, MatchThirteenApart, true},
    {kHandSevenHonours, MatchSevenHonours, true},  {kHandAllHonours, MatchAllHonours, true},
    {kHandAll258, MatchAll258, false},
};

bool MatchSpecial(const SpecialHand& hand, const SpecialInput& in, WinResult& result)
{
    return hand.substituteRetry ? MatchWithSubstituteRetry(hand.match, in, result) : hand.match(in, result);
}

}  // namespace

// Judges a hand whose winning card is already added and whose wildcards are already taken out.
// Special hands come first, then the ordinary split into melds.
int DecomposeWinShape(const int* counts, int freeA, int freeB, int A, int B, int winningKind, DWORD R, DWORD P,
                      WinResult& result, DWORD E)
{
    const SpecialInput in{hand_eval::Copy(counts), freeA, freeB, A, B, R};
    // A hand still holding a bonus card cannot win. This comes before the clearing, so the result
    // keeps its former contents in that case.
    if (SumBonusCounts(in.counts.data(), A, B, R) > 0)
        return 0;
    ClearWinResult(result);
    // A special hand named in the win flags is decided by its own matcher alone: the pattern word
    // is ignored and there is no fallback to ordinary melds.
    if (E & kSpecialHandBits) {
        for (const SpecialHand& hand : kSpecialHands)
            if (E & hand.bit)
                return MatchSpecial(hand, in, result) ? 8 : 0;
    }
    for (const SpecialHand& hand : kSpecialHands) {
        if ((P & hand.bit) == 0)
            continue;
        if (MatchSpecial(hand, in, result))
            return 8;
        // Each pattern and the ordinary split start from an empty meld list.
        ClearWinResult(result);
    }
    const int kindA = A >= 0 ? CardKindOrZero(A, R) : 0;
    const int kindB = B >= 0 ? CardKindOrZero(B, R) : 0;
    return DecomposeHand(in.counts.data(), freeA, freeB, kindA, kindB, winningKind, R, P, result, 0);
}

// Picks which readings of the wildcards are allowed for this win and returns 8 at the first that
// succeeds. Each reading works on its own copy, so a failed one leaves no trace in the counts of
// the next.
int IsWinningHand(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E)
{
    if ((R & kRuleNoWinOnDiscard) && (E & kWinOnDiscard))
        return 0;
    if ((R & kRuleNoWinOnRobbed) && (E & kWinRobbedFour))
        return 0;

    auto asCards = [&] {
        Counts copy = hand_eval::Copy(counts);
        int kind = 0;
        int freeB = 0;
        ExtractWildcards(copy.data(), card, A, B, &kind, R, true, &freeB);
        // Passes no free wildcards and no wildcard cards, so the hand is split with natural faces
        // only.
        return DecomposeWinShape(copy.data(), 0, 0, kNoCard, kNoCard, kind, R, P, result, E);
    };
    auto freeReading = [&] {
        Counts copy = hand_eval::Copy(counts);
        int kind = 0;
        int freeB = 0;
        const int freeA = ExtractWildcards(copy.data(), card, A, B, &kind, R, false, &freeB);
        return DecomposeWinShape(copy.data(), freeA, freeB, A, B, kind, R, P, result, E);
    };

    if ((R & kRuleWildcards) == 0)
        return freeReading();  // no wildcards: the card is added, nothing is freed

    // Marks a win on a discard or a robbed card. A winning card that is itself a wildcard may then
    // count only as its own face, and only if the option permits that.
    const bool restricted = (E & (kWinOnDiscard | kWinRobbedFour)) != 0;
    if (!IsWildcardCard(card, A, B, R)) {
        if (R & kRuleWildcardAsFace) {
            int heldB = 0;
            const int held = CountWildcardsHeld(counts, A, B, &heldB, R) + heldB;
            // Reading wildcards as their own face is worth a try only if some are held; the
            // reading with free wildcards follows when it fails.
            if (held > 0 && asCards())
                return 8;
        }
        return freeReading();
    }
    if (R & kRuleWildcardAsFace) {
        if (asCards())
            return 8;
        return restricted ? 0 : freeReading();
    }
    return restricted ? 0 : freeReading();
}
