/*
 * Puts real image buttons inside a visible popup parent, feeds them simulated mouse input and
 * window messages, and checks the state they report together with pixels grabbed from their client
 * area. The fixture builds the parent, and its cell helper gives a button plain white and black
 * backgrounds, so one pixel near the corner tells which state is being shown. The pixel readers
 * pump waiting messages before they look, so a repaint caused by the previous step is done by
 * then. Clicks travel back from the button as commands, which the parent counts by control id. The
 * buttons are locals of the test bodies, so they are gone before the fixture destroys the parent.
 */
#include "brx/controls/image_button.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <vector>

namespace {

constexpr UINT kButtonId = 300;
// For a second button beside the first. The parent counts notifications from kButtonId alone, so
// clicks on this one leave its counters as they are.
constexpr UINT kOtherId = 301;
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
// Differs from the white and black backgrounds, so an exact colour match finds icon pixels and
// nothing of the cell behind them.
const COLORREF kIconColour = RGB(200, 40, 40);

// A solid square icon of one colour, fully opaque.
HICON MakeIcon(int size, COLORREF colour)
{
    // A COLORREF keeps red in its low byte, while a 32-bit bitmap pixel keeps blue there, so red
    // and blue change places. RGB(200, 40, 40) becomes 0x00C82828.
    std::vector<DWORD> pixels(size_t(size) * size_t(size),
                              DWORD(GetBValue(colour)) | (DWORD(GetGValue(colour)) << 8) | (DWORD(GetRValue(colour)) << 16));
    std::vector<DWORD> mask(size_t(size) * size_t(size), 0);  // black: opaque
    HBITMAP colourBitmap = CreateBitmap(size, size, 1, 32, pixels.data());
    HBITMAP maskBitmap = CreateBitmap(size, size, 1, 32, mask.data());
    ICONINFO info{TRUE, 0, 0, maskBitmap, colourBitmap};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps into the icon, so the originals are still owned here
    // and have to be deleted. The icon itself goes to the caller, and the tests hand it on to a
    // button.
    DeleteObject(colourBitmap);
    DeleteObject(maskBitmap);
    return icon;
}

// Stands in for the dialog that would receive the button's notifications, and counts single and
// double clicks separately.
class Parent : public CWnd {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The low word of wParam is the control id and the high word the notification code.
        // BN_CLICKED is 0, so a click from button 300 arrives as plain 300, and the code must be
        // compared as well to tell it from other notifications.
        if (LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED)
            ++clicks;
        if (LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_DOUBLECLICKED)
            ++doubleClicks;
        return CWnd::OnCommand(wParam, lParam);
    }
    int clicks = 0;
    int doubleClicks = 0;
};

class ImageButtonTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A popup without a border, so its client area is the full 300 x 200 pixels and the points
        // passed to Mouse count from its top-left corner. A failed assertion in SetUp keeps the
        // test body from running without a parent.
        ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))),
                                     "faces", WS_POPUP | WS_VISIBLE, RECT{100, 100, 400, 300}, nullptr, 0));
    }
    void TearDown() override
    {
        // A test that stops between press and release can leave the mouse captured. The capture
        // goes first, then the window, then the messages still queued for it. The system tables
        // are reset last, when no window is left to react.
        if (CWnd::GetCapture())
            ReleaseCapture();
        parent_.DestroyWindow();
        platform::PumpMessages();
        platform::ResetSystemTables();
    }

    // A face-picker cell: white backgrounds, black while hovered or pressed.
    void MakeFaceCell(CImageButton& button, DWORD style = 0, const char* caption = "", RECT rect = {10, 10, 40, 40},
                      UINT id = kButtonId)
    {
        // ASSERT_TRUE in a helper returns from the helper alone. If creation fails, the failure is
        // recorded but the calling test carries on with a button that has no window.
        ASSERT_TRUE(button.Create(caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, rect, &parent_, id));
        button.SetStateColor(CImageButton::kBackActive, kWhite);
        button.SetStateColor(CImageButton::kBackNormal, kWhite);
        button.SetStateColor(CImageButton::kBackFocused, kWhite);
        // Works on the white set three lines above: 255 - 255 = 0 in the three channels, which
        // gives black. Without that earlier call the result would depend on the colour the button
        // started with.
        button.ShiftStateColor(CImageButton::kBackActive, -255);
        platform::PumpMessages();
    }

    // Coordinates are relative to the button, not to the parent. If the grab fails, the failure is
    // recorded and the result stays 0, which equals black.
    COLORREF Pixel(CImageButton& button, int x, int y)
    {
        platform::PumpMessages();
        COLORREF c = 0;
        EXPECT_TRUE(platform::GrabClientPixels(&button, x, y, &c));
        return c;
    }
    // The top-left pixel of the icon's colour in the button, or (-1, -1).
    POINT IconOrigin(CImageButton& button, COLORREF colour)
    {
        platform::PumpMessages();
        RECT client{};
        button.GetClientRect(&client);
        // Rows are scanned from the top and from left to right within a row, so for a solid square
        // the first match is its top-left corner. A pixel that cannot be grabbed counts as no
        // match.
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x) {
                COLORREF c = 0;
                if (platform::GrabClientPixels(&button, x, y, &c) && c == colour)
                    return POINT{x, y};
            }
        return POINT{-1, -1};
    }
    // The point is in the parent's client coordinates: {20, 20} falls on pixel (10, 10) of a cell
    // placed at (10, 10). The held buttons are not remembered between calls, so a press has to
    // pass MK_LBUTTON itself.
    void Mouse(UINT message, POINT inParent, WPARAM keys = 0) { platform::SimulateMouse(&parent_, message, inParent, keys); }

    Parent parent_;
};

