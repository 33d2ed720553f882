/*
 * Drives a report-style list with simulated mouse, wheel and key input and checks hit tests,
 * selection, scrolling, custom drawing and stored items. The fixture gives each test a fresh owner
 * window holding a list with two columns and three rows. Notifications go from the list to the
 * owner, which records clicks and menu requests and answers the drawing stages. The tests then
 * compare the owner's records with the list's own state or with its pixels.
 */
#include "platform/gui/list_ctrl.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <vector>

namespace {

// Records what the list tells its parent and colours one row by custom drawing.
class ListOwner : public CWnd {
public:
    // Returning TRUE marks the notification as handled and makes *result the answer the list
    // receives; other codes go on to the base class.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        // Each notification structure starts with an NMHDR, so the code can be read first and the
        // pointer cast to the fuller type afterwards.
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->code == NM_CUSTOMDRAW) {
            auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
            // The list asks in steps: whole control, row, then cell. The cell stage arrives only
            // if both earlier stages ask for it, and one answer serves both because
            // CDRF_NOTIFYITEMDRAW and CDRF_NOTIFYSUBITEMDRAW have the same value.
            if (draw->nmcd.dwDrawStage == CDDS_PREPAINT || draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
                *result = CDRF_NOTIFYSUBITEMDRAW;
            } else if (draw->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
                // The row is matched by its item data, not its index, so it keeps its colour when
                // rows are inserted above it.
                bool own = draw->nmcd.lItemlParam == ownUser;
                // The normal font is selected explicitly too; otherwise the bold one could stay in
                // the device context for the cells drawn next.
                SelectObject(draw->nmcd.hdc, own ? bold.m_hObject : normal.m_hObject);
                if (own)
                    draw->clrText = RGB(255, 0, 0);
                ++subItemStages;
                *result = CDRF_NEWFONT;
            }
            return TRUE;
        }
        if (header->code == NM_CLICK || header->code == NM_DBLCLK || header->code == NM_RCLICK) {
            auto* item = reinterpret_cast<NMITEMACTIVATE*>(lParam);
            // A click that hits no row is recorded as well, with item -1.
            events.push_back({header->code, item->iItem});
            *result = 0;
            return TRUE;
        }
        return CWnd::OnNotify(wParam, lParam, result);
    }
    void OnContextMenu(CWnd* wnd, CPoint point) override
    {
        contextFrom = wnd;
        contextPoint = point;
    }
    struct Event {
        UINT code;
        int item;
    };
    std::vector<Event> events;
    CFont bold, normal;
    // The fixture's rows carry 5000 to 5002, so the initial 0 matches none of them.
    LPARAM ownUser = 0;
    int subItemStages = 0;
    CWnd* contextFrom = nullptr;
    CPoint contextPoint;
};

// Owns the parent and the list. The list reports to owner_, so the owner's window and fonts are
// created first.
class ListCtrlTest : public testing::Test {
protected:
    void SetUp() override
    {
        LOGFONT lf{};
        GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
        owner_.normal.CreateFontIndirect(&lf);
        // Same font description with only the weight changed, so the two fonts differ in nothing
        // else.
        lf.lfWeight = FW_BOLD;
        owner_.bold.CreateFontIndirect(&lf);
        ASSERT_TRUE(owner_.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "players", WS_POPUP | WS_VISIBLE,
                                    CRect(0, 0, 260, 160), nullptr, 0));
        ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 260, 160),
                                 &owner_, 1));
        list_.SetExtendedStyle(LVS_EX_FULLROWSELECT);
        list_.InsertColumn(0, "用户名", LVCFMT_LEFT, 120);
        list_.InsertColumn(1, "积分", LVCFMT_RIGHT, 80);
        const char* names[] = {"甲", "乙", "丙"};
        // Row i gets the score 100 * i and the data 5000 + i; row 2, for example, shows "200" and
        // carries 5002.
        for (int i = 0; i < 3; ++i) {
            list_.InsertItem(i, names[i]);
            list_.SetItemText(i, 1, std::to_string(100 * i).c_str());
            list_.SetItemData(i, static_cast<DWORD_PTR>(5000 + i));
        }
    }
    // Destroying the owner also destroys its child list, while both C++ objects are still alive.
    void TearDown() override { owner_.DestroyWindow(); }

    // Gives a point inside the first column, halfway down the row. The bounds are read on each
    // call, so the point follows scrolling; the row must exist.
    CPoint RowPoint(int row)
    {
        RECT r{};
        list_.GetItemRect(row, &r, LVIR_BOUNDS);
        return CPoint(r.left + 30, (r.top + r.bottom) / 2);
    }

    ListOwner owner_;
    CListCtrl list_;
};

