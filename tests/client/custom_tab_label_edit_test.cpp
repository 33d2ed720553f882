// Editing a tab's label in place: how editing ends (Enter, Escape, clicks
// here and elsewhere) and what the parent hears, the label's limit, the
// strip scrolling along with a growing label, and a picture of the strip's
// states taken while a label is edited.
#include "tests/client/custom_tab_host.h"

#include <QPixmap>
#include <QWidget>

namespace tabtest {
namespace {

// Drives tab strips through in-place label editing and compares the outcome with what the parent
// dialog heard. Opening the editor blocks: EditLabel, called directly or by way of a double click,
// runs a message loop and returns once editing has ended. Keystrokes and checks meant for an open
// editor are therefore queued in a Script, which is started before the blocking call, and the
// results are examined after it. The helpers act on the host that `at` points to, so a case can
// swap in a dialog of its own.
constexpr DWORD kEditable = TABSTYLE_AUTOHIDE_BUTTONS | TABSTYLE_EDIT_LABELS;
using Notes = std::vector<std::pair<UINT, int>>;

// Strip and Label go through `at` and so follow a case that swaps in its own host, whereas
// MakeThree builds the fixture's `host`.
class EditTest : public TabTest {
public:
    // Tabs "青枫阁", "积分榜", "第三页" with the second selected.
    void MakeThree(DWORD style = kEditable)
    {
        ASSERT_TRUE(host.Make({style}));
        AddTabs({"青枫阁", "积分榜", "第三页"});
        host.Strip().SetCurSel(1);
        // Drops whatever the setup made the strip notify, so that a test's list starts with its
        // own first action.
        host.heard.clear();
    }
    // A double click on tab 1 while the script runs inside the editor's loop.
    void DoubleClickEditing(Script& script)
    {
        const CPoint at = On(1);
        Press(at);
        script.Start();
        Click(WM_LBUTTONDBLCLK, at);  // returns when editing has ended
        Click(WM_LBUTTONUP, at);
    }
    CCustomTabCtrl& Strip() { return at->Strip(); }
    // A missing tab reads as "?", which makes a comparison fail instead of dereferencing null.
    std::string Label(int i) { return Strip().GetItem(i) ? Strip().GetItem(i)->text : "?"; }
};

TEST_F(EditTest, EditingEndsByKeysAndClicksAsTheParentHearsIt)
{
    struct Case {
        const char* name;
        // Takes the fixture as a parameter because the table is built before any case's host
        // exists; the steps find the current one through `at`.
        std::function<void(EditTest&)> steps;  // inside the editor's loop
        LRESULT updateReply;                   // the parent's answer to TABN_LABELUPDATE
        std::string label;
        // NM_DBLCLK comes last in these lists because the double click is reported after the
        // editor's loop returns; whatever happens during editing is heard before it.
        Notes heard;
        int selected;
    };
    const Case cases[] = {
        {"Enter keeps what was typed",
         [](EditTest& t) {
             // Typing replaces the old label instead of extending it: the result is "新名", not
             // "积分榜新名".
             platform::SimulateText("新名");
             EXPECT_EQ(t.Label(1), "新名");  // the label follows every keystroke
             platform::SimulateKey(VK_RETURN);
         },
         0, "新名", {{NM_CLICK, 1}, {TABN_LABELUPDATE, 1}, {NM_DBLCLK, 1}}, 1},
        {"Escape brings the old label back",
         [](EditTest& t) {
             platform::SimulateText("abc");
             EXPECT_EQ(t.Label(1), "abc");
             platform::SimulateKey(VK_ESCAPE);
         },
         0, "积分榜", {{NM_CLICK, 1}, {NM_DBLCLK, 1}}, 1},
        {"the parent keeps the editor open",
         [](EditTest& t) {
             platform::SimulateText("x");
             // The reply of 1 to TABN_LABELUPDATE leaves the editor open after Enter. Escape then
             // restores "积分榜", not the "x" that was offered, and sends no second update.
             platform::SimulateKey(VK_RETURN);
             EXPECT_NE(t.Strip().GetLabelEditor(), nullptr);
             platform::SimulateKey(VK_ESCAPE);
         },
         1, "积分榜", {{NM_CLICK, 1}, {TABN_LABELUPDATE, 1}, {NM_DBLCLK, 1}}, 1},
        {"a click on another tab ends editing and selects that tab",
         [](EditTest& t) {
             platform::SimulateText("y");
             // The one click does two things in order: it commits "y" for tab 1, then acts as a
             // normal click on tab 0. The pending NM_DBLCLK still names tab 1, although tab 0 is
             // selected by then.
             t.Press(t.On(0));
         },
         0, "y", {{NM_CLICK, 1}, {TABN_LABELUPDATE, 1}, {NM_CLICK, 0}, {TABN_SELCHANGE, 0}, {NM_DBLCLK, 1}}, 0},
        {"a click on the edited tab beside the editor is ignored",
         [](EditTest& t) {
             platform::SimulateText("z");
             // Read after typing, since the tab's rectangle can change with its label. HitTest
             // then confirms that the point belongs to tab 1, so the click is ignored for being on
             // the edited tab and not for missing the tabs.
             const CRect tab = t.Strip().GetItem(1)->rect;
             ASSERT_EQ(t.Strip().HitTest(CPoint(tab.left + 9, 10)), 1);
             t.Press(CPoint(tab.left + 9, 10));
             EXPECT_NE(t.Strip().GetLabelEditor(), nullptr);
             platform::SimulateKey(VK_RETURN);
         },
         0, "z", {{NM_CLICK, 1}, {TABN_LABELUPDATE, 1}, {NM_DBLCLK, 1}}, 1},
        {"a click in the editor stays in it",
         [](EditTest& t) {
             platform::SimulateText("q");
             // The middle of the label lies under the editor, so the strip reports no second
             // NM_CLICK.
             t.Press(t.On(1));
             EXPECT_NE(t.Strip().GetLabelEditor(), nullptr);
             platform::SimulateKey(VK_RETURN);
         },
         0, "q", {{NM_CLICK, 1}, {TABN_LABELUPDATE, 1}, {NM_DBLCLK, 1}}, 1},
        {"a click on another window ends editing and goes nowhere",
         [](EditTest& t) {
             platform::SimulateText("w");
             CWnd* other = t.at->GetDlgItem(kOtherButtonId);
             ASSERT_NE(other, nullptr);
             platform::SimulateMouse(other, WM_LBUTTONDOWN, CPoint(5, 5));
             platform::SimulateMouse(other, WM_LBUTTONUP, CPoint(5, 5));
         },
         0, "w", {{NM_CLICK, 1}, {TABN_LABELUPDATE, 1}, {NM_DBLCLK, 1}}, 1},
        {"right clicks and double clicks wait",
         [](EditTest& t) {
             t.Click(WM_RBUTTONDOWN, t.On(2));
             t.Click(WM_RBUTTONUP, t.On(2));
             t.Click(WM_LBUTTONDBLCLK, t.On(2));
             EXPECT_NE(t.Strip().GetLabelEditor(), nullptr);
             platform::SimulateKey(VK_ESCAPE);
         },
         0, "积分榜", {{NM_CLICK, 1}, {NM_DBLCLK, 1}}, 1},
        {"the label stops at 30 bytes",
         [](EditTest&) {
             // 26 letters and the digits 0 to 3 make 30 bytes; the remaining six digits are
             // dropped.
             platform::SimulateText("abcdefghijklmnopqrstuvwxyz0123456789");
             platform::SimulateKey(VK_RETURN);
         },
         0, "abcdefghijklmnopqrstuvwxyz0123", {{NM_CLICK, 1}, {TABN_LABELUPDATE, 1}, {NM_DBLCLK, 1}}, 1},
        {"a Chinese character that would pass 30 bytes is refused",
         [](EditTest&) {
             // These characters take two bytes each in the label: "a" and fourteen of them make 29
             // bytes, and a fifteenth would make 31. It is refused whole, not split to fill the
             // last byte.
             platform::SimulateText("a一二三四五六七八九十一二三四五六");
             platform::SimulateKey(VK_RETURN);
         },
         0, "a一二三四五六七八九十一二三四", {{NM_CLICK, 1}, {TABN_LABELUPDATE, 1}, {NM_DBLCLK, 1}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host h;
        at = &h;
        ASSERT_TRUE(h.Make({kEditable}));
        AddTabs({"青枫阁", "积分榜", "第三页"});
        h.Strip().SetCurSel(1);
        h.heard.clear();
        // Captures the case by reference; a nonzero answer to TABN_LABELUPDATE keeps the editor
        // open, and other notifications get 0.
        h.reply = [&](const Heard& n) { return n.code == TABN_LABELUPDATE ? c.updateReply : 0; };
        Script script(&h.Strip());
        // Runs first inside the editor's loop and checks the starting state, focus and old text
        // included, before the case's own steps change it.
        script.Then([&] {
            ASSERT_NE(h.Strip().GetLabelEditor(), nullptr);
            EXPECT_EQ(CWnd::GetFocus(), h.Strip().GetLabelEditor());
            EXPECT_EQ(h.Strip().GetLabelEditor()->GetWindowText(), "积分榜");
            c.steps(*this);
        });
        const CPoint point = On(1);
        Press(point);
        // Start merely posts a message, so the steps wait for the loop that the double click
        // opens. It has to come before that click, which does not return until editing has ended.
        script.Start();
        Click(WM_LBUTTONDBLCLK, point);
        Click(WM_LBUTTONUP, point);
        EXPECT_EQ(h.Strip().GetLabelEditor(), nullptr);
        EXPECT_EQ(h.Strip().GetItem(1)->text, c.label);
        EXPECT_EQ(Codes(h.heard), c.heard);
        EXPECT_EQ(h.Strip().GetCurSel(), c.selected);
        for (const Heard& n : h.heard)
            if (n.code == TABN_LABELUPDATE) {
                // With a nonzero reply the final label is the restored one, so the text heard at
                // the update has to be compared with the typed "x".
                EXPECT_EQ(n.text, c.updateReply ? "x" : c.label);  // the parent sees the new text
            }
        EXPECT_TRUE(h.commands.empty());  // the other window never saw the click
        h.DestroyWindow();
        at = &host;
    }
}

TEST_F(EditTest, EditingIsRefusedWhereItCannotBe)
{
    MakeThree();
    EXPECT_EQ(Strip().EditLabel(3), kTabBadIndex);
    EXPECT_EQ(Strip().EditLabel(-1), kTabBadIndex);
    // Tab 0 exists but tab 1 is selected, so this refusal is about the selection and not the
    // index.
    EXPECT_EQ(Strip().EditLabel(0), kTabNotSelected);
    Script script(&Strip());
    int nested = 0;
    // The nested call is refused at once and leaves the outer editor running; the next step's
    // Escape ends that one. The outer call still returns kTabOk, as cancelling is not an error.
    script.Then([&] { nested = Strip().EditLabel(1); }).Then([] { platform::SimulateKey(VK_ESCAPE); });
    script.Start();
    EXPECT_EQ(Strip().EditLabel(1), kTabOk);
    EXPECT_EQ(nested, kTabAlreadyEditing);
    host.DestroyWindow();

    // The single tab is valid and selected, which leaves the style as the reason for refusal: one
    // lacks TABSTYLE_EDIT_LABELS, the other has it but is vertical.
    for (auto [style, result] : {std::pair{DWORD(TABSTYLE_AUTOHIDE_BUTTONS), kTabNoEditStyle},
                                 std::pair{DWORD(kEditable | TABSTYLE_VERTICAL), kTabVerticalEdit}}) {
        Host h;
        ASSERT_TRUE(h.Make({style}));
        h.Strip().InsertItem(0, "页");
        h.Strip().SetCurSel(0);
        EXPECT_EQ(h.Strip().EditLabel(0), result);
        EXPECT_EQ(h.Strip().GetLabelEditor(), nullptr);
        h.DestroyWindow();
    }
}

TEST_F(EditTest, ADoubleClickOnATabThatIsNotSelectedEditsNothing)
{
    MakeThree(kEditable | TABSTYLE_MULTI_HIGHLIGHT);
    // Ctrl leaves the selection where it is: tab 2 is not selected, no editor.
    Press(On(2), MK_CONTROL);
    Click(WM_LBUTTONDBLCLK, On(2), MK_CONTROL);
    Click(WM_LBUTTONUP, On(2));
    EXPECT_EQ(Strip().GetCurSel(), 1);
    // Each of the two Ctrl presses, the plain one and the double click, changes tab 2's highlight.
    // The double click adds NM_DBLCLK but no second NM_CLICK, and no TABN_SELCHANGE appears.
    EXPECT_EQ(Codes(host.heard),
              (Notes{{NM_CLICK, 2}, {TABN_HIGHLIGHTCHANGE, 2}, {TABN_HIGHLIGHTCHANGE, 2}, {NM_DBLCLK, 2}}));
}

// A label growing past the strip's end scrolls the strip so that the tab
// stays in view; once it is the first visible tab the editor is cut at the end.
TEST_F(EditTest, AGrowingLabelScrollsTheStripAlong)
{
    const int length = 200;
    ASSERT_TRUE(host.Make({kEditable}, length));
    AddTabs({"一", "二", "三", "四", "五", "六"});
    Strip().SetCurSel(5);
    const int firstBefore = Strip().GetFirstVisible();
    // Leaves room for a partial scroll: starting from 0 to 2, the first text must move the strip
    // on, yet stop before tab 5.
    ASSERT_LE(firstBefore, 2);
    Script script(&Strip());
    int firstAfterSome = -1;
    // Converts the editor's screen rectangle to strip coordinates, so its right edge can be
    // compared with `length`.
    auto editorRight = [&] {
        CRect r;
        Strip().GetLabelEditor()->GetWindowRect(&r);
        Strip().ScreenToClient(&r);
        return r.right;
    };
    script
        .Then([&] {
            platform::SimulateText("abcdefghij");
            firstAfterSome = Strip().GetFirstVisible();
            EXPECT_LE(Strip().GetItem(5)->labelRect.right, length);
            EXPECT_LE(editorRight(), length);
        })
        .Then([&] {
            // Ten letters are already there, so these ten two-byte characters fill the label to
            // exactly 30 bytes and none is refused.
            platform::SimulateText("一二三四五六七八九十");
            EXPECT_EQ(Strip().GetFirstVisible(), 5);
            // With tab 5 already first there is nothing left to scroll away: the label runs beyond
            // 200 while the editor stops at 200.
            EXPECT_GT(Strip().GetItem(5)->labelRect.right, length);
            EXPECT_EQ(editorRight(), length);  // cut at the end
            platform::SimulateKey(VK_RETURN);
        });
    script.Start();
    EXPECT_EQ(Strip().EditLabel(5), kTabOk);
    EXPECT_GT(firstAfterSome, firstBefore);
    EXPECT_LT(firstAfterSome, 5);
    EXPECT_EQ(Label(5), "abcdefghij一二三四五六七八九十");
}

// The dialog goes while its strip edits a label: the loop ends with it.
TEST_F(EditTest, TheEditorsLoopEndsWhenTheStripGoes)
{
    // On the heap so that a step can delete the dialog while EditLabel is still on the call stack.
    auto* h = new Host;
    ASSERT_TRUE(h->Make({kEditable}));
    h->Strip().InsertItem(0, "页");
    h->Strip().SetCurSel(0);
    Script script(&h->Strip());
    script.Then([&] { platform::SimulateText("ab"); }).Then([&] {
        h->DestroyWindow();
        delete h;
        // `h` is captured by reference, so clearing it here shows the test body that this step
        // ran.
        h = nullptr;
    });
    script.Start();
    // Taken beforehand because `h` is null once EditLabel returns; after that call this pointer
    // dangles and must not be used.
    CCustomTabCtrl* strip = &h->Strip();
    EXPECT_EQ(strip->EditLabel(0), kTabOk);
    EXPECT_EQ(h, nullptr);
    platform::SimulateKey('C');  // nothing is listening any more
}

// One picture of the strip's looks: the advert pane's two tabs, a scrolled
// strip with four buttons, highlights with a close button at the far end,
// tabs standing on the lower edge, a label being edited, and a vertical strip.
TEST_F(EditTest, PictureOfTheStripsStates)
{
    const int length = 240;
    ASSERT_TRUE(host.Make({TABSTYLE_TOP | TABSTYLE_AUTOHIDE_BUTTONS, TABSTYLE_FOUR_BUTTONS,
                           TABSTYLE_MULTI_HIGHLIGHT | TABSTYLE_CLOSE_BUTTON | TABSTYLE_BUTTONS_AFTER,
                           TABSTYLE_TOP | TABSTYLE_AUTOHIDE_BUTTONS | TABSTYLE_CLOSE_BUTTON, kEditable,
                           TABSTYLE_VERTICAL | TABSTYLE_AUTOHIDE_BUTTONS},
                          length, 260));
    const std::vector<std::string> pages{"第一页", "第二页", "第三页", "第四页", "第五页", "第六页", "第七页"};
    AddTabs({"青枫阁", "积分榜"}, 0);
    host.Strip(0).SetCurSel(0);
    AddTabs(pages, 1);
    host.Strip(1).SetCurSel(4);
    // x is 2 * (22 - 3) + 10 = 48, ten pixels into the third 19-pixel button slot.
    Click(WM_MOUSEMOVE, CPoint(2 * (kThickness - 3) + 10, 10), 0, 1);  // "next" lit
    AddTabs({"甲", "乙", "丙", "丁"}, 2);
    host.Strip(2).SetCurSel(1);
    // Ctrl highlights tab 3 while tab 1 stays selected, so both looks appear in one strip.
    Press(On(3, 2), MK_CONTROL, 2);
    AddTabs({"青枫阁", "积分榜", "设置"}, 3);
    host.Strip(3).SetCurSel(1);
    AddTabs({"青枫阁", "积分榜", "第三页"}, 4);
    host.Strip(4).SetCurSel(1);
    AddTabs({"青枫阁", "积分榜"}, 5);
    host.Strip(5).SetCurSel(1);
    // Confirms the lit button and the highlight before the picture is taken, as the picture itself
    // is not compared with anything.
    ASSERT_EQ(host.Strip(1).GetButtonState(kTabHitNext), 2);
    ASSERT_TRUE(host.Strip(2).GetItem(3)->highlighted);

    Script script(&host.Strip(4));
    script.Then([] { platform::SimulateText("改名"); })
        .Then([&] {
            // Paints what is still pending, strips first and then the dialog, so that the grab
            // shows current states. It happens inside the editor's loop because the editor is gone
            // once EditLabel returns.
            for (int i = 0; i < host.count; ++i)
                host.Strip(i).UpdateWindow();
            host.UpdateWindow();
            EXPECT_TRUE(host.GetWidget()->grab().save("custom_tab_states.png"));
            platform::SimulateKey(VK_ESCAPE);
        });
    script.Start();
    EXPECT_EQ(host.Strip(4).EditLabel(1), kTabOk);
}

}  // namespace
}  // namespace tabtest
