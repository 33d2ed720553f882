// The eleven winning-pattern testers: each finds the wait that the winning
// card completed (or the special hand) and writes the reading's melds.
#include "rules/hand_evaluation.h"
#include "rules/hand_evaluation_internal.h"

using hand_eval::Counts;
using hand_eval::Held;
using hand_eval::IsKindIndex;

namespace {

// Which road a tester takes for this card and rule word.
enum class Path {
    Natural,       // no wildcards in play
    Free,          // wildcards in play, the winning card is not one
    WildAsFace,    // the winning card is a wildcard that may count as its face
    WildOnlyFree,  // the winning card is a wildcard that only stands for others
};

// Gathers one tester call's arguments and what is derived from them. It refers to the caller's
// counts and result rather than owning them, so it must not outlive the call. The methods work on
// copies of raw or extracted, which lets a tester try several readings in turn; only result is
// written by an attempt.
struct Tester {
    const int* counts;
    int card;
    int A;
    int B;
    DWORD R;
    DWORD P;
    WinResult& result;
    DWORD E;

    int kind = 0;   // the winning card's kind
    int kindA = 0;  // wildcard kinds
    int kindB = 0;
    Path path = Path::Natural;
    Counts raw{};        // the hand without the winning card
    // extracted belongs together with freeA and freeB: a rest cut from it must be tested with the
    // free counts, or those cards vanish from the hand. raw still counts wildcards as ordinary
    // cards, so pairing raw with the free counts would use them twice.
    Counts extracted{};  // the same with the free wildcards taken out
    int freeA = 0;
    int freeB = 0;

    Tester(const int* c, int cd, int a, int b, DWORD r, DWORD p, WinResult& res, DWORD e)
        : counts(c), card(cd), A(a), B(b), R(r), P(p), result(res), E(e)
    {
        // A negative card leaves its kind at 0, which IsKindIndex rejects, so the wait testers
        // return 0 for a missing winning card.
        kind = card >= 0 ? CardKindOrZero(card, R) : 0;
        kindA = A >= 0 ? CardKindOrZero(A, R) : 0;
        kindB = B >= 0 ? CardKindOrZero(B, R) : 0;
        raw = hand_eval::Copy(counts);
        extracted = raw;
        int none = 0;
        // Works on a copy, so raw keeps its wildcards. The return value gives the first free count
        // and the last argument receives the second.
        freeA = ExtractWildcards(extracted.data(), kNoCard, A, B, &none, R, false, &freeB);
        if ((R & kRuleWildcards) == 0)
            path = Path::Natural;
        else if (!IsWildcardCard(card, A, B, R))
            path = Path::Free;
        else if (R & kRuleWildcardAsFace)
            path = Path::WildAsFace;
        else
            path = Path::WildOnlyFree;
    }

    bool SelfDrawn() const { return (E & kWinSelfDrawn) != 0; }
    int FreeTotal() const { return freeA + freeB; }

    // The gate of the wait testers: a wait counts only in a hand that wins with the card added.
    // The melds found here go to a scratch result, so the caller's result stays untouched when the
    // gate fails.
    bool WholeHandWins() const
    {
        WinResult scratch{};
        return IsWinningHand(counts, card, A, B, R, P, scratch, E) != 0;
    }

    // Rest tests, each writing the rest's melds into result.
    bool RestNatural(const Counts& rest) const
    {
        // Zero free wildcards are passed, so the remaining cards must form the shape by
        // themselves. The winning kind is still passed along although its card already belongs to
        // the meld taken out.
        return DecomposeWinShape(rest.data(), 0, 0, A, B, kind, R, P, result, E) != 0;
    }
    bool RestWinning(const Counts& rest) const
    {
        // kNoCard is passed because the winning card was used up by the meld already taken out;
        // passing it again would add a card to the rest.
        return IsWinningHand(rest.data(), kNoCard, A, B, R, P, result, E) != 0;
    }
    bool RestWithFree(const Counts& rest, int a, int b) const
    {
        return DecomposeWinShape(rest.data(), a, b, A, B, kind, R, P, result, E) != 0;
    }

