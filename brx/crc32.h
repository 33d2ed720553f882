// CRC-32 as zlib computes it (reflected 0xEDB88320, initial and final XOR
// 0xFFFFFFFF); it guards every wire frame.
#pragma once
#include "platform/base/win_types.h"

class Crc32 {
public:
    Crc32();

    // 0 for a null pointer or an empty input.
    DWORD Compute(const void* data, unsigned length) const;

    // Continues a running checksum (start with 0), as zlib's crc32 does.
    static DWORD Update(DWORD crc, const void* data, unsigned length);
};
