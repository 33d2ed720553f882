// Hit tests of a layer: the highest z under the point wins, above the active
// drawable's threshold; with kDrawPixelHit the picture's pixel must be drawn.
#include <cstring>

#include "engine/foundation/blit_geometry.h"
#include "engine/foundation/image_data.h"
#include "engine/foundation/screen_layer.h"

namespace {

// The picture pixel under (column, row) of the drawn rectangle is set.
bool ImagePixelSet(const ImageData& image, const ImagePayload& payload, int32_t column, int32_t row)
{
    // The pixel the blitter draws there: the rectangle starts at the payload's
    // source offset in the frames stacked vertically.
    if (column < 0 || row < 0 || column >= payload.width || row >= payload.height)
        return false;
    const int64_t x = int64_t(payload.sourceX) + column;
    const int64_t y = int64_t(payload.sourceY) + row;
    // Four stacked frames of height 32 give 128 rows, so source row 64 plus row 5 is row 69, in
    // the third frame. A frame count of 0 or 1 means a single image.
    const int64_t rows = int64_t(image.height) * (image.frameCount >= 2 ? image.frameCount : 1);
    if (!image.pixels || x < 0 || y < 0 || x >= image.width || y >= rows)
        return false;
    const int size = PixelSize(image);
    // At width 10 and 4 bytes a pixel, column 3 of row 2 starts at byte 92 and needs a buffer of
    // at least 96.
    const int64_t offset = (x + y * image.width) * size;
    if (offset + size > int64_t(image.bufferSize))
        return false;
    const BYTE* p = image.pixels + offset;
    // What makes a pixel unset depends on its size: a zero last byte at 4 bytes, the colour key at
    // 1, and otherwise either the key or a zero second byte.
    if (size == 4)
        return p[3] != 0;
    if (size == 1)
        return p[0] != image.colourKey;
    return p[0] != image.colourKey && p[1] != 0;
}

}  // namespace

// Takes the point in layer coordinates and turns it back around the centre itself, so HitTest must
// pass its original point, not the one it has already turned.
bool ScreenLayer::PixelHit(int32_t px, int32_t py, const DrawableRecord& record, const PictureLookup& lookup) const
{
    const PictureDescriptor* picture = record.picture;
    if (!picture || !picture->payload)
        return false;
    const EntityGeometry& g = *record.live;
    if (g.angle != 0.0) {
        const POINT back = RotatePoint(px, py, g.x, g.y, g.angle, 0);
        px = back.x, py = back.y;
    }
    // With width 5 and centre 100 the box starts at 97, so px 97 is column 0.
    const int32_t column = px + (g.width + 1) / 2 - g.x;
    const int32_t row = py + (g.height + 1) / 2 - g.y;
    if (picture->kind == kPictureImage) {
        const auto& payload = *static_cast<const ImagePayload*>(picture->payload);
        // An empty lookup, an id of 0 and an unregistered picture all count as a miss.
        const ImageData* image = lookup && payload.imageId ? lookup(payload.imageId) : nullptr;
        return image && ImagePixelSet(*image, payload, column, row);
    }
    if (picture->kind == kPictureText) {
        const auto& canvas = *static_cast<const TextCanvasSurface*>(picture->payload);
        if (!canvas.pixels || column < 0 || row < 0 || column >= canvas.width || row >= canvas.height)
            return false;
        return (canvas.pixels[int64_t(row) * canvas.width + column] >> 24) != 0;
    }
    return false;
}

uint32_t ScreenLayer::HitTest(int32_t x, int32_t y, const PictureLookup& lookup) const
{
    const POINT p = ScreenToLayer(x, y);
    uint32_t best = 0;
    uint32_t threshold = m_activeThreshold;
    // The threshold rises with each hit, so one pass in handle order finds the highest z, and on
    // equal z the lower handle wins. A drawable at z 0 is never hit, because its z must exceed an
    // unsigned threshold.
    for (const auto& [handle, tag] : m_hitSet) {
        const DrawableRecord* record = FindRecord(handle);
        if (!record || !record->shown || !record->inView)
            continue;
        const EntityGeometry& g = *record->live;
        int32_t px = p.x, py = p.y;
        if (g.angle != 0.0) {
            const PointF back = RotatePointF(px, py, g.x, g.y, g.angle, 0);
            px = int32_t(back.x), py = int32_t(back.y);
        }
        const int32_t hw = (g.width + 1) / 2, hh = (g.height + 1) / 2;
        if (!(g.x - hw < px && px < g.x + hw && g.y - hh < py && py < g.y + hh))
            continue;
        if (!(uint32_t(g.z) > threshold))
            continue;
        if ((g.flags & kDrawPixelHit) && !PixelHit(p.x, p.y, *record, lookup))
            continue;
        best = record->tag;
        threshold = uint32_t(g.z);
    }
    return best;
}