    // The rest after taking the given kinds from the raw hand must win as a whole.
    bool NaturalWithWinningRest(std::initializer_list<int> kinds) const
    {
        // RemoveKinds may fail halfway, so it gets a copy. The rest is tested only when every kind
        // was found, since a partly reduced hand would give a meaningless answer.
        Counts rest = raw;
        return hand_eval::RemoveKinds(rest, kinds) && RestWinning(rest);
    }
    // The same without wildcards in play.
    bool NaturalWithNaturalRest(std::initializer_list<int> kinds) const
    {
        Counts rest = raw;
        return hand_eval::RemoveKinds(rest, kinds) && RestNatural(rest);
    }
    // The given kinds from the hand without its wildcards; the rest keeps them free.
    bool HeldWithFreeRest(std::initializer_list<int> kinds) const
    {
        // None of the free wildcards is spent on the meld, so both counts pass to the rest in
        // full.
        Counts rest = extracted;
        return hand_eval::RemoveKinds(rest, kinds) && RestWithFree(rest, freeA, freeB);
    }
    // The given kinds held plus n free wildcards taken; reports the kinds taken.
    bool HeldAndWildcardsWithFreeRest(std::initializer_list<int> kinds, int n, int* takenKinds) const
    {
        // Checked before the loop so that each pass has a wildcard to take. With one free and n =
        // 2 the method stops here instead of reporting a kind of 0.
        if (FreeTotal() < n)
            return false;
        Counts rest = extracted;
        if (!hand_eval::RemoveKinds(rest, kinds))
            return false;
        // Local counters are spent instead of the members, because a search may call this again
        // for another kind and needs the full number each time.
        int a = freeA;
        int b = freeB;
        // takenKinds needs room for n entries. It is filled before the rest is tested, so its
        // contents mean something to the caller only when the method returns true.
        for (int i = 0; i < n; ++i)
            takenKinds[i] = hand_eval::TakeFreeWildcard(a, b, kindA, kindB);
        return RestWithFree(rest, a, b);
    }

    // Held cards of the winning kind, which it completes into a pair (one held)
    // or a three (two held); the rest reads naturally or wins as a whole.
    bool SameKindMeld(std::initializer_list<int> kinds, bool naturalRest) const
    {
        // The kinds list names held cards only, because raw lacks the winning card: {k} becomes
        // the pair k k and {k, k} the three k k k. The rest is tested first since it writes
        // result, and the completed meld is then added to it.
        if (!(naturalRest ? NaturalWithNaturalRest(kinds) : NaturalWithWinningRest(kinds)))
            return false;
        if (kinds.size() == 1)
            AppendMeldKinds(result, kWinMeldPair, kind, kind, 0, 0);
        else
            AppendMeldKinds(result, kWinMeldThree, kind, kind, kind, 0);
        return true;
    }

    // Sets the tester's bit on top of the bits already there and returns 8, the success value the
    // testers share; callers test it against 0.
    int Accept(int* flagWord, int bit) const
    {
        *flagWord |= bit;
        return 8;
    }
};

bool NeverRun(int kind, int A, int B, DWORD R)
{
    // The range check comes first, so the later tests see only kinds that can index a count
    // vector.
    return !IsKindIndex(kind) || BonusKindCallback(kind, A, B, R) || hand_eval::IsHonour(kind, A, B, R);
}

}  // namespace

// --- Single wait --------------------------------------------------------------------

namespace {

// The winning wildcard stands for a second copy of some held card. Kinds are tried in ascending
// order and the first one whose removal leaves a readable rest is taken. A negative kind in a meld
// marks a wildcard standing for another card.
bool SingleWildcardSearch(Tester& t)
{
    for (int i = 1; i < kCountVectorSize; ++i) {
        if (t.extracted[i] <= 0)
            continue;
        if (t.HeldWithFreeRest({i})) {
            AppendMeldKinds(t.result, kWinMeldPair, i, -t.kind, 0, 0);
            return true;
        }
    }
    // With no natural card left and one free wildcard, the pair is two wildcards, both written
    // negative. No rest is tested on this branch, so result is cleared here before the meld goes
    // in.
    if (hand_eval::Sum(t.extracted) == 0 && t.FreeTotal() == 1) {
        int a = t.freeA;
        int b = t.freeB;
        const int partner = hand_eval::TakeFreeWildcard(a, b, t.kindA, t.kindB);
        ClearWinResult(t.result);
        AppendMeldKinds(t.result, kWinMeldPair, -t.kind, -partner, 0, 0);
        return true;
    }
    return false;
}

}  // namespace

