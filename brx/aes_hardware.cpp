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

// Eight independent blocks per step keep the AES unit busy; written out so
// that the blocks stay in registers.
#define AES_LANES(op)                  \
    do {                               \
        b0 = op(b0, key);              \
        b1 = op(b1, key);              \
        b2 = op(b2, key);              \
        b3 = op(b3, key);              \
        b4 = op(b4, key);              \
        b5 = op(b5, key);              \
        b6 = op(b6, key);              \
        b7 = op(b7, key);              \
    } while (0)

template <bool kEncrypt>
void Blocks(const BYTE* roundKeys, int rounds, const BYTE* in, BYTE* out, std::size_t blocks)
{
    const Schedule s(roundKeys, rounds);
    auto load = [&](std::size_t i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * i)); };
    auto store = [&](std::size_t i, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * i), v); };
    std::size_t i = 0;
    for (; i + kLanes <= blocks; i += kLanes) {
        __m128i key = s.k[0];
        __m128i b0 = load(i), b1 = load(i + 1), b2 = load(i + 2), b3 = load(i + 3);
        __m128i b4 = load(i + 4), b5 = load(i + 5), b6 = load(i + 6), b7 = load(i + 7);
        AES_LANES(_mm_xor_si128);
        for (int r = 1; r < rounds; ++r) {
            key = s.k[r];
            if constexpr (kEncrypt)
                AES_LANES(_mm_aesenc_si128);
            else
                AES_LANES(_mm_aesdec_si128);
        }
        key = s.k[rounds];
        if constexpr (kEncrypt)
            AES_LANES(_mm_aesenclast_si128);
        else
            AES_LANES(_mm_aesdeclast_si128);
        store(i, b0), store(i + 1, b1), store(i + 2, b2), store(i + 3, b3);
        store(i + 4, b4), store(i + 5, b5), store(i + 6, b6), store(i + 7, b7);
    }
    for (; i < blocks; ++i) {
        __m128i b = _mm_xor_si128(load(i), s.k[0]);
        for (int r = 1; r < rounds; ++r)
            b = kEncrypt ? _mm_aesenc_si128(b, s.k[r]) : _mm_aesdec_si128(b, s.k[r]);
        store(i, kEncrypt ? _mm_aesenclast_si128(b, s.k[rounds]) : _mm_aesdeclast_si128(b, s.k[rounds]));
    }
}

#undef AES_LANES

}  // namespace

void EncryptBlocks(const BYTE* roundKeys, int rounds, const BYTE* in, BYTE* out, std::size_t blocks)
{
    Blocks<true>(roundKeys, rounds, in, out, blocks);
}

void DecryptBlocks(const BYTE* roundKeys, int rounds, const BYTE* in, BYTE* out, std::size_t blocks)
{
    Blocks<false>(roundKeys, rounds, in, out, blocks);
}

}  // namespace aes_hardware
