/*
 * Runs chat markup through a real rich edit control inside a parent window and reads the result
 * back as runs of equally formatted text and pictures. The fixture writes the bitmaps, creates the
 * parent and then the control, and points the control at the picture folder; AppendTagged does the
 * work under test. Further tests cover the table of link targets, click notifications, scrolling
 * and what is drawn on screen. The character formats are compared in twips and COLORREF values.
 */
#include "brx/controls/chat_rich_edit.h"

#include <gtest/gtest.h>

#include <climits>

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "brx/controls/rich_edit_picture.h"

namespace {

// A parent that records the link notifications of its child.
class LinkHost : public CWnd {
public:
    // Stores a copy of the ENLINK, so a test can read it after the notification has returned. The
    // result of 1 reports the message as handled; other notifications go on to the base class.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->code == EN_LINK) {
            links.push_back(*reinterpret_cast<ENLINK*>(lParam));
            *result = 1;
            return TRUE;
        }
        return CWnd::OnNotify(wParam, lParam, result);
    }
    std::vector<ENLINK> links;
};

// The rectangle is size - 1 wide because a one-pixel pen draws its right and bottom edges at that
// offset. The painter must end before the image is saved.
void WritePicture(const std::string& name, QColor colour, int size = 16)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.drawRect(0, 0, size - 1, size - 1);
    p.end();
    ASSERT_TRUE(image.save(QString::fromStdString(name), "BMP"));
}

class ChatRichEditTest : public testing::Test {
protected:
    // The picture names match the tags used below: 0 for a number that can't be read, 12 for the
    // plain case, 123 for "1234" cut to three characters. 13 is left out so that one tag names a
    // missing picture. The folder ends in a slash because file names are appended directly, and
    // the parent must exist before its child is created.
    void SetUp() override
    {
        // Pictures of this process only: cases may run side by side.
        folder_ = std::filesystem::current_path().string() + "/pictures-" + std::to_string(getpid()) + "/";
        std::filesystem::create_directories(folder_);
        WritePicture(folder_ + "0.bmp", Qt::yellow);
        WritePicture(folder_ + "12.bmp", Qt::green);
        WritePicture(folder_ + "123.bmp", Qt::cyan);
        ASSERT_TRUE(host_.CreateEx(0, nullptr, "chat", WS_POPUP | WS_VISIBLE, CRect(0, 0, 420, 240), nullptr, 0));
        ASSERT_TRUE(chat_.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, CRect(0, 0, 420, 240), &host_,
                                 7));
        chat_.SetPicturePath(folder_);
    }
    // The child is destroyed while its parent window still exists.
    void TearDown() override
    {
        chat_.DestroyWindow();
        host_.DestroyWindow();
    }

    // Read from the live control, because text before the first tag takes these values and not the
    // 180 and default face that a tag sets.
    CHARFORMAT ControlDefault()
    {
        CHARFORMAT cf{};
        chat_.GetDefaultCharFormat(cf);
        return cf;
    }

    std::string folder_;
    // Declared before chat_, so the parent object outlives the child object.
    LinkHost host_;
    CChatRichEdit chat_;
};

struct ExpectedRun {
    std::string text;  // "#" for a picture
    LONG height;       // -1: the control's default
    COLORREF colour;   // 0xFFFFFFFF: the control's default
    DWORD effects;     // of bold, italic, underline, link
    const char* face = nullptr;  // null: not checked
};

struct MarkupCase {
    // Becomes part of the test's name, so it must be unique and use only letters and digits.
    const char* name;
    const char* markup;
    int largest;
    bool links;
    std::vector<ExpectedRun> runs;
};

// RGB leaves the top byte at zero, so this value can't be mistaken for a real colour.
constexpr COLORREF kDefaultColour = 0xFFFFFFFF;
constexpr DWORD kShownEffects = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_LINK;

// Adding the parameter interface to the plain fixture lets the table and the TEST_F cases share
// one setup.
class ChatMarkupRuns : public ChatRichEditTest, public testing::WithParamInterface<MarkupCase> {};

TEST_P(ChatMarkupRuns, ReadBackAsRuns)
{
    const MarkupCase& c = GetParam();
    // The limit and the link switch are set before the append, since the markup is turned into
    // formats there.
    chat_.SetMaxTextSize(c.largest);
    chat_.EnableLinks(c.links);
    chat_.AppendTagged(c.markup);
    std::vector<platform::RichTextRun> runs = platform::RichTextRuns(chat_);
    CHARFORMAT def = ControlDefault();
    // Stops the test on a mismatch, as the loop indexes both lists with the same number.
    ASSERT_EQ(runs.size(), c.runs.size()) << c.name;
    for (size_t i = 0; i < runs.size(); ++i) {
        const ExpectedRun& want = c.runs[i];
        const platform::RichTextRun& got = runs[i];
        SCOPED_TRACE(std::string(c.name) + " run " + std::to_string(i));
        // Only the kind of run is compared for a picture, so the other values in its table row
        // have no effect.
        if (want.text == "#") {
            EXPECT_TRUE(got.picture);
            continue;
        }
        EXPECT_FALSE(got.picture);
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.format.yHeight, want.height == -1 ? def.yHeight : want.height);
        EXPECT_EQ(got.format.crTextColor, want.colour == kDefaultColour ? def.crTextColor : want.colour);
        EXPECT_EQ(got.format.dwEffects & kShownEffects, want.effects);
        // With automatic colour on, a rich edit ignores crTextColor, so the colour check above
        // would prove nothing about the screen.
        EXPECT_EQ(got.format.dwEffects & CFE_AUTOCOLOR, 0u);
        if (want.face) {
            EXPECT_STREQ(got.format.szFaceName, want.face);
        }
    }
}

