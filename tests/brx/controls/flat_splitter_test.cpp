/*
 * Checks the flat splitter's drawing pixel by pixel on a memory canvas, and its pane layout in
 * real windows. The drawing tests call OnDrawSplitter directly with a rectangle, so they need no
 * window. Their bitmaps encode each pixel's position in its colour, which lets a test compute the
 * colour expected at a given point. The window tests build frame, splitter and panes in that
 * order, then size the splitter and recalculate the layout before they measure. The last test
 * joins both halves by reading tiled pixels back from a live splitter.
 */
#include "brx/controls/flat_splitter.h"

#include <gtest/gtest.h>

#include "tests/support/memory_canvas.h"

#include <QPixmap>
#include <QWidget>
#include <vector>

namespace {

const COLORREF kUntouched = RGB(255, 0, 255);
const COLORREF kBar = RGB(10, 120, 200);

// A memory canvas pre-filled with a colour no drawing uses.
struct Canvas : MemoryCanvas {
    Canvas(int width, int height) : MemoryCanvas(width, height, kUntouched) {}
};

// A bitmap whose every pixel tells its own position.
COLORREF Marker(int x, int y, int which) { return RGB(BYTE(x * 20), BYTE(y * 20), BYTE(which)); }
// Fills the pixels row by row from the top, the order CreateBitmap reads them in. The caller owns
// the returned handle and must delete it.
HBITMAP MarkerBitmap(int width, int height, int which)
{
    std::vector<DWORD> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            COLORREF c = Marker(x, y, which);
            // A 32-bit bitmap pixel holds blue in the low byte, while a COLORREF holds red there,
            // so the two are swapped. Marker(1, 2, 7) is RGB(20, 40, 7) and is stored as
            // 0x00142807.
            pixels.push_back(DWORD(GetBValue(c)) | (DWORD(GetGValue(c)) << 8) | (DWORD(GetRValue(c)) << 16));
        }
    return CreateBitmap(width, height, 1, 32, pixels.data());
}

// Reaches the members the program never sets.
class TestSplitter : public CFlatSplitterWnd {
public:
    void SetBarColour(COLORREF colour) { m_barColor = colour; }
    void SetGrip(HBITMAP grip) { m_grip = grip; }
};

TEST(FlatSplitterTest, ThinBarsWithoutSharedBorders)
{
    CFlatSplitterWnd splitter;
    EXPECT_EQ(splitter.m_cxSplitter, 5);
    EXPECT_EQ(splitter.m_cySplitter, 5);
    EXPECT_EQ(splitter.m_cxBorderShare, 0);
    EXPECT_EQ(splitter.m_cyBorderShare, 0);
    // The gap equals the bar's own 5 pixels because no border is shared; the layout tests below
    // rely on this distance between cells.
    EXPECT_EQ(splitter.m_cxSplitterGap, 5);
    EXPECT_EQ(splitter.m_cySplitterGap, 5);
    EXPECT_EQ(splitter.m_cxBorder, 1);
    EXPECT_EQ(splitter.m_cyBorder, 1);
    EXPECT_EQ(splitter.GetBarStyle(), 0u);
    EXPECT_EQ(splitter.GetBarColor(), GetSysColor(COLOR_BTNSHADOW));
}

TEST(FlatSplitterTest, EachStyleDrawsBordersAndBarsItsOwnWay)
{
    // Right and bottom are exclusive, so the frame's last pixel is (19, 19), the one probed below.
    const RECT border{2, 2, 20, 20};
    const RECT bar{30, 0, 35, 40};
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // One row per style with the colours it must leave. Style 1 uses the bar colour for bars only,
    // style 4 for borders as well. Style 5 and the out-of-range 100 draw nothing.
    struct Case {
        DWORD style;
        COLORREF borderTopLeft, borderBottomRight, barInside;
    } cases[] = {
        {0, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT), face},
        {1, GetSysColor(COLOR_GRAYTEXT), GetSysColor(COLOR_BTNHIGHLIGHT), kBar},
        {2, kUntouched, kUntouched, face},  // no bitmaps: the base drawing only
        {3, kUntouched, kUntouched, face},
        {4, kBar, kBar, kBar},
        {5, kUntouched, kUntouched, kUntouched},
        {100, kUntouched, kUntouched, kUntouched},
    };
    for (const Case& c : cases) {
        TestSplitter splitter;
        splitter.SetBarStyle(c.style);
        // Set for each style, so a row expecting another colour also proves that the style ignores
        // the bar colour.
        splitter.SetBarColour(kBar);
        Canvas canvas(40, 40);
        splitter.OnDrawSplitter(&canvas.dc, CSplitterWnd::splitBorder, border);
        splitter.OnDrawSplitter(&canvas.dc, CSplitterWnd::splitBar, bar);
        EXPECT_EQ(canvas.At(2, 2), c.borderTopLeft) << c.style;
        EXPECT_EQ(canvas.At(19, 19), c.borderBottomRight) << c.style;
        EXPECT_EQ(canvas.At(10, 10), kUntouched) << c.style;  // a border is only a frame
        EXPECT_EQ(canvas.At(32, 20), c.barInside) << c.style;
        // The bar covers x 30 to 34, so x 36 lies just outside it.
        EXPECT_EQ(canvas.At(36, 20), kUntouched) << c.style;
    }
}

