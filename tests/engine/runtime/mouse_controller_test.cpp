// The mouse controller: hover, press, click, double click, drag, wheel,
// keys and leaving the view, against entities on a real screen.
#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/runtime/mouse_controller.h"
#include "tests/engine/runtime/world_fixture.h"

namespace {

constexpr uint32_t kOwnBase = 1000;  // own slot n sends kOwnBase + n

// Runs a real controller and makes its output readable as numbers. A control receives the slot
// number itself as the code, while the controller's own slots add kOwnBase and name no receiver,
// so they wait in the queue. As the tests use them, 1 is a move, 2 enter, 3 leave, 4 press, 5
// release, 8 click and 9 double click.
class Mouse : public WorldTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the controller is registered in the world it
        // prepares. The id is then stored in the world, which is how other objects reach the
        // controller.
        WorldTest::SetUp();
        mouse = world.RegisterObject(std::make_unique<MouseController>());
        world.SetMouseControllerId(mouse->GetControlId());
        for (int n = 1; n < kEventSlots; ++n)
            mouse->GetRecord()->SetEventSlot(n, kOwnBase + n, 0, {});
    }

    // A control on an entity that wants these input kinds as its codes.
    Recorder* Control(Entity* entity, std::initializer_list<int> kinds)
    {
        // The slots point back at the control itself, so input meant for it ends up in the shared
        // log under its own id. Kinds that are not listed stay without a slot and leave no trace
        // there.
        Recorder* r = AddRecorder(entity);
        for (int n : kinds)
            r->GetRecord()->SetEventSlot(n, uint32_t(n), r->GetControlId(), {});
        return r;
    }

    // The codes a control received, in order.
    std::vector<uint32_t> CodesOf(const Recorder* r) const
    {
        // The control must still exist, since its id is what the log is filtered by.
        std::vector<uint32_t> codes;
        for (const Received& m : log)
            if (m.receiver == r->GetControlId())
                codes.push_back(m.code);
        return codes;
    }

    // The own-slot kinds queued for the engine, drained.
    std::vector<uint32_t> Own()
    {
        // Reading also empties the queue. Tests call this once before the step they look at, so
        // that messages from the set-up moves do not mix with the result.
        std::vector<uint32_t> kinds;
        world.DrainMessages([&](ControlMessage& m) { kinds.push_back(m.code - kOwnBase); });
        return kinds;
    }

    // Calls the tick directly, so the times in these tests are counted in ticks and do not depend
    // on a clock.
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            mouse->OnTick();
    }

    // The world owns the controller; this pointer is borrowed.
    MouseController* mouse = nullptr;
};

using CodeList = std::vector<uint32_t>;

// The first move over the control gives enter and then move, 2 before 1. The release comes before
// the click it completes. The controller's own slots report the same press, release and click, in
// the same order.
TEST_F(Mouse, PressAndReleaseOverOneControlClickIt)
{
    Recorder* a = Control(Placed(50, 50, 20, 20), {1, 2, 3, 4, 5, 8});
    mouse->OnMouseMove(50, 50);
    // Drops what the first move queued, so the final check sees the button messages alone.
    Own();
    mouse->OnLButtonDown();
    mouse->OnLButtonUp();
    EXPECT_EQ(CodesOf(a), (CodeList{2, 1, 4, 5, 8}));
    EXPECT_EQ(Own(), (CodeList{4, 5, 8}));
}

