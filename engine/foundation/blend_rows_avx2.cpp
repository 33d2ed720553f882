// The row kernels built for AVX2; only called when the processor has it.
#include "engine/foundation/blend_rows_impl.h"

const RowKernelSet& Avx2RowKernels();

const RowKernelSet& Avx2RowKernels()
{
    static const RowKernelSet set = BuildRowKernelSet("avx2");
    return set;
}