// An empty tag does not return to the control's own default: in "abc<c=255>red<>plain" the first
// run has the control's format, while "plain" has height 180 and colour 0. Neighbouring text with
// equal format forms one run, so the unclosed "a<b" reads back whole. A tag with neither text nor
// picture leaves no run at all.
INSTANTIATE_TEST_SUITE_P(
    PartCases, ChatMarkupRuns,
    testing::Values(
        MarkupCase{"EmptyTagResets", "<c=255,s=240,e=bi,f=Arial>x<>word", 2000, true,
                   {{"x", 240, 255, CFE_BOLD | CFE_ITALIC, "Arial"}, {"word", 180, 0, 0, "宋体"}}},
        MarkupCase{"UntaggedTextKeepsControlDefault", "abc<c=255>red<>plain", 2000, true,
                   {{"abc", -1, kDefaultColour, 0}, {"red", 180, 255, 0}, {"plain", 180, 0, 0}}},
        MarkupCase{"SizeLimited", "<s=5000>big", 300, true, {{"big", 300, 0, 0}}},
        MarkupCase{"SizeNotANumber", "<s=x>tiny", 300, true, {{"tiny", 0, 0, 0}}},
        MarkupCase{"NegativeSizeIsNone", "<s=-2147483648>x", 2000, true, {{"x", 0, 0, 0}}},
        MarkupCase{"HugeSizeUnderAHugeLimit", "<s=2147483647>x", INT_MAX, true, {{"x", INT_MAX, 0, 0}}},
        MarkupCase{"KeyAfterLetterIsAbsent", "<fs=9,s=400>t", 2000, true, {{"t", 180, 0, 0}}},
        MarkupCase{"BoldUnderline", "<e=bu>bu", 2000, true, {{"bu", 180, 0, CFE_BOLD | CFE_UNDERLINE}}},
        MarkupCase{"LinkAllowed", "<e=l,l=http://a.example/>go", 2000, true, {{"go", 180, 0, CFE_LINK}}},
        MarkupCase{"LinkRefused", "<e=l,l=http://a.example/>go", 2000, false, {{"go", 180, 0, 0}}},
        MarkupCase{"PictureBeforeText", "<><z=12>after", 2000, true, {{"#", 0, 0, 0}, {"after", 180, 0, 0}}},
        MarkupCase{"MissingPicture", "<z=13>none", 2000, true, {{"none", 180, 0, 0}}},
        MarkupCase{"PictureNotANumberIsZero", "<z=ab>p", 2000, true, {{"#", 0, 0, 0}, {"p", 180, 0, 0}}},
        MarkupCase{"PictureReadsThreeCharacters", "<z=1234>q", 2000, true, {{"#", 0, 0, 0}, {"q", 180, 0, 0}}},
        MarkupCase{"UnclosedTagIsText", "a<b", 2000, true, {{"a<b", -1, kDefaultColour, 0}}},
        MarkupCase{"TagOnlyShowsNothing", "<notify>", 2000, true, {}},
        MarkupCase{"Empty", "", 2000, true, {}},
        MarkupCase{"ChineseText", "<c=32768>玩家甲说：你好", 2000, true, {{"玩家甲说：你好", 180, 0x8000, 0}}}),
    [](const testing::TestParamInfo<MarkupCase>& info) { return std::string(info.param.name); });

TEST_F(ChatRichEditTest, DefaultFontIsSongTiNinePoints)
{
    chat_.SetDefaultFont();
    CHARFORMAT cf = ControlDefault();
    // Nine points at 20 twips each.
    EXPECT_EQ(cf.yHeight, 180);
    EXPECT_STREQ(cf.szFaceName, "宋体");
    chat_.AppendTagged("abc");
    auto runs = platform::RichTextRuns(chat_);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].format.yHeight, 180);
    EXPECT_EQ(runs[0].format.bCharSet, GB2312_CHARSET);
}

