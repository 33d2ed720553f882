// The framework's timed boxes on the manual clock: the modal box counted
// down tick by tick (what it shows, how it answers for each style), its keys
// and close box, the room it makes for long texts; the application's
// wrappers; and the link box, which opens its link on OK and closes the main
// window however it closes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "framework/link_msg_dlg.h"
#include "framework/timed_msg_dlg.h"
#include "platform/gui/controls.h"
#include "platform/gui/dc.h"
#include "tests/framework/framework_fixture.h"

namespace {

// Posted by the box to itself, so a step runs from the message loop once the handler that asked
// for it has returned.
constexpr UINT kStepMessage = WM_APP + 77;

std::string ShownSeconds(CWnd& box)
{
    std::string text;
    box.GetDlgItemText(kTimedBoxSecondsControl, text);
    return text;
}

// The rectangle is in client coordinates, so two boxes can be compared wherever each stands on the
// screen. An id without a control gives an all-zero rectangle.
RECT ControlRect(CWnd& box, int id)
{
    RECT r{};
    if (CWnd* control = box.GetDlgItem(id)) {
        control->GetWindowRect(&r);
        box.ScreenToClient(&r);
    }
    return r;
}

// A modal box whose countdown the test steps one second at a time from inside
// its own loop: at every step it records the seconds it shows, lets the test
// act, and moves the clock on; the next timer tick brings the next step.
class SteppedBox : public CTimedMsgDlg {
public:
    SteppedBox() : CTimedMsgDlg(kTimedBoxTemplate, nullptr) {}

    std::vector<std::string> shown;
    std::function<void(SteppedBox&, int step)> onStep;

    BOOL OnInitDialog() override
    {
        // The base class sets the box up first. The step is posted, not called, so it runs only
        // after this method has returned.
        const BOOL result = CTimedMsgDlg::OnInitDialog();
        PostMessage(kStepMessage);
        return result;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kStepMessage)
            return CTimedMsgDlg::WindowProc(message, wParam, lParam);
        // Recorded before the test acts, so the step number is the count less one: the first step
        // is 0.
        shown.push_back(ShownSeconds(*this));
        if (onStep)
            onStep(*this, int(shown.size()) - 1);
        // The test may just have ended the box; the clock then stays where it is. Otherwise one
        // second passes, the box's timer fires, and OnTimer posts the next step.
        if (m_hWnd && !m_endModal)
            platform::AdvanceManualClock(1000);
        return 0;
    }
    void OnTimer(UINT_PTR id) override
    {
        // The base class counts first and may end the box at this tick. No step follows then, so 0
        // is never recorded: a 3-second box shows 3, 2, 1.
        CTimedMsgDlg::OnTimer(id);
        if (m_hWnd && !m_endModal)
            PostMessage(kStepMessage);
    }
};

// Both ends are included: Countdown(3, 1) gives "3", "2", "1". A start below the end gives an
// empty list.
std::vector<std::string> Countdown(int from, int to)
{
    std::vector<std::string> out;
    for (int s = from; s >= to; --s)
        out.push_back(std::to_string(s));
    return out;
}

class TimedBoxTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        platform::SetMessageBoxHook(nullptr);  // the boxes show themselves
        // The template must be registered before a test builds a box from it.
        RegisterTimedBoxTemplate();
        app = MakeApp(fwtest::PlayerFields(0));
    }
    void TearDown() override
    {
        // The application is released while the fixture it was made in is still set up.
        app.reset();
        FrameworkTest::TearDown();
    }

    std::unique_ptr<fwtest::TestApp> app;
};

// One style and what the box must do with it when nobody answers. The seconds may be zero or
// negative, and a nonzero singleButton hides Cancel.
struct StyleCase {
    const char* name;
    UINT style;
    int seconds;
    int singleButton;
    INT_PTR answer;
    bool icon;
    bool cancelEnabled;
};

class CountdownByStyle : public TimedBoxTest, public testing::WithParamInterface<StyleCase> {};

