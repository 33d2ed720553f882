#include "brx/crc32.h"

#include <array>

namespace {

// Slicing-by-8 tables: table[0] is the classic byte table.
using CrcTables = std::array<std::array<DWORD, 256>, 8>;

constexpr CrcTables BuildTables()
{
    CrcTables t{};
    for (DWORD i = 0; i < 256; ++i) {
        DWORD c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (int s = 1; s < 8; ++s)
        for (DWORD i = 0; i < 256; ++i)
            t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    return t;
}

constexpr CrcTables kTables = BuildTables();

}  // namespace

Crc32::Crc32() = default;

DWORD Crc32::Compute(const void* data, unsigned length) const
{
    if (!data || length == 0)
        return 0;
    return Update(0, data, length);
}

DWORD Crc32::Update(DWORD crc, const void* data, unsigned length)
{
    const BYTE* p = static_cast<const BYTE*>(data);
    DWORD c = ~crc;
    while (length >= 8) {
        DWORD lo = c ^ (DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24);
        DWORD hi = DWORD(p[4]) | DWORD(p[5]) << 8 | DWORD(p[6]) << 16 | DWORD(p[7]) << 24;
        c = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
            kTables[4][lo >> 24] ^ kTables[3][hi & 0xFF] ^ kTables[2][(hi >> 8) & 0xFF] ^
            kTables[1][(hi >> 16) & 0xFF] ^ kTables[0][hi >> 24];
        p += 8;
        length -= 8;
    }
    while (length--)
        c = kTables[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
    return ~c;
}
