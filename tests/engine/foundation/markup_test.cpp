// The engine's text markup: which tags are accepted, what they do to the
// style, and how the closing tags return to the style of the layout's start.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/foundation/engine_markup.h"
#include "tests/engine/foundation/text_canvas.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);

class MarkupTest : public ::testing::Test {
protected:
    void SetUp() override { UseDefaultFont(renderer); }
    TextRenderer renderer;
};

struct TagCase {
    const char* tag;
    bool accepted;
    std::function<void(TextStyle&)> change;  // what the tag does to the style
};

// The face is compared as a string, since strcpy in the table can leave the end of a longer name
// behind the terminator. A field not listed here goes unchecked.
void ExpectSameStyle(const TextStyle& a, const TextStyle& b, const char* tag)
{
    EXPECT_STREQ(a.face, b.face) << tag;
    EXPECT_EQ(a.color, b.color) << tag;
    EXPECT_EQ(a.height, b.height) << tag;
    EXPECT_EQ(a.doubleByteAdvance, b.doubleByteAdvance) << tag;
    EXPECT_EQ(a.weight, b.weight) << tag;
    EXPECT_EQ(a.pitch, b.pitch) << tag;
    EXPECT_EQ(a.rowSpace, b.rowSpace) << tag;
    EXPECT_EQ(a.leftMargin, b.leftMargin) << tag;
    EXPECT_EQ(a.rightMargin, b.rightMargin) << tag;
    EXPECT_EQ(a.wrap, b.wrap) << tag;
    EXPECT_EQ(a.underline, b.underline) << tag;
    EXPECT_EQ(a.italic, b.italic) << tag;
}

TEST_F(MarkupTest, OpeningTagsChangeTheStyleAndUnknownOnesAreRefused)
{
    auto none = [](TextStyle&) {};
    // The place of an unknown name matters: color=255;foo=1 still sets the colour, while
    // foo=1;color=255 is refused with nothing changed. Values are read leniently: -12abc gives
    // -12, an empty value 0, size=500 is held to 300, and the parts of rgb keep their low eight
    // bits, so 257 becomes 1 and -1 becomes 255. A face name loses its quotes, is lowercased and
    // is cut to 31 characters.
    const TagCase cases[] = {
        {"color=255", true, [](TextStyle& s) { s.color = 255; }},
        {"c=65280", true, [](TextStyle& s) { s.color = 65280; }},
        {"COLOR=255", true, [](TextStyle& s) { s.color = 255; }},
        {"color=-12abc", true, [](TextStyle& s) { s.color = COLORREF(-12); }},
        {"color=", true, [](TextStyle& s) { s.color = 0; }},
        {"rgb=0,0,255;", true, [](TextStyle& s) { s.color = RGB(0, 0, 255); }},
        {"rgb=257,1,-1", true, [](TextStyle& s) { s.color = RGB(1, 1, 255); }},
        {"rgb=255,0", false, none},
        {"rgb=1,2,3,4", false, none},
        {"size=30", true, [](TextStyle& s) { s.height = s.doubleByteAdvance = 30; }},
        {"size=500", true, [](TextStyle& s) { s.height = s.doubleByteAdvance = 300; }},
        {"bold", true, [](TextStyle& s) { s.weight = 700; }},
        {"bold=900", true, [](TextStyle& s) { s.weight = 900; }},
        {"italic", true, [](TextStyle& s) { s.italic = 1; }},
        {"underline", true, [](TextStyle& s) { s.underline = 1; }},
        {"fontname=\"SimHei\"", true, [](TextStyle& s) { std::strcpy(s.face, "simhei"); }},
        {"fontname=黑体", true, [](TextStyle& s) { std::strcpy(s.face, "黑体"); }},
        {"fontname=abcdefghijklmnopqrstuvwxyz0123456789", true,
         [](TextStyle& s) { std::strcpy(s.face, "abcdefghijklmnopqrstuvwxyz01234"); }},
        {"rowspace=6", true, [](TextStyle& s) { s.rowSpace = 6; }},
        {"pitch=3", true, [](TextStyle& s) { s.pitch = 3; }},
        {"break;break", true, none},
        {"rightmargin=20;leftmargin=20", true, [](TextStyle& s) { s.rightMargin = s.leftMargin = 20; }},
        {" ;;color=255", true, [](TextStyle& s) { s.color = 255; }},
        {"color=255;foo=1", true, [](TextStyle& s) { s.color = 255; }},
        {"foo=1;color=255", false, none},
        {"color = 255", false, none},
        {"colour=255", false, none},
        {";", false, none},
        {"=255", false, none},
        {"script:anything at all", true, none},
        {"  script:x=1", true, none},
        {"//", true, none},
        {"// a comment", false, none},
    };
    for (const auto& c : cases) {
        UseDefaultFont(renderer);
        // Copied after the reset and before ApplyTag, so it holds the defaults plus one change.
        // For a refused tag it stays the default, which shows that nothing was half applied.
        TextStyle expected = renderer.Style();
        c.change(expected);
        EXPECT_EQ(renderer.ApplyTag(c.tag, int(std::strlen(c.tag))), c.accepted ? 1 : 0) << c.tag;
        ExpectSameStyle(renderer.Style(), expected, c.tag);
    }
}

