// Standard controls: button clicks and check boxes, owner-drawn buttons with
// DRAWITEMSTRUCT, reflected notifications, static colours from the parent,
// edits and combo boxes with GBK texts.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QScrollBar>

#include "platform/core/message_queue.h"
#include "platform/gui/controls.h"

namespace {

// Parent window of the controls under test. It records what they report as (control id,
// notification code) pairs and as copies of draw requests, and the tests compare these.
class Parent : public CWnd {
public:
    std::vector<std::pair<int, int>> commands;  // id, code
    std::vector<DRAWITEMSTRUCT> draws;
    HBRUSH staticBrush = nullptr;
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    void OnDrawItem(int id, DRAWITEMSTRUCT* dis) override
    {
        // Copied by value, as the test reads it after the painting call has returned.
        draws.push_back(*dis);
        CWnd::OnDrawItem(id, dis);  // reflects to the control
    }
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT type) override
    {
        // Without a brush set by the test, statics keep the colours of the base class.
        if (type == CTLCOLOR_STATIC && staticBrush) {
            dc->SetTextColor(RGB(200, 0, 0));
            return staticBrush;
        }
        return CWnd::OnCtlColor(dc, wnd, type);
    }
};

// Draws when the parent passes the request on, so drawn also counts the requests reflected through
// Parent::OnDrawItem.
class OwnerButton : public CButton {
public:
    int drawn = 0;
    UINT lastState = 0;
    void DrawItem(DRAWITEMSTRUCT* dis) override
    {
        ++drawn;
        lastState = dis->itemState;
        CDC::FromHandle(dis->hDC)->FillSolidRect(&dis->rcItem, RGB(0, 0, 200));
    }
};

// A control that takes its own click (reflection), as an image button does.
class SelfClicking : public CButton {
public:
    int own = 0;
    bool letParentSee = true;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
            ++own;
            // FALSE lets the notification go on to the parent's OnCommand, TRUE ends it here.
            return letParentSee ? FALSE : TRUE;
        }
        return CButton::OnChildNotify(message, wParam, lParam, result);
    }
};

// Controls are locals of the test bodies, so their objects are gone before TearDown destroys the
// parent; the pump then empties the queue for the next test.
class ControlsTest : public ::testing::Test {
protected:
    Parent parent;
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        platform::PumpMessages();
    }
    void Click(CWnd* w, POINT at = {5, 5})
    {
        platform::SimulateMouse(w, WM_LBUTTONDOWN, at);
        platform::SimulateMouse(w, WM_LBUTTONUP, at);
    }
};

TEST_F(ControlsTest, APushButtonClickReachesTheParentOnlyWhenReleasedInside)
{
    CButton b;
    ASSERT_TRUE(b.Create("确定", WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 40), &parent, 11));
    Click(&b);
    EXPECT_EQ(parent.commands, (std::vector<std::pair<int, int>>{{11, int(BN_CLICKED)}}));
    EXPECT_EQ(CWnd::GetFocus(), &b);  // a click focuses the button
    parent.commands.clear();
    platform::SimulateMouse(&b, WM_LBUTTONDOWN, POINT{5, 5});
    // The button is 80 x 30, so the point lies outside it. The press captured the mouse, which is
    // why the button still gets the move and the release.
    platform::SimulateMouse(&b, WM_MOUSEMOVE, POINT{200, 100});  // captured: still the button's
    platform::SimulateMouse(&b, WM_LBUTTONUP, POINT{200, 100});
    EXPECT_TRUE(parent.commands.empty());
    // The capture must end with the release even when no click came of it.
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(ControlsTest, AutoCheckBoxesToggleAndPlainOnesWaitForTheParent)
{
    CButton automatic, plain;
    ASSERT_TRUE(automatic.Create("a", WS_VISIBLE | BS_AUTOCHECKBOX, CRect(0, 0, 80, 20), &parent, 1));
    ASSERT_TRUE(plain.Create("p", WS_VISIBLE | BS_CHECKBOX, CRect(0, 30, 80, 50), &parent, 2));
    Click(&automatic);
    Click(&plain);
    EXPECT_EQ(automatic.GetCheck(), BST_CHECKED);
    EXPECT_EQ(plain.GetCheck(), BST_UNCHECKED);
    Click(&automatic);
    EXPECT_EQ(automatic.GetCheck(), BST_UNCHECKED);
    // Two clicks on automatic and one on plain: a plain box reports its click although its check
    // mark stays for the parent to change.
    EXPECT_EQ(parent.commands.size(), 3u);
}

