// Layout and drawing of the text renderer: advances and pitch, the common
// bottom line, wrapping, margins, the ends of a layout and the coverage it
// writes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/foundation/text_canvas.h"

namespace {

// Checks the text renderer by laying out short strings at a default height of 20, where a Latin
// letter advances 10 and a Chinese character 20, so that expected sizes can be worked out by hand.
// Measure gives the extent of a text, while TextCanvas receives real pixels and is asked where ink
// landed. Both leave the reach of the last layout in UsedWidth and UsedHeight. The fixture gives
// each test a fresh renderer with the font set, and SetStyleFields replaces the spacing fields
// while keeping the rest of the style.
class TextRendererTest : public ::testing::Test {
protected:
    void SetUp() override { UseDefaultFont(renderer); }

    void SetStyleFields(int pitch, int rowSpace, int left, int right, int wrap)
    {
        TextStyle s = renderer.Style();
        s.pitch = pitch;
        s.rowSpace = rowSpace;
        s.leftMargin = left;
        s.rightMargin = right;
        s.wrap = wrap;
        renderer.SetStyle(s);
    }

    TextRenderer renderer;
};

struct AdvanceCase {
    const char* text;
    int pitch;
    int width;
};

// The pitch goes in front of a character, once for each of its bytes, and not before the first
// one. At pitch 3 "A中" is 10 + 6 + 20 = 36, but "中A" is 20 + 3 + 10 = 33.
TEST_F(TextRendererTest, LatinTakesHalfTheHeightChineseTheWholeAndPitchCountsPerByte)
{
    const AdvanceCase cases[] = {
        {"A", 0, 10},   {"AB", 0, 20},   {"AB", 3, 23},  {"中", 3, 20},
        {"中文", 3, 46}, {"A中", 3, 36}, {"中A", 3, 33}, {"中文字", 1, 64},
    };
    for (const auto& c : cases) {
        SetStyleFields(c.pitch, 0, 0, 0, 1);
        const TextExtent e = Measure(renderer, c.text);
        EXPECT_EQ(e.width, c.width) << c.text << " pitch " << c.pitch;
        EXPECT_EQ(e.height, 20) << c.text;
    }
}

TEST_F(TextRendererTest, MeasuredTwoLinesIncludeTheRowSpace)
{
    // Two lines of 20 with 4 between them give 44, and the width is that of the wider line "ab".
    SetStyleFields(0, 4, 0, 0, 1);
    const TextExtent two = Measure(renderer, "ab<break>c");
    EXPECT_EQ(two.height, 44);
    EXPECT_EQ(two.width, 20);
    EXPECT_EQ(Measure(renderer, "ab", 0, 10).height, 30) << "the height is where the last line ends, from the start y";
}

TEST_F(TextRendererTest, LoneLeadByteAtTheEndDrawsNothingAndReadsNothingBeyond)
{
    // Exactly sized, without a terminating zero: reading past it is a fault
    // the address sanitizer reports.
    const std::vector<char> bytes = {'\xD6', '\xD0', '\xD6'};
    // The view carries the length, so the layout has to stop at the third byte, a lead byte with
    // no partner. Only the first two bytes form a character, hence width 20.
    const std::string_view text(bytes.data(), bytes.size());
    EXPECT_EQ(Measure(renderer, text).width, 20);

    TextCanvas canvas(80, 24);
    canvas.Draw(renderer, 0, 0, text);
    EXPECT_GT(canvas.Ink(0, 0, 20, 24), 0);
    EXPECT_EQ(canvas.Ink(20, 0, 80, 24), 0);
    EXPECT_EQ(renderer.UsedWidth(), 20);
}

TEST_F(TextRendererTest, SmallerGlyphsEndOnTheBottomLineOfTheLargerOnes)
{
    TextCanvas canvas(120, 40);
    canvas.Draw(renderer, 0, 0, "<size=30>中</size>中");
    // The large glyph owns columns 0 to 29 and the small one 30 to 49, so the two can be probed
    // apart.
    const int bigTop = canvas.FirstInkRow(0, 30);
    const int bigBottom = canvas.LastInkRow(0, 30);
    const int smallTop = canvas.FirstInkRow(30, 50);
    const int smallBottom = canvas.LastInkRow(30, 50);
    ASSERT_GE(bigTop, 0);
    ASSERT_GE(smallTop, 0);
    EXPECT_NEAR(bigBottom, smallBottom, 2);
    EXPECT_GT(smallTop - bigTop, 6) << "the small glyph is drawn lower, not from the same top";
    EXPECT_EQ(renderer.UsedHeight(), 30);
}

TEST_F(TextRendererTest, WrapBreaksTheLineAndWithoutWrapTheTextStopsAtTheMargin)
{
    const char* text = "一二三四五六";
    {
        // In 70 columns three characters of 20 fit and the fourth would reach 80, so six
        // characters make two lines of 60, 40 rows in all.
        SetStyleFields(0, 0, 0, 0, 1);
        TextCanvas canvas(70, 60);
        canvas.Draw(renderer, 0, 0, text);
        EXPECT_EQ(renderer.UsedHeight(), 40);
        EXPECT_EQ(renderer.UsedWidth(), 60);
        EXPECT_GT(canvas.Ink(0, 0, 70, 20), 0);
        EXPECT_GT(canvas.Ink(0, 20, 70, 40), 0);
        EXPECT_EQ(canvas.Ink(0, 40, 70, 60), 0);
    }
    {
        // The right margin of 10 puts the limit at column 60. Without wrap the fourth character
        // ends the layout and is not moved to a second row.
        SetStyleFields(0, 0, 0, 10, 0);
        TextCanvas canvas(70, 60);
        canvas.Draw(renderer, 0, 0, text);
        EXPECT_GT(canvas.Ink(0, 0, 60, 20), 0) << "the line that fitted is drawn";
        EXPECT_EQ(canvas.Ink(60, 0, 70, 60), 0);
        EXPECT_EQ(canvas.Ink(0, 20, 70, 60), 0);
        EXPECT_EQ(renderer.UsedWidth(), 70);
    }
}

TEST_F(TextRendererTest, MarginsKeepTheirSidesFree)
{
    // Margins of 15 on both sides leave 65 of the 95 columns, room for three characters a line.
    SetStyleFields(0, 0, 15, 15, 1);
    TextCanvas canvas(95, 60);
    canvas.Draw(renderer, 0, 0, "一二三四五六七");
    EXPECT_GE(canvas.FirstInkColumn(), 15);
    EXPECT_LT(canvas.LastInkColumn(), 95 - 15);
    EXPECT_EQ(renderer.UsedHeight(), 60) << "three, three and one characters";
    EXPECT_GT(canvas.Ink(15, 40, 35, 60), 0) << "the wrapped line starts at the left margin";
}

TEST_F(TextRendererTest, ATextWhoseFirstLineDoesNotFitDrawsNothing)
{
    // A line of 20 cannot stand in 15 rows, and lines are not drawn cut off; the used size stays 0
    // too.
    TextCanvas canvas(100, 15);
    canvas.Draw(renderer, 0, 0, "中文");
    EXPECT_EQ(canvas.Ink(), 0);
    EXPECT_EQ(renderer.UsedWidth(), 0);
    EXPECT_EQ(renderer.UsedHeight(), 0);
}

TEST_F(TextRendererTest, LayoutsEndWhenNoLineCanTakeTheNextCharacter)
{
    // A pitch wider than the target: no line takes a second character.
    SetStyleFields(20000000, 0, 0, 0, 1);
    EXPECT_EQ(Measure(renderer, "ab").width, 0);
    // Lines that do not move down cannot fill the target either.
    SetStyleFields(0, -20, 0, 0, 1);
    // With a row space of -20 and a height of 20 the next line starts on the same row, so the
    // bottom of the target is never reached.
    TextCanvas canvas(30, 40);
    canvas.Draw(renderer, 0, 0, "一二三四五六七八九十");
    EXPECT_GT(canvas.Ink(), 0);
    // A left margin set later in the line moves the line's start to where its
    // first character no longer fits, on every new line again.
    TextCanvas narrow(40, 40);
    // The character fits at column 0, but from 30 it would reach 50 in a target of 40.
    narrow.Draw(renderer, 0, 0, "中<leftmargin=30>");
    EXPECT_EQ(narrow.Ink(), 0);
}

TEST_F(TextRendererTest, LessThanOrTagWithoutItsEndIsAnOrdinaryCharacter)
{
    struct Case {
        std::string text;
        int width;
    };
    // The last two rows enclose the length limit of a tag: 256 characters between the brackets are
    // plain text, 258 letters wide with the brackets, while 254 still count as a tag and only the
    // "a" after it has a width.
    const Case cases[] = {
        {"a<b", 30},
        {"<>", 20},
        {"<" + std::string(256, 'x') + ">", 258 * 10},
        {"<color=255" + std::string(245, ' ') + ">a", 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Measure(renderer, c.text).width, c.width) << c.text.substr(0, 12) << " (" << c.text.size() << " bytes)";
}

TEST_F(TextRendererTest, CoverageGoesIntoAlphaOverEmptyPixelsAndBlendsOverDrawnOnes)
{
    renderer.SetColor(RGB(200, 100, 50));
    TextCanvas empty(40, 24);
    empty.Draw(renderer, 0, 0, "中");
    int full = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            if (!empty.Alpha(x, y))
                continue;
            // Even at the soft edges of a stroke the colour is stored at full strength, and only
            // alpha carries the coverage.
            EXPECT_EQ(empty.Color(x, y), RGB(200, 100, 50)) << x << "," << y;
            full += empty.Alpha(x, y) == 255;
        }
    EXPECT_GT(full, 10) << "the strokes are fully covered";

    renderer.SetColor(RGB(255, 255, 255));
    TextCanvas drawn(40, 24);
    for (std::size_t i = 0; i < drawn.pixels.size(); i += 4)
        drawn.pixels[i + 3] = 255;  // opaque black
    drawn.Draw(renderer, 0, 0, "中");
    bool sawFull = false;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            EXPECT_EQ(drawn.Alpha(x, y), 255);
            const int g = empty.Alpha(x, y);  // the same glyph's coverage
            // The shift divides by 256, not 255, so a fully covered white pixel over black ends at
            // 65025 >> 8 = 254. The coverage is read from the first canvas, where it was stored as
            // alpha.
            EXPECT_EQ(drawn.At(x, y)[0], (255 * g) >> 8) << x << "," << y;
            sawFull |= g == 255;
        }
    EXPECT_TRUE(sawFull);
}