TEST_P(CountdownByStyle, EndsByItselfWithTheStylesAnswer)
{
    const StyleCase& c = GetParam();
    SteppedBox box;
    box.SetText("测试");
    box.SetStyle(c.style);
    box.SetSeconds(c.seconds);
    box.SetSingleButton(c.singleButton);
    bool checked = false;
    box.onStep = [&](SteppedBox& b, int step) {
        // The controls are looked at once, at the first step; later steps only let the countdown
        // run.
        if (step)
            return;
        checked = true;
        auto* icon = dynamic_cast<CStatic*>(b.GetDlgItem(kTimedBoxIconControl));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->GetIcon() != nullptr, c.icon);
        EXPECT_EQ(b.GetDlgItem(IDCANCEL)->IsWindowEnabled() != FALSE, c.cancelEnabled);
        // Hidden and disabled are separate: with a single button Cancel is invisible, yet it stays
        // enabled when the style has one.
        EXPECT_EQ(b.GetDlgItem(IDCANCEL)->IsWindowVisible() != FALSE, !c.singleButton);
    };
    EXPECT_EQ(box.DoModal(), c.answer);
    // The checks sit in a callback, so a box that never reached its first step would otherwise
    // skip them unnoticed.
    EXPECT_TRUE(checked);
    // Zero and negative settings run as one second, so 0 and -5 both show just "1".
    const int from = std::max(c.seconds, 1);
    EXPECT_EQ(box.shown, Countdown(from, 1));
    // The last second shown is 1, but the tick that ends the box has already taken the countdown
    // to 0.
    EXPECT_EQ(box.GetCountdown(), 0);
}

// The answer goes with Cancel: the odd styles (1, 33, 65) enable it and run out as IDCANCEL, the
// even ones (0, 16, 48) disable it and run out as IDOK. The icon is a separate matter: style 0 has
// one and style 1 has none.
INSTANTIATE_TEST_SUITE_P(
    Styles, CountdownByStyle,
    testing::Values(StyleCase{"QuestionEndsAsCancel", 33, 10, 0, IDCANCEL, true, true},
                    StyleCase{"PlainEndsAsOk", 0, 3, 0, IDOK, true, false},
                    StyleCase{"HandEndsAsOk", 16, 2, 0, IDOK, true, false},
                    StyleCase{"ExclamationEndsAsOk", 48, 2, 0, IDOK, true, false},
                    StyleCase{"NoticeEndsAsCancel", 65, 2, 0, IDCANCEL, true, true},
                    StyleCase{"HiddenCancelStillAnswersCancel", 65, 2, 1, IDCANCEL, true, true},
                    StyleCase{"OtherStyleHasNoIcon", 1, 2, 0, IDCANCEL, false, true},
                    StyleCase{"OneSecondEndsAtTheFirstTick", 33, 1, 0, IDCANCEL, true, true},
                    StyleCase{"NoSecondsCountOne", 33, 0, 0, IDCANCEL, true, true},
                    StyleCase{"NegativeSecondsCountOne", 0, -5, 0, IDOK, true, false}),
    [](const testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.name); });

// One input given at the first step of a 3-second box. One step means that the input ended the
// box, three that it was ignored and the box ran out by itself.
struct InputCase {
    const char* name;
    UINT style;
    std::function<void(SteppedBox&)> act;  // at the first step
    INT_PTR answer;
    size_t steps;  // of a 3-second box
};

class BoxInput : public TimedBoxTest, public testing::WithParamInterface<InputCase> {};

TEST_P(BoxInput, AnswersOrIsIgnored)
{
    const InputCase& c = GetParam();
    SteppedBox box;
    box.SetText("请选择");
    box.SetStyle(c.style);
    box.SetSeconds(3);
    box.onStep = [&](SteppedBox& b, int step) {
        // The input is given once; a box that ignores it must then run down undisturbed.
        if (step == 0)
            c.act(b);
    };
    EXPECT_EQ(box.DoModal(), c.answer);
    // The answer alone does not prove that an input was ignored. Escape without Cancel ends in
    // IDOK, just as a press of OK would; only the three steps show that the box ran its full time.
    EXPECT_EQ(box.shown.size(), c.steps);
}