TEST_F(ListCtrlTest, HitTestsKnowHeaderRowsAndEmptySpace)
{
    UINT flags = 0;
    // y = 2 is inside the header, which counts as above the rows.
    EXPECT_EQ(list_.HitTest(CPoint(10, 2), &flags), -1);
    EXPECT_EQ(flags, LVHT_ABOVE);
    EXPECT_EQ(list_.HitTest(RowPoint(1), &flags), 1);
    EXPECT_NE(flags & LVHT_ONITEM, 0u);
    // The three rows end at the header height plus three row heights; 2 further down is empty
    // space.
    EXPECT_EQ(list_.HitTest(CPoint(10, list_.HeaderHeight() + 3 * list_.RowHeight() + 2), &flags), -1);
    EXPECT_EQ(flags, LVHT_NOWHERE);
    // The columns end at 120 + 80 = 200, so x = 230 is still inside the 260 wide list but on no
    // cell.
    EXPECT_EQ(list_.HitTest(CPoint(230, RowPoint(0).y), &flags), -1);  // right of the last column
}

TEST_F(ListCtrlTest, ClicksSelectFocusAndNotifyTheParent)
{
    platform::SimulateMouse(&list_, WM_LBUTTONDOWN, RowPoint(2));
    platform::SimulateMouse(&list_, WM_LBUTTONUP, RowPoint(2));
    ASSERT_FALSE(owner_.events.empty());
    EXPECT_EQ(owner_.events.back().code, NM_CLICK);
    EXPECT_EQ(owner_.events.back().item, 2);
    EXPECT_EQ(list_.GetNextItem(-1, LVNI_FOCUSED), 2);
    EXPECT_EQ(list_.GetNextItem(-1, LVNI_SELECTED), 2);

    owner_.events.clear();
    platform::SimulateMouse(&list_, WM_LBUTTONDOWN, RowPoint(1));
    platform::SimulateMouse(&list_, WM_LBUTTONUP, RowPoint(1));
    // Same message order as a real double click: down, up, double click, up. The last release must
    // not add another NM_CLICK, hence exactly two events.
    platform::SimulateMouse(&list_, WM_LBUTTONDBLCLK, RowPoint(1));
    platform::SimulateMouse(&list_, WM_LBUTTONUP, RowPoint(1));
    ASSERT_EQ(owner_.events.size(), 2u);
    EXPECT_EQ(owner_.events[0].code, NM_CLICK);
    EXPECT_EQ(owner_.events[1].code, NM_DBLCLK);
    EXPECT_EQ(owner_.events[1].item, 1);
    EXPECT_EQ(list_.GetSelectedCount(), 1);

    owner_.events.clear();
    // A click under the last row reports -1 and clears the selection.
    CPoint below(10, list_.HeaderHeight() + 3 * list_.RowHeight() + 5);
    platform::SimulateMouse(&list_, WM_LBUTTONDOWN, below);
    platform::SimulateMouse(&list_, WM_LBUTTONUP, below);
    ASSERT_EQ(owner_.events.size(), 1u);
    EXPECT_EQ(owner_.events[0].item, -1);
    EXPECT_EQ(list_.GetSelectedCount(), 0);
    EXPECT_EQ(list_.GetNextItem(-1, LVNI_FOCUSED), 1);  // the focus stays
}

TEST_F(ListCtrlTest, RightClickSelectsAndAsksTheParentForItsMenu)
{
    platform::SimulateMouse(&list_, WM_RBUTTONDOWN, RowPoint(0));
    platform::SimulateMouse(&list_, WM_RBUTTONUP, RowPoint(0));
    ASSERT_FALSE(owner_.events.empty());
    EXPECT_EQ(owner_.events.back().code, NM_RCLICK);
    EXPECT_EQ(owner_.contextFrom, &list_);
    // The menu position arrives in screen coordinates and is converted before it is compared with
    // the row point.
    POINT client = owner_.contextPoint;
    list_.ScreenToClient(&client);
    EXPECT_EQ(client.x, RowPoint(0).x);
    EXPECT_EQ(list_.GetItemState(0, LVIS_SELECTED), LVIS_SELECTED);
}

