// Dialogs from template tables: a modal loop ended by a timer, and the dialog
// manager's Enter, Escape, default button and tab order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/base/clock.h"
#include "platform/base/sync.h"
#include "platform/core/message_queue.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/doc_view.h"
#include "platform/gui/message_box.h"

namespace {

// Builds a dialog with an edit (100) and the buttons OK, 2001 and Cancel. The order of the entries
// is also the tab order the tests expect. The argument sets the button type of 2001 alone, so a
// test chooses whether the template has a default button.
DialogTemplate Template(DWORD defaultStyleOf2)
{
    return DialogTemplate{WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 0, 160, 60, "测试", "宋体", 9,
                          {{"EDIT", "", 100, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 5, 5, 100, 12},
                           {"BUTTON", "确定", IDOK, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 5, 30, 40, 14},
                           {"BUTTON", "其它", 2001, WS_VISIBLE | WS_TABSTOP | defaultStyleOf2, 0, 50, 30, 40, 14},
                           {"BUTTON", "取消", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 95, 30, 40, 14}}};
}

// A dialog that records the buttons pressed in it and can close itself: a non-zero endOnTimer
// starts a timer and is also the result DoModal returns.
class Probe : public CDialog {
public:
    std::vector<int> commands;
    int endOnTimer = 0;
    BOOL OnInitDialog() override
    {
        // With 0 no timer is started, and the dialog stays up until a command or its owner ends
        // it.
        if (endOnTimer)
            SetTimer(1, 500);
        return TRUE;
    }
    void OnTimer(UINT_PTR) override { EndDialog(endOnTimer); }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (HIWORD(wParam) == BN_CLICKED)  // not the edit's focus notifications
            commands.push_back(LOWORD(wParam));
        // Button 2001 is finished here and leaves the dialog open. Other commands go on to
        // CDialog, where IDOK and IDCANCEL end it.
        if (LOWORD(wParam) == 2001)
            return TRUE;
        return CDialog::OnCommand(wParam, lParam);
    }
};

class DialogTest : public ::testing::Test {
protected:
    // Timers now run on a clock that moves only when a test advances it, so no test waits in real
    // time.
    void SetUp() override { platform::UseManualClock(5000); }
    void TearDown() override
    {
        // Messages left over from the test are dispatched while the manual clock is still in use,
        // before the system clock comes back.
        platform::PumpMessages();
        platform::UseSystemClock();
    }
};