// Looks for the reading in which the winning card completes the pair. Returns 8 and sets
// kWaitSingle, or returns 0; result may hold a rest's melds even after a failure, so callers
// should use it only on success.
int WaitSingle(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E, DWORD)
{
    Tester t(counts, card, A, B, R, P, result, E);
    if (!IsKindIndex(t.kind) || !t.WholeHandWins())
        return 0;
    const int k = t.kind;
    switch (t.path) {
    case Path::Natural:
        if (t.SameKindMeld({k}, true))
            return t.Accept(&result.waitFlags, kWaitSingle);
        return 0;
    case Path::Free: {
        // A held card of the winning kind settles the choice: if pairing with it leaves a rest
        // that does not win, no free wildcard is tried as partner.
        if (t.raw[k] > 0) {
            if (t.SameKindMeld({k}, false))
                return t.Accept(&result.waitFlags, kWaitSingle);
            return 0;
        }
        // Two rules can forbid a wildcard partner: one unless the win is self-drawn, the other
        // when the card came from a robbed four. They do not touch the pairing with a natural card
        // above.
        const bool forbidden = ((R & kRuleSingleWaitWildSelfOnly) && !t.SelfDrawn()) ||
                               ((R & kRuleSingleWaitNoWildOnRob) && (E & kWinRobbedFour));
        int wild = 0;
        if (!forbidden && t.HeldAndWildcardsWithFreeRest({}, 1, &wild)) {
            AppendMeldKinds(result, kWinMeldPair, k, -wild, 0, 0);
            return t.Accept(&result.waitFlags, kWaitSingle);
        }
        return 0;
    }
    // The face reading comes first and is open to every way of winning. If it fails, control falls
    // into the next case, where the card stands for another one and the win must be self-drawn.
    case Path::WildAsFace:
        if (t.SameKindMeld({k}, false))
            return t.Accept(&result.waitFlags, kWaitSingle);
        [[fallthrough]];
    case Path::WildOnlyFree:
        if (t.SelfDrawn() && SingleWildcardSearch(t))
            return t.Accept(&result.waitFlags, kWaitSingle);
        return 0;
    }
    return 0;
}

// A stricter form of the single wait: the partner must be a free wildcard. It applies only with
// wildcards in play and not to a win on a discard or a robbed four.
int WaitPairedWithWildcard(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E,
                           DWORD permissions)
{
    if ((R & kRuleWildcards) == 0 || (E & (kWinOnDiscard | kWinRobbedFour)))
        return 0;
    // WaitSingle serves as a yes or no test here. It may have paired the card with a natural one,
    // so its melds are dropped and the pair is built again below with a wildcard, leaving every
    // natural card to the rest.
    WinResult scratch{};
    if (!WaitSingle(counts, card, A, B, R, P, scratch, E, permissions))
        return 0;
    Tester t(counts, card, A, B, R, P, result, E);
    int wild = 0;
    if (!IsKindIndex(t.kind) || !t.HeldAndWildcardsWithFreeRest({}, 1, &wild))
        return 0;
    AppendMeldKinds(result, kWinMeldPair, t.kind, -wild, 0, 0);
    return t.Accept(&result.waitFlags, kWaitPairedWithWildcard);
}

// --- Pair to three --------------------------------------------------------------------

