/*
 * Checks a draw request, cuts its source rectangle to the picture, resizes it if needed and hands
 * it to one blend operation. BlitPicture prepares the pixels, position and clip; DrawPaletted or
 * Draw32 then chooses the operation from the picture's flags, the draw flags and the angle.
 * Straight operations are given the box corner, turned ones and inversions the square corner.
 * GetDestBox has to run before the square corner is taken, because it may fill in the radius.
 */
#include "engine/foundation/blit_picture.h"

#include <cmath>
#include <memory>

#include "engine/foundation/blend_ops.h"
#include "engine/foundation/blit_geometry.h"
#include "engine/foundation/blit_scale.h"
#include "engine/foundation/engine_log.h"

namespace {

// The pixels actually sampled: the picture itself or a resized copy that the
// call owns.
struct WorkCopy {
    // Points into the picture or into one of the buffers below, so it must not be used after this
    // record is gone. At most one buffer is filled.
    BlitSource source;
    std::unique_ptr<uint8_t[]> ownedIndexed;
    std::unique_ptr<uint32_t[]> owned32;
};

struct Placement {
    int32_t boxX, boxY;        // top-left of the destination box
    int32_t squareX, squareY;  // top-left of the turning square
};

// Pictures with alpha turn at any angle but 0. At half a degree they go through the turned
// operations, while pictures without alpha are still drawn straight.
bool Turned(double angle) { return angle != 0.0; }
// The rows for pictures without alpha turn only by whole degrees.
bool TurnedWhole(double angle) { return std::fabs(angle) >= 1.0; }

void DrawPaletted(const BlitDest& dest, const EntityGeometry& ds, const ImageData& picture, const WorkCopy& work,
                  const Placement& at, double opacity, COLORREF tint)
{
    const DWORD flags = picture.flags;
    const int key = int(picture.colourKey);
    const IndexPalette palette{picture.palette, picture.colourCount};
    const BlitSource& src = work.source;
    // False when the picture's edge cut the rectangle and no resize followed: asking for 64
    // columns at column 40 of an 80-wide picture leaves 40, against a draw width of 64. Paletted
    // pictures with alpha are then not drawn at all.
    const bool drawnIsWork = ds.width == src.width && ds.height == src.height;
    // Inverting needs a picture flagged transparent; for others the draw flag is ignored and the
    // normal rules below apply.
    if ((ds.flags & kDrawInvert) && (flags & kImageTransparent)) {
        BlitInvertIndexAlpha(dest, at.squareX, at.squareY, src, key, ds.angle, opacity, PixelSize(picture));
    } else if (flags & kImageAlpha) {
        if (!drawnIsWork)
            return;
        if (!Turned(ds.angle)) {
            if (ds.flags & kDrawOnlyOnDrawn)
                BlitIndexAlphaOnDrawn(dest, at.boxX, at.boxY, src, key, palette, opacity, tint);
            else
                BlitIndexAlpha(dest, at.boxX, at.boxY, src, key, palette, opacity, tint);
        } else if (ds.flags & kDrawSmooth) {
            // The smooth operations take neither the colour key nor the tint, so both are without
            // effect here.
            BlitSmoothIndexAlpha(dest, at.squareX, at.squareY, src, palette, ds.angle, opacity);
        } else {
            BlitRotatedIndexAlpha(dest, at.squareX, at.squareY, src, key, palette, ds.angle, opacity, tint);
        }
    } else if (!TurnedWhole(ds.angle)) {
        BlitIndex(dest, at.boxX, at.boxY, src, key, palette, opacity, tint);
    } else if (ds.flags & kDrawSmooth) {
        BlitSmoothIndex(dest, at.squareX, at.squareY, src, palette, ds.angle, opacity);
    } else {
        BlitRotatedIndex(dest, at.squareX, at.squareY, src, key, palette, ds.angle, opacity, tint);
    }
}

void Draw32(const BlitDest& dest, const EntityGeometry& ds, const ImageData& picture, const WorkCopy& work,
            const Placement& at, double opacity, COLORREF tint)
{
    const DWORD flags = picture.flags;
    const BlitSource& src = work.source;
    const bool drawnIsWork = ds.width == src.width && ds.height == src.height;
    if ((ds.flags & kDrawInvert) && (flags & kImageTransparent)) {
        BlitInvert32(dest, at.squareX, at.squareY, src, ds.angle, opacity);
    } else if (flags & kImageAlpha) {
        // Unlike the paletted case, a turned picture is drawn even if its rectangle was cut; only
        // the straight operations need the full draw size.
        if (Turned(ds.angle)) {
            if (ds.flags & kDrawSmooth)
                BlitSmooth32(dest, at.squareX, at.squareY, src, ds.angle, opacity);
            else
                BlitRotatedAlpha32(dest, at.squareX, at.squareY, src, ds.angle, opacity, tint);
        } else if (drawnIsWork) {
            if (ds.flags & kDrawOnlyOnDrawn)
                BlitAlpha32OnDrawn(dest, at.boxX, at.boxY, src, opacity, tint);
            else
                BlitAlpha32(dest, at.boxX, at.boxY, src, opacity, tint);
        }
    } else if (!TurnedWhole(ds.angle)) {
        // The plain copy takes no opacity and no tint, so a tint does nothing for a fully opaque
        // picture that is not flagged transparent.
        if ((flags & kImageTransparent) || opacity < 1.0)
            BlitPlain32(dest, at.boxX, at.boxY, src, opacity, tint);
        else
            BlitCopy32(dest, at.boxX, at.boxY, src);
    } else if (ds.flags & kDrawSmooth) {
        BlitSmooth32(dest, at.squareX, at.squareY, src, ds.angle, opacity);
    } else {
        BlitRotated32(dest, at.squareX, at.squareY, src, ds.angle, opacity, tint);
    }
}

}  // namespace

