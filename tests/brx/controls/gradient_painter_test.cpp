/*
 * Checks how a colour gradient is cut into steps of one colour each, and how those steps land on a
 * device. The earlier tests look at the step list alone: its count, colours and lengths, which
 * must add up to the extent. Later ones check the rectangle of a band in each of the four
 * directions and then the painted pixels. The last test forces several screen depths, since the
 * depth decides how many colours a gradient may use.
 */
#include "brx/controls/gradient_painter.h"

#include <gtest/gtest.h>

#include "tests/support/memory_canvas.h"

#include <numeric>
#include <set>

namespace {

int TotalLength(const std::vector<GradientStep>& steps)
{
    return std::accumulate(steps.begin(), steps.end(), 0, [](int sum, const GradientStep& s) { return sum + s.length; });
}

// Uses no step cap unless a test passes one, so by default only the colours and the extent limit
// the count.
std::vector<GradientStep> Build(CGradientPainter& painter, int extent, unsigned cap = CGradientPainter::kNoStepCap)
{
    std::vector<GradientStep> steps;
    painter.BuildSteps(steps, extent, cap);
    return steps;
}

// A memory canvas pre-filled with a colour no drawing uses.
struct Canvas : MemoryCanvas {
    Canvas(int width, int height) : MemoryCanvas(width, height, RGB(1, 2, 3)) {}
};

TEST(GradientPainterTest, NoticeGradientHoldsTheBackColourThenStepsTowardsTheEdge)
{
    CGradientPainter painter;
    SetColors(&painter, 3, COLORREF(0x808000), COLORREF(0x808000), RGB(255, 255, 255));
    auto steps = Build(painter, 120);
    // Three colours make two segments of 60 pixels. The first runs between equal colours and
    // collapses into one step; the second gets 60 steps of one pixel, 61 in all.
    ASSERT_EQ(steps.size(), 61u);
    EXPECT_EQ(steps[0].colour, COLORREF(0x808000));
    EXPECT_EQ(steps[0].length, 60);
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_EQ(steps[i].length, 1) << i;
    EXPECT_EQ(steps[1].colour, COLORREF(0x808000));  // a segment starts on its own colour
    // Step 59 of 60: red is int(59 * 255 / 60) = 250, green and blue are 128 + int(59 * 127 / 60)
    // = 252.
    EXPECT_EQ(steps.back().colour, RGB(250, 252, 252));
    EXPECT_EQ(TotalLength(steps), 120);
}

TEST(GradientPainterTest, BlackToWhiteOverMorePixelsThanLevels)
{
    CGradientPainter painter;
    SetColors(&painter, 2, RGB(0, 0, 0), RGB(255, 255, 255));
    auto steps = Build(painter, 300);
    // The channels differ by 255 levels, so more steps would only repeat colours. The 300 pixels
    // are shared out as 210 steps of one pixel and 45 of two.
    ASSERT_EQ(steps.size(), 255u);
    for (const GradientStep& s : steps)
        EXPECT_TRUE(s.length == 1 || s.length == 2);
    EXPECT_EQ(steps.back().length, 2);
    EXPECT_EQ(steps.front().colour, RGB(0, 0, 0));
    EXPECT_EQ(steps.back().colour, RGB(254, 254, 254));  // never reaches the end colour
    EXPECT_EQ(TotalLength(steps), 300);
}

TEST(GradientPainterTest, StepCountLimits)
{
    struct Case {
        const char* name;
        std::vector<COLORREF> colours;
        int extent;
        unsigned cap;
        size_t steps;
    };
    // A segment gets the smallest of three numbers: its pixels, its largest channel difference and
    // its share of the cap. In the first case 236 / 2 = 118 steps go to the second segment, and
    // the equal colours of the first need just one. An empty extent still gives one step, of
    // length 0.
    const Case cases[] = {
        // A palette device shares 236 colours among the segments.
        {"palette notice", {RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255)}, 400, 236, 1 + 118},
        {"palette two colours", {RGB(0, 0, 0), RGB(255, 255, 255)}, 400, 236, 236},
        {"short extent", {RGB(0, 0, 0), RGB(255, 255, 255)}, 10, CGradientPainter::kNoStepCap, 10},
        {"equal colours", {RGB(9, 9, 9), RGB(9, 9, 9)}, 50, CGradientPainter::kNoStepCap, 1},
        {"one colour", {RGB(9, 9, 9)}, 50, CGradientPainter::kNoStepCap, 1},
        {"empty extent", {RGB(0, 0, 0), RGB(255, 255, 255)}, 0, CGradientPainter::kNoStepCap, 1},
    };
    for (const Case& c : cases) {
        CGradientPainter painter;
        painter.AssignColors(c.colours);
        auto steps = Build(painter, c.extent, c.cap);
        EXPECT_EQ(steps.size(), c.steps) << c.name;
        EXPECT_EQ(TotalLength(steps), c.extent) << c.name;
    }
}

TEST(GradientPainterTest, ThreeSegmentsCoverTheExtentExactly)
{
    CGradientPainter painter;
    SetColors(&painter, 4, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255));
    ASSERT_EQ(painter.Weights().size(), 3u);
    EXPECT_DOUBLE_EQ(painter.Weights()[0], 100.0 / 3);
    // The extents include some smaller than the number of segments and some that 3 doesn't divide;
    // rounding must neither lose nor add a pixel.
    for (int extent : {1, 2, 99, 100, 101, 1000})
        EXPECT_EQ(TotalLength(Build(painter, extent)), extent) << extent;
}