namespace {

// The winning wildcard completes a three. All held pairs are tried before any single card, because
// a pair spends no free wildcard: two of kind 5 give 5 5 and the winning wildcard, while one 5
// needs a free wildcard as well.
bool PairToThreeWildcardSearch(Tester& t)
{
    for (int i = 1; i < kCountVectorSize; ++i) {
        if (t.extracted[i] >= 2 && t.HeldWithFreeRest({i, i})) {
            AppendMeldKinds(t.result, kWinMeldThree, i, i, -t.kind, 0);
            return true;
        }
    }
    if (t.FreeTotal() < 1)
        return false;
    for (int i = 1; i < kCountVectorSize; ++i) {
        int wild = 0;
        if (t.extracted[i] >= 1 && t.HeldAndWildcardsWithFreeRest({i}, 1, &wild)) {
            AppendMeldKinds(t.result, kWinMeldThree, i, -wild, -t.kind, 0);
            return true;
        }
    }
    return false;
}

}  // namespace

// Looks for the reading in which the winning card turns a pair into a three. As in WaitSingle, the
// whole hand must win first and the path then decides which cards may form the pair.
int WaitPairToThree(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E, DWORD)
{
    Tester t(counts, card, A, B, R, P, result, E);
    if (!IsKindIndex(t.kind) || !t.WholeHandWins())
        return 0;
    const int k = t.kind;
    switch (t.path) {
    case Path::Natural:
        if (t.SameKindMeld({k, k}, true))
            return t.Accept(&result.waitFlags, kWaitPairToThree);
        return 0;
    case Path::Free: {
        // The number held fixes how many wildcards are needed: none for two or more, one for one,
        // two for none. A failed rest does not lead on to a reading with more wildcards.
        const int held = t.raw[k];
        if (held >= 2) {
            if (t.SameKindMeld({k, k}, false))
                return t.Accept(&result.waitFlags, kWaitPairToThree);
            return 0;
        }
        int wild[2] = {0, 0};
        if (held == 1) {
            if (t.HeldAndWildcardsWithFreeRest({k}, 1, wild)) {
                AppendMeldKinds(result, kWinMeldThree, k, k, -wild[0], 0);
                return t.Accept(&result.waitFlags, kWaitPairToThree);
            }
            return 0;
        }
        // This rule concerns the pair made of two wildcards only; a pair of one natural card and
        // one wildcard has already been handled above.
        if ((R & kRulePairToThreeWildSelfOnly) && !t.SelfDrawn())
            return 0;
        if (t.HeldAndWildcardsWithFreeRest({}, 2, wild)) {
            AppendMeldKinds(result, kWinMeldThree, k, -wild[0], -wild[1], 0);
            return t.Accept(&result.waitFlags, kWaitPairToThree);
        }
        return 0;
    }
    case Path::WildAsFace:
        if (t.SameKindMeld({k, k}, false))
            return t.Accept(&result.waitFlags, kWaitPairToThree);
        [[fallthrough]];
    case Path::WildOnlyFree:
        if (t.SelfDrawn() && PairToThreeWildcardSearch(t))
            return t.Accept(&result.waitFlags, kWaitPairToThree);
        return 0;
    }
    return 0;
}

// --- Runs: closed, edge and two-sided waits ---------------------------------------