// The second press comes four ticks after the first click and arrives as 9 in place of 4. Its
// release sends neither 5 nor 8. Control b has no slot 9, so its quick second press falls back to
// a plain 4.
TEST_F(Mouse, ASecondPressInTheClickWindowIsADoubleClick)
{
    Recorder* a = Control(Placed(50, 50, 20, 20), {4, 5, 8, 9});
    Recorder* b = Control(Placed(120, 50, 20, 20), {4, 5, 8});
    mouse->OnMouseMove(50, 50);
    mouse->OnLButtonDown();
    mouse->OnLButtonUp();
    Ticks(4);
    mouse->OnLButtonDown();
    mouse->OnLButtonUp();
    // The double click took the press: its release is no click.
    EXPECT_EQ(CodesOf(a), (CodeList{4, 5, 8, 9}));
    mouse->OnMouseMove(120, 50);
    // Sets the first press on b well apart from the double click on a.
    Ticks(10);
    mouse->OnLButtonDown();
    mouse->OnLButtonUp();
    mouse->OnLButtonDown();  // no slot 9: a plain press
    EXPECT_EQ(CodesOf(b), (CodeList{4, 5, 8, 4}));
}

// No click has come before, so the untouched state of a new controller must not pass for a recent
// press. The entity lies at the origin so that the pointer is over it from the start.
TEST_F(Mouse, TheFirstPressOfARunIsNoDoubleClick)
{
    Recorder* a = Control(Placed(0, 0, 20, 20), {4, 9});
    mouse->OnMouseMove(0, 0);  // the starting position: no move
    mouse->OnLButtonDown();
    EXPECT_EQ(CodesOf(a), (CodeList{4}));
}

// While the button is down over a, moving onto b sends b nothing, neither enter nor move. The
// release then brings b its enter without a further mouse move. Neither control gets a release or
// a click, because the press and the release belong to different ones.
TEST_F(Mouse, PressingOverOneControlAndReleasingOverAnotherClicksNeither)
{
    Recorder* a = Control(Placed(50, 50, 20, 20), {2, 3, 4, 5, 8});
    Recorder* b = Control(Placed(120, 50, 20, 20), {1, 2, 3, 4, 5, 8});
    mouse->OnMouseMove(50, 50);
    mouse->OnLButtonDown();
    mouse->OnMouseMove(120, 50);
    mouse->OnMouseMove(121, 50);
    EXPECT_TRUE(CodesOf(b).empty()) << "targets wait while another entity is pressed";
    mouse->OnLButtonUp();
    EXPECT_EQ(CodesOf(a), (CodeList{2, 4, 3}));
    EXPECT_EQ(CodesOf(b), (CodeList{2}));
}

// Code 11 is a drag with the right button and 10 one with the left. The left press happens at
// (120, 50), over the second control, and still belongs to a: the drag did not hand the hover
// over, so a gets no leave and takes the next drag too.
TEST_F(Mouse, ADragStaysWithTheControlThatTakesIt)
{
    Recorder* a = Control(Placed(50, 50, 20, 20), {2, 3, 10, 11});
    Control(Placed(120, 50, 20, 20), {2});
    mouse->OnMouseMove(50, 50);
    mouse->OnRButtonDown();
    mouse->OnMouseMove(120, 50);
    mouse->OnRButtonUp();
    mouse->OnLButtonDown();
    mouse->OnMouseMove(50, 50);
    EXPECT_EQ(CodesOf(a), (CodeList{2, 11, 10}));
}

// Fifteen ticks are not enough and the sixteenth sends 12, once. A press arms it again without
// restarting the wait, so a single tick after the release brings the second 12. Leaving ends the
// hover with one 13.
TEST_F(Mouse, HoverFiresOnceAfterItsTimeAndAgainAfterAPress)
{
    Recorder* a = Control(Placed(50, 50, 20, 20), {12, 13});
    mouse->OnMouseMove(50, 50);
    Ticks(15);
    EXPECT_TRUE(CodesOf(a).empty());
    Ticks(1);
    EXPECT_EQ(CodesOf(a), (CodeList{12}));
    Ticks(20);
    EXPECT_EQ(CodesOf(a), (CodeList{12}));
    mouse->OnLButtonDown();
    mouse->OnLButtonUp();
    Ticks(1);
    EXPECT_EQ(CodesOf(a), (CodeList{12, 12}));
    mouse->OnMouseMove(52, 50);
    mouse->OnMouseMove(150, 140);
    EXPECT_EQ(CodesOf(a), (CodeList{12, 12, 13}));
}

