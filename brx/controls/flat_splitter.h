// The main frame's static splitter with thin bars (5 pixels, no shared
// border) drawn in one of five styles: 0 the 3D look, 1 and 4 a flat colour,
// 2 and 3 bitmaps tiled from the skin (3 adds a grip bitmap). Any other style
// draws no bars and no borders.
#pragma once
#include "platform/gui/splitter.h"

class CFlatSplitterWnd : public CSplitterWnd {
public:
    enum BarStyle { k3d = 0, kFlatGrey = 1, kBitmaps = 2, kBitmapsWithGrip = 3, kFlatColour = 4 };

    CFlatSplitterWnd();
    ~CFlatSplitterWnd() override = default;

    // The bitmaps stay the caller's; the splitter never deletes them.
    void SetBarBitmaps(HBITMAP vertical, HBITMAP horizontal)
    {
        m_verticalBar = vertical;
        m_horizontalBar = horizontal;
    }
    // Used at the next drawing of the bars; nothing is invalidated here.
    void SetBarStyle(DWORD style) { m_barStyle = style; }
    DWORD GetBarStyle() const { return m_barStyle; }
    COLORREF GetBarColor() const { return m_barColor; }

    void RecalcLayout() override;
    void OnDrawSplitter(CDC* dc, ESplitType type, const RECT& rect) override;

protected:
    int PaneEdgeGrowth() const override { return 1; }

    // Nothing in the program changes the bar colour or sets a grip.
    COLORREF m_barColor;
    HBITMAP m_grip = nullptr;

private:
    // Covers rect with copies of bitmap aligned to the window's origin.
    static void TileBitmap(CDC* dc, HBITMAP bitmap, const RECT& rect);

    DWORD m_barStyle = k3d;
    HBITMAP m_verticalBar = nullptr;
    HBITMAP m_horizontalBar = nullptr;
};
