// Per-pixel rules of the blend operations, shared by the straight row kernels
// and the turned loops. Written branch-free so that the compiler vectorises
// the loops that apply them.
//
// Everything here has internal linkage on purpose: the row kernels are built
// once per instruction set, and an inline function with external linkage
// compiled for a wider set could be the copy the linker keeps for all callers.
#pragma once
#include <cstdint>
#include <cstring>

namespace {  // NOLINT: see above

// mix(x, y, w) on B, G and R, two channels per multiply; alpha byte 0.
inline uint32_t MixColour(uint32_t x, uint32_t y, uint32_t w)
{
    const uint32_t iw = 255 - w;
    const uint32_t rb = (((x & 0xFF00FFu) * w + (y & 0xFF00FFu) * iw) >> 8) & 0xFF00FFu;
    const uint32_t g = (((x & 0xFF00u) * w + (y & 0xFF00u) * iw) >> 8) & 0xFF00u;
    return rb | g;
}

inline uint32_t MaxU(uint32_t a, uint32_t b) { return a > b ? a : b; }

// What a rule needs of one source pixel: its colour (B, G, R in the low three
// bytes, for 32-bit pixels the whole pixel), its alpha, and whether it passes
// the colour key.
struct Texel {
    uint32_t colour;
    uint32_t alpha;
    bool pass;
};

struct Source32 {
    static constexpr int kBytes = 4;
    Texel operator()(const uint8_t* p) const
    {
        uint32_t s;
        std::memcpy(&s, p, 4);
        return Texel{s, s >> 24, true};
    }
};

// (index, alpha) pairs through a palette of opaque canvas colours.
struct SourceIndexAlpha {
    static constexpr int kBytes = 2;
    const uint32_t* lut;
    uint32_t key;
    Texel operator()(const uint8_t* p) const
    {
        const uint32_t index = p[0];
        return Texel{lut[index], p[1], index != key};
    }
};

struct SourceIndex {
    static constexpr int kBytes = 1;
    const uint32_t* lut;
    uint32_t key;
    Texel operator()(const uint8_t* p) const
    {
        const uint32_t index = p[0];
        return Texel{lut[index], 255u, index != key};
    }
};

// Alpha blending over the canvas with weight (alpha * factor) >> 8, factor
// 256 for full opacity: an empty pixel takes the colour with the weight as
// alpha, a drawn one is mixed and keeps the larger alpha.
struct OverRule {
    uint32_t factor;
    uint32_t operator()(uint32_t d, const Texel& t) const
    {
        const uint32_t w = (t.alpha * factor) >> 8;
        const uint32_t da = d >> 24;
        const uint32_t copied = (t.colour & 0xFFFFFFu) | (w << 24);
        const uint32_t mixed = MixColour(t.colour, d, w) | (MaxU(w, da) << 24);
        const uint32_t out = da == 0 ? copied : mixed;
        return (t.pass && t.alpha != 0) ? out : d;
    }
};

// Composited over the tint colour instead of the canvas, opaque; pixels of
// alpha not above the threshold are left alone.
struct OverTintRule {
    uint32_t factor;
    uint32_t tint;  // canvas colour of the tint
    int32_t threshold;
    uint32_t operator()(uint32_t d, const Texel& t) const
    {
        const uint32_t w = (t.alpha * factor) >> 8;
        const uint32_t out = MixColour(t.colour, tint, w) | 0xFF000000u;
        return (t.pass && int32_t(t.alpha) > threshold) ? out : d;
    }
};

// Only onto opaque canvas pixels; their alpha stays.
struct OnDrawnRule {
    uint32_t factor;
    uint32_t operator()(uint32_t d, const Texel& t) const
    {
        const uint32_t w = (t.alpha * factor) >> 8;
        const uint32_t out = MixColour(t.colour, d, w) | (d & 0xFF000000u);
        return (t.pass && t.alpha != 0 && (d >> 24) == 255) ? out : d;
    }
};

struct OnDrawnTintRule {
    uint32_t factor;
    uint32_t tint;
    int32_t threshold;
    uint32_t operator()(uint32_t d, const Texel& t) const
    {
        const uint32_t w = (t.alpha * factor) >> 8;
        const uint32_t out = MixColour(t.colour, tint, w) | (d & 0xFF000000u);
        return (t.pass && int32_t(t.alpha) > threshold && (d >> 24) == 255) ? out : d;
    }
};

// The whole source pixel, alpha included (palette colours are opaque).
struct CopyRule {
    uint32_t operator()(uint32_t d, const Texel& t) const { return (t.pass && t.alpha != 0) ? t.colour : d; }
};

// A faded pixel without alpha of its own: mixed with the canvas (or the tint)
// by the opacity byte, opaque.
struct FadeRule {
    uint32_t o8;
    uint32_t operator()(uint32_t d, const Texel& t) const
    {
        const uint32_t out = MixColour(t.colour, d, o8) | 0xFF000000u;
        return (t.pass && t.alpha != 0) ? out : d;
    }
};

struct FadeTintRule {
    uint32_t o8;
    uint32_t tint;
    uint32_t operator()(uint32_t d, const Texel& t) const
    {
        const uint32_t out = MixColour(t.colour, tint, o8) | 0xFF000000u;
        return (t.pass && t.alpha != 0) ? out : d;
    }
};

}  // namespace
