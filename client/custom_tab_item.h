// One tab of the tab strip: its label and data, where the last layout put it,
// its trapezoid outline as a region (for filling and hit testing) and its
// selection and highlight flags.
#pragma once
#include <string>

#include "platform/gui/dc.h"

// How a layout shows a tab.
enum : BYTE {
    kTabHidden = 0,           // scrolled out of view
    kTabClippedSelected = 1,  // the sliver just before the first whole tab, selected
    kTabClipped = 2,          // that sliver otherwise
    kTabWholeFront = 3,       // drawn whole, selected or the last tab
    kTabWhole = 4,            // drawn whole, its right end under the next tab
};

// The strip's pens and fonts for drawing tabs.
struct TabDrawTools {
    CFont* normalFont;
    CFont* boldFont;
    CPen* blackPen;   // button-text colour
    CPen* shadowPen;  // button-shadow colour
};

class CustomTabItem {
public:
    std::string text;
    DWORD data = 0;
    CRect rect;       // strip coordinates
    CRect labelRect;  // empty while the tab is not drawn whole
    CRgn region;
    BYTE state = kTabHidden;
    BOOL selected = FALSE;
    BOOL highlighted = FALSE;
    BOOL highlightChanged = FALSE;  // the last click changed the highlight
    // Where the tab lies with the strip's first tab at 0 (set from the label
    // widths; the layout moves copies of them).
    CRect laidRect, laidLabelRect;

    // The outline for the current state and rect; tabs standing on the lower
    // edge (top) are mirrored across.
    void MakeRegion(bool top);
    // Fills, outlines and labels the tab (hidden tabs draw nothing).
    void Draw(CDC* dc, const TabDrawTools& tools, bool top) const;
    bool Emphasised() const { return selected || highlighted; }
};

// Fill colours of the strip.
constexpr COLORREF kTabStripBackground = 0x548B9D;
constexpr COLORREF kTabFillEmphasised = 0x2F5980;  // selected or highlighted
constexpr COLORREF kTabFill = 0x477C97;
