// The body of a row kernel set; each source file that includes it builds the
// kernels for one instruction set and defines the set's accessor with
// BuildRowKernelSet (the names here have internal linkage).
#include "engine/foundation/blend_pixel.h"
#include "engine/foundation/blend_rows.h"

namespace {

// Runs a blend rule over a rectangle: a source functor decodes the bytes of one pixel into a
// Texel, and a rule functor combines it with the canvas pixel. A rule returns the old value for a
// pixel it skips, so the loop stores every position without a branch. The kernels generated below
// pair a source with a rule, and the table at the end lets callers pick one by RowOp.
template <class Source, class Rule>
inline void ApplyRow(uint32_t* __restrict dst, const uint8_t* __restrict src, int32_t count, Source source,
                     Rule rule)
{
    for (int32_t i = 0; i < count; ++i)
        dst[i] = rule(dst[i], source(src + i * Source::kBytes));
}

// The key is compared as a 32-bit number, so 256 matches no byte index.
inline SourceIndexAlpha IndexAlphaOf(const RowParams& p) { return SourceIndexAlpha{p.lut, p.key}; }
inline SourceIndex IndexOf(const RowParams& p) { return SourceIndex{p.lut, p.key}; }

template <class Source, class Rule>
inline void ApplyRows(const RowBlock& b, Source source, Rule rule)
{
    uint32_t* dst = b.dst;
    const uint8_t* src = b.src;
    for (int32_t r = 0; r < b.rows; ++r, dst += b.dstStride, src += b.srcStride)
        ApplyRow(dst, src, b.columns, source, rule);
}

// Rules with several fields are passed in parentheses, since the commas in their braces would
// otherwise split the macro argument.
#define ROW_KERNEL(name, source, rule) \
    void name(const RowBlock& b, [[maybe_unused]] const RowParams& p) { ApplyRows(b, source, rule); }

ROW_KERNEL(Over32, Source32{}, OverRule{p.factor})
ROW_KERNEL(OverTint32, Source32{}, (OverTintRule{p.factor, p.tint, p.threshold}))
ROW_KERNEL(OnDrawn32, Source32{}, OnDrawnRule{p.factor})
ROW_KERNEL(OnDrawnTint32, Source32{}, (OnDrawnTintRule{p.factor, p.tint, p.threshold}))
ROW_KERNEL(Copy32, Source32{}, CopyRule{})
ROW_KERNEL(Fade32, Source32{}, FadeRule{p.o8})
ROW_KERNEL(FadeTint32, Source32{}, (FadeTintRule{p.o8, p.tint}))
ROW_KERNEL(OverIndexAlpha, IndexAlphaOf(p), OverRule{p.factor})
ROW_KERNEL(OverTintIndexAlpha, IndexAlphaOf(p), (OverTintRule{p.factor, p.tint, p.threshold}))
ROW_KERNEL(OnDrawnIndexAlpha, IndexAlphaOf(p), OnDrawnRule{p.factor})
ROW_KERNEL(OnDrawnTintIndexAlpha, IndexAlphaOf(p), (OnDrawnTintRule{p.factor, p.tint, p.threshold}))
ROW_KERNEL(CopyIndex, IndexOf(p), CopyRule{})
ROW_KERNEL(FadeIndex, IndexOf(p), FadeRule{p.o8})
ROW_KERNEL(FadeTintIndex, IndexOf(p), (FadeTintRule{p.o8, p.tint}))

#undef ROW_KERNEL

// In RowOp order.
inline RowKernelSet BuildRowKernelSet(const char* name)
{
    // RowOp values index this array and the kernels share one signature, so a swapped pair would
    // still compile and draw with the wrong rule.
    return RowKernelSet{name,
                        {Over32, OverTint32, OnDrawn32, OnDrawnTint32, Copy32, Fade32, FadeTint32, OverIndexAlpha,
                         OverTintIndexAlpha, OnDrawnIndexAlpha, OnDrawnTintIndexAlpha, CopyIndex, FadeIndex,
                         FadeTintIndex}};
}

}  // namespace