// The focus is set first because the key's effect is tested for a chosen button, such as Enter
// while Cancel has the focus.
void FocusAndPress(CWnd& box, int focus, UINT key)
{
    box.GetDlgItem(focus)->SetFocus();
    platform::SimulateKey(key);
}

// Enter and Space answer OK even with the focus on Cancel. Escape and the close box answer Cancel,
// and do nothing where the style has no Cancel.
INSTANTIATE_TEST_SUITE_P(
    Keys, BoxInput,
    testing::Values(
        InputCase{"EnterOnCancelIsOk", 33, [](SteppedBox& b) { FocusAndPress(b, IDCANCEL, VK_RETURN); }, IDOK, 1},
        InputCase{"SpaceOnCancelIsOk", 33, [](SteppedBox& b) { FocusAndPress(b, IDCANCEL, VK_SPACE); }, IDOK, 1},
        InputCase{"EscapeIsCancel", 33, [](SteppedBox& b) { FocusAndPress(b, IDOK, VK_ESCAPE); }, IDCANCEL, 1},
        InputCase{"EscapeWithoutCancelIsIgnored", 0, [](SteppedBox& b) { FocusAndPress(b, IDOK, VK_ESCAPE); },
                  IDOK, 3},
        InputCase{"CloseBoxIsCancel", 33, [](SteppedBox& b) { b.SendMessage(WM_CLOSE); }, IDCANCEL, 1},
        InputCase{"CloseBoxWithoutCancelIsIgnored", 0, [](SteppedBox& b) { b.SendMessage(WM_CLOSE); }, IDOK, 3},
        InputCase{"ClickOnCancel", 33,
                  [](SteppedBox& b) {
                      // A click takes both the press and the release, at the same point inside the
                      // button.
                      CWnd* cancel = b.GetDlgItem(IDCANCEL);
                      platform::SimulateMouse(cancel, WM_LBUTTONDOWN, CPoint(5, 5));
                      platform::SimulateMouse(cancel, WM_LBUTTONUP, CPoint(5, 5));
                  },
                  IDCANCEL, 1}),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// What the box shows of its settings, read at the first step.
struct Shown {
    std::string title, text, ok, cancel;
    COLORREF textColour = 0;
    RECT box{}, textRect{}, okRect{}, cancelRect{}, secondsRect{};
    int extraHeight = 0;
};

// Runs a configured box up to its first step, copies what it shows and closes it with OK. The
// rectangles are in client coordinates, so those of two calls can be subtracted. With a file name
// it also saves a picture of the box.
Shown Show(const std::function<void(CTimedMsgDlg&)>& configure, const char* screenshot = nullptr)
{
    SteppedBox box;
    configure(box);
    Shown s;
    box.onStep = [&](SteppedBox& b, int) {
        b.GetWindowText(s.title);
        b.GetDlgItemText(kTimedBoxTextControl, s.text);
        b.GetDlgItemText(IDOK, s.ok);
        b.GetDlgItemText(IDCANCEL, s.cancel);
        b.GetClientRect(&s.box);
        s.textRect = ControlRect(b, kTimedBoxTextControl);
        s.okRect = ControlRect(b, IDOK);
        s.cancelRect = ControlRect(b, IDCANCEL);
        s.secondsRect = ControlRect(b, kTimedBoxSecondsControl);
        s.extraHeight = b.GetExtraHeight();
        // The colour is not kept in the control, so the box is asked as for painting: it gets the
        // message with this device context, sets the text colour on it, and the colour is read
        // back below.
        CClientDC dc(&b);
        b.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                      reinterpret_cast<LPARAM>(b.GetDlgItem(kTimedBoxTextControl)->m_hWnd));
        s.textColour = dc.GetTextColor();
        if (screenshot) {
            // Paints what is still pending, so that the picture shows the finished box.
            b.UpdateWindow();
            EXPECT_TRUE(b.GetWidget()->grab().save(screenshot));
        }
        // Ends the box within the first step, so the clock does not move and no later step
        // overwrites the values read.
        b.SendMessage(WM_COMMAND, IDOK);
    };
    EXPECT_EQ(box.DoModal(), IDOK);
    return s;
}