TEST(FlatSplitterTest, BitmapsAreTiledAlignedToTheWindowOrigin)
{
    HBITMAP vertical = MarkerBitmap(3, 4, 1);
    HBITMAP horizontal = MarkerBitmap(4, 3, 2);
    CFlatSplitterWnd splitter;
    splitter.SetBarStyle(CFlatSplitterWnd::kBitmaps);
    splitter.SetBarBitmaps(vertical, horizontal);
    Canvas canvas(60, 60);
    const RECT wide{7, 5, 50, 10};   // wider than high: the horizontal-bar bitmap
    const RECT tall{41, 13, 46, 58};  // the vertical-bar bitmap
    splitter.OnDrawSplitter(&canvas.dc, CSplitterWnd::splitBar, wide);
    splitter.OnDrawSplitter(&canvas.dc, CSplitterWnd::splitBar, tall);
    // The tile phase comes from the canvas coordinates, not from the bar's corner. The first pixel
    // of this bar, (7, 5), must show bitmap pixel (7 % 4, 5 % 3) = (3, 2); tiling from the corner
    // would show (0, 0).
    for (int y = wide.top; y < wide.bottom; ++y)
        for (int x = wide.left; x < wide.right; ++x)
            ASSERT_EQ(canvas.At(x, y), Marker(x % 4, y % 3, 2)) << x << "," << y;
    for (int y = tall.top; y < tall.bottom; ++y)
        for (int x = tall.left; x < tall.right; ++x)
            ASSERT_EQ(canvas.At(x, y), Marker(x % 3, y % 4, 1)) << x << "," << y;
    // These three points lie one pixel outside a bar: left of the wide one, then on its exclusive
    // right edge, then on the exclusive bottom edge of the tall one.
    EXPECT_EQ(canvas.At(6, 5), kUntouched);
    EXPECT_EQ(canvas.At(50, 9), kUntouched);
    EXPECT_EQ(canvas.At(41, 58), kUntouched);
    DeleteObject(vertical);  // the caller's, not the splitter's
    DeleteObject(horizontal);
}

TEST(FlatSplitterTest, GripIsCopiedAtItsOwnSizeToTheBarsCorner)
{
    HBITMAP tile = MarkerBitmap(2, 2, 1);
    // The last argument goes into the blue channel, so 7 marks grip pixels and 1 marks tile
    // pixels.
    HBITMAP grip = MarkerBitmap(3, 2, 7);
    TestSplitter splitter;
    splitter.SetBarBitmaps(tile, tile);
    splitter.SetGrip(grip);
    splitter.SetBarStyle(CFlatSplitterWnd::kBitmapsWithGrip);
    Canvas canvas(40, 40);
    splitter.OnDrawSplitter(&canvas.dc, CSplitterWnd::splitBar, RECT{10, 10, 15, 30});
    EXPECT_EQ(canvas.At(10, 10), Marker(0, 0, 7));
    // The far corner of the 3x2 grip placed at (10, 10). A grip stretched to the 5-pixel bar would
    // show another marker here.
    EXPECT_EQ(canvas.At(12, 11), Marker(2, 1, 7));
    EXPECT_EQ(canvas.At(10, 12), Marker(0, 0, 1));  // the tiles below the grip
    DeleteObject(tile);
    DeleteObject(grip);
}

// A pane with a sunken edge. The style is added before the window is created, so the splitter
// finds it on the finished pane. The class needs dynamic creation because CreateView makes its
// panes from a runtime class.
class EdgedView : public CView {
    DECLARE_DYNCREATE(EdgedView)

public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
        return CView::PreCreateWindow(cs);
    }
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(EdgedView, CView)

class PlainView : public CView {
    // The counterpart without an edge, used to show which panes stay inside their cells.
    DECLARE_DYNCREATE(PlainView)

public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(PlainView, CView)

class SplitterWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame_.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200},
                                    nullptr, 0));
        ASSERT_TRUE(splitter_.CreateStatic(&frame_, 1, 2));
        ASSERT_TRUE(splitter_.CreateView(0, 0, RUNTIME_CLASS(EdgedView), SIZE{100, 100}, nullptr));
        ASSERT_TRUE(splitter_.CreateView(0, 1, RUNTIME_CLASS(PlainView), SIZE{100, 100}, nullptr));
        // Panes get their final rectangles only from the layout run after the splitter has its
        // size; the sizes given to CreateView are only what each pane asks for.
        splitter_.MoveWindow(0, 0, 300, 200);
        splitter_.RecalcLayout();
        platform::PumpMessages();
    }
    void TearDown() override
    {
        // The splitter and its panes are child windows and go with the frame, while the member
        // objects still exist.
        frame_.DestroyWindow();
        platform::PumpMessages();
    }
    CWnd frame_;
    CFlatSplitterWnd splitter_;
};