TEST_F(ControlsTest, OwnerDrawnButtonsGetDrawItemWithTheirState)
{
    OwnerButton b;
    ASSERT_TRUE(b.Create("", WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 50, 30), &parent, 21));
    b.UpdateWindow();
    ASSERT_EQ(b.drawn, 1);
    ASSERT_EQ(parent.draws.size(), 1u);
    EXPECT_EQ(parent.draws[0].CtlType, ODT_BUTTON);
    EXPECT_EQ(parent.draws[0].CtlID, 21u);
    EXPECT_EQ(parent.draws[0].hwndItem, b.m_hWnd);
    // The rectangle is in the button's own coordinates: 50 - 10 wide, 30 - 10 high, starting at 0,
    // 0.
    EXPECT_EQ(CRect(parent.draws[0].rcItem), CRect(0, 0, 40, 20));
    COLORREF c = 0;
    ASSERT_TRUE(platform::GrabClientPixels(&b, 3, 3, &c));
    EXPECT_EQ(c, RGB(0, 0, 200));
    platform::SimulateMouse(&b, WM_LBUTTONDOWN, POINT{5, 5});  // pressed: repainted at once
    EXPECT_TRUE(b.lastState & ODS_SELECTED);
    EXPECT_TRUE(b.lastState & ODS_FOCUS);
    platform::SimulateMouse(&b, WM_LBUTTONUP, POINT{5, 5});
    b.EnableWindow(FALSE);
    // Disabling alone need not have painted yet; lastState changes only in DrawItem, so the paint
    // is forced before it is read.
    b.UpdateWindow();
    EXPECT_TRUE(b.lastState & ODS_DISABLED);
}

TEST_F(ControlsTest, ReflectedClicksReachTheControlFirst)
{
    SelfClicking passOn, keep;
    keep.letParentSee = false;
    ASSERT_TRUE(passOn.Create("a", WS_VISIBLE, CRect(0, 0, 50, 20), &parent, 31));
    ASSERT_TRUE(keep.Create("b", WS_VISIBLE, CRect(0, 30, 50, 50), &parent, 32));
    Click(&passOn);
    Click(&keep);
    EXPECT_EQ(passOn.own, 1);
    EXPECT_EQ(keep.own, 1);
    // Both controls counted their click, but keep returned TRUE, so only 31 got as far as the
    // parent.
    EXPECT_EQ(parent.commands, (std::vector<std::pair<int, int>>{{31, int(BN_CLICKED)}}));
}

TEST_F(ControlsTest, StaticsTakeTheirColoursFromTheParentAndNotifyClicksWithSsNotify)
{
    CBrush yellow(RGB(255, 255, 0));
    // Only the handle is stored, so yellow has to live as long as the statics may paint with it.
    parent.staticBrush = yellow;
    CStatic quiet, notifying;
    ASSERT_TRUE(quiet.Create("静态", WS_VISIBLE, CRect(0, 0, 60, 20), &parent, 41));
    ASSERT_TRUE(notifying.Create("链接", WS_VISIBLE | SS_NOTIFY, CRect(0, 30, 60, 50), &parent, 42));
    quiet.UpdateWindow();
    COLORREF c = 0;
    // Close to the bottom right corner of the 60 x 20 static, away from the text, so the pixel
    // shows the brush.
    ASSERT_TRUE(platform::GrabClientPixels(&quiet, 58, 18, &c));
    EXPECT_EQ(c, RGB(255, 255, 0));
    Click(&quiet);
    Click(&notifying);
    EXPECT_EQ(parent.commands, (std::vector<std::pair<int, int>>{{42, int(STN_CLICKED)}}));
}

TEST_F(ControlsTest, EditsAndComboBoxesKeepGbkTexts)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER, CRect(0, 0, 120, 20), &parent, 51));
    edit.SetWindowText("你好，世界");
    EXPECT_EQ(edit.GetWindowText(), "你好，世界");
    // Length counts GBK bytes: four characters and a full-width comma at two bytes each.
    EXPECT_EQ(edit.GetWindowTextLength(), 10);

    CComboBox box;
    ASSERT_TRUE(box.Create(WS_VISIBLE | CBS_DROPDOWN, CRect(0, 30, 120, 230), &parent, 52));
    EXPECT_EQ(box.AddString("第一句"), 0);
    EXPECT_EQ(box.AddString("第二句"), 1);
    EXPECT_EQ(box.GetCount(), 2);
    std::string text;
    box.GetLBText(1, text);
    EXPECT_EQ(text, "第二句");
    EXPECT_EQ(box.FindStringExact(-1, "第二句"), 1);
    box.SetWindowText("正在输入");
    EXPECT_EQ(box.GetWindowText(), "正在输入");
    box.SetItemData(0, 77);
    EXPECT_EQ(box.GetItemData(0), 77u);
    // Only items 0 and 1 exist, so index 5 gives CB_ERR rather than a text.
    EXPECT_EQ(box.GetLBText(5, text), CB_ERR);
}

