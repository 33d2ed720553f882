// The meld layer's evaluation on the default card set: three suits, honours,
// bonus cards. The card callbacks hold their default bodies in this program.
#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <random>
#include <vector>

#include "rules/cards.h"
#include "rules/hand_evaluation.h"
#include "rules/hand_evaluation_internal.h"

namespace {

// The vector is indexed by kind and repeated kinds add up: Counts({1, 1, 3}) holds 2 at entry 1
// and 1 at entry 3.
std::vector<int> Counts(std::initializer_list<int> kinds)
{
    std::vector<int> c(kCountVectorSize, 0);
    for (int k : kinds)
        ++c[k];
    return c;
}

// The other copies of a suit kind lie 9 ids apart: Card(5) is id 4, and ids 13, 22 and 31 are 5s
// as well.
int Card(int kind)
{
    return FirstCardOfKind(kind, 0);
}

// A meld in comparable form. Unused slots are 0, and a negative kind is a wildcard standing in: -9
// is a wildcard of kind 9 used as another card.
struct MeldRow {
    int type;
    int s1, s2, s3, s4;
};

// Reads just the first meldCount entries and keeps their order, so comparing two lists also checks
// the order in which the melds were found.
std::vector<MeldRow> Melds(const WinResult& r)
{
    std::vector<MeldRow> out;
    for (int i = 0; i < r.meldCount; ++i)
        out.push_back({r.melds[i].type, r.melds[i].kinds[0], r.melds[i].kinds[1], r.melds[i].kinds[2],
                       r.melds[i].kinds[3]});
    return out;
}

bool operator==(const MeldRow& a, const MeldRow& b)
{
    return a.type == b.type && a.s1 == b.s1 && a.s2 == b.s2 && a.s3 == b.s3 && a.s4 == b.s4;
}

// gtest uses this to print a failed comparison as kinds instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const MeldRow& m)
{
    return os << "{" << m.type << ": " << m.s1 << "," << m.s2 << "," << m.s3 << "," << m.s4 << "}";
}

constexpr int kRun = kWinMeldRun, kThree = kWinMeldThree, kPair = kWinMeldPair, kFour = kWinMeldFour;

}  // namespace

struct DecomposeCase {
    const char* name;
    std::vector<int> counts;
    int freeA;
    bool wins;
    std::vector<MeldRow> melds;
};

TEST(DecomposeHand, ReadsHandsLowestKindFirstAndListsMeldsInReverse)
{
    // In the plain hand 1-1-1 is read first and so comes last in the list. Hand sizes explain the
    // wildcard cases: three cards with 1 or 4 wildcards make 4 or 7, which threes and one pair
    // cannot fill, while 3 + 5 = 8 splits into 3 + 3 + 2.
    const DecomposeCase cases[] = {
        {"plain hand",
         Counts({1, 1, 1, 2, 3, 4, 5, 6, 7, 11, 11, 11, 21, 21}),
         0,
         true,
         {{kPair, 21, 21, 0, 0}, {kThree, 11, 11, 11, 0}, {kRun, 5, 6, 7, 0}, {kRun, 2, 3, 4, 0}, {kThree, 1, 1, 1, 0}}},
        {"three wildcards: the three with two is tried before the run",
         Counts({1, 2, 3}),
         3,
         true,
         {{kRun, 2, 3, -9, 0}, {kThree, 1, -9, -9, 0}}},
        {"one left-over wildcard cannot be placed", Counts({1, 2, 3}), 1, false, {}},
        {"four left-over wildcards cannot be placed", Counts({1, 2, 3}), 4, false, {}},
        {"five wildcards", Counts({1, 2, 3}), 5, true,
         {{kPair, 3, -9, 0, 0}, {kThree, 2, -9, -9, 0}, {kThree, 1, -9, -9, 0}}},
        {"empty hand", Counts({}), 0, true, {}},
        {"empty hand, two wildcards", Counts({}), 2, true, {{kPair, -9, -9, 0, 0}}},
        {"empty hand, three wildcards", Counts({}), 3, true, {{kThree, -9, -9, -9, 0}}},
        {"a four is taken whole", Counts({4, 4, 4, 4, 6, 6}), 0, true, {{kPair, 6, 6, 0, 0}, {kFour, 4, 4, 4, 4}}},
        {"no run across 8-9-10", Counts({8, 9, 11}), 0, false, {}},
        {"two pairs", Counts({1, 1, 2, 2}), 0, false, {}},
    };
    for (const auto& c : cases) {
        // The search appends to the record, so each case needs a new one.
        WinResult r{};
        const int got = DecomposeHand(c.counts.data(), c.freeA, 0, 9, 0, 0, 0, 0, r, 0);
        EXPECT_EQ(got, c.wins ? 8 : 0) << c.name;
        // What a failed search leaves in the record is not part of this check.
        if (c.wins) {
            EXPECT_EQ(Melds(r), c.melds) << c.name;
        }
    }
}

