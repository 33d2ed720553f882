// The engine's message popups: the box and its buttons, the fade in and
// the fade out by the popup's duration, boxes that stay until a button or
// a click closes them, the drag slot, and popups from system message 88.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/runtime/engine_popups.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/text_button.h"
#include "tests/engine/runtime/control_fixture.h"

namespace {

using namespace control_test;

// The tests reach a popup only through the id of its box, since the box can delete itself in any
// frame. Box() looks the id up anew each time and gives null once the box has gone.
class Popups : public ControlTest {
protected:
    // The newest entity: the popup box made last.
    Entity* Box() { return last ? core.FindEntity(last) : nullptr; }
    void Show(const char* text, uint32_t flags, uint32_t duration, uint32_t first = 0, uint32_t second = 0,
              int32_t target = 0)
    {
        // Taking an id here shows where the counter stands, so the next entity gets before + 1.
        // This relies on the popup creating its box before any other entity, such as a button.
        const int32_t before = World().NewEntityId();
        core.ShowMessagePopup(text, flags, duration, -1000, -1000, 100, 80, first, second, target);
        last = before + 1;
    }
    // The buttons of the box, left to right.
    std::vector<PopupCloseButton*> Buttons()
    {
        std::vector<PopupCloseButton*> buttons;
        Entity* box = Box();
        // The way from the box to a button runs through the child entity, the control bound to it
        // and the object of that control. A child that lacks one of these, or whose object is of
        // another type, is skipped.
        for (int i = 0; box && i < box->GetChildCount(); ++i) {
            const Entity* child = box->GetChild(i);
            ControlRecord* record = child ? World().FindControl(child->GetBoundControl()) : nullptr;
            if (auto* button = record ? dynamic_cast<PopupCloseButton*>(record->object) : nullptr)
                buttons.push_back(button);
        }
        return buttons;
    }
    // Whole hundredths of the box's alpha, frame by frame, until the box has
    // gone or ms have passed.
    std::vector<int> AlphaSteps(uint32_t ms)
    {
        std::vector<int> alphas;
        // One turn is one frame interval of 30 ms, so each entry of the result is the alpha after
        // one frame. The loop stops early when the box has gone.
        for (uint32_t t = 0; t < ms && Box(); t += 30) {
            RunFrames(30);
            // The box can be deleted during the frame just run, so it is looked up again. Rounding
            // matters because sums of 0.1 are not exact, and a plain cut could turn 0.3 into 29.
            if (Box())
                alphas.push_back(int(std::lround(Box()->GetAlpha() * 100)));
        }
        return alphas;
    }
    // 0 means that no popup was shown yet, and Box() then gives null without a search.
    int32_t last = 0;
};

TEST_F(Popups, AFadingPopupStepsByItsDurationAndGoes)
{
    // The steps agree with 10000 / duration cut to a whole number and held between 1 and 10: 3000
    // gives 3, 500 would give 20 and gets 10, 20000 would give 0 and gets 1.
    const struct {
        uint32_t duration;
        int step;  // hundredths of alpha per frame interval on the way out
    } cases[] = {{500, 10}, {999, 10}, {1000, 10}, {3000, 3}, {9999, 1}, {10000, 1}, {20000, 1}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.duration);
        Show("再见", 0, test.duration);
        ASSERT_NE(Box(), nullptr);
        EXPECT_TRUE(Box()->IsVisible());
        // At the smallest step the way out alone takes 100 frames or 3000 ms, so 12000 ms leaves
        // ample room for the slowest rows.
        const std::vector<int> alphas = AlphaSteps(12000);
        EXPECT_EQ(Box(), nullptr);  // faded out and deleted
        ASSERT_GT(alphas.size(), 12u);
        const auto full = std::find(alphas.begin(), alphas.end(), 100);
        ASSERT_NE(full, alphas.end());
        // The box starts at 0.1 and the first frame already raises it, so the entries run 20, 30
        // and on to 100, which is the ninth and has index 8.
        EXPECT_EQ(full - alphas.begin(), 8);  // 0.1 to 1.0 in nine steps
        // The fade-out starts from the last frame at full alpha.
        const auto out = std::find_if(full, alphas.end(), [](int a) { return a < 100; }) - 1;
        // out points to the last entry of 100, one before the first lower one, so a duration of
        // 3000 reads 100, 97, 94 from there.
        EXPECT_EQ(out[0] - out[1], test.step);
        EXPECT_EQ(out[1] - out[2], test.step);
    }
}

