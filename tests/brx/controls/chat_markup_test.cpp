/*
 * Checks the parsing of chat markup without a control. SplitChatPieces cuts a message at its
 * opening brackets, SplitChatPiece divides one piece into tag and text, and ParseChatTag turns the
 * tag into a character format, a link target and a picture number. GbkPrefix and LeadingInt are
 * tested on their own for cutting text and reading numbers. Lengths are counted in bytes of GBK
 * text, so the literals here must stay in that encoding.
 */
#include "brx/controls/chat_markup.h"

#include <gtest/gtest.h>

#include "tests/support/param_names.h"

#include <climits>
#include <cstring>
#include <string>

namespace {

// Leaves height and face at zero, so the 180 and the default face that the table expects must have
// been written by ParseChatTag itself.
TagFormat StartFormat()
{
    TagFormat f{};
    f.format.cbSize = sizeof(CHARFORMAT);
    f.format.dwMask = kPieceFormatMask;
    f.format.dwEffects = kPieceFormatEffects;
    f.format.bCharSet = GB2312_CHARSET;
    return f;
}

struct TagCase {
    const char* tag;
    int largest;
    // False withholds only the link effect; the target is still stored.
    bool links;
    LONG height;
    COLORREF colour;
    const char* face;
    DWORD effects;  // of bold, italic, underline, link
    const char* target;
    // 1 when the effect letters contain p, as in e=lp.
    int signedLink;
    int picture;  // -100: none
};

class ParseChatTagTable : public testing::TestWithParam<TagCase> {};

TEST_P(ParseChatTagTable, FillsFormatAsTheTagSays)
{
    const TagCase& c = GetParam();
    TagFormat f = StartFormat();
    // No tag in the table yields -100, so finding it afterwards proves that the picture number was
    // left alone. The return value must agree with that.
    int picture = -100;
    ChatTagOptions options{c.largest, c.links};
    bool hasPicture = ParseChatTag(c.tag, options, &f, &picture);
    EXPECT_EQ(f.format.yHeight, c.height);
    EXPECT_EQ(f.format.crTextColor, c.colour);
    EXPECT_STREQ(f.format.szFaceName, c.face);
    EXPECT_EQ(f.format.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_LINK), c.effects);
    EXPECT_STREQ(f.linkTarget, c.target);
    EXPECT_EQ(f.signedLink, c.signedLink);
    EXPECT_EQ(picture, c.picture);
    EXPECT_EQ(hasPicture, c.picture != -100);
    // Bits outside the four effects keep the starting word.
    EXPECT_EQ(f.format.dwEffects & ~(CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_LINK), kPieceFormatEffects);
}

// A size is held between 0 and the largest allowed: 5000 under a limit of 300 gives 300, and -5
// gives 0. A key counts only when no letter stands before it, so in "fs=9,s=400" neither number is
// used and the height stays 180, while "a s=240" gives 240. Picture numbers read at most three
// characters, so 1234 becomes 123, and text that is no number becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseChatTagTable,
    testing::Values(
        TagCase{"<>", 2000, true, 180, 0, "宋体", 0, "", 0, -100},
        TagCase{"<c=255>", 2000, true, 180, 255, "宋体", 0, "", 0, -100},
        TagCase{"<s=5000>", 300, true, 300, 0, "宋体", 0, "", 0, -100},
        TagCase{"<s=x>", 300, true, 0, 0, "宋体", 0, "", 0, -100},
        TagCase{"<s=-5>", 300, true, 0, 0, "宋体", 0, "", 0, -100},
        TagCase{"<s=-99999999999>", 2000, true, 0, 0, "宋体", 0, "", 0, -100},
        TagCase{"<s=240>", -5, true, 0, 0, "宋体", 0, "", 0, -100},  // a largest size below 0 allows none
        TagCase{"<fs=9,s=400>", 2000, true, 180, 0, "宋体", 0, "", 0, -100},
        TagCase{"<a s=240>", 2000, true, 240, 0, "宋体", 0, "", 0, -100},
        TagCase{"<e=bu>", 2000, true, 180, 0, "宋体", CFE_BOLD | CFE_UNDERLINE, "", 0, -100},
        TagCase{"<e=xiq>", 2000, true, 180, 0, "宋体", CFE_ITALIC, "", 0, -100},
        TagCase{"<e=l,l=http://a.b/c>", 2000, true, 180, 0, "宋体", CFE_LINK, "http://a.b/c", 0, -100},
        TagCase{"<e=l,l=http://a.b/c>", 2000, false, 180, 0, "宋体", 0, "http://a.b/c", 0, -100},
        TagCase{"<l=x,e=lp>", 2000, true, 180, 0, "宋体", CFE_LINK, "x", 1, -100},
        TagCase{"<f=黑体,c=32768>", 2000, true, 180, 0x8000, "黑体", 0, "", 0, -100},
        TagCase{"<f=Arial>", 2000, true, 180, 0, "Arial", 0, "", 0, -100},
        TagCase{"<><z=12>", 2000, true, 180, 0, "宋体", 0, "", 0, 12},
        TagCase{"<z=ab>", 2000, true, 180, 0, "宋体", 0, "", 0, 0},
        TagCase{"<z=1234>", 2000, true, 180, 0, "宋体", 0, "", 0, 123},
        TagCase{"<z=7>", 2000, true, 180, 0, "宋体", 0, "", 0, 7},
        TagCase{"<c=99999999999999>", 2000, true, 180, static_cast<COLORREF>(INT_MAX), "宋体", 0, "", 0, -100}),
    [](const testing::TestParamInfo<TagCase>& info) { return test_names::Readable(info.param.tag, info.index); });

