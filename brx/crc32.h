// CRC-32 as zlib computes it (reflected 0xEDB88320, initial and final XOR
// 0xFFFFFFFF); it guards every wire frame.
#pragma once
#include "platform/base/win_types.h"

enum class Crc32Engine {
    Automatic,    // the widest the processor has
    Portable,     // tables, eight bytes a step
    Folding,      // carry-less multiply, 128 bits a lane
    WideFolding,  // carry-less multiply, 256 bits a lane
};

// Whether the processor can run the engine (Automatic and Portable always).
bool Crc32EngineAvailable(Crc32Engine engine);

class Crc32 {
public:
    Crc32();

    // 0 for a null pointer or an empty input.
    DWORD Compute(const void* data, unsigned length) const;

    // The same when progress is no window. Given a progress bar, a worker
    // checks a private copy of the bytes and moves the bar; its thread handle
    // is returned (crc32_progress.h, built with the windows in brx_controls).
    DWORD_PTR Compute(const void* data, unsigned length, HWND progress) const;

    // Continues a running checksum (start with 0), as zlib's crc32 does.
    static DWORD Update(DWORD crc, const void* data, unsigned length);

    // The same with a chosen engine; one the processor lacks falls back to
    // the next narrower. Every engine gives the same value.
    static DWORD Update(DWORD crc, const void* data, unsigned length, Crc32Engine engine);
};
