// Built with -maes: only reached after AesHardwareAvailable said yes; the
// wide functions only after AesWideHardwareAvailable did.
#include <immintrin.h>

#include "brx/aes_cipher.h"

namespace aes_hardware {
namespace {

// Blocks handled per narrow step, and registers per wide step. The loops name b0 to b7 one by one,
// so this number and AES_LANES can only change together.
constexpr std::size_t kLanes = 8;

// An aligned copy of the round keys that both block functions read. Fifteen entries fit the
// longest schedule, AES-256 with 14 rounds plus the initial key, so rounds must not exceed 14.
struct Schedule {
    __m128i k[15];
    Schedule(const BYTE* keys, int rounds)
    {
        // The bound is inclusive because a cipher of n rounds uses n + 1 keys: 11 for AES-128. The
        // aligned load faults unless keys lies on a 16-byte boundary.
        for (int i = 0; i <= rounds; ++i)
            k[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(keys + 16 * i));
    }
};

// Eight independent blocks (or register pairs of them) per step keep the AES
// units busy; written out so that the blocks stay in registers.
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

// Every step loads all its blocks before it stores any, and steps go in
// order: a caller may write each block up to one block before where it read.
template <bool kEncrypt>
void Blocks(const Schedule& s, int rounds, const BYTE* in, BYTE* out, std::size_t blocks)
{
    // Unlike the round keys, the caller's data may lie at any address, so blocks use the unaligned
    // load and store.
    auto load = [&](std::size_t i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * i)); };
    auto store = [&](std::size_t i, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * i), v); };
    std::size_t i = 0;
    // Full steps only: with 19 blocks this loop does 0 to 15 in two steps and leaves i at 16 for
    // the single-block loop.
    for (; i + kLanes <= blocks; i += kLanes) {
        __m128i key = s.k[0];
        __m128i b0 = load(i), b1 = load(i + 1), b2 = load(i + 2), b3 = load(i + 3);
        __m128i b4 = load(i + 4), b5 = load(i + 5), b6 = load(i + 6), b7 = load(i + 7);
        AES_LANES(_mm_xor_si128);
        // Key 0 has been XORed in already, so this covers rounds 1 to rounds - 1. The final round
        // has no column mixing and needs its own instruction, hence the separate step after the
        // loop.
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
    // Fewer than eight blocks remain, done one at a time with the same round sequence.
    for (; i < blocks; ++i) {
        __m128i b = _mm_xor_si128(load(i), s.k[0]);
        for (int r = 1; r < rounds; ++r)
            b = kEncrypt ? _mm_aesenc_si128(b, s.k[r]) : _mm_aesdec_si128(b, s.k[r]);
        store(i, kEncrypt ? _mm_aesenclast_si128(b, s.k[rounds]) : _mm_aesdeclast_si128(b, s.k[rounds]));
    }
}

// The -maes build enables neither VAES nor AVX2. The attribute turns them on for single functions,
// so the narrow code around them still runs on processors that have only the basic AES
// instructions.
#define BRX_WIDE_AES __attribute__((target("vaes,avx2,aes")))