TEST_F(MarkupTest, FontTagsSwitchItalicAndUnderlineAsTheyShould)
{
    struct Case {
        const char* tags;
        int italic;
        int underline;
    };
    // size, bold and fontname each switch italic and underline off, so those two must come after
    // them; a closing tag clears just its own field.
    const Case cases[] = {
        {"italic;underline", 1, 1},   {"italic;underline;size=24", 0, 0}, {"italic;underline;bold", 0, 0},
        {"italic;underline;fontname=x", 0, 0}, {"italic;underline;/italic", 0, 1}, {"italic;underline;/underline", 1, 0},
    };
    for (const auto& c : cases) {
        UseDefaultFont(renderer);
        ASSERT_EQ(renderer.ApplyTag(c.tags, int(std::strlen(c.tags))), 1) << c.tags;
        EXPECT_EQ(renderer.Style().italic, c.italic) << c.tags;
        EXPECT_EQ(renderer.Style().underline, c.underline) << c.tags;
    }
}

// Tags inside laid-out texts, seen in the measured extent.
TEST_F(MarkupTest, SpacingSizeAndBreakTagsInALayout)
{
    struct Case {
        const char* text;
        int width;
        int height;
    };
    // At size 30 a Latin character is 15 wide, so 3 x 15 + 10 = 55. A pitch of 5 counts once for
    // ab: 10 + 5 + 10 + 20 = 45. A left margin set in mid-line doesn't move that line. Row space
    // is added at the first break only: 3 x 20 + 4 = 64. A refused tag is laid out as text,
    // brackets included: rgb=255,0 and its brackets are 11 characters, with the a 12, so 120 wide.
    const Case cases[] = {
        {"<size=30>abc</size>d", 55, 30},
        {"<pitch=5>ab</pitch>cd", 45, 20},
        {"<rightmargin=20>a</rightmargin>b", 30, 20},
        {"<leftmargin=20>ab", 40, 20},
        {"ab<leftmargin=5>c", 30, 20},
        {"a<break>b", 10, 40},
        {"<rowspace=4>a<break>b</rowspace><break>c", 10, 64},
        {"<rgb=255,0>a", 120, 20},
        {"<color = 255>a", 140, 20},
        {"<foo=1;color=255>a", 180, 20},
        {"<color=255;foo=1>a", 10, 20},
        {"<script:anything>a<//>", 10, 20},
    };
    // The font isn't reset here, so the figures also need an unclosed tag to end with its own
    // text: with the left margin of 20 still set, the case after it wouldn't measure 30.
    for (const auto& c : cases) {
        const TextExtent e = Measure(renderer, c.text);
        EXPECT_EQ(e.width, c.width) << c.text;
        EXPECT_EQ(e.height, c.height) << c.text;
    }
}

TEST_F(MarkupTest, ABreakOnAnEmptyLineEndsItToo)
{
    TextCanvas canvas(60, 80);
    canvas.Draw(renderer, 0, 0, "a<break><break>b");
    // Three lines of 20: the first break ends the line of a, the second ends a line with nothing
    // on it, and b starts at row 40.
    EXPECT_EQ(renderer.UsedHeight(), 60);
    EXPECT_GT(canvas.Ink(0, 0, 10, 20), 0);
    EXPECT_EQ(canvas.Ink(0, 20, 60, 40), 0);
    EXPECT_GT(canvas.Ink(0, 40, 10, 60), 0);
}

TEST_F(MarkupTest, ALeftMarginTagAtTheLineStartMovesTheFirstCharacterToIt)
{
    TextCanvas canvas(100, 24);
    canvas.Draw(renderer, 0, 0, "<leftmargin=20>中文");
    EXPECT_GE(canvas.FirstInkColumn(), 20);
    EXPECT_GT(canvas.Ink(20, 0, 40, 24), 0);
    EXPECT_GT(canvas.Ink(40, 0, 60, 24), 0);
}

