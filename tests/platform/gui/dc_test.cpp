// Device contexts on memory bitmaps: text measuring with the CJK font, block
// transfers and raster operations checked on the pixels, DIB section layout.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gui/dc.h"
#include "platform/gui/wnd.h"

namespace {

// A memory DC with a 32-bit bitmap of the given size selected.
struct Canvas {
    // Members are destroyed in reverse order, the bitmap before the DC. The destructor body runs
    // before either, so the bitmap is already out of the DC when it goes.
    CDC dc;
    CBitmap bitmap;
    CGdiObject* old = nullptr;
    Canvas(int w, int h, COLORREF fill)
    {
        // A memory DC has no usable drawing surface until a bitmap is selected into it, so the
        // fill has to come last. The previous object is kept because the destructor needs it to
        // free the bitmap from the DC.
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h, 1, 32, nullptr);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, fill);
    }
    ~Canvas() { dc.SelectObject(old); }
};

TEST(DcText, ChineseTextIsMeasuredWithTheCjkFont)
{
    Canvas c(10, 10, 0);
    CFont font;
    // The size is in tenths of a point: 90 is 9 points, which at 96 dpi is 9 * 96 / 72 = 12
    // pixels. That is where the lfHeight of -12 below comes from; a negative height asks for
    // character height rather than cell height.
    ASSERT_TRUE(font.CreatePointFont(90, "宋体"));
    c.dc.SelectObject(&font);
    CSize one = c.dc.GetTextExtent("游");
    CSize four = c.dc.GetTextExtent("游戏大厅");
    CSize latin = c.dc.GetTextExtent("ab");
    EXPECT_GE(one.cx, 10);  // a full-width glyph of a 12-pixel font
    EXPECT_LE(one.cx, 14);
    // Equality holds only if each glyph advances by the same whole number of pixels, with no
    // kerning or fractional widths accumulating over the string.
    EXPECT_EQ(four.cx, 4 * one.cx);
    EXPECT_LT(latin.cx, 2 * one.cx);  // Latin letters are narrower
    EXPECT_GE(four.cy, 12);
    LOGFONT lf{};
    font.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_STREQ(lf.lfFaceName, "宋体");
}

