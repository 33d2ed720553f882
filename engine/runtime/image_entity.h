// The picture operations of image entities (kind 1): a rectangle of an image
// resource with a tint. The payload keeps the image id; the screen and the
// frame operations look the picture up by that id whenever they use it.
#pragma once
#include <cstdint>

#include "platform/base/win_types.h"

class Entity;
class EntityManager;

namespace ImageEntity {
// Builds the payload on first use and fills it: frame 0, the rectangle, the
// tint and the picture as looked up now (none for id 0). Does not redraw.
// 0 for an entity of another kind.
int SetImage(EntityManager& world, Entity& entity, uint32_t imageId, int32_t sourceX, int32_t sourceY,
             int32_t width, int32_t height, COLORREF tint);
// The kind's picture operation; the sixth argument is not used.
int SetPicture(EntityManager& world, Entity& entity, uint32_t imageId, int32_t sourceX, int32_t sourceY,
               int32_t width, int32_t height, uint32_t unused, COLORREF tint);
void SetTint(Entity& entity, COLORREF tint);
// The default colour key (no tint) without a payload.
COLORREF GetTint(Entity& entity);
// The sum of the frame times of a picture of several frames with times; 0 otherwise.
int32_t TotalDuration(EntityManager& world, Entity& entity);
// The durations of frames from .. to - 1 (100 ms for a frame without a
// time); 0 for a picture of one frame or none, or when to is not below the
// frame count.
int32_t SumDurations(EntityManager& world, Entity& entity, int32_t from, int32_t to);
}  // namespace ImageEntity