TEST_F(TextRendererTest, TheLayoutGivesBackTheStyleItStartedWith)
{
    TextStyle before = renderer.Style();
    TextCanvas canvas(200, 40);
    canvas.Draw(renderer, 0, 0, "<size=30;bold;pitch=4;rowspace=3>a<c=255>b");
    TextStyle after = renderer.Style();
    // The tags are left open on purpose: size, bold, pitch, row space and the single colour must
    // all be back when the text ends.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);

    // A colour tag remembers the colour it replaced; the layout ends in it.
    canvas.Draw(renderer, 0, 0, "<c=1>a<c=2>b");
    // Going back is one step deep: after the second tag the remembered colour is 1, no longer the
    // one the layout began with.
    EXPECT_EQ(renderer.Style().color, 1u);
}

TEST_F(TextRendererTest, PixelsLeftOfTheTargetAreNeverWritten)
{
    SetStyleFields(0, 0, -15, 0, 1);
    TextCanvas canvas(40, 24);
    // The first glyph spans columns -15 to 4 and crosses the edge of the target, the second lies
    // inside at 5 to 24.
    canvas.Draw(renderer, -15, 0, "中中");
    EXPECT_GT(canvas.Ink(0, 0, 40, 24), 0);
}

TEST_F(TextRendererTest, NothingIsDrawnWithoutATargetFontOrCanvasOrAboveTheLargestHeight)
{
    renderer.RenderText(nullptr, 100, 100, 0, 0, "中文");
    // Layout runs without a target, so the width of two characters is known although no pixel is
    // written.
    EXPECT_EQ(renderer.UsedWidth(), 40);

    TextStyle huge = renderer.Style();
    huge.height = 400;
    renderer.SetStyle(huge);
    // The canvas has room for a glyph of 400 by 400, so it is the height alone that keeps it from
    // being drawn.
    TextCanvas big(900, 450);
    big.Draw(renderer, 0, 0, "中");
    EXPECT_EQ(big.Ink(), 0);

    TextRenderer noFont;
    noFont.Init();
    TextCanvas canvas(100, 40);
    canvas.Draw(noFont, 0, 0, "中");
    EXPECT_EQ(canvas.Ink(), 0);

    TextRenderer freed;
    UseDefaultFont(freed);
    freed.Free();
    canvas.Draw(freed, 0, 0, "中");
    EXPECT_EQ(canvas.Ink(), 0);
}

}  // namespace
