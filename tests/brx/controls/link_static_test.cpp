/*
 * Checks CLinkStatic, a static control that acts as a link, inside a parent window fed with
 * simulated mouse input. The fixture gives the link a red normal colour and a green hover colour,
 * so tests can tell its state by counting coloured pixels as well as by asking it. Mouse messages
 * go in at the parent in parent coordinates, and clicks come back as commands that the parent
 * records.
 */
#include "brx/controls/link_static.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QWidget>
#include <vector>

namespace {

constexpr UINT kLinkId = 210;
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 160, 0);

// A white parent that records the commands its children send.
class Parent : public CWnd {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        commands.push_back(wParam);
        return CWnd::OnCommand(wParam, lParam);
    }
    std::vector<WPARAM> commands;
};

class LinkStaticTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))),
                                     "dialog", WS_POPUP | WS_VISIBLE, RECT{100, 100, 400, 200}, nullptr, 0));
        // The control covers (10, 10) to (200, 40) in the parent. So (30, 20) is on it, while
        // (250, 80) is off it but still inside the 300 by 100 parent.
        ASSERT_TRUE(link_.Create("link text", WS_CHILD | WS_VISIBLE | SS_LEFT, RECT{10, 10, 200, 40}, &parent_, kLinkId));
        link_.SetLinkColors(kRed, 0, kGreen);
        platform::PumpMessages();
    }
    void TearDown() override
    {
        // A test may end while the link is still hovering, as the click test does, and would
        // otherwise hand the capture on to the next test.
        if (CWnd::GetCapture())
            ReleaseCapture();
        parent_.DestroyWindow();
        platform::PumpMessages();
    }

    // Counts the text pixels that lean towards the link and the hover colour.
    struct Ink {
        int red = 0;
        int green = 0;
    };
    // Scans the link's whole client area of 190 by 30 pixels. A pixel counts when one channel
    // leads both others by a margin, so blended text edges count while the white background does
    // not: half-blended green, about (127, 207, 127), leads by 80, above the 60 needed.
    Ink InkOfText()
    {
        Ink ink;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 190; ++x) {
                COLORREF c = 0;
                if (!platform::GrabClientPixels(&link_, x, y, &c))
                    continue;
                const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
                if (r > g + 80 && r > b + 80)
                    ++ink.red;
                if (g > r + 60 && g > b + 60)
                    ++ink.green;
            }
        }
        return ink;
    }

    void MoveTo(POINT inParent) { platform::SimulateMouse(&parent_, WM_MOUSEMOVE, inParent); }

    Parent parent_;
    CLinkStatic link_;
};

TEST_F(LinkStaticTest, SubclassingPreparesNotifyTipAndHandCursor)
{
    EXPECT_TRUE(link_.GetStyle() & SS_NOTIFY);
    EXPECT_EQ(link_.TipText(), "link text");
    EXPECT_EQ(link_.ToolTip().GetToolCount(), 1);
    EXPECT_EQ(link_.ToolTip().GetText(&link_, 1), "link text");
    EXPECT_EQ(link_.HoverCursor(), LoadCursor(nullptr, IDC_HAND));
    LOGFONT font{};
    ASSERT_TRUE(link_.GetFont());
    link_.GetFont()->GetLogFont(&font);
    EXPECT_EQ(font.lfUnderline, 0);
}

TEST_F(LinkStaticTest, SubclassedTemplateStaticKeepsItsFontWithoutUnderline)
{
    CStatic plain;
    ASSERT_TRUE(plain.Create("from a template", WS_CHILD | WS_VISIBLE, RECT{10, 50, 200, 70}, &parent_, 212));
    LOGFONT underlined{};
    underlined.lfHeight = -15;
    underlined.lfUnderline = 1;
    underlined.lfWeight = FW_BOLD;
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&underlined));
    plain.SetFont(&font);
    // Gives up the handle without destroying the window, so that a CLinkStatic can take over a
    // control that already has text and a font.
    const HWND hwnd = plain.UnsubclassWindow();

    CLinkStatic link;
    ASSERT_TRUE(link.SubclassWindow(hwnd));
    EXPECT_EQ(link.TipText(), "from a template");
    LOGFONT copy{};
    ASSERT_TRUE(link.GetFont());
    link.GetFont()->GetLogFont(&copy);
    EXPECT_EQ(copy.lfUnderline, 0);
    // Height and weight must survive: only the underline may be dropped from the font that was
    // found.
    EXPECT_EQ(copy.lfHeight, -15);
    EXPECT_EQ(copy.lfWeight, FW_BOLD);
    link.DestroyWindow();
}