TEST(ChatMarkup, LongFaceAndTargetAreCutOnCharacterBoundaries)
{
    // 20 double-byte characters: 40 bytes, more than the 31 a face keeps.
    std::string face;
    // A cut at 31 bytes would split the sixteenth character, so fifteen whole ones remain, which
    // is 30 bytes.
    for (int i = 0; i < 20; ++i)
        face += "汉";
    TagFormat f = StartFormat();
    int picture = 0;
    ParseChatTag("<f=" + face + ">", {}, &f, &picture);
    EXPECT_EQ(std::strlen(f.format.szFaceName), 30u);
    EXPECT_EQ(std::string(f.format.szFaceName), face.substr(0, 30));

    std::string target(254, 'a');
    target += "汉";  // would end at byte 256: one byte too many
    ParseChatTag("<l=" + target + ">", {}, &f, &picture);
    EXPECT_EQ(std::strlen(f.linkTarget), 254u);
}

TEST(ChatMarkup, GbkPrefixNeverSplitsACharacter)
{
    // The limit of 2 falls inside the double-byte character at bytes 1 and 2, so only the "a" is
    // kept.
    const std::string mixed = std::string("a") + "汉" + "b";  // a, two bytes, b
    EXPECT_EQ(GbkPrefix(mixed, 1), "a");
    EXPECT_EQ(GbkPrefix(mixed, 2), "a");
    EXPECT_EQ(GbkPrefix(mixed, 3), mixed.substr(0, 3));
    EXPECT_EQ(GbkPrefix(mixed, 10), mixed);
    // The first four bytes form one GB18030 character, so a limit of 3 leaves nothing.
    const std::string fourByte = "\x81\x30\x81\x30x";
    EXPECT_EQ(GbkPrefix(fourByte, 3), "");
    EXPECT_EQ(GbkPrefix(fourByte, 4), fourByte.substr(0, 4));
    // A lone lead byte at the end counts as one byte.
    EXPECT_EQ(GbkPrefix("ab\x81", 3), "ab\x81");
}

TEST(ChatMarkup, PiecesStartAtEveryOpeningBracket)
{
    using V = std::vector<std::string_view>;
    // Text before the first bracket is a piece of its own, and an empty tag still starts a new
    // one.
    EXPECT_EQ(SplitChatPieces("abc<c=255>red<>plain"), (V{"abc", "<c=255>red", "<>plain"}));
    EXPECT_EQ(SplitChatPieces("<c=1>x"), (V{"<c=1>x"}));
    EXPECT_EQ(SplitChatPieces("a<b"), (V{"a", "<b"}));
    EXPECT_EQ(SplitChatPieces(""), V{});
    EXPECT_EQ(SplitChatPieces("<<>"), (V{"<", "<>"}));

    EXPECT_EQ(SplitChatPiece("<c=1>x").tag, "<c=1>");
    EXPECT_EQ(SplitChatPiece("<c=1>x").text, "x");
    // Without a closing bracket there is no tag, and the bracket itself stays in the text.
    EXPECT_EQ(SplitChatPiece("<b").tag, "");
    EXPECT_EQ(SplitChatPiece("<b").text, "<b");
    EXPECT_EQ(SplitChatPiece("<notify>").text, "");
}

TEST(ChatMarkup, LeadingIntSaturatesInsteadOfOverflowing)
{
    EXPECT_EQ(LeadingInt(" 42x"), 42);
    EXPECT_EQ(LeadingInt("-7"), -7);
    EXPECT_EQ(LeadingInt("x"), 0);
    EXPECT_EQ(LeadingInt("99999999999999999999"), INT_MAX);
    EXPECT_EQ(LeadingInt("-99999999999999999999"), INT_MIN);
}

}  // namespace