TEST_F(Popups, TheBoxIsSizedForItsTextAndButtons)
{
    // The font height is the unit for the buttons and the extra room, so the checks don't depend
    // on one font size.
    const int32_t f = core.GetTextRenderer()->Style().height;
    const struct {
        uint32_t flags;
        int32_t buttons;
        int32_t extraHeight;  // beyond the text and one font height
    } cases[] = {{1, 1, 2}, {9, 2, 2}, {8, 0, 2}, {2, 0, 0}};
    // A popup without flags serves as the measure. Its size is stored at once, because the next
    // Show makes Box() point to another box.
    Show("一行字", 0, 1000);
    const int32_t plainHeight = Box()->GetHeight(), plainWidth = Box()->GetWidth();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.flags);
        Show("一行字", test.flags, 1000, 11, 12, 0);
        Entity* box = Box();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetX(), 160);  // -1000 is the middle of the view
        EXPECT_EQ(box->GetY(), 120);
        EXPECT_EQ(box->GetWidth(), plainWidth);
        EXPECT_EQ(box->GetHeight(), plainHeight + test.extraHeight * f);
        EXPECT_GE(box->GetLayer(), 10000);
        EXPECT_LT(box->GetLayer(), 20000);
        const std::vector<PopupCloseButton*> buttons = Buttons();
        ASSERT_EQ(int32_t(buttons.size()), test.buttons);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            Entity* canvas = buttons[i]->GetCanvas();
            EXPECT_EQ(canvas->GetWidth(), 3 * f);
            EXPECT_EQ(canvas->GetHeight(), 2 * f);
            // Y is the middle of the canvas and the button is two font heights tall, so its lower
            // edge meets the bottom of the box.
            EXPECT_EQ(canvas->GetY(), box->GetBottom() - f);
            EXPECT_EQ(canvas->GetLayer(), box->GetLayer() + 1);
            // A single button sits in the middle of the box, two sit at one and two thirds of its
            // width. Multiplying before the division keeps the lost fraction below one pixel.
            const int32_t want = test.buttons == 1 ? box->GetX() : box->GetLeft() + int32_t(i + 1) * box->GetWidth() / 3;
            EXPECT_EQ(canvas->GetX(), want);
            EXPECT_STREQ(buttons[i]->GetCaption(), i == 0 ? "确定" : "取消");
            EXPECT_EQ(buttons[i]->GetClickMessage().code, i == 0 ? 11u : 12u);
        }
        World().DeleteEntity(box->GetId());
    }
}

TEST_F(Popups, EachButtonSendsItsCodeAndClosesTheBox)
{
    for (const int which : {0, 1}) {
        SCOPED_TRACE(which);
        Listener* listener = Make<Listener>();
        Show("要继续吗？", 9, 1000, 301, 302, listener->GetControlId());
        // Ten frames are enough for the nine steps of the fade-in.
        RunFrames(300);
        EXPECT_DOUBLE_EQ(Box()->GetAlpha(), 1.0);
        // Three times the duration passes, so a box that faded by its time would have begun to do
        // so.
        RunFrames(3000);
        EXPECT_DOUBLE_EQ(Box()->GetAlpha(), 1.0);  // held until a button closes it
        const std::vector<PopupCloseButton*> buttons = Buttons();
        ASSERT_EQ(buttons.size(), 2u);
        // The ids are copied before the click, because the button objects are deleted together
        // with the box and may not be touched after it.
        const int32_t buttonIds[2] = {buttons[0]->GetControlId(), buttons[1]->GetControlId()};
        Entity* pressed = buttons[std::size_t(which)]->GetCanvas();
        ClickAt(pressed->GetX(), pressed->GetY());
        // The list must hold exactly one code: the pressed button sends its own and the other one
        // stays silent although it goes too.
        EXPECT_EQ(listener->codes, std::vector<uint32_t>{which == 0 ? 301u : 302u});
        EXPECT_EQ(Box(), nullptr);
        EXPECT_EQ(World().FindControl(buttonIds[0]), nullptr);
        EXPECT_EQ(World().FindControl(buttonIds[1]), nullptr);
    }
}

