// Row kernels of the straight blend operations: one rule applied along the
// rows of a rectangle of source pixels onto canvas pixels, one call per
// rectangle. Each kernel set is the same source built for one instruction
// set; the best one the processor runs is chosen at start-up, and the plain
// set stays for tests to compare against.
#pragma once
#include <cstdint>

struct RowParams {
    uint32_t factor = 256;  // weight factor of the alpha rules (256 = full)
    uint32_t o8 = 255;      // opacity byte of the fade rules
    uint32_t tint = 0;      // canvas colour of the tint
    int32_t threshold = 0;  // tint alpha threshold: alpha must be above it
    uint32_t key = 256;     // colour key index (256 = none)
    const uint32_t* lut = nullptr;  // 256 canvas colours for index pixels
};

enum class RowOp {
    Over32,
    OverTint32,
    OnDrawn32,
    OnDrawnTint32,
    Copy32,
    Fade32,
    FadeTint32,
    OverIndexAlpha,
    OverTintIndexAlpha,
    OnDrawnIndexAlpha,
    OnDrawnTintIndexAlpha,
    CopyIndex,
    FadeIndex,
    FadeTintIndex,
    Count
};

// A rectangle of canvas pixels and the source pixels drawn onto it.
struct RowBlock {
    uint32_t* dst = nullptr;
    int64_t dstStride = 0;  // canvas pixels from one row to the next
    const uint8_t* src = nullptr;
    int64_t srcStride = 0;  // source bytes from one row to the next
    int32_t columns = 0;
    int32_t rows = 0;
};

using RowKernel = void (*)(const RowBlock& block, const RowParams& params);

struct RowKernelSet {
    const char* name;
    RowKernel kernels[int(RowOp::Count)];
    RowKernel operator[](RowOp op) const { return kernels[int(op)]; }
};

// The set every processor runs, and the one chosen for this processor.
const RowKernelSet& PlainRowKernels();
const RowKernelSet& ActiveRowKernels();
// Every set this processor can run, the plain one first (for tests and benchmarks).
int RowKernelSetCount();
const RowKernelSet& RowKernelSetAt(int index);