TEST_F(TimedBoxTest, TheBoxShowsItsTextCaptionsColourAndTheGameName)
{
    const Shown s = Show(
        [](CTimedMsgDlg& b) {
            b.SetText("游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？");
            b.SetOkCaption("退出");
            b.SetCancelCaption("继续");
            b.SetTextColor(RGB(200, 0, 0));
            b.SetStyle(33);
        },
        "timed_box.png");
    // The caption is not among the settings made above; the box takes the game's name by itself.
    EXPECT_EQ(s.title, "大字牌");
    EXPECT_EQ(s.text, "游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？");
    EXPECT_EQ(s.ok, "退出");
    EXPECT_EQ(s.cancel, "继续");
    EXPECT_EQ(s.textColour, RGB(200, 0, 0));

    const Shown plain = Show([](CTimedMsgDlg& b) { b.SetStyle(0); });
    EXPECT_EQ(plain.ok, "确定");  // empty captions keep the template's
    EXPECT_EQ(plain.cancel, "取消");
    EXPECT_EQ(plain.textColour, RGB(0, 0, 0));
}

TEST_F(TimedBoxTest, ALongTextMakesTheBoxTallerByWhatItMisses)
{
    // The baseline: a text that fits leaves the template's size as it is, and the longer boxes are
    // measured against it.
    const Shown shortText = Show([](CTimedMsgDlg& b) { b.SetText("一行"); });
    EXPECT_EQ(shortText.extraHeight, 0);

    std::string lines;
    for (int i = 0; i < 8; ++i)
        lines += "生命不息，战斗不止，请继续游戏。\r\n";
    const Shown longText = Show([&](CTimedMsgDlg& b) { b.SetText(lines.c_str()); });
    const int grown = longText.extraHeight;
    // Everything below is compared with this growth, and a growth of zero would let those checks
    // pass without proving anything.
    ASSERT_GT(grown, 0);
    EXPECT_EQ(longText.box.bottom - shortText.box.bottom, grown);
    EXPECT_EQ(longText.textRect.bottom - shortText.textRect.bottom, grown);
    // The text keeps its top edge and grows downwards, while the buttons and the seconds move down
    // by the same amount.
    EXPECT_EQ(longText.textRect.top, shortText.textRect.top);
    EXPECT_EQ(longText.okRect.top - shortText.okRect.top, grown);
    EXPECT_EQ(longText.cancelRect.top - shortText.cancelRect.top, grown);
    EXPECT_EQ(longText.secondsRect.top - shortText.secondsRect.top, grown);
    EXPECT_EQ(longText.box.right, shortText.box.right);
    // Eight lines of the text control's font fit now.
    const int lineHeight = (longText.textRect.bottom - longText.textRect.top) / 8;
    // If the control had not grown enough for the eight lines, its height divided by eight would
    // fall below a line's height.
    EXPECT_GE(lineHeight, 12);

    // An extra width given: no measuring, everything right of the text moves.
    const Shown wider = Show([&](CTimedMsgDlg& b) {
        b.SetText(lines.c_str());
        b.SetExtraWidth(40);
    });
    EXPECT_EQ(wider.extraHeight, 0);
    // The client rectangle starts at zero, so its right edge is the width: 40 more for the box and
    // the text, and OK and the seconds 40 further right.
    EXPECT_EQ(wider.box.right - shortText.box.right, 40);
    EXPECT_EQ(wider.textRect.right - shortText.textRect.right, 40);
    EXPECT_EQ(wider.okRect.left - shortText.okRect.left, 40);
    EXPECT_EQ(wider.secondsRect.left - shortText.secondsRect.left, 40);
    EXPECT_EQ(wider.box.bottom, shortText.box.bottom);
}