TEST_F(DialogTest, AModalDialogEndsFromItsTimer)
{
    DialogTemplate t = Template(BS_PUSHBUTTON);
    Probe dlg;
    dlg.endOnTimer = 42;
    dlg.InitModalIndirect(&t);
    // The test moves the clock from a thread of its own while the modal loop runs.
    std::atomic<bool> done{false};
    // DoModal blocks this thread until the dialog ends, so the clock has to be moved elsewhere. In
    // steps of 10 ms the 500 ms timer is due after 50 steps.
    HANDLE ticker = platform::StartThread(
        [&done] {
            while (!done.load()) {
                platform::AdvanceManualClock(10);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        },
        nullptr);
    INT_PTR result = dlg.DoModal();
    // The thread reads done through a reference to this stack frame, so it is stopped and waited
    // for before the variable goes out of scope; only then is the handle closed.
    done = true;
    WaitForSingleObject(ticker, INFINITE);
    CloseHandle(ticker);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

// Moves the manual clock from a thread of its own while a modal loop runs.
class Ticker {
public:
    Ticker()
        : thread_(platform::StartThread(
              [this] {
                  while (!done_.load()) {
                      platform::AdvanceManualClock(10);
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  }
              },
              nullptr))
    {
    }
    // Waiting here keeps the thread from touching done_ after the object is gone.
    ~Ticker()
    {
        done_ = true;
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }

private:
    // Must stay declared before thread_: members are initialised in this order, and the thread
    // starts reading the flag as soon as thread_ is built.
    std::atomic<bool> done_{false};
    HANDLE thread_;
};

// The outer dialog opens an inner one from its timer: the owner stays
// disabled until the outer loop ends, each loop returns its own result.
TEST_F(DialogTest, NestedModalDialogsEndInnerFirstAndReenableTheOwnerOnce)
{
    struct Outer : Probe {
        CWnd* owner = nullptr;
        INT_PTR inner = 0;
        bool ownerEnabledInside = true;
        void OnTimer(UINT_PTR id) override
        {
            // The inner loop dispatches timers too. Left running, this one would fire again during
            // the inner DoModal and open a further dialog.
            KillTimer(id);
            DialogTemplate t = Template(BS_PUSHBUTTON);
            Probe dlg;
            dlg.endOnTimer = 7;
            dlg.InitModalIndirect(&t, owner);
            inner = dlg.DoModal();
            // Sampled after the inner loop has returned and while the outer one still runs. The
            // inner dialog found the owner already disabled, so it must not enable it on its way
            // out.
            ownerEnabledInside = owner->IsWindowEnabled() != FALSE;
            EndDialog(9);
        }
    };
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    DialogTemplate t = Template(BS_PUSHBUTTON);
    Outer dlg;
    dlg.owner = &owner;
    // Only needs to be non-zero, so that OnInitDialog starts the timer; the result comes from the
    // 9 in the overriding OnTimer.
    dlg.endOnTimer = 1;
    dlg.InitModalIndirect(&t, &owner);
    // Declared last so that its destructor stops the thread first, before the dialogs and the
    // owner go away.
    Ticker ticker;
    EXPECT_EQ(dlg.DoModal(), 9);
    EXPECT_EQ(dlg.inner, 7);
    EXPECT_FALSE(dlg.ownerEnabledInside);
    EXPECT_TRUE(owner.IsWindowEnabled());
}

// A timer of the owner closes it (it deletes itself) while a box is up: the
// box goes with it and its loop returns without touching the owner.
TEST_F(DialogTest, AModalLoopEndsWhenItsOwnerDestroysItself)
{
    struct SelfDeleting : CWnd {
        // Points to a flag in the test, because the object itself can no longer be asked once it
        // has deleted itself.
        bool* gone = nullptr;
        void OnTimer(UINT_PTR) override { DestroyWindow(); }
        void PostNcDestroy() override
        {
            *gone = true;
            delete this;
        }
    };
    bool gone = false;
    // Must be on the heap, as PostNcDestroy deletes it. The test does not use the pointer after
    // DoModal.
    auto* owner = new SelfDeleting;
    owner->gone = &gone;
    ASSERT_TRUE(owner->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    owner->SetTimer(1, 300);
    DialogTemplate t = Template(BS_PUSHBUTTON);
    Probe dlg;
    // endOnTimer stays 0, so the dialog has no timer of its own: only the end of its owner, at 300
    // ms, can finish the loop, and that counts as IDCANCEL.
    dlg.InitModalIndirect(&t, owner);
    Ticker ticker;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(gone);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

// One key press in a dialog: which button is the default, where the focus is, and the command that
// must come first.
struct KeyCase {
    const char* name;
    DWORD styleOf2001;
    UINT defId;           // DM_SETDEFID, 0 for none
    bool focusOnButton2;  // focus on button 2001 before the key
    UINT key;
    int expectedCommand;
};

class DialogKeys : public DialogTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DialogKeys, KeysPressTheRightButton)
{
    const KeyCase& c = GetParam();
    DialogTemplate t = Template(c.styleOf2001);
    Probe dlg;
    ASSERT_TRUE(dlg.CreateIndirect(&t, nullptr));
    dlg.ShowWindow(SW_SHOW);
    if (c.defId)
        dlg.SetDefID(c.defId);
    dlg.GetDlgItem(c.focusOnButton2 ? 2001 : 100)->SetFocus();
    // The commands are read right after this call with no message pump between, so the key has to
    // be fully handled by the time it returns.
    platform::SimulateKey(c.key);
    ASSERT_FALSE(dlg.commands.empty());
    EXPECT_EQ(dlg.commands.front(), c.expectedCommand);
    // IDOK and IDCANCEL went on to CDialog and may have closed the window already, while 2001
    // leaves it open.
    if (dlg.m_hWnd)
        dlg.DestroyWindow();
}

// The rows fix the precedence for Enter: a focused button beats the default, a default set with
// SetDefID or by the template beats IDOK, and IDOK is what remains. Escape gives IDCANCEL whatever
// the default is.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogKeys,
    ::testing::Values(KeyCase{"EnterWithoutDefaultIsOk", BS_PUSHBUTTON, 0, false, VK_RETURN, IDOK},
                      KeyCase{"EnterClicksTheTemplateDefault", BS_DEFPUSHBUTTON, 0, false, VK_RETURN, 2001},
                      KeyCase{"EnterClicksTheSetDefault", BS_PUSHBUTTON, IDCANCEL, false, VK_RETURN, IDCANCEL},
                      KeyCase{"EnterOnAFocusedButtonClicksIt", BS_PUSHBUTTON, IDCANCEL, true, VK_RETURN, 2001},
                      KeyCase{"EscapeIsCancel", BS_DEFPUSHBUTTON, 0, false, VK_ESCAPE, IDCANCEL},
                      KeyCase{"SpaceOnAButtonClicksIt", BS_PUSHBUTTON, 0, true, VK_SPACE, 2001}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, TabMovesThroughTheTabStopsInTemplateOrderAndWraps)
{
    DialogTemplate t = Template(BS_PUSHBUTTON);
    Probe dlg;
    ASSERT_TRUE(dlg.CreateIndirect(&t, nullptr));
    dlg.ShowWindow(SW_SHOW);
    dlg.GetDlgItem(100)->SetFocus();
    std::vector<int> order;
    // Four steps for four tab stops, so the last one has to wrap from Cancel to the edit where the
    // walk began.
    for (int k = 0; k < 4; ++k) {
        platform::SimulateKey(VK_TAB);
        order.push_back(CWnd::GetFocus()->GetDlgCtrlID());
    }
    EXPECT_EQ(order, (std::vector<int>{IDOK, 2001, IDCANCEL, 100}));
    dlg.DestroyWindow();
}

TEST_F(DialogTest, TheDefaultButtonFollowsTheFocusAmongPushButtonsAndReturns)
{
    DialogTemplate t = Template(BS_DEFPUSHBUTTON);
    Probe dlg;
    ASSERT_TRUE(dlg.CreateIndirect(&t, nullptr));
    dlg.ShowWindow(SW_SHOW);
    // The low bits of a button's style hold its type; the mask removes WS_VISIBLE, WS_TABSTOP and
    // the rest so that only plain or default is compared.
    auto type = [&](int id) { return dlg.GetDlgItem(id)->GetStyle() & BS_TYPEMASK; };
    auto looks = [&] { return std::vector<DWORD>{type(IDOK), type(2001), type(IDCANCEL)}; };
    // A focused push button takes over the default look, so 2001 loses it although the template
    // gave it that type. One button at a time may look like the default.
    dlg.GetDlgItem(IDCANCEL)->SetFocus();
    EXPECT_EQ(looks(), (std::vector<DWORD>{BS_PUSHBUTTON, BS_PUSHBUTTON, BS_DEFPUSHBUTTON}));
    platform::SimulateKey(VK_TAB);  // wraps to the edit: the dialog's own default again
    ASSERT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), 100);
    EXPECT_EQ(looks(), (std::vector<DWORD>{BS_PUSHBUTTON, BS_DEFPUSHBUTTON, BS_PUSHBUTTON}));
    platform::SimulateKey(VK_RETURN);
    ASSERT_FALSE(dlg.commands.empty());
    EXPECT_EQ(dlg.commands.back(), 2001);
    // Command 2001 left the dialog open with the focus still in the edit, so this Tab leads to OK,
    // the first button.
    platform::SimulateKey(VK_TAB);
    ASSERT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), IDOK);
    EXPECT_EQ(looks(), (std::vector<DWORD>{BS_DEFPUSHBUTTON, BS_PUSHBUTTON, BS_PUSHBUTTON}));
    dlg.DestroyWindow();
}