// The press sends 22 at once and five ticks pass without a repeat. Ticks six and seven send a 21
// each, and the release sends 23 and stops them. Afterwards keyDown is 0, while keyUp still names
// the last key released. The pointer is never moved onto the control, since keys follow the focus.
TEST_F(Mouse, AHeldKeyRepeatsToTheFocusControlFromTheSixthTick)
{
    Recorder* focus = Control(Placed(50, 50, 20, 20), {21, 22, 23});
    world.SetFocusControl(focus->GetControlId());
    mouse->OnKeyDown('A', 1);
    Ticks(5);
    EXPECT_EQ(CodesOf(focus), (CodeList{22}));
    Ticks(2);
    EXPECT_EQ(CodesOf(focus), (CodeList{22, 21, 21}));
    EXPECT_EQ(mouse->State().keyFlags & kKeyHeldFlag, kKeyHeldFlag);
    mouse->OnKeyUp('A', 1);
    Ticks(10);
    EXPECT_EQ(CodesOf(focus), (CodeList{22, 21, 21, 23}));
    EXPECT_EQ(mouse->State().keyDown, 0);
    EXPECT_EQ(mouse->State().keyUp, 'A');
}

TEST_F(Mouse, TheWheelGoesToTheActiveControlNotTheOneUnderThePointer)
{
    Recorder* under = Control(Placed(50, 50, 20, 20), {17, 18});
    Recorder* active = Control(Placed(150, 100, 20, 20, 4), {17, 18});
    world.ActivateControl(active->GetControlId());
    // Activating the control may itself log messages, and these are not part of the check.
    log.clear();
    mouse->OnMouseMove(50, 50);
    mouse->OnMouseWheel(50, 50, -120);
    mouse->OnMouseWheel(50, 50, 120);
    // The delta is read as a 16-bit value. The low half of 0x10000 is 0, so there is no direction
    // and nothing is sent; -120 gave 18 and 120 gave 17.
    mouse->OnMouseWheel(50, 50, 0x10000);  // 0 as 16 bits
    EXPECT_TRUE(CodesOf(under).empty());
    EXPECT_EQ(CodesOf(active), (CodeList{18, 17}));
}

