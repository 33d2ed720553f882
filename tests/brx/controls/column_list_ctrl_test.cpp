/*
 * Checks how a bar-separated column spec becomes list columns, first as plain text and then in a
 * real list window. The table cases and the ColumnSpec tests call the parsing and lookup functions
 * directly, without a window. The ColumnListTest cases create the list as a child of a popup host,
 * because rows, states and header exist only in a live control. There a spec is stored first and
 * takes effect when the columns are built.
 */
#include "brx/controls/column_list_ctrl.h"

#include <gtest/gtest.h>

#include "tests/support/param_names.h"

// Stands outside the unnamed namespace so that the comparison inside std::vector can find it by
// argument-dependent lookup; EXPECT_EQ on two column vectors needs it.
bool operator==(const ColumnSpecEntry& a, const ColumnSpecEntry& b)
{
    return a.name == b.name && a.width == b.width && a.format == b.format;
}

namespace {

struct SpecCase {
    const char* spec;
    std::vector<ColumnSpecEntry> columns;
};

class ColumnSpecTable : public testing::TestWithParam<SpecCase> {};

TEST_P(ColumnSpecTable, GivesOneColumnPerWholeTriple)
{
    EXPECT_EQ(ParseColumnSpec(GetParam().spec), GetParam().columns) << GetParam().spec;
}

// Parts are taken three at a time: "A|140|0|B|80" has five, so B is dropped, while a bar after the
// last triple adds nothing. Text that is no number reads as 0, a number too large stops at
// 0x7FFFFFFF, and "||" is three empty parts, hence one nameless column.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnSpecTable,
    testing::Values(SpecCase{"A|140|0|B|80|0|", {{"A", 140, 0}, {"B", 80, 0}}},
                    SpecCase{"A|140|0|B|80", {{"A", 140, 0}}},
                    SpecCase{"", {}},
                    SpecCase{"用户名|100|0|银子|60|1|旁观对象|70|2",
                             {{"用户名", 100, 0}, {"银子", 60, 1}, {"旁观对象", 70, 2}}},
                    SpecCase{"X|wide|centre", {{"X", 0, 0}}},
                    SpecCase{"X|99999999999|1", {{"X", 0x7FFFFFFF, 1}}},
                    SpecCase{"||", {{"", 0, 0}}}),
    [](const testing::TestParamInfo<SpecCase>& info) { return test_names::Readable(info.param.spec, info.index); });

TEST(ColumnSpec, FindsNamesOnlyAndWithoutCase)
{
    const std::string spec = "A|140|0|B|80|0|";
    EXPECT_EQ(FindColumnInSpec(spec, "b"), 1);
    EXPECT_EQ(FindColumnInSpec(spec, "A"), 0);
    // 140 is a width, and only the first part of each triple is compared.
    EXPECT_EQ(FindColumnInSpec(spec, "140"), -1);
    EXPECT_EQ(FindColumnInSpec(spec, "C"), -1);
    EXPECT_EQ(FindColumnInSpec(spec, nullptr), -1);
    EXPECT_EQ(FindColumnInSpec("用户名|100|0|积分|60|1", "积分"), 1);
    // The second byte of a double-byte character is no letter: 0x81 0x41 and
    // 0x81 0x61 are two different characters.
    EXPECT_EQ(FindColumnInSpec("\x81\x41|10|0|\x81\x61|20|0", "\x81\x61"), 1);
    // Folding case byte by byte would turn 0x41 into 0x61 and wrongly report a match here.
    EXPECT_EQ(FindColumnInSpec("\x81\x41|10|0", "\x81\x61"), -1);
    // The x after the double-byte character is a real letter again, so its case is ignored.
    EXPECT_EQ(FindColumnInSpec("\x81\x41x|10|0", "\x81\x41X"), 0);
}

TEST(ColumnSpec, ManyColumnsStopAtThePartLimit)
{
    std::string spec;
    for (int i = 0; i < 400; ++i)
        spec += "c" + std::to_string(i) + "|10|0|";
    // 341 triples use 1023 parts; a 342nd would need 1026, which is beyond the limit.
    EXPECT_EQ(ParseColumnSpec(spec).size(), 341u);
}

class ColumnListTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host_.CreateEx(0, nullptr, "list", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 300, 200),
                                 &host_, 1));
    }
    // Destroying the host takes the child list window with it while both C++ objects still exist.
    void TearDown() override { host_.DestroyWindow(); }
    CWnd host_;
    CColumnListCtrl list_;
};

TEST_F(ColumnListTest, SpecBuildsColumnsOnceHoweverOftenBuilt)
{
    list_.SetColumnSpec("A|140|0|B|80|1|");
    list_.BuildColumns();
    list_.BuildColumns();
    ASSERT_EQ(list_.GetColumnCount(), 2);
    EXPECT_EQ(list_.Columns()[0].text, "A");
    EXPECT_EQ(list_.Columns()[0].width, 140);
    EXPECT_EQ(list_.Columns()[1].format, LVCFMT_RIGHT);
    EXPECT_EQ(list_.Header().m_hWnd, list_.HeaderWindow());
    EXPECT_EQ(list_.Header().GetItemCount(), 2);
    EXPECT_EQ(list_.FindColumn("b"), 1);
    EXPECT_EQ(list_.ColumnSpec(), "A|140|0|B|80|1|");  // building leaves the column spec alone

    // A new spec replaces the built columns instead of adding to them: two become one.
    list_.SetColumnSpec("C|50|2");
    list_.BuildColumns();
    ASSERT_EQ(list_.GetColumnCount(), 1);
    EXPECT_EQ(list_.Columns()[0].text, "C");
}

TEST_F(ColumnListTest, ClearSelectionKeepsEveryOtherStateBit)
{
    for (int i = 0; i < 3; ++i)
        list_.InsertItem(i, "row");
    list_.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list_.SetItemState(1, LVIS_SELECTED | LVIS_CUT, LVIS_SELECTED | LVIS_CUT);
    // The result counts the rows gone through, not the rows deselected: three rows, of which two
    // were selected.
    EXPECT_EQ(list_.ClearSelection(), 3);
    EXPECT_EQ(list_.GetItemState(0, 0xFFFF), LVIS_FOCUSED);
    EXPECT_EQ(list_.GetItemState(1, 0xFFFF), LVIS_CUT);
    EXPECT_EQ(list_.GetSelectedCount(), 0);
}

TEST_F(ColumnListTest, RowsAreFoundByItemDataLowestFirst)
{
    for (int i = 0; i < 4; ++i) {
        list_.InsertItem(i, "row");
        // Rows 1 and 3 both carry 1001, so the lookup below has a duplicate to choose from.
        list_.SetItemData(i, static_cast<DWORD_PTR>(i == 3 ? 1001 : 1000 + i));
    }
    EXPECT_EQ(list_.FindItemByData(1001), 1);
    EXPECT_EQ(list_.FindItemByData(1000), 0);
    EXPECT_EQ(list_.FindItemByData(5), -1);
}

TEST_F(ColumnListTest, ExtendedStyleBitsAreAdded)
{
    list_.SetExtendedStyle(LVS_EX_GRIDLINES);
    list_.AddExtendedStyle(LVS_EX_FULLROWSELECT);
    EXPECT_EQ(list_.GetExtendedStyle(), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
}

}  // namespace