// The button never gets a window here, so the colour table has to work before Create is called.
TEST(ImageButtonColourTest, ColourCallsCheckIndexAndShift)
{
    CImageButton button;
    EXPECT_EQ(button.SetStateColor(6, kWhite, FALSE), CImageButton::kBadIndex);
    const int wideIndex = 256;  // taken as an 8-bit value: index 0
    // 256 cut to a byte is 0, so the call succeeds and changes the first colour.
    EXPECT_EQ(button.SetStateColor(BYTE(wideIndex), RGB(1, 2, 3), FALSE), 0);
    EXPECT_EQ(button.StateColor(0), RGB(1, 2, 3));
    EXPECT_EQ(button.ShiftStateColor(6, 10, FALSE), CImageButton::kBadIndex);
    // 256 and -256 are refused, while the cases below accept 255 and -255, so the limit is the
    // full range of one channel.
    EXPECT_EQ(button.ShiftStateColor(0, 256, FALSE), CImageButton::kBadShift);
    EXPECT_EQ(button.ShiftStateColor(0, -256, FALSE), CImageButton::kBadShift);
    // A refused shift leaves the stored colour as it was.
    EXPECT_EQ(button.StateColor(0), RGB(1, 2, 3));

    // A shift is shortened so that no channel leaves 0..255, and the three channels then move by
    // the same amount. For RGB(100, 200, 50) and +100, green has room for just 55, which gives
    // 155, 255, 105. For -100, blue has room for just 50, which gives 50, 150, 0. Clamping the
    // channels one by one would give 200, 255, 150 in the first case and change the hue.
    struct Case {
        COLORREF from;
        int shift;
        COLORREF to;
    } cases[] = {
        {RGB(100, 200, 50), 100, RGB(155, 255, 105)},
        {RGB(100, 200, 50), -100, RGB(50, 150, 0)},
        {kWhite, -255, kBlack},
        {kBlack, 255, kWhite},
        {RGB(10, 20, 30), 0, RGB(10, 20, 30)},
    };
    for (const Case& c : cases) {
        button.SetStateColor(2, c.from, FALSE);
        // A shortened shift still counts as success and returns 0.
        EXPECT_EQ(button.ShiftStateColor(2, short(c.shift), FALSE), 0);
        EXPECT_EQ(button.StateColor(2), c.to) << c.shift;
    }
    const int wrapped = 65281;  // 0xFF01 as a signed 16-bit value: -255
    button.SetStateColor(2, kWhite, FALSE);
    EXPECT_EQ(button.ShiftStateColor(2, short(wrapped), FALSE), 0);
    EXPECT_EQ(button.StateColor(2), kBlack);
}