TEST_F(ChatRichEditTest, LinkTargetsAreRememberedByVisibleText)
{
    // The space before the second tag belongs to the first link's visible text, so the lookup key
    // is "shop " with the space.
    chat_.AppendTagged("<l=http://one.example/,e=lp>shop <e=l,l=http://two.example/>news");
    int flag = 0;
    EXPECT_EQ(chat_.GetLinkTarget("shop ", &flag), "http://one.example/");
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(chat_.GetLinkTarget("news", &flag), "http://two.example/");
    EXPECT_EQ(flag, 0);
    // An odd starting value shows that a failed lookup leaves the flag untouched.
    flag = 7;
    EXPECT_EQ(chat_.GetLinkTarget("missing", &flag), "");
    EXPECT_EQ(flag, 7);

    // The same visible text again replaces the earlier target.
    chat_.AppendTagged("<e=l,l=http://three.example/>news");
    EXPECT_EQ(chat_.GetLinkTarget("news", &flag), "http://three.example/");
    // Clearing the text keeps the table.
    chat_.SetText("");
    EXPECT_EQ(chat_.GetLinkTarget("news", &flag), "http://three.example/");
}

TEST_F(ChatRichEditTest, ClickOnALinkNotifiesTheParentWithItsRange)
{
    // The control sends EN_LINK only while this bit is set, as the end of the test shows by
    // clearing the mask.
    chat_.SetEventMask(chat_.GetEventMask() | ENM_LINK);
    chat_.AppendTagged("see <e=l,l=http://a.example/,c=16711680>the shop<> now");
    // "see " takes positions 0 to 3 and "the shop" 4 to 11, so position 6 is inside the link and
    // the range ends at 12, one past its last character.
    platform::SimulateRichEditClick(chat_, 6);
    ASSERT_GE(host_.links.size(), 2u);
    EXPECT_EQ(host_.links[0].msg, WM_LBUTTONDOWN);
    EXPECT_EQ(host_.links[0].chrg.cpMin, 4);
    EXPECT_EQ(host_.links[0].chrg.cpMax, 12);
    EXPECT_EQ(host_.links[0].nmhdr.idFrom, 7u);
    EXPECT_EQ(host_.links.back().msg, WM_LBUTTONUP);
    // Selecting the reported range gives back the visible text, which is the form of key that
    // GetLinkTarget takes.
    chat_.SetSel(host_.links[0].chrg);
    EXPECT_EQ(chat_.GetSelText(), "the shop");

    host_.links.clear();
    platform::SimulateRichEditClick(chat_, 1);  // plain text
    EXPECT_TRUE(host_.links.empty());
    chat_.SetEventMask(0);
    platform::SimulateRichEditClick(chat_, 6);
    EXPECT_TRUE(host_.links.empty());
}

TEST_F(ChatRichEditTest, AppendingScrollsToTheEnd)
{
    for (int i = 0; i < 60; ++i)
        chat_.AppendTagged(("<c=255>line " + std::to_string(i) + "\r\n").c_str());
    EXPECT_GE(chat_.GetLineCount(), 60);
    EXPECT_GT(chat_.GetFirstVisibleLine(), 30);
    long start = 0, end = 0;
    chat_.GetSel(start, end);
    EXPECT_EQ(end, chat_.GetTextLength());
}

TEST_F(ChatRichEditTest, SamePictureTwiceGivesTwoPictures)
{
    chat_.AppendTagged("<z=12><z=12>");
    auto runs = platform::RichTextRuns(chat_);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[0].picture && runs[1].picture);
    EXPECT_EQ(runs[0].pictureWidth, 16);
    // Each picture takes one character position.
    EXPECT_EQ(chat_.GetTextLength(), 2);
}

TEST_F(ChatRichEditTest, ADeadBitmapInsertsNothing)
{
    CBitmap bitmap;
    bitmap.CreateBitmap(4, 4, 1, 32, nullptr);
    // The raw handle is saved first, because the CBitmap gives it up when the object is deleted.
    HBITMAP handle = bitmap;
    bitmap.DeleteObject();
    EXPECT_FALSE(InsertBitmapObject(&chat_, handle));
    EXPECT_EQ(chat_.GetTextLength(), 0);
}

TEST_F(ChatRichEditTest, ScreenshotShowsColoursLinkAndPicture)
{
    chat_.SetDefaultFont();
    chat_.SetBackgroundColor(FALSE, 0xFFFFF0);
    chat_.SetMaxTextSize(3000);
    // The text after z= is no number, so this shows picture 0, the yellow one.
    chat_.AppendTagged(" <z=qf系统通知> <c=255>欢迎来到大字牌游戏！\r\n");
    chat_.AppendTagged("<c=8421440>玩家甲说：<c=32768,e=b>大家好<><z=12> 快来玩\r\n");
    chat_.AppendTagged("<s=280,c=15114240,e=i>大号斜体<> 访问<e=lu,l=http://a.example/,c=16711680>官方网站<>。\r\n");
    QImage shot = host_.GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save("chat_rich_edit.png"));
    // Some red text and the green picture are on screen.
    bool red = false, green = false;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            QColor p = shot.pixelColor(x, y);
            // Glyph edges are blended with the background, so red is matched by range. The
            // bitmap's fill is flat and can be matched exactly; the green text colour 32768 is
            // only half as bright and does not match it.
            red |= p.red() > 200 && p.green() < 60 && p.blue() < 60;
            green |= p == QColor(Qt::green);
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(green);
}

}  // namespace