TEST(DcText, DrawTextCalcRectAndAlignment)
{
    Canvas c(200, 100, RGB(255, 255, 255));
    c.dc.SelectStockObject(DEFAULT_GUI_FONT);
    CSize s = c.dc.GetTextExtent("确定");
    // The rectangle starts empty at (10, 10). DT_CALCRECT draws nothing, keeps the upper-left
    // corner and moves the right and bottom edges out to the text; the return value is the text
    // height alone, without the offset of 10.
    CRect calc(10, 10, 10, 10);
    int h = c.dc.DrawText("确定", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(calc, CRect(10, 10, 10 + s.cx, 10 + s.cy));
    EXPECT_EQ(h, s.cy);

    // Word breaks: a long text in a narrow rectangle takes several lines.
    CRect wrap(0, 0, s.cx + s.cx / 4, 0);  // room for two of the six characters
    // The width is about 2.5 characters, so six characters break into 2 + 2 + 2, three lines. The
    // width is then pulled in to the widest line, which is s.cx and not the 1.25 * s.cx passed in.
    int height = c.dc.DrawText("确定确定确定", -1, &wrap, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(height, 3 * s.cy);
    EXPECT_EQ(wrap.Width(), s.cx);

    // The '&' prefix is dropped unless DT_NOPREFIX.
    CRect a(0, 0, 0, 0), b(0, 0, 0, 0);
    // Both texts must measure the same, which shows that the prefix character takes no width of
    // its own.
    c.dc.DrawText("&OK", -1, &a, DT_CALCRECT | DT_SINGLELINE);
    c.dc.DrawText("OK", -1, &b, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(a.Width(), b.Width());

    // Centred in a rectangle: ink only between the computed edges.
    c.dc.SetTextColor(RGB(0, 0, 0));
    c.dc.SetBkMode(TRANSPARENT);
    CRect box(0, 0, 200, 100);
    c.dc.DrawText("确定", -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    // The same extent measured above gives the expected box, so the check does not depend on which
    // font is installed. Odd leftovers are rounded down by the integer division.
    int left = (200 - s.cx) / 2, top = (100 - s.cy) / 2;
    // Each dark pixel is added as 1 to one of the two counters, chosen by whether it lies in the
    // computed box. The lower bound on ink proves that glyphs were really drawn; without it an
    // empty canvas would pass.
    int ink = 0, stray = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            bool dark = c.dc.GetPixel(x, y) != RGB(255, 255, 255);
            bool inside = x >= left && x < left + s.cx && y >= top && y < top + s.cy;
            (inside ? ink : stray) += dark;
        }
    EXPECT_GT(ink, 20);
    EXPECT_EQ(stray, 0);
}

// One row of the DrawText table. Widths are counted in glyphs and heights in lines, so that the
// rows hold for whatever pixel size the GUI font turns out to have.
struct TextCase {
    const char* name;
    const char* text;
    UINT format;
    int width;          // of the rectangle, in widths of "确"
    int expectLines;    // lines measured by DT_CALCRECT
    bool inkAtRightEdgeOnly;  // DT_RIGHT: ink ends at the right edge
};

class DcDrawText : public ::testing::TestWithParam<TextCase> {};

TEST_P(DcDrawText, LayoutFollowsTheFlags)
{
    const TextCase& c = GetParam();
    Canvas canvas(300, 200, RGB(255, 255, 255));
    canvas.dc.SelectStockObject(DEFAULT_GUI_FONT);
    // The font must be selected before this point, because both units are measured with it and
    // every later size is a multiple of them.
    const int unit = canvas.dc.GetTextExtent("确").cx;
    const int lineHeight = canvas.dc.GetTextExtent("确").cy;
    CRect calc(0, 0, c.width * unit, 0);
    // The text is laid out twice with the same flags and width: first measured from a rectangle of
    // zero height, then drawn into one of 200 pixels. The first pass checks the line count, the
    // second where the ink falls.
    int h = canvas.dc.DrawText(c.text, -1, &calc, c.format | DT_CALCRECT);
    EXPECT_EQ(h, c.expectLines * lineHeight);
    CRect box(0, 0, c.width * unit, 200);
    canvas.dc.SetBkMode(TRANSPARENT);
    canvas.dc.DrawText(c.text, -1, &box, c.format);
    // The value -1 stands for no ink at all, which lies left of every real column.
    int rightmost = -1;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            if (canvas.dc.GetPixel(x, y) != RGB(255, 255, 255))
                rightmost = std::max(rightmost, x);
        }
    }
    EXPECT_LT(rightmost, box.right);  // clipped to the rectangle
    if (c.inkAtRightEdgeOnly) {
        // A glyph usually leaves some blank space at its right side, so the last ink may stop
        // short of the edge. Half a character is the allowance; left-aligned text of two
        // characters in six would end far outside it.
        EXPECT_GE(rightmost, box.right - unit / 2);
    }
}

// How the line counts come about: DT_SINGLELINE treats the break as no new line, so 1. With no
// flags, "\r\n" and "\n" each end one line, so two breaks make 3. With DT_WORDBREAK six characters
// in a width of four split 4 + 2, so 2. The ellipsis row puts eight characters into a width of
// three and still has to stay on one line inside the box.
INSTANTIATE_TEST_SUITE_P(
    Table, DcDrawText,
    ::testing::Values(TextCase{"SingleLineIgnoresBreaks", "确定\r\n确定", DT_SINGLELINE, 10, 1, false},
                      TextCase{"LineBreaksWithoutWordBreak", "确定\r\n确定\n确", 0, 10, 3, false},
                      TextCase{"WordBreakWraps", "确定确定确定", DT_WORDBREAK, 4, 2, false},
                      TextCase{"RightAligned", "确定", DT_SINGLELINE | DT_RIGHT, 6, 1, true},
                      TextCase{"EndEllipsisStaysInside", "确定确定确定确定", DT_SINGLELINE | DT_END_ELLIPSIS, 3, 1,
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DcBlit, BitBltCopiesAndClipsAtTheEdges)
{
    Canvas src(4, 4, RGB(0, 0, 255));
    src.dc.SetPixel(0, 0, RGB(1, 2, 3));
    Canvas dst(6, 6, RGB(255, 255, 255));
    // Only the 2 x 2 corner of the block fits: source (0, 0) lands on (4, 4) and source (1, 1) on
    // (5, 5). The rest is cut off, and the call still reports success.
    ASSERT_TRUE(dst.dc.BitBlt(4, 4, 4, 4, &src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.dc.GetPixel(4, 4), RGB(1, 2, 3));
    EXPECT_EQ(dst.dc.GetPixel(5, 5), RGB(0, 0, 255));
    EXPECT_EQ(dst.dc.GetPixel(3, 3), RGB(255, 255, 255));
    // The viewport origin moves the destination.
    dst.dc.SetViewportOrg(1, 0);
    dst.dc.BitBlt(0, 0, 1, 1, &src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.dc.GetPixel(0, 0), RGB(1, 2, 3));  // logical (0,0) is device (1,0)
    // With the origin back at zero, logical and device coordinates agree, so the next read shows
    // the physical column the pixel went to.
    dst.dc.SetViewportOrg(0, 0);
    EXPECT_EQ(dst.dc.GetPixel(1, 0), RGB(1, 2, 3));
}

// One raster operation and the pixel it must leave. The inputs are the same for each row: the
// source is F0 in all channels, the destination is red 00, green 33, blue CC.
struct RopCase {
    DWORD rop;
    COLORREF expected;  // source 0x00F0F0F0 (B,G,R = F0), destination 0x00CC3300
};

class DcRop : public ::testing::TestWithParam<RopCase> {};

TEST_P(DcRop, RasterOperationsCombineSourceAndDestination)
{
    Canvas src(2, 2, RGB(0xF0, 0xF0, 0xF0));
    Canvas dst(2, 2, RGB(0x00, 0x33, 0xCC));
    // The brush matters only to the operations with a pattern operand, here PATCOPY and DSPDxax;
    // the others give the same result with any brush.
    CBrush brush(RGB(0x11, 0x22, 0x33));
    dst.dc.SelectObject(&brush);
    ASSERT_TRUE(dst.dc.BitBlt(0, 0, 2, 2, &src.dc, 0, 0, GetParam().rop));
    EXPECT_EQ(dst.dc.GetPixel(1, 1), GetParam().expected) << std::hex << GetParam().rop;
}

// Worked per channel as red, green, blue. SRCPAINT: F0|00, F0|33, F0|CC = F0, F3, FC. SRCINVERT:
// F0^00, F0^33, F0^CC = F0, C3, 3C. DSPDxax reads as D ^ (S & (P ^ D)): red 00 ^ (F0 & 11) = 10,
// green 33 ^ (F0 & 11) = 23, blue CC ^ (F0 & FF) = 3C. Where the source has a set bit the brush
// shows, elsewhere the destination stays.
INSTANTIATE_TEST_SUITE_P(Table, DcRop,
                         ::testing::Values(RopCase{SRCCOPY, RGB(0xF0, 0xF0, 0xF0)},
                                           RopCase{SRCPAINT, RGB(0xF0, 0xF3, 0xFC)},
                                           RopCase{SRCAND, RGB(0x00, 0x30, 0xC0)},
                                           RopCase{SRCINVERT, RGB(0xF0, 0xC3, 0x3C)},
                                           RopCase{NOTSRCCOPY, RGB(0x0F, 0x0F, 0x0F)},
                                           RopCase{DSTINVERT, RGB(0xFF, 0xCC, 0x33)},
                                           RopCase{BLACKNESS, RGB(0, 0, 0)},
                                           RopCase{WHITENESS, RGB(255, 255, 255)},
                                           RopCase{PATCOPY, RGB(0x11, 0x22, 0x33)},
                                           RopCase{DSPDxax, RGB(0x10, 0x23, 0x3C)}),
                         [](const ::testing::TestParamInfo<RopCase>& info) {
                             // "Rop", eight hex digits and the terminator need 12 bytes.
                             // GoogleTest wants parameter names that are unique and made of
                             // letters, digits or underscores, which the hexadecimal code
                             // satisfies.
                             char name[16];
                             std::snprintf(name, sizeof name, "Rop%08lX", static_cast<unsigned long>(info.param.rop));
                             return std::string(name);
                         });

TEST(DcBlit, StretchBltScalesByNearestPixelAndMirrors)
{
    // Two source columns stretched over eight give four columns each, and the single row fills
    // both target rows. Pure red next to pure green, with no mixed column between them, shows that
    // pixels are picked and not blended.
    Canvas src(2, 1, 0);
    src.dc.SetPixel(0, 0, RGB(255, 0, 0));
    src.dc.SetPixel(1, 0, RGB(0, 255, 0));
    Canvas dst(8, 2, RGB(0, 0, 255));
    ASSERT_TRUE(dst.dc.StretchBlt(0, 0, 8, 2, &src.dc, 0, 0, 2, 1, SRCCOPY));
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(dst.dc.GetPixel(x, y), x < 4 ? RGB(255, 0, 0) : RGB(0, 255, 0)) << x << "," << y;
    // A negative width mirrors.
    ASSERT_TRUE(dst.dc.StretchBlt(7, 0, -8, 1, &src.dc, 0, 0, 2, 1, SRCCOPY));
    // Starting at column 7 with a width of -8, the copy runs leftwards over columns 7 to 0, so the
    // first source column ends up at the right.
    EXPECT_EQ(dst.dc.GetPixel(7, 0), RGB(255, 0, 0));
    EXPECT_EQ(dst.dc.GetPixel(0, 0), RGB(0, 255, 0));
}

// The parallelogram copy: each case names where the source's upper-left,
// upper-right and lower-left corners go, and where source pixel (x, y) lands.
TEST(DcBlit, PlgBltTurnsAndMirrorsWholePixels)
{
    // Width and height differ on purpose of the check: a turn that mixed them up would miss pixels
    // or write outside the target.
    const int w = 3, h = 2;
    Canvas src(w, h, 0);
    // The colour encodes the source position, so each pixel is distinguishable from the others,
    // from the white background and from the black fill.
    auto marker = [](int x, int y) { return RGB(BYTE(10 + x), BYTE(20 + y), 99); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            src.dc.SetPixel(x, y, marker(x, y));
    struct Case {
        const char* name;
        // The corners are outer edges, not pixel centres: a width of 3 puts the upper-right corner
        // at x = 3. In the quarter turn the source's x axis runs from (0, 3) up to (0, 0) and its
        // y axis to the right, so source pixel (2, 1) lands on (1, 0).
        POINT corners[3];
        CSize target;
        // The lambdas in the table capture nothing, which is what lets them convert to this plain
        // function pointer.
        CPoint (*lands)(int x, int y);
    } cases[] = {
        {"straight", {{0, 0}, {3, 0}, {0, 2}}, {3, 2}, [](int x, int y) { return CPoint(x, y); }},
        {"quarter turn", {{0, 3}, {0, 0}, {2, 3}}, {2, 3}, [](int x, int y) { return CPoint(y, 2 - x); }},
        {"mirrored", {{3, 0}, {0, 0}, {3, 2}}, {3, 2}, [](int x, int y) { return CPoint(2 - x, y); }},
    };
    for (const Case& c : cases) {
        // The target gets a white margin of one pixel on each side. Moving the origin to (1, 1)
        // puts the image inside it, so a pixel written too far up, left, down or right lands in
        // the margin instead of being clipped away unseen.
        Canvas dst(c.target.cx + 2, c.target.cy + 2, RGB(255, 255, 255));
        dst.dc.SetViewportOrg(1, 1);
        ASSERT_TRUE(dst.dc.PlgBlt(c.corners, &src.dc, 0, 0, w, h)) << c.name;
        dst.dc.SetViewportOrg(0, 0);
        int painted = 0;
        for (int y = 0; y < c.target.cy + 2; ++y)
            for (int x = 0; x < c.target.cx + 2; ++x)
                painted += dst.dc.GetPixel(x, y) != RGB(255, 255, 255);
        // Six painted pixels mean that there are no gaps, no doubled pixels and nothing in the
        // margin; the loop below then checks that each is in its place.
        EXPECT_EQ(painted, w * h) << c.name;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                CPoint at = c.lands(x, y);
                // The table's positions are relative to the shifted origin, which has been reset
                // by now, so the margin is added by hand.
                at.Offset(1, 1);
                EXPECT_EQ(dst.dc.GetPixel(at.x, at.y), marker(x, y)) << c.name << " " << x << "," << y;
            }
    }
    Canvas dst(4, 4, 0);
    // Upper-right and lower-left coincide, so the parallelogram has no area and there is nothing
    // to map the source onto.
    const POINT flat[3] = {{0, 0}, {3, 0}, {3, 0}};
    EXPECT_FALSE(dst.dc.PlgBlt(flat, &src.dc, 0, 0, w, h));
}

TEST(DcBitmaps, DibSectionsKeepBgraBytesInWindowsRowOrder)
{
    // The sign goes into the height of the header: negative asks for rows stored from the top
    // down, positive for rows from the bottom up.
    for (int sign : {-1, 1}) {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, sign * 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        // The pixel memory belongs to the section: bits is valid only until DeleteObject and is
        // not freed separately.
        HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(dib, nullptr);
        ASSERT_NE(bits, nullptr);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(dib));
        dc.SetPixel(1, 0, RGB(0x10, 0x20, 0x30));  // top row, right pixel
        auto* bytes = static_cast<unsigned char*>(bits);
        // Top-down (negative height): row 0 first; bottom-up: the top row is last.
        size_t at = sign < 0 ? 4 : (2 * 4 + 4);
        // A row is 2 pixels * 4 bytes = 8 bytes. The top right pixel is therefore at 0 * 8 + 4 = 4
        // when the top row comes first and at 1 * 8 + 4 = 12 when it comes last. Memory holds blue
        // first, while a COLORREF has red in its low byte.
        EXPECT_EQ(bytes[at + 0], 0x30) << sign;  // blue
        EXPECT_EQ(bytes[at + 1], 0x20) << sign;  // green
        EXPECT_EQ(bytes[at + 2], 0x10) << sign;  // red
        // Writes into the memory show in what the DC reads.
        bytes[0] = 0x40, bytes[1] = 0x50, bytes[2] = 0x60;
        // The first bytes of the memory are the left pixel of the top row in one layout and of the
        // bottom row in the other.
        CPoint memoryFirst = sign < 0 ? CPoint(0, 0) : CPoint(0, 1);
        EXPECT_EQ(dc.GetPixel(memoryFirst.x, memoryFirst.y), RGB(0x60, 0x50, 0x40)) << sign;
        // The section must leave the DC before it is deleted, since GDI does not delete a bitmap
        // that is still selected.
        dc.SelectObject(old);
        DeleteObject(dib);
    }
}

TEST(DcBitmaps, DeletedHandlesAreRecognised)
{
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    LOGBRUSH lb{};
    // GetObject returns the number of bytes it stored, and 0 for a handle it does not know; the
    // check after the deletion relies on that.
    EXPECT_EQ(GetObject(brush, sizeof lb, &lb), int(sizeof lb));
    EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_EQ(GetObject(brush, sizeof lb, &lb), 0);
    EXPECT_TRUE(DeleteObject(GetStockObject(NULL_BRUSH)));  // stock objects survive
    EXPECT_EQ(GetObjectType(GetStockObject(NULL_BRUSH)), OBJ_BRUSH);
}

TEST(DcShapes, Draw3dRectAndLinesLeaveTheLastPixel)
{
    Canvas c(10, 10, RGB(255, 255, 255));
    // The first colour draws the top and left edges, the second the right and bottom ones. The
    // corners (9, 0) and (0, 9), where the two meet, belong to the second, so the top edge ends at
    // x = 8.
    c.dc.Draw3dRect(0, 0, 10, 10, RGB(1, 1, 1), RGB(2, 2, 2));
    EXPECT_EQ(c.dc.GetPixel(0, 0), RGB(1, 1, 1));
    EXPECT_EQ(c.dc.GetPixel(8, 0), RGB(1, 1, 1));
    EXPECT_EQ(c.dc.GetPixel(9, 0), RGB(2, 2, 2));
    EXPECT_EQ(c.dc.GetPixel(0, 9), RGB(2, 2, 2));
    EXPECT_EQ(c.dc.GetPixel(5, 5), RGB(255, 255, 255));
    CPen pen(PS_SOLID, 1, RGB(9, 9, 9));
    c.dc.SelectObject(&pen);
    c.dc.MoveTo(2, 5);
    // The end point is left out: from x = 2 to 6 the line paints 2, 3, 4 and 5. Joined lines
    // depend on this, as each starts on the pixel the one before left out.
    c.dc.LineTo(6, 5);
    EXPECT_EQ(c.dc.GetPixel(2, 5), RGB(9, 9, 9));
    EXPECT_EQ(c.dc.GetPixel(5, 5), RGB(9, 9, 9));
    EXPECT_EQ(c.dc.GetPixel(6, 5), RGB(255, 255, 255));
}

TEST(DcShapes, PolygonRegionsFollowTheirFillMode)
{
    // The slanted side is x + y = 10, so (4, 4) with a sum of 8 is inside and (6, 6) with 12 is
    // outside.
    const POINT triangle[] = {{0, 0}, {10, 0}, {0, 10}};
    CRgn t;
    ASSERT_TRUE(t.CreatePolygonRgn(triangle, 3, WINDING));
    EXPECT_TRUE(t.PtInRegion(1, 1));
    EXPECT_TRUE(t.PtInRegion(4, 4));
    EXPECT_FALSE(t.PtInRegion(6, 6));
    EXPECT_FALSE(t.PtInRegion(10, 0));  // right and bottom edges stay outside, as in GDI
    // A five-pointed star drawn in one stroke: its centre is covered twice.
    const POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {20, 90}};
    // The outline winds twice around the centre. WINDING accepts any non-zero count, so the centre
    // is filled; ALTERNATE accepts only odd counts, so it is a hole, while the tips, covered once,
    // are filled.
    CRgn winding, alternate;
    ASSERT_TRUE(winding.CreatePolygonRgn(star, 5, WINDING));
    ASSERT_TRUE(alternate.CreatePolygonRgn(star, 5, ALTERNATE));
    EXPECT_TRUE(winding.PtInRegion(50, 50));
    EXPECT_FALSE(alternate.PtInRegion(50, 50));
    EXPECT_TRUE(alternate.PtInRegion(50, 10));  // a point of the star
    // One point encloses nothing, and 0 is neither ALTERNATE nor WINDING; both must give no region
    // rather than an empty one.
    EXPECT_EQ(CreatePolygonRgn(star, 1, WINDING), nullptr);
    EXPECT_EQ(CreatePolygonRgn(star, 5, 0), nullptr);
}

TEST(DcShapes, FrameControlDrawsARaisedOrPushedButtonFace)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    struct Case {
        UINT state;
        COLORREF topLeft, bottomRight;
    } cases[] = {
        {DFCS_BUTTONPUSH, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW)},
        {DFCS_BUTTONPUSH | DFCS_PUSHED, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DSHADOW)},
    };
    for (const Case& c : cases) {
        Canvas canvas(20, 20, RGB(1, 2, 3));
        // The right and bottom edges are exclusive: the button covers pixels 2 to 11, so (11, 11)
        // is its last corner and (12, 12) must keep the canvas colour.
        RECT r{2, 2, 12, 12};
        ASSERT_TRUE(canvas.dc.DrawFrameControl(&r, DFC_BUTTON, c.state));
        EXPECT_EQ(canvas.dc.GetPixel(2, 2), c.topLeft) << c.state;
        EXPECT_EQ(canvas.dc.GetPixel(11, 11), c.bottomRight) << c.state;
        EXPECT_EQ(canvas.dc.GetPixel(6, 6), face) << c.state;
        EXPECT_EQ(canvas.dc.GetPixel(12, 12), RGB(1, 2, 3)) << c.state;
    }
    Canvas canvas(4, 4, 0);
    RECT r{0, 0, 4, 4};
    EXPECT_FALSE(canvas.dc.DrawFrameControl(&r, 3, DFCS_BUTTONPUSH));
}

