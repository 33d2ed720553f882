/*
 * Draws the bars and borders of a splitter window according to m_barStyle. OnDrawSplitter chooses
 * by style and type, and in most cases lets the base class draw before it paints over the result.
 * The bitmap styles cover a bar through TileBitmap, whose pattern is fixed to the window's origin,
 * so neighbouring bars join without a shift.
 */
#include "brx/controls/flat_splitter.h"

#include <algorithm>

namespace {

int PositiveModulo(int value, int divisor)
{
    // The remainder takes the sign of the value: -3 % 8 is -3, which becomes 5, a valid offset
    // into the bitmap.
    const int r = value % divisor;
    return r < 0 ? r + divisor : r;
}

}  // namespace

CFlatSplitterWnd::CFlatSplitterWnd() : m_barColor(GetSysColor(COLOR_BTNSHADOW))
{
    m_cxSplitter = m_cySplitter = 5;
    m_cxBorderShare = m_cyBorderShare = 0;
    m_cxSplitterGap = m_cySplitterGap = 5;
    m_cxBorder = m_cyBorder = 1;
}

void CFlatSplitterWnd::RecalcLayout() { LayoutPanes(PaneEdgeGrowth()); }

void CFlatSplitterWnd::TileBitmap(CDC* dc, HBITMAP bitmap, const RECT& rect)
{
    const SIZE size = GetBitmapSize(bitmap);
    // An empty size would divide by zero in the modulo below.
    if (size.cx <= 0 || size.cy <= 0)
        return;
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return;
    HGDIOBJ previous = memory.SelectObject(bitmap);
    for (int y = rect.top; y < rect.bottom;) {
        const int sy = PositiveModulo(y, size.cy);
        const int height = std::min(size.cy - sy, rect.bottom - y);
        // The first and last copies are cut to fit. For a bitmap 8 wide and a bar from 5 to 20,
        // the copies start at 5, 8 and 16 and are 3, 8 and 4 wide.
        for (int x = rect.left; x < rect.right;) {
            const int sx = PositiveModulo(x, size.cx);
            const int width = std::min(size.cx - sx, rect.right - x);
            dc->BitBlt(x, y, width, height, &memory, sx, sy, SRCCOPY);
            x += width;
        }
        y += height;
    }
    // The bitmap belongs to the caller and must not stay selected in a DC that is about to go
    // away.
    memory.SelectObject(previous);
}

void CFlatSplitterWnd::OnDrawSplitter(CDC* dc, ESplitType type, const RECT& rect)
{
    if (m_barStyle > kFlatColour)
        return;
    // Without a dc both flags are false, so each of the five styles passes the call on to the base
    // class and draws nothing itself.
    const bool border = type == splitBorder && dc;
    const bool bar = type == splitBar && dc;
    switch (m_barStyle) {
    case k3d:
        if (border)
            dc->Draw3dRect(&rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        else
            CSplitterWnd::OnDrawSplitter(dc, type, rect);
        return;
    case kFlatGrey:
    case kFlatColour:
        if (border) {
            if (m_barStyle == kFlatGrey)
                dc->Draw3dRect(&rect, GetSysColor(COLOR_GRAYTEXT), GetSysColor(COLOR_BTNHIGHLIGHT));
            else
                dc->Draw3dRect(&rect, m_barColor, m_barColor);
            return;
        }
        // The base class draws first; the fill has to come after it or it would be painted over.
        CSplitterWnd::OnDrawSplitter(dc, type, rect);
        if (bar)
            dc->FillSolidRect(&rect, m_barColor);
        return;
    case kBitmaps:
    case kBitmapsWithGrip: {
        if (border)
            return;
        CSplitterWnd::OnDrawSplitter(dc, type, rect);
        if (!bar)
            return;
        // The shape of the bar tells its direction; a square one counts as vertical.
        const bool wide = rect.right - rect.left > rect.bottom - rect.top;
        TileBitmap(dc, wide ? m_horizontalBar : m_verticalBar, rect);
        if (m_barStyle == kBitmapsWithGrip && m_grip) {
            // The grip is copied once, unscaled, to the top left corner of the bar, over the
            // tiles.
            const SIZE grip = GetBitmapSize(m_grip);
            CDC memory;
            if (grip.cx > 0 && memory.CreateCompatibleDC(dc)) {
                HGDIOBJ previous = memory.SelectObject(m_grip);
                dc->BitBlt(rect.left, rect.top, grip.cx, grip.cy, &memory, 0, 0, SRCCOPY);
                memory.SelectObject(previous);
            }
        }
        return;
    }
    default:
        return;
    }
}