namespace {

// The run a wait completes: the two other kinds and where the winning kind sits.
struct RunWait {
    int first;   // the lower of the two other kinds
    int second;  // the higher
    int slot;    // the winning kind's place in the run: 0, 1 or 2
};

// Writes the run in seat order. With w = {4, 6, 1} and winning kind 5, slot 1 takes the 5 and the
// others fill places 0 and 2, giving 4 5 6. The caller passes a negative kind where a wildcard
// stands in.
void AppendRun(WinResult& result, const RunWait& w, int winning, int firstShown, int secondShown)
{
    int s[3];
    int other = 0;
    const int shown[2] = {firstShown, secondShown};
    for (int p = 0; p < 3; ++p)
        s[p] = p == w.slot ? winning : shown[other++];
    AppendMeldKinds(result, kWinMeldRun, s[0], s[1], s[2], 0);
}

// Path F for one run wait: both cards held reads naturally; one missing may be
// a free wildcard unless forbidden. allowNatural/allowFill split the steps
// for the two-sided wait, which tries every natural reading first.
bool TryRunFree(Tester& t, const RunWait& w, int winning, bool allowNatural, bool allowFill)
{
    // Looked up in extracted, so a wildcard whose own kind happens to be needed does not count as
    // a held card.
    const bool hasFirst = Held(t.extracted, w.first) > 0;
    const bool hasSecond = Held(t.extracted, w.second) > 0;
    // When both cards are held, the wildcard fill is ruled out, even if the rest fails or
    // allowNatural is off. The second pass of the two-sided wait therefore does not repeat the
    // first.
    if (hasFirst && hasSecond) {
        if (allowNatural && t.HeldWithFreeRest({w.first, w.second})) {
            AppendRun(t.result, w, winning, w.first, w.second);
            return true;
        }
        return false;
    }
    // At least one of the two cards must be natural; two wildcards do not make a run wait.
    if (!allowFill || (!hasFirst && !hasSecond))
        return false;
    int wild = 0;
    const int held = hasFirst ? w.first : w.second;
    if (!t.HeldAndWildcardsWithFreeRest({held}, 1, &wild))
        return false;
    // The wildcard takes the missing card's place. For w = {4, 6, 1} and winning kind 5 with 4
    // held and 6 missing, the meld is 4, 5 and the negative wildcard kind.
    AppendRun(t.result, w, winning, hasFirst ? w.first : -wild, hasSecond ? w.second : -wild);
    return true;
}

// For hands without wildcards: the rest must read with no free cards.
bool TryRunNatural(Tester& t, const RunWait& w)
{
    if (t.NaturalWithNaturalRest({w.first, w.second})) {
        AppendRun(t.result, w, t.kind, w.first, w.second);
        return true;
    }
    return false;
}

// For a winning wildcard used as its face: the cards come from raw, so the rest may still contain
// wildcards and is evaluated as a hand of its own.
bool TryRunWinningRest(Tester& t, const RunWait& w)
{
    if (t.NaturalWithWinningRest({w.first, w.second})) {
        AppendRun(t.result, w, t.kind, w.first, w.second);
        return true;
    }
    return false;
}

// The winning wildcard stands for the middle, end or start of a held pair.
bool TryRunWildcardSearch(Tester& t, const RunWait& w)
{
    if (Held(t.extracted, w.first) <= 0 || Held(t.extracted, w.second) <= 0)
        return false;
    if (!t.HeldWithFreeRest({w.first, w.second}))
        return false;
    AppendRun(t.result, w, -t.kind, w.first, w.second);
    return true;
}

// Under the substitute rule a winning substitute card counts as wildcard kind A.
int RunKindInFreePath(const Tester& t)
{
    // The index check on kindA keeps the card's own kind when there is no usable wildcard kind to
    // switch to.
    if ((t.R & kRuleSubstitute) && t.kind == hand_eval::SubstituteKindOf(t.A, t.B, t.R) && IsKindIndex(t.kindA))
        return t.kindA;
    return t.kind;
}

}  // namespace

int WaitClosed(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E, DWORD)
{
    Tester t(counts, card, A, B, R, P, result, E);
    if (!IsKindIndex(t.kind) || !t.WholeHandWins())
        return 0;
    // The middle of a run needs a neighbour on each side, which the digits 1 and 9 lack. Kind 15
    // passes and waits on 14 and 16.
    auto closedAround = [&](int k) -> bool {
        const int digit = k % 10;
        return !NeverRun(k, A, B, R) && digit != 1 && digit != 9;
    };
    switch (t.path) {
    case Path::Natural:
        if (closedAround(t.kind) && TryRunNatural(t, {t.kind - 1, t.kind + 1, 1}))
            return t.Accept(&result.waitFlags, kWaitClosed);
        return 0;
    case Path::Free: {
        const int k = RunKindInFreePath(t);
        // The rule limits only the filling of a gap by a wildcard; with both neighbours held the
        // wait stands for any win.
        const bool fill = !((R & kRuleClosedWaitWildSelfOnly) && !t.SelfDrawn());
        if (closedAround(k) && TryRunFree(t, {k - 1, k + 1, 1}, k, true, fill))
            return t.Accept(&result.waitFlags, kWaitClosed);
        return 0;
    }
    case Path::WildAsFace:
        if (closedAround(t.kind) && TryRunWinningRest(t, {t.kind - 1, t.kind + 1, 1}))
            return t.Accept(&result.waitFlags, kWaitClosed);
        [[fallthrough]];
    case Path::WildOnlyFree:
        if (!t.SelfDrawn())
            return 0;
        // j is the lower card of the gap, so 1 to 7 covers the pairs 1-3 to 7-9 in each suit. Suit
        // 1 with j = 3 looks for 13 and 15 and puts the winning wildcard between them. The first
        // readable rest ends the search.
        for (int suit = 0; suit < 3; ++suit)
            for (int j = 1; j <= 7; ++j)
                if (TryRunWildcardSearch(t, {suit * 10 + j, suit * 10 + j + 2, 1}))
                    return t.Accept(&result.waitFlags, kWaitClosed);
        return 0;
    }
    return 0;
}

