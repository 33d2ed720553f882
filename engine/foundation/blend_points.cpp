// The point plotter of point-set drawables.
#include "engine/foundation/blend_common.h"
#include "engine/foundation/blend_pixel.h"

// Walks a linked list of coloured points, tests each against the area in scene coordinates and,
// once scrolled, against the canvas, then mixes it in list order, so later points cover earlier
// ones.
void PlotPoints(const BlitDest& dest, int32_t scrollX, int32_t scrollY, const RECT& area, const PointRecord* points,
                double opacity)
{
    const uint32_t e = OpacityByte(opacity);
    if (e == 0 || !dest.pixels)
        return;
    for (const PointRecord* p = points; p; p = p->next) {
        if (p->x < area.left || p->x >= area.right || p->y < area.top || p->y >= area.bottom)
            continue;
        // Widened before subtracting, so extreme coordinates cannot wrap round onto the canvas.
        const int64_t cx = int64_t(p->x) - scrollX, cy = int64_t(p->y) - scrollY;
        if (cx < 0 || cy < 0 || cx >= dest.width || cy >= dest.height)
            continue;
        uint32_t& d = dest.pixels[cy * dest.width + cx];
        const uint32_t colour = p->b | (uint32_t(p->g) << 8) | (uint32_t(p->r) << 16);
        uint32_t out;
        // Mixing at weight 255 would lose a step (200 becomes 199), so an opaque point at full
        // opacity is stored unmixed.
        if (e == 255)
            out = p->a == 255 ? colour : MixColour(colour, d, p->a);
        else
            out = MixColour(colour, d, (e * p->a) >> 8);
        d = out | 0xFF000000u;
    }
}
