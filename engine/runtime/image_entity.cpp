/*
 * Gives an entity a rectangle of a picture resource to show, and adds up the frame times of its
 * animation. SetImage creates the payload; the tint functions and the duration sums reach that
 * payload through Payload and fall back to a default when there is none. The sums look the picture
 * up by its id again on each call and do not use the pointer stored by SetImage.
 */
#include "engine/runtime/image_entity.h"

#include "engine/foundation/image_data.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/entity_kinds.h"
#include "engine/runtime/entity_manager.h"
#include "engine/runtime/image_frames.h"

namespace ImageEntity {

int SetImage(EntityManager& world, Entity& entity, uint32_t imageId, int32_t sourceX, int32_t sourceY,
             int32_t width, int32_t height, COLORREF tint)
{
    if (entity.GetKind() != kEntityImage)
        return 0;
    PictureDescriptor& picture = entity.MakePicture();
    // The block is allocated on the first call and overwritten in place by later ones, so a
    // repeated call does not allocate again.
    if (!picture.payload) {
        picture.payload = NewPlainPayload<ImagePayload>();
        picture.payloadSize = sizeof(ImagePayload);
    }
    auto& payload = *static_cast<ImagePayload*>(picture.payload);
    payload = ImagePayload{imageId, sourceX, sourceY, width, height, tint, 0, world.FindPicture(imageId)};
    picture.kind = kPictureImage;
    picture.resource = imageId;
    picture.width = width;
    picture.height = height;
    picture.mode = tint;
    entity.SetPictureCreated(1);
    return 1;
}

int SetPicture(EntityManager& world, Entity& entity, uint32_t imageId, int32_t sourceX, int32_t sourceY,
               int32_t width, int32_t height, uint32_t /*unused*/, COLORREF tint)
{
    return SetImage(world, entity, imageId, sourceX, sourceY, width, height, tint);
}

void SetTint(Entity& entity, COLORREF tint)
{
    if (ImagePayload* payload = Payload(entity))
        payload->tint = tint;
}

COLORREF GetTint(Entity& entity)
{
    const ImagePayload* payload = Payload(entity);
    return payload ? payload->tint : kDefaultColourKey;
}

namespace {

const ImageData* PictureOf(EntityManager& world, Entity& entity)
{
    const ImagePayload* payload = Payload(entity);
    return payload ? world.FindPicture(payload->imageId) : nullptr;
}

}  // namespace

int32_t TotalDuration(EntityManager& world, Entity& entity)
{
    const ImageData* image = PictureOf(world, entity);
    // Without a table of frame times the total is 0, while SumDurations counts 100 ms for each
    // such frame.
    if (!image || image->frameCount <= 1 || !(image->flags & kImageFrameTimes) || !image->frameTimes)
        return 0;
    int64_t total = 0;
    for (int32_t i = 0; i < image->frameCount; ++i)
        total += image->frameTimes[i];
    return int32_t(total);
}

int32_t SumDurations(EntityManager& world, Entity& entity, int32_t from, int32_t to)
{
    const ImageData* image = PictureOf(world, entity);
    if (!image || image->frameCount <= 1 || to >= image->frameCount)
        return 0;
    int64_t sum = 0;
    // A negative start is raised to 0 and the end is exclusive: from 1 to 3 adds frames 1 and 2.
    // An empty or reversed range gives 0.
    for (int32_t i = from < 0 ? 0 : from; i < to; ++i)
        sum += FrameDuration(world, entity, i);
    return int32_t(sum);
}

}  // namespace ImageEntity
