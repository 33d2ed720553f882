/*
 * Chooses which frame of a stacked picture an image entity shows, and reports frame times. The
 * setters find the picture through the payload's id, work out a frame number inside the picture's
 * range, and let Show move the source rectangle to it. SetFrameByTime turns elapsed time into a
 * frame number and hands it to SetFrame, which also redraws.
 */
#include "engine/runtime/image_frames.h"

#include "engine/foundation/image_data.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/entity_manager.h"

namespace ImageEntity {

namespace {

const ImageData* PictureOf(EntityManager& world, Entity& entity)
{
    const ImagePayload* payload = Payload(entity);
    return payload && payload->imageId ? world.FindPicture(payload->imageId) : nullptr;
}

// A count of 0 is taken as 1, so the modulo operations below never divide by zero.
int32_t FrameCountOf(const ImageData& image) { return image.frameCount ? image.frameCount : 1; }

bool HasFrameTimes(const ImageData& image) { return (image.flags & kImageFrameTimes) && image.frameTimes; }

int32_t TimeOf(const ImageData& image, int32_t frame) { return HasFrameTimes(image) ? image.frameTimes[frame] : 0; }

// Points the payload at the frame.
void Show(ImagePayload& payload, const ImageData& image, int32_t frame)
{
    // The image height is that of one frame, so frame 2 of a picture with 40-pixel frames starts
    // at row 80.
    payload.frame = uint16_t(frame);
    payload.sourceX = 0;
    payload.sourceY = frame * int32_t(image.height);
}

}  // namespace

ImagePayload* Payload(Entity& entity)
{
    PictureDescriptor* picture = entity.GetPicture();
    if (entity.GetKind() != kEntityImage || !picture || !picture->payload)
        return nullptr;
    return static_cast<ImagePayload*>(picture->payload);
}

int32_t GetFrame(Entity& entity)
{
    const ImagePayload* payload = Payload(entity);
    return payload ? payload->frame : 0;
}

int32_t GetFrameCount(EntityManager& world, Entity& entity)
{
    const ImageData* image = PictureOf(world, entity);
    return image ? image->frameCount : 0;
}

int32_t SetFrame(EntityManager& world, Entity& entity, int32_t index)
{
    const ImageData* image = PictureOf(world, entity);
    if (!image)
        return 0;
    // The index is cut to 16 bits before the modulo: with 4 frames, 5 shows frame 1, and -1, read
    // as 65535, shows frame 3.
    const int32_t frame = int32_t(uint16_t(index)) % FrameCountOf(*image);
    // Payload cannot be null here, because PictureOf found the picture through it.
    Show(*Payload(entity), *image, frame);
    entity.Redraw();
    return TimeOf(*image, frame);
}

int32_t NextFrame(EntityManager& world, Entity& entity)
{
    const ImageData* image = PictureOf(world, entity);
    if (!image)
        return 0;
    ImagePayload& payload = *Payload(entity);
    const int32_t frame = (int32_t(payload.frame) + 1) % FrameCountOf(*image);
    Show(payload, *image, frame);
    // The frame advances even when the entity is out of view, so the animation keeps its place and
    // just the drawing is saved.
    if (entity.IsInView() && entity.IsVisible())
        entity.Redraw();
    return TimeOf(*image, frame);
}

int32_t FrameDuration(EntityManager& world, Entity& entity, int32_t index)
{
    const ImageData* image = PictureOf(world, entity);
    if (!image)
        return 0;
    if (!HasFrameTimes(*image))
        return 100;
    const int32_t count = FrameCountOf(*image);
    // The second modulo brings negative indexes into range: with 4 frames, -1 gives -1, then 3.
    return image->frameTimes[((index % count) + count) % count];
}

int32_t SetFrameByTime(EntityManager& world, Entity& entity, uint32_t elapsed)
{
    const ImageData* image = PictureOf(world, entity);
    if (elapsed == 0 || !image || image->frameCount <= 1 || !HasFrameTimes(*image))
        return 0;
    int64_t cycle = 0;
    for (int32_t i = 0; i < image->frameCount; ++i)
        cycle += image->frameTimes[i];
    // Guards the modulo below against times that add up to nothing.
    if (cycle <= 0)
        return 0;
    // With times 100, 50 and 200 the cycle is 350, so 480 ms is 130 ms into it; the running sums
    // 100 and 150 then pick frame 1.
    const int64_t into = int64_t(elapsed) % cycle;
    int64_t running = 0;
    for (int32_t j = 0; j < image->frameCount; ++j) {
        running += image->frameTimes[j];
        if (running > into) {
            if (j == Payload(entity)->frame)
                return 0;
            return SetFrame(world, entity, j);
        }
    }
    return 0;
}

}  // namespace ImageEntity
