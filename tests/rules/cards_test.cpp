// The card functions as the game client calls them: this program links only
// the rules library (and through it the utility library).
#include <gtest/gtest.h>

#include <vector>

#include "rules/cards.h"
#include "rules/meld_records.h"

namespace {

// The card set is state shared by the whole process, so the zi pai callbacks go in before each
// test and the earlier set comes back afterwards.
class ZiPaiCards : public testing::Test {
protected:
    void SetUp() override
    {
        // The read has to come before the install; the other way round, TearDown would put back
        // the zi pai set itself.
        saved_ = InstalledCardCallbacks();
        InstallCardCallbacks(ZiPaiCardCallbacks());
    }
    // gtest calls this even after a failed ASSERT, so a failing test does not pass its card set on
    // to the next one.
    void TearDown() override { InstallCardCallbacks(saved_); }
    CardCallbacks saved_{};
};

struct CardCase {
    int id;
    int shape;
    int value;
    int kind;
};

TEST_F(ZiPaiCards, ShapeValueAndKindOfIds)
{
    // The kind is shape * 10 + value: id 49 gives 1 * 10 + 10 = 20. Ids outside the deck get shape
    // -1 but still a value from the remainder, so 80 gives -10 + 1 = -9 and -5 gives -10 - 4 =
    // -14.
    const CardCase cases[] = {
        {-5, -1, -4, -14}, {-1, -1, 0, -10}, {0, 0, 1, 1},   {9, 0, 10, 10},  {10, 0, 1, 1},  {29, 0, 10, 10},
        {30, 0, 1, 1},     {39, 0, 10, 10},  {40, 1, 1, 11}, {49, 1, 10, 20}, {79, 1, 10, 20}, {80, -1, 1, -9},
    };
    for (const CardCase& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ZiPaiCardShape(c.id, 0), c.shape);
        EXPECT_EQ(ZiPaiCardValue(c.id, 0), c.value);
        EXPECT_EQ(CardKindIndex(c.id, 0), c.kind);
        EXPECT_EQ(CardKindIndex(c.id, 0x12345), c.kind);  // the option word is ignored
    }
}

TEST_F(ZiPaiCards, EveryKindHasFourCards)
{
    int counts[kCountVectorSize] = {};
    std::vector<int> deck;
    for (int id = 0; id < kDeckCards; ++id)
        deck.push_back(id);
    EXPECT_EQ(CountCardKinds(deck.data(), kDeckCards, counts, 0), kDeckCards);
    EXPECT_EQ(counts[0], 0);
    for (int kind = 1; kind <= kHighestKind; ++kind)
        EXPECT_EQ(counts[kind], 4) << kind;
    EXPECT_EQ(SumIntArray(counts, kCountVectorSize), kDeckCards);
}

TEST_F(ZiPaiCards, CountCardKindsSkipsHolesAndNonCards)
{
    int counts[kCountVectorSize] = {};
    counts[1] = 7;  // not cleared first
    // Just 0, 40 and 79 are cards, of kinds 1, 11 and 20. The kind formula gives -9 for 80, an
    // index in front of the array, so such ids must be dropped before counting.
    const int list[] = {0, -1, 40, -1, 79, 80, 1000, -7};
    EXPECT_EQ(CountCardKinds(list, 8, counts, 0), 3);
    EXPECT_EQ(counts[1], 8);
    EXPECT_EQ(counts[11], 1);
    EXPECT_EQ(counts[20], 1);
    EXPECT_EQ(SumIntArray(counts, kCountVectorSize), 10);
}

TEST(CardLists, FillAndSum)
{
    int list[4] = {5, 6, 7, 8};
    EXPECT_EQ(FillWithMinusOne(list, 0), 0);
    EXPECT_EQ(list[0], 5);
    EXPECT_EQ(FillWithMinusOne(list, -3), 0);
    EXPECT_EQ(FillWithMinusOne(list, 4), 4);
    for (int v : list)
        EXPECT_EQ(v, -1);
    int counts[kCountVectorSize] = {};
    EXPECT_EQ(SumIntArray(counts, kCountVectorSize), 0);
    EXPECT_EQ(CountValidCards(list, 4), 0);
}

