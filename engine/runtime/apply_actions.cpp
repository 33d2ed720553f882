/*
 * Moves, fades, turns, resizes and animates entities in small steps, one step per call, until
 * nothing is left to do. Whatever must survive between two calls, such as the current speed, the
 * frames left or the first time, is written back into the Apply's own block; the routines keep no
 * static state, so one routine can serve many Applies at once. The block's words mean something
 * different to each routine. Several routines report done only on the call after the one that
 * reached the goal, so completion then follows one period after arrival.
 */
#include "engine/runtime/apply_actions.h"

#include <cmath>
#include <cstdlib>

#include "engine/runtime/entity.h"
#include "engine/runtime/entity_manager.h"
#include "engine/runtime/frame_sequence.h"
#include "engine/runtime/image_frames.h"

namespace {

// Halves go away from zero, so steps left and right are equally long: 2.5 gives 3 and -2.5 gives
// -3.
int32_t RoundHalfAway(double v) { return static_cast<int32_t>(std::lround(v)); }

// The speed after one call: acceleration, then damping, then the limit.
int32_t NextSpeed(const ApplyBlock& block)
{
    // 64 bits, so that adding the acceleration cannot wrap.
    int64_t speed = block.a[0];
    if (block.a[2])
        speed += block.a[2];
    // A damping of -100 keeps nine tenths: 900 * 1000 / 1000 = 900. The division drops the
    // fraction, so a speed of 5 becomes 4 and small speeds do reach 0.
    if (block.a[3])
        speed = (int64_t(block.a[3]) + 1000) * speed / 1000;
    // Only the size of the limit counts, not its sign; 0 means no limit.
    const int64_t limit = block.a[1];
    if (limit && std::llabs(speed) > std::llabs(limit))
        speed = speed < 0 ? -std::llabs(limit) : std::llabs(limit);
    if (speed > INT32_MAX)
        speed = INT32_MAX;
    if (speed < INT32_MIN)
        speed = INT32_MIN;
    return int32_t(speed);
}

}  // namespace

int ActionNone(Entity*, ApplyBlock&, EntityManager&, uint32_t) { return 1; }

// The position is read afresh at each call, so an entity moved by something else in between heads
// for the goal from its new place.
int ActionMoveToward(Entity* target, ApplyBlock& block, EntityManager&, uint32_t)
{
    if (!target)
        return 1;
    const int32_t cx = target->GetX(), cy = target->GetY();
    const int32_t tx = block.targetX, ty = block.targetY;
    if (cx == tx && cy == ty)
        return 1;
    // A speed that is not above 0 and can never grow never gets there.
    if (block.a[0] <= 0 && block.a[2] <= 0 && block.a[3] >= -1000)
        return 1;
    // Whole pixels only: a speed of 250 moves 2 pixels and the remaining 50 is not carried over. A
    // negative speed moves away from the goal until the acceleration turns it round.
    const int32_t s = block.a[0] / 100;
    int32_t nx = cx, ny = cy;
    const int64_t distanceX = int64_t(tx) - cx, distanceY = int64_t(ty) - cy;
    if (tx == cx) {
        if (s >= std::llabs(distanceY))
            ny = ty;
        else
            ny = cy + (distanceY > 0 ? s : -s);
    } else if (ty == cy && s < std::llabs(distanceX)) {
        nx = cx + (distanceX > 0 ? s : -s);
    } else {
        // At least one pixel is left here, so d is never 0. From (0, 0) to (30, 40) d is 50, and s
        // = 10 moves by (6, 8).
        const double d = std::floor(std::sqrt(double(distanceX) * distanceX + double(distanceY) * distanceY));
        if (s < d) {
            nx = cx + RoundHalfAway(s * double(distanceX) / d);
            ny = cy + RoundHalfAway(s * double(distanceY) / d);
        } else {
            // The last step lands on the goal instead of passing it; the next call finds the
            // entity there and reports done.
            nx = tx;
            ny = ty;
        }
    }
    target->MoveTo(nx, ny);
    target->Redraw();
    // The speed changes after the move, so the first step uses a0 as it was given.
    const int32_t before = block.a[0];
    block.a[0] = NextSpeed(block);
    // Neither the place nor the speed changed: every later call would be this one.
    return nx == cx && ny == cy && block.a[0] == before ? 1 : 0;
}

int ActionShowHide(Entity* target, ApplyBlock& block, EntityManager&, uint32_t)
{
    if (!target)
        return 1;
    if (block.a[0])
        target->Show();
    else
        target->Hide();
    target->Redraw();
    return 1;
}

// From alpha 1.0 with a0 = -25 and a1 = 0 four calls go down to 0, and the fifth reports done.
int ActionFade(Entity* target, ApplyBlock& block, EntityManager&, uint32_t)
{
    if (!target)
        return 1;
    const double alpha = target->GetAlpha();
    const double goal = block.a[1] / 100.0;
    const int32_t step = block.a[0];
    // An alpha already beyond the goal in the step's direction jumps to the goal.
    if ((step < 0 && alpha <= goal) || (step > 0 && alpha >= goal)) {
        target->SetAlpha(goal);
        target->Redraw();
        return 1;
    }
    if (step == 0)
        return 1;
    double next = alpha + step / 100.0;
    if ((step < 0 && next <= goal) || (step > 0 && next >= goal))
        next = goal;
    target->SetAlpha(next);
    target->Redraw();
    return 0;
}