// Pixel (1, 1) is close enough to the corner to show the background alone.
TEST_F(ImageButtonTest, BackgroundFollowsHoverAndPress)
{
    CImageButton button;
    MakeFaceCell(button);
    EXPECT_EQ(Pixel(button, 1, 1), kWhite);

    // Moving onto it with the left button held does not light it.
    Mouse(WM_MOUSEMOVE, {20, 20}, MK_LBUTTON);
    EXPECT_FALSE(button.IsHovered());
    EXPECT_EQ(Pixel(button, 1, 1), kWhite);

    // The same point as before, now with no button held. The earlier move must not have marked the
    // mouse as already inside, or this one would not start the hover.
    Mouse(WM_MOUSEMOVE, {20, 20});
    EXPECT_TRUE(button.IsHovered());
    EXPECT_EQ(Pixel(button, 1, 1), kBlack);

    platform::SimulateMouseLeaveAll();
    platform::PumpMessages();
    EXPECT_FALSE(button.IsHovered());
    EXPECT_EQ(Pixel(button, 1, 1), kWhite);

    // The press comes without a move before it, so the dark background here does not need a hover
    // first.
    Mouse(WM_LBUTTONDOWN, {20, 20}, MK_LBUTTON);
    EXPECT_EQ(Pixel(button, 1, 1), kBlack);  // pressed
    // Ends the press, so that the test does not finish with the button still down.
    Mouse(WM_LBUTTONUP, {20, 20});
}

TEST_F(ImageButtonTest, HoverEndsOnFocusLossDeactivationAndCancelMode)
{
    CImageButton button, other;
    MakeFaceCell(button);
    MakeFaceCell(other, 0, "", {50, 10, 80, 40}, kOtherId);
    // Four ways to lose the hover. The first gives the button the focus before taking it away,
    // since a window without the focus cannot lose it. The other three send the message straight
    // to the button, so the mouse position plays no part.
    const struct {
        const char* name;
        std::function<void()> end;
    } cases[] = {
        {"focus lost", [&] { button.SetFocus(); other.SetFocus(); }},
        {"deactivated", [&] { button.SendMessage(WM_ACTIVATE, WA_INACTIVE, 0); }},
        {"cancel mode", [&] { button.SendMessage(WM_CANCELMODE); }},
        {"left", [&] { button.SendMessage(WM_MOUSELEAVE); }},
    };
    for (const auto& c : cases) {
        Mouse(WM_MOUSEMOVE, {20, 20});
        // Confirms that the hover really began, otherwise the check after end() would pass without
        // proving anything.
        ASSERT_TRUE(button.IsHovered()) << c.name;
        c.end();
        EXPECT_FALSE(button.IsHovered()) << c.name;
        Mouse(WM_MOUSEMOVE, {150, 150});  // away, so the next move enters again
    }
}

// MakeFaceCell gives both cells WS_TABSTOP, which makes them candidates for the focus. Once both
// are disabled no candidate is left.
TEST_F(ImageButtonTest, DisablingMovesTheFocusToTheNextTabStopAndEndsHover)
{
    CImageButton button, next;
    MakeFaceCell(button);
    MakeFaceCell(next, 0, "", {50, 10, 80, 40}, kOtherId);
    Mouse(WM_MOUSEMOVE, {20, 20});
    next.SetFocus();  // whichever window had the focus
    button.EnableWindow(FALSE);
    EXPECT_FALSE(button.IsHovered());
    EXPECT_EQ(CWnd::GetFocus(), &next);

    // The only tab stop gone: the focus goes to the parent.
    next.EnableWindow(FALSE);
    EXPECT_EQ(CWnd::GetFocus(), &parent_);
}

// The cell is 30 x 30 and the icon 16 x 16, so centring gives (30 - 16) / 2 = 7 both ways.
// Pressing moves it one pixel right and down, to 8.
TEST_F(ImageButtonTest, IconIsCentredAndShiftsWhilePressed)
{
    CImageButton button;
    MakeFaceCell(button);
    ASSERT_EQ(button.SetStateIcons(MakeIcon(16, kIconColour), nullptr), 0);
    POINT at = IconOrigin(button, kIconColour);
    EXPECT_EQ(at.x, 7);
    EXPECT_EQ(at.y, 7);

    Mouse(WM_LBUTTONDOWN, {20, 20}, MK_LBUTTON);
    at = IconOrigin(button, kIconColour);
    EXPECT_EQ(at.x, 8);
    EXPECT_EQ(at.y, 8);
    // The release happens inside the button, so it completes a click and the parent's counter goes
    // to 1.
    Mouse(WM_LBUTTONUP, {20, 20});
    EXPECT_EQ(parent_.clicks, 1);
}