TEST(DecomposeHand, HonourRunsOnlyUnderTheirRule)
{
    // Under the rule 31-33-34 is a run although its kinds are not consecutive; without it these
    // six single honours form nothing.
    const auto counts = Counts({31, 33, 34, 35, 36, 37});
    WinResult r{};
    EXPECT_EQ(DecomposeHand(counts.data(), 0, 0, 0, 0, 0, 0, 0, r, 0), 0);
    EXPECT_EQ(DecomposeHand(counts.data(), 0, 0, 0, 0, 0, kRuleHonourRuns, 0, r, 0), 8);
    // The same record went through the failed search above, so this exact list also shows that the
    // failure left no meld behind.
    EXPECT_EQ(Melds(r), (std::vector<MeldRow>{{kRun, 35, 36, 37, 0}, {kRun, 31, 33, 34, 0}}));
    const auto withWild = Counts({31, 34});
    ClearWinResult(r);  // the search appends to what the record holds
    EXPECT_EQ(DecomposeHand(withWild.data(), 1, 0, 9, 0, 0, kRuleHonourRuns, 0, r, 0), 8);
    // The wildcard is written in the slot it fills, here the middle one between 31 and 34.
    EXPECT_EQ(Melds(r), (std::vector<MeldRow>{{kRun, 31, -9, 34, 0}}));
}

TEST(DecomposeHand, FailingHandsWithManyFreeWildcardsFinish)
{
    // Every state of these hands fails in the end; the search must still
    // answer (its cost is measured by the benchmark).
    const auto scattered = Counts({1, 4, 7, 12, 15, 18, 23, 26, 29, 31, 33, 35, 37});
    WinResult r{};
    // The nine suit cards lie three values apart, so no two share a run and each would need two
    // wildcards to become a three. One may settle for a pair, but eight wildcards are still far
    // too few.
    EXPECT_EQ(DecomposeHand(scattered.data(), 4, 4, 9, 19, 0, kRuleHonourRuns, 0, r, 0), 0);
    // One more wildcard lets the same hand win.
    const auto pairs = Counts({1, 2, 4, 5, 7, 8});
    // One wildcard completes just one of 1-2, 4-5 and 7-8; three complete them all.
    EXPECT_EQ(DecomposeHand(pairs.data(), 1, 0, 9, 0, 0, 0, 0, r, 0), 0);
    EXPECT_EQ(DecomposeHand(pairs.data(), 3, 0, 9, 0, 0, 0, 0, r, 0), 8);
}