// An entity of 20 by 20 placed at (50, 50) is centred there, so its edges lie at 40 and 60. Both
// edges count as outside, which leaves 41 to 59 on each axis.
TEST_F(Mouse, ThePointerOnTheBorderIsOutside)
{
    struct Case {
        int32_t x, y;
        bool inside;
    } cases[] = {{40, 50, false}, {41, 50, true}, {59, 59, true}, {60, 50, false}, {50, 40, false}};
    Entity* e = Placed(50, 50, 20, 20);
    Recorder* a = Control(e, {2});
    for (const Case& c : cases) {
        // Moving far away first ends the hover of the previous case; without it a second inside
        // case in a row would send no new enter. The log is cleared after that move.
        mouse->OnMouseMove(-100, -100);
        log.clear();
        mouse->OnMouseMove(c.x, c.y);
        EXPECT_EQ(!CodesOf(a).empty(), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(mouse->State().hoveredEntity == e->GetId(), c.inside) << c.x << "," << c.y;
    }
}

// Outside the view no button release would arrive, so leaving has to finish the press itself. The
// control gets release, click and then leave, in that order. The controller's own slots also
// report a move just before the leave, and the left-button flag is cleared.
TEST_F(Mouse, LeavingTheViewWithTheButtonDownReleasesItThenLeaves)
{
    Recorder* a = Control(Placed(50, 50, 20, 20), {3, 5, 8});
    mouse->OnMouseMove(50, 50);
    mouse->OnLButtonDown();
    Own();
    mouse->OnLeaveView();
    EXPECT_EQ(CodesOf(a), (CodeList{5, 8, 3}));
    EXPECT_EQ(Own(), (CodeList{5, 8, 1, 3}));
    EXPECT_EQ(mouse->State().hoveredEntity, 0);
    EXPECT_EQ(mouse->State().flags & kMouseLeftDown, 0u);
}

// The controller remembers the hovered and pressed entity by id, and an id that is no longer found
// must simply send nothing. The recorder dies with its entity, so the check reads the whole log
// and does not touch the pointer again.
TEST_F(Mouse, EntitiesThatGoUnderThePointerAreLeftQuietly)
{
    Entity* e = Placed(50, 50, 20, 20);
    Recorder* a = Control(e, {3, 5, 8});
    mouse->OnMouseMove(50, 50);
    mouse->OnLButtonDown();
    world.DeleteEntity(e->GetId());  // takes the control with it
    mouse->OnLButtonUp();
    mouse->OnMouseMove(51, 50);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(mouse->State().hoveredEntity, 0);
    (void)a;
}

// The state is filled in before the enter is sent, so the handler already finds its own control as
// the hovered one. The pointer started at (0, 0), which makes dy 52 for the move to y = 52. The
// queued messages of the controller carry a state as well, readable when they are drained later.
TEST_F(Mouse, SlotsWithoutDataCarryACopyOfTheState)
{
    Entity* e = Placed(50, 50, 20, 20);
    Recorder* a = Control(e, {});
    a->GetRecord()->SetEventSlot(kSlotEnter, kSlotEnter, a->GetControlId(), {});
    MouseState seen;
    a->onMessage = [&](ControlMessage& m) {
        ASSERT_NE(m.data.As<MouseState>(), nullptr);
        seen = *m.data.As<MouseState>();
    };
    mouse->OnMouseMove(45, 52);
    EXPECT_EQ(seen.x, 45);
    EXPECT_EQ(seen.dy, 52);
    EXPECT_EQ(seen.hoveredControl, a->GetControlId());
    EXPECT_EQ(seen.geometry.width, 20);
    int queued = 0;
    world.DrainMessages([&](ControlMessage& m) {
        const MouseState* state = m.data.As<MouseState>();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->x, 45);
        ++queued;
    });
    EXPECT_GT(queued, 0);
}

// The pointer stays at (50, 50) and the entity moves, so no mouse message would bring the change
// to light. The first recheck finds the entity and sends 2; the second, after it was hidden, sends
// 3. With the button held the recheck does nothing, even though the entity is back under the
// pointer.
TEST_F(Mouse, ARecheckFindsWhatMovedUnderThePointer)
{
    Entity* e = Placed(150, 50, 20, 20);
    Recorder* a = Control(e, {2, 3});
    mouse->OnMouseMove(50, 50);
    e->MoveTo(50, 50);
    e->Redraw();
    mouse->RecheckHover();
    e->Hide();
    e->Redraw();
    mouse->RecheckHover();
    EXPECT_EQ(CodesOf(a), (CodeList{2, 3}));
    mouse->OnLButtonDown();
    e->Show();
    e->Redraw();
    mouse->RecheckHover();  // not while a button is down
    EXPECT_EQ(CodesOf(a), (CodeList{2, 3}));
}

// The recorder knows nothing of the controller; the call finds it through the id stored in the
// world. LoadCursor gives the same shared handle for a system cursor each time, so the handles can
// be compared directly.
TEST_F(Mouse, EveryObjectSetsTheCursorThroughTheWorldsController)
{
    EngineObject* other = AddRecorder();
    HCURSOR arrow = mouse->GetCursor();
    ASSERT_NE(arrow, nullptr);
    other->SetSystemCursor(IDC_HAND);
    EXPECT_NE(mouse->GetCursor(), arrow);
    EXPECT_EQ(mouse->GetCursor(), LoadCursor(nullptr, IDC_HAND));
}

}  // namespace