// In a cell 100 pixels wide, centring would put the icon at x = 42. A caption fixes it at 3
// instead, while y is still centred at (30 - 16) / 2 = 7.
TEST_F(ImageButtonTest, WithACaptionTheIconSitsThreePixelsFromTheLeft)
{
    CImageButton button;
    MakeFaceCell(button, 0, "OK", {10, 10, 110, 40});
    ASSERT_EQ(button.SetStateIcons(MakeIcon(16, kIconColour), nullptr), 0);
    POINT at = IconOrigin(button, kIconColour);
    EXPECT_EQ(at.x, 3);
    EXPECT_EQ(at.y, 7);
    // The caption is drawn right of the icon.
    bool inkRightOfIcon = false;
    // The icon covers x 3 to 18, so a scan that starts at 22 cannot mistake it for caption ink.
    for (int y = 0; y < 30; ++y)
        for (int x = 22; x < 100; ++x)
            if (Pixel(button, x, y) != kWhite)
                inkRightOfIcon = true;
    EXPECT_TRUE(inkRightOfIcon);
}

TEST_F(ImageButtonTest, CaptionIsCentredBesideTheIconAndShiftsWhilePressed)
{
    CImageButton button;
    MakeFaceCell(button, 0, "OK", {10, 10, 110, 40});
    // Ink is taken to be whatever is not white, so the pressed background must be white too. With
    // the usual black one, the whole cell would count as ink during the press.
    button.SetStateColor(CImageButton::kBackActive, kWhite);
    ASSERT_EQ(button.SetStateIcons(MakeIcon(16, kIconColour), nullptr), 0);
    // The bounding box of the caption's ink, right of the icon.
    auto captionInk = [&] {
        // The box starts inside out, so the first ink pixel sets all four sides. With no ink at
        // all, left stays greater than right and the assertion on idle fails.
        CRect box(1000, 1000, -1, -1);
        // Starts at x = 21 because the pressed icon moves to x 4 to 19 and must stay outside the
        // scan as well.
        for (int y = 0; y < 30; ++y)
            for (int x = 21; x < 100; ++x)
                if (Pixel(button, x, y) != kWhite) {
                    box.left = std::min(box.left, LONG(x));
                    box.top = std::min(box.top, LONG(y));
                    box.right = std::max(box.right, LONG(x + 1));
                    box.bottom = std::max(box.bottom, LONG(y + 1));
                }
        return box;
    };
    const CRect idle = captionInk();
    ASSERT_LT(idle.left, idle.right);
    // The space left beside the icon is x 19..100 (3 + 16 pixels taken), the full height 0..30.
    EXPECT_NEAR((idle.left + idle.right) / 2.0, (19 + 100) / 2.0, 2.0);
    // The vertical tolerance is wider than the horizontal one because letters do not fill the
    // height of a text line evenly.
    EXPECT_NEAR((idle.top + idle.bottom) / 2.0, 15.0, 3.0);

    Mouse(WM_LBUTTONDOWN, {50, 20}, MK_LBUTTON);
    // The pressed box is measured before the release, since releasing moves the caption back.
    const CRect pressed = captionInk();
    Mouse(WM_LBUTTONUP, {50, 20});
    // The shift is compared exactly, without tolerance: the same letters, one pixel right and
    // down.
    EXPECT_EQ(pressed, CRect(idle.left + 1, idle.top + 1, idle.right + 1, idle.bottom + 1));
}

