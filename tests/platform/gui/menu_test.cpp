/*
 * Builds menu trees through the plain handle functions and through CMenu, and checks lookup,
 * ownership, tracking and the binary template format. A submenu belongs to its parent once
 * appended, so destroying the top handle or its CMenu ends the whole tree. Tracking needs no
 * screen: a chooser callback is given the menu and position and returns the picked command.
 */
#include "platform/gui/menu.h"

#include <gtest/gtest.h>

#include "platform/core/message_queue.h"

namespace {

class MenuTest : public testing::Test {
protected:
    // The chooser is shared by all tests and may capture a test's local variables, so it is
    // cleared before the next test runs.
    void TearDown() override { platform::SetPopupMenuChooser({}); }
};

TEST_F(MenuTest, CommandsAreFoundInSubmenusAndDestroyTakesTheTree)
{
    // Compared with the count at the end, so menus alive elsewhere don't disturb the check.
    int before = platform::LiveMenuCount();
    HMENU top = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenu(sub, MF_STRING, 21, "inner");
    AppendMenu(top, MF_STRING, 10, "first");
    AppendMenu(top, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "more");
    AppendMenu(top, MF_SEPARATOR, 0, nullptr);

    EXPECT_EQ(GetMenuItemCount(top), 3);
    EXPECT_EQ(GetMenuItemID(top, 0), 10u);
    EXPECT_EQ(GetMenuItemID(top, 1), 0xFFFFFFFFu);  // a popup
    EXPECT_EQ(GetMenuItemID(top, 2), 0u);           // a separator
    EXPECT_EQ(GetMenuItemID(top, 3), 0xFFFFFFFFu);  // outside
    EXPECT_EQ(GetSubMenu(top, 1), sub);

    char text[16];
    // Lookup by command searches submenus too, so top finds item 21 inside sub. The result 5 is
    // the length of "inner" without its terminator.
    EXPECT_EQ(GetMenuString(top, 21, text, sizeof text, MF_BYCOMMAND), 5);
    EXPECT_STREQ(text, "inner");
    // Returns the state before the change, hence unchecked; the next line reads the new state.
    EXPECT_EQ(CheckMenuItem(top, 21, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(sub, 0, MF_BYPOSITION) & MF_CHECKED, MF_CHECKED);
    EXPECT_TRUE(ModifyMenu(top, 21, MF_BYCOMMAND | MF_STRING, 22, "renamed"));
    EXPECT_EQ(GetMenuItemID(sub, 0), 22u);
    EXPECT_FALSE(RemoveMenu(top, 99, MF_BYCOMMAND));

    EXPECT_TRUE(DestroyMenu(top));
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_EQ(platform::LiveMenuCount(), before);
}

TEST_F(MenuTest, ObjectsFollowTheirHandles)
{
    HMENU sub = nullptr;
    {
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        sub = ::CreatePopupMenu();
        menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "sub");
        EXPECT_EQ(CMenu::FromHandlePermanent(menu.m_hMenu), &menu);
        // No CMenu object was attached to sub, so there is no permanent one. GetSubMenu hands out
        // a temporary wrapper instead, the same one on each call here.
        EXPECT_EQ(CMenu::FromHandlePermanent(sub), nullptr);
        CMenu* temporary = menu.GetSubMenu(0);
        ASSERT_NE(temporary, nullptr);
        EXPECT_EQ(temporary->m_hMenu, sub);
        EXPECT_EQ(menu.GetSubMenu(0), temporary);
    }
    EXPECT_FALSE(IsMenu(sub));  // the object's destruction took the tree
}

TEST_F(MenuTest, TrackingAsksTheChooserAndReportsTheCommand)
{
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 31, "a");
    menu.AppendMenu(MF_STRING, 32, "b");
    HMENU seen = nullptr;
    platform::SetPopupMenuChooser([&](HMENU m, UINT, int x, int y) {
        seen = m;
        EXPECT_EQ(x, 5);
        EXPECT_EQ(y, 6);
        return 32u;
    });
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 5, 6, nullptr), 32);
    EXPECT_EQ(seen, menu.m_hMenu);

    // 0 stands for a menu closed without a choice.
    platform::SetPopupMenuChooser([](HMENU, UINT, int, int) { return 0u; });
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 5, 6, nullptr), 0);
}

TEST_F(MenuTest, TemplateHasTheResourceLayout)
{
    // Values are 16-bit, low byte first, and texts are UTF-16 with a zero terminator. The last
    // item of each level carries the end flag 0x80, so the popup has 0x10 + 0x80 = 0x90. A popup
    // has no id field; its text is followed directly by its children.
    std::vector<BYTE> bytes = platform::BuildMenuTemplate(
        {{u"P", 0, 0, {{u"a", 7, MF_GRAYED, {}}, {u"", 0, 0, {}}}}});
    const std::vector<BYTE> expected = {
        0, 0, 0, 0,                          // version, offset
        0x90, 0, 'P', 0, 0, 0,               // popup | end, text
        0x01, 0, 7, 0, 'a', 0, 0, 0,         // grayed, id 7
        0x80, 0, 0, 0, 0, 0,                 // end, id 0, empty text: separator
    };
    EXPECT_EQ(bytes, expected);
}

}  // namespace