int ActionDelay(Entity*, ApplyBlock& block, EntityManager&, uint32_t now)
{
    // The wait counts from the first call, not from when the Apply was added; counter marks that
    // the time was taken.
    if (block.counter == 0) {
        block.a[0] = int32_t(now);
        block.counter = 1;
    }
    // A delay of 0 or less is over at once, not after the clock wraps.
    return int32_t(block.duration) <= 0 || now - uint32_t(block.a[0]) >= block.duration ? 1 : 0;
}

int ActionRotate(Entity* target, ApplyBlock& block, EntityManager&, uint32_t)
{
    if (!target)
        return 1;
    const double step = block.Double(0);
    const double acceleration = block.Double(2);
    const double goal = block.Double(4);
    const double angle = target->GetAngle();
    const double signOf = acceleration != 0.0 ? acceleration : step;
    const int direction = signOf > 0.0 ? 1 : (signOf < 0.0 ? -1 : 0);
    // Past the goal and still being driven away from it. With an acceleration against the step it
    // goes on, because the turn will reverse. Angles are compared as plain numbers, not modulo
    // 360.
    if ((angle > goal && step > 0.0 && direction == 1) || (angle < goal && step < 0.0 && direction == -1))
        return 1;
    // This step would reach or cross the goal, so the angle is set exactly: 80 with a step of 15
    // and a goal of 90 ends at 90, not 95.
    if ((angle <= goal && angle + step >= goal) || (angle >= goal && angle + step <= goal)) {
        target->SetAngle(goal);
        target->Redraw();
        return 1;
    }
    // Without a step or an acceleration the angle never changes.
    if (step == 0.0 && acceleration == 0.0)
        return 1;
    target->RotateBy(step);
    target->Redraw();
    block.SetDouble(0, step + acceleration);
    return 0;
}

int ActionResize(Entity* target, ApplyBlock& block, EntityManager&, uint32_t)
{
    if (!target)
        return 1;
    const int32_t width = target->GetWidth(), height = target->GetHeight();
    const int32_t goalW = block.a[0], goalH = block.a[1];
    if (width == goalW && height == goalH)
        return 1;
    // The sign of the step, not the place of the goal, decides which side counts as passed. From
    // 100 by -30 to 50 gives 70, then 50. A step of 0 counts as downward: a value below the goal
    // jumps to it, one above stays.
    const auto toward = [](int32_t value, int32_t step, int32_t goal) {
        const int64_t next = int64_t(value) + step;
        if ((step <= 0 && next < goal) || (step > 0 && next > goal))
            return goal;
        return int32_t(next);
    };
    const int32_t newW = toward(width, block.a[2], goalW);
    const int32_t newH = toward(height, block.a[3], goalH);
    target->SetSize(newW, newH);
    target->Redraw();
    // Steps that leave the size as it is never reach the target.
    return newW == width && newH == height ? 1 : 0;
}

int ActionFrameAnimation(Entity* target, ApplyBlock& block, EntityManager& world, uint32_t now)
{
    if (!target || !ImageEntity::Payload(*target))
        return 1;
    if (block.counter == 0)
        block.start = now;
    ++block.counter;
    // A reference into the block, so counting down lasts from call to call.
    int32_t& count = block.a[1];
    switch (block.a[0]) {
    case 1:
        if (count <= 0)
            return 1;
        --count;
        // The value returned becomes the wait before the next call.
        block.period = ImageEntity::NextFrame(world, *target);
        return count == 0 ? 1 : 0;
    case 2:
        block.duration = now - block.start;
        // A negative count sets no time limit.
        if (count >= 0 && now - block.start > uint32_t(count))
            return 1;
        break;
    case 3:
        ImageEntity::SetFrame(world, *target, int32_t(uint16_t(count)));
        return 1;
    case 0: {
        const int32_t frames = ImageEntity::GetFrameCount(world, *target);
        if (frames == 0)
            return 1;
        // The limit is unsigned: one below 0 is never reached.
        if (block.duration != 0 && now - block.start > block.duration) {
            ImageEntity::SetFrame(world, *target, frames - 1);
            return 1;
        }
        // Each call that finds the last frame showing uses up one round; the round that was number
        // 1 ends the Apply. A count of 0 drops to -1 here and then plays endlessly.
        if (ImageEntity::GetFrame(*target) == frames - 1 && count >= 0) {
            if (count-- == 1)
                return 1;
        }
        break;
    }
    default:
        return 1;
    }
    // The first call leaves frame and period alone; later ones pass the time elapsed since then,
    // not a frame number.
    if (now != block.start) {
        const int32_t duration = ImageEntity::SetFrameByTime(world, *target, now - block.start);
        block.period = duration ? duration : world.GetFrameInterval();
    }
    return 0;
}

int ActionFrameSet(Entity* target, ApplyBlock&, EntityManager&, uint32_t now)
{
    if (!target)
        return 1;
    switch (FrameSetEntity::Advance(*target, now)) {
    case kFrameCurrent:
        target->Redraw();
        return 0;
    case kFramePaused:
        return 0;
    // Hiding does not end the Apply: the player is asked again at the next call.
    case kFrameEndedHide:
        target->Hide();
        target->Redraw();
        return 0;
    default:
        return 1;
    }
}