TEST(CardLists, ContainsDistinctAndSameSet)
{
    const int empty[3] = {-1, -1, -1};
    const int empty4[4] = {-1, -1, -1, -1};
    const int a[4] = {3, -1, 7, 9};
    const int b[4] = {9, 7, -1, 3};
    const int twice[4] = {3, -1, 3, 9};
    // The list does hold -1, but -1 marks a hole and is not found as a card.
    EXPECT_EQ(ListContains(empty, 3, -1), 0);
    EXPECT_EQ(ListContains(a, 4, 7), 1);
    EXPECT_EQ(ListContains(a, 4, 8), 0);
    EXPECT_EQ(ListAllDistinct(empty, 3), 1);
    EXPECT_EQ(ListAllDistinct(a, 4), 1);
    EXPECT_EQ(ListAllDistinct(twice, 4), 0);
    EXPECT_EQ(ListContainsAll(a, 4, b, 4), 1);
    EXPECT_EQ(ListContainsAll(a, 4, empty, 3), 1);
    EXPECT_EQ(SameCardSet(a, 4, b, 4), 1);
    // Two lists that hold no card do not count as the same set, although neither has a card the
    // other lacks.
    EXPECT_EQ(SameCardSet(empty, 3, empty4, 4), 0);
    const int c[4] = {3, 7, 9, 10};
    // c holds the three cards of a plus 10, so containment in one direction is not enough.
    EXPECT_EQ(SameCardSet(a, 4, c, 4), 0);
}

TEST(CardLists, CopyMeldArrayReplacesTheDestination)
{
    std::vector<MeldRecord> source(2);
    source[1].cards[0] = 12;
    source[1].type = 2;
    std::vector<MeldRecord> destination(5);
    EXPECT_EQ(CopyMeldArray(destination, source), 2);
    ASSERT_EQ(destination.size(), 2u);
    EXPECT_EQ(destination[1].cards[0], 12);
    EXPECT_EQ(destination[0].cards[3], -1);
    EXPECT_EQ(destination[0].fromSeat, -1);
}

TEST(CardCallbacks, DefaultsCoverTheGeneralTileDeck)
{
    // Without the fixture the test restores the set itself. The checks are EXPECT, which carry on
    // after a failure; a failing ASSERT would return before the restore at the end.
    const CardCallbacks saved = InstalledCardCallbacks();
    InstallCardCallbacks(DefaultCardCallbacks());
    EXPECT_EQ(CardKindIndex(0, 0), 1);
    // A suit has nine values in this set, so kinds ending in 0 stay unused: id 35 is kind 9 and id
    // 36 is already kind 11.
    EXPECT_EQ(CardKindIndex(35, 0), 9);
    EXPECT_EQ(CardKindIndex(36, 0), 11);
    EXPECT_EQ(CardKindIndex(108, 0), 31);
    EXPECT_EQ(CardKindIndex(136, 0), 41);
    EXPECT_EQ(DefaultCardShape(152, 0), -1);
    EXPECT_EQ(DefaultCardValue(152, 0), 0);
    EXPECT_EQ(BonusKindCallback(41, 0, 0, 0), 1);
    EXPECT_EQ(BonusKindCallback(20, 0, 0, 0), 0);
    EXPECT_EQ(HonourKindCallback(37, 0, 0, 0), 1);
    EXPECT_EQ(HonourKindCallback(38, 0, 0, 0), 0);
    EXPECT_EQ(SubstituteKindCallback(1, 2, 0), 37);
    InstallCardCallbacks(saved);
}

struct WildcardCase {
    int kind;
    int a;
    int b;
    DWORD options;
    int expected;
};

TEST_F(ZiPaiCards, WildcardKindMatchesKindsTenAndTwenty)
{
    // The first column is a kind, the next two are card ids: id 9 is kind 10, id 79 is kind 20 and
    // id 40 is kind 11. The last row therefore fails, because card A is a big 1 and the kind asked
    // for is the small 1.
    const WildcardCase cases[] = {
        {10, 9, -1, 0x1, 1},   // small 10: kind 10 must not be split into shape 1, value 0
        {20, -1, 79, 0x1, 0},  // card A unset: no wildcards
        {20, 5, 79, 0x1, 1},   // big 10 through card B
        {20, 79, -1, 0x0, 0},  // wildcards off
        {0, 0, -1, 0x1, 0},
        {11, 40, -1, 0x1, 1},
        {1, 40, -2, 0x1, 0},
    };
    for (const WildcardCase& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(IsWildcardKind(c.kind, c.a, c.b, c.options), c.expected);
    }
}

TEST(MeldRecords, FreshRecordsAreEmpty)
{
    MeldRecord m;
    EXPECT_EQ(m.cards[0], -1);
    EXPECT_EQ(m.cards[3], -1);
    EXPECT_EQ(m.fromSeat, -1);
    EXPECT_EQ(m.type, 0);
    MeldKindRecord k;
    EXPECT_EQ(k.kinds[2], 0);
    EXPECT_EQ(sizeof(MeldKindRecord) * kMeldKindSlots, 168u);
}

}  // namespace
