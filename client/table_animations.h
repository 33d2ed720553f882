// The action routines of the scene's own timed actions: a card turning
// over, an accelerating slide, and the colour flash of the auto-play
// banner. Each returns nonzero when its action is done.
#pragma once
#include <cstdint>

#include "engine/runtime/apply.h"
#include "engine/runtime/image_ref.h"

// Action words of the flip: a0 the width at the start, a1 the step, a2..a7
// the new picture. The counter is 0 while narrowing, 1 while widening.
int StretchAnimStep(Entity* entity, ApplyBlock& block, EntityManager& world, uint32_t now);
// Action words of the slide, floats: a0 speed, a1 lowest, a2 highest, a3
// added per call, a4 factor per call, a5..a7 factors of the factor before,
// a8 the pixels earned and not moved yet. The target is the block's.
int MoveAnimStep(Entity* entity, ApplyBlock& block, EntityManager& world, uint32_t now);
// Action words of the flash: a0..a2 the low, middle and high byte of the
// colour the banner's letters have now.
int ColorFlashStep(Entity* entity, ApplyBlock& block, EntityManager& world, uint32_t now);

// The flip's words.
void SetStretchWords(ApplyBlock& block, int32_t width, int32_t step, const ImageRef& picture);
// A float kept in an action word, and back.
float WordFloat(const ApplyBlock& block, int i);
void SetWordFloat(ApplyBlock& block, int i, float value);
