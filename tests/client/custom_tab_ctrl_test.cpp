// The tab strip: tabs and their layout, the buttons and hit codes, clicks as
// the parent hears them, scrolling (held buttons on the manual clock),
// hover, painting straight and turned, and docking.
#include "tests/client/custom_tab_host.h"

#include <numeric>

namespace tabtest {
namespace {

// Drives strip windows inside hosts that keep each notification they hear, and compares layout,
// button states, notifications and painted pixels with values worked out here from kThickness and
// LabelWidth. Many tests use the fixture's host; several table-driven ones make a new host for
// each row, because the style is given at creation. AddTabs, On, Press and Click act on the host
// that `at` points to. Time passes only when a test advances the manual clock and then pumps the
// messages. The worked numbers below take kThickness as 22, which makes a button step b 19.
const std::vector<std::string> kPaneTabs{"青枫阁", "积分榜"};
const std::vector<std::string> kEightTabs{"第一页", "第二页", "第三页", "第四页",
                                          "第五页", "第六页", "第七页", "第八页"};

// Where the last tab ends when tab `first` starts at `start` (the strip's own
// arithmetic done again from the label widths: tab width H + t + 4,
// neighbours overlapping by H / 2).
int LastRightFrom(const std::vector<std::string>& labels, int first, int start)
{
    // Every tab but the last advances x by its width less the overlap, and the last adds its full
    // width. Labels 30 and 40 wide from 0 give 22 + 30 + 4 - 11 = 45, then 45 + 22 + 40 + 4 = 111.
    // The list must not be empty, since its last label is read.
    int x = start;
    for (size_t i = size_t(first); i + 1 < labels.size(); ++i)
        x += kThickness + LabelWidth(labels[i]) + 4 - kThickness / 2;
    return x + kThickness + LabelWidth(labels.back()) + 4;
}

// The rows work on one strip in order, so each index is judged against the tabs accepted before
// it. After three accepted rows the count is 3: index 3 is still in range and fails only for its
// label, while 4 fails for the index.
TEST_F(TabTest, InsertingChecksTheIndexAndTheLabelLength)
{
    ASSERT_TRUE(host.Make({0}));
    CCustomTabCtrl& s = host.Strip();
    const struct {
        int index;
        std::string text;
        int result;
    } cases[] = {
        {0, "积分榜", 0},
        {0, "青枫阁", 0},                      // before the first
        {2, std::string(29, 'a'), 2},          // the longest label; at the count: appended
        {3, std::string(30, 'b'), kTabTextTooLong},
        {3, "三十个字节" "三十个字节" "三十个字节", kTabTextTooLong},  // 30 bytes of Chinese
        {4, "x", kTabBadIndex},                // one past the count
        {-1, "x", kTabBadIndex},
        {1, "", 1},                            // an empty label is a tab too
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.InsertItem(c.index, c.text.c_str(), 7), c.result) << c.text;
    // Four rows were accepted; a refused one must not leave a tab behind.
    ASSERT_EQ(s.GetItemCount(), 4);
    const std::vector<std::string> order{"青枫阁", "", "积分榜", std::string(29, 'a')};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.GetItem(i)->text, order[size_t(i)]) << i;
    // Inserting selects nothing by itself, not even the first tab, and -1 stands for no selection.
    EXPECT_EQ(s.GetCurSel(), -1);
    EXPECT_TRUE(host.heard.empty());
}

TEST_F(TabTest, InsertingBeforeTheSelectedTabKeepsThatTabSelected)
{
    ASSERT_TRUE(host.Make({0}));
    CCustomTabCtrl& s = host.Strip();
    AddTabs(kPaneTabs);
    ASSERT_EQ(s.SetCurSel(1), kTabOk);
    // The new tab takes index 1 and pushes the selected one to 2. The strip's current index and
    // the item's own selected flag have to move together, so both are checked.
    s.InsertItem(1, "新页");
    EXPECT_EQ(s.GetCurSel(), 2);
    EXPECT_TRUE(s.GetItem(2)->selected);
    s.InsertItem(3, "末页");  // after it: nothing moves
    EXPECT_EQ(s.GetCurSel(), 2);
    // There are four tabs now, so 3 is the last valid index and the count itself is refused.
    EXPECT_EQ(s.SetCurSel(4), kTabBadIndex);
    EXPECT_EQ(s.SetCurSel(-1), kTabBadIndex);
    EXPECT_EQ(s.SetItemData(4, 1), kTabBadIndex);
    EXPECT_EQ(s.SetItemData(0, 99), kTabOk);
    EXPECT_EQ(s.GetItem(0)->data, 99u);
    EXPECT_TRUE(host.heard.empty());  // selecting by the program notifies nobody
}

// Which buttons a style shows and where the tabs then start.
TEST_F(TabTest, TheStyleDecidesTheButtonsAndWhereTabsStart)
{
    // Each button takes b pixels and the tabs start 3 pixels after the last one. With b = 19 that
    // is 41 after two buttons, 79 after four and 98 after five; the close button alone gives 19 +
    // 3, which is kThickness.
    const int b = kThickness - 3;
    const struct {
        const char* name;
        DWORD style;
        int tabs;  // of kEightTabs
        int length;
        std::vector<int> shown;
        int firstLeft;
    } cases[] = {
        {"fitting tabs hide the buttons", TABSTYLE_AUTOHIDE_BUTTONS, 2, 200, {}, 0},
        {"after the close button", TABSTYLE_AUTOHIDE_BUTTONS | TABSTYLE_CLOSE_BUTTON, 2, 200, {kTabHitClose}, kThickness},
        {"close button at the far end", TABSTYLE_AUTOHIDE_BUTTONS | TABSTYLE_CLOSE_BUTTON | TABSTYLE_BUTTONS_AFTER, 2, 200,
         {kTabHitClose}, 0},
        {"one tab never scrolls", TABSTYLE_AUTOHIDE_BUTTONS, 1, 40, {}, 0},
        {"tabs that do not fit", TABSTYLE_AUTOHIDE_BUTTONS, 8, 200, {kTabHitPrevious, kTabHitNext}, 2 * b + 3},
        {"always two buttons", 0, 2, 200, {kTabHitPrevious, kTabHitNext}, 2 * b + 3},
        {"four buttons", TABSTYLE_FOUR_BUTTONS, 2, 200, {kTabHitFirst, kTabHitPrevious, kTabHitNext, kTabHitLast}, 4 * b + 3},
        {"four buttons at the far end", TABSTYLE_FOUR_BUTTONS | TABSTYLE_BUTTONS_AFTER, 2, 200,
         {kTabHitFirst, kTabHitPrevious, kTabHitNext, kTabHitLast}, 0},
        {"four and close", TABSTYLE_FOUR_BUTTONS | TABSTYLE_CLOSE_BUTTON, 2, 200,
         {kTabHitClose, kTabHitFirst, kTabHitPrevious, kTabHitNext, kTabHitLast}, 5 * b + 3},
    };
    for (const auto& c : cases) {
        Host h;
        ASSERT_TRUE(h.Make({c.style}, c.length));
        for (int i = 0; i < c.tabs; ++i)
            h.Strip().InsertItem(i, kEightTabs[size_t(i)].c_str());
        // A button that is not shown has state 0, so any other state counts as shown. The codes
        // are asked in the order the rows list them, close first, because the vectors are compared
        // element by element.
        std::vector<int> shown;
        for (int hit : {kTabHitClose, kTabHitFirst, kTabHitPrevious, kTabHitNext, kTabHitLast})
            if (h.Strip().GetButtonState(hit))
                shown.push_back(hit);
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(h.Strip().GetItem(0)->rect.left, c.firstLeft) << c.name;
        h.DestroyWindow();
    }
}

TEST_F(TabTest, TabsAreAsWideAsTheirLabelsAndOverlapByHalfTheThickness)
{
    const std::vector<std::string> labels{"青枫阁", "积", "Scores"};
    for (DWORD style : {DWORD(TABSTYLE_AUTOHIDE_BUTTONS), DWORD(TABSTYLE_AUTOHIDE_BUTTONS | TABSTYLE_FIXED_WIDTH),
                        DWORD(TABSTYLE_AUTOHIDE_BUTTONS | TABSTYLE_TOP)}) {
        Host h;
        ASSERT_TRUE(h.Make({style}, 400));
        for (size_t i = 0; i < labels.size(); ++i)
            h.Strip().InsertItem(int(i), labels[i].c_str());
        // With fixed width every tab takes the width of the widest label, so it has to be known
        // before the first tab is checked.
        int widest = 0;
        for (const std::string& l : labels)
            widest = std::max(widest, LabelWidth(l));
        int x = 0;
        for (int i = 0; i < 3; ++i) {
            const CustomTabItem& item = *h.Strip().GetItem(i);
            const int t = (style & TABSTYLE_FIXED_WIDTH) ? widest : LabelWidth(labels[size_t(i)]);
            // The tabs leave one edge row of the strip free: they cover rows 0 to 19 with
            // TABSTYLE_TOP and rows 1 to 20 without it.
            const CRect across = (style & TABSTYLE_TOP) ? CRect(0, 0, 0, kThickness - 2) : CRect(0, 1, 0, kThickness - 1);
            EXPECT_EQ(item.rect, CRect(x, across.top, x + kThickness + t + 4, across.bottom)) << style << " " << i;
            EXPECT_EQ(item.labelRect, CRect(x + kThickness / 2, across.top, x + kThickness / 2 + t + 4, across.bottom))
                << style << " " << i;
            // The next tab starts half a thickness before this one ends. For t = 30 the first tab
            // spans 0 to 56 with its label from 11 to 45, and the second starts at 45.
            x += kThickness + t + 4 - kThickness / 2;
        }
        h.DestroyWindow();
    }
}

// Every left press, right press and double click reaches the parent with
// the hit code; the close button and the scroll buttons have their columns.
TEST_F(TabTest, PressesReportTheHitCodeOfEachButtonColumn)
{
    // The points sit at the edges of the columns, so a border that moves by a pixel changes a
    // code. Where the close button's column overlaps its neighbour's, at x 19 in front and x 180
    // at the far end, the close button wins.
    const struct {
        DWORD style;
        std::vector<std::pair<int, int>> xHits;
    } cases[] = {
        // b = 19: close [0, 20), first [19, 39), previous [39, 58), next [58, 78), last [78, 98)
        {TABSTYLE_FOUR_BUTTONS | TABSTYLE_CLOSE_BUTTON,
         {{0, kTabHitClose}, {19, kTabHitClose}, {20, kTabHitFirst}, {38, kTabHitFirst}, {39, kTabHitPrevious},
          {57, kTabHitPrevious}, {58, kTabHitNext}, {77, kTabHitNext}, {78, kTabHitLast}, {97, kTabHitLast}}},
        // At the far end of 200: first [102, 122), previous [122, 142), next [142, 161),
        // last [161, 181), close [180, 200).
        {TABSTYLE_FOUR_BUTTONS | TABSTYLE_CLOSE_BUTTON | TABSTYLE_BUTTONS_AFTER,
         {{101, kTabHitNothing}, {102, kTabHitFirst}, {121, kTabHitFirst}, {122, kTabHitPrevious},
          {142, kTabHitNext}, {160, kTabHitNext}, {161, kTabHitLast}, {179, kTabHitLast}, {180, kTabHitClose},
          {199, kTabHitClose}}},
        // Two buttons: previous [0, 20), next [20, 41).
        {0, {{0, kTabHitPrevious}, {19, kTabHitPrevious}, {20, kTabHitNext}, {40, kTabHitNext}}},
    };
    for (const auto& c : cases) {
        Host h;
        ASSERT_TRUE(h.Make({c.style}, 200));
        if (!(c.style & TABSTYLE_BUTTONS_AFTER))
            h.Strip().InsertItem(0, "页");  // a tab after the buttons, not under the test points
        for (auto [x, hit] : c.xHits) {
            // The strip's own hit test and the code its parent hears are held to the same value,
            // so the two cannot drift apart.
            EXPECT_EQ(h.Strip().HitTest(CPoint(x, 10)), hit) << c.style << " x " << x;
            h.heard.clear();
            platform::SimulateMouse(&h.Strip(), WM_RBUTTONDOWN, CPoint(x, 10));
            ASSERT_EQ(h.heard.size(), 1u);
            EXPECT_EQ(h.heard[0].code, NM_RCLICK);
            EXPECT_EQ(h.heard[0].item, hit) << c.style << " x " << x;
            EXPECT_EQ(h.heard[0].point, CPoint(x, 10));
        }
        h.DestroyWindow();
    }
}

// What the parent hears of each kind of click, in order, and what is
// selected and highlighted after it.
TEST_F(TabTest, ClicksReachTheParentInOrder)
{
    // The clicks are functions of the fixture because they run only after the row's host and tabs
    // exist. The notifications are pairs of code and tab index or hit code, in the order heard;
    // the highlighted tabs are listed by rising index.
    struct Case {
        const char* name;
        DWORD style;
        std::function<void(TabTest&)> clicks;
        std::vector<std::pair<UINT, int>> heard;
        int selected;
        std::vector<int> highlighted;
    };
    // Returns a function instead of a point: where a tab lies is known only once the tabs have
    // been laid out.
    auto press = [](int tab, WPARAM keys = 0) {
        return [tab, keys](TabTest& t) { t.Press(t.On(tab), keys); };
    };
    const Case cases[] = {
        {"another tab", TABSTYLE_AUTOHIDE_BUTTONS, press(1), {{NM_CLICK, 1}, {TABN_SELCHANGE, 1}}, 1, {}},
        {"the selected tab", TABSTYLE_AUTOHIDE_BUTTONS, press(0), {{NM_CLICK, 0}}, 0, {}},
        {"the close button", TABSTYLE_AUTOHIDE_BUTTONS | TABSTYLE_CLOSE_BUTTON,
         [](TabTest& t) { t.Press(CPoint(5, 10)); }, {{NM_CLICK, kTabHitClose}}, 0, {}},
        {"past the last tab", TABSTYLE_AUTOHIDE_BUTTONS, [](TabTest& t) { t.Press(CPoint(190, 10)); },
         {{NM_CLICK, kTabHitNothing}}, 0, {}},
        {"right press", TABSTYLE_AUTOHIDE_BUTTONS,
         [](TabTest& t) { t.Click(WM_RBUTTONDOWN, t.On(1)), t.Click(WM_RBUTTONUP, t.On(1)); }, {{NM_RCLICK, 1}}, 0, {}},
        {"right double click", TABSTYLE_AUTOHIDE_BUTTONS,
         [](TabTest& t) {
             // The system sends the second press of a double click as a double-click message in
             // place of a button-down, so NM_RCLICK is heard once. The releases notify nothing.
             t.Click(WM_RBUTTONDOWN, t.On(2));
             t.Click(WM_RBUTTONUP, t.On(2));
             t.Click(WM_RBUTTONDBLCLK, t.On(2));
             t.Click(WM_RBUTTONUP, t.On(2));
         },
         {{NM_RCLICK, 2}, {NM_RDBLCLK, 2}}, 0, {}},
        {"double click without label editing", TABSTYLE_AUTOHIDE_BUTTONS,
         [](TabTest& t) {
             // The first press already selects tab 1, so the double click adds NM_DBLCLK but no
             // second TABN_SELCHANGE.
             t.Press(t.On(1));
             t.Click(WM_LBUTTONDBLCLK, t.On(1));
             t.Click(WM_LBUTTONUP, t.On(1));
         },
         {{NM_CLICK, 1}, {TABN_SELCHANGE, 1}, {NM_DBLCLK, 1}}, 1, {}},
        {"Ctrl without highlighting selects", TABSTYLE_AUTOHIDE_BUTTONS, press(2, MK_CONTROL),
         {{NM_CLICK, 2}, {TABN_SELCHANGE, 2}}, 2, {}},
        {"Ctrl highlights", TABSTYLE_AUTOHIDE_BUTTONS | TABSTYLE_MULTI_HIGHLIGHT, press(2, MK_CONTROL),
         {{NM_CLICK, 2}, {TABN_HIGHLIGHTCHANGE, 2}}, 0, {2}},
        {"Ctrl twice takes it back", TABSTYLE_AUTOHIDE_BUTTONS | TABSTYLE_MULTI_HIGHLIGHT,
         [](TabTest& t) { t.Press(t.On(2), MK_CONTROL), t.Press(t.On(2), MK_CONTROL); },
         {{NM_CLICK, 2}, {TABN_HIGHLIGHTCHANGE, 2}, {NM_CLICK, 2}, {TABN_HIGHLIGHTCHANGE, 2}}, 0, {}},
        {"Ctrl on the selected tab changes nothing", TABSTYLE_AUTOHIDE_BUTTONS | TABSTYLE_MULTI_HIGHLIGHT,
         press(0, MK_CONTROL), {{NM_CLICK, 0}}, 0, {}},
        {"a plain click clears the other highlights", TABSTYLE_AUTOHIDE_BUTTONS | TABSTYLE_MULTI_HIGHLIGHT,
         [](TabTest& t) { t.Press(t.On(2), MK_CONTROL), t.at->heard.clear(), t.Press(t.On(1)); },
         {{NM_CLICK, 1}, {TABN_SELCHANGE, 1}, {TABN_HIGHLIGHTCHANGE, 1}, {TABN_HIGHLIGHTCHANGE, 2}}, 1, {1}},
    };
    for (const Case& c : cases) {
        Host h;
        // The fixture's helpers have to act on this row's host, not on the fixture's own.
        at = &h;
        ASSERT_TRUE(h.Make({c.style}));
        AddTabs({"青枫阁", "积分榜", "第三页"});
        // Every row starts with tab 0 selected and an empty record, so what is heard afterwards
        // comes from the clicks alone.
        h.Strip().SetCurSel(0);
        h.heard.clear();
        c.clicks(*this);
        EXPECT_EQ(Codes(h.heard), c.heard) << c.name;
        EXPECT_EQ(h.Strip().GetCurSel(), c.selected) << c.name;
        EXPECT_EQ(h.Strip().GetItemCount(), 3) << c.name;
        std::vector<int> highlighted;
        for (int i = 0; i < 3; ++i)
            if (h.Strip().GetItem(i)->highlighted)
                highlighted.push_back(i);
        EXPECT_EQ(highlighted, c.highlighted) << c.name;
        h.DestroyWindow();
        // Set back before h goes out of scope, or the helpers would reach a host that no longer
        // exists.
        at = &host;
    }
}

TEST_F(TabTest, ANotificationCarriesTheTabAndThePoint)
{
    ASSERT_TRUE(host.Make({TABSTYLE_AUTOHIDE_BUTTONS}));
    AddTabs(kPaneTabs);
    host.Strip().SetCurSel(0);
    // The point is taken before the press and compared afterwards, so it must not depend on what
    // the press changes.
    const CPoint at = On(1);
    Press(at);
    ASSERT_EQ(host.heard.size(), 2u);
    for (const Heard& h : host.heard) {
        EXPECT_EQ(h.id, kStripId);
        EXPECT_EQ(h.text, "积分榜");
        // The data AddTabs gave to tab 1; it shows that the fields come from the tab under the
        // mouse, not from tab 0, which was selected before.
        EXPECT_EQ(h.data, 101u);
        EXPECT_EQ(h.point, at);
        EXPECT_EQ(h.labelRect, CRect(host.Strip().GetItem(1)->labelRect));
    }
    EXPECT_EQ(host.heard[0].selected, 0u);  // NM_CLICK comes before anything changes
    EXPECT_EQ(host.heard[1].selected, 1u);
    host.heard.clear();
    // This point lies past the last tab. The click is still reported, once, and with no change of
    // selection.
    Press(CPoint(190, 10));
    ASSERT_EQ(host.heard.size(), 1u);
    EXPECT_EQ(host.heard[0].text, "");  // no tab: no tab fields
    EXPECT_EQ(host.heard[0].data, 0u);
    EXPECT_TRUE(host.heard[0].labelRect.IsRectNull());
}

// A parent that removes the strip when it hears of a click: the strip does
// nothing more with itself.
TEST_F(TabTest, AParentMayRemoveTheStripWhileItHearsOfAClick)
{
    // Deletes the strip inside the notification, while the strip's own mouse handler is still
    // waiting for the answer. After each notification the strip must find out whether it still
    // exists before it touches a member.
    struct Remover : CWnd {
        CCustomTabCtrl* strip = nullptr;
        UINT removeOn = 0;
        std::vector<UINT> heard;
        BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override
        {
            // The code is noted before the strip goes, so the last entry tells which notification
            // removed it.
            heard.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
            if (heard.back() == removeOn) {
                delete strip;
                strip = nullptr;
            }
            *result = 0;
            return TRUE;
        }
    };
    // NM_CLICK and TABN_SELCHANGE come from the same left press, so they remove the strip at two
    // different points of one handler.
    for (UINT removeOn : {UINT(NM_CLICK), UINT(TABN_SELCHANGE), UINT(NM_RCLICK), UINT(NM_DBLCLK)}) {
        Remover parent;
        parent.removeOn = removeOn;
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 100), nullptr, 0));
        parent.strip = new CCustomTabCtrl;
        ASSERT_TRUE(parent.strip->CreateEx(0, CCustomTabCtrl::kClassName, "", WS_CHILD | WS_VISIBLE,
                                           CRect(0, 0, 200, kThickness), &parent, kStripId));
        for (const std::string& label : kPaneTabs)
            parent.strip->InsertItem(parent.strip->GetItemCount(), label.c_str());
        // Tab 0 is selected so that the press on tab 1 is a change; otherwise TABN_SELCHANGE would
        // never come and the strip would stay.
        parent.strip->SetCurSel(0);
        // The strip lies at the parent's origin, so a point in the strip is the same point in the
        // parent, where the mouse is simulated.
        const CPoint point = parent.strip->GetItem(1)->labelRect.CenterPoint();
        const UINT message = removeOn == NM_RCLICK ? WM_RBUTTONDOWN : removeOn == NM_DBLCLK ? WM_LBUTTONDBLCLK
                                                                                             : WM_LBUTTONDOWN;
        platform::SimulateMouse(&parent, message, point);
        EXPECT_EQ(parent.strip, nullptr) << removeOn;
        EXPECT_EQ(parent.heard.back(), removeOn);
        // A strip removed in the middle of a press must not leave the mouse captured, or later
        // input would go to a window that is gone.
        EXPECT_EQ(CWnd::GetCapture(), nullptr) << removeOn;
        // Does nothing when the strip was removed as expected, since the pointer is null then; it
        // frees the strip only if the expectation above failed.
        delete parent.strip;
    }
}