BRX_WIDE_AES inline __m256i WideLoad(const BYTE* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
BRX_WIDE_AES inline void WideStore(BYTE* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
BRX_WIDE_AES inline __m256i WideXor(__m256i a, __m256i b) { return _mm256_xor_si256(a, b); }
BRX_WIDE_AES inline __m256i WideEnc(__m256i a, __m256i k) { return _mm256_aesenc_epi128(a, k); }
BRX_WIDE_AES inline __m256i WideEncLast(__m256i a, __m256i k) { return _mm256_aesenclast_epi128(a, k); }
BRX_WIDE_AES inline __m256i WideDec(__m256i a, __m256i k) { return _mm256_aesdec_epi128(a, k); }
BRX_WIDE_AES inline __m256i WideDecLast(__m256i a, __m256i k) { return _mm256_aesdeclast_epi128(a, k); }

// Sixteen blocks a step, two to a register; what is left over goes through
// the narrow code. Returns how many blocks it did.
template <bool kEncrypt>
BRX_WIDE_AES std::size_t WideBlocks(const Schedule& s, int rounds, const BYTE* in, BYTE* out, std::size_t blocks)
{
    constexpr std::size_t kStep = 2 * kLanes;
    // Each wide instruction works on its two 128-bit halves separately, so every round key is
    // copied into both halves: two neighbouring blocks then get the same key.
    __m256i k[15];
    for (int r = 0; r <= rounds; ++r)
        k[r] = _mm256_broadcastsi128_si256(s.k[r]);
    std::size_t i = 0;
    // With 37 blocks this runs twice, does 32 and returns 32. Below 16 blocks it does nothing and
    // returns 0.
    for (; i + kStep <= blocks; i += kStep) {
        const BYTE* p = in + 16 * i;
        __m256i key = k[0];
        __m256i b0 = WideLoad(p), b1 = WideLoad(p + 32), b2 = WideLoad(p + 64), b3 = WideLoad(p + 96);
        __m256i b4 = WideLoad(p + 128), b5 = WideLoad(p + 160), b6 = WideLoad(p + 192), b7 = WideLoad(p + 224);
        AES_LANES(WideXor);
        for (int r = 1; r < rounds; ++r) {
            key = k[r];
            if constexpr (kEncrypt)
                AES_LANES(WideEnc);
            else
                AES_LANES(WideDec);
        }
        key = k[rounds];
        if constexpr (kEncrypt)
            AES_LANES(WideEncLast);
        else
            AES_LANES(WideDecLast);
        // All 256 bytes of the step are in registers by now, so writing over the input it was read
        // from is harmless.
        BYTE* q = out + 16 * i;
        WideStore(q, b0), WideStore(q + 32, b1), WideStore(q + 64, b2), WideStore(q + 96, b3);
        WideStore(q + 128, b4), WideStore(q + 160, b5), WideStore(q + 192, b6), WideStore(q + 224, b7);
    }
    // The narrow code that follows is plain SSE: leave the upper halves clean.
    _mm256_zeroupper();
    return i;
}

#undef BRX_WIDE_AES
#undef AES_LANES

// Picks the path for both directions. The wide code goes first, and the narrow code continues at
// the block where it stopped: for 45 blocks, 32 go wide, 8 in one narrow step and 5 singly.
// Without wide, done is 0 and the narrow code does everything.
template <bool kEncrypt>
void Run(const BYTE* roundKeys, int rounds, const BYTE* in, BYTE* out, std::size_t blocks, bool wide)
{
    const Schedule s(roundKeys, rounds);
    const std::size_t done = wide ? WideBlocks<kEncrypt>(s, rounds, in, out, blocks) : 0;
    Blocks<kEncrypt>(s, rounds, in + 16 * done, out + 16 * done, blocks - done);
}

}  // namespace

void EncryptBlocks(const BYTE* roundKeys, int rounds, const BYTE* in, BYTE* out, std::size_t blocks, bool wide)
{
    Run<true>(roundKeys, rounds, in, out, blocks, wide);
}

void DecryptBlocks(const BYTE* roundKeys, int rounds, const BYTE* in, BYTE* out, std::size_t blocks, bool wide)
{
    Run<false>(roundKeys, rounds, in, out, blocks, wide);
}

// Decryption runs the rounds backwards, so the keys are stored in reverse order. The AES decrypt
// instruction also expects the middle keys to have passed through the inverse column mixing, while
// the first and last stay as they are. With 10 rounds, decryption key 1 comes from encryption key
// 9. The two arrays must be separate, since encryption key 0 is read after decryption key 0 is
// written.
void InverseKeys(const BYTE* encryptKeys, int rounds, BYTE* decryptKeys)
{
    auto at = [](const BYTE* keys, int i) { return _mm_load_si128(reinterpret_cast<const __m128i*>(keys + 16 * i)); };
    auto put = [&](int i, __m128i v) { _mm_store_si128(reinterpret_cast<__m128i*>(decryptKeys + 16 * i), v); };
    put(0, at(encryptKeys, rounds));
    for (int r = 1; r < rounds; ++r)
        put(r, _mm_aesimc_si128(at(encryptKeys, rounds - r)));
    put(rounds, at(encryptKeys, 0));
}

}  // namespace aes_hardware
