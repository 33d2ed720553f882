// The action routines of the timed actions. Each is called once per due
// period with the Apply's target (null without one) and its block, and
// returns nonzero when the Apply is done. An action that can make no more
// progress reports done instead of running for ever.
#pragma once
#include <cstdint>

#include "engine/runtime/apply.h"

// Done at the first due call.
int ActionNone(Entity* target, ApplyBlock& block, EntityManager& world, uint32_t now);
// One step toward (targetX, targetY): a0 speed in hundredths of a pixel, a1
// speed limit, a2 acceleration, a3 damping in thousandths.
int ActionMoveToward(Entity* target, ApplyBlock& block, EntityManager& world, uint32_t now);
// Shows (a0 nonzero) or hides, once.
int ActionShowHide(Entity* target, ApplyBlock& block, EntityManager& world, uint32_t now);
// Alpha toward a1 / 100 by a0 / 100 per call.
int ActionFade(Entity* target, ApplyBlock& block, EntityManager& world, uint32_t now);
// Done once duration ms have passed since the first call (kept in a0).
int ActionDelay(Entity* target, ApplyBlock& block, EntityManager& world, uint32_t now);
// Turns by the step (words 0-1) with an acceleration (2-3) to a target angle (4-5).
int ActionRotate(Entity* target, ApplyBlock& block, EntityManager& world, uint32_t now);
// Size toward (a0, a1) by (a2, a3) per call.
int ActionResize(Entity* target, ApplyBlock& block, EntityManager& world, uint32_t now);
// Frames of an image entity by a0: 0 play a1 times (-1 endlessly, duration
// a time limit when not 0), 1 step a1 frames, 2 play for a1 ms, 3 show frame a1.
int ActionFrameAnimation(Entity* target, ApplyBlock& block, EntityManager& world, uint32_t now);
// Advances a frame-set entity's player; done when it has stopped.
int ActionFrameSet(Entity* target, ApplyBlock& block, EntityManager& world, uint32_t now);