TEST_F(MarkupTest, ColourTagsColourTheFollowingTextAndTheClosingTagReturns)
{
    struct Case {
        const char* text;
        COLORREF colors[3];  // of the first three characters, each 10 pixels wide
    };
    // The numbers are COLORREFs with red in the low byte, so 255 is red and 65280 (255 x 256) is
    // green. The closing tag undoes the latest colour tag: in the fourth case c returns to the red
    // set before a, not to white.
    const Case cases[] = {
        {"<color=255>a</color>bc", {RGB(255, 0, 0), kWhite, kWhite}},
        {"<c=65280>abc", {RGB(0, 255, 0), RGB(0, 255, 0), RGB(0, 255, 0)}},
        {"a<rgb=0,0,255;>bc", {kWhite, RGB(0, 0, 255), RGB(0, 0, 255)}},
        {"<COLOR=255>a<c=65280>b</color>c", {RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 0, 0)}},
        {"<color=255;foo=1>abc", {RGB(255, 0, 0), RGB(255, 0, 0), RGB(255, 0, 0)}},
    };
    for (const auto& c : cases) {
        TextCanvas canvas(60, 24);
        canvas.Draw(renderer, 0, 0, c.text);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(canvas.StrongestColor(i * 10, 0, i * 10 + 10, 24), c.colors[i]) << c.text << " #" << i;
    }
}

// "<tag>中</tag>中": the first character looks different from a plain one,
// the second exactly like it.
TEST_F(MarkupTest, ClosingFontTagsReturnToTheFontOfTheLayoutStart)
{
    TextCanvas plain(40, 24);
    plain.Draw(renderer, 0, 0, "中中");
    struct Case {
        const char* text;
    };
    const Case cases[] = {
        {"<bold>中</bold>中"},
        {"<italic>中</italic>中"},
        {"<underline>中</underline>中"},
        {"<fontname=\"AR PL UKai CN\">a</fontname>a"},
    };
    for (const auto& c : cases) {
        TextCanvas canvas(40, 24);
        canvas.Draw(renderer, 0, 0, c.text);
        const bool latin = std::strstr(c.text, "a</") != nullptr;
        TextCanvas reference(40, 24);
        reference.Draw(renderer, 0, 0, latin ? "aa" : "中中");
        const int cell = latin ? 10 : 20;
        // One differing pixel is enough. Without this check a tag that had no effect would pass
        // the second comparison too; the face in the fontname case must therefore draw a
        // differently from the default one.
        bool firstDiffers = false;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < cell; ++x)
                firstDiffers |= canvas.Alpha(x, y) != reference.Alpha(x, y);
        EXPECT_TRUE(firstDiffers) << c.text;
        for (int y = 0; y < 24; ++y)
            for (int x = cell; x < 2 * cell; ++x)
                ASSERT_EQ(canvas.Alpha(x, y), reference.Alpha(x, y)) << c.text << " at " << x << "," << y;
    }
}

TEST(MarkupReaders, NamesValuesTokensAndNumbers)
{
    struct NameCase {
        const char* text;
        const char* name;
        int consumed;
    };
    // The count includes what is skipped: four leading blanks and semicolons plus the four letters
    // of size make 8. A blank after a name stays part of it, which is why color = 255 is refused
    // as a tag.
    const NameCase names[] = {
        {"color=255", "color", 5}, {" ;; size", "size", 8},   {"break;break", "break", 5},
        {"a b=1", "a b", 3},       {"color =1", "color ", 6}, {";", "", 1},
        {"", "", 0},               {"x>y", "x", 1},
    };
    for (const auto& c : names) {
        std::string name;
        EXPECT_EQ(ReadTagName(c.text, name), c.consumed) << c.text;
        EXPECT_EQ(name, c.name) << c.text;
    }
    struct ValueCase {
        const char* text;
        const char* value;
        int consumed;
    };
    // The equals sign and the blanks around it are counted but not returned: 3 + 5 = 8 for the
    // second case. Without an equals sign nothing is consumed, so ;break is left for the next
    // name.
    const ValueCase values[] = {
        {"=255;x", "255", 4}, {" = 1,2,3", "1,2,3", 8}, {";break", "", 0}, {"=", "", 1}, {"=a b ", "a b ", 5},
    };
    for (const auto& c : values) {
        std::string value;
        EXPECT_EQ(ReadTagValue(c.text, value), c.consumed) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(ReadTagToken("  script:x", 0, ':'), "script");
    EXPECT_EQ(ReadTagToken("ab>cd", 0, ':'), "ab");
    EXPECT_EQ(ReadTagToken("xx//", 2, ':'), "//");

    struct NumberCase {
        const char* text;
        int number;
    };
    // Numbers out of range end at the limits of int. The lowest is written as a subtraction
    // because 2147483648 doesn't fit an int.
    const NumberCase numbers[] = {
        {"255", 255}, {"-12abc", -12}, {"+7", 7}, {"abc", 0}, {"", 0}, {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : numbers)
        EXPECT_EQ(ReadTagNumber(c.text), c.number) << c.text;
}

}  // namespace