// A drop-down kind takes only the width from its creator and keeps kFieldHeight; CBS_SIMPLE, whose
// list is part of the window, takes 200 and then 150 as asked.
TEST_F(ControlsTest, ADropDownComboIsAsHighAsItsField)
{
    struct Case {
        DWORD type;
        int height;  // of the window, when made 200 high and moved to 150
    };
    const Case cases[] = {{CBS_DROPDOWN, CComboBox::kFieldHeight},
                          {CBS_DROPDOWNLIST, CComboBox::kFieldHeight},
                          {CBS_SIMPLE, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CComboBox box;
        ASSERT_TRUE(box.Create(WS_VISIBLE | c.type, CRect(0, 0, 120, 200), &parent, 53));
        CRect made;
        box.GetWindowRect(&made);
        EXPECT_EQ(made.Height(), c.type == CBS_SIMPLE ? 200 : CComboBox::kFieldHeight);
        box.MoveWindow(0, 10, 100, 150);
        CRect moved;
        box.GetWindowRect(&moved);
        EXPECT_EQ(moved.Height(), c.height);
        EXPECT_EQ(moved.Width(), 100);
    }
}

TEST_F(ControlsTest, TypedCharactersGoIntoTheFocusedEditAndCombo)
{
    CEdit edit;
    CComboBox box;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(0, 0, 120, 20), &parent, 71));
    ASSERT_TRUE(box.Create(WS_VISIBLE | CBS_DROPDOWN, CRect(0, 30, 120, 230), &parent, 72));
    edit.SetFocus();
    platform::SimulateText("ab你好");
    // One backspace takes a whole character, both GBK bytes of it, not the last byte.
    platform::SimulateKey(VK_BACK);
    EXPECT_EQ(edit.GetWindowText(), "ab你");
    box.SetFocus();
    platform::SimulateText("大字牌");
    EXPECT_EQ(box.GetWindowText(), "大字牌");
    // The parent heard about the changes.
    int changes = 0;
    // Counts EN_CHANGE from 71 and CBN_EDITCHANGE from 72 together; how many come per typed
    // character is left open.
    for (auto& [id, code] : parent.commands)
        changes += (id == 71 && code == int(EN_CHANGE)) || (id == 72 && code == int(CBN_EDITCHANGE));
    EXPECT_GT(changes, 0);
}

// A multi-line edit takes typed characters too, and its text limit holds for
// what the program types into it and for what the player types or pastes
// into its editor.
TEST_F(ControlsTest, AMultiLineEditTakesTypedTextUpToItsByteLimit)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN, CRect(0, 0, 120, 40), &parent, 91));
    edit.SetLimitText(8);
    edit.SetFocus();
    // Steps build on each other. In bytes the text grows 3, 5 (Return stores CR LF), 8, which is
    // the limit; c would make 9, and the backspace goes back to 7.
    const struct {
        const char* typed;
        const char* text;
    } steps[] = {
        {"a你", "a你"},
        {"\r", "a你\r\n"},
        {"好b", "a你\r\n好b"},
        {"c", "a你\r\n好b"},  // nine bytes: refused
        {"\b", "a你\r\n好"},
    };
    for (const auto& step : steps) {
        platform::SimulateText(step.typed);
        EXPECT_EQ(edit.GetWindowText(), step.text) << step.typed;
    }
    auto* editor = qobject_cast<QPlainTextEdit*>(edit.GetWidget()->focusProxy());
    ASSERT_NE(editor, nullptr);
    // Goes straight into the Qt editor, past SimulateText. Four bytes on top of 7 would make 11,
    // so the insertion is refused whole; the x below makes exactly 8.
    editor->insertPlainText(QStringLiteral("长长"));  // as a paste would
    EXPECT_EQ(edit.GetWindowText(), "a你\r\n好");
    editor->insertPlainText(QStringLiteral("x"));
    EXPECT_EQ(edit.GetWindowText(), "a你\r\n好x");
    edit.SetWindowText("长长长长长长");  // the program's own text is not limited
    EXPECT_EQ(edit.GetWindowText(), "长长长长长长");
    // The text is 12 bytes, already over the limit of 8: typing adds nothing, and what the program
    // set is not cut.
    platform::SimulateText("y");
    EXPECT_EQ(edit.GetWindowText(), "长长长长长长");
}