TEST(DecomposeWinShape, BonusCardsAndSpecialHands)
{
    // P is the pattern word that brings special hands into play; the other arguments stay the same
    // for all cases.
    struct Case {
        const char* name;
        std::vector<int> counts;
        DWORD P;
        bool wins;
        std::vector<MeldRow> melds;
    };
    // The bonus card spoils what would otherwise be a plain pair of 1s. Pair hands are listed
    // lowest kind first, unlike the reversed list of the normal search, and six pairs are accepted
    // as well as seven. The other special hands write one meld that holds a type and no kinds.
    const Case cases[] = {
        {"bonus card", Counts({1, 1, 41}), 0, false, {}},
        {"seven pairs",
         Counts({1, 1, 3, 3, 5, 5, 12, 12, 14, 14, 25, 25, 31, 31}),
         kHandSevenPairs,
         true,
         {{kPair, 1, 1, 0, 0}, {kPair, 3, 3, 0, 0}, {kPair, 5, 5, 0, 0}, {kPair, 12, 12, 0, 0},
          {kPair, 14, 14, 0, 0}, {kPair, 25, 25, 0, 0}, {kPair, 31, 31, 0, 0}}},
        {"seven pairs with a four",
         Counts({1, 1, 1, 1, 5, 5, 12, 12, 14, 14, 25, 25, 31, 31}),
         kHandSevenPairs,
         true,
         {{kFour, 1, 1, 1, 1}, {kPair, 5, 5, 0, 0}, {kPair, 12, 12, 0, 0}, {kPair, 14, 14, 0, 0},
          {kPair, 25, 25, 0, 0}, {kPair, 31, 31, 0, 0}}},
        {"six pairs of twelve cards",
         Counts({1, 1, 3, 3, 5, 5, 12, 12, 14, 14, 25, 25}),
         kHandSevenPairs,
         true,
         {{kPair, 1, 1, 0, 0}, {kPair, 3, 3, 0, 0}, {kPair, 5, 5, 0, 0}, {kPair, 12, 12, 0, 0},
          {kPair, 14, 14, 0, 0}, {kPair, 25, 25, 0, 0}}},
        {"seven pairs not enabled",
         Counts({1, 1, 3, 3, 5, 5, 12, 12, 14, 14, 25, 25, 31, 31}),
         0,
         false,
         {}},
        {"thirteen apart",
         Counts({1, 4, 7, 12, 15, 18, 23, 26, 29, 31, 32, 33, 34, 35}),
         kHandThirteenApart,
         true,
         {{kWinMeldThirteenApart, 0, 0, 0, 0}}},
        {"thirteen apart with 3 within two of 1",
         Counts({1, 3, 7, 12, 15, 18, 23, 26, 29, 31, 32, 33, 34, 35}),
         kHandThirteenApart,
         false,
         {}},
        {"all 2-5-8 without sets", Counts({2, 5, 8, 8, 15, 22}), kHandAll258, true, {{kWinMeldAll258, 0, 0, 0, 0}}},
        {"all honours", Counts({31, 31, 32, 32, 32, 37, 37, 37}), kHandAllHonours, true,
         {{kWinMeldAllHonours, 0, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        WinResult r{};
        EXPECT_EQ(DecomposeWinShape(c.counts.data(), 0, 0, -1, -1, 0, 0, c.P, r, 0), c.wins ? 8 : 0) << c.name;
        if (c.wins) {
            EXPECT_EQ(Melds(r), c.melds) << c.name;
        }
    }
}

TEST(DecomposeWinShape, SevenHonoursFillsMissingKindsWithWildcardsUnlessForbidden)
{
    const auto counts = Counts({31, 32, 33, 34, 35, 36});
    WinResult r{};
    EXPECT_EQ(DecomposeWinShape(counts.data(), 0, 0, -1, -1, 0, 0, kHandSevenHonours, r, kHandSevenHonours), 0);
    EXPECT_EQ(DecomposeWinShape(counts.data(), 1, 0, Card(9), -1, 0, 0, kHandSevenHonours, r, kHandSevenHonours), 8);
    // Same hand and same free wildcard as in the call before; the rule bit alone turns the win
    // into a refusal.
    EXPECT_EQ(DecomposeWinShape(counts.data(), 1, 0, Card(9), -1, 0, kRuleSevenHonoursNoWild, kHandSevenHonours, r,
                                kHandSevenHonours),
              0);
}

// The tester is a plain function pointer, so one table can run several wait functions through the
// same call.
struct TesterCase {
    const char* name;
    WinTester tester;
    std::vector<int> counts;  // without the winning card
    int winningKind;
    bool accepts;
    MeldRow waitMeld;  // the last meld written
};

TEST(WinTesters, FindTheWaitTheCardCompleted)
{
    // Rest of every hand: 11-12-13, 14-15-16, 21-21-21, 25-25.
    auto hand = [](std::initializer_list<int> wait) {
        // Eleven cards hold three threes and the pair. A two-card wait makes 13, and the winning
        // card, passed separately, has to complete the last meld.
        std::vector<int> c = Counts({11, 12, 13, 14, 15, 16, 21, 21, 21, 25, 25});
        for (int k : wait)
            ++c[k];
        return c;
    };
    auto pairHand = [](std::initializer_list<int> wait) {
        // Twelve cards hold four threes and no pair, so a single wait card needs its twin as the
        // winning card.
        std::vector<int> c = Counts({11, 12, 13, 14, 15, 16, 21, 21, 21, 27, 28, 29});
        for (int k : wait)
            ++c[k];
        return c;
    };
    // An edge wait can be completed from one side only: 1-2 takes a 3 and 8-9 takes a 7, whereas
    // 2-3 would also take a 1. A closed wait needs a neighbour on both sides, which neither 1 nor
    // 9 has.
    const TesterCase cases[] = {
        {"edge 1-2 waits on 3", WaitEdge, hand({1, 2}), 3, true, {kRun, 1, 2, 3, 0}},
        {"edge 8-9 waits on 7", WaitEdge, hand({8, 9}), 7, true, {kRun, 7, 8, 9, 0}},
        {"2-3 waiting on 4 is no edge", WaitEdge, hand({2, 3}), 4, false, {}},
        {"two-sided 2-3 on 4", WaitTwoSided, hand({2, 3}), 4, true, {kRun, 2, 3, 4, 0}},
        {"two-sided 5-6 on 4", WaitTwoSided, hand({5, 6}), 4, true, {kRun, 4, 5, 6, 0}},
        {"closed 4-6 on 5", WaitClosed, hand({4, 6}), 5, true, {kRun, 4, 5, 6, 0}},
        {"1 is never closed", WaitClosed, hand({2, 3}), 1, false, {}},
        {"9 is never closed", WaitClosed, hand({7, 8}), 9, false, {}},
        {"single wait", WaitSingle, pairHand({5}), 5, true, {kPair, 5, 5, 0, 0}},
        {"pair to three", WaitPairToThree, hand({6, 6}), 6, true, {kThree, 6, 6, 6, 0}},
        {"no win, no wait", WaitSingle, pairHand({5}), 6, false, {}},
    };
    for (const auto& c : cases) {
        WinResult r{};
        const int got = c.tester(c.counts.data(), Card(c.winningKind), -1, -1, 0, 0, r, 0, 0);
        EXPECT_EQ(got, c.accepts ? 8 : 0) << c.name;
        // The count is checked first because back() on an empty list is undefined.
        if (c.accepts && r.meldCount > 0) {
            // The wait meld is appended after the melds of the rest, so it is the last one in the
            // list.
            EXPECT_EQ(Melds(r).back(), c.waitMeld) << c.name;
            EXPECT_NE(r.waitFlags, 0) << c.name;
        }
    }
}

TEST(WinTesters, WildcardFillsTheMissingWaitCard)
{
    // Wildcards are kind 9 (card A); the hand holds one, the closed wait lacks its 6.
    const DWORD R = kRuleWildcards;
    const int A = Card(9);
    // The winning 5 joins the 4, and the held 9 takes the place of the 6, which gives 4-5 and -9.
    auto c = Counts({4, 9, 11, 12, 13, 14, 15, 16, 21, 21, 21, 25, 25});
    WinResult r{};
    EXPECT_EQ(WaitClosed(c.data(), Card(5), A, -1, R, 0, r, 0, 0), 8);
    EXPECT_EQ(Melds(r).back(), (MeldRow{kRun, 4, 5, -9, 0}));
    // The same fill is forbidden on a discard win under the closed-wait rule.
    EXPECT_EQ(WaitClosed(c.data(), Card(5), A, -1, R | kRuleClosedWaitWildSelfOnly, 0, r, kWinOnDiscard, 0), 0);
    // Rule and hand are unchanged; only the self-drawn flag makes the fill allowed again.
    EXPECT_EQ(WaitClosed(c.data(), Card(5), A, -1, R | kRuleClosedWaitWildSelfOnly, 0, r, kWinSelfDrawn, 0), 8);
}

TEST(WinTesters, WinningWildcardSearchesOnlyWhenSelfDrawn)
{
    const DWORD R = kRuleWildcards;
    const int A = Card(9);
    // No wildcard is held here. The winning card is the wildcard itself and has to stand for the 5
    // between 4 and 6.
    const auto c = Counts({4, 6, 11, 12, 13, 14, 15, 16, 21, 21, 21, 25, 25});
    WinResult r{};
    EXPECT_EQ(WaitClosed(c.data(), A, A, -1, R, 0, r, kWinOnDiscard, 0), 0);
    EXPECT_EQ(WaitClosed(c.data(), A, A, -1, R, 0, r, kWinSelfDrawn, 0), 8);
    EXPECT_EQ(Melds(r).back(), (MeldRow{kRun, 4, -9, 6, 0}));
}

TEST(IsWinningHand, RuleWordsForbidWinsBySituation)
{
    // The five cards are already a run and a pair, and the winning card is passed as -1, so
    // nothing is added and only the rule and situation words decide.
    const auto c = Counts({1, 2, 3, 5, 5});
    WinResult r{};
    EXPECT_EQ(IsWinningHand(c.data(), -1, -1, -1, 0, 0, r, kWinOnDiscard), 8);
    EXPECT_EQ(IsWinningHand(c.data(), -1, -1, -1, kRuleNoWinOnDiscard, 0, r, kWinOnDiscard), 0);
    EXPECT_EQ(IsWinningHand(c.data(), -1, -1, -1, kRuleNoWinOnRobbed, 0, r, kWinRobbedFour), 0);
    // The robbing rule blocks that one situation; a discard still wins under it.
    EXPECT_EQ(IsWinningHand(c.data(), -1, -1, -1, kRuleNoWinOnRobbed, 0, r, kWinOnDiscard), 8);
}

TEST(IsWinningHand, WildcardsStandInOrCountAsTheirFace)
{
    const int A = Card(9);
    const auto c = Counts({1, 2, 9, 5, 5});  // the 9 completes 1-2 as a wildcard
    WinResult r{};
    // With the wildcard rule off the 9 is an ordinary 9 and 1-2-9 is no run, even though the
    // counts are the same in the next call.
    EXPECT_EQ(IsWinningHand(c.data(), -1, -1, -1, 0, 0, r, 0), 0);
    EXPECT_EQ(IsWinningHand(c.data(), -1, A, -1, kRuleWildcards, 0, r, 0), 8);
    // A winning wildcard on a restricted (discard) win may only count as its face.
    const auto d = Counts({1, 2, 5, 5});
    EXPECT_EQ(IsWinningHand(d.data(), A, A, -1, kRuleWildcards, 0, r, kWinOnDiscard), 0);
    EXPECT_EQ(IsWinningHand(d.data(), A, A, -1, kRuleWildcards, 0, r, kWinSelfDrawn), 8);
    const auto face = Counts({7, 8, 5, 5});
    EXPECT_EQ(IsWinningHand(face.data(), A, A, -1, kRuleWildcards | kRuleWildcardAsFace, 0, r, kWinOnDiscard), 8);
}

TEST(ExtractWildcards, SubstituteCardsJoinWildcardsReadAsTheirFace)
{
    // Wildcard A is kind 5; with both the face and the substitute rule the two
    // held 5s stay and the substitute card (37) joins them.
    auto c = Counts({5, 5, 37});
    int kind = 0;
    int freeB = 0;
    const DWORD R = kRuleWildcards | kRuleSubstitute | kRuleWildcardAsFace;
    // The result is the number of free A wildcards. It is 0 because the 5s stay in the counts as
    // ordinary cards, and the 37 moves to entry 5 to make three.
    EXPECT_EQ(ExtractWildcards(c.data(), -1, Card(5), -1, &kind, R, true, &freeB), 0);
    EXPECT_EQ(c[5], 3);
    EXPECT_EQ(c[37], 0);
    // Without a wildcard card the substitute cards stay where they are.
    auto d = Counts({37});
    ExtractWildcards(d.data(), -1, -1, -1, &kind, kRuleWildcards | kRuleSubstitute, false, &freeB);
    EXPECT_EQ(d[37], 1);
    EXPECT_EQ(d[0], 0);
}

TEST(ExtractWildcards, MovesWildcardsIntoTheirPilesAndAddsTheCard)
{
    auto c = Counts({9, 9, 19, 3});
    int kind = 0;
    int freeB = 0;
    // Each wildcard card has its own pile: the return value is the one for A (two 9s), freeB the
    // one for B (one 19). The winning 4 is added to the counts and its kind is handed back.
    EXPECT_EQ(ExtractWildcards(c.data(), Card(4), Card(9), Card(19), &kind, kRuleWildcards, false, &freeB), 2);
    EXPECT_EQ(freeB, 1);
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(c[9] + c[19], 0);
    EXPECT_EQ(c[4], 1);
    int freeA = 2;
    freeB = 1;
    // Two are asked for: the one in B goes first, then one from A, which leaves 1 and 0.
    EXPECT_EQ(TakeWildcards(2, &freeA, &freeB), 2);  // the smaller pile first
    EXPECT_EQ(freeA, 1);
    EXPECT_EQ(freeB, 0);
}

TEST(ClaimTests, ChiPengAndFours)
{
    struct ChiCase {
        std::vector<int> held;
        int offered;
        DWORD R;
        int expected;
    };
    // A chi answers 4. The hand 8-9 does not wrap round to take a 1, and 32-34 with 31 needs the
    // honour-run rule. In the last row the substitute rule is on while both wildcard cards are
    // unset, and a hand that otherwise gives 4 gives 0.
    const ChiCase chi[] = {
        {Counts({3, 4}), 5, 0, 4},    {Counts({4, 6}), 5, 0, 4},         {Counts({6, 7}), 5, 0, 4},
        {Counts({8}), 9, 0, 0},       {Counts({3, 4}), 5, kRuleNoChi, 0}, {Counts({8, 9}), 1, 0, 0},
        {Counts({32, 34}), 31, 0, 0}, {Counts({32, 34}), 31, kRuleHonourRuns, 4},
        {Counts({3, 4}), 5, kRuleSubstitute, 0},
    };
    for (const auto& c : chi)
        EXPECT_EQ(CanChiCounts(c.held.data(), Card(c.offered), -1, -1, c.R), c.expected) << c.offered;

    const auto c = Counts({5, 5, 5, 7, 7, 7, 7});
    // Peng needs two held copies and a kong three, so three 5s allow both. The two functions
    // answer with different codes, 1 and 2.
    EXPECT_EQ(CanPengCounts(c.data(), Card(5), -1, -1, 0), 1);
    EXPECT_EQ(CanKongCounts(c.data(), Card(5), -1, -1, 0), 2);
    EXPECT_EQ(CanPengCounts(c.data(), Card(6), -1, -1, 0), 0);
    int kind = 0;
    // Only the 7s are held four times; the three 5s are passed over.
    EXPECT_EQ(FindConcealedFour(c.data(), -1, -1, 0, &kind), 2);
    EXPECT_EQ(kind, 7);
    // A wildcard is not offered for peng unless it counts as its face.
    EXPECT_EQ(CanPengCounts(c.data(), Card(5), Card(5), -1, kRuleWildcards), 0);
    EXPECT_EQ(CanPengCounts(c.data(), Card(5), Card(5), -1, kRuleWildcards | kRuleWildcardAsFace), 1);
}

TEST(ClaimTests, ListFormsReturnTheCards)
{
    const int list[4] = {Card(5), -1, Card(5) + 9, Card(7)};  // two 5s (ids 4 and 13)
    int out[4];
    EXPECT_EQ(PengCardsFromList(list, 4, Card(5) + 18, out, -1, -1, 0), 1);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 13);
    // Two cards were found, and the slot after them is set to -1 so that a caller can see where
    // the list ends.
    EXPECT_EQ(out[2], -1);
    const int chiList[3] = {Card(3), Card(4), Card(7)};
    // The array has as many entries as the hand list. Just one pair, 3-4, fits the 5, so the third
    // entry is the end mark.
    int pairs[3];
    EXPECT_EQ(ChiPairsFromList(chiList, 3, Card(5), pairs, -1, -1, 0), 4);
    EXPECT_EQ(pairs[0], Card(3));
    EXPECT_EQ(pairs[1], Card(4));
    EXPECT_EQ(pairs[2], -1);  // 4-7 and 3-7 make no run with 5; the output never overflows
    // All four copies of kind 8, as ids 7, 16, 25 and 34.
    const int four[4] = {Card(8), Card(8) + 9, Card(8) + 18, Card(8) + 27};
    EXPECT_EQ(ConcealedFourFromList(four, 4, out, -1, -1, 0), 2);
    EXPECT_EQ(out[3], Card(8) + 27);
}

TEST(SmallFunctions, TailIndexCountsStacksBackAndPassesTheIndicator)
{
    // The function keeps its place in step and skipped, which belong to the caller; each call
    // moves step on, so repeated calls walk along the wall.
    int step = 0;
    int skipped = 0;
    std::vector<int> got;
    for (int i = 0; i < 4; ++i)
        got.push_back(NextTailWallIndex(14, -1, 108, &step, &skipped));
    // From 14 the walk goes back one stack of two at a time, lower index first: 12 and 13, then 10
    // and 11.
    EXPECT_EQ(got, (std::vector<int>{12, 13, 10, 11}));
    step = 0;
    // One stack back from 1 is -1, and adding the wall length 108 gives 107.
    EXPECT_EQ(NextTailWallIndex(1, -1, 108, &step, &skipped), 107);  // wraps by the wall length
    // At this step the plain walk would land on 13, which is the indicator. The call counts one
    // skip and uses up two steps, so step goes from 1 to 3.
    step = 1;
    EXPECT_EQ(NextTailWallIndex(14, 13, 108, &step, &skipped), 14);
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(step, 3);
    // A wall of length 0 has no index to give, so the answer is -1.
    EXPECT_EQ(NextTailWallIndex(14, 13, 0, &step, &skipped), -1);
}

TEST(SmallFunctions, MergeAndMeldCounters)
{
    WinResult a{};
    WinResult b{};
    a.handFlags = 0x1;
    b.handFlags = 0x10;
    b.flagsD = 4;
    a.countersA[3] = 2;
    b.countersA[3] = 5;
    b.countersB[31] = 1;
    b.meldCount = 3;  // melds are not merged
    MergeWinResult(a, b);
    EXPECT_EQ(a.handFlags, 0x11);
    EXPECT_EQ(a.flagsD, 4);
    // Counters are added, 2 + 5 = 7, and entries that only the second record has are carried over.
    EXPECT_EQ(a.countersA[3], 7);
    EXPECT_EQ(a.countersB[31], 1);
    EXPECT_EQ(a.meldCount, 0);

    WinResult r{};
    AppendMeldKinds(r, kFour, 5, 5, 5, 5);
    AppendMeldKinds(r, kRun, 1, -9, 3, 0);
    AppendMeldKinds(r, kRun, 1, -9, 4, 0);
    EXPECT_EQ(CountFourMelds(r), 1);
    // One wildcard slot in each of the two runs; the four has none.
    EXPECT_EQ(CountWildcardSlots(r), 2);
    EXPECT_EQ(IsMeldValidAsNatural(r.melds[1], -1, -1, 0), 0);  // 1-9-3 is no run
    // The wildcards are read as their real kind here, and neither 1-9-3 nor 1-9-4 is a run.
    EXPECT_EQ(CountNaturalValidWildcardMelds(r, -1, -1, 0), 0);
    WinResult ok{};
    AppendMeldKinds(ok, kRun, 7, -8, 9, 0);
    AppendMeldKinds(ok, kPair, 4, -4, 0, 0);
    EXPECT_EQ(CountNaturalValidWildcardMelds(ok, -1, -1, 0), 2);
    EXPECT_EQ(IsPairKind258(25), 1);
    // 35 also ends in 5, but it is an honour and has no suit value.
    EXPECT_EQ(IsPairKind258(35), 0);
    // A negative pile makes the total 0, not 2 - 1 = 1.
    EXPECT_EQ(WildcardTotal(2, -1), 0);
}

TEST(DecomposeHand, RememberingFailuresChangesNoAnswer)
{
    // Random hands of 2..14 cards with up to 8 free wildcards of two kinds,
    // with and without honour runs: the bounded search must give the same
    // verdict and the same meld list as the plain one.
    std::mt19937 random(20240611);
    int wins = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<int> counts(kCountVectorSize, 0);
        // The raw engine output is reduced with a remainder instead of a library distribution. The
        // standard fixes the engine's sequence, so a failing round number names the same hand on
        // every platform.
        const int cards = 2 + static_cast<int>(random() % 13);
        for (int i = 0; i < cards; ++i) {
            // Kinds 10, 20 and 30 do not exist in this set, and bonus kinds are left out.
            static const int kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                        21, 22, 23, 31, 32, 33, 34, 35, 36, 37};
            const int kind = kinds[random() % std::size(kinds)];
            // A fifth copy is dropped, so a hand may end up with fewer cards than were drawn.
            if (counts[kind] < 4)
                ++counts[kind];
        }
        const int freeA = static_cast<int>(random() % 5);
        const int freeB = static_cast<int>(random() % 4);
        const DWORD R = (round % 2) ? kRuleHonourRuns : 0;
        WinResult bounded{};
        WinResult plain{};
        // The two calls differ in the last argument alone, which switches the remembering of
        // failed states on or off, and each fills its own record.
        const int a = hand_eval::DecomposeHandSearch(counts.data(), freeA, freeB, 9, 19, R, bounded, 0, true);
        const int b = hand_eval::DecomposeHandSearch(counts.data(), freeA, freeB, 9, 19, R, plain, 0, false);
        // ASSERT stops at the first difference; the later rounds would add only noise.
        ASSERT_EQ(a, b) << "round " << round;
        ASSERT_EQ(Melds(bounded), Melds(plain)) << "round " << round;
        wins += a ? 1 : 0;
    }
    EXPECT_GT(wins, 100);  // the sample holds both verdicts
    EXPECT_LT(wins, 2900);
}

