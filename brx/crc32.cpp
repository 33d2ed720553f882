#include "brx/crc32.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "brx/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define BRX_CRC32_FOLDING 1
#endif

// The running value inside this file is the register form (the complement of
// zlib's value); Update converts at its edges.
namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;  // reflected

struct Tables {
    std::uint32_t t[8][256] = {};
};

// t[k][b]: the register after byte b followed by k zero bytes.
constexpr Tables BuildTables()
{
    Tables s{};
    for (std::uint32_t b = 0; b < 256; ++b) {
        std::uint32_t c = b;
        for (int i = 0; i < 8; ++i)
            c = (c >> 1) ^ ((c & 1) ? kPolynomial : 0);
        s.t[0][b] = c;
    }
    for (int k = 1; k < 8; ++k)
        for (int b = 0; b < 256; ++b)
            s.t[k][b] = (s.t[k - 1][b] >> 8) ^ s.t[0][s.t[k - 1][b] & 0xFF];
    return s;
}

constexpr Tables kTables = BuildTables();

std::uint32_t UpdateBytes(std::uint32_t c, const BYTE* p, std::size_t n)
{
    for (; n; --n, ++p)
        c = kTables.t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c;
}

std::uint32_t UpdatePortable(std::uint32_t c, const BYTE* p, std::size_t n)
{
    if constexpr (std::endian::native != std::endian::little)
        return UpdateBytes(c, p, n);
    const auto& t = kTables.t;
    for (; n >= 8; n -= 8, p += 8) {
        std::uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + 4, 4);
        lo ^= c;
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
            t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    }
    return UpdateBytes(c, p, n);
}

#ifdef BRX_CRC32_FOLDING

// Folding constants: x^n mod P, bit-reflected and shifted up one, for the
// carry-less multiply of a 64-bit half moved n bits along the message.
constexpr std::uint64_t FoldConstant(unsigned n)
{
    std::uint32_t r = 1;  // normal (unreflected) form, x^0
    for (unsigned i = 0; i < n; ++i)
        r = (r << 1) ^ ((r & 0x80000000u) ? 0x04C11DB7u : 0);
    std::uint32_t reflected = 0;
    for (int i = 0; i < 32; ++i)
        if ((r >> i) & 1)
            reflected |= 1u << (31 - i);
    return std::uint64_t(reflected) << 1;
}

// The published constants for this polynomial, as a check of the generator.
static_assert(FoldConstant(544) == 0x154442BD4 && FoldConstant(480) == 0x1C6E41596);
static_assert(FoldConstant(160) == 0x1751997D0 && FoldConstant(96) == 0x0CCAA009E);
static_assert(FoldConstant(64) == 0x163CD6124);

// Folding a lane forward by d bits multiplies its low half by x^(d+32) and
// its high half by x^(d-32).
constexpr std::uint64_t LowFor(unsigned d) { return FoldConstant(d + 32); }
constexpr std::uint64_t HighFor(unsigned d) { return FoldConstant(d - 32); }

// Named so that they are worked out while compiling, never at run time.
constexpr std::uint64_t kLow128 = LowFor(128), kHigh128 = HighFor(128);
constexpr std::uint64_t kLow256 = LowFor(256), kHigh256 = HighFor(256);
constexpr std::uint64_t kLow512 = LowFor(512), kHigh512 = HighFor(512);
constexpr std::uint64_t kLow1024 = LowFor(1024), kHigh1024 = HighFor(1024);
constexpr std::uint64_t k64 = FoldConstant(64);
constexpr std::uint64_t kBarrettPolynomial = 0x1DB710641;  // P', reflected with x^32
constexpr std::uint64_t kBarrettQuotient = 0x1F7011641;    // floor(x^64 / P), reflected

#define BRX_CLMUL __attribute__((target("pclmul,sse4.1")))
#define BRX_WIDE_CLMUL __attribute__((target("vpclmulqdq,avx2,pclmul,sse4.1")))

BRX_CLMUL inline __m128i Fold(__m128i x, __m128i k)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

BRX_CLMUL inline __m128i Load(const BYTE* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Folds 16-byte blocks into x, then reduces x (128 bits) to the register.
BRX_CLMUL std::uint32_t FoldTail(__m128i x, const BYTE* p, std::size_t n)
{
    const __m128i k128 = _mm_set_epi64x(std::int64_t(kHigh128), std::int64_t(kLow128));
    for (; n >= 16; n -= 16, p += 16)
        x = _mm_xor_si128(Fold(x, k128), Load(p));
    // 128 -> 96 bits: the low half moves 64 bits on (this appends the 32
    // zero bits the register form implies).
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    x = _mm_xor_si128(_mm_clmulepi64_si128(k128, x, 0x01), _mm_srli_si128(x, 8));
    // 96 -> 64 bits.
    const __m128i k64x = _mm_set_epi64x(0, std::int64_t(k64));
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, mask32), k64x, 0x00), _mm_srli_si128(x, 4));
    // Barrett reduction 64 -> 32 bits.
    const __m128i barrett = _mm_set_epi64x(std::int64_t(kBarrettQuotient), std::int64_t(kBarrettPolynomial));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), barrett, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), barrett, 0x00);
    return std::uint32_t(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

// n >= 64 and a multiple of 16: four lanes of 128 bits, 64 bytes a step.
BRX_CLMUL std::uint32_t FoldNarrow(std::uint32_t c, const BYTE* p, std::size_t n)
{
    __m128i x0 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(int(c)));
    __m128i x1 = Load(p + 16), x2 = Load(p + 32), x3 = Load(p + 48);
    p += 64, n -= 64;
    const __m128i k512 = _mm_set_epi64x(std::int64_t(kHigh512), std::int64_t(kLow512));
    for (; n >= 64; n -= 64, p += 64) {
        x0 = _mm_xor_si128(Fold(x0, k512), Load(p));
        x1 = _mm_xor_si128(Fold(x1, k512), Load(p + 16));
        x2 = _mm_xor_si128(Fold(x2, k512), Load(p + 32));
        x3 = _mm_xor_si128(Fold(x3, k512), Load(p + 48));
    }
    const __m128i k128 = _mm_set_epi64x(std::int64_t(kHigh128), std::int64_t(kLow128));
    __m128i x = _mm_xor_si128(Fold(x0, k128), x1);
    x = _mm_xor_si128(Fold(x, k128), x2);
    x = _mm_xor_si128(Fold(x, k128), x3);
    return FoldTail(x, p, n);
}

