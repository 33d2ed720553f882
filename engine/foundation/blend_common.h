// What the blend operations share outside the pixel loops: the opacity
// branches, the tint, the palette table and the checks that keep every
// operation inside its destination and its source.
#pragma once
#include <algorithm>
#include <cstdint>

#include "engine/foundation/blend_ops.h"

namespace blend_detail {

// How an operation draws at an opacity: not at all, faded by the opacity
// byte, or at full weight.
struct OpacityBranch {
    bool draws;
    bool full;
    uint32_t o8;  // 255 when full
};
OpacityBranch BranchFor(double opacity);

inline bool HasTint(COLORREF tint) { return tint != kDefaultColourKey; }
// The tint as a canvas colour (B from bits 16-23, G 8-15, R 0-7) and its threshold.
inline uint32_t TintColour(COLORREF tint) { return CanvasPixelFromColour(tint) & 0xFFFFFFu; }
inline int32_t TintThreshold(COLORREF tint) { return int32_t(tint >> 24); }

// The palette as 256 opaque canvas colours (black beyond its count).
struct PaletteTable {
    uint32_t colours[256];
    explicit PaletteTable(const IndexPalette& palette);
};

// The clip cut to the destination; empty when the destination has no pixels.
RECT UsableClip(const BlitDest& dest);

// The source rectangle is not empty and lies inside its picture.
bool SourceFits(const BlitSource& src);

inline const uint8_t* SourceAt(const BlitSource& src, int32_t column, int32_t row, int bytesPerPixel)
{
    return src.pixels + (int64_t(row) * src.stride + column) * bytesPerPixel;
}

// The part of a straight rectangle at (x, y) that the clip lets through.
struct Span {
    int32_t destX, destY;  // first destination pixel
    int32_t srcX, srcY;    // first source pixel
    int32_t columns, rows;
};
bool StraightSpan(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, Span& out);

// The nearest-neighbour turning of a source rectangle inside a square of side
// 2R: square pixel (j, i) reads source (w + 1) / 2 + u, (h + 1) / 2 - v with
// u, v from 10-bit fixed-point cosine and sine.
struct Turning {
    int32_t kc, ks;  // cos and sin * 1024, truncated
    int32_t radius;  // R
    int32_t halfW, halfH;
};
Turning NearestTurning(const BlitSource& src, double angle);

// Calls pixel(destPixel, sourcePixelAddress) for every square pixel whose
// source lies inside the rectangle and whose destination lies in the clip.
template <class PixelFn>
void ForEachTurnedPixel(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, int bytesPerPixel,
                        double angle, PixelFn pixel)
{
    if (!SourceFits(src))
        return;
    const RECT clip = UsableClip(dest);
    const Turning t = NearestTurning(src, angle);
    const int32_t side = 2 * t.radius;
    const int32_t i0 = std::max<int32_t>(0, clip.top - y), i1 = std::min<int32_t>(side, clip.bottom - y);
    const int32_t j0 = std::max<int32_t>(0, clip.left - x), j1 = std::min<int32_t>(side, clip.right - x);
    if (i0 >= i1 || j0 >= j1)
        return;
    for (int32_t i = i0; i < i1; ++i) {
        uint32_t* row = dest.pixels + int64_t(y + i) * dest.width;
        const int32_t ri = t.radius - i;
        // u and v numerators grow by kc and -ks along the row.
        int32_t un = (j0 - t.radius) * t.kc + ri * t.ks;
        int32_t vn = ri * t.kc - (j0 - t.radius) * t.ks;
        for (int32_t j = j0; j < j1; ++j, un += t.kc, vn -= t.ks) {
            const int32_t sx = t.halfW + (un >> 10);
            const int32_t sy = t.halfH - (vn >> 10);
            if (sx < 0 || sx >= src.width || sy < 0 || sy >= src.height)
                continue;
            pixel(row[x + j], SourceAt(src, src.x + sx, src.y + sy, bytesPerPixel));
        }
    }
}

}  // namespace blend_detail