TEST(WinTesters, SpecialHandsWinOnlyWhenThePatternWordEnablesThem)
{
    // With the winning 18 the values are 2, 5, 8 in one suit and 2, 5, 8 in the next: no run, no
    // pair, so nothing but the special pattern can win.
    const auto c = Counts({2, 5, 8, 12, 15});
    struct Case {
        WinTester tester;
        int bit;
        DWORD permissions;
        bool accepts;
    };
    // The first column is the function, the second the pattern word, the third the permission
    // word. HandAllHonours is in play in the last row but the hand holds no honours.
    const Case cases[] = {
        {HandAll258, kHandAll258, 0, true},
        {HandAll258, kHandAll258, 0x2, true},
        {HandAll258, kHandAll258, 0x10000000, false},  // shown melds not all 2-5-8
        {HandAll258, 0, 0, false},                     // not in play
        {HandAllHonours, kHandAllHonours, 0, false},
    };
    for (const auto& k : cases) {
        WinResult r{};
        EXPECT_EQ(k.tester(c.data(), Card(18), -1, -1, 0, static_cast<DWORD>(k.bit), r, 0, k.permissions),
                  k.accepts ? 8 : 0);
        if (k.accepts) {
            // The mask picks out the one bit that matters, so other hand flags may be set as well.
            // Both accepted rows are the 2-5-8 pattern.
            EXPECT_EQ(r.handFlags & kHandAll258, kHandAll258);
        }
    }
    WinResult r{};
    // The same hand with an empty pattern word has neither sets nor an enabled special hand.
    EXPECT_EQ(AnyWinPattern(c.data(), Card(18), -1, -1, 0, 0, r, 0, 0), 0);
}