// Eight tabs that do not fit, scrolled with first/previous/next/last.
CCustomTabCtrl& EightTabsWithFourButtons(TabTest& t, int length)
{
    // Works on the fixture's own host, so `at` must still point to it when the tabs are added. The
    // reference returned lives as long as that host's strip.
    EXPECT_TRUE(t.host.Make({TABSTYLE_FOUR_BUTTONS}, length));
    t.AddTabs(kEightTabs);
    return t.host.Strip();
}

// Holding "next": a step at once, then one about every 300 ms (100 ms ticks,
// 250 ms at least between steps) until the last tab ends inside the strip.
TEST_F(TabTest, HoldingNextStepsOnTheTimerUntilTheLastTabFits)
{
    const int length = 200, b = kThickness - 3, start = 4 * b + 3;
    CCustomTabCtrl& s = EightTabsWithFourButtons(*this, length);
    // Finds the first tab from which the rest fits, where holding "next" has to stop. An end
    // exactly at the strip's length counts as fitting here.
    int lastFirst = 0;
    while (LastRightFrom(kEightTabs, lastFirst, start) > length)
        ++lastFirst;
    ASSERT_GE(lastFirst, 3);  // the case needs some steps

    // Ten pixels into the third button: 2 * 19 + 10 = 48.
    const CPoint next(2 * b + 10, 10);
    ASSERT_EQ(s.HitTest(next), kTabHitNext);
    Click(WM_LBUTTONDOWN, next, MK_LBUTTON);
    EXPECT_EQ(s.GetFirstVisible(), 1);
    // A button's state is 1 at rest, 2 under the mouse and 3 while pressed.
    EXPECT_EQ(s.GetButtonState(kTabHitNext), 3);
    // Steps are at least 250 ms apart and ticks come every 100 ms, so each third tick scrolls:
    // tick 2 still shows tab 1 first, tick 3 shows tab 2 and tick 6 tab 3. The loop runs six ticks
    // beyond the last step needed, to show that the strip stops there.
    for (int tick = 1; tick <= 3 * lastFirst + 3; ++tick) {
        platform::AdvanceManualClock(100);
        // Advancing the clock only makes the timer due; pumping delivers it.
        platform::PumpMessages();
        EXPECT_EQ(s.GetFirstVisible(), std::min(1 + tick / 3, lastFirst)) << tick * 100 << " ms";
    }
    EXPECT_LE(s.GetItem(7)->rect.right, length);
    Click(WM_LBUTTONUP, next);
    EXPECT_EQ(s.GetButtonState(kTabHitNext), 1);
    // A press and release with no time between them moves exactly one tab back.
    Press(CPoint(b + 10, 10));  // previous
    EXPECT_EQ(s.GetFirstVisible(), lastFirst - 1);
    platform::AdvanceManualClock(1000);
    platform::PumpMessages();  // released: the timer is gone
    EXPECT_EQ(s.GetFirstVisible(), lastFirst - 1);
}