TEST_F(TimedBoxTest, OneButtonIsCentred)
{
    const Shown two = Show([](CTimedMsgDlg& b) { b.SetStyle(65); });
    const Shown one = Show([](CTimedMsgDlg& b) {
        b.SetStyle(65);
        b.SetSingleButton(1);
    });
    // Both the button and the box are measured in client coordinates, so half of box.right is the
    // middle. One pixel is allowed for the halving of odd widths.
    const int centre = (one.okRect.left + one.okRect.right) / 2;
    EXPECT_LE(std::abs(centre - one.box.right / 2), 1);
    // Hiding Cancel moves OK to the right from its place in the pair, without changing its height
    // on the box or its width.
    EXPECT_GT(one.okRect.left, two.okRect.left);
    EXPECT_EQ(one.okRect.top, two.okRect.top);
    EXPECT_EQ(one.okRect.right - one.okRect.left, two.okRect.right - two.okRect.left);
}

// Moves the manual clock while a modal loop the test cannot reach runs: Qt's
// timers run inside the loop's waits.
class LoopTicker {
public:
    explicit LoopTicker(DWORD stepMs)
    {
        // The step is captured by value, as the parameter is gone when the timer fires. The
        // connection ends with timer_, so the clock stops moving when the ticker goes out of
        // scope.
        QObject::connect(&timer_, &QTimer::timeout, [stepMs] { platform::AdvanceManualClock(stepMs); });
        // Fires about every real millisecond: with a step of 100 the clock gains a second in ten
        // ticks, so a 2-second box ends after about twenty.
        timer_.start(1);
    }

private:
    QTimer timer_;
};

TEST_F(TimedBoxTest, TheApplicationsBoxAnswersByItselfAndGivesBackTheSecondsLeft)
{
    struct Case {
        UINT style;
        int seconds;
        int answer;
    };
    for (const Case& c : {Case{33, 2, IDCANCEL}, Case{0, 2, IDOK}, Case{65, 1, IDCANCEL}}) {
        SCOPED_TRACE(c.style);
        // Made anew for each case and destroyed with it, so the clock moves only while this case
        // runs.
        LoopTicker ticker(100);
        // Passed by address: it goes in as the time allowed and comes back as the seconds left,
        // here 0 because the box ran out.
        int seconds = c.seconds;
        EXPECT_EQ(app->TimedMessageBox("还要继续吗？", "确定", "取消", &seconds, c.style, 0, 0, 0, 0), c.answer);
        EXPECT_EQ(seconds, 0);
    }
}

TEST_F(TimedBoxTest, WhereAHookAnswersMessageBoxesItAnswersTheTimedBoxes)
{
    struct Seen {
        std::string text, caption;
        UINT type;
    };
    std::vector<Seen> seen;
    // Replaces the empty hook from SetUp, so no box is shown and no ticker is needed.
    platform::SetMessageBoxHook([&](const char* text, const char* caption, UINT type) {
        seen.push_back({text, caption, type});
        return IDOK;
    });
    int seconds = 5;
    EXPECT_EQ(app->TimedMessageBox("退出吗？", "确定", "取消", &seconds, 33, 0, 0, 0, 0), IDOK);
    // The hook answered at once and nothing was counted down, so the caller's seconds stay as they
    // were.
    EXPECT_EQ(seconds, 5);
    EXPECT_EQ(app->TimedMessageBox("请继续游戏。", "确定", "取消", &seconds, 0, 0, 0, 0, 0), IDOK);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, "退出吗？");
    EXPECT_EQ(seen[0].caption, "大字牌");
    // Style 33 reaches the hook unchanged, since 32 + 1 is MB_ICONQUESTION | MB_OKCANCEL.
    EXPECT_EQ(seen[0].type, UINT(MB_ICONQUESTION | MB_OKCANCEL));
    EXPECT_EQ(seen[1].type, UINT(MB_OK));  // no Cancel to press
}

}  // namespace