namespace {

// Counts of 11-12-13, 14-15-16, 21-21-21, 25-25-25 plus the given wait cards.
std::vector<int> HandAroundFourMelds(std::initializer_list<int> wait)
{
    // The twelve cards are four complete threes without a pair, so each case must bring its own
    // pair or a wait that ends in one.
    std::vector<int> c = Counts({11, 12, 13, 14, 15, 16, 21, 21, 21, 25, 25, 25});
    for (int k : wait)
        ++c[k];
    return c;
}

}  // namespace

TEST(WinTesters, EveryWaitWithWildcardsInPlay)
{
    // Wildcard card A is a 9 of the first suit unless the case names another
    // kind. Rest of every hand: 11-12-13, 14-15-16, 21-21-21, 25-25-25; each
    // case adds its wait cards and wildcards (counts without the winning card).
    auto hand = HandAroundFourMelds;
    // The wildcard kind comes last and has a default, so most rows can leave it out.
    struct Case {
        const char* name;
        WinTester tester;
        std::vector<int> counts;
        int winningKind;
        DWORD extraRule;
        DWORD E;
        bool accepts;
        MeldRow waitMeld;
        int wildKind = 9;
    };
    const DWORD self = kWinSelfDrawn;
    const DWORD discard = kWinOnDiscard;
    // The added 22-22 is the pair of the hand. Where a wildcard is left over it goes there too:
    // with 5, 9, 22, 22 and a winning 5 the fives pair naturally and the 9 makes a three of the
    // 22s.
    const Case cases[] = {
        {"single: a wildcard partners the winning card", WaitSingle, hand({9}), 5, 0, discard, true,
         {kPair, 5, -9, 0, 0}},
        {"single: the partner rule forbids it off a self-draw", WaitSingle, hand({9}), 5,
         kRuleSingleWaitWildSelfOnly, discard, false, {}},
        {"single: the partner rule allows it self-drawn", WaitSingle, hand({9}), 5, kRuleSingleWaitWildSelfOnly,
         self, true, {kPair, 5, -9, 0, 0}},
        {"single: no wildcard partner on a robbed four under its rule", WaitSingle, hand({9}), 5,
         kRuleSingleWaitNoWildOnRob, kWinRobbedFour, false, {}},
        {"single: a held card is read naturally", WaitSingle, hand({5, 9, 22, 22}), 5, 0, self, true,
         {kPair, 5, 5, 0, 0}},
        {"paired with a wildcard", WaitPairedWithWildcard, hand({9}), 5, 0, self, true, {kPair, 5, -9, 0, 0}},
        {"paired with a wildcard: never on a discard", WaitPairedWithWildcard, hand({9}), 5, 0, discard, false, {}},
        {"pair to three: one card and a wildcard", WaitPairToThree, hand({6, 9, 22, 22}), 6, 0, discard, true,
         {kThree, 6, 6, -9, 0}},
        {"pair to three: two wildcards", WaitPairToThree, hand({9, 9, 22, 22}), 6, 0, discard, true,
         {kThree, 6, -9, -9, 0}},
        {"pair to three: two wildcards only self-drawn under its rule", WaitPairToThree, hand({9, 9, 22, 22}), 6,
         kRulePairToThreeWildSelfOnly, discard, false, {}},
        {"closed: the missing lower neighbour", WaitClosed, hand({6, 9, 22, 22}), 5, 0, discard, true,
         {kRun, -9, 5, 6, 0}},
        {"closed: both neighbours missing", WaitClosed, hand({9, 9, 22, 22}), 5, 0, self, false, {}},
        {"edge: 1 held, the 2 is a wildcard", WaitEdge, hand({1, 9, 22, 22}), 3, 0, discard, true,
         {kRun, 1, -9, 3, 0}},
        {"edge: 8 held, the 9 is a wildcard", WaitEdge, hand({8, 19, 22, 22}), 7, 0, discard, true,
         {kRun, 7, 8, -19, 0}, 19},
        {"edge: the fill is forbidden off a self-draw", WaitEdge, hand({1, 9, 22, 22}), 3,
         kRuleEdgeWaitWildSelfOnly, discard, false, {}},
        {"edge: three above the wildcard's value bounds the suit", WaitEdge, hand({6, 7, 5, 22, 22}), 8, 0, discard,
         true, {kRun, 6, 7, 8, 0}, 5},
        {"two-sided: natural pair read before any fill", WaitTwoSided, hand({5, 6, 9, 22}), 4, 0, discard, true,
         {kRun, 4, 5, 6, 0}},
        {"two-sided: the lower pair with its middle filled", WaitTwoSided, hand({2, 9, 22, 22}), 4, 0, discard, true,
         {kRun, 2, -9, 4, 0}},
        {"two-sided: honours under the honour-run rule", WaitTwoSided, hand({32, 9, 22, 22}), 31, kRuleHonourRuns,
         discard, true, {kRun, 32, -9, 31, 0}},
    };
    // The wildcard rule is on for each case; a row adds just the rule it is about.
    for (const auto& c : cases) {
        const DWORD R = kRuleWildcards | c.extraRule;
        WinResult r{};
        const int got = c.tester(c.counts.data(), Card(c.winningKind), Card(c.wildKind), -1, R, 0, r, c.E, 0);
        EXPECT_EQ(got, c.accepts ? 8 : 0) << c.name;
        // A wrong refusal has been reported already, so the meld list is looked at only after a
        // real win.
        if (c.accepts && got) {
            // Ends the test before back() would be called on an empty list.
            ASSERT_GT(r.meldCount, 0) << c.name;
            EXPECT_EQ(Melds(r).back(), c.waitMeld) << c.name;
        }
    }
}