BRX_WIDE_CLMUL inline __m256i WideFold(__m256i x, __m256i k)
{
    return _mm256_xor_si256(_mm256_clmulepi64_epi128(x, k, 0x00), _mm256_clmulepi64_epi128(x, k, 0x11));
}

BRX_WIDE_CLMUL inline __m256i WideLoad(const BYTE* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

BRX_WIDE_CLMUL inline __m256i WideConstant(std::uint64_t low, std::uint64_t high)
{
    return _mm256_set_epi64x(std::int64_t(high), std::int64_t(low), std::int64_t(high), std::int64_t(low));
}

// n >= 256 and a multiple of 16: eight lanes of 128 bits in four registers,
// 128 bytes a step.
BRX_WIDE_CLMUL std::uint32_t FoldWide(std::uint32_t c, const BYTE* p, std::size_t n)
{
    __m256i x0 = _mm256_xor_si256(WideLoad(p), _mm256_zextsi128_si256(_mm_cvtsi32_si128(int(c))));
    __m256i x1 = WideLoad(p + 32), x2 = WideLoad(p + 64), x3 = WideLoad(p + 96);
    p += 128, n -= 128;
    const __m256i k1024 = WideConstant(kLow1024, kHigh1024);
    for (; n >= 128; n -= 128, p += 128) {
        x0 = _mm256_xor_si256(WideFold(x0, k1024), WideLoad(p));
        x1 = _mm256_xor_si256(WideFold(x1, k1024), WideLoad(p + 32));
        x2 = _mm256_xor_si256(WideFold(x2, k1024), WideLoad(p + 64));
        x3 = _mm256_xor_si256(WideFold(x3, k1024), WideLoad(p + 96));
    }
    const __m256i k256 = WideConstant(kLow256, kHigh256);
    __m256i x = _mm256_xor_si256(WideFold(x0, k256), x1);
    x = _mm256_xor_si256(WideFold(x, k256), x2);
    x = _mm256_xor_si256(WideFold(x, k256), x3);
    const __m128i k128 = _mm_set_epi64x(std::int64_t(kHigh128), std::int64_t(kLow128));
    const __m128i folded =
        _mm_xor_si128(Fold(_mm256_castsi256_si128(x), k128), _mm256_extracti128_si256(x, 1));
    // The tail is plain SSE code: leave the upper halves clean for it.
    _mm256_zeroupper();
    return FoldTail(folded, p, n);
}

#undef BRX_CLMUL
#undef BRX_WIDE_CLMUL

bool FoldingAvailable()
{
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    }();
    return available;
}

bool WideFoldingAvailable()
{
    static const bool available = [] {
        __builtin_cpu_init();
        return FoldingAvailable() && __builtin_cpu_supports("avx2") && CpuHasVpclmulqdq();
    }();
    return available;
}

#endif  // BRX_CRC32_FOLDING

Crc32Engine Resolve(Crc32Engine engine)
{
#ifdef BRX_CRC32_FOLDING
    if (engine == Crc32Engine::Automatic)
        engine = Crc32Engine::WideFolding;
    if (engine == Crc32Engine::WideFolding && !WideFoldingAvailable())
        engine = Crc32Engine::Folding;
    if (engine == Crc32Engine::Folding && !FoldingAvailable())
        engine = Crc32Engine::Portable;
    return engine;
#else
    (void)engine;
    return Crc32Engine::Portable;
#endif
}

std::uint32_t UpdateRegister(std::uint32_t c, const BYTE* p, std::size_t n, Crc32Engine engine)
{
#ifdef BRX_CRC32_FOLDING
    if (engine == Crc32Engine::WideFolding && n >= 256) {
        const std::size_t whole = n & ~std::size_t(15);
        c = FoldWide(c, p, whole);
        p += whole, n -= whole;
    } else if (engine != Crc32Engine::Portable && n >= 64) {
        const std::size_t whole = n & ~std::size_t(15);
        c = FoldNarrow(c, p, whole);
        p += whole, n -= whole;
    }
#else
    (void)engine;
#endif
    return UpdatePortable(c, p, n);
}

}  // namespace

bool Crc32EngineAvailable(Crc32Engine engine)
{
    return Resolve(engine) == engine || engine == Crc32Engine::Automatic;
}

Crc32::Crc32() = default;

DWORD Crc32::Compute(const void* data, unsigned length) const
{
    if (!data || length == 0)
        return 0;
    return Update(0, data, length);
}

DWORD Crc32::Update(DWORD crc, const void* data, unsigned length)
{
    static const Crc32Engine best = Resolve(Crc32Engine::Automatic);
    if (!data || length == 0)
        return crc;
    return ~UpdateRegister(~std::uint32_t(crc), static_cast<const BYTE*>(data), length, best);
}

DWORD Crc32::Update(DWORD crc, const void* data, unsigned length, Crc32Engine engine)
{
    if (!data || length == 0)
        return crc;
    return ~UpdateRegister(~std::uint32_t(crc), static_cast<const BYTE*>(data), length, Resolve(engine));
}