TEST_F(LinkStaticTest, EmptyTextGivesAnEmptyTip)
{
    CLinkStatic empty;
    ASSERT_TRUE(empty.Create("", WS_CHILD | WS_VISIBLE, RECT{10, 50, 100, 70}, &parent_, 211));
    EXPECT_EQ(empty.TipText(), "");
    EXPECT_EQ(empty.ToolTip().GetText(&empty, 1), "");
}

TEST_F(LinkStaticTest, HoverRedrawsAtOnceAndLeavingRestoresTheLinkColour)
{
    Ink before = InkOfText();
    EXPECT_GT(before.red, 0);
    EXPECT_EQ(before.green, 0);

    MoveTo({30, 20});
    // Drawn before any further message is handled.
    EXPECT_TRUE(link_.IsHovering());
    EXPECT_EQ(CWnd::GetCapture(), &link_);
    EXPECT_TRUE(parent_.GetWidget()->grab().save("link_static_hovered.png"));
    Ink hovered = InkOfText();
    EXPECT_GT(hovered.green, 0);
    EXPECT_EQ(hovered.red, 0);

    MoveTo({60, 25});  // still over the text: nothing changes
    EXPECT_TRUE(link_.IsHovering());
    EXPECT_EQ(CWnd::GetCapture(), &link_);

    MoveTo({250, 80});  // out of the control, seen through the capture
    EXPECT_FALSE(link_.IsHovering());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    Ink after = InkOfText();
    EXPECT_GT(after.red, 0);
    EXPECT_EQ(after.green, 0);
}

TEST_F(LinkStaticTest, ColoursFollowSetLinkColors)
{
    // A hover value of COLORREF(-1) is not used as a colour; the link then reports the system
    // highlight colour.
    struct Case {
        COLORREF link, hover, expectedHover;
    } cases[] = {
        {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255)},
        {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)},
        {RGB(0, 0, 0), COLORREF(-1), GetSysColor(COLOR_HIGHLIGHT)},
    };
    for (const Case& c : cases) {
        link_.SetLinkColors(c.link, 0, c.hover);
        EXPECT_EQ(link_.LinkColor(), c.link);
        EXPECT_EQ(link_.HoverColor(), c.expectedHover);
    }
    // The reflected colour message: link colour, transparent, hollow brush.
    CDC dc;
    // A new device context starts with black text and an opaque background, so the red and
    // TRANSPARENT read back below were set by CtlColor.
    dc.CreateCompatibleDC(nullptr);
    link_.SetLinkColors(kRed, 0, kGreen);
    EXPECT_EQ(link_.CtlColor(&dc, CTLCOLOR_STATIC), reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(dc.GetTextColor(), kRed);
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
}

TEST_F(LinkStaticTest, ClickReachesTheParentAsStaticClicked)
{
    platform::SimulateMouse(&parent_, WM_LBUTTONDOWN, {30, 20}, MK_LBUTTON);
    platform::SimulateMouse(&parent_, WM_LBUTTONUP, {30, 20});
    ASSERT_EQ(parent_.commands.size(), 1u);
    // The control id is in the low word and the notification code in the high word; STN_CLICKED is
    // 0, so the value here is plain 210.
    EXPECT_EQ(parent_.commands[0], MAKEWPARAM(kLinkId, STN_CLICKED));

    // The usual way: hovered first, so the click comes through the capture.
    MoveTo({30, 20});
    ASSERT_EQ(CWnd::GetCapture(), &link_);
    platform::SimulateMouse(&parent_, WM_LBUTTONDOWN, {30, 20}, MK_LBUTTON);
    platform::SimulateMouse(&parent_, WM_LBUTTONUP, {30, 20});
    ASSERT_EQ(parent_.commands.size(), 2u);
    EXPECT_EQ(parent_.commands[1], MAKEWPARAM(kLinkId, STN_CLICKED));
    EXPECT_TRUE(link_.IsHovering());
}

TEST_F(LinkStaticTest, CursorIsTheHandUnlessCleared)
{
    const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    SetCursor(arrow);
    MoveTo({30, 20});
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
    // Leaving ends the hover, so the next move onto the link is a fresh entry.
    MoveTo({250, 80});

    link_.SetHoverCursor(nullptr);
    SetCursor(arrow);
    MoveTo({30, 20});
    // A null hover cursor leaves the current cursor alone rather than hiding it.
    EXPECT_EQ(GetCursor(), arrow);
}

}  // namespace
