// The smoothly turned operations: 16.16 fixed-point turning and bilinear
// sampling inside the source rectangle, drawn like BlendPixel32. They use
// neither the colour key nor the tint.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/foundation/blend_common.h"
#include "engine/foundation/blend_pixel.h"
#include "engine/foundation/blit_geometry.h"

using namespace blend_detail;

namespace {

// Draws a turned picture by walking the canvas pixels of the turning square and mapping each back
// into the source rectangle, so the result has no holes. The public operations differ in the fetch
// functor they hand to Smooth, which turns one source pixel into a 32-bit colour with alpha in the
// top byte. Sampling and blending then work the same way for all three formats. The index fetchers
// borrow a colour table that has to live until Smooth returns.
struct Fetch32 {
    static constexpr int kBytes = 4;
    uint32_t operator()(const uint8_t* p) const
    {
        uint32_t s;
        std::memcpy(&s, p, 4);
        return s;
    }
};

struct FetchIndexAlpha {
    static constexpr int kBytes = 2;
    const uint32_t* lut;
    // The pair's own alpha replaces that of the table colour: 0xFF102030 with alpha 0x80 gives
    // 0x80102030.
    uint32_t operator()(const uint8_t* p) const { return (lut[p[0]] & 0xFFFFFFu) | (uint32_t(p[1]) << 24); }
};

struct FetchIndex {
    static constexpr int kBytes = 1;
    const uint32_t* lut;
    uint32_t operator()(const uint8_t* p) const { return lut[p[0]]; }
};

// Weighted sum of four pixels, two channels per multiply (the weights add up
// to 256, so no channel carries into the next).
inline uint32_t Bilinear(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx, uint32_t fy)
{
    // Deriving the other weights from the rounded w11 keeps their sum at exactly 256: fx = 128 and
    // fy = 64 give 32, 96, 32 and 96.
    const uint32_t w11 = (fx * fy) >> 8;
    const uint32_t w10 = fx - w11;
    const uint32_t w01 = fy - w11;
    const uint32_t w00 = 256 - fx - fy + w11;
    const uint32_t rb =
        ((p00 & 0xFF00FFu) * w00 + (p10 & 0xFF00FFu) * w10 + (p01 & 0xFF00FFu) * w01 + (p11 & 0xFF00FFu) * w11) >> 8;
    // These channels were shifted down by 8 before the multiply, so the products already sit in
    // their final bytes and need a mask but no shift.
    const uint32_t ga = ((p00 >> 8) & 0xFF00FFu) * w00 + ((p10 >> 8) & 0xFF00FFu) * w10 +
                        ((p01 >> 8) & 0xFF00FFu) * w01 + ((p11 >> 8) & 0xFF00FFu) * w11;
    return (rb & 0xFF00FFu) | (ga & 0xFF00FF00u);
}

template <class Fetch>
void Smooth(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, double angle, double opacity,
            Fetch fetch)
{
    const OpacityBranch branch = BranchFor(opacity);
    if (!branch.draws || !SourceFits(src))
        return;
    const RECT clip = UsableClip(dest);
    const double t = DegreesToRadians(angle);
    const int64_t mc = int64_t(std::cos(t) * 65536.0);
    const int64_t ms = int64_t(std::sin(t) * 65536.0);
    // Half of size + 1 in 16.16, the source position of the square's centre. A width of 10 gives
    // 5.5, so at angle 0 the columns from radius - 5 to radius + 4 land on source columns 0 to 9.
    const int64_t cx = (int64_t(src.width) + 1) * 32768;
    const int64_t cy = (int64_t(src.height) + 1) * 32768;
    const int32_t radius = BoxRadius(src.width, src.height);
    const int32_t side = 2 * radius;
    // The clip is turned into offsets within the square; when they do not overlap, the end is not
    // above the start and the loops do not run.
    const int32_t i0 = std::max<int32_t>(0, clip.top - y), i1 = std::min<int32_t>(side, clip.bottom - y);
    const int32_t j0 = std::max<int32_t>(0, clip.left - x), j1 = std::min<int32_t>(side, clip.right - x);
    const int64_t w = src.width, h = src.height;
    auto at = [&](int64_t column, int64_t row) {
        return fetch(SourceAt(src, int32_t(src.x + column), int32_t(src.y + row), Fetch::kBytes));
    };
    for (int32_t i = i0; i < i1; ++i) {
        uint32_t* row = dest.pixels + int64_t(y + i) * dest.width;
        for (int32_t j = j0; j < j1; ++j) {
            const int64_t X = (j - radius) * mc + (radius - i) * ms + cx;
            const int64_t Y = cy + (j - radius) * ms - (radius - i) * mc;
            // Tested before the shift, so sx and sy are never negative below.
            if (X < 0 || Y < 0)
                continue;
            const int64_t sx = X >> 16, sy = Y >> 16;
            if (sx >= w || sy >= h)
                continue;
            uint32_t p;
            // The first and last column and row of the rectangle are taken as
            // they are: their neighbours may belong to another picture.
            if (X < 65536 || Y < 65536 || sx == w - 1 || sy == h - 1)
                p = at(sx, sy);
            else
                p = Bilinear(at(sx, sy), at(sx + 1, sy), at(sx, sy + 1), at(sx + 1, sy + 1), uint32_t(X >> 8) & 255,
                             uint32_t(Y >> 8) & 255);
            uint32_t& d = row[x + j];
            d = BlendPixel32(d, p, branch.o8);
        }
    }
}

}  // namespace

void BlitSmoothIndexAlpha(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src,
                          const IndexPalette& palette, double angle, double opacity)
{
    // The table is a local that outlives the call, as the functor keeps just a pointer to its
    // colours.
    const PaletteTable table(palette);
    Smooth(dest, x, y, src, angle, opacity, FetchIndexAlpha{table.colours});
}

void BlitSmoothIndex(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, const IndexPalette& palette,
                     double angle, double opacity)
{
    const PaletteTable table(palette);
    Smooth(dest, x, y, src, angle, opacity, FetchIndex{table.colours});
}

void BlitSmooth32(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, double angle, double opacity)
{
    Smooth(dest, x, y, src, angle, opacity, Fetch32{});
}