// Each change typed into an edit reaches the parent as EN_UPDATE, then
// EN_CHANGE; the text limit counts GBK bytes, and what would pass it is refused.
TEST_F(ControlsTest, EditsReportEachChangeAndLimitTheirTextInBytes)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_AUTOHSCROLL, CRect(0, 0, 120, 20), &parent, 81));
    // Bytes by step: a 1, 你 3, 你 5 (its two bytes typed in separate calls), 好 would make 7, b 6, c
    // would make 7, then 5 and 1 after the backspaces.
    edit.SetLimitText(6);
    edit.SetFocus();
    const std::vector<std::pair<int, int>> changed{{81, int(EN_UPDATE)}, {81, int(EN_CHANGE)}};
    const std::vector<std::pair<int, int>> nothing;
    // One typed input, the whole text expected after it, and the notifications it must cause; a
    // null heard leaves those unchecked.
    struct Step {
        const char* typed;
        const char* text;
        const std::vector<std::pair<int, int>>* heard;
    } steps[] = {
        {"a", "a", &changed},
        {"你", "a你", &changed},
        {"\xC4", "a你", &nothing},  // a lead byte alone changes nothing yet
        {"\xE3", "a你你", &changed},
        {"好", "a你你", &nothing},  // seven bytes: refused
        {"b", "a你你b", &changed},
        {"c", "a你你b", &nothing},
        {"\b", "a你你", &changed},
        {"\b\b", "a", nullptr},
    };
    for (const Step& step : steps) {
        // Cleared each time, so heard is compared with this step's notifications alone.
        parent.commands.clear();
        platform::SimulateText(step.typed);
        EXPECT_EQ(edit.GetWindowText(), step.text) << step.text;
        if (step.heard) {
            EXPECT_EQ(parent.commands, *step.heard) << step.text;
        }
    }
    edit.SetWindowText("长长长长长长");  // the program's own text is not limited
    EXPECT_EQ(edit.GetWindowText(), "长长长长长长");
}

TEST_F(ControlsTest, AMultiLineEditHasScrollBarsOnlyWhenItsStyleAsks)
{
    const struct {
        DWORD style;
        bool vertical;
    } cases[] = {{0, false}, {WS_VSCROLL, true}};
    int id = 91;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        CEdit edit;
        ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_MULTILINE | c.style, CRect(0, 0, 120, 30), &parent, id++));
        edit.SetWindowText("第一行\r\n第二行\r\n第三行\r\n第四行\r\n第五行");
        auto* text = edit.GetWidget()->findChild<QPlainTextEdit*>();
        ASSERT_NE(text, nullptr);
        // The policy is compared, not a visible bar, so it does not matter how many of the five
        // lines fit.
        EXPECT_EQ(text->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff, c.vertical);
        // Neither style has WS_HSCROLL, so this bar stays off in both cases.
        EXPECT_EQ(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
}

TEST_F(ControlsTest, TooltipsShowTheToolTextOverTheTool)
{
    CButton b;
    ASSERT_TRUE(b.Create("b", WS_VISIBLE, CRect(0, 0, 50, 20), &parent, 61));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&b));
    EXPECT_EQ(tip.SendMessage(TTM_GETTOOLCOUNT), 0);
    tip.AddTool(&b, "提示文字", nullptr, 1);
    EXPECT_EQ(tip.SendMessage(TTM_GETTOOLCOUNT), 1);
    // A mouse move addressed to the button; 5, 5 lies inside the 50 x 20 tool. It is relayed
    // twice: inactive, the tip shows nothing, active, it shows the tool's text.
    MSG move{b.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), 0, {0, 0}};
    tip.Activate(FALSE);
    tip.SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
    EXPECT_EQ(tip.ShownText(), "");
    tip.Activate(TRUE);
    tip.SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
    EXPECT_EQ(tip.ShownText(), "提示文字");
    // The window and the id 1 together name the tool, as in AddTool.
    tip.UpdateTipText("新的", &b, 1);
    EXPECT_EQ(tip.GetText(&b, 1), "新的");
}

}  // namespace
