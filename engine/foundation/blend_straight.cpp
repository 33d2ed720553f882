// The straight (unturned) operations: clip once, then one row kernel per row.
#include <cstring>

#include "engine/foundation/blend_common.h"
#include "engine/foundation/blend_rows.h"

using namespace blend_detail;

namespace {

// Turns a clipped span into start addresses and strides and hands the whole rectangle to one
// kernel. AlphaRows and FadeRows both end here: they reject what draws nothing, choose the RowOp
// from opacity and tint, and fill the parameters that its rule reads. The public operations supply
// the pixel size, the candidate RowOps and, for index pixels, a palette table. BlitCopy32 bypasses
// the kernels and copies whole rows.
void RunRows(const BlitDest& dest, const Span& span, const BlitSource& src, int bytesPerPixel, RowKernel kernel,
             const RowParams& params)
{
    RowBlock block;
    // Widened to 64 bits before multiplying, so the offset cannot overflow on a large canvas. The
    // canvas stride counts pixels, the source stride bytes.
    block.dst = dest.pixels + int64_t(span.destY) * dest.width + span.destX;
    block.dstStride = dest.width;
    block.src = SourceAt(src, span.srcX, span.srcY, bytesPerPixel);
    block.srcStride = int64_t(src.stride) * bytesPerPixel;
    block.columns = span.columns;
    block.rows = span.rows;
    kernel(block, params);
}

// The alpha operations' branches: the weight factor is 256 at full opacity
// and the opacity byte otherwise.
void AlphaRows(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, int bytesPerPixel,
               double opacity, COLORREF tint, RowOp plain, RowOp tinted, const uint32_t* lut, int key,
               int32_t thresholdBias)
{
    const OpacityBranch branch = BranchFor(opacity);
    Span span;
    if (!branch.draws || !StraightSpan(dest, x, y, src, span))
        return;
    RowParams p;
    // With 256 the weight equals the source alpha: 255 * 256 >> 8 is 255, where a factor of 255
    // would give 254.
    p.factor = branch.full ? 256 : branch.o8;
    p.lut = lut;
    // A negative key becomes a huge unsigned value, which like 256 matches no byte index.
    p.key = uint32_t(key);
    RowOp op = plain;
    if (HasTint(tint)) {
        op = tinted;
        p.tint = TintColour(tint);
        // The rules test for alpha above the threshold, so a bias of -1 also admits an equal
        // alpha: threshold 16 becomes 15 and alpha 16 passes. Threshold 0 becomes -1, which is why
        // the field is signed.
        p.threshold = TintThreshold(tint) + thresholdBias;
    }
    RunRows(dest, span, src, bytesPerPixel, ActiveRowKernels()[op], p);
}

// The operations for pixels without alpha of their own: a copy at full
// opacity (tint ignored), a fade by the opacity byte otherwise.
void FadeRows(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, int bytesPerPixel,
              double opacity, COLORREF tint, RowOp copy, RowOp fade, RowOp fadeTint, const uint32_t* lut, int key)
{
    const OpacityBranch branch = BranchFor(opacity);
    Span span;
    if (!branch.draws || !StraightSpan(dest, x, y, src, span))
        return;
    RowParams p;
    p.o8 = branch.o8;
    p.lut = lut;
    p.key = uint32_t(key);
    RowOp op = copy;
    // The copy keeps the source alpha, while both fade rules write alpha 255. In all three the
    // source alpha merely decides whether a pixel is drawn, and 0 skips it.
    if (!branch.full) {
        op = fade;
        if (HasTint(tint)) {
            op = fadeTint;
            p.tint = TintColour(tint);
        }
    }
    RunRows(dest, span, src, bytesPerPixel, ActiveRowKernels()[op], p);
}

}  // namespace

// The (index, alpha) operations need an alpha of at least the threshold, the
// 32-bit ones an alpha above it.
void BlitIndexAlpha(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, int key,
                    const IndexPalette& palette, double opacity, COLORREF tint)
{
    const PaletteTable table(palette);
    // The pixel size has to match kBytes of the source functor behind the chosen RowOps, here 2
    // for (index, alpha) pairs.
    AlphaRows(dest, x, y, src, 2, opacity, tint, RowOp::OverIndexAlpha, RowOp::OverTintIndexAlpha, table.colours,
              key, -1);
}

void BlitIndexAlphaOnDrawn(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, int key,
                           const IndexPalette& palette, double opacity, COLORREF tint)
{
    const PaletteTable table(palette);
    AlphaRows(dest, x, y, src, 2, opacity, tint, RowOp::OnDrawnIndexAlpha, RowOp::OnDrawnTintIndexAlpha,
              table.colours, key, -1);
}

void BlitAlpha32(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, double opacity, COLORREF tint)
{
    // Source32 reads neither table nor key, so a null table is fine here.
    AlphaRows(dest, x, y, src, 4, opacity, tint, RowOp::Over32, RowOp::OverTint32, nullptr, kNoColourKeyIndex, 0);
}

void BlitAlpha32OnDrawn(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, double opacity,
                        COLORREF tint)
{
    // The on-drawn rules require a canvas alpha of exactly 255, so partly transparent canvas
    // pixels stay untouched too.
    AlphaRows(dest, x, y, src, 4, opacity, tint, RowOp::OnDrawn32, RowOp::OnDrawnTint32, nullptr,
              kNoColourKeyIndex, 0);
}

void BlitIndex(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, int key,
               const IndexPalette& palette, double opacity, COLORREF tint)
{
    const PaletteTable table(palette);
    FadeRows(dest, x, y, src, 1, opacity, tint, RowOp::CopyIndex, RowOp::FadeIndex, RowOp::FadeTintIndex,
             table.colours, key);
}

void BlitPlain32(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src, double opacity, COLORREF tint)
{
    // Unlike BlitCopy32, this leaves the canvas alone under source pixels of alpha 0.
    FadeRows(dest, x, y, src, 4, opacity, tint, RowOp::Copy32, RowOp::Fade32, RowOp::FadeTint32, nullptr,
             kNoColourKeyIndex);
}

void BlitCopy32(const BlitDest& dest, int32_t x, int32_t y, const BlitSource& src)
{
    Span span;
    if (!StraightSpan(dest, x, y, src, span))
        return;
    // Rows are copied one by one because the canvas and the picture have different strides.
    // Transparent pixels overwrite the canvas as well.
    for (int32_t r = 0; r < span.rows; ++r)
        std::memcpy(dest.pixels + int64_t(span.destY + r) * dest.width + span.destX,
                    SourceAt(src, span.srcX, span.srcY + r, 4), size_t(span.columns) * 4);
}