TEST_F(Popups, AButtonWithoutTargetClicksForTheGame)
{
    // With target 0 no object receives the click. The message waits in the queue and reaches the
    // game's event hook when it is pumped.
    Show("好", 1, 1000, 210044, 0, 0);
    Entity* ok = Buttons().at(0)->GetCanvas();
    ClickAt(ok->GetX(), ok->GetY());
    core.PumpMessages();
    EXPECT_EQ(core.events, std::vector<uint32_t>{210044});
    EXPECT_EQ(Box(), nullptr);
}

TEST_F(Popups, ABoxThatStaysWithoutButtonsClosesOnAClick)
{
    for (const uint32_t flags : {8u, 2u}) {
        SCOPED_TRACE(flags);
        Show("没有按钮", flags, 1000);
        RunFrames(3000);
        ASSERT_NE(Box(), nullptr);
        EXPECT_DOUBLE_EQ(Box()->GetAlpha(), 1.0);
        ClickAt(Box()->GetX(), Box()->GetY());
        core.PumpMessages();
        EXPECT_EQ(Box(), nullptr);
        // Takes the pointer away from the middle of the view, where the next box appears, so both
        // rounds begin alike.
        PointAt(0, 0);
    }
}

TEST_F(Popups, DraggingTheBoxMovesIt)
{
    Show("拖我", 1, 1000);
    Entity* box = Box();
    const int32_t x = box->GetX(), y = box->GetY();
    // The box is grabbed 4 pixels below its top, well away from the button at its lower edge, so
    // the press starts a drag and not a click.
    PointAt(x, box->GetTop() + 4);
    Mouse().OnLButtonDown();
    // GetTop() still gives the old value here, because the box moves only when the messages are
    // pumped. The pointer therefore travels exactly 30 across and 10 down.
    Mouse().OnMouseMove(x + 30, box->GetTop() + 4 + 10);
    core.PumpMessages();
    EXPECT_EQ(box->GetX(), x + 30);
    EXPECT_EQ(box->GetY(), y + 10);
    Mouse().OnLButtonUp();
}

TEST_F(Popups, AScriptErrorShowsTheFirst1023BytesOfItsText)
{
    struct Keeping : RecordingCore {
        // The text is copied into a string of the test, so it can be compared after the popup call
        // has returned. No box is made.
        void ShowMessageBox(PopupRecord* record) override { texts.push_back(record->text); }
        std::vector<std::string> texts;
    };
    Keeping keeping;
    keeping.OnInit();
    keeping.InitDefaults();
    keeping.Init();
    keeping.InitScreen(&window.dc, 200, 100);
    std::string text(2000, 'e');
    // The character begins at index 1022, the last byte that fits into 1023. Only a part of it
    // would remain, so the text ends before it with 1022 bytes.
    text.replace(1022, 2, "错");  // a character across the cut is left out whole
    keeping.World().PostMessage(88, MessageData::Text(text.c_str()));
    keeping.PumpMessages();
    ASSERT_EQ(keeping.texts.size(), 1u);
    EXPECT_EQ(keeping.texts[0], std::string(1022, 'e'));
    // With single-byte characters the cut splits nothing, so the full 1023 bytes arrive.
    keeping.World().PostMessage(88, MessageData::Text(std::string(1500, 'f').c_str()));
    keeping.PumpMessages();
    EXPECT_EQ(keeping.texts[1], std::string(1023, 'f'));
    keeping.Cleanup();
}

}  // namespace
