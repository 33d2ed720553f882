// A small reference of the blend operations written straight from their
// formulas, pixel by pixel and channel by channel, for the tests to compare
// the real operations with.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ref {

// Run takes one Call, finds the source texel behind each destination pixel through one of three
// mappings (upright, turned, smooth) and writes the result into the Canvas. Upright and turned
// pixels go through Read and Rule; smooth ones average up to four texels and go through Blend.
// Colours travel between these steps as Px, whose int channels leave room for products before the
// shift back to a byte. Pack does not mask, so channels must be within 0 to 255 by then. Read
// checks no bounds: the source rectangle must lie inside the Picture.
struct Px {
    int b = 0, g = 0, r = 0, a = 0;
};
inline Px Unpack(uint32_t v) { return Px{int(v & 255), int(v >> 8 & 255), int(v >> 16 & 255), int(v >> 24)}; }
inline uint32_t Pack(Px p) { return uint32_t(p.b) | uint32_t(p.g) << 8 | uint32_t(p.r) << 16 | uint32_t(p.a) << 24; }

// mix(X, Y, w) = (X * w + Y * (255 - w)) >> 8 on B, G, R; alpha left to the caller.
inline Px Mix(Px x, Px y, int w)
{
    // The weights add up to 255 but the shift divides by 256, so even full weight loses a step:
    // 255 * 255 >> 8 is 254. Rule and Blend therefore copy the colour where it must stay exact.
    return Px{(x.b * w + y.b * (255 - w)) >> 8, (x.g * w + y.g * (255 - w)) >> 8, (x.r * w + y.r * (255 - w)) >> 8,
              0};
}
inline Px WithA(Px p, int a) { return Px{p.b, p.g, p.r, a}; }

enum class Kind { Index, IndexAlpha, Rgba };
enum class Op {
    IndexAlpha, IndexAlphaOnDrawn, RotatedIndexAlpha, SmoothIndexAlpha, InvertIndexAlpha,
    Index, RotatedIndex, SmoothIndex,
    Plain32, Rotated32, Alpha32, Alpha32OnDrawn, RotatedAlpha32, Smooth32, Copy32, Invert32
};

inline Kind KindOf(Op op)
{
    switch (op) {
    case Op::IndexAlpha: case Op::IndexAlphaOnDrawn: case Op::RotatedIndexAlpha: case Op::SmoothIndexAlpha:
    case Op::InvertIndexAlpha: return Kind::IndexAlpha;
    case Op::Index: case Op::RotatedIndex: case Op::SmoothIndex: return Kind::Index;
    default: return Kind::Rgba;
    }
}
inline bool IsSmooth(Op op) { return op == Op::SmoothIndexAlpha || op == Op::SmoothIndex || op == Op::Smooth32; }
inline bool IsTurned(Op op)
{
    return IsSmooth(op) || op == Op::RotatedIndexAlpha || op == Op::InvertIndexAlpha || op == Op::RotatedIndex ||
           op == Op::Rotated32 || op == Op::RotatedAlpha32 || op == Op::Invert32;
}

struct Picture {
    Kind kind;
    // The stride counts pixels, not bytes; Read multiplies by Bytes().
    int stride, rows;
    std::vector<uint8_t> bytes;  // 1, 2 or 4 per pixel
    int Bytes() const { return kind == Kind::Index ? 1 : kind == Kind::IndexAlpha ? 2 : 4; }
};

struct Call {
    Op op;
    int x, y;                   // box or square top-left
    int sx, sy, sw, sh;         // source rectangle
    int key;                    // index key
    std::vector<uint8_t> palette;  // R, G, B entries
    double angle, opacity;
    uint32_t tint;              // COLORREF; 0xff00ff none
    int clipL, clipT, clipR, clipB;
};

struct Canvas {
    int w, h;
    std::vector<uint32_t> px;
};

// A source texel: colour, alpha, index.
struct Texel {
    Px c;
    int a;
    int index;
};

inline Texel Read(const Picture& p, const Call& c, int column, int row)
{
    const uint8_t* at = p.bytes.data() + (size_t(row) * p.stride + column) * p.Bytes();
    auto pal = [&](int i) {
        // An index beyond the palette reads as opaque black. With 18 palette bytes, index 5 ends
        // at byte 17 and is valid, while index 6 would need byte 20.
        if (size_t(3 * i + 2) >= c.palette.size())
            return Px{0, 0, 0, 255};
        return Px{c.palette[3 * i + 2], c.palette[3 * i + 1], c.palette[3 * i], 255};
    };
    if (p.kind == Kind::Rgba) {
        Px s{at[0], at[1], at[2], at[3]};
        // Index -1 matches no key of 0 or more, so the key test that both inversions share in Rule
        // lets 32-bit texels through.
        return Texel{s, s.a, -1};
    }
    if (p.kind == Kind::IndexAlpha)
        return Texel{pal(at[0]), at[1], at[0]};
    return Texel{pal(at[0]), 255, at[0]};
}