TEST(DcShapes, ClipRectanglesLimitDrawing)
{
    Canvas c(10, 10, RGB(255, 255, 255));
    c.dc.SaveDC();
    // The clip covers pixels 2 to 4 in both directions, so the fill of the whole canvas leaves (5,
    // 5) white.
    c.dc.IntersectClipRect(2, 2, 5, 5);
    c.dc.FillSolidRect(0, 0, 10, 10, RGB(0, 0, 0));
    EXPECT_EQ(c.dc.GetPixel(2, 2), RGB(0, 0, 0));
    EXPECT_EQ(c.dc.GetPixel(5, 5), RGB(255, 255, 255));
    // The argument -1 goes back to the most recent SaveDC, which also drops the clip. The fill at
    // (9, 9), outside the old clip, proves it.
    c.dc.RestoreDC(-1);
    c.dc.FillSolidRect(9, 9, 1, 1, RGB(0, 0, 0));
    EXPECT_EQ(c.dc.GetPixel(9, 9), RGB(0, 0, 0));
}

}  // namespace

namespace {

TEST(DcWindow, BlitsIntoAWindowShowOnItsGrabbedPicture)
{
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0, nullptr, GetSysColorBrush(COLOR_WINDOW)), "w",
                                WS_POPUP | WS_VISIBLE, CRect(0, 0, 40, 30), nullptr, 0));
    window.UpdateWindow();  // erased with the class brush
    Canvas src(4, 4, RGB(200, 10, 10));
    {
        // The block ends the life of the window DC before the picture is grabbed.
        CClientDC dc(&window);
        dc.BitBlt(10, 10, 4, 4, &src.dc, 0, 0, SRCCOPY);
        // The 4 x 4 source doubles to cover columns 20 to 27 and rows 0 to 7, so (27, 7), checked
        // below, is its last pixel. XOR with the white background gives 255 ^ 200 = 55 for red and
        // 255 ^ 10 = 245 for the others.
        dc.StretchBlt(20, 0, 8, 8, &src.dc, 0, 0, 4, 4, SRCINVERT);
    }
    QImage shot = window.GetWidget()->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(40, 30));
    EXPECT_EQ(QColor(shot.pixel(10, 10)), QColor(200, 10, 10));
    EXPECT_EQ(QColor(shot.pixel(13, 13)), QColor(200, 10, 10));
    EXPECT_EQ(QColor(shot.pixel(14, 14)), QColor(255, 255, 255));
    EXPECT_EQ(QColor(shot.pixel(27, 7)), QColor(255 ^ 200, 255 ^ 10, 255 ^ 10));  // white XOR source
    // A child window's pixels lie over the parent's.
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, AfxRegisterWndClass(0, nullptr, GetSysColorBrush(COLOR_HIGHLIGHT)), "c",
                               WS_CHILD | WS_VISIBLE, CRect(0, 20, 10, 30), &window, 1));
    child.UpdateWindow();
    shot = window.GetWidget()->grab().toImage();
    COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(QColor(shot.pixel(5, 25)), QColor(GetRValue(highlight), GetGValue(highlight), GetBValue(highlight)));
    window.DestroyWindow();
}

