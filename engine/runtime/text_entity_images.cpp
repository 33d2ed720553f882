// Pictures blitted into a text entity's canvas.
#include "engine/foundation/blit_picture.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/entity_manager.h"
#include "engine/runtime/image_ref.h"
#include "engine/runtime/text_entity.h"

namespace TextEntity {

bool BlitCentred(TextCanvas& canvas, const ImageData& picture, int32_t x, int32_t y, int32_t width,
                 int32_t height, int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                 double angle, double alpha, COLORREF tint)
{
    // BlitPicture takes the placement as an entity's geometry, so a temporary one is filled in for
    // this single call.
    EntityGeometry drawState{};
    // Inside a canvas the scene and the view are one.
    drawState.screenX = drawState.x = x;
    drawState.screenY = drawState.y = y;
    drawState.width = width;
    drawState.height = height;
    drawState.angle = angle;
    drawState.radius = EntityRadius(width, height);
    int64_t left, top, right, bottom;
    // A turned picture can reach outside its upright box, so the test uses the square that extends
    // one radius from the centre on each side.
    if (angle != 0.0) {
        left = int64_t(x) - drawState.radius, right = int64_t(x) + drawState.radius;
        top = int64_t(y) - drawState.radius, bottom = int64_t(y) + drawState.radius;
    } else {
        // Half the size is rounded up: x 10 and width 5 give left 7 and right 12. The 64-bit sums
        // keep extreme positions and sizes from wrapping before the test below.
        left = int64_t(x) - (int64_t(width) + 1) / 2, top = int64_t(y) - (int64_t(height) + 1) / 2;
        right = left + width, bottom = top + height;
    }
    const TextCanvasSurface& s = canvas.surface;
    // A box that only partly overlaps the canvas is passed on whole; nothing is clipped here.
    if (right < 0 || bottom < 0 || left >= s.width || top >= s.height)
        return false;
    const CanvasBuffer dest{s.pixels, s.width, s.height, 4, s.colourKey};
    BlitPicture(dest, drawState, picture, sourceX, sourceY, sourceWidth, sourceHeight, alpha, tint);
    return true;
}

void DrawImageCentred(EntityManager& world, Entity& entity, int32_t x, int32_t y, const ImageRef& ref,
                      int32_t width, int32_t height, double angle, double alpha, COLORREF tint)
{
    TextCanvas* canvas = Canvas(entity);
    // Without a canvas the picture stays null too, so the one test below covers both.
    const ImageData* picture = canvas ? world.FindPicture(ref.imageId) : nullptr;
    if (!picture)
        return;
    // Only an exact 0 is replaced; a negative size goes on unchanged.
    if (width == 0)
        width = canvas->surface.width;
    if (height == 0)
        height = canvas->surface.height;
    if (!BlitCentred(*canvas, *picture, x, y, width, height, ref.sourceX, ref.sourceY, ref.width, ref.height, angle,
                     alpha, tint))
        return;
    // The blit may have brought in pixels of the key's colour, so they are cleared before the
    // redraw is asked for.
    ClearKeyPixels(*canvas);
    entity.Redraw();
}

void DrawImage(EntityManager& world, Entity& entity, int32_t x, int32_t y, const ImageRef& ref, int32_t width,
               int32_t height, double angle, double alpha, COLORREF tint)
{
    const TextCanvas* canvas = Canvas(entity);
    if (!canvas)
        return;
    // A size of 0 is the canvas's, also for finding the centre.
    const int32_t w = width == 0 ? canvas->surface.width : width;
    const int32_t h = height == 0 ? canvas->surface.height : height;
    // The half is rounded up just as in BlitCentred, so the corner comes back exactly: x 10 and
    // width 5 give centre 13, and 13 - 3 is 10 again.
    DrawImageCentred(world, entity, x + (w + 1) / 2, y + (h + 1) / 2, ref, w, h, angle, alpha, tint);
}

}  // namespace TextEntity
