// The plain row kernels (the processor's base instruction set) and the choice
// of the set to use.
#include "engine/foundation/blend_rows_impl.h"

const RowKernelSet& Avx2RowKernels();

const RowKernelSet& PlainRowKernels()
{
    static const RowKernelSet set = BuildRowKernelSet("plain");
    return set;
}

namespace {
bool HasAvx2() { return __builtin_cpu_supports("avx2"); }
}  // namespace

int RowKernelSetCount() { return HasAvx2() ? 2 : 1; }

const RowKernelSet& RowKernelSetAt(int index) { return index == 1 && HasAvx2() ? Avx2RowKernels() : PlainRowKernels(); }

const RowKernelSet& ActiveRowKernels()
{
    static const RowKernelSet& set = RowKernelSetAt(RowKernelSetCount() - 1);
    return set;
}
