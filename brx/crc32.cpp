#include "brx/crc32.h"

#include <zlib.h>

// zlib's own CRC-32: the same polynomial and conditioning, and faster than a
// table of our own.
Crc32::Crc32() = default;

DWORD Crc32::Compute(const void* data, unsigned length) const
{
    if (!data || length == 0)
        return 0;
    return Update(0, data, length);
}

DWORD Crc32::Update(DWORD crc, const void* data, unsigned length)
{
    if (!data || length == 0)
        return crc;
    return static_cast<DWORD>(crc32(crc, static_cast<const Bytef*>(data), length));
}