TEST(DcBlit, BitmapBitsCopyRawBytesWithinTheBitmap)
{
    const uint32_t pixels[6] = {1, 2, 3, 4, 5, 6};
    HBITMAP bitmap = CreateBitmap(3, 2, 1, 32, nullptr);
    // The bitmap holds 3 * 2 * 4 = 24 bytes, exactly the size of the array. The count has to be
    // cut before the copy, or the call would read past the end of the source.
    EXPECT_EQ(SetBitmapBits(bitmap, 1000, pixels), 24);  // cut to the bitmap's bytes
    uint32_t out[8] = {};
    // 20 bytes are five whole pixels, so out[4] is filled and out[5] keeps its zero.
    EXPECT_EQ(GetBitmapBits(bitmap, 20, out), 20);
    EXPECT_EQ(out[0], 1u);
    EXPECT_EQ(out[4], 5u);
    EXPECT_EQ(out[5], 0u);
    // Fewer bytes than a row write only those.
    const uint16_t half[2] = {0xABCD, 0x1234};
    EXPECT_EQ(SetBitmapBits(bitmap, 4, half), 4);
    EXPECT_EQ(GetBitmapBits(bitmap, 32, out), 24);
    // On a little-endian machine the first half word becomes the low half of the pixel. The second
    // pixel still being 2 shows that the write stopped after 4 bytes.
    EXPECT_EQ(out[0], 0x1234ABCDu);
    EXPECT_EQ(out[1], 2u);
    EXPECT_EQ(GetBitmapBits(nullptr, 4, out), 0);
    DeleteObject(bitmap);
}

}  // namespace
