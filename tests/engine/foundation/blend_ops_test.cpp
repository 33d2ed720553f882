// The blend operations against the reference written from their formulas,
// over a table of operations, opacities, tints, angles and clips, on a few
// hand-made pixels; then the edge values worth pinning down one by one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/foundation/blend_ops.h"
#include "engine/foundation/blend_rows.h"
#include "tests/engine/foundation/blend_reference.h"

namespace {

using ref::Kind;
using ref::Op;

constexpr int kCanvas = 26;

// An atlas of 11 x 8 pixels whose cell (2, 1)-(9, 6) is drawn; the pixels
// around the cell are bright green, so a read outside the cell shows.
ref::Picture MakePicture(Kind kind)
{
    ref::Picture p{kind, 11, 8, {}};
    p.bytes.resize(size_t(p.stride) * p.rows * p.Bytes());
    const uint8_t alphas[] = {0, 1, 60, 128, 200, 254, 255, 255, 255};
    for (int row = 0; row < p.rows; ++row)
        for (int col = 0; col < p.stride; ++col) {
            uint8_t* at = p.bytes.data() + (size_t(row) * p.stride + col) * p.Bytes();
            const bool inCell = col >= 2 && col < 9 && row >= 1 && row < 6;
            const int n = row * 7 + col * 3;
            if (kind == Kind::Rgba) {
                if (inCell) {
                    at[0] = uint8_t(n * 37), at[1] = uint8_t(n * 11 + 5), at[2] = uint8_t(255 - n * 13);
                    at[3] = alphas[n % 9];
                    if (n % 5 == 0)
                        at[0] = at[1] = at[2] = at[3] = 255;  // white, opaque
                } else {
                    at[0] = 0, at[1] = 255, at[2] = 0, at[3] = 255;
                }
            } else {
                at[0] = uint8_t(inCell ? n % 8 : 5);  // 3 is the key, 6 and 7 lie beyond the palette
                if (kind == Kind::IndexAlpha)
                    at[1] = inCell ? alphas[n % 9] : 255;
            }
        }
    return p;
}

// Transparent, half-drawn and opaque canvas pixels of various colours.
ref::Canvas MakeCanvas()
{
    ref::Canvas c{kCanvas, kCanvas, {}};
    c.px.resize(size_t(kCanvas) * kCanvas);
    for (int i = 0; i < kCanvas * kCanvas; ++i) {
        const uint32_t alpha = (i % 3 == 0) ? 0 : (i % 3 == 1) ? 255 : 100;
        c.px[size_t(i)] = (alpha << 24) | uint32_t(i * 2654435761u >> 8 & 0xFFFFFF);
    }
    return c;
}

const std::vector<uint8_t> kPalette = {200, 10, 20, 30, 220, 40, 50, 60, 230, 255, 255, 255, 0, 0, 0, 128, 64, 32};

void RunReal(const ref::Picture& p, const ref::Call& c, ref::Canvas& cv)
{
    const BlitDest dest{cv.px.data(), cv.w, cv.h, RECT{c.clipL, c.clipT, c.clipR, c.clipB}};
    const BlitSource src{p.bytes.data(), p.stride, p.rows, c.sx, c.sy, c.sw, c.sh};
    const IndexPalette pal{kPalette.data(), int32_t(kPalette.size() / 3)};
    switch (c.op) {
    case Op::IndexAlpha: BlitIndexAlpha(dest, c.x, c.y, src, c.key, pal, c.opacity, c.tint); break;
    case Op::IndexAlphaOnDrawn: BlitIndexAlphaOnDrawn(dest, c.x, c.y, src, c.key, pal, c.opacity, c.tint); break;
    case Op::RotatedIndexAlpha:
        BlitRotatedIndexAlpha(dest, c.x, c.y, src, c.key, pal, c.angle, c.opacity, c.tint);
        break;
    case Op::SmoothIndexAlpha: BlitSmoothIndexAlpha(dest, c.x, c.y, src, pal, c.angle, c.opacity); break;
    case Op::InvertIndexAlpha: BlitInvertIndexAlpha(dest, c.x, c.y, src, c.key, c.angle, c.opacity); break;
    case Op::Index: BlitIndex(dest, c.x, c.y, src, c.key, pal, c.opacity, c.tint); break;
    case Op::RotatedIndex: BlitRotatedIndex(dest, c.x, c.y, src, c.key, pal, c.angle, c.opacity, c.tint); break;
    case Op::SmoothIndex: BlitSmoothIndex(dest, c.x, c.y, src, pal, c.angle, c.opacity); break;
    case Op::Plain32: BlitPlain32(dest, c.x, c.y, src, c.opacity, c.tint); break;
    case Op::Rotated32: BlitRotated32(dest, c.x, c.y, src, c.angle, c.opacity, c.tint); break;
    case Op::Alpha32: BlitAlpha32(dest, c.x, c.y, src, c.opacity, c.tint); break;
    case Op::Alpha32OnDrawn: BlitAlpha32OnDrawn(dest, c.x, c.y, src, c.opacity, c.tint); break;
    case Op::RotatedAlpha32: BlitRotatedAlpha32(dest, c.x, c.y, src, c.angle, c.opacity, c.tint); break;
    case Op::Smooth32: BlitSmooth32(dest, c.x, c.y, src, c.angle, c.opacity); break;
    case Op::Copy32: BlitCopy32(dest, c.x, c.y, src); break;
    case Op::Invert32: BlitInvert32(dest, c.x, c.y, src, c.angle, c.opacity); break;
    }
}

std::string Describe(const ref::Call& c)
{
    char text[200];
    std::snprintf(text, sizeof text, "op %d at (%d,%d) angle %g opacity %g tint %08x clip (%d,%d,%d,%d)", int(c.op),
                  c.x, c.y, c.angle, c.opacity, c.tint, c.clipL, c.clipT, c.clipR, c.clipB);
    return text;
}

int FirstDifference(const ref::Canvas& a, const ref::Canvas& b)
{
    for (size_t i = 0; i < a.px.size(); ++i)
        if (a.px[i] != b.px[i])
            return int(i);
    return -1;
}

TEST(BlendOps, EveryOperationMatchesTheReference)
{
    const Op ops[] = {Op::IndexAlpha, Op::IndexAlphaOnDrawn, Op::RotatedIndexAlpha, Op::SmoothIndexAlpha,
                      Op::InvertIndexAlpha, Op::Index, Op::RotatedIndex, Op::SmoothIndex, Op::Plain32,
                      Op::Rotated32, Op::Alpha32, Op::Alpha32OnDrawn, Op::RotatedAlpha32, Op::Smooth32,
                      Op::Copy32, Op::Invert32};
    const double opacities[] = {1.0, 1.5, 0.5, 0.2, 0.003, 0.0, -0.5};
    const uint32_t tints[] = {0xff00ff, 0x00336699, 0x80336699};
    const double angles[] = {0.0, 90.0, 45.0, -30.0, 180.0};
    struct Clip {
        int l, t, r, b;
    };
    // The whole canvas, one cutting through the picture, one beyond the canvas.
    const Clip clips[] = {{0, 0, kCanvas, kCanvas}, {9, 8, 14, 13}, {-5, -5, 40, 40}};
    const struct {
        int x, y;
    } places[] = {{6, 7}, {-3, 20}};
    // The whole cell (odd sizes, a turning radius of exactly 5) and a part of
    // it of even sizes whose radius rounds up (sqrt(8) + 0.5 gives 3).
    const struct {
        int x, y, w, h;
    } rects[] = {{2, 1, 7, 5}, {3, 1, 4, 4}};
    for (Op op : ops)
        for (double opacity : opacities)
            for (uint32_t tint : tints)
                for (double angle : angles)
                    for (const Clip& clip : clips)
                        for (const auto& at : places)
                            for (const auto& rect : rects) {
                                if (op == Op::Copy32 && (opacity != 1.0 || tint != 0xff00ff))
                                    continue;
                                if (!ref::IsTurned(op) && angle != 0.0)
                                    continue;
                                const ref::Picture picture = MakePicture(ref::KindOf(op));
                                const ref::Call call{op, at.x, at.y, rect.x, rect.y, rect.w, rect.h,
                                                     ref::KindOf(op) == Kind::Rgba ? 256 : 3, kPalette, angle, opacity,
                                                     tint, clip.l, clip.t, clip.r, clip.b};
                                ref::Canvas expected = MakeCanvas(), actual = MakeCanvas();
                                ref::Run(picture, call, expected);
                                RunReal(picture, call, actual);
                                const int diff = FirstDifference(expected, actual);
                                ASSERT_EQ(diff, -1) << Describe(call) << ": pixel " << diff << " expected " << std::hex
                                                    << expected.px[size_t(std::max(diff, 0))] << " got "
                                                    << actual.px[size_t(std::max(diff, 0))];
                            }
}

// Every kernel set this processor runs gives the plain set's bytes: over
// random pixels, and over runs of transparent, opaque and mixed source pixels
// on runs of empty, opaque and half-drawn canvas pixels (what the wider sets'
// short cuts look for), for rows starting at several offsets to their blocks.
TEST(BlendOps, KernelSetsGiveIdenticalBytes)
{
    const RowKernelSet& plain = PlainRowKernels();
    uint32_t lut[256];
    for (int i = 0; i < 256; ++i)
        lut[i] = 0xFF000000u | uint32_t(i * 0x010203);
    constexpr int kPixels = 211;
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    // Runs of 1 to 24 pixels of one alpha, of another, or of random alphas.
    auto alphaRun = [&](int& left, uint32_t& value, uint32_t first, uint32_t second) {
        if (left-- <= 0) {
            const uint32_t kind = next() % 3;
            value = kind == 0 ? first : kind == 1 ? second : 256;
            left = int(next() % 24);
        }
        return value == 256 ? next() & 0xFF : value;
    };
    struct Rows {
        const char* name;
        std::vector<uint8_t> src;
        std::vector<uint32_t> canvas;
    };
    std::vector<Rows> rows;
    for (const bool runs : {false, true}) {
        Rows r{runs ? "runs" : "random", std::vector<uint8_t>(4 * kPixels), std::vector<uint32_t>(kPixels)};
        int sourceLeft = 0, canvasLeft = 0;
        uint32_t sourceValue = 0, canvasValue = 0;
        for (int i = 0; i < kPixels; ++i) {
            for (int b = 0; b < 3; ++b)
                r.src[size_t(4 * i + b)] = uint8_t(next());
            r.src[size_t(4 * i + 3)] = uint8_t(runs ? alphaRun(sourceLeft, sourceValue, 0, 255) : next());
            const uint32_t canvasAlpha = runs ? alphaRun(canvasLeft, canvasValue, 0, 255)
                                              : (next() % 3 == 0 ? 0u : next() % 2 ? 255u : 100u);
            r.canvas[size_t(i)] = (next() & 0xFFFFFF) | canvasAlpha << 24;
        }
        rows.push_back(std::move(r));
    }
    // Single rows at several offsets to the wider sets' blocks, and rows of a
    // rectangle inside a wider picture.
    const struct Block {
        int offset, columns, rows, stride;
    } blocks[] = {{0, 1, 1, 0},  {1, 7, 1, 0},  {5, 8, 1, 0},  {0, 9, 1, 0},
                  {1, 33, 1, 0}, {0, 206, 1, 0}, {5, 206, 1, 0}, {3, 33, 3, 70}};
    for (int s = 1; s < RowKernelSetCount(); ++s) {
        const RowKernelSet& set = RowKernelSetAt(s);
        for (int op = 0; op < int(RowOp::Count); ++op)
            for (uint32_t factor : {256u, 255u, 200u, 1u}) {
                RowParams p;
                p.factor = factor;
                p.o8 = factor > 255 ? 255 : factor;
                p.tint = 0x336699;
                p.threshold = 40;
                p.key = 7;
                p.lut = lut;
                for (const Rows& r : rows)
                    for (const Block& k : blocks) {
                        std::vector<uint32_t> a = r.canvas, b = a;
                        RowBlock block;
                        block.src = r.src.data() + 4 * k.offset;
                        block.srcStride = 4 * k.stride;
                        block.dstStride = k.stride;
                        block.columns = k.columns;
                        block.rows = k.rows;
                        block.dst = a.data() + k.offset;
                        plain.kernels[op](block, p);
                        block.dst = b.data() + k.offset;
                        set.kernels[op](block, p);
                        ASSERT_EQ(a, b) << set.name << " op " << op << " factor " << factor << " " << r.name
                                        << " offset " << k.offset << " columns " << k.columns << " rows " << k.rows;
                    }
            }
    }
}

// One 1 x 1 source onto one canvas pixel.
uint32_t One32(void (*blit)(const BlitDest&, int32_t, int32_t, const BlitSource&, double, COLORREF), uint32_t d,
               uint32_t s, double opacity, COLORREF tint = 0xff00ff)
{
    uint32_t canvas = d;
    const BlitDest dest{&canvas, 1, 1, RECT{0, 0, 1, 1}};
    const BlitSource src{reinterpret_cast<const uint8_t*>(&s), 1, 1, 0, 0, 1, 1};
    blit(dest, 0, 0, src, opacity, tint);
    return canvas;
}

TEST(BlendOps, EdgeValues)
{
    // Full weight on white over a drawn pixel gives 254; over an empty pixel the colour is copied exactly.
    EXPECT_EQ(One32(BlitAlpha32, 0xFF000000, 0xFFFFFFFF, 1.0), 0xFFFEFEFEu);
    EXPECT_EQ(One32(BlitAlpha32, 0x00000000, 0xFFFFFFFF, 1.0), 0xFFFFFFFFu);
    // Opacity 0.5 is the byte 127; alpha 200 then weighs 99.
    EXPECT_EQ(OpacityByte(0.5), 127u);
    EXPECT_EQ(One32(BlitAlpha32, 0x00000000, 0xC8102030, 0.5) >> 24, 99u);
    // A black tint (threshold 0) leaves 32-bit pixels of alpha 0 alone.
    EXPECT_EQ(One32(BlitAlpha32, 0xFF123456, 0x00FFFFFF, 1.0, 0x000000), 0xFF123456u);
    // The plain copy keeps the source alpha.
    EXPECT_EQ(One32(BlitPlain32, 0xFF000000, 0x80102030, 1.0), 0x80102030u);
    // Opacity 0 draws nothing, tinted or not; 1.0 and more is the full branch.
    EXPECT_EQ(One32(BlitAlpha32, 0xFF123456, 0xFFFFFFFF, 0.0, 0x336699), 0xFF123456u);
    EXPECT_EQ(One32(BlitAlpha32, 0xFF123456, 0xFFFFFFFF, -1.0), 0xFF123456u);
    EXPECT_EQ(One32(BlitPlain32, 0x00000000, 0x80102030, 7.0), 0x80102030u);
    EXPECT_EQ(OpacityByte(2.0), 255u);
    EXPECT_EQ(OpacityByte(0.0), 0u);
    EXPECT_EQ(OpacityByte(std::nan("")), 0u);
}

TEST(BlendOps, IndexAlphaWithBlackTintPaintsAlphaZeroPixels)
{
    const uint8_t pixel[2] = {1, 0};  // index 1, alpha 0
    const uint8_t palette[6] = {1, 2, 3, 200, 150, 100};
    uint32_t canvas = 0x00000000;
    const BlitDest dest{&canvas, 1, 1, RECT{0, 0, 1, 1}};
    BlitIndexAlpha(dest, 0, 0, BlitSource{pixel, 1, 1, 0, 0, 1, 1}, 256, IndexPalette{palette, 2}, 1.0, 0x000000);
    EXPECT_EQ(canvas, 0xFF000000u);
}

TEST(BlendOps, BlendPixelKeepsTheDrawnAlpha)
{
    // Weight 100 over an opaque pixel must not make it half transparent.
    EXPECT_EQ(BlendPixel32(0xFF000000, 0x64FFFFFF, 255) >> 24, 255u);
    // Over a pixel of alpha 20 the alpha is the larger of b and 255 - b.
    EXPECT_EQ(BlendPixel32(0x14000000, 0x64FFFFFF, 255) >> 24, 156u);
    EXPECT_EQ(BlendPixel32(0x00000000, 0x64FFFFFF, 255), 0x63FFFFFFu);
}

TEST(BlendOps, NinetyDegreesMapsAlongTheSine)
{
    // A 4 x 1 strip turned by 90 degrees stands upright: kc = 0, ks = 1023.
    const uint32_t strip[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
    std::vector<uint32_t> canvas(36, 0);
    const BlitDest dest{canvas.data(), 6, 6, RECT{0, 0, 6, 6}};
    BlitRotated32(dest, 0, 0, BlitSource{reinterpret_cast<const uint8_t*>(strip), 4, 1, 0, 0, 4, 1}, 90.0, 1.0,
                  0xff00ff);
    // R = 2: only column 0 meets source row 0, and it holds source column
    // 2 + ((2 - i) * 1023 >> 10): 3, 2, 2, 1 (sine 1023 never quite reaches column 0).
    std::vector<uint32_t> column;
    for (int i = 0; i < 6; ++i)
        column.push_back(canvas[size_t(i) * 6]);
    EXPECT_EQ(column, (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0, 0}));
    for (int i = 0; i < 6; ++i)
        for (int j = 1; j < 6; ++j)
            EXPECT_EQ(canvas[size_t(i) * 6 + j], 0u);
}

TEST(BlendOps, SmoothNeverReadsTheNeighbouringAtlasCell)
{
    // A cell of opaque white beside cells of opaque red: no red may show.
    std::vector<uint32_t> atlas(24 * 8, 0xFFFF0000);
    for (int row = 0; row < 8; ++row)
        for (int col = 8; col < 16; ++col)
            atlas[size_t(row) * 24 + col] = 0xFFFFFFFF;
    for (double angle : {10.0, 33.0, 45.0, -71.0, 135.0}) {
        std::vector<uint32_t> canvas(20 * 20, 0);
        const BlitDest dest{canvas.data(), 20, 20, RECT{0, 0, 20, 20}};
        BlitSmooth32(dest, 2, 2, BlitSource{reinterpret_cast<const uint8_t*>(atlas.data()), 24, 8, 8, 0, 8, 8},
                     angle, 1.0);
        for (uint32_t p : canvas) {
            if (p != 0) {
                ASSERT_EQ(p & 0xFFFFFF, 0xFFFFFFu) << "angle " << angle;
            }
        }
    }
}

TEST(BlendOps, SmoothOverDrawnPixelsLeavesAlphaOfAtLeastHalf)
{
    const uint32_t source[9] = {0x30FFFFFF, 0x30FFFFFF, 0x30FFFFFF, 0x30FFFFFF, 0x30FFFFFF,
                                0x30FFFFFF, 0x30FFFFFF, 0x30FFFFFF, 0x30FFFFFF};
    std::vector<uint32_t> canvas(64, 0x05000000);
    const BlitDest dest{canvas.data(), 8, 8, RECT{0, 0, 8, 8}};
    BlitSmooth32(dest, 1, 1, BlitSource{reinterpret_cast<const uint8_t*>(source), 3, 3, 0, 0, 3, 3}, 30.0, 1.0);
    for (uint32_t p : canvas)
        EXPECT_TRUE((p >> 24) == 5 || (p >> 24) >= 128) << std::hex << p;
}

// Rectangles outside their picture, clips beyond the canvas and empty sizes
// draw nothing and touch nothing outside the buffers (the sanitizer builds
// would see a stray read or write).
TEST(BlendOps, BadRectanglesDrawNothing)
{
    const uint32_t picture[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    const auto* bytes = reinterpret_cast<const uint8_t*>(picture);
    const BlitSource bad[] = {
        {bytes, 2, 2, 1, 0, 2, 2},   // past the right edge
        {bytes, 2, 2, 0, 1, 2, 2},   // past the bottom
        {bytes, 2, 2, -1, 0, 2, 2},  // before the left edge
        {bytes, 2, 2, 0, 0, 0, 2},   // empty
        {bytes, 2, 2, 0, 0, -3, 2},  // negative
        {nullptr, 2, 2, 0, 0, 2, 2},
    };
    for (const BlitSource& src : bad) {
        std::vector<uint32_t> canvas(16, 0);
        const BlitDest dest{canvas.data(), 4, 4, RECT{-100, -100, 100, 100}};
        BlitAlpha32(dest, 1, 1, src, 1.0, 0xff00ff);
        BlitCopy32(dest, 1, 1, src);
        BlitRotated32(dest, 0, 0, src, 30.0, 1.0, 0xff00ff);
        BlitSmooth32(dest, 0, 0, src, 30.0, 1.0);
        EXPECT_EQ(canvas, std::vector<uint32_t>(16, 0));
    }
    // A clip far beyond the canvas is cut to it.
    std::vector<uint32_t> canvas(4, 0);
    const BlitDest dest{canvas.data(), 2, 2, RECT{-100, -100, 100, 100}};
    BlitCopy32(dest, -1, -1, BlitSource{bytes, 2, 2, 0, 0, 2, 2});
    EXPECT_EQ(canvas, (std::vector<uint32_t>{0xFFFFFFFF, 0, 0, 0}));
    BlitRotated32(dest, -3, -3, BlitSource{bytes, 2, 2, 0, 0, 2, 2}, 45.0, 1.0, 0xff00ff);
    BlitCopy32(BlitDest{nullptr, 2, 2, RECT{0, 0, 2, 2}}, 0, 0, BlitSource{bytes, 2, 2, 0, 0, 2, 2});
}

TEST(BlendOps, PlotPoints)
{
    PointRecord c{12, 11, 10, 20, 30, 128, nullptr};
    PointRecord b{11, 10, 10, 20, 30, 255, &c};
    PointRecord outside{30, 10, 1, 1, 1, 255, &b};
    PointRecord a{10, 10, 10, 20, 30, 255, &outside};
    std::vector<uint32_t> canvas(16, 0xFF646464);
    const BlitDest dest{canvas.data(), 4, 4, RECT{0, 0, 4, 4}};
    // Scroll (10, 10): the area is the canvas in scene coordinates.
    PlotPoints(dest, 10, 10, RECT{10, 10, 14, 14}, &a, 1.0);
    EXPECT_EQ(canvas[0], 0xFF1E140Au);  // alpha 255 copies the colour exactly
    EXPECT_EQ(canvas[6] & 0xFF, uint32_t((10 * 128 + 100 * 127) >> 8));
    std::vector<uint32_t> faded(16, 0xFF646464);
    PlotPoints(BlitDest{faded.data(), 4, 4, RECT{0, 0, 4, 4}}, 10, 10, RECT{10, 10, 14, 14}, &a, 0.5);
    EXPECT_EQ(faded[0] & 0xFF, uint32_t((10 * 126 + 100 * 129) >> 8));  // (127 * 255) >> 8 = 126
    // A point outside the canvas is never written, whatever the area says.
    PointRecord far{100, 100, 1, 1, 1, 255, nullptr};
    PlotPoints(dest, 0, 0, RECT{0, 0, 1000, 1000}, &far, 1.0);
}

}  // namespace
