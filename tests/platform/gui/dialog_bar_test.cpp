// A dialog bar along the top of a frame: the frame's layout gives it the
// template's height and the pane the rest, and its buttons' commands reach
// the frame.
#include <gtest/gtest.h>

#include "platform/gui/controls.h"
#include "platform/gui/dialog_bar.h"
#include "platform/gui/doc_view.h"

namespace {

constexpr UINT kBarTemplate = 9101;
constexpr int kBarButton = 1046;

class Frame : public CFrameWnd {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The low word is the control's id. It is noted before the base class sees the message, so
        // a command counts as arrived whether or not the frame handles it.
        commands.push_back(LOWORD(wParam));
        return CFrameWnd::OnCommand(wParam, lParam);
    }
    std::vector<int> commands;
};

class DialogBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The template has to be registered before a test creates the bar, because Create is given
        // only its id.
        platform::RegisterDialogTemplate(
            kBarTemplate, DialogTemplate{WS_CHILD | DS_SETFONT, 0, 0, 0, 200, 14, nullptr, "宋体", 9,
                                         {{"BUTTON", "top", kBarButton, WS_CHILD | WS_VISIBLE, 0, 2, 2, 40, 10}}});
        // A frame deletes itself when its window goes.
        frame = new Frame;
        ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
        // The pane id marks the window that the frame's layout stretches over the space left by
        // the bars, so the starting size of 10 x 10 does not matter.
        ASSERT_TRUE(pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame,
                                AFX_IDW_PANE_FIRST));
    }
    // The bar and the pane are child windows and go with the frame's window. The frame pointer is
    // dead after this call.
    void TearDown() override { frame->DestroyWindow(); }
    // Where a child lies in the frame's client area.
    CRect PlaceOf(CWnd& child)
    {
        // Window rectangles are in screen coordinates, so they are converted to the frame's client
        // area before being compared with its layout.
        CRect r;
        child.GetWindowRect(&r);
        frame->ScreenToClient(&r);
        return r;
    }
    Frame* frame = nullptr;
    CWnd pane;
    CDialogBar bar;
};

TEST_F(DialogBarTest, TheBarTakesTheTopAndThePaneTheRest)
{
    ASSERT_TRUE(bar.Create(frame, kBarTemplate, CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM, kBarTemplate));
    const RECT units{0, 0, 200, 14};
    // The expected height comes from the same unit conversion and font as the template, so no
    // pixel height is fixed here.
    const int height = platform::DialogUnitsToPixels(units, "宋体", 9).bottom;
    EXPECT_EQ(bar.GetBarHeight(), height);
    // The bar takes its strip first and the pane gets the remainder, so the pane's top must equal
    // the bar's height with no gap or overlap.
    frame->RecalcLayout();
    CRect client;
    frame->GetClientRect(&client);
    const CRect barRect = PlaceOf(bar), paneRect = PlaceOf(pane);
    EXPECT_EQ(std::vector<LONG>({barRect.left, barRect.top, barRect.right, barRect.bottom}),
              std::vector<LONG>({0, 0, client.right, height}));
    EXPECT_EQ(std::vector<LONG>({paneRect.left, paneRect.top, paneRect.right, paneRect.bottom}),
              std::vector<LONG>({0, height, client.right, client.bottom}));
    ASSERT_NE(bar.GetDlgItem(kBarButton), nullptr);
}

TEST_F(DialogBarTest, CommandsOfTheBarReachTheFrame)
{
    ASSERT_TRUE(bar.Create(frame, kBarTemplate, CBRS_ALIGN_TOP, kBarTemplate));
    // The message goes to the bar, not to the frame: it appears in the frame's list only if the
    // bar passes it on, and exactly once.
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(kBarButton, BN_CLICKED),
                    reinterpret_cast<LPARAM>(bar.GetDlgItem(kBarButton)->m_hWnd));
    EXPECT_EQ(frame->commands, std::vector<int>{kBarButton});
}

TEST_F(DialogBarTest, WithoutItsTemplateNoBarIsMade)
{
    // Nothing is registered under 9199. Create must fail without leaving a window behind, or the
    // layout below would reserve space for it.
    EXPECT_FALSE(bar.Create(frame, 9199, CBRS_ALIGN_TOP, 9199));
    EXPECT_EQ(bar.m_hWnd, nullptr);
    frame->RecalcLayout();  // the pane alone
    CRect client;
    frame->GetClientRect(&client);
    EXPECT_TRUE(PlaceOf(pane) == client);
}

}  // namespace
