/*
 * Checks the chi rules of the zi pai deck, first on hand-picked hands and then against a second,
 * exhaustive solver on random ones. Hands are written as card ids and turned into count vectors
 * indexed by kind, from which the offered card is left out. The solver lists each three-kind chi
 * that contains a kind, takes it from a copy of the counts and recurses until no copy of that kind
 * remains. Kinds depend on the installed card callbacks, so the fixture must have put the zi pai
 * set in place before a hand is counted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "rules/cards.h"
#include "rules/chi_functions.h"

namespace {

// Card ids: small value v is id v-1, big value v is id v+39.
constexpr int Small(int v) { return v - 1; }
constexpr int Big(int v) { return v + 39; }

// The same id means another kind in another set: id 13 is kind 4 here but kind 5 in the default
// set.
class Chi : public testing::Test {
protected:
    void SetUp() override
    {
        saved_ = InstalledCardCallbacks();
        InstallCardCallbacks(ZiPaiCardCallbacks());
    }
    void TearDown() override { InstallCardCallbacks(saved_); }
    CardCallbacks saved_{};
};

// A count vector of only the 21 entries the client's chi panel passes.
std::array<int, 21> Counts(const std::vector<int>& cards)
{
    // Kinds run from 1 to 20 and entry 0 stays zero. Holes are skipped, but an id of 80 or more
    // would give a negative index, so hands must list real cards.
    std::array<int, 21> c{};
    for (int id : cards)
        if (id >= 0)
            ++c[static_cast<std::size_t>(CardKindIndex(id, 0))];
    return c;
}

struct FormCase {
    const char* name;
    int offered;
    std::vector<int> hand;
    int expected;
};

TEST_F(Chi, CanFormChiAndCanChiWithCounts)
{
    const FormCase cases[] = {
        {"2-7-10 small", Small(2), {Small(7), Small(10)}, 1},
        {"2-7-10 mixed shapes", Small(2), {Big(7), Small(10)}, 0},
        {"2-7-10 big from 10", Big(10), {Big(2), Big(7)}, 1},
        {"one big five only", Small(5), {Big(5)}, 0},
        {"two big fives", Small(5), {Big(5), Big(5)}, 1},
        {"small and big five", Small(5), {Small(5), Big(5)}, 1},
        {"two small fives", Small(5), {Small(5), Small(5)}, 0},
        {"run 1-2-3", Small(1), {Small(2), Small(3)}, 1},
        {"no wrap 10-1-2", Small(1), {Small(10), Small(2)}, 0},
        {"no wrap big", Small(1), {Big(10), Big(2)}, 0},
        {"run 8-9-10 big", Big(10), {Big(8), Big(9)}, 1},
        {"no crossing shapes", Big(10), {Big(9), Small(1)}, 0},
        {"run around 9", Small(9), {Small(8), Small(10)}, 1},
        {"holes in the list", Small(4), {-1, Small(3), -1, Small(5)}, 1},
        {"not a card", 80, {Small(2), Small(3)}, 0},
        {"negative id", -1, {Small(2), Small(3)}, 0},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CanFormChi(c.offered, c.hand.data(), static_cast<int>(c.hand.size())) != 0, c.expected != 0);
        // Both forms must agree on each case. The counts hold the hand without the offered card,
        // and the call has to leave them as they were.
        std::array<int, 21> counts = Counts(c.hand);
        const std::array<int, 21> before = counts;
        EXPECT_EQ(CanChiWithCounts(c.offered, counts.data()) != 0, c.expected != 0);
        EXPECT_EQ(counts, before);
    }
}

TEST_F(Chi, CanChiAllOfKindOnATwentyOneEntryVector)
{
    std::array<int, 21> none = Counts({Small(1), Small(3)});
    EXPECT_EQ(CanChiAllOfKind(Small(2), none.data()), 1);  // kind held 0 times

    // Here the vector already contains the 2 itself, so 1-2-3 uses up everything and leaves all
    // entries at zero.
    std::array<int, 21> run = Counts({Small(1), Small(2), Small(3)});
    EXPECT_EQ(CanChiAllOfKind(Small(2), run.data()), 1);
    EXPECT_EQ(run, (std::array<int, 21>{}));  // the run stays removed

    // The first 2 takes 1-2-3 and the second finds no partners, so the removal already made has to
    // be undone.
    std::array<int, 21> stuck = Counts({Small(2), Small(2), Small(1), Small(3)});
    const std::array<int, 21> before = stuck;
    EXPECT_EQ(CanChiAllOfKind(Small(2), stuck.data()), 0);
    EXPECT_EQ(stuck, before);  // restored on failure

    std::array<int, 21> bigTen = Counts({Big(10), Big(8), Big(9), Big(2), Big(7)});
    bigTen[20] += 1;  // two big tens: 8-9-10 and 2-7-10
    EXPECT_EQ(CanChiAllOfKind(Big(10), bigTen.data()), 1);

    std::array<int, 21> negative{};
    negative[5] = -1;
    EXPECT_EQ(CanChiAllOfKind(Small(5), negative.data()), 0);
}

TEST_F(Chi, CanChiWithCardNeedsTheOtherCopiesLaidDown)
{
    // The offered 3 can take 1-2 and the held 3 then takes 4-5. Without 4 and 5, in the next hand,
    // one of the two 3s is left over.
    const std::array<int, 21> enough = Counts({Small(3), Small(1), Small(2), Small(4), Small(5)});
    EXPECT_EQ(CanChiWithCard(Small(3), enough.data()), 1);
    const std::array<int, 21> short_ = Counts({Small(3), Small(1), Small(2)});
    EXPECT_EQ(CanChiWithCard(Small(3), short_.data()), 0);
    const std::array<int, 21> mixed = Counts({Small(6), Big(6), Big(6), Big(6)});
    // small 6 + two big 6, then small 6 + big 6 is one card short; two small + one big works
    EXPECT_EQ(CanChiWithCard(Small(6), mixed.data()), 1);
    // The offered card must itself go into a chi, so an empty hand fails here, whereas
    // CanChiAllOfKind accepts a kind held 0 times.
    const std::array<int, 21> nothing{};
    EXPECT_EQ(CanChiWithCard(Small(3), nothing.data()), 0);
}

// An independent reading of what a chi is: three cards of one shape with the
// values 2, 7 and 10, three of one value in both shapes, or three consecutive
// values of one shape. Built by trying every three-kind multiset.
bool IsChi(int a, int b, int c)
{
    int k[3] = {a, b, c};
    std::sort(k, k + 3);
    // Subtracting one first keeps the tens in their own shape: kind 10 gives shape 0 and value 10,
    // not shape 1 and value 0.
    auto shape = [](int kind) { return (kind - 1) / 10; };
    auto value = [](int kind) { return (kind - 1) % 10 + 1; };
    const bool oneShape = shape(k[0]) == shape(k[2]);
    if (oneShape && value(k[0]) == 2 && value(k[1]) == 7 && value(k[2]) == 10)
        return true;
    if (oneShape && k[1] == k[0] + 1 && k[2] == k[1] + 1)
        return true;
    const bool oneValue = value(k[0]) == value(k[1]) && value(k[1]) == value(k[2]);
    // 5-5-15 passes because both shapes occur; 5-5-5 does not.
    return oneValue && !oneShape;
}

using Chi21 = std::array<int, 21>;

std::vector<std::array<int, 3>> ChisWith(int kind)
{
    std::vector<std::array<int, 3>> out;
    // Starting c at b lists each pair of partners once. Either may equal the kind itself, as in
    // 5-5-15.
    for (int b = 1; b <= 20; ++b)
        for (int c = b; c <= 20; ++c)
            if (IsChi(kind, b, c))
                out.push_back({kind, b, c});
    return out;
}

bool Take(Chi21& counts, const std::array<int, 3>& chi)
{
    // Working on a copy leaves the counts whole when a card is missing. Taking one card at a time
    // also makes 5-5-15 ask for two 5s.
    Chi21 c = counts;
    for (int kind : chi)
        if (--c[static_cast<std::size_t>(kind)] < 0)
            return false;
    counts = c;
    return true;
}

bool OracleAllOfKind(int kind, const Chi21& counts)
{
    if (counts[static_cast<std::size_t>(kind)] == 0)
        return true;
    for (const auto& chi : ChisWith(kind)) {
        // Each listed chi contains the kind, so each level removes at least one copy and the
        // recursion ends. A fresh copy per chi lets a dead end be dropped.
        Chi21 rest = counts;
        if (Take(rest, chi) && OracleAllOfKind(kind, rest))
            return true;
    }
    return false;
}

TEST_F(Chi, AgreesWithAnIndependentReadingOnRandomHands)
{
    std::mt19937 rng(20240601);
    std::uniform_int_distribution<int> copies(0, 3);
    std::uniform_int_distribution<int> card(0, 79);
    for (int round = 0; round < 3000; ++round) {
        Chi21 counts{};
        // A kind is filled in about one case in four, and then with 0 to 3 copies, which gives
        // sparse hands of 7.5 cards on average. Three held plus the offered card is at most four.
        for (int kind = 1; kind <= 20; ++kind)
            counts[static_cast<std::size_t>(kind)] = copies(rng) == 3 ? copies(rng) : 0;
        const int offered = card(rng);
        const int kind = CardKindIndex(offered, 0);
        Chi21 with = counts;
        ++with[static_cast<std::size_t>(kind)];

        // One flag records that some chi takes the offered card, the other that after such a chi
        // the remaining copies can be laid down too.
        bool any = false;
        bool full = false;
        for (const auto& chi : ChisWith(kind)) {
            Chi21 rest = with;
            if (!Take(rest, chi))
                continue;
            any = true;
            full = full || OracleAllOfKind(kind, rest);
        }
        SCOPED_TRACE(round);
        EXPECT_EQ(CanChiWithCounts(offered, counts.data()), any ? 1 : 0);
        EXPECT_EQ(CanChiWithCard(offered, counts.data()), full ? 1 : 0);
        // A successful call keeps its chis removed, so it gets a copy and the oracle still reads
        // the original counts.
        Chi21 inPlace = counts;
        EXPECT_EQ(CanChiAllOfKind(offered, inPlace.data()), OracleAllOfKind(kind, counts) ? 1 : 0);
    }
}

}  // namespace
