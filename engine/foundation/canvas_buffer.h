// The engine's 32-bit drawing surfaces: the canvas, its background and output
// buffers, and the destination of every blit.
//
// Canvas pixels are 32 bits, bytes B, G, R, A in memory (0xAARRGGBB as a
// little-endian word), rows top to bottom with no gap. Alpha 0 means nothing
// drawn there, 255 drawn and opaque.
#pragma once
#include <cstdint>

#include "engine/foundation/image_data.h"  // kDefaultColourKey, which as a tint means none
#include "platform/base/win_types.h"

struct CanvasBuffer {
    void* pixels = nullptr;  // owned by the record's owner
    int32_t width = 0;
    int32_t height = 0;
    int32_t pixelSize = 0;  // bytes per pixel of what the buffer holds
    COLORREF colourKey = 0;
};

// A COLORREF (0x00BBGGRR) as an opaque canvas pixel: red and blue swap places.
constexpr uint32_t CanvasPixelFromColour(COLORREF colour)
{
    return 0xFF000000u | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}