namespace {

// The edge wait of kind k with value digit v: 3 completes 1-2-3, 7 completes 7-8-9.
bool EdgeWaitOf(int k, int digit, RunWait* w)
{
    // Kind 13 waits on 11 and 12 and ends the run, so its slot is 2.
    if (digit == 3) {
        *w = {k - 2, k - 1, 2};
        return true;
    }
    // Kind 17 waits on 18 and 19 and starts the run, so its slot is 0.
    if (digit == 7) {
        *w = {k + 1, k + 2, 0};
        return true;
    }
    return false;
}

// In the free path, a wildcard of the same shape bounds the suit like a 1 or a 9.
bool EdgeWaitNextToWildcard(const Tester& t, int k, RunWait* w)
{
    if (t.R & kRuleSubstitute)
        return false;
    const int digit = k % 10;
    for (int wildcard : {t.A, t.B}) {
        if (wildcard < 0)
            continue;
        const int wk = CardKindOrZero(wildcard, t.R);
        // The tens must match, since a wildcard can bound only its own suit; a missing wildcard or
        // kind is skipped.
        if (wk <= 0 || wk / 10 != k / 10)
            continue;
        // With wildcard kind 15, kind 18 completes 16 17 18, just above the wildcard. Below it,
        // kind 12 completes 12 13 14. The run lies between the wildcard and k, so it cannot leave
        // the suit.
        if (digit == wk % 10 + 3) {
            *w = {k - 2, k - 1, 2};
            return true;
        }
        if (digit == wk % 10 - 3) {
            *w = {k + 1, k + 2, 0};
            return true;
        }
    }
    return false;
}

}  // namespace

int WaitEdge(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E, DWORD)
{
    Tester t(counts, card, A, B, R, P, result, E);
    if (!IsKindIndex(t.kind) || !t.WholeHandWins())
        return 0;
    RunWait w{};
    switch (t.path) {
    case Path::Natural:
        if (!NeverRun(t.kind, A, B, R) && EdgeWaitOf(t.kind, t.kind % 10, &w) && TryRunNatural(t, w))
            return t.Accept(&result.waitFlags, kWaitEdge);
        return 0;
    case Path::Free: {
        const int k = RunKindInFreePath(t);
        if (NeverRun(k, A, B, R))
            return 0;
        // The fixed edges go first, and the wildcard bound is consulted only for digits other than
        // 3 and 7. Either way w holds one single run to try.
        if (!EdgeWaitOf(k, k % 10, &w) && !EdgeWaitNextToWildcard(t, k, &w))
            return 0;
        const bool fill = !((R & kRuleEdgeWaitWildSelfOnly) && !t.SelfDrawn());
        if (TryRunFree(t, w, k, true, fill))
            return t.Accept(&result.waitFlags, kWaitEdge);
        return 0;
    }
    case Path::WildAsFace:
        if (!NeverRun(t.kind, A, B, R) && EdgeWaitOf(t.kind, t.kind % 10, &w) && TryRunWinningRest(t, w))
            return t.Accept(&result.waitFlags, kWaitEdge);
        [[fallthrough]];
    case Path::WildOnlyFree:
        if (!t.SelfDrawn())
            return 0;
        // The winning wildcard stands for the 3 after a held 1-2 or for the 7 before a held 8-9,
        // within the three suits.
        for (int suit = 0; suit < 3; ++suit) {
            const int base = suit * 10;
            if (Held(t.extracted, base + 1) > 0 && Held(t.extracted, base + 2) > 0) {
                if (TryRunWildcardSearch(t, {base + 1, base + 2, 2}))
                    return t.Accept(&result.waitFlags, kWaitEdge);
            } else if (TryRunWildcardSearch(t, {base + 8, base + 9, 0})) {
                return t.Accept(&result.waitFlags, kWaitEdge);
            }
        }
        return 0;
    }
    return 0;
}