void BlitPicture(const CanvasBuffer& canvas, EntityGeometry& ds, const ImageData& picture, int32_t sx, int32_t sy,
                 int32_t sw, int32_t sh, double opacity, COLORREF tint)
{
    if (!canvas.pixels || canvas.pixelSize != 4 || canvas.width <= 0 || canvas.height <= 0 || !picture.pixels)
        return;
    // An infinite or NaN angle would otherwise count as turned and reach the trigonometry.
    if (!std::isfinite(ds.angle) || ds.width <= 0 || ds.height <= 0)
        return;
    const int pixelSize = PixelSize(picture);
    const int32_t pictureWidth = picture.width;
    // Frames are stacked, so a picture 32 high with 4 frames has 128 rows and its third frame
    // starts at row 64. Frame counts below 2 mean a single frame.
    const int32_t pictureHeight = int32_t(picture.height) * (picture.frameCount >= 2 ? picture.frameCount : 1);
    // A record whose buffer is smaller than its size says is not read at all.
    if (int64_t(pictureWidth) * pictureHeight * pixelSize > int64_t(picture.bufferSize))
        return;
    // Kept from before the cut, because the resize test below compares the draw size with what was
    // asked for. A rectangle cut from 64 to 40 columns and drawn at 64 stays at its own scale;
    // drawn at 128, its 40 columns are stretched over the full width.
    const int32_t requestedWidth = sw, requestedHeight = sh;
    // Summed in 64 bits so that large values cannot wrap. A start beyond the picture makes the
    // size negative, which the check after the cuts rejects.
    if (int64_t(sy) + sh > pictureHeight)
        sh = pictureHeight - sy;
    if (int64_t(sx) + sw > pictureWidth)
        sw = pictureWidth - sx;
    if (sx < 0 || sy < 0 || sw <= 0 || sh <= 0)
        return;
    const bool paletted = IsPaletted(picture);
    if (paletted && !picture.palette) {
        WriteGameLog("256color pic without rgbquad!");
        return;
    }

    const RECT box = GetDestBox(ds);
    const Placement at{box.left, box.top, ds.screenX - ds.radius, ds.screenY - ds.radius};

    WorkCopy work;
    work.source = BlitSource{picture.pixels, pictureWidth, pictureHeight, sx, sy, sw, sh};
    if (ds.width != requestedWidth || ds.height != requestedHeight) {
        const uint8_t* scaled;
        if (paletted) {
            work.ownedIndexed = ScaleRectIndexed(picture.pixels, pictureWidth, pictureHeight, sx, sy, sw, sh,
                                                 ds.width, ds.height, picture.flags);
            scaled = work.ownedIndexed.get();
        } else {
            work.owned32 = ScaleRect32(reinterpret_cast<const uint32_t*>(picture.pixels), pictureWidth,
                                       pictureHeight, sx, sy, sw, sh, ds.width, ds.height);
            scaled = reinterpret_cast<const uint8_t*>(work.owned32.get());
        }
        // No copy was made because the target is too large or memory ran out, so the draw is
        // dropped.
        if (!scaled)
            return;
        // The copy holds just the rectangle, so its origin is 0, 0 and its row length is the draw
        // width.
        work.source = BlitSource{scaled, ds.width, ds.height, 0, 0, ds.width, ds.height};
    }

    BlitDest dest{static_cast<uint32_t*>(canvas.pixels), canvas.width, canvas.height,
                  RECT{0, 0, canvas.width, canvas.height}};
    if (ds.flags & kDrawClipRect)
        dest.clip = GetDrawClip(canvas.width, canvas.height, ds);
    if (paletted)
        DrawPaletted(dest, ds, picture, work, at, opacity, tint);
    else
        Draw32(dest, ds, picture, work, at, opacity, tint);
}
