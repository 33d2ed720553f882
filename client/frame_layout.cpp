/*
 * Computes pane sizes and button places from its arguments alone, in truncating integer
 * arithmetic.
 */
#include "client/frame_layout.h"

// The multiplication comes first, since 13 / 18 alone would be 0. A screen 1280 wide gives 16640 /
// 18 = 924, plus 40 = 964.
int TablePaneWidth(int screenWidth, int smallScreen) { return screenWidth * 13 / 18 + (smallScreen ? 55 : 40); }

int PlayerPaneHeight(int smallScreen) { return smallScreen ? 104 : 168; }

std::array<CRect, 4> OperateButtonRects(int paneWidth, int paneHeight, int width, int height)
{
    // For a pane of 500 and buttons of 80 the gap is 180 / 5 = 36, which puts the buttons at 36,
    // 152, 268 and 384.
    const int gap = (paneWidth - 4 * width) / 5;
    const int y = (paneHeight - height) / 2;
    std::array<CRect, 4> rects;
    for (int i = 0; i < 4; ++i) {
        const int x = (i + 1) * gap + i * width;
        rects[static_cast<std::size_t>(i)] = CRect(x, y, x + width, y + height);
    }
    return rects;
}