TEST_F(ImageButtonTest, DisabledCaptionIsEmbossed)
{
    // Highlight and shadow in colours no other drawing uses.
    platform::SetSysColorForTest(COLOR_BTNHIGHLIGHT, RGB(255, 0, 0));
    platform::SetSysColorForTest(COLOR_BTNSHADOW, RGB(0, 0, 255));
    CImageButton button;
    MakeFaceCell(button, 0, "Disabled", {10, 10, 110, 40});
    struct Ink {
        int red = 0, blue = 0, black = 0;
    };
    auto ink = [&] {
        Ink found;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 100; ++x) {
                const COLORREF c = Pixel(button, x, y);
                const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
                // Each comparison yields 0 or 1 and is added to a count. The thresholds leave room
                // for softened letter edges, and the white background matches none of the three
                // because its channels are all high.
                found.red += r > 200 && g < 120 && b < 120;
                found.blue += b > 200 && r < 120 && g < 120;
                found.black += r < 60 && g < 60 && b < 60;
            }
        return found;
    };
    const Ink enabled = ink();
    EXPECT_GT(enabled.black, 0);
    // While enabled, the caption is plain text and uses neither of the two emboss colours.
    EXPECT_EQ(enabled.red + enabled.blue, 0);
    button.EnableWindow(FALSE);
    const Ink disabled = ink();
    EXPECT_GT(disabled.red, 0);   // the highlight, one pixel right and down
    EXPECT_GT(disabled.blue, 0);  // the shadow over it
    EXPECT_EQ(disabled.black, 0);
}

TEST_F(ImageButtonTest, GreyCopyShowsWhileIdleAndTheIconWhileHovered)
{
    CImageButton button;
    MakeFaceCell(button);
    ASSERT_EQ(button.SetStateIcons(MakeIcon(16, kIconColour), CImageButton::kGreyCopy), 0);
    ASSERT_TRUE(button.SecondIcon());
    // The usual luminance weights: 23.48 for green, 4.56 for blue and 59.8 for red add up to
    // 87.84, which the cast cuts to 87.
    const BYTE grey = BYTE(0.587 * 40 + 0.114 * 40 + 0.299 * 200);
    // The icon covers 7 to 22 in both directions, so (12, 12) lies well inside it. Idle shows the
    // second icon, here the grey copy made from the first.
    EXPECT_EQ(Pixel(button, 12, 12), RGB(grey, grey, grey));
    Mouse(WM_MOUSEMOVE, {20, 20});
    EXPECT_EQ(Pixel(button, 12, 12), kIconColour);
}

TEST_F(ImageButtonTest, UnusableIconLeavesNoIcons)
{
    CImageButton button;
    MakeFaceCell(button);
    ASSERT_EQ(button.SetStateIcons(MakeIcon(16, kIconColour), nullptr), 0);
    // A value that is no icon handle makes the call return 1, and the valid icon set just before
    // is dropped too. The button does not keep half of a pair.
    EXPECT_EQ(button.SetStateIcons(reinterpret_cast<HICON>(intptr_t(0x1234)), nullptr), 1);
    EXPECT_FALSE(button.FirstIcon());
    EXPECT_FALSE(button.SecondIcon());
    // Two null handles are a valid request for no icons, not an error.
    EXPECT_EQ(button.SetStateIcons(nullptr, nullptr), 0);
}

TEST_F(ImageButtonTest, IconsPassedAgainStayAliveAndReplacedOnesAreDestroyed)
{
    CImageButton button;
    MakeFaceCell(button);
    HICON first = MakeIcon(16, kIconColour);
    HICON second = MakeIcon(16, RGB(0, 90, 0));
    ASSERT_EQ(button.SetStateIcons(first, second), 0);
    // The same icons again, swapped: both are still the button's and alive.
    ASSERT_EQ(button.SetStateIcons(second, first), 0);
    ICONINFO info{};
    // GetIconInfo succeeds only on a live icon, which makes it the test for being alive. It hands
    // out new bitmap copies that the caller must delete.
    ASSERT_TRUE(GetIconInfo(first, &info));
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_EQ(Pixel(button, 12, 12), kIconColour);  // idle: the second icon shows

    HICON replacement = MakeIcon(16, RGB(0, 0, 90));
    ASSERT_EQ(button.SetStateIcons(replacement, nullptr), 0);
    // The calls fail on destroyed icons, so this time there are no bitmaps to delete.
    EXPECT_FALSE(GetIconInfo(first, &info));
    EXPECT_FALSE(GetIconInfo(second, &info));
}