inline int O8(double opacity) { return opacity >= 1.0 ? 255 : opacity <= 0.0 ? 0 : int(opacity * 255); }

// Nothing is drawn at an opacity byte of 0; 1.0 and more is the full branch.
// The inversions have no weight: they invert at any opacity above 0.
inline bool Draws(Op op, double opacity)
{
    if (op == Op::InvertIndexAlpha || op == Op::Invert32)
        return opacity > 0.0;
    // A small positive opacity can still draw nothing: 0.003 * 255 truncates to 0.
    return O8(opacity) != 0;
}

// A COLORREF holds red in its low byte, the reverse of a canvas pixel: 0x00336699 gives r 0x99, g
// 0x66, b 0x33.
inline Px TintPx(uint32_t t) { return Px{int(t >> 16 & 255), int(t >> 8 & 255), int(t & 255), 255}; }

// One pixel by the table of rules.
inline uint32_t Rule(const Call& c, uint32_t dv, const Texel& s)
{
    Px d = Unpack(dv);
    const bool full = c.opacity >= 1.0;
    const int o8 = O8(c.opacity);
    const bool tinted = c.tint != 0xff00ff;
    const Px t = TintPx(c.tint);
    // The tint's top byte is an alpha threshold: 0x80336699 asks for 128.
    const int theta = int(c.tint >> 24);
    // Full opacity has its own branch because 255 * 255 >> 8 would turn alpha 255 into 254.
    const int w = full ? s.a : (s.a * o8) >> 8;
    switch (c.op) {
    case Op::IndexAlpha:
    case Op::IndexAlphaOnDrawn:
    case Op::Alpha32:
    case Op::Alpha32OnDrawn:
    case Op::RotatedIndexAlpha:
    case Op::RotatedAlpha32: {
        const bool index = KindOf(c.op) == Kind::IndexAlpha;
        const bool onDrawn = c.op == Op::IndexAlphaOnDrawn || c.op == Op::Alpha32OnDrawn;
        const bool rotated = c.op == Op::RotatedIndexAlpha || c.op == Op::RotatedAlpha32;
        if (index && s.index == c.key)
            return dv;
        if (onDrawn && d.a != 255)
            return dv;
        bool pass;
        if (!tinted || rotated)
            pass = s.a != 0;
        else
            pass = index ? s.a >= theta : s.a > theta;
        // With threshold 0, a tinted index texel of alpha 0 passes (>=) and paints the tint, while
        // a 32-bit one (>) is skipped. Rotated operations ignore the threshold.
        if (!pass)
            return dv;
        // The tint takes the canvas colour's place in the mix, so what was drawn there does not
        // show through.
        if (tinted)
            return Pack(WithA(Mix(s.c, t, w), onDrawn ? d.a : 255));
        if (onDrawn)
            return Pack(WithA(Mix(s.c, d, w), d.a));
        if (d.a == 0)
            return Pack(WithA(s.c, w));
        return Pack(WithA(Mix(s.c, d, w), std::max(w, d.a)));
    }
    case Op::Index:
    case Op::RotatedIndex:
    case Op::Plain32:
    case Op::Rotated32: {
        if (KindOf(c.op) == Kind::Index ? s.index == c.key : s.a == 0)
            return dv;
        // At full opacity the texel is copied and the tint has no effect; a 32-bit texel keeps its
        // own alpha.
        if (full)
            return Pack(WithA(s.c, KindOf(c.op) == Kind::Index ? 255 : s.a));
        // The weight is the opacity alone. Source alpha only decided whether to draw, and the
        // result is opaque.
        return Pack(WithA(Mix(s.c, tinted ? t : d, o8), 255));
    }
    case Op::Copy32: return Pack(s.c);
    case Op::InvertIndexAlpha:
    case Op::Invert32:
        if (s.index == c.key || s.a == 0)
            return dv;
        return Pack(Px{255 - d.b, 255 - d.g, 255 - d.r, 255});
    default: break;
    }
    return dv;
}

// BlendPixel32 with the destination alpha kept at least.
inline uint32_t Blend(uint32_t dv, Px s, int o8)
{
    Px d = Unpack(dv);
    const int b = (o8 * s.a) >> 8;
    // Over an empty pixel the colour stays exact and only the alpha is scaled: 100 at o8 255 gives
    // 99.
    if (d.a == 0)
        return Pack(WithA(s, b));
    // Including 255 - b keeps the alpha at 128 or more: b = 99 over alpha 20 gives 156.
    return Pack(WithA(Mix(s, d, b), std::max({b, 255 - b, d.a})));
}