TEST_F(ListCtrlTest, CustomDrawGivesARowItsFontAndColour)
{
    // 5001 is the data of row 1, so only that row turns bold and red.
    owner_.ownUser = 5001;
    list_.Invalidate();
    list_.UpdateWindow();
    // Three rows times two columns make six cell stages; a repeated paint may add more.
    EXPECT_GE(owner_.subItemStages, 6);
    // Counts pixels of exactly pure red, so blended glyph edges are left out. A pixel that can't
    // be read counts as not red.
    auto redPixels = [&](int row) {
        RECT r{};
        list_.GetItemRect(row, &r, LVIR_BOUNDS);
        int red = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                COLORREF c = 0;
                if (platform::GrabClientPixels(&list_, x, y, &c) && c == RGB(255, 0, 0))
                    ++red;
            }
        return red;
    };
    // Row 2 is selected so that the check also covers the highlight colours, which must not
    // contain pure red.
    list_.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    list_.UpdateWindow();
    EXPECT_TRUE(owner_.GetWidget()->grab().save("list_ctrl.png"));
    EXPECT_GT(redPixels(1), 10);
    EXPECT_EQ(redPixels(0), 0);
    EXPECT_EQ(redPixels(2), 0);
}

TEST_F(ListCtrlTest, ManyRowsScrollByWheelAndKeys)
{
    // Adds 37 rows to the three present, so the last index is 39.
    for (int i = 3; i < 40; ++i)
        list_.InsertItem(i, ("row " + std::to_string(i)).c_str());
    EXPECT_EQ(list_.HitTest(RowPoint(0)), 0);
    // The click gives the keys a starting row with focus and selection.
    platform::SimulateMouse(&list_, WM_LBUTTONDOWN, RowPoint(0));
    platform::SimulateMouse(&list_, WM_LBUTTONUP, RowPoint(0));
    list_.SendMessage(WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(list_.GetNextItem(-1, LVNI_FOCUSED), 39);
    RECT last{};
    list_.GetItemRect(39, &last, LVIR_BOUNDS);
    RECT client{};
    list_.GetClientRect(&client);
    EXPECT_LE(last.bottom, client.bottom);  // scrolled into view
    // Together with the check above, the last row lies wholly between the header and the bottom
    // edge.
    EXPECT_GT(last.top, list_.HeaderHeight() - 1);
    list_.SendMessage(WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(list_.GetNextItem(-1, LVNI_SELECTED), 0);
    list_.GetItemRect(0, &last, LVIR_BOUNDS);
    EXPECT_EQ(last.top, list_.HeaderHeight());
    // One wheel notch towards the user scrolls by three rows, so row 0 ends up three row heights
    // above its resting place under the header.
    list_.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
    list_.GetItemRect(0, &last, LVIR_BOUNDS);
    EXPECT_EQ(last.top, list_.HeaderHeight() - 3 * list_.RowHeight());
}

TEST_F(ListCtrlTest, ItemsKeepTextsDataAndStates)
{
    EXPECT_EQ(list_.GetItemText(1, 0), "乙");
    EXPECT_EQ(list_.GetItemText(2, 1), "200");
    // Column 7 does not exist; the answer is an empty text, not a failure.
    EXPECT_EQ(list_.GetItemText(2, 7), "");
    EXPECT_EQ(list_.GetItemData(2), 5002u);
    list_.InsertItem(0, "first");
    // Inserting at 0 moves the old first row to index 1 together with its data.
    EXPECT_EQ(list_.GetItemData(1), 5000u);
    EXPECT_TRUE(list_.DeleteItem(0));
    // Three rows are left at this point, so index 9 is out of range.
    EXPECT_FALSE(list_.DeleteItem(9));
    list_.SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
    list_.SetItemState(1, LVIS_FOCUSED, LVIS_FOCUSED);
    EXPECT_EQ(list_.GetItemState(0, LVIS_FOCUSED), 0u);  // one focused row at a time
    EXPECT_EQ(list_.SendMessage(LVM_GETITEMCOUNT), 3);
    EXPECT_TRUE(list_.DeleteAllItems());
    EXPECT_EQ(list_.GetItemCount(), 0);
    // Deleting all items removes rows only; both columns stay.
    EXPECT_EQ(list_.GetHeaderCtrl()->GetItemCount(), 2);
}

}  // namespace
