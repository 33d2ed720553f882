// The operations turned by nearest neighbour (and the inversions, which turn
// the same way): every square pixel is mapped back into the source rectangle
// and drawn by the same rules as the straight operations.
#include "engine/foundation/blend_common.h"
#include "engine/foundation/blend_pixel.h"

using namespace blend_detail;

namespace {

template <class Source, class Rule>
void Turned(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, double angle, Source source,
            Rule rule)
{
    ForEachTurnedPixel(dest, x, y, src, Source::kBytes, angle,
                       [&](uint32_t& d, const uint8_t* s) { d = rule(d, source(s)); });
}

// Turned pixels with alpha: any alpha above 0 draws, tinted or not.
template <class Source>
void TurnedAlpha(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, double angle, double opacity,
                 COLORREF tint, Source source)
{
    const OpacityBranch branch = BranchFor(opacity);
    if (!branch.draws)
        return;
    const uint32_t factor = branch.full ? 256 : branch.o8;
    if (HasTint(tint))
        Turned(dest, x, y, src, angle, source, OverTintRule{factor, TintColour(tint), 0});
    else
        Turned(dest, x, y, src, angle, source, OverRule{factor});
}

template <class Source>
void TurnedFade(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, double angle, double opacity,
                COLORREF tint, Source source)
{
    const OpacityBranch branch = BranchFor(opacity);
    if (!branch.draws)
        return;
    if (branch.full)
        Turned(dest, x, y, src, angle, source, CopyRule{});
    else if (HasTint(tint))
        Turned(dest, x, y, src, angle, source, FadeTintRule{branch.o8, TintColour(tint)});
    else
        Turned(dest, x, y, src, angle, source, FadeRule{branch.o8});
}

struct InvertRule {
    uint32_t operator()(uint32_t d, const Texel& t) const
    {
        return (t.pass && t.alpha != 0) ? ((~d & 0xFFFFFFu) | 0xFF000000u) : d;
    }
};

// The inversions read only the alpha and the key; the palette is not needed.
const uint32_t kNoPalette[256] = {};

// An inversion has no weight to fade: it inverts fully at any opacity above
// 0, also at one too small to make an opacity byte.
bool InvertsAt(double opacity) { return opacity > 0.0; }

}  // namespace

void BlitRotatedIndexAlpha(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, int key,
                           const IndexPalette& palette, double angle, double opacity, COLORREF tint)
{
    const PaletteTable table(palette);
    TurnedAlpha(dest, x, y, src, angle, opacity, tint, SourceIndexAlpha{table.colours, uint32_t(key)});
}

void BlitRotatedAlpha32(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, double angle,
                        double opacity, COLORREF tint)
{
    TurnedAlpha(dest, x, y, src, angle, opacity, tint, Source32{});
}

void BlitRotatedIndex(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, int key,
                      const IndexPalette& palette, double angle, double opacity, COLORREF tint)
{
    const PaletteTable table(palette);
    TurnedFade(dest, x, y, src, angle, opacity, tint, SourceIndex{table.colours, uint32_t(key)});
}

void BlitRotated32(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, double angle, double opacity,
                   COLORREF tint)
{
    TurnedFade(dest, x, y, src, angle, opacity, tint, Source32{});
}

void BlitInvertIndexAlpha(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, int key,
                          double angle, double opacity, int bytesPerPixel)
{
    if (!InvertsAt(opacity))
        return;
    if (bytesPerPixel == 1)
        Turned(dest, x, y, src, angle, SourceIndex{kNoPalette, uint32_t(key)}, InvertRule{});
    else
        Turned(dest, x, y, src, angle, SourceIndexAlpha{kNoPalette, uint32_t(key)}, InvertRule{});
}

void BlitInvert32(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, double angle, double opacity)
{
    if (!InvertsAt(opacity))
        return;
    Turned(dest, x, y, src, angle, Source32{}, InvertRule{});
}