TEST_F(TabTest, FirstLastAndPreviousJumpWithinTheTabs)
{
    const int length = 200, b = kThickness - 3, start = 4 * b + 3;
    CCustomTabCtrl& s = EightTabsWithFourButtons(*this, length);
    // "last" shows as many tabs as fit, ending with the last.
    int fitting = 7;
    while (fitting > 0 && LastRightFrom(kEightTabs, fitting - 1, start) < length)
        --fitting;
    const CPoint first(10, 10), previous(b + 10, 10), last(3 * b + 10, 10);
    Press(previous);
    EXPECT_EQ(s.GetFirstVisible(), 0);  // nothing before the first
    Press(last);
    EXPECT_EQ(s.GetFirstVisible(), fitting);
    Press(first);
    EXPECT_EQ(s.GetFirstVisible(), 0);
    // The program's selection refits the same way.
    s.SetCurSel(7);
    EXPECT_EQ(s.GetFirstVisible(), fitting);
    // Tab 2 now lies before the first visible one, so the strip scrolls back just far enough to
    // make it the first.
    s.SetCurSel(2);
    EXPECT_EQ(s.GetFirstVisible(), 2);
    // The tab before the first visible one shows as a sliver: clicking it
    // brings it in.
    EXPECT_EQ(s.GetItem(1)->state, kTabClipped);
    EXPECT_EQ(s.GetItem(0)->state, kTabHidden);
    host.heard.clear();
    // One pixel past where the tabs start, at x 80, only the sliver of tab 1 lies under the mouse.
    // The click both selects that tab and scrolls it into full view.
    Press(CPoint(start + 1, 8));
    EXPECT_EQ(Codes(host.heard), (std::vector<std::pair<UINT, int>>{{NM_CLICK, 1}, {TABN_SELCHANGE, 1}}));
    EXPECT_EQ(s.GetFirstVisible(), 1);
}

