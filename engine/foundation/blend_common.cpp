/*
 * Turns a blend request into bounded data for the pixel loops. Opacity becomes a byte and a
 * decision whether to draw, the clip is cut to the destination, and the source rectangle gets
 * either a clipped span or fixed-point turning factors. StraightSpan relies on SourceFits and
 * UsableClip, so its span lies inside both pictures. No state is kept between calls.
 */
#include "engine/foundation/blend_common.h"

#include <cmath>

#include "engine/foundation/blend_pixel.h"
#include "engine/foundation/blit_geometry.h"

namespace blend_detail {

namespace {
// Larger rectangles are refused: the fixed-point turning stays in 32 bits.
constexpr int32_t kMaxSide = 65535;
}  // namespace

OpacityBranch BranchFor(double opacity)
{
    if (opacity >= 1.0)
        return OpacityBranch{true, true, 255};
    // A small opacity can truncate to 0 and draw nothing: 0.003 * 255 = 0.765 gives 0.
    const uint32_t o8 = OpacityByte(opacity);
    return OpacityBranch{o8 != 0, false, o8};
}

PaletteTable::PaletteTable(const IndexPalette& palette)
{
    // Without colours the count is 0 and the whole table turns black.
    const int32_t count = palette.rgb ? std::clamp<int32_t>(palette.count, 0, 256) : 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* e = palette.rgb + 3 * i;
        colours[i] = 0xFF000000u | (uint32_t(e[0]) << 16) | (uint32_t(e[1]) << 8) | e[2];
    }
    for (int32_t i = count; i < 256; ++i)
        colours[i] = 0xFF000000u;
}

RECT UsableClip(const BlitDest& dest)
{
    if (!dest.pixels || dest.width <= 0 || dest.height <= 0)
        return RECT{0, 0, 0, 0};
    return RECT{std::max<LONG>(dest.clip.left, 0), std::max<LONG>(dest.clip.top, 0),
                std::min<LONG>(dest.clip.right, dest.width), std::min<LONG>(dest.clip.bottom, dest.height)};
}

bool SourceFits(const BlitSource& src)
{
    return src.pixels && src.width > 0 && src.height > 0 && src.width <= kMaxSide && src.height <= kMaxSide &&
           src.x >= 0 && src.y >= 0 && int64_t(src.x) + src.width <= src.stride &&
           int64_t(src.y) + src.height <= src.rows;
}

bool StraightSpan(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, Span& out)
{
    if (!SourceFits(src))
        return false;
    const RECT clip = UsableClip(dest);
    const int64_t left = std::max<int64_t>(x, clip.left), top = std::max<int64_t>(y, clip.top);
    // Added in 64 bits, so a far-off x cannot wrap round.
    const int64_t right = std::min<int64_t>(int64_t(x) + src.width, clip.right);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + src.height, clip.bottom);
    if (right <= left || bottom <= top)
        return false;
    out.destX = int32_t(left);
    out.destY = int32_t(top);
    // What the clip cuts off on the left is skipped in the source too: x = -10 with clip left 0
    // starts at src.x + 10.
    out.srcX = int32_t(src.x + (left - x));
    out.srcY = int32_t(src.y + (top - y));
    out.columns = int32_t(right - left);
    out.rows = int32_t(bottom - top);
    return true;
}

Turning NearestTurning(const BlitSource& src, double angle)
{
    const double t = DegreesToRadians(angle);
    Turning out;
    out.kc = int32_t(std::cos(t) * 1024.0);
    out.ks = int32_t(std::sin(t) * 1024.0);
    out.radius = BoxRadius(src.width, src.height);
    out.halfW = (src.width + 1) / 2;
    out.halfH = (src.height + 1) / 2;
    return out;
}

}  // namespace blend_detail

uint32_t OpacityByte(double opacity)
{
    // Written as a negation so that NaN also gives 0.
    if (!(opacity > 0.0))
        return 0;
    if (opacity >= 1.0)
        return 255;
    return uint32_t(opacity * 255.0) & 0xFFu;
}

uint32_t BlendPixel32(uint32_t d, uint32_t s, uint32_t o8)
{
    // The shift divides by 256, so even 255 * 255 gives 254.
    const uint32_t b = (o8 * (s >> 24)) >> 8;
    const uint32_t da = d >> 24;
    if (da == 0)
        return (s & 0xFFFFFFu) | (b << 24);
    // One of b and 255 - b is at least 128, so the result never falls below that: da = 100 and b =
    // 100 give 155.
    const uint32_t mixed = MaxU(da, MaxU(b, 255 - b));
    return MixColour(s, d, b) | (mixed << 24);
}