TEST(GradientPainterTest, CountBelowOneKeepsTheColours)
{
    CGradientPainter painter;
    SetColors(&painter, 2, RGB(1, 1, 1), RGB(2, 2, 2));
    // A count of 0 leaves the two earlier colours in place and ignores the one passed along.
    SetColors(&painter, 0, RGB(3, 3, 3));
    EXPECT_EQ(painter.Colors().size(), 2u);
    CGradientPainter empty;
    // With no colours at all there are no steps, whereas a single colour gives one step.
    EXPECT_TRUE(Build(empty, 100).empty());
}

// The offsets 5 and 30 are measured from the edge where the gradient starts. From the left they
// give 10 + 5 = 15 to 10 + 30 = 40; from the right 110 - 30 = 80 to 110 - 5 = 105, so near and far
// swap sides to keep left below right.
TEST(GradientPainterTest, BandRectCountsFromTheDirectionsStartEdge)
{
    const RECT r{10, 20, 110, 220};
    struct Case {
        int direction;
        RECT band;
    } cases[] = {
        {CGradientPainter::kLeftToRight, {15, 20, 40, 220}},
        {CGradientPainter::kRightToLeft, {80, 20, 105, 220}},
        {CGradientPainter::kTopToBottom, {10, 25, 110, 50}},
        {CGradientPainter::kBottomToTop, {10, 190, 110, 215}},
    };
    CGradientPainter painter;
    for (const Case& c : cases) {
        painter.SetDirection(c.direction);
        EXPECT_TRUE(CRect(painter.BandRect(r, 5, 30)) == c.band) << c.direction;
    }
}

TEST(GradientPainterTest, PaintsTheBandsOnTheDevice)
{
    Canvas canvas(4, 120);
    CGradientPainter painter;
    painter.SetDirection(CGradientPainter::kTopToBottom);
    SetColors(&painter, 3, COLORREF(0x808000), COLORREF(0x808000), RGB(255, 255, 255));
    painter.Paint(&canvas.dc, RECT{0, 0, 4, 120});
    EXPECT_EQ(canvas.At(0, 0), COLORREF(0x808000));
    EXPECT_EQ(canvas.At(3, 59), COLORREF(0x808000));
    EXPECT_EQ(canvas.At(0, 119), RGB(250, 252, 252));
    // Row 60 + u carries step u of the lower segment.
    EXPECT_EQ(canvas.At(2, 90), RGB(BYTE(int(30 * (255.0f / 60))), BYTE(128 + int(30 * (127.0f / 60))),
                                    BYTE(128 + int(30 * (127.0f / 60)))));

    Canvas across(100, 2);
    painter.SetDirection(CGradientPainter::kRightToLeft);
    SetColors(&painter, 2, RGB(0, 0, 0), RGB(200, 0, 0));
    painter.Paint(&across.dc, RECT{0, 0, 100, 2});
    // Right to left starts at the last column. The 100 pixels get 100 steps of 2 levels each, so
    // the far end shows 99 * 2 = 198 rather than 200.
    EXPECT_EQ(across.At(99, 0), RGB(0, 0, 0));
    EXPECT_EQ(across.At(0, 1), RGB(198, 0, 0));
}

// The colours down one column of a canvas, top to bottom, without repeats.
std::set<COLORREF> ColumnColours(const Canvas& canvas, int x, int from, int to)
{
    // The set sorts by colour value, so it tells which colours occur and how many, not where they
    // are.
    std::set<COLORREF> colours;
    for (int y = from; y < to; ++y)
        colours.insert(canvas.At(x, y));
    return colours;
}

TEST(GradientPainterTest, DeviceDepthLimitsTheColours)
{
    const struct {
        const char* name;
        int bitsPerPixel;
        bool palette;
        size_t lowerColours;  // distinct colours in the lower (stepped) half
        // True colour has 200 steps for 200 rows, and int(199 * 255 / 200) = 253. The palette
        // share is 118 steps, and int(117 * 255 / 118) = 252.
        BYTE lastLevel;       // of the bottom row: step m - 1 of m
    } cases[] = {
        {"true colour", 32, false, 200, 253},
        {"palette", 8, true, 118, 252},  // 236 palette colours shared by two segments
        {"16 colours", 4, false, 1, 0},  // no gradient at all: the first colour
    };
    for (const auto& c : cases) {
        // Set before the canvas is made and the painter runs, so both work with the forced depth.
        platform::SetScreenDepthForTest(c.bitsPerPixel, c.palette);
        Canvas canvas(3, 400);
        CGradientPainter painter;
        painter.SetDirection(CGradientPainter::kTopToBottom);
        SetColors(&painter, 3, RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255));
        painter.Paint(&canvas.dc, RECT{0, 0, 3, 400});
        EXPECT_EQ(ColumnColours(canvas, 1, 0, 200), std::set<COLORREF>{RGB(0, 0, 0)}) << c.name;
        EXPECT_EQ(ColumnColours(canvas, 1, 200, 400).size(), c.lowerColours) << c.name;
        EXPECT_EQ(canvas.At(2, 399), RGB(c.lastLevel, c.lastLevel, c.lastLevel)) << c.name;
    }
    // The forced depth would otherwise carry over into tests that run later in the same process.
    platform::ResetSystemTables();
}

}  // namespace