inline bool InClip(const Call& c, const Canvas& cv, int X, int Y)
{
    // The clip may reach past the canvas, so the canvas bounds are tested as well; right and
    // bottom edges are exclusive.
    return X >= c.clipL && X < c.clipR && Y >= c.clipT && Y < c.clipB && X >= 0 && Y >= 0 && X < cv.w && Y < cv.h;
}

inline void Run(const Picture& p, const Call& c, Canvas& cv)
{
    if (!Draws(c.op, c.opacity))
        return;
    const int w = c.sw, h = c.sh;
    if (!IsTurned(c.op)) {
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j) {
                const int X = c.x + j, Y = c.y + i;
                if (!InClip(c, cv, X, Y))
                    continue;
                uint32_t& d = cv.px[size_t(Y) * cv.w + X];
                d = Rule(c, d, Read(p, c, c.sx + j, c.sy + i));
            }
        return;
    }
    // R is half the side of the square scanned from (x, y), taken from half sizes rounded up: 7 x
    // 5 gives sqrt(16 + 9) + 0.5, so 5.
    const int R = int(std::sqrt(double(((w + 1) / 2) * ((w + 1) / 2) + ((h + 1) / 2) * ((h + 1) / 2))) + 0.5);
    // The short value of pi matters to the truncation below: at 90 degrees the sine stays just
    // under 1, so ks is 1023, not 1024.
    const double t = c.angle * 3.14159 / 180;
    if (!IsSmooth(c.op)) {
        const int kc = int(std::cos(t) * 1024), ks = int(std::sin(t) * 1024);
        for (int i = 0; i < 2 * R; ++i)
            for (int j = 0; j < 2 * R; ++j) {
                const int u = ((j - R) * kc + (R - i) * ks) >> 10;
                const int v = ((R - i) * kc - (j - R) * ks) >> 10;
                // v counts upwards from the centre while rows count downwards, hence the minus.
                const int sx = (w + 1) / 2 + u, sy = (h + 1) / 2 - v;
                if (sx < 0 || sx >= w || sy < 0 || sy >= h || !InClip(c, cv, c.x + j, c.y + i))
                    continue;
                uint32_t& d = cv.px[size_t(c.y + i) * cv.w + c.x + j];
                d = Rule(c, d, Read(p, c, c.sx + sx, c.sy + sy));
            }
        return;
    }
    const long mc = long(std::cos(t) * 65536), ms = long(std::sin(t) * 65536);
    // These are centres in 65536ths, and they keep the half: width 4 gives 2.5, where the
    // unsmoothed mapping uses 2.
    const long cx = (w + 1) * 32768L, cy = (h + 1) * 32768L;
    auto texel = [&](int column, int row) {
        Texel s = Read(p, c, c.sx + column, c.sy + row);
        return WithA(s.c, s.a);
    };
    for (int i = 0; i < 2 * R; ++i)
        for (int j = 0; j < 2 * R; ++j) {
            const long X = (j - R) * mc + (R - i) * ms + cx;
            const long Y = cy + (j - R) * ms - (R - i) * mc;
            if (X < 0 || (X >> 16) >= w || Y < 0 || (Y >> 16) >= h || !InClip(c, cv, c.x + j, c.y + i))
                continue;
            const int sx = int(X >> 16), sy = int(Y >> 16);
            Px s;
            // Neighbours only inside the source rectangle.
            if (X < 65536 || Y < 65536 || sx == w - 1 || sy == h - 1) {
                // Border texels are taken unaveraged; at the last column or row a neighbour would
                // come from outside the source rectangle.
                s = texel(sx, sy);
            } else {
                const int fx = int(X >> 8) & 255, fy = int(Y >> 8) & 255;
                // The four weights always add up to 256, so equal texels average to themselves.
                // With fx = fy = 128 each is 64.
                const int w11 = (fx * fy) >> 8, w10 = fx - w11, w01 = fy - w11, w00 = 256 - fx - fy + w11;
                const Px a = texel(sx, sy), b = texel(sx + 1, sy), cc = texel(sx, sy + 1), dd = texel(sx + 1, sy + 1);
                auto ch = [&](int Px::*m) { return (w00 * a.*m + w10 * b.*m + w01 * cc.*m + w11 * dd.*m) >> 8; };
                s = Px{ch(&Px::b), ch(&Px::g), ch(&Px::r), ch(&Px::a)};
            }
            uint32_t& d = cv.px[size_t(c.y + i) * cv.w + c.x + j];
            d = Blend(d, s, O8(c.opacity));
        }
}

}  // namespace ref