TEST_F(ImageButtonTest, CheckBoxModeFlipsOnClickAndShowsTheCheckedLook)
{
    CImageButton box;
    MakeFaceCell(box, BS_AUTOCHECKBOX);
    ASSERT_TRUE(box.IsCheckboxMode());
    // The window itself is owner-drawn. The check box mode comes from the style given at creation
    // and is remembered apart from the window style.
    EXPECT_EQ(box.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
    ASSERT_EQ(box.SetStateIcons(MakeIcon(16, kIconColour), CImageButton::kGreyCopy), 0);

    Mouse(WM_LBUTTONDOWN, {20, 20}, MK_LBUTTON);
    // The grey copy contains no pixel of kIconColour, so finding that colour also shows that the
    // first icon is drawn during the press.
    EXPECT_EQ(IconOrigin(box, kIconColour).x, 7);  // no shift in checkbox mode
    Mouse(WM_LBUTTONUP, {20, 20});
    EXPECT_EQ(box.CheckState(), 1);
    EXPECT_EQ(parent_.clicks, 1);
    // The mouse is taken away first, so the dark background checked next can only come from the
    // check state.
    platform::SimulateMouseLeaveAll();
    platform::PumpMessages();
    // Checked: the first icon and the hovered-or-pressed background, without the mouse.
    EXPECT_EQ(Pixel(box, 12, 12), kIconColour);
    EXPECT_EQ(Pixel(box, 1, 1), kBlack);

    box.SendMessage(BM_SETCHECK, BST_UNCHECKED);
    EXPECT_EQ(box.SendMessage(BM_GETCHECK), 0);
    EXPECT_EQ(Pixel(box, 1, 1), kWhite);
    // There are just two states: the indeterminate value 2 is stored as checked, 1.
    box.SendMessage(BM_SETCHECK, BST_INDETERMINATE);
    EXPECT_EQ(box.CheckState(), 1);

    // Outside checkbox mode the check state never changes.
    CImageButton push;
    MakeFaceCell(push, 0, "", {50, 10, 80, 40}, kOtherId);
    push.SendMessage(BM_SETCHECK, BST_CHECKED);
    EXPECT_EQ(push.SendMessage(BM_GETCHECK), 0);
}

TEST_F(ImageButtonTest, StyleBitsChooseCheckboxAndDefaultModes)
{
    // BS_OWNERDRAW asked for at creation counts as a check box, while a radio button does not.
    // BS_DEFPUSHBUTTON is the one style in the table that makes a default button.
    struct Case {
        const char* name;
        DWORD style;
        bool checkbox;
        bool isDefault;
    } cases[] = {
        {"push", BS_PUSHBUTTON, false, false},   {"default", BS_DEFPUSHBUTTON, false, true},
        {"check", BS_CHECKBOX, true, false},     {"auto 3-state", BS_AUTO3STATE, true, false},
        {"owner draw", BS_OWNERDRAW, true, false}, {"push box", BS_PUSHBOX, true, false},
        {"radio", BS_RADIOBUTTON, false, false},
    };
    // A new id for each button. The buttons can share one rectangle because each is destroyed at
    // the end of its turn of the loop.
    UINT id = 400;
    for (const Case& c : cases) {
        CImageButton button;
        MakeFaceCell(button, c.style, "", {10, 10, 40, 40}, id++);
        EXPECT_EQ(button.IsCheckboxMode(), c.checkbox) << c.name;
        EXPECT_EQ(button.IsDefault(), c.isDefault) << c.name;
        // A dialog finds its default button through this answer, so one of the two flags must be
        // set and the other clear.
        const UINT code = UINT(button.SendMessage(WM_GETDLGCODE));
        EXPECT_EQ((code & DLGC_DEFPUSHBUTTON) != 0, c.isDefault) << c.name;
        EXPECT_EQ((code & DLGC_UNDEFPUSHBUTTON) != 0, !c.isDefault) << c.name;
    }

    CImageButton button;
    MakeFaceCell(button, BS_DEFPUSHBUTTON);
    // Dialogs send BM_SETSTYLE when the default button changes. The new style may switch the
    // default mark on and off, but the window has to stay owner-drawn or the button would lose its
    // own painting.
    button.SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_FALSE(button.IsDefault());
    EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
    button.SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_TRUE(button.IsDefault());
    EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
}

TEST_F(ImageButtonTest, SystemColourChangeResetsTheStateColours)
{
    CImageButton button;
    MakeFaceCell(button);
    platform::SetSysColorForTest(COLOR_BTNFACE, RGB(1, 2, 3));
    button.SendMessage(WM_SYSCOLORCHANGE);
    // Even indexes are backgrounds and go back to the button face, odd ones are text colours and
    // go back to the button text. The white and black set by MakeFaceCell are lost.
    for (BYTE i = 0; i < CImageButton::kColourCount; ++i)
        EXPECT_EQ(button.StateColor(i), GetSysColor(i % 2 ? COLOR_BTNTEXT : COLOR_BTNFACE)) << int(i);
    EXPECT_EQ(Pixel(button, 1, 1), RGB(1, 2, 3));
}

TEST_F(ImageButtonTest, DoubleClickIsTwoClicks)
{
    CImageButton button;
    MakeFaceCell(button);
    Mouse(WM_LBUTTONDOWN, {20, 20}, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, {20, 20});
    // The system replaces the second press of a quick pair with WM_LBUTTONDBLCLK. The button has
    // to treat it as another press, or the release after it would not complete a second click.
    Mouse(WM_LBUTTONDBLCLK, {20, 20}, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, {20, 20});
    EXPECT_EQ(parent_.clicks, 2);
    EXPECT_EQ(parent_.doubleClicks, 0);  // the second click is an ordinary one
}

TEST_F(ImageButtonTest, EachStateShowsItsOwnBackground)
{
    const COLORREF active = RGB(0, 0, 160), normal = RGB(220, 220, 250), focused = RGB(0, 200, 0);
    CImageButton idle, focus, hovered, disabled;
    // Four buttons side by side, so the states can be compared in one picture. A disabled button
    // shows the normal background and has no colour of its own.
    const struct {
        CImageButton* button;
        const char* caption;
        RECT rect;
        COLORREF background;
    } cases[] = {
        {&idle, "Idle", {10, 10, 110, 40}, normal},
        {&focus, "Focused", {10, 50, 110, 80}, focused},
        {&hovered, "Hovered", {120, 10, 220, 40}, active},
        {&disabled, "Disabled", {10, 90, 110, 120}, normal},
    };
    UINT id = 600;
    for (const auto& c : cases) {
        MakeFaceCell(*c.button, 0, c.caption, c.rect, id++);
        c.button->SetStateColor(CImageButton::kBackActive, active);
        c.button->SetStateColor(CImageButton::kBackNormal, normal);
        c.button->SetStateColor(CImageButton::kBackFocused, focused);
        c.button->SetStateColor(CImageButton::kTextActive, RGB(255, 255, 0));
        ASSERT_EQ(c.button->SetStateIcons(MakeIcon(16, kIconColour), CImageButton::kGreyCopy), 0);
    }
    // Disabling comes first because it can move the focus. The focus and the hover are set
    // afterwards, so nothing disturbs them before the checks.
    disabled.EnableWindow(FALSE);
    focus.SetFocus();
    Mouse(WM_MOUSEMOVE, {150, 20});
    ASSERT_TRUE(hovered.IsHovered());
    EXPECT_TRUE(parent_.GetWidget()->grab().save("image_button_states.png"));
    for (const auto& c : cases)
        EXPECT_EQ(Pixel(*c.button, 1, 1), c.background) << c.caption;

    // Hovering the focused button: the hovered colour wins.
    Mouse(WM_MOUSEMOVE, {50, 60});
    // The button still has the focus, so this decides between two states that hold at once. Moving
    // here also ends the hover of the other button.
    EXPECT_EQ(Pixel(focus, 1, 1), active);
    EXPECT_EQ(Pixel(hovered, 1, 1), normal);
}

TEST_F(ImageButtonTest, TipIsInactiveUntilActivated)
{
    CImageButton button;
    MakeFaceCell(button);
    button.SetTipText(nullptr);
    // A null text adds no tool. Either no tip window exists yet or it has no tools, and both are
    // accepted.
    EXPECT_FALSE(button.ToolTip().GetSafeHwnd() && button.ToolTip().GetToolCount() > 0);
    button.SetTipText("smile", FALSE);
    EXPECT_EQ(button.ToolTip().GetToolCount(), 1);
    EXPECT_EQ(button.ToolTip().GetText(&button, 1), "smile");
    EXPECT_FALSE(button.ToolTip().IsActive());
    button.SetTipText("grin", TRUE);
    // The second text replaces the first under the same tool id 1, so the count stays at one.
    EXPECT_EQ(button.ToolTip().GetToolCount(), 1);
    EXPECT_EQ(button.ToolTip().GetText(&button, 1), "grin");
    EXPECT_TRUE(button.ToolTip().IsActive());
}

}  // namespace