TEST_F(SplitterWindowTest, BorderedPaneGrowsOnePixelBeyondItsCell)
{
    CRect cell = splitter_.CellRect(0, 0);
    // The 1-pixel border puts the cell at (1, 1). It is 100 wide as requested, and 200 - 2 = 198
    // high.
    EXPECT_EQ(cell, CRect(1, 1, 101, 199));
    CRect edged;
    splitter_.GetPane(0, 0)->GetWindowRect(&edged);
    splitter_.ScreenToClient(&edged);
    EXPECT_EQ(edged, CRect(0, 0, 102, 200));
    CRect plain;
    splitter_.GetPane(0, 1)->GetWindowRect(&plain);
    splitter_.ScreenToClient(&plain);
    EXPECT_EQ(plain, splitter_.CellRect(0, 1));
    // The second cell starts after the first one's right edge, 101, plus the 5-pixel gap: 106.
    EXPECT_EQ(plain.left, 101 + 5);
}

TEST(NestedSplitterTest, ASplitterPaneGrowsOnePixelBeyondItsCell)
{
    // The main frame's shape: a view beside a column of rows.
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200},
                               nullptr, 0));
    CFlatSplitterWnd outer, column;
    ASSERT_TRUE(outer.CreateStatic(&frame, 1, 2));
    ASSERT_TRUE(outer.CreateView(0, 0, RUNTIME_CLASS(PlainView), SIZE{120, 100}, nullptr));
    // The inner splitter must carry the child id the outer one computes for row 0, column 1; the
    // outer splitter finds its panes by that id.
    ASSERT_TRUE(column.CreateStatic(&outer, 2, 1, WS_CHILD | WS_VISIBLE, UINT(outer.IdFromRowCol(0, 1))));
    ASSERT_TRUE(column.CreateView(0, 0, RUNTIME_CLASS(PlainView), SIZE{100, 80}, nullptr));
    ASSERT_TRUE(column.CreateView(1, 0, RUNTIME_CLASS(PlainView), SIZE{100, 80}, nullptr));
    outer.MoveWindow(0, 0, 300, 200);
    outer.RecalcLayout();

    CRect nested;
    column.GetWindowRect(&nested);
    outer.ScreenToClient(&nested);
    CRect cell = outer.CellRect(0, 1);
    // One pixel more on each side is the same growth an edged view gets.
    cell.InflateRect(1, 1);
    EXPECT_EQ(nested, cell);
    CRect view;
    outer.GetPane(0, 0)->GetWindowRect(&view);
    outer.ScreenToClient(&view);
    EXPECT_EQ(view, outer.CellRect(0, 0));  // a plain view stays in its cell
    // The windows must go before the local splitter objects leave scope.
    frame.DestroyWindow();
    platform::PumpMessages();
}

TEST_F(SplitterWindowTest, StyleChangeShowsAtTheNextRepaintOfTheBars)
{
    HBITMAP vertical = MarkerBitmap(3, 4, 1);
    // One row of two columns has a vertical bar only, so no horizontal bitmap is needed.
    splitter_.SetBarBitmaps(vertical, nullptr);
    splitter_.SetBarStyle(CFlatSplitterWnd::kBitmaps);
    const int barX = 101;  // the bar between the two columns
    COLORREF before = 0;
    ASSERT_TRUE(platform::GrabClientPixels(&splitter_, barX + 1, 50, &before));
    // At (102, 50) the tile would show Marker(0, 2, 1). The earlier drawing is still there because
    // setting a style doesn't repaint.
    EXPECT_NE(before, Marker((barX + 1) % 3, 50 % 4, 1));  // not invalidated by SetBarStyle

    splitter_.Invalidate();
    // Invalidate only marks the window; UpdateWindow makes it paint before the pixels are read.
    splitter_.UpdateWindow();
    EXPECT_TRUE(frame_.GetWidget()->grab().save("flat_splitter_bitmap_bar.png"));
    // Cells cover rows 1 to 198, so rows 0 and 199 check that the bar also runs through the
    // border.
    for (int y : {0, 1, 50, 199})
        for (int x = barX; x < barX + 5; ++x) {
            COLORREF c = 0;
            ASSERT_TRUE(platform::GrabClientPixels(&splitter_, x, y, &c));
            EXPECT_EQ(c, Marker(x % 3, y % 4, 1)) << x << "," << y;
        }
    DeleteObject(vertical);
}

}  // namespace
