// The pixel operations behind BlitPicture: each draws one rectangle of a
// picture onto the 32-bit canvas for one combination of source pixels
// (one-byte palette index, (index, alpha) pairs, 32-bit B, G, R, A), geometry
// (straight, turned by nearest neighbour, turned with bilinear smoothing),
// destination rule and colour rule (opacity, tint, colour key, inversion).
//
// All pixel arithmetic is integer: weights are bytes, mix(X, Y, w) =
// (X * w + Y * (255 - w)) >> 8 per channel, so full weight on white gives 254.
// The opacity becomes a byte by truncating opacity * 255; an opacity of 1.0 or
// more draws at full weight and one whose byte is 0 draws nothing (the
// inversions, which have no weight, invert at any opacity above 0). A tint
// (COLORREF, 0xff00ff for none) makes the picture composite over the tint
// colour instead of over the canvas; its top byte is an alpha threshold.
//
// Every operation clips to the clip rectangle, the destination and the source
// rectangle's picture: a rectangle that does not lie inside its picture, or an
// empty one, draws nothing.
#pragma once
#include <cstdint>

#include "engine/foundation/canvas_buffer.h"
#include "platform/base/win_types.h"

// The canvas an operation draws on, with its clip (left and top inclusive).
struct BlitDest {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    RECT clip{0, 0, 0, 0};
};

// A rectangle of a picture's pixels (of the size the operation reads).
struct BlitSource {
    const uint8_t* pixels = nullptr;
    int32_t stride = 0;  // pixels per picture row
    int32_t rows = 0;    // picture rows, all frames
    int32_t x = 0;       // the rectangle
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// A palette of `count` entries of three bytes, red, green, blue. Indices at or
// beyond the count draw black.
struct IndexPalette {
    const uint8_t* rgb = nullptr;
    int32_t count = 0;
};

constexpr int kNoColourKeyIndex = 256;

// Straight operations draw the rectangle's top-left at (x, y); turned ones
// place the top-left corner of the turning square there.

// (index, alpha) pixels.
void BlitIndexAlpha(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, int key,
                    const IndexPalette& palette, double opacity, COLORREF tint);
void BlitIndexAlphaOnDrawn(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, int key,
                           const IndexPalette& palette, double opacity, COLORREF tint);
void BlitRotatedIndexAlpha(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, int key,
                           const IndexPalette& palette, double angle, double opacity, COLORREF tint);
void BlitSmoothIndexAlpha(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src,
                          const IndexPalette& palette, double angle, double opacity);
// Inverts the canvas under the picture's opaque pixels; bytesPerPixel 2 reads
// (index, alpha) pairs, 1 reads indices as opaque.
void BlitInvertIndexAlpha(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, int key,
                          double angle, double opacity, int bytesPerPixel = 2);

// One-byte index pixels.
void BlitIndex(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, int key,
               const IndexPalette& palette, double opacity, COLORREF tint);
void BlitRotatedIndex(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, int key,
                      const IndexPalette& palette, double angle, double opacity, COLORREF tint);
void BlitSmoothIndex(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src,
                     const IndexPalette& palette, double angle, double opacity);

// 32-bit pixels.
void BlitPlain32(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, double opacity, COLORREF tint);
void BlitRotated32(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, double angle, double opacity,
                   COLORREF tint);
void BlitAlpha32(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, double opacity, COLORREF tint);
void BlitAlpha32OnDrawn(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, double opacity,
                        COLORREF tint);
void BlitRotatedAlpha32(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, double angle,
                        double opacity, COLORREF tint);
void BlitSmooth32(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, double angle, double opacity);
// The opaque unturned copy: every byte, alpha included.
void BlitCopy32(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src);
// Inverts the canvas under the picture's pixels of alpha above 0, turned.
void BlitInvert32(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, double angle, double opacity);

// One 32-bit pixel drawn over another with the opacity byte o8: weight b =
// (o8 * source alpha) >> 8; a drawn pixel is mixed and keeps at least its alpha,
// an empty one takes the source colour with alpha b.
uint32_t BlendPixel32(uint32_t dest, uint32_t source, uint32_t o8);

// The opacity byte: opacity * 255 truncated, 255 from 1.0 up, 0 for 0.0 or
// less (and for a value that is not a number).
uint32_t OpacityByte(double opacity);

// Coloured points of a point set (scene coordinates) drawn at (x - scrollX,
// y - scrollY) when they lie in [left, right) x [top, bottom).
struct PointRecord {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t b = 0, g = 0, r = 0, a = 0;
    PointRecord* next = nullptr;
};
void PlotPoints(const BlitDest& dest, int32_t scrollX, int32_t scrollY, const RECT& area, const PointRecord* points,
                double opacity);

// The address of pixel (x, y) of a view of width pixels of pixelSize bytes.
inline uint8_t* PixelAddress(const CanvasBuffer& view, int32_t x, int32_t y)
{
    return static_cast<uint8_t*>(view.pixels) + (int64_t(x) + int64_t(y) * view.width) * view.pixelSize;
}