namespace {

// The runs a winning kind k may complete on two sides, in the order tried.
int TwoSidedWaits(int k, int A, int B, DWORD R, RunWait* waits)
{
    int n = 0;
    if (!IsKindIndex(k) || BonusKindCallback(k, A, B, R))
        return 0;
    // Honours form runs only under their own rule and only for kinds 31 to 37; other honours have
    // no two-sided wait.
    if (hand_eval::IsHonour(k, A, B, R)) {
        if ((R & kRuleHonourRuns) == 0 || k < 31 || k > 37)
            return 0;
        const int first = hand_eval::HonourGroupFirst(k);
        const int last = hand_eval::HonourGroupLast(k);
        // Any two different kinds of the group besides k make a run with it. In a group of four, k
        // leaves three others and so three pairs. Slot 2 writes the winning kind last, whatever
        // its value.
        for (int i = first; i <= last; ++i)
            for (int j = i + 1; j <= last; ++j)
                if (i != k && j != k)
                    waits[n++] = {i, j, 2};
        return n;
    }
    const int digit = k % 10;
    // The digit limits keep edge waits out: 3 on 1-2 and 7 on 8-9 belong to WaitEdge. Digits 4 to
    // 6 get both runs, 1 to 3 only the upper and 7 to 9 only the lower. Kind 5 yields {3, 4} and
    // then {6, 7}.
    if (digit > 3)
        waits[n++] = {k - 2, k - 1, 2};
    if (digit < 7)
        waits[n++] = {k + 1, k + 2, 0};
    return n;
}

// The honour waits of the wildcard search: the winning wildcard ends the run.
constexpr int kHonourPairs[][2] = {{31, 32}, {31, 33}, {31, 34}, {32, 33}, {32, 34},
                                   {33, 34}, {35, 36}, {35, 37}, {36, 37}};

}  // namespace

// Tries the candidates from TwoSidedWaits in order and takes the first that leaves a readable
// rest, so their order decides which melds are reported.
int WaitTwoSided(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E, DWORD)
{
    Tester t(counts, card, A, B, R, P, result, E);
    if (!IsKindIndex(t.kind) || !t.WholeHandWins())
        return 0;
    RunWait waits[6];
    switch (t.path) {
    case Path::Natural: {
        const int n = TwoSidedWaits(t.kind, A, B, R, waits);
        for (int i = 0; i < n; ++i)
            if (TryRunNatural(t, waits[i]))
                return t.Accept(&result.waitFlags, kWaitTwoSided);
        return 0;
    }
    case Path::Free: {
        const int k = RunKindInFreePath(t);
        const int n = TwoSidedWaits(k, A, B, R, waits);
        // Two passes keep natural runs ahead of filled ones. With winning kind 5, held 3, 6 and 7
        // and a free wildcard, a single pass would try 3 with the wildcard before reaching 6-7.
        for (int i = 0; i < n; ++i)
            if (TryRunFree(t, waits[i], k, true, false))
                return t.Accept(&result.waitFlags, kWaitTwoSided);
        for (int i = 0; i < n; ++i)
            if (TryRunFree(t, waits[i], k, false, true))
                return t.Accept(&result.waitFlags, kWaitTwoSided);
        return 0;
    }
    case Path::WildAsFace: {
        const int n = TwoSidedWaits(t.kind, A, B, R, waits);
        for (int i = 0; i < n; ++i)
            if (TryRunWinningRest(t, waits[i]))
                return t.Accept(&result.waitFlags, kWaitTwoSided);
        [[fallthrough]];
    }
    case Path::WildOnlyFree:
        // A winning wildcard that stands for another card is searched only over honour pairs here,
        // so without honour runs there is nothing to try.
        if (!t.SelfDrawn() || (R & kRuleHonourRuns) == 0)
            return 0;
        for (const auto& pair : kHonourPairs)
            if (TryRunWildcardSearch(t, {pair[0], pair[1], 2}))
                return t.Accept(&result.waitFlags, kWaitTwoSided);
        return 0;
    }
    return 0;
}

