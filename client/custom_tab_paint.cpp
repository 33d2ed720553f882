// Painting the tab strip: into a memory bitmap in strip coordinates, then
// onto the window straight or turned a quarter for a vertical strip.
#include "client/custom_tab_ctrl.h"

namespace {

// PaintButtons passes just the five button codes, so the default case stands for kTabHitClose.
TabGlyph GlyphOf(int hit)
{
    switch (hit) {
    case kTabHitFirst: return TabGlyph::First;
    case kTabHitPrevious: return TabGlyph::Previous;
    case kTabHitNext: return TabGlyph::Next;
    case kTabHitLast: return TabGlyph::Last;
    default: return TabGlyph::Close;
    }
}

}  // namespace

BOOL CCustomTabCtrl::OnEraseBkgnd(CDC*) { return TRUE; }  // the paint covers everything

void CCustomTabCtrl::OnPaint()
{
    // Made before the size check: the paint DC validates the update region, and without it an
    // empty strip would keep getting WM_PAINT.
    CPaintDC dc(this);
    const Metrics m = StripMetrics();
    if (m.thickness <= 0 || m.length <= 0)
        return;
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    // Compatible with the window's DC, because a new memory DC holds a monochrome bitmap and would
    // yield another.
    bitmap.CreateCompatibleBitmap(&dc, m.length, m.thickness);
    CBitmap* previous = memory.SelectObject(&bitmap);
    PaintStrip(&memory, m);
    if (Has(TABSTYLE_VERTICAL)) {
        // Strip x runs upward from the window's bottom, strip y rightward.
        const POINT corners[3] = {{0, m.length}, {0, 0}, {m.thickness, m.length}};
        // The corners place the bitmap's upper left, upper right and lower left. With length 300
        // and thickness 24, strip point (0, 0) lands at (0, 300) and (300, 0) at (0, 0).
        dc.PlgBlt(corners, &memory, 0, 0, m.length, m.thickness);
    } else {
        dc.BitBlt(0, 0, m.length, m.thickness, &memory, 0, 0, SRCCOPY);
    }
    // A bitmap cannot be deleted while selected, and this one is destroyed before the memory DC.
    memory.SelectObject(previous);
}

// Later layers cover earlier ones: background, tabs, buttons, base line. The tabs' selected flags
// must agree with m_selected, since a flagged tab that m_selected does not name is drawn by
// neither pass.
void CCustomTabCtrl::PaintStrip(CDC* dc, const Metrics& m)
{
    const bool top = Has(TABSTYLE_TOP);
    dc->FillSolidRect(0, 0, m.length, m.thickness, kTabStripBackground);
    CPen blackPen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    CPen shadowPen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    const TabDrawTools tools{&m_font, &m_boldFont, &blackPen, &shadowPen};
    // The selected tab last, over its neighbours.
    for (const auto& item : m_items)
        if (!item->selected)
            item->Draw(dc, tools, top);
    if (const CustomTabItem* selected = GetItem(m_selected))
        selected->Draw(dc, tools, top);

    if (AnyButtonShown())
        PaintButtons(dc, m, &blackPen);

    if (m_items.empty())
        return;
    // The base line along the tabs, open under the selected tab.
    const TabButtonArea area = ButtonArea();
    const int y = top ? m.thickness - 2 : 1;
    const int from = area.atEnd ? 0 : TabButtonAreaLength(area);
    CPen* previous = dc->SelectObject(&blackPen);
    const CustomTabItem* selected = GetItem(m_selected);
    // A selected tab from 40 to 90 splits the line into one piece up to 40 and one from 90 on; if
    // it is hidden, the line is unbroken.
    if (selected && selected->state != kTabHidden) {
        dc->MoveTo(from, y);
        dc->LineTo(selected->rect.left, y);
        dc->MoveTo(selected->rect.right, y);
    } else {
        dc->MoveTo(from, y);
    }
    dc->LineTo(LastRight(), y);
    dc->SelectObject(previous);
}

void CCustomTabCtrl::PaintButtons(CDC* dc, const Metrics& m, CPen* blackPen)
{
    const bool top = Has(TABSTYLE_TOP);
    const TabButtonArea area = ButtonArea();
    const int start = TabButtonAreaStart(area);
    CPen* previousPen = dc->SelectObject(blackPen);
    CBrush white(RGB(255, 255, 255));
    CBrush* previousBrush = dc->SelectObject(&white);
    // With thickness 24 the frame takes rows 0 to 22 for top and 1 to 23 otherwise, and the
    // buttons lie one row inside it. The base line, at row 22 or 1, thus continues the frame's
    // edge.
    dc->Rectangle(start, top ? 0 : 1, start + TabButtonAreaLength(area), top ? m.thickness - 1 : m.thickness);
    dc->SelectObject(previousBrush);
    dc->SelectObject(previousPen);

    const int upper = top ? 1 : 2, lower = top ? m.thickness - 2 : m.thickness - 1;
    for (int hit : {kTabHitFirst, kTabHitPrevious, kTabHitNext, kTabHitLast, kTabHitClose}) {
        const int state = GetButtonState(hit);
        const TabColumns columns = TabButtonPaintedColumns(area, hit);
        // State 0 means the button is not shown; 3, below, means it is drawn pressed.
        if (!state || columns.Empty())
            continue;
        CRect r(columns.from, upper, columns.to, lower);
        dc->DrawFrameControl(&r, DFC_BUTTON, DFCS_BUTTONPUSH | (state == 3 ? DFCS_PUSHED : 0));
        int x = r.left + (r.Width() - TabGlyphStrip::kWidth) / 2;
        if (hit == kTabHitClose && r.Width() % 2)
            ++x;
        const int y = r.top + (r.Height() - TabGlyphStrip::kHeight) / 2;
        m_glyphs.Draw(dc, GlyphOf(hit), x, y, GetSysColor(COLOR_BTNTEXT));
    }
}
