// The row kernels built for AVX2; only called when the processor has it.
//
// The alpha blend of 32-bit pixels over the canvas, the engine's most common
// blit, has a kernel of its own: eight pixels at a time, two channels per
// 16-bit multiply, and two short cuts: a block of eight transparent source
// pixels leaves the canvas alone, and at full weight a block of eight opaque
// ones needs no multiply, as mix(S, D, 255) = (S * 255) >> 8 is S - 1 for
// every channel above 0. Its bytes are those of the plain kernel.
#include <immintrin.h>

#include "engine/foundation/blend_rows_impl.h"

namespace {

// kFull: the factor is 256 (the weight is the source alpha), else an opacity byte.
template <bool kFull>
void Over32Rows(const RowBlock& b, const RowParams& p)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i colourMask = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
    const __m256i weight255 = _mm256_set1_epi16(255);
    const __m256i colourOne = _mm256_set1_epi32(0x00010101);
    const __m256i factor = _mm256_set1_epi16(int16_t(p.factor));
    // Each pixel's alpha into both 16-bit halves of the pixel.
    const __m256i alphaToHalves = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1,  //
                                                   3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    uint32_t* dst = b.dst;
    const uint8_t* src = b.src;
    const int32_t count = b.columns;
    for (int32_t r = 0; r < b.rows; ++r, dst += b.dstStride, src += b.srcStride) {
        int32_t i = 0;
        for (; i + 8 <= count; i += 8) {
            const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + int64_t(i) * 4));
            const __m256i sa = _mm256_and_si256(s, alphaMask);
            const __m256i clear = _mm256_cmpeq_epi32(sa, zero);
            const uint32_t clearBits = uint32_t(_mm256_movemask_epi8(clear));
            if (clearBits == 0xFFFFFFFFu)
                continue;
            auto* at = reinterpret_cast<__m256i*>(dst + i);
            const __m256i d = _mm256_loadu_si256(at);
            const __m256i da = _mm256_and_si256(d, alphaMask);
            const __m256i empty = _mm256_cmpeq_epi32(da, zero);
            __m256i out;
            if (kFull && uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, alphaMask))) == 0xFFFFFFFFu) {
                // Opaque: copied into empty pixels, S * 255 >> 8 (alpha 255) over drawn ones.
                out = _mm256_blendv_epi8(_mm256_subs_epu8(s, colourOne), s, empty);
            } else {
                __m256i w = _mm256_shuffle_epi8(s, alphaToHalves);
                if (!kFull)
                    w = _mm256_srli_epi16(_mm256_mullo_epi16(w, factor), 8);
                const __m256i iw = _mm256_sub_epi16(weight255, w);
                // B and R, then G and A, each channel in a 16-bit lane: X * w + Y * (255 - w) fits.
                const __m256i rb = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(s, lowBytes), w),
                                                    _mm256_mullo_epi16(_mm256_and_si256(d, lowBytes), iw));
                const __m256i ga = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(s, 8), w),
                                                    _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), iw));
                const __m256i mixed = _mm256_or_si256(_mm256_srli_epi16(rb, 8), _mm256_andnot_si256(lowBytes, ga));
                const __m256i wa = _mm256_slli_epi32(w, 24);
                const __m256i drawn = _mm256_or_si256(_mm256_and_si256(mixed, colourMask), _mm256_max_epu8(wa, da));
                const __m256i copied = _mm256_or_si256(_mm256_and_si256(s, colourMask), wa);
                out = _mm256_blendv_epi8(drawn, copied, empty);
            }
            if (clearBits)
                out = _mm256_blendv_epi8(out, d, clear);
            _mm256_storeu_si256(at, out);
        }
        if (i < count)
            ApplyRow(dst + i, src + int64_t(i) * 4, count - i, Source32{}, OverRule{p.factor});
    }
}

void Over32Avx2(const RowBlock& b, const RowParams& p)
{
    if (p.factor == 256)
        Over32Rows<true>(b, p);
    else
        Over32Rows<false>(b, p);
}

RowKernelSet BuildAvx2Set()
{
    RowKernelSet set = BuildRowKernelSet("avx2");
    set.kernels[int(RowOp::Over32)] = Over32Avx2;
    return set;
}

}  // namespace

const RowKernelSet& Avx2RowKernels();

const RowKernelSet& Avx2RowKernels()
{
    static const RowKernelSet set = BuildAvx2Set();
    return set;
}