TEST_F(DialogTest, TemplateControlsGetTextsIdsAndDialogUnitRectangles)
{
    DialogTemplate t = Template(BS_PUSHBUTTON);
    Probe dlg;
    ASSERT_TRUE(dlg.CreateIndirect(&t, nullptr));
    CWnd* ok = dlg.GetDlgItem(IDOK);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetWindowText(), "确定");
    // The size is converted like the position: 40 * 6 / 4 = 60 wide and 14 * 12 / 8 = 21 high, so
    // the right edge is 67 and the bottom 66. The left edge, 7.5, is cut to 7.
    CRect r;
    ok->GetWindowRect(&r);
    dlg.ScreenToClient(&r);
    // 宋体 9 points: 12 pixels, base units 6 x 12: x = 5 * 6 / 4, y = 30 * 12 / 8.
    EXPECT_EQ(r, CRect(7, 45, 67, 66));
    dlg.DestroyWindow();
}

TEST_F(DialogTest, MessageBoxesAreAnsweredByTheHook)
{
    std::string seen;
    // The hook stands in for the user and returns the id of the button pressed. The type is masked
    // because the same value can also carry icon and default-button bits.
    auto previous = platform::SetMessageBoxHook([&](const char* text, const char*, UINT type) {
        seen = text;
        return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
    });
    EXPECT_EQ(AfxMessageBox("该程序必须从游戏大厅中启动,是否启动游戏大厅？", MB_YESNO), IDNO);
    EXPECT_EQ(seen, "该程序必须从游戏大厅中启动,是否启动游戏大厅？");
    // The hook refers to the local string seen, so the former one is put back before that string
    // goes away.
    platform::SetMessageBoxHook(previous);
}

}  // namespace

