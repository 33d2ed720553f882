// The three 32-bit hashes resources are registered under. No case folding:
// callers that want case-insensitive names lower-case them first. Usable at
// compile time, so that the type texts' hashes are constants.
#pragma once
#include <cstdint>

namespace name_hash_detail {
// The byte as the signed char of the original compilers, widened and then
// wrapped into 32 bits (0x80 adds 0xffffff80).
constexpr std::uint32_t SignedByte(char c)
{
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
}
}  // namespace name_hash_detail

// Bytes taken as signed values; the top bit of the result is cleared.
constexpr std::uint32_t HashRS(const char* text)
{
    std::uint32_t a = 0;
    std::uint32_t b = 63689;
    for (const char* p = text; p && *p; ++p) {
        a = a * b + name_hash_detail::SignedByte(*p);
        b *= 378551;
    }
    return a & 0x7fffffffu;
}

constexpr std::uint32_t HashJS(const char* text)
{
    std::uint32_t h = 1315423911u;
    for (const char* p = text; p && *p; ++p)
        h ^= (h << 5) + name_hash_detail::SignedByte(*p) + (h >> 2);
    return h & 0x7fffffffu;
}

// Bytes taken as unsigned values; the full 32 bits are kept.
constexpr std::uint32_t Hash31(const char* text)
{
    std::uint32_t h = 0;
    for (const char* p = text; p && *p; ++p)
        h = h * 31 + static_cast<unsigned char>(*p);
    return h;
}