TEST_F(TabTest, ClickingATabCutByTheEndScrollsItIn)
{
    const int length = 200;
    ASSERT_TRUE(host.Make({TABSTYLE_AUTOHIDE_BUTTONS}, length));
    AddTabs(kEightTabs);
    CCustomTabCtrl& s = host.Strip();
    s.SetCurSel(0);
    // At most one tab can match. The next one starts 11 pixels before this one's end, so beyond
    // 189, and its left edge plus 22 is already past 200.
    int cut = -1;
    for (int i = 0; i < 8; ++i)
        if (s.GetItem(i)->rect.left + kThickness < length && s.GetItem(i)->rect.right > length)
            cut = i;
    // Without a cut tab there is nothing to test, and a cut tab 0 could not be scrolled any
    // further in.
    ASSERT_GE(cut, 1);
    // A full thickness from the left edge is clear of the part shared with the tab before, so the
    // press belongs to the cut tab.
    Press(CPoint(s.GetItem(cut)->rect.left + kThickness, 10));
    EXPECT_EQ(s.GetCurSel(), cut);
    EXPECT_LE(s.GetItem(cut)->rect.right, length);
    EXPECT_GT(s.GetFirstVisible(), 0);
}

TEST_F(TabTest, HoverLightsTheButtonUnderTheMouseAndPressesTrackIt)
{
    const int b = kThickness - 3;
    ASSERT_TRUE(host.Make({TABSTYLE_FOUR_BUTTONS}));
    AddTabs(kEightTabs);
    CCustomTabCtrl& s = host.Strip();
    const CPoint next(2 * b + 10, 10), last(3 * b + 10, 10), tab = On(0);
    // Gives the states in the order first, previous, next, last, as the steps below list them.
    auto states = [&] {
        std::vector<int> out;
        for (int hit : {kTabHitFirst, kTabHitPrevious, kTabHitNext, kTabHitLast})
            out.push_back(s.GetButtonState(hit));
        return out;
    };
    // The steps run on one strip and build on each other: what a move with the button held shows
    // depends on where the press began. Only the button that was pressed returns to state 3, and
    // after the release nothing is lit until the mouse moves again.
    const struct {
        UINT message;
        CPoint at;
        WPARAM keys;
        std::vector<int> states;
    } steps[] = {
        {WM_MOUSEMOVE, next, 0, {1, 1, 2, 1}},
        {WM_MOUSEMOVE, last, 0, {1, 1, 1, 2}},
        {WM_MOUSEMOVE, tab, 0, {1, 1, 1, 1}},
        {WM_MOUSEMOVE, next, MK_LBUTTON, {1, 1, 1, 1}},  // dragged over from elsewhere
        {WM_LBUTTONDOWN, next, MK_LBUTTON, {1, 1, 3, 1}},
        {WM_MOUSEMOVE, last, MK_LBUTTON, {1, 1, 1, 1}},  // off the pressed one
        {WM_MOUSEMOVE, next, MK_LBUTTON, {1, 1, 3, 1}},  // back on it
        {WM_LBUTTONUP, next, 0, {1, 1, 1, 1}},
        {WM_MOUSEMOVE, next, 0, {1, 1, 2, 1}},
    };
    for (const auto& step : steps) {
        Click(step.message, step.at, step.keys);
        EXPECT_EQ(states(), step.states) << step.message << " at " << step.at.x;
    }
    // The last step left "next" lit. No further move reaches the strip once the mouse is outside,
    // so only the leave message can put it out.
    platform::SimulateMouseLeaveAll();
    platform::PumpMessages();
    EXPECT_EQ(states(), (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(TabTest, HighlightingFollowsTheStyle)
{
    ASSERT_TRUE(host.Make({TABSTYLE_AUTOHIDE_BUTTONS}));
    AddTabs({"甲", "乙", "丙"});
    CCustomTabCtrl& s = host.Strip();
    s.SetCurSel(1);
    // Without the style the call is refused even for a valid index.
    EXPECT_EQ(s.HighlightItem(0, FALSE, TRUE), kTabNoHighlightStyle);
    // Changing the style on a living strip has to bring the highlights into line at once: turning
    // it on marks the selected tab, and turning it off below clears every mark.
    s.ModifyStyle(0, TABSTYLE_MULTI_HIGHLIGHT);
    EXPECT_TRUE(s.GetItem(1)->highlighted);  // the selected tab
    EXPECT_EQ(s.HighlightItem(2, FALSE, TRUE), kTabOk);
    EXPECT_TRUE(s.GetItem(2)->highlighted);
    EXPECT_FALSE(s.GetItem(2)->highlightChanged);  // marked only from the mouse
    EXPECT_EQ(s.HighlightItem(5, FALSE, TRUE), kTabBadIndex);
    s.ModifyStyle(TABSTYLE_MULTI_HIGHLIGHT, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(s.GetItem(i)->highlighted) << i;
    EXPECT_FALSE(s.GetStyle() & TABSTYLE_MULTI_HIGHLIGHT);
}

TEST_F(TabTest, ANewFontMeasuresTheTabsAgain)
{
    ASSERT_TRUE(host.Make({TABSTYLE_AUTOHIDE_BUTTONS}));
    AddTabs(kPaneTabs);
    CCustomTabCtrl& s = host.Strip();
    const int before = s.GetItem(0)->rect.Width();
    LOGFONT lf{};
    ::GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    // A negative height asks for the height of the characters themselves, without the font's
    // internal leading.
    lf.lfHeight = -24;
    s.SetControlFont(lf, TRUE);
    // The margin keeps a change of a pixel or two from passing as a new measurement.
    EXPECT_GT(s.GetItem(0)->rect.Width(), before + 15);
}

// Reads a window's painted pixel.
COLORREF Pixel(CWnd& w, int x, int y)
{
    // The start value has its high byte set, so it equals no plain RGB colour and a failed read
    // cannot match an expected one by chance.
    COLORREF c = 0xFFFFFFFF;
    EXPECT_TRUE(platform::GrabClientPixels(&w, x, y, &c)) << x << "," << y;
    return c;
}

TEST_F(TabTest, PaintingFillsTabsAndDrawsTheBaseLineOpenUnderTheSelection)
{
    const COLORREF black = GetSysColor(COLOR_BTNTEXT);
    ASSERT_TRUE(host.Make({TABSTYLE_AUTOHIDE_BUTTONS, TABSTYLE_AUTOHIDE_BUTTONS | TABSTYLE_TOP}));
    for (int strip : {0, 1}) {
        AddTabs(kPaneTabs, strip);
        host.Strip(strip).SetCurSel(0);
        // Paints at once; the pixels are read below without the message queue being pumped.
        host.Strip(strip).UpdateWindow();
    }
    // The base line lies on the side where the tabs open: row 1 without TABSTYLE_TOP and row 20
    // with it. The fill is sampled two rows further into the tab, at rows 3 and 18.
    const struct {
        int strip;
        int baseY, fillY;
    } cases[] = {{0, 1, 3}, {1, kThickness - 2, kThickness - 4}};
    for (const auto& c : cases) {
        CCustomTabCtrl& s = host.Strip(c.strip);
        const CRect selected = s.GetItem(0)->labelRect, other = s.GetItem(1)->labelRect;
        EXPECT_EQ(Pixel(s, 195, kThickness / 2), kTabStripBackground) << c.strip;
        EXPECT_EQ(Pixel(s, selected.left, c.fillY), kTabFillEmphasised) << c.strip;
        // Three pixels past the label is still inside the tab, in the part that runs on for half a
        // thickness beyond its label.
        EXPECT_EQ(Pixel(s, other.right + 3, c.fillY), kTabFill) << c.strip;
        EXPECT_EQ(Pixel(s, selected.left, c.baseY), kTabFillEmphasised) << c.strip;  // open under the selection
        EXPECT_EQ(Pixel(s, other.right + 3, c.baseY), black) << c.strip;
        // The base line ends with the last tab; two pixels further there is background again.
        EXPECT_EQ(Pixel(s, s.GetItem(1)->rect.right + 2, c.baseY), kTabStripBackground) << c.strip;
    }
}

TEST_F(TabTest, ButtonsShowTheirGlyphOnAPushButtonFace)
{
    const int b = kThickness - 3;
    const COLORREF black = GetSysColor(COLOR_BTNTEXT), face = GetSysColor(COLOR_BTNFACE);
    ASSERT_TRUE(host.Make({TABSTYLE_FOUR_BUTTONS | TABSTYLE_CLOSE_BUTTON}));
    AddTabs(kEightTabs);
    CCustomTabCtrl& s = host.Strip();
    s.UpdateWindow();
    // Next: painted columns [3b + 2, 4b + 2) after the close button, rows [2, H - 1);
    // its glyph's top-left at (left + 5, 8); glyph row 3 is "...###..".
    const int left = b + 2 * b + 2, glyphX = left + (b - 8) / 2, glyphY = 2 + (b - 7) / 2;
    // Columns 3 and 5 are the ends of the row's black run and columns 2 and 6 lie just outside it,
    // so a glyph shifted by one pixel fails.
    EXPECT_EQ(Pixel(s, glyphX + 3, glyphY + 3), black);
    EXPECT_EQ(Pixel(s, glyphX + 5, glyphY + 3), black);
    EXPECT_EQ(Pixel(s, glyphX + 2, glyphY + 3), face);
    EXPECT_EQ(Pixel(s, glyphX + 6, glyphY + 3), face);
    EXPECT_EQ(Pixel(s, left, 2), GetSysColor(COLOR_3DLIGHT));  // raised
    // The close cross: its row 0 is "##....##", one pixel right for the odd width.
    const int closeX = 1 + (b - 8) / 2 + 1;
    EXPECT_EQ(Pixel(s, closeX, glyphY), black);
    EXPECT_EQ(Pixel(s, closeX + 2, glyphY), face);
    // Pressed, the frame is a flat shadow.
    Click(WM_LBUTTONDOWN, CPoint(left + 5, 10), MK_LBUTTON);
    s.UpdateWindow();
    EXPECT_EQ(Pixel(s, left, 2), GetSysColor(COLOR_3DSHADOW));
    // Ends the hold, so the press does not stay active into the end of the test.
    Click(WM_LBUTTONUP, CPoint(left + 5, 10));
}

TEST_F(TabTest, WithoutTabsOnlyTheBackgroundAndTheCloseButtonShow)
{
    ASSERT_TRUE(host.Make({TABSTYLE_AUTOHIDE_BUTTONS, TABSTYLE_AUTOHIDE_BUTTONS | TABSTYLE_CLOSE_BUTTON}));
    for (int strip : {0, 1}) {
        host.Strip(strip).Invalidate();
        host.Strip(strip).UpdateWindow();
    }
    // A grid over the whole strip, since a tab, button or line left over could be anywhere in it.
    for (int x = 0; x < 200; x += 7)
        for (int y = 0; y < kThickness; y += 3)
            EXPECT_EQ(Pixel(host.Strip(0), x, y), kTabStripBackground) << x << "," << y;
    EXPECT_EQ(Pixel(host.Strip(1), 3, 18), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(Pixel(host.Strip(1), 0, 5), GetSysColor(COLOR_BTNTEXT));  // the area's frame
    EXPECT_EQ(Pixel(host.Strip(1), 60, 10), kTabStripBackground);
}

// A vertical strip is the horizontal one turned a quarter: strip x runs up
// from the window's bottom, strip y rightward; its clicks map back.
TEST_F(TabTest, AVerticalStripIsTheHorizontalOneTurned)
{
    const int length = 200;
    ASSERT_TRUE(host.Make({TABSTYLE_FOUR_BUTTONS, TABSTYLE_FOUR_BUTTONS | TABSTYLE_VERTICAL}, length, 260));
    for (int strip : {0, 1}) {
        AddTabs(kPaneTabs, strip);
        host.Strip(strip).SetCurSel(1);
        host.Strip(strip).UpdateWindow();
    }
    CCustomTabCtrl &flat = host.Strip(0), &turned = host.Strip(1);
    int differing = 0;
    // The pixel at (x, y) of the flat strip must appear at (y, 199 - x) of the turned one, so the
    // left end (0, 5) is found at the bottom, at (5, 199). Differences are counted and checked
    // once, as a fault could otherwise report thousands of pixels.
    for (int x = 0; x < length; ++x)
        for (int y = 0; y < kThickness; ++y)
            differing += Pixel(flat, x, y) != Pixel(turned, y, length - 1 - x);
    EXPECT_EQ(differing, 0);
    host.heard.clear();
    // A point in strip coordinates, which has to be turned into window coordinates before it is
    // sent: (90, 10) goes out as (10, 110).
    const CPoint strip = On(0, 1);
    platform::SimulateMouse(&turned, WM_LBUTTONDOWN, CPoint(strip.y, length - strip.x));
    platform::SimulateMouse(&turned, WM_LBUTTONUP, CPoint(strip.y, length - strip.x));
    EXPECT_EQ(Codes(host.heard), (std::vector<std::pair<UINT, int>>{{NM_CLICK, 0}, {TABN_SELCHANGE, 0}}));
}

TEST_F(TabTest, DockingTakesItsSideOfTheRemainingArea)
{
    // The area is 300 by 200 with its corner at (10, 20). A strip takes its thickness from one
    // side and stretches along all of it, whatever length it was made with; at the top it covers
    // rows 20 to 41 and the rest starts at 42.
    const struct {
        DWORD style;
        CRect place, rest;
    } cases[] = {
        {TABSTYLE_TOP, {10, 20, 310, 20 + kThickness}, {10, 20 + kThickness, 310, 220}},
        {0, {10, 220 - kThickness, 310, 220}, {10, 20, 310, 220 - kThickness}},
        {TABSTYLE_VERTICAL | TABSTYLE_TOP, {10, 20, 10 + kThickness, 220}, {10 + kThickness, 20, 310, 220}},
        {TABSTYLE_VERTICAL, {310 - kThickness, 20, 310, 220}, {10, 20, 310 - kThickness, 220}},
    };
    for (const auto& c : cases) {
        Host h;
        ASSERT_TRUE(h.Make({c.style}, 120, 300));
        // The rectangle goes both ways: it enters as the free area and comes back without the side
        // the strip took, so that the next bar can dock in what is left.
        AFX_SIZEPARENTPARAMS layout{nullptr, RECT{10, 20, 310, 220}, SIZE{0, 0}, TRUE};
        h.Strip().SendMessage(WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
        CRect placed;
        h.Strip().GetWindowRect(&placed);
        // The window's place is given in screen coordinates, while the rows are in the host's.
        h.ScreenToClient(&placed);
        EXPECT_EQ(placed, c.place) << c.style;
        EXPECT_EQ(CRect(layout.rect), c.rest) << c.style;
        h.DestroyWindow();
    }
}

}  // namespace
}  // namespace tabtest