namespace {

class Pane : public CFormView {
public:
    // The view finds its controls by this template id, so the template must be registered before
    // Create is called.
    Pane() : CFormView(9101) {}
    std::vector<int> commands;
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        if (HIWORD(wParam) == BN_CLICKED)
            commands.push_back(LOWORD(wParam));
        // Each command is reported as handled and none reaches CFormView, so the test sees just
        // what the keys produced.
        return TRUE;
    }
    void PostNcDestroy() override {}  // a member of the test, not a heap view
};

TEST_F(DialogTest, FormViewsHandleEnterAndEscapeLikeDialogs)
{
    platform::RegisterDialogTemplate(
        9101, DialogTemplate{WS_CHILD, 0, 0, 0, 100, 40, nullptr, "宋体", 9,
                             {{"EDIT", "", 1, WS_VISIBLE | WS_TABSTOP, 0, 2, 2, 80, 12}}});
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "f", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    Pane pane;
    ASSERT_TRUE(pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &frame, 0xE900));
    // The form has neither an OK nor a Cancel button, yet Enter and Escape must still arrive as
    // the commands IDOK and IDCANCEL.
    pane.GetDlgItem(1)->SetFocus();
    platform::SimulateKey(VK_RETURN);
    platform::SimulateKey(VK_ESCAPE);
    EXPECT_EQ(pane.commands, (std::vector<int>{IDOK, IDCANCEL}));
    // Takes the pane's window down as well, while both C++ objects still exist.
    frame.DestroyWindow();
}

}  // namespace

namespace {

// Answers the box that is up by pressing a key a moment after it opened.
class KeyPresser : public CWnd {
public:
    UINT key = VK_RETURN;
    void OnTimer(UINT_PTR id) override
    {
        CWnd* focus = CWnd::GetFocus();
        if (!focus || !dynamic_cast<CDialog*>(focus->GetTopLevelParent()))
            return;  // the box is not up yet: try at the next tick
        // Stopped before the key is sent, so the box gets one key press and a later tick cannot
        // press another.
        KillTimer(id);
        platform::SimulateKey(key);
    }
};

struct BoxCase {
    const char* name;
    UINT type;
    UINT key;
    int expected;
};

class RealMessageBox : public DialogTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(RealMessageBox, WithoutAHookTheBoxIsAModalDialog)
{
    // With no hook set, MessageBox has to open a real dialog and run its loop.
    auto previous = platform::SetMessageBoxHook(nullptr);
    KeyPresser presser;
    // Never shown; the window exists to receive the timer, which the box's own modal loop
    // dispatches while MessageBox blocks this function.
    ASSERT_TRUE(presser.CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0));
    presser.key = GetParam().key;
    presser.SetTimer(1, 50);
    std::atomic<bool> done{false};
    HANDLE ticker = platform::StartThread(
        [&done] {
            while (!done.load()) {
                platform::AdvanceManualClock(10);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        },
        nullptr);
    int answer = MessageBox(nullptr, "通讯线程创建失败。", "提示", GetParam().type);
    done = true;
    WaitForSingleObject(ticker, INFINITE);
    CloseHandle(ticker);
    EXPECT_EQ(answer, GetParam().expected);
    platform::SetMessageBoxHook(previous);
}

// With only an OK button Escape also answers IDOK, while a box with a Cancel button answers
// IDCANCEL. MB_DEFBUTTON2 moves the default to the second button, so Enter on a yes/no box means
// IDNO.
INSTANTIATE_TEST_SUITE_P(Table, RealMessageBox,
                         ::testing::Values(BoxCase{"OkByEnter", MB_OK | MB_ICONSTOP, VK_RETURN, IDOK},
                                           BoxCase{"OkByEscape", MB_OK, VK_ESCAPE, IDOK},
                                           BoxCase{"OkCancelByEscape", MB_OKCANCEL, VK_ESCAPE, IDCANCEL},
                                           BoxCase{"SecondDefaultByEnter", MB_YESNO | MB_DEFBUTTON2, VK_RETURN, IDNO}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