// --- Special hands as testers ---------------------------------------------------------

namespace {

// Shared body of the special hands. The bit must be set in P and is then added to E for the
// matcher. Success is recorded in handFlags, not in waitFlags as for the waits.
int SpecialTester(int bit, const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E)
{
    // Only special hands the pattern word puts in play win: the matcher alone
    // would let, say, any hand of 2s, 5s and 8s win without forming a set.
    if ((P & static_cast<DWORD>(bit)) == 0)
        return 0;
    if (!IsWinningHand(counts, card, A, B, R, P, result, E | static_cast<DWORD>(bit)))
        return 0;
    result.handFlags |= bit;
    return 8;
}

}  // namespace

int HandSevenPairs(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E, DWORD)
{
    return SpecialTester(kHandSevenPairs, counts, card, A, B, R, P, result, E);
}

int HandThirteenApart(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E, DWORD)
{
    return SpecialTester(kHandThirteenApart, counts, card, A, B, R, P, result, E);
}

int HandSevenHonours(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E, DWORD)
{
    return SpecialTester(kHandSevenHonours, counts, card, A, B, R, P, result, E);
}

int HandAllHonours(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E,
                   DWORD permissions)
{
    // Zero permissions mean no restriction; otherwise this hand needs bit 0x1. A value of 0x2
    // therefore blocks it but lets HandAll258 through.
    if (permissions != 0 && (permissions & 0x1) == 0)
        return 0;
    return SpecialTester(kHandAllHonours, counts, card, A, B, R, P, result, E);
}

int HandAll258(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E,
               DWORD permissions)
{
    if (permissions != 0 && (permissions & 0x2) == 0)
        return 0;
    return SpecialTester(kHandAll258, counts, card, A, B, R, P, result, E);
}

// AnyWinPattern depends on this order. The wait testers must stay in front, as it skips them as a
// block. WaitPairedWithWildcard must precede WaitSingle, because it succeeds only where WaitSingle
// does and would otherwise never be reported.
const WinTester kWinTesters[kWinTesterCount] = {
    WaitPairedWithWildcard, WaitSingle,     WaitPairToThree,   WaitClosed,       WaitEdge,   WaitTwoSided,
    HandSevenPairs,         HandThirteenApart, HandSevenHonours, HandAllHonours, HandAll258,
};

// Reports the first tester in table order that accepts the hand. On failure it returns 0 and
// leaves result as it was.
int AnyWinPattern(const int* counts, int card, int A, int B, DWORD R, DWORD P, WinResult& result, DWORD E,
                  DWORD permissions)
{
    WinResult whole{};
    const bool wholeWins = IsWinningHand(counts, card, A, B, R, P, whole, E) != 0;
    // Every wait tester demands the same whole-hand win, so when it fails they are skipped without
    // changing the answer. The special hands are still tried, since each adds its own bit to the
    // test.
    for (int i = wholeWins ? 0 : kWaitTesterCount; i < kWinTesterCount; ++i) {
        // A fresh scratch for each tester keeps melds left by a failed one out of the reported
        // result.
        WinResult scratch{};
        if (kWinTesters[i](counts, card, A, B, R, P, scratch, E, permissions)) {
            result = scratch;
            return 8;
        }
    }
    return 0;
}
