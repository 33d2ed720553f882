// Built with -maes: only reached after AesHardwareAvailable said yes.
#include <wmmintrin.h>

#include "brx/aes_cipher.h"

namespace aes_hardware {
namespace {

constexpr std::size_t kLanes = 8;

struct Schedule {
    __m128i k[15];
    Schedule(const BYTE* keys, int rounds)
    {
        for (int i = 0; i <= rounds; ++i)
            k[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(keys + 16 * i));
    }
};

}  // namespace

void EncryptBlocks(const BYTE* roundKeys, int rounds, const BYTE* in, BYTE* out, std::size_t blocks)
{
    const Schedule s(roundKeys, rounds);
    std::size_t i = 0;
    for (; i + kLanes <= blocks; i += kLanes) {
        __m128i b[kLanes];
        for (std::size_t j = 0; j < kLanes; ++j)
            b[j] = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * (i + j))), s.k[0]);
        for (int r = 1; r < rounds; ++r)
            for (std::size_t j = 0; j < kLanes; ++j)
                b[j] = _mm_aesenc_si128(b[j], s.k[r]);
        for (std::size_t j = 0; j < kLanes; ++j)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * (i + j)), _mm_aesenclast_si128(b[j], s.k[rounds]));
    }
    for (; i < blocks; ++i) {
        __m128i b = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * i)), s.k[0]);
        for (int r = 1; r < rounds; ++r)
            b = _mm_aesenc_si128(b, s.k[r]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * i), _mm_aesenclast_si128(b, s.k[rounds]));
    }
}

void DecryptBlocks(const BYTE* roundKeys, int rounds, const BYTE* in, BYTE* out, std::size_t blocks)
{
    const Schedule s(roundKeys, rounds);
    std::size_t i = 0;
    for (; i + kLanes <= blocks; i += kLanes) {
        __m128i b[kLanes];
        for (std::size_t j = 0; j < kLanes; ++j)
            b[j] = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * (i + j))), s.k[0]);
        for (int r = 1; r < rounds; ++r)
            for (std::size_t j = 0; j < kLanes; ++j)
                b[j] = _mm_aesdec_si128(b[j], s.k[r]);
        for (std::size_t j = 0; j < kLanes; ++j)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * (i + j)), _mm_aesdeclast_si128(b[j], s.k[rounds]));
    }
    for (; i < blocks; ++i) {
        __m128i b = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * i)), s.k[0]);
        for (int r = 1; r < rounds; ++r)
            b = _mm_aesdec_si128(b, s.k[r]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * i), _mm_aesdeclast_si128(b, s.k[rounds]));
    }
}

}  // namespace aes_hardware
