// The dialog item calls on the children of a window: texts and numbers in
// and out, check states, messages, and ids that no child has.
#include <gtest/gtest.h>

#include "platform/gui/controls.h"
#include "platform/gui/wnd.h"

namespace {

// A parent with a static text under id 10 and a check box under id 11; the tests go through the
// parent and these ids.
class DialogItemsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
        ASSERT_TRUE(text.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), &parent, 10));
        ASSERT_TRUE(check.Create("选", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(0, 30, 80, 50), &parent, 11));
    }
    // Destroying the parent takes both children with it.
    void TearDown() override { parent.DestroyWindow(); }

    CWnd parent;
    CStatic text;
    CButton check;
};

TEST_F(DialogItemsTest, NumbersAreReadOnlyWhenTheWholeTextIsOne)
{
    struct Case {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    };
    // Blanks around a number are accepted, but trailing letters spoil it: 12abc gives 0 and not
    // 12. The last value is above 2147483647 and fits only when read as unsigned.
    const Case cases[] = {
        {"42", TRUE, 42, TRUE},      {" 42 ", TRUE, 42, TRUE}, {"-7", TRUE, UINT(-7), TRUE},
        {"12abc", TRUE, 0, FALSE},   {"", TRUE, 0, FALSE},     {"abc", FALSE, 0, FALSE},
        {"4000000000", FALSE, 4000000000u, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        parent.SetDlgItemText(10, c.text);
        // 2 is neither TRUE nor FALSE, so a flag that was never written fails in every case.
        BOOL translated = 2;
        EXPECT_EQ(parent.GetDlgItemInt(10, &translated, c.isSigned), c.value);
        EXPECT_EQ(translated, c.translated);
    }
    // UINT(-15) is 4294967281; the last argument alone decides which of the two readings is shown.
    parent.SetDlgItemInt(10, UINT(-15), TRUE);
    std::string shown;
    // The return value is the length of the text, three characters here.
    EXPECT_EQ(parent.GetDlgItemText(10, shown), 3);
    EXPECT_EQ(shown, "-15");
    parent.SetDlgItemInt(10, UINT(-15), FALSE);
    parent.GetDlgItemText(10, shown);
    EXPECT_EQ(shown, "4294967281");
}

TEST_F(DialogItemsTest, ChecksAndMessagesReachTheChild)
{
    // The state set through the parent is read in three ways: from the button, by id and by
    // message.
    parent.CheckDlgButton(11, BST_CHECKED);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    EXPECT_EQ(parent.IsDlgButtonChecked(11), UINT(BST_CHECKED));
    EXPECT_EQ(parent.SendDlgItemMessage(11, BM_GETCHECK), LRESULT(BST_CHECKED));
    parent.CheckDlgButton(11, BST_UNCHECKED);
    EXPECT_EQ(parent.IsDlgButtonChecked(11), 0u);
}

TEST_F(DialogItemsTest, AnIdThatNoChildHasDoesNothing)
{
    parent.SetDlgItemText(99, "x");
    // Filled beforehand to show that a failed read empties the string; translated starts as TRUE
    // for the same reason.
    std::string out = "left";
    EXPECT_EQ(parent.GetDlgItemText(99, out), 0);
    EXPECT_EQ(out, "");
    BOOL translated = TRUE;
    EXPECT_EQ(parent.GetDlgItemInt(99, &translated), 0u);
    EXPECT_FALSE(translated);
    EXPECT_EQ(parent.SendDlgItemMessage(99, BM_GETCHECK), 0);
    EXPECT_EQ(parent.IsDlgButtonChecked(99), 0u);
    // Nothing can be read back here; the call only has to return.
    parent.CheckDlgButton(99, BST_CHECKED);
}

}  // namespace
