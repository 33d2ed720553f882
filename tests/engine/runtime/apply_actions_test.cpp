// The action routines: what each call does and when they report done,
// including the ones that could never get anywhere.
#include <gtest/gtest.h>

#include "engine/runtime/apply_actions.h"
#include "tests/engine/runtime/world_fixture.h"

namespace {

using Actions = WorldTest;

// Calls the routine until it is done (at most limit times); returns the calls.
int CallsUntilDone(ApplyCallback action, Entity* e, ApplyBlock& block, EntityManager& world, int limit = 1000)
{
    // The count includes the call that reports done. An action that never ends gives -1 after the
    // limit instead of hanging the test.
    for (int i = 1; i <= limit; ++i)
        if (action(e, block, world, 0))
            return i;
    return -1;
}

TEST_F(Actions, AFadeStepsTowardItsTargetAndIsDoneTheCallAfterReachingIt)
{
    Entity* e = Placed(50, 50, 10, 10);
    ApplyBlock block;
    // Step and target are percentages of full opacity: -25 takes 1.0 to 0.75 and then to 0.5.
    // Landing on the target still returns 0, and only the next call finds nothing left to do.
    block.a[0] = -25;
    block.a[1] = 50;
    EXPECT_EQ(ActionFade(e, block, world, 0), 0);
    EXPECT_DOUBLE_EQ(e->GetAlpha(), 0.75);
    EXPECT_EQ(ActionFade(e, block, world, 0), 0);
    EXPECT_DOUBLE_EQ(e->GetAlpha(), 0.5);
    EXPECT_EQ(ActionFade(e, block, world, 0), 1);
    EXPECT_DOUBLE_EQ(e->GetAlpha(), 0.5);

    e->SetAlpha(0.2);
    block.a[0] = 0;
    // With no step the target would never be met, so the action gives up at once and leaves the
    // alpha as it was.
    EXPECT_EQ(ActionFade(e, block, world, 0), 1) << "a step of 0 goes nowhere";
    EXPECT_DOUBLE_EQ(e->GetAlpha(), 0.2);
    block.a[0] = 30;
    block.a[1] = 100;
    EXPECT_EQ(CallsUntilDone(&ActionFade, e, block, world), 4);  // 0.5, 0.8, 1.0, done
    EXPECT_DOUBLE_EQ(e->GetAlpha(), 1.0);
}

TEST_F(Actions, AMoveReachesItsTargetStepByStep)
{
    struct Case {
        int32_t tx, ty, speed, calls;
    } cases[] = {
        {50, 80, 1000, 4},   // same column: 10, 20, lands, then done
        {80, 50, 1000, 4},   // same row
        {80, 90, 1000, 6},   // diagonal, distance 50
        {50, 50, 1000, 1},   // already there
        {53, 50, 1000, 2},   // one step lands
    };
    // Speed is in hundredths of a pixel per call, so 1000 moves 10 pixels. As with the fade,
    // arriving and being done are two calls: distance 50 takes five steps and one more. In the
    // last row only 3 pixels are left, less than a step, and the move lands on the target without
    // passing it.
    for (const Case& c : cases) {
        Entity* e = Placed(50, 50, 10, 10);
        ApplyBlock block;
        block.targetX = c.tx;
        block.targetY = c.ty;
        block.a[0] = c.speed;
        EXPECT_EQ(CallsUntilDone(&ActionMoveToward, e, block, world), c.calls) << c.tx << "," << c.ty;
        EXPECT_EQ(e->GetX(), c.tx);
        EXPECT_EQ(e->GetY(), c.ty);
    }
}

TEST_F(Actions, AMoveRoundsTheDiagonalStepHalfAwayFromZero)
{
    Entity* e = Placed(0, 0, 10, 10);
    ApplyBlock block;
    block.targetX = -30;
    block.targetY = 40;  // distance 50: a step of 5 goes (-3, 4)
    block.a[0] = 500;
    EXPECT_EQ(ActionMoveToward(e, block, world, 0), 0);
    EXPECT_EQ(e->GetX(), -3);
    EXPECT_EQ(e->GetY(), 4);
}

TEST_F(Actions, AMoveThatCanNeverArriveEnds)
{
    struct Case {
        const char* name;
        int32_t speed, acceleration, damping;
    } cases[] = {
        {"speed 0", 0, 0, 0},
        {"below one pixel, never faster", 50, 0, 0},
        {"negative", -300, 0, 0},
        {"slowing to nothing", 300, 0, -500},
    };
    // Whatever the reason for standing still, the routine has to return 1 within the limit, or its
    // Apply would stay in the list for good. The entity is left short of the target and is not
    // thrown onto it.
    for (const Case& c : cases) {
        Entity* e = Placed(50, 50, 10, 10);
        ApplyBlock block;
        block.targetX = 150;
        block.targetY = 50;
        block.a[0] = c.speed;
        block.a[2] = c.acceleration;
        // Damping is in thousandths added to a factor of 1, so -500 halves the speed at every
        // call: 300, 150, 75, and from there less than a pixel.
        block.a[3] = c.damping;
        EXPECT_GT(CallsUntilDone(&ActionMoveToward, e, block, world), 0) << c.name;
        EXPECT_LT(e->GetX(), 150) << c.name;
    }
    // A slow start that accelerates still arrives.
    Entity* e = Placed(50, 50, 10, 10);
    ApplyBlock block;
    block.targetX = 150;
    block.targetY = 50;
    // Half a pixel per call would not move it, but the 50 added each time makes the speed 100, a
    // whole pixel, after one call. A slow speed may therefore end the move only when nothing
    // raises it.
    block.a[0] = 50;
    block.a[2] = 50;
    EXPECT_GT(CallsUntilDone(&ActionMoveToward, e, block, world), 0);
    EXPECT_EQ(e->GetX(), 150);
}

TEST_F(Actions, AMoveAppliesAccelerationDampingAndTheSpeedLimit)
{
    Entity* e = Placed(0, 0, 10, 10);
    ApplyBlock block;
    block.targetX = 1000;
    block.targetY = 0;
    block.a[0] = 100;
    block.a[1] = 450;
    block.a[2] = 200;
    block.a[3] = 100;
    // The routine writes the new speed back into the block, so the same block must be passed to
    // every call of one move.
    ActionMoveToward(e, block, world, 0);
    EXPECT_EQ(block.a[0], 330);  // (100 + 200) * 1.1
    ActionMoveToward(e, block, world, 0);
    EXPECT_EQ(block.a[0], 450);  // 583, held at the limit
    // The step is taken with the speed from before the update: 1 pixel at 100, then 3 at 330,
    // together 4.
    EXPECT_EQ(e->GetX(), 4);
}

TEST_F(Actions, ARotationStopsOnItsTargetAndOneWithoutStepEnds)
{
    Entity* e = Placed(50, 50, 10, 10);
    ApplyBlock block;
    // A double takes two words of the block, so step, acceleration and target sit at 0, 2 and 4.
    block.SetDouble(0, 30.0);
    block.SetDouble(2, 0.0);
    block.SetDouble(4, 90.0);
    // Unlike a fade or a move, a rotation reports done in the very call that reaches the target:
    // 30, 60, 90 is three calls.
    EXPECT_EQ(CallsUntilDone(&ActionRotate, e, block, world), 3);
    EXPECT_EQ(e->GetAngle(), 90.0);

    block.SetDouble(0, 0.0);
    block.SetDouble(4, 180.0);
    EXPECT_EQ(ActionRotate(e, block, world, 0), 1) << "step and acceleration 0";
    EXPECT_EQ(e->GetAngle(), 90.0);

    block.SetDouble(0, 10.0);
    block.SetDouble(4, 0.0);
    // The angle is 90 and the step positive, so a target of 0 lies behind it; the action does not
    // go round the circle to get there.
    EXPECT_EQ(ActionRotate(e, block, world, 0), 1) << "turning away from the target";

    block.SetDouble(0, 0.0);
    block.SetDouble(2, 5.0);
    block.SetDouble(4, 120.0);
    EXPECT_EQ(CallsUntilDone(&ActionRotate, e, block, world), 4);  // by 0, 5, 10, then 15 reaches it
    EXPECT_EQ(e->GetAngle(), 120.0);
}

TEST_F(Actions, AResizeIsClampedAtItsTargetAndStepsThatChangeNothingEnd)
{
    Entity* e = Placed(50, 50, 10, 40);
    ApplyBlock block;
    // Words 0 and 1 are the target width and height, 2 and 3 their steps. The two sides move
    // independently, one growing while the other shrinks, and 22 x 28 is held back to 20 x 30.
    block.a[0] = 20;
    block.a[1] = 30;
    block.a[2] = 4;
    block.a[3] = -4;
    EXPECT_EQ(ActionResize(e, block, world, 0), 0);
    EXPECT_EQ(e->GetWidth(), 14);
    EXPECT_EQ(e->GetHeight(), 36);
    EXPECT_EQ(CallsUntilDone(&ActionResize, e, block, world), 3);  // 18 x 32, 20 x 30, done
    EXPECT_EQ(e->GetWidth(), 20);
    EXPECT_EQ(e->GetHeight(), 30);

    e->SetSize(40, 30);
    block.a[2] = 0;
    // The height is already on its target, and a width of 40 cannot come down to 20 without a
    // step, so neither side can change any more.
    EXPECT_EQ(ActionResize(e, block, world, 0), 1) << "width above the target with step 0";
    EXPECT_EQ(e->GetWidth(), 40);
}

TEST_F(Actions, ShowHideActsOnceAndActionsWithoutTargetEnd)
{
    Entity* e = Placed(50, 50, 10, 10);
    ApplyBlock block;
    // Word 0 is the wanted visibility, and a fresh block asks for hiding.
    EXPECT_EQ(ActionShowHide(e, block, world, 0), 1);
    EXPECT_EQ(e->IsVisible(), 0);
    block.a[0] = 1;
    EXPECT_EQ(ActionShowHide(e, block, world, 0), 1);
    EXPECT_EQ(e->IsVisible(), 1);
    // An Apply may have no entity, so each routine has to accept null and return 1, or it would be
    // called again and again for nothing.
    for (ApplyCallback action : {&ActionMoveToward, &ActionShowHide, &ActionFade, &ActionRotate, &ActionResize,
                                 &ActionNone})
        EXPECT_EQ(action(nullptr, block, world, 0), 1);
}

TEST_F(Actions, ADelayEndsAtTheFirstDueCallItsDurationAfterTheFirstCall)
{
    world.SetFrameInterval(30);
    Recorder* r = AddRecorder();
    ApplyParams params;
    InitApplyParams(params, 30, 210047, {}, r->GetControlId());
    params.block.duration = 1000;
    const uint32_t made = GetLastEngineTime();
    // Entity id 0 makes an Apply that belongs to no entity; a delay needs none. Its end is seen
    // through the completion message, which notes the time.
    world.AddApplyFields(0, params, &ActionDelay, 0, 0, 0, 2);
    uint32_t ended = 0;
    r->onMessage = [&](ControlMessage&) { ended = GetLastEngineTime(); };
    // The bound of 100 frames is 3000 ms, so a delay that never ends fails the comparison below
    // instead of looping.
    for (int i = 0; i < 100 && world.HasWork(); ++i) {
        Step(30);
        world.Tick();
    }
    // First call at +30; the first due call at least 1000 later is at +1050.
    EXPECT_EQ(ended - made, 1050u);

    ApplyBlock block;
    block.duration = 0;
    EXPECT_EQ(ActionDelay(nullptr, block, world, 5), 1);
    // A new block keeps the first delay's state out of the second.
    block = ApplyBlock{};
    block.duration = uint32_t(-20);
    EXPECT_EQ(ActionDelay(nullptr, block, world, 5), 1) << "a negative delay is over, not 49 days away";
}

}  // namespace
