// The frame operations of image entities, whose pictures stack their frames
// vertically. The picture is looked up by its id at every call (through the
// world), so a picture unloaded meanwhile is never read; every operation
// checks that the entity is an image entity with a payload first.
#pragma once
#include <cstdint>

#include "engine/foundation/drawable_picture.h"

class Entity;
class EntityManager;

namespace ImageEntity {
// The entity's payload, null unless it is an image entity with one.
ImagePayload* Payload(Entity& entity);
int32_t GetFrame(Entity& entity);
int32_t GetFrameCount(EntityManager& world, Entity& entity);
// Shows frame index (as 16 bits, modulo the frame count) and redraws;
// returns the frame's time, 0 when the picture has no frame times.
int32_t SetFrame(EntityManager& world, Entity& entity, int32_t index);
// The next frame; redrawn only when in view and visible.
int32_t NextFrame(EntityManager& world, Entity& entity);
// The frame's time, 100 when the picture has none, 0 without a picture.
int32_t FrameDuration(EntityManager& world, Entity& entity, int32_t index);
// Shows the frame for elapsed ms into the picture's cycle; 0 when that frame
// is showing already or the picture has no times to go by.
int32_t SetFrameByTime(EntityManager& world, Entity& entity, uint32_t elapsed);
}  // namespace ImageEntity
