// One frame: merge the changed areas, lay the background, draw the layers'
// drawables that meet a changed rectangle, and copy the result out.
#include <algorithm>
#include <cmath>

#include "engine/foundation/blend_ops.h"
#include "engine/foundation/blit_picture.h"
#include "engine/foundation/game_screen.h"

// The background is laid over the whole canvas, but without full redraw just the drawables that
// meet a changed rectangle are drawn on it. Outside those rectangles the canvas may therefore lack
// drawables, which is why only the rectangles are copied to the target.
int GameScreen::Render(uint32_t time, CDC* target)
{
    m_frameTime = time;
    if (!HasPendingAreas())
        return -1;
    CBitmap* targetBitmap = target ? target->GetCurrentBitmap() : nullptr;
    BITMAP info{};
    if (!targetBitmap || !targetBitmap->GetBitmap(&info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return -1;  // nowhere to draw: the changed areas wait for a target
    MergeDirtyAreas();
    EnsureSize(target, info.bmWidth, info.bmHeight);
    const int32_t width = m_camera.viewWidth, height = m_camera.viewHeight;
    // In mode 1 the target's present picture serves as the background, so it is fetched before the
    // layers are drawn over it.
    if (m_backgroundMode == 1) {
        m_canvas.pixelSize = m_bytesPerPixel;
        m_memoryDc.BitBlt(0, 0, width, height, target, 0, 0, SRCCOPY);
        if (m_readBack == 2)
            ReadBackTarget();
    } else {
        PrepareBackground();
    }
    for (int n = 1; n <= 4; ++n)
        DrawLayer(n);
    if (m_fullRedraw) {
        // With full redraw every drawable is collected, so the complete canvas can go straight
        // into the target's bitmap without the memory DC.
        WriteOut(*targetBitmap);
    } else {
        WriteOut(m_bitmap);
        for (const RECT& r : m_rects)
            target->BitBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, &m_memoryDc, r.left, r.top, SRCCOPY);
    }
    changed = 1;
    return 0;
}

// Gathers the areas of all layers into one list, which stays until the next merge: DrawLayer picks
// drawables by it and Render copies by it.
void GameScreen::MergeDirtyAreas()
{
    m_rects.clear();
    if (m_fullRedraw) {
        m_rects.push_back(RECT{0, 0, m_camera.viewWidth, m_camera.viewHeight});
        // The single rectangle covers everything, so the layers' own areas are dropped; left in
        // place, they would still be waiting at the next merge.
        for (ScreenLayer& layer : m_layers)
            layer.DiscardDirty();
        return;
    }
    for (ScreenLayer& layer : m_layers)
        layer.MergeDirty(m_rects);
}

void GameScreen::DrawLayer(int n)
{
    ScreenLayer& layer = m_layers[n];
    if (m_fullRedraw)
        layer.CollectAll();
    else
        layer.CollectDirty(m_rects);
    for (const DrawableRecord& record : layer.DrawList())
        DrawDrawable(record);
    // The list belongs to this frame alone, so it is emptied once drawn.
    layer.ClearDrawList();
}

// The kind decides which type the payload is cast to, so the two must always be set to match. The
// geometry is the live one, not a copy, so what a blit stores in it outlasts the frame.
void GameScreen::DrawDrawable(const DrawableRecord& record, int depth)
{
    const PictureDescriptor* picture = record.picture;
    if (!picture || !picture->payload || !record.live)
        return;
    EntityGeometry& geometry = *record.live;
    switch (picture->kind) {
    case kPictureImage: {
        const auto& image = *static_cast<const ImagePayload*>(picture->payload);
        if (const ImageData* data = Find(image.imageId))
            BlitPicture(m_canvas, geometry, *data, image.sourceX, image.sourceY, image.width, image.height,
                        record.opacity, image.tint);
        break;
    }
    case kPictureFrameSet:
        DrawFrameSet(*static_cast<FrameSequencePlayer*>(picture->payload), geometry, record.opacity);
        break;
    case kPicturePointSet:
        DrawPointSet(geometry, *static_cast<const PointSetPayload*>(picture->payload), record.opacity);
        break;
    case kPictureBorrowed: {
        // Drawn once more with the other drawable's picture; a borrowed
        // picture is never followed further.
        const auto& borrowed = *static_cast<const BorrowedPayload*>(picture->payload);
        // The depth and the test of the source's kind below both stop a chain, so two drawables
        // that borrow from each other cannot recurse without end.
        if (depth > 0 || !LayerIndex(borrowed.layer))
            break;
        const DrawableRecord* source = m_layers[borrowed.layer].FindRecord(borrowed.drawable);
        if (!source || !source->picture || source->picture->kind == kPictureBorrowed)
            break;
        // Only the picture is exchanged; position, size and opacity remain those of the borrowing
        // drawable.
        DrawableRecord copy = record;
        copy.picture = source->picture;
        DrawDrawable(copy, depth + 1);
        break;
    }
    case kPictureText:
        DrawTextCanvas(geometry, *static_cast<const TextCanvasSurface*>(picture->payload), record.opacity);
        break;
    case kPictureParticles: DrawParticles(*static_cast<const ParticlePayload*>(picture->payload)); break;
    default: break;
    }
}

void GameScreen::DrawFrameSet(FrameSequencePlayer& player, EntityGeometry& geometry, double opacity)
{
    // The player is advanced before its picture and source rectangle are read, so the frame drawn
    // is the one for the time given to Render. Players without the flag are drawn as they stand.
    if ((player.playFlags & kPlayAdvancedByScreen) && m_frameAdvance)
        m_frameAdvance(player, m_frameTime);
    if (const ImageData* data = Find(player.picture))
        BlitPicture(m_canvas, geometry, *data, player.sourceX, player.sourceY, player.width, player.height, opacity,
                    kDefaultColourKey);
}

void GameScreen::DrawTextCanvas(EntityGeometry& geometry, const TextCanvasSurface& text, double opacity)
{
    // The picture record holds its sizes as WORD, so a width of 65536 would turn into 0; larger
    // sizes are refused.
    if (!text.pixels || text.width <= 0 || text.height <= 0 || text.width > 0xFFFF || text.height > 0xFFFF)
        return;
    ImageData scratch;
    scratch.width = WORD(text.width);
    scratch.height = WORD(text.height);
    scratch.pixels = reinterpret_cast<BYTE*>(text.pixels);
    // A text surface without a stated size is taken as 4 bytes a pixel: 200 x 50 gives 40000.
    scratch.bufferSize = text.bufferSize ? text.bufferSize : DWORD(int64_t(text.width) * text.height * 4);
    scratch.flags = kImageAlpha;
    BlitPicture(m_canvas, geometry, scratch, 0, 0, text.width, text.height, opacity, text.tint);
}

void GameScreen::DrawPointSet(const EntityGeometry& geometry, const PointSetPayload& points, double opacity)
{
    // The area is the canvas in scene coordinates: with the camera at 500 and a half width of 400
    // it starts at 100. The clip rectangle is cut against it in the same coordinates, and the
    // scroll offsets go along to PlotPoints.
    const int32_t scrollX = m_camera.centreX - m_camera.halfWidth;
    const int32_t scrollY = m_camera.centreY - m_camera.halfHeight;
    CRect area(scrollX, scrollY, scrollX + m_canvas.width, scrollY + m_canvas.height);
    if (geometry.flags & kDrawClipRect) {
        CRect cut;
        // A clip that misses the view leaves nothing to plot.
        if (!cut.IntersectRect(area, geometry.clip))
            return;
        area = cut;
    }
    const BlitDest dest{static_cast<uint32_t*>(m_canvas.pixels), m_canvas.width, m_canvas.height,
                        RECT{0, 0, m_canvas.width, m_canvas.height}};
    PlotPoints(dest, scrollX, scrollY, area, points.points, opacity);
}

void GameScreen::DrawParticles(const ParticlePayload& payload)
{
    if (!payload.particles || !payload.pixels || payload.width <= 0 || payload.height <= 0)
        return;
    const BlitDest dest{static_cast<uint32_t*>(m_canvas.pixels), m_canvas.width, m_canvas.height,
                        RECT{0, 0, m_canvas.width, m_canvas.height}};
    const BlitSource src{reinterpret_cast<const uint8_t*>(payload.pixels), payload.width, payload.height, 0, 0,
                         payload.width, payload.height};
    const bool alpha = payload.imageFlags & kImageAlpha;
    for (const ParticleRecord* p = payload.particles; p; p = p->next) {
        // The point is the picture's centre and the blits take its top left corner: x 100 with
        // origin 0 and width 5 gives 97. The layer comes from the payload, and decides how the
        // camera applies.
        const POINT at = LayerToScreen(payload.layer, p->x + p->originX - (payload.width + 1) / 2,
                                       p->y + p->originY - (payload.height + 1) / 2);
        // Fractions are cut towards zero, so 0.9 and -0.9 both take the unturned path, as do
        // infinite and NaN angles.
        const double angle = std::isfinite(p->angle) ? std::trunc(p->angle) : 0.0;
        if (angle == 0.0) {
            if (alpha)
                BlitAlpha32(dest, at.x, at.y, src, p->opacity, kDefaultColourKey);
            else
                BlitPlain32(dest, at.x, at.y, src, p->opacity, kDefaultColourKey);
        } else if (alpha) {
            BlitRotatedAlpha32(dest, at.x, at.y, src, angle, p->opacity, kDefaultColourKey);
        } else {
            BlitRotated32(dest, at.x, at.y, src, angle, p->opacity, kDefaultColourKey);
        }
    }
}