TEST(WinTesters, WinningWildcardStandsForTheWaitOrItsFace)
{
    // Same rest as above; the winning card is itself a wildcard. Without the
    // face rule it may stand for any wait card, but only self-drawn; with it
    // the card first counts as its own face.
    auto hand = HandAroundFourMelds;
    // Unlike in the table above there is no winning kind, because the winning card is a copy of
    // the wildcard itself.
    struct Case {
        const char* name;
        WinTester tester;
        std::vector<int> counts;
        int wildKind;  // wildcard A, also the winning card's kind
        DWORD extraRule;
        DWORD E;
        bool accepts;
        MeldRow waitMeld;
    };
    const DWORD self = kWinSelfDrawn;
    const Case cases[] = {
        {"single: stands beside the lowest held card", WaitSingle, hand({5}), 9, 0, self, true, {kPair, 5, -9, 0, 0}},
        {"single: not on a discard", WaitSingle, hand({5}), 9, 0, kWinOnDiscard, false, {}},
        {"pair to three", WaitPairToThree, hand({6, 6, 22, 22}), 9, 0, self, true, {kThree, 6, 6, -9, 0}},
        {"closed", WaitClosed, hand({4, 6, 22, 22}), 9, 0, self, true, {kRun, 4, -9, 6, 0}},
        {"edge below", WaitEdge, hand({1, 2, 22, 22}), 9, 0, self, true, {kRun, 1, 2, -9, 0}},
        {"edge above", WaitEdge, hand({8, 9, 22, 22}), 5, 0, self, true, {kRun, -5, 8, 9, 0}},
        {"two-sided only for honours", WaitTwoSided, hand({2, 3, 22, 22}), 9, 0, self, false, {}},
        {"two-sided honours", WaitTwoSided, hand({31, 32, 22, 22}), 9, kRuleHonourRuns, self, true,
         {kRun, 31, 32, -9, 0}},
        {"face: single on a discard", WaitSingle, hand({9}), 9, kRuleWildcardAsFace, kWinOnDiscard, true,
         {kPair, 9, 9, 0, 0}},
        {"face: edge on its own value 7", WaitEdge, hand({8, 9, 22, 22}), 7, kRuleWildcardAsFace, kWinOnDiscard,
         true, {kRun, 7, 8, 9, 0}},
    };
    for (const auto& c : cases) {
        const DWORD R = kRuleWildcards | c.extraRule;
        const int A = Card(c.wildKind);
        WinResult r{};
        // Passing a different id of the same kind makes sure the wildcard is recognised by kind
        // and not by card id.
        const int got = c.tester(c.counts.data(), A + 9, A, -1, R, 0, r, c.E, 0);  // another copy of A's kind
        EXPECT_EQ(got, c.accepts ? 8 : 0) << c.name;
        if (c.accepts && got) {
            ASSERT_GT(r.meldCount, 0) << c.name;
            EXPECT_EQ(Melds(r).back(), c.waitMeld) << c.name;
        }
    }
}

