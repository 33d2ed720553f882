/*
 * Shapes and paints a single tab. The tab's state and rect have to be set first; MakeRegion turns
 * them into a polygon, and Draw fills that polygon and adds the slanted edges and, on a whole tab,
 * the label. Draw uses the stored region as it stands, so MakeRegion has to run again after a
 * change of state, rect or orientation.
 */
#include "client/custom_tab_item.h"

#include <array>

namespace {

// A point of the outline: y is the tab's wide edge, its narrow edge or the
// middle row; mirroring swaps the edges.
enum class Edge { Wide, Narrow, Middle };
struct OutlinePoint {
    int x;
    Edge edge;
};

int EdgeY(Edge edge, const CRect& r, bool top)
{
    const int h = r.bottom - r.top;
    switch (edge) {
    // A polygon region leaves out its lowest row, so one more is asked for to have rect.bottom
    // itself filled.
    case Edge::Wide: return top ? r.bottom + 1 : r.top;
    case Edge::Narrow: return top ? r.top : r.bottom;
    default: return h / 2;
    }
}

}  // namespace

void CustomTabItem::MakeRegion(bool top)
{
    region.DeleteObject();
    const int L = rect.left, R = rect.right, h = rect.bottom - rect.top;
    std::array<OutlinePoint, 6> outline{};
    switch (state) {
    // The polygon takes six points, so a triangle repeats its last one; the repeats add no area.
    case kTabClippedSelected:
        outline = {{{L, Edge::Wide}, {L, Edge::Narrow}, {L + h / 2, Edge::Wide}, {L + h / 2, Edge::Wide},
                    {L + h / 2, Edge::Wide}, {L + h / 2, Edge::Wide}}};
        break;
    case kTabClipped:
        outline = {{{L, Edge::Wide}, {L + h / 4, Edge::Middle}, {L, Edge::Narrow}, {L, Edge::Narrow},
                    {L, Edge::Narrow}, {L, Edge::Narrow}}};
        break;
    case kTabWholeFront:
    case kTabWhole:
        // With L 0, R 100 and h 20 the x values run 0, 5, 10, 90, 95 and then 100 for a front tab.
        // A tab under its neighbour ends at 90 instead, which leaves the lower part of its right
        // end to the next tab.
        outline = {{{L, Edge::Wide}, {L + h / 4, Edge::Middle}, {L + h / 2, Edge::Narrow}, {R - h / 2, Edge::Narrow},
                    {R - h / 4, Edge::Middle}, {state == kTabWholeFront ? R : R - h / 2, Edge::Wide}}};
        break;
    // A hidden tab gets an empty region, which contains no point to hit.
    default: region.CreateRectRgn(0, 0, 0, 0); return;
    }
    POINT points[6];
    for (size_t i = 0; i < outline.size(); ++i)
        points[i] = POINT{outline[i].x, EdgeY(outline[i].edge, rect, top)};
    region.CreatePolygonRgn(points, 6, WINDING);
}

void CustomTabItem::Draw(CDC* dc, const TabDrawTools& tools, bool top) const
{
    if (state == kTabHidden)
        return;
    const COLORREF fill = Emphasised() ? kTabFillEmphasised : kTabFill;
    CBrush brush(fill);
    // Filled before the lines are drawn, as the fill would cover those along its border.
    dc->FillRgn(const_cast<CRgn*>(&region), &brush);

    const int L = rect.left, R = rect.right, h = rect.bottom - rect.top;
    // The wide and the narrow edge's rows; the far end of the right slant
    // reaches one row past the wide edge.
    const int wide = top ? rect.bottom : rect.top, narrow = top ? rect.top : rect.bottom;
    const int beyond = wide + 1;
    CPen* previous = dc->SelectObject(tools.blackPen);
    if (state == kTabWholeFront || state == kTabWhole) {
        dc->MoveTo(L, wide);
        dc->LineTo(L + h / 2, narrow);
        dc->SelectObject(tools.shadowPen);
        dc->LineTo(R - h / 2, narrow);
        if (!selected) {
            dc->MoveTo(R - h / 2 - 1, narrow);
            dc->LineTo(R, beyond);
        }
        dc->SelectObject(tools.blackPen);
        dc->MoveTo(R - h / 2, narrow);
        // LineTo leaves out its end point, hence the target one column past R.
        dc->LineTo(R + 1, beyond);

        CRect label(L + h / 2, rect.top + 2, R - h / 2, rect.bottom - 2);
        CFont* oldFont = dc->SelectObject(Emphasised() ? tools.boldFont : tools.normalFont);
        dc->SetTextColor(GetSysColor(Emphasised() ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
        dc->SetBkColor(fill);
        dc->DrawText(text, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        dc->SelectObject(oldFont);
    } else {
        dc->MoveTo(L, narrow);
        dc->LineTo(L + h / 2, wide);
        if (!selected) {
            dc->SelectObject(tools.shadowPen);
            dc->MoveTo(L - 1, narrow);
            dc->LineTo(L + h / 2 - 1, wide);
        }
    }
    dc->SelectObject(previous);
}
