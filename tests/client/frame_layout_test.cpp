// The main frame's pane sizes and the operation bar's button places.
#include <gtest/gtest.h>

#include "client/frame_layout.h"

namespace {

TEST(FrameLayout, TheTablePaneTakesThirteenEighteenthsOfTheScreenAndAMargin)
{
    struct Case {
        int screen, small, width;
    };
    // The width is screen * 13 / 18, truncated, plus 40, or plus 55 when small is set: 1024 gives
    // 739 + 40 = 779 or 739 + 55 = 794. A screen of 0 leaves the margin alone.
    const Case cases[] = {{1024, 0, 779}, {1024, 1, 794}, {1280, 0, 964}, {800, 1, 632}, {0, 0, 40}};
    for (const Case& c : cases)
        EXPECT_EQ(TablePaneWidth(c.screen, c.small), c.width) << c.screen << " " << c.small;
    EXPECT_EQ(PlayerPaneHeight(1), 104);
    EXPECT_EQ(PlayerPaneHeight(0), 168);
}

TEST(FrameLayout, TheOperationBarSpacesItsFourButtonsEvenly)
{
    struct Case {
        const char* name;
        int paneWidth, paneHeight, width, height;
        std::array<int, 4> xs;
        int y;
    };
    // Four buttons leave five gaps of (300 - 4 * 48) / 5 = 21, so the lefts are 69 apart, and the
    // top is (50 - 40) / 2 = 5. Too narrow a pane gives a negative gap, -42 / 5 = -8, and the
    // outer buttons run over the edges.
    const Case cases[] = {
        {"the bar's usual size", 300, 50, 48, 40, {21, 90, 159, 228}, 5},
        {"before the skin gave a size", 300, 50, 0, 0, {60, 120, 180, 240}, 25},
        {"narrower than four buttons", 150, 50, 48, 40, {-8, 32, 72, 112}, 5},
        {"odd remainders truncate", 203, 51, 40, 40, {8, 56, 104, 152}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rects = OperateButtonRects(c.paneWidth, c.paneHeight, c.width, c.height);
        for (int i = 0; i < 4; ++i) {
            const CRect& r = rects[static_cast<std::size_t>(i)];
            EXPECT_EQ(r.left, c.xs[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(r.top, c.y);
            EXPECT_EQ(r.Width(), c.width);
            EXPECT_EQ(r.Height(), c.height);
        }
    }
}

}  // namespace