TEST(DecomposeWinShape, SpecialHandsWithFreeWildcards)
{
    // Counts as the free reading leaves them: the wildcards (kind 9) already
    // taken out into free A.
    struct Case {
        const char* name;
        std::vector<int> counts;
        int freeA;
        DWORD R;
        DWORD P;
        bool wins;
        std::vector<MeldRow> melds;
    };
    const DWORD wild = kRuleWildcards;
    // In the pair hands 3 and 14 are held an odd number of times, so two wildcards are needed: one
    // pairs the 3, the other turns three 14s into a four. In the honour hands 37 is missing. Under
    // the substitute rule a card counted at the wildcard's kind 9 can be the substitute, whose own
    // kind is 37, and so fills the gap.
    const Case cases[] = {
        {"seven pairs: a wildcard pairs the single, another makes a four",
         Counts({1, 1, 3, 5, 5, 12, 12, 14, 14, 14, 25, 25}),
         2,
         wild,
         kHandSevenPairs,
         true,
         {{kPair, 1, 1, 0, 0}, {kPair, 3, -9, 0, 0}, {kPair, 5, 5, 0, 0}, {kPair, 12, 12, 0, 0},
          {kFour, 14, 14, 14, -9}, {kPair, 25, 25, 0, 0}}},
        {"seven pairs: fewer wildcards than odd kinds",
         Counts({1, 1, 3, 5, 5, 12, 12, 14, 14, 14, 25, 25}),
         1,
         wild,
         kHandSevenPairs,
         false,
         {}},
        {"seven honours: the substitute card read at its own kind",
         Counts({31, 32, 33, 34, 35, 36, 9}),
         0,
         wild | kRuleSubstitute,
         kHandSevenHonours,
         true,
         {{kWinMeldSevenHonours, 0, 0, 0, 0}}},
        {"seven honours: a 9 is no honour without the substitute rule",
         Counts({31, 32, 33, 34, 35, 36, 9}),
         0,
         wild,
         kHandSevenHonours,
         false,
         {}},
        {"all honours: free wildcards join any honour hand",
         Counts({31, 31, 31, 35, 35}),
         1,
         wild,
         kHandAllHonours,
         true,
         {{kWinMeldAllHonours, 0, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        WinResult r{};
        // Card A is passed along with the count of free wildcards because its kind is written into
        // the melds, as in 3 and -9.
        EXPECT_EQ(DecomposeWinShape(c.counts.data(), c.freeA, 0, Card(9), -1, 0, c.R, c.P, r, 0), c.wins ? 8 : 0)
            << c.name;
        if (c.wins) {
            EXPECT_EQ(Melds(r), c.melds) << c.name;
        }
    }
}
