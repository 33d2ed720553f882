// Fitting captions into boxes: height, pitch, row space, left margin, origin
// and the shortening of texts that do not fit.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/foundation/text_canvas.h"

namespace {

// Runs FitTextInBox on a table of boxes and captions and compares the numbers it hands back, then
// draws some fitted captions to see that those numbers work in practice. The function edits the
// text and the style in place and returns the pen origin packed into 64 bits, x in the low half
// and y in the high half. The second test passes that style and origin to a TextRenderer, so the
// fit and the layout must agree on how pitch, margins and row space are counted.
struct FitCase {
    const char* what;
    int width;
    int height;
    const char* text;
    int mx;
    int my;
    int fixed;
    const char* fitted;
    int charHeight;
    int pitch;
    int rowSpace;
    int leftMargin;
    int x;
    int y;
};

TEST(FitTextInBox, ChoosesSizeSpacingAndOriginAndShortensWhatDoesNotFit)
{
    // The numbers add up to the box. In the first row two characters of 32 with a pitch of 2 per
    // byte take 68 columns, and 16 on either side makes 100; downwards it is 12 + 32 + 12 + 32 +
    // 12 = 100.
    const FitCase cases[] = {
        {"four Chinese characters on two lines", 100, 100, "一二三四", 0, 0, 0, "一二三四", 32, 2, 12, 16, 16, 12},
        {"Latin spread over the box", 80, 30, "OK", 0, 0, 0, "OK", 20, 20, 0, 20, 20, 5},
        {"horizontal margin given", 80, 30, "OK", 30, 0, 0, "OK", 20, 0, 0, 30, 30, 5},
        {"ten characters on two lines", 100, 40, "一二三四五六七八九十", 0, 0, 0, "一二三四五六七八九十", 12, 3, 6, 8, 8, 5},
        {"below the smallest height: shortened", 60, 60, "一二三四五", 0, 0, 0, "一二三..", 12, 0, 0, 6, 6, 24},
        {"fixed height: shortened until it fits", 60, 30, "中文字牌游戏", 0, 0, 20, "中..", 20, 5, 0, 5, 5, 5},
        {"fixed height: the cut window starts inside a character", 56, 30, "中文x", 0, 0, 20, "中..", 20, 0, 0, 8, 8, 5},
        {"fixed height: three or four bytes keep the first character", 40, 30, "中文", 0, 0, 20, "中", 20, 0, 0, 10, 10, 5},
        {"fixed height: two bytes that do not fit become empty", 10, 10, "中", 0, 0, 20, "", -1, -1, -1, -1, 0, 0},
        {"margins wider than the box give no spacing", 80, 30, "OK!", 50, 0, 0, "OK!", 20, 0, 0, 25, 25, 5},
        {"empty text", 80, 30, "", 0, 0, 0, "", -1, -1, -1, -1, 0, 0},
    };
    for (const auto& c : cases) {
        // The -1 values show which fields were written: a caption that is empty, or becomes empty,
        // leaves all four at -1 and returns origin 0.
        TextStyle style{};
        style.height = -1;
        style.pitch = -1;
        style.rowSpace = -1;
        style.leftMargin = -1;
        std::string text = c.text;
        const std::uint64_t origin = FitTextInBox(c.width, c.height, text, style, c.mx, c.my, c.fixed);
        EXPECT_EQ(text, c.fitted) << c.what;
        EXPECT_EQ(style.height, c.charHeight) << c.what;
        EXPECT_EQ(style.pitch, c.pitch) << c.what;
        EXPECT_EQ(style.rowSpace, c.rowSpace) << c.what;
        EXPECT_EQ(style.leftMargin, c.leftMargin) << c.what;
        EXPECT_EQ(int(std::uint32_t(origin)), c.x) << c.what;
        EXPECT_EQ(int(std::uint32_t(origin >> 32)), c.y) << c.what;
    }
}

// What the fit promises, drawn: the caption stays inside the box.
TEST(FitTextInBox, TheFittedCaptionDrawsInsideTheBox)
{
    struct Case {
        int width;
        int height;
        const char* text;
    };
    const Case cases[] = {{100, 100, "一二三四"}, {100, 40, "一二三四五六七八九十"}, {80, 30, "OK"}, {120, 30, "开始游戏"}};
    for (const auto& c : cases) {
        TextRenderer renderer;
        UseDefaultFont(renderer);
        TextStyle style = renderer.Style();
        // The fit may count on two lines, and the renderer starts a second one by itself only with
        // wrap on.
        style.wrap = 1;
        std::string text = c.text;
        const std::uint64_t origin = FitTextInBox(c.width, c.height, text, style, 0, 0, 0);
        renderer.SetStyle(style);
        TextCanvas canvas(c.width, c.height);
        canvas.Draw(renderer, int(std::uint32_t(origin)), int(std::uint32_t(origin >> 32)), text);
        EXPECT_GT(canvas.Ink(), 0) << c.text;
        EXPECT_LE(renderer.UsedWidth(), c.width) << c.text;
        EXPECT_LE(renderer.UsedHeight(), c.height) << c.text;
        // Centred: as much room on the left as on the right of the pen's reach.
        const int left = canvas.FirstInkColumn();
        const int right = c.width - 1 - canvas.LastInkColumn();
        // Glyphs do not fill their cells, so the ink is only roughly centred; at height 32 the two
        // sides may differ by 10 columns.
        EXPECT_NEAR(left, right, style.height / 4 + 2) << c.text;
    }
}

}  // namespace
