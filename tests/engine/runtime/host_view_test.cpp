// The host view: attaching and starting the engine, frames every frame
// interval on the layer's 10 ms timer with the queue drained at every timer
// message, the frame-time ring, the cursor entering and leaving the view,
// input that reaches the engine at once (keys once), sizes and the clean-up.
#include <gtest/gtest.h>

#include "engine/runtime/text_button.h"
#include "platform/gui/controls.h"
#include "platform/gui/wnd.h"
#include "tests/engine/runtime/host_view_fixture.h"

namespace {

using namespace host_test;

// Plain alias of the shared fixture, so that these tests run under their own suite name. The tests
// drive the view with simulated messages and a hand-moved clock, and read the results from the
// counters of the fixture's core.
class HostView : public HostViewTest {};

// Start mode 0 builds the screen when the engine starts, mode 1 at the
// initial update (and lays out once more at the start).
class StartModes : public HostViewTest, public testing::WithParamInterface<int> {};

// The order of calls is the one the view relies on: attach the core, initial update, then
// WM_GAME_ENTERED. Mode 1 has its screen after the second step and mode 0 after the third. The
// start in mode 1 finds the screen already there and adds a layout instead of a second build, so
// the screen count ends at 1 in both modes.
TEST_P(StartModes, StartingBuildsTheScreenOnceAndSetsBothTimers)
{
    const int mode = GetParam();
    view->SetStartMode(mode);
    ASSERT_EQ(view->AttachSystem(&core), 1);
    view->OnInitialUpdate();
    EXPECT_EQ(core.screens, mode == 1 ? 1 : 0);
    view->SendMessage(WM_GAME_ENTERED);
    EXPECT_EQ(core.screens, 1);
    EXPECT_EQ(core.starts, 1);
    EXPECT_EQ(core.layouts, mode == 1 ? 1 : 0);
    EXPECT_EQ(core.GetDeviceWidth(), kWidth);
    EXPECT_EQ(core.GetLogicalHeight(), kHeight);
    EXPECT_EQ(core.GetWindowOrigin().x, ScreenPoint(0, 0).x);
    EXPECT_EQ(core.GetWindowOrigin().y, ScreenPoint(0, 0).y);
    EXPECT_GE(view->GetTickTimerId(), 19840323u);
    EXPECT_EQ(view->IsStarted(), 1);

    // Once started, the mode stays and the screen is not built again.
    view->SetStartMode(1 - mode);
    EXPECT_EQ(view->GetStartMode(), mode);
    view->BuildScreen();
    EXPECT_EQ(core.screens, 1);
}

INSTANTIATE_TEST_SUITE_P(HostView, StartModes, testing::Values(0, 1));

// A failing OnInit makes AttachSystem return 0, yet the view keeps the pointer. The input handlers
// therefore cannot take a non-null system as one that is ready, and the press at (5, 5) must not
// get through.
TEST_F(HostView, ARefusedAttachLeavesTheInputSilent)
{
    struct Refusing : CountingCore {
        int OnInit() override { return 0; }
    } refusing;
    EXPECT_EQ(view->AttachSystem(&refusing), 0);
    EXPECT_EQ(view->GetSystem(), &refusing);
    EXPECT_FALSE(refusing.IsInitialised());
    platform::SimulateMouse(view, WM_LBUTTONDOWN, POINT{5, 5});
    EXPECT_EQ(refusing.presses, 0);
    // The refusing core is a local of this test, so the view has to go while the core still
    // exists. The frame's pointer is cleared afterwards because the window behind it is gone.
    view->DestroyWindow();  // its clean-up runs on a core that never started
    frame->view = nullptr;
}

// The first timer message, at 10 ms, paints a frame at once. The next one, at 20 ms, is too early
// for a frame but still delivers the posted 210002. With 30 ms between frames the following ones
// fall at 40, 70 and so on up to 310 ms, which makes ten by the end of the run at 320 ms.
TEST_F(HostView, FramesComeEveryFrameIntervalWhileTheQueueDrainsAtEveryTimerMessage)
{
    Start();
    Run(10);
    const int first = core.frames;
    EXPECT_EQ(first, 1);
    // Between frames the timer still drains the queue, and nothing else.
    core.World().PostMessage(210002, MessageData{});
    Run(10);
    EXPECT_EQ(core.events, std::vector<uint32_t>{210002});
    EXPECT_EQ(core.frames, first);
    Run(300);
    EXPECT_EQ(core.frames, first + 10);
}

// The sum is divided by 100 even while the ring is not yet full, so early averages come out low.
// Ten frames of 20 ms give 200 / 100 = 2, fifty give 10, a hundred give 20, and further frames of
// 20 ms change nothing.
TEST_F(HostView, TheFrameTimeIsTheMeanOfTheLastHundredFrames)
{
    Start();
    core.frameWork = 20;
    const struct {
        int frames;
        int32_t average;
    } steps[] = {{10, 2}, {40, 10}, {50, 20}, {100, 20}};
    for (const auto& step : steps) {
        for (int i = 0; i < step.frames; ++i) {
            platform::AdvanceManualClock(30);
            platform::PumpMessages();
        }
        EXPECT_EQ(core.GetAverageFrameTime(), step.average) << step.frames;
    }
    core.frameWork = 0;
    // Fifty frames without work replace half of the entries, which leaves 50 * 20 / 100 = 10. The
    // sum is then 1000, and the next slot to be overwritten still holds a 20. Passing 2020 gives
    // (1000 - 20 + 2020) / 100 = 30.
    for (int i = 0; i < 50; ++i) {
        platform::AdvanceManualClock(30);
        platform::PumpMessages();
    }
    EXPECT_EQ(core.GetAverageFrameTime(), 10);
    // The oldest entry, one of 20 ms, gives way.
    EXPECT_EQ(view->FrameTimeAverage(2020), 30);
}

// The cursor is set without a mouse message, so the view has to find out by looking at its
// position on a tick. One hover tick in 100 ms and two more in the next 200 ms put that tick at
// 100 ms.
TEST_F(HostView, LeavingTheViewIsToldOnceAtTheNextTick)
{
    Start();
    const POINT inside = ScreenPoint(50, 50);
    ::SetCursorPos(inside.x, inside.y);
    Run(100);
    EXPECT_EQ(core.enters, 1);
    EXPECT_EQ(core.hoverTicks, 1);
    Run(200);
    EXPECT_EQ(core.enters, 1);
    EXPECT_EQ(core.hoverTicks, 3);  // every tick while inside
    ::SetCursorPos(inside.x - 100, inside.y);
    // The cursor is now at x = -50 of the view. The first tick outside reports the leave, and the
    // later ones must neither repeat it nor count as hover ticks.
    Run(100);
    EXPECT_EQ(core.leaves, 1);
    Run(300);
    EXPECT_EQ(core.leaves, 1);
    EXPECT_EQ(core.hoverTicks, 3);
    EXPECT_EQ(core.enters, 1);
}

// Nothing here advances the clock or pumps messages, so a click that waited in the queue for the
// next timer message would leave the codes empty. The button sends 321 to its target on the
// release; the press merely sets its pressed state.
TEST_F(HostView, AClickIsHandledWithinTheInputMessageThatBroughtIt)
{
    Start();
    struct Target : Control {
        int OnMessage(ControlMessage* message) override
        {
            codes.push_back(message->code);
            return 1;
        }
        std::vector<uint32_t> codes;
    };
    auto* target = core.World().RegisterObject(std::make_unique<Target>());
    auto* button = core.World().RegisterObject(std::make_unique<TextButton>());
    button->Create(target->GetControlId(), 321, MessageData{}, 100, 80, 60, 30, 1);
    platform::SimulateMouse(view, WM_MOUSEMOVE, POINT{100, 80});
    platform::SimulateMouse(view, WM_LBUTTONDOWN, POINT{100, 80});
    EXPECT_TRUE(target->codes.empty());
    EXPECT_EQ(button->GetState() & kButtonPressed, uint32_t(kButtonPressed));
    platform::SimulateMouse(view, WM_LBUTTONUP, POINT{100, 80});
    EXPECT_EQ(target->codes, std::vector<uint32_t>{321});
}

// Windows sends WM_LBUTTONDBLCLK in place of the second WM_LBUTTONDOWN. The view has to pass it on
// as a press, or the engine would see two releases for one press.
TEST_F(HostView, ADoubleClickReachesTheEngineAsTwoPressesAndTwoReleases)
{
    Start();
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
        platform::SimulateMouse(view, message, POINT{30, 30});
    EXPECT_EQ(core.presses, 2);
    EXPECT_EQ(core.releases, 2);
}

// A key goes to the window that has the focus, so with the child focused the view does not get it
// as its own message. It must still arrive, and not twice when the view itself has the focus. The
// list is cleared per round, so a repeat would show as two entries.
TEST_F(HostView, AKeyReachesTheEngineOnceWhereverTheFocusIs)
{
    Start();
    CButton child;
    ASSERT_TRUE(child.Create("go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 40, 20), view, 1001));
    for (CWnd* focus : {static_cast<CWnd*>(view), static_cast<CWnd*>(&child)}) {
        core.keysDown.clear();
        focus->SetFocus();
        platform::SimulateKey('Z');
        EXPECT_EQ(core.keysDown, std::vector<UINT>{'Z'}) << (focus == view ? "the view" : "a child");
    }
    // The button is a local object, so its window is destroyed before the object goes out of
    // scope.
    child.DestroyWindow();
}

TEST_F(HostView, SizesAreKeptAndGoToTheEngineOnceItsScreenIsBuilt)
{
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(200, 100));
    EXPECT_EQ(view->GetViewWidth(), 200);
    EXPECT_EQ(view->GetViewHeight(), 100);
    EXPECT_EQ(core.resizes, 0);
    Start();
    // Starting can lay the screen out by itself, so the count is taken here and the resize is
    // measured against it.
    const int layouts = core.layouts;
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(300, 200));
    EXPECT_EQ(core.resizes, 1);
    EXPECT_EQ(core.GetDeviceWidth(), 300);
    EXPECT_EQ(core.layouts, layouts + 1);
}

// The run is exactly one period of the timer. The list holds this single id although the view's
// own timers ran all the while, so those are handled in the view and not passed on.
TEST_F(HostView, OtherTimersOfTheViewGoToTheEngine)
{
    Start();
    view->SetTimer(10000, 1000);
    Run(1000);
    EXPECT_EQ(core.timers, std::vector<UINT_PTR>{10000});
}

TEST_F(HostView, DestroyingTheViewCleansTheEngineUpAndStopsItsTimers)
{
    Start();
    Run(30);
    const int frames = core.frames;
    view->DestroyWindow();
    frame->view = nullptr;
    // Passes when the core is no longer initialised, and also when it still is but has no mouse
    // controller left.
    EXPECT_FALSE(core.IsInitialised() && core.GetMouseController());
    EXPECT_EQ(core.World().GetControlCount(), 0);
    Run(100);
    EXPECT_EQ(core.frames, frames);
}

}  // namespace
