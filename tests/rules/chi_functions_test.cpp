#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "rules/cards.h"
#include "rules/chi_functions.h"

namespace {

// Card ids: small value v is id v-1, big value v is id v+39.
constexpr int Small(int v) { return v - 1; }
constexpr int Big(int v) { return v + 39; }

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

    std::array<int, 21> run = Counts({Small(1), Small(2), Small(3)});
    EXPECT_EQ(CanChiAllOfKind(Small(2), run.data()), 1);
    EXPECT_EQ(run, (std::array<int, 21>{}));  // the run stays removed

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
    const std::array<int, 21> enough = Counts({Small(3), Small(1), Small(2), Small(4), Small(5)});
    EXPECT_EQ(CanChiWithCard(Small(3), enough.data()), 1);
    const std::array<int, 21> short_ = Counts({Small(3), Small(1), Small(2)});
    EXPECT_EQ(CanChiWithCard(Small(3), short_.data()), 0);
    const std::array<int, 21> mixed = Counts({Small(6), Big(6), Big(6), Big(6)});
    // small 6 + two big 6, then small 6 + big 6 is one card short; two small + one big works
    EXPECT_EQ(CanChiWithCard(Small(6), mixed.data()), 1);
    const std::array<int, 21> nothing{};
    EXPECT_EQ(CanChiWithCard(Small(3), nothing.data()), 0);
}

}  // namespace
