/*
 * Drives a rich edit control through its member functions and through raw window messages, and
 * checks that both act on one and the same state. A fixture gives each test a fresh multiline edit
 * inside a host window; the tests then set text, select a range, act on the selection and read the
 * outcome back. Selections are half-open character ranges and a paragraph break counts as one
 * character, and the expected positions rest on these two rules.
 */
#include "platform/gui/rich_edit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RichEditTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The host has to exist before the edit can be its child. A fatal failure here also keeps
        // the test body from running on missing windows.
        ASSERT_TRUE(host_.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 120), nullptr, 0));
        ASSERT_TRUE(edit_.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 300, 120), &host_, 3));
    }
    // Only the host is destroyed by hand; the edit's window goes with its parent.
    void TearDown() override { host_.DestroyWindow(); }
    CWnd host_;
    CRichEditCtrl edit_;
};

// A selection as asked for and as the control should report it. Positions lie between characters,
// so in hello they run from 0 to 5.
struct SelCase {
    long start, end;
    long wantStart, wantEnd;
};

class SelectionTable : public RichEditTest, public testing::WithParamInterface<SelCase> {};

TEST_P(SelectionTable, ClampsLikeTheControl)
{
    edit_.SetText("hello");
    edit_.SetSel(GetParam().start, GetParam().end);
    // No case expects -9, so a GetSel that left its arguments alone would be noticed.
    long s = -9, e = -9;
    edit_.GetSel(s, e);
    EXPECT_EQ(s, GetParam().wantStart);
    EXPECT_EQ(e, GetParam().wantEnd);
}

// In hello, {-1, -1} is the caret at the end, {0, -1} is everything, {3, 1} comes back in
// ascending order and 99 is cut to 5.
INSTANTIATE_TEST_SUITE_P(Cases, SelectionTable,
                         testing::Values(SelCase{-1, -1, 5, 5}, SelCase{0, -1, 0, 5}, SelCase{1, 3, 1, 3},
                                         SelCase{3, 1, 1, 3}, SelCase{2, 99, 2, 5}, SelCase{99, 99, 5, 5}),
                         [](const testing::TestParamInfo<SelCase>& info) {
                             // Test names cannot hold a minus sign, so {0, -1} becomes From0Tom1.
                             const auto n = [](long v) { return v < 0 ? "m" + std::to_string(-v) : std::to_string(v); };
                             return "From" + n(info.param.start) + "To" + n(info.param.end);
                         });

TEST_F(RichEditTest, ParagraphBreaksCountOnceWhateverTheirForm)
{
    edit_.SetSel(-1, -1);
    edit_.ReplaceSel("a\r\nb\rc\nd");
    // Four letters and three breaks: the two characters of \r\n are stored as one \r.
    EXPECT_EQ(edit_.GetTextLength(), 7);
    EXPECT_EQ(edit_.GetText(), "a\rb\rc\rd");
    EXPECT_EQ(edit_.GetTextRange(2, 5), "b\rc");
    EXPECT_GE(edit_.GetLineCount(), 4);
}

TEST_F(RichEditTest, SelectionFormatReportsWhatIsCommon)
{
    edit_.SetText("redblue");
    CHARFORMAT cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_COLOR | CFM_BOLD;
    cf.crTextColor = RGB(255, 0, 0);
    cf.dwEffects = CFE_BOLD;
    edit_.SetSel(0, 3);
    edit_.SetSelectionCharFormat(cf);
    cf.crTextColor = RGB(0, 0, 255);
    edit_.SetSel(3, 7);
    edit_.SetSelectionCharFormat(cf);

    CHARFORMAT read{};
    edit_.SetSel(0, 7);
    // The mask is the answer: a bit stays set only if the whole selection agrees on that
    // attribute.
    edit_.GetSelectionCharFormat(read);
    EXPECT_EQ(read.dwMask & CFM_COLOR, 0u);       // two colours
    EXPECT_NE(read.dwMask & CFM_BOLD, 0u);        // bold throughout
    EXPECT_NE(read.dwEffects & CFE_BOLD, 0u);
    EXPECT_NE(read.dwMask & CFM_SIZE, 0u);        // sizes untouched and equal
    // The range 4 to 5 is the l of blue, inside a single run, so the colour is defined again.
    edit_.SetSel(4, 5);
    edit_.GetSelectionCharFormat(read);
    EXPECT_EQ(read.crTextColor, RGB(0, 0, 255));
}

TEST_F(RichEditTest, ReadOnlyStopsClearingButNotItsOwner)
{
    edit_.SendMessage(EM_SETREADONLY, TRUE, 0);
    edit_.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("keep"));
    edit_.SendMessage(EM_SETSEL, 0, -1);
    edit_.SendMessage(WM_CLEAR, 0, 0);
    EXPECT_EQ(edit_.GetText(), "keep");
    // Everything is still selected from the step before; without moving the caret to the end, the
    // replacement would overwrite keep instead of adding to it.
    edit_.SendMessage(EM_SETSEL, static_cast<WPARAM>(-1), -1);
    edit_.SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(" more"));
    EXPECT_EQ(edit_.GetText(), "keep more");
    edit_.SendMessage(EM_SETREADONLY, FALSE, 0);
    edit_.SendMessage(EM_SETSEL, 0, -1);
    edit_.SendMessage(WM_CLEAR, 0, 0);
    EXPECT_EQ(edit_.GetTextLength(), 0);
}

TEST_F(RichEditTest, MessagesReachTheSameState)
{
    // The call returns the mask that was set before, which is 0 in a new control.
    EXPECT_EQ(edit_.SendMessage(EM_SETEVENTMASK, 0, ENM_LINK), 0);
    EXPECT_EQ(static_cast<DWORD>(edit_.SendMessage(EM_GETEVENTMASK, 0, 0)), ENM_LINK);
    edit_.SetText("abc");
    CHARRANGE range{1, 2};
    edit_.SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    char text[8] = {};
    EXPECT_EQ(edit_.SendMessage(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(text)), 1);
    EXPECT_STREQ(text, "b");
    CHARFORMAT def{};
    edit_.SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&def));
    EXPECT_GT(def.yHeight, 0);
    // Detection is switched on before the text goes in. The address then forms a run of its own
    // between the words before and after it, which makes three.
    edit_.SendMessage(EM_AUTOURLDETECT, TRUE, 0);
    edit_.SetText("see http://a.example/x now");
    auto runs = platform::RichTextRuns(edit_);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].text, "http://a.example/x");
    EXPECT_NE(runs[1].format.dwEffects & CFE_LINK, 0u);
}

}  // namespace
