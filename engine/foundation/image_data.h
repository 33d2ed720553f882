// A decoded picture of one or more frames of equal size, stacked vertically
// in one pixel buffer (frame k starts at k * width * height * pixel size).
// Rows run top to bottom. Plain data: who made the buffers frees them, for
// registry pictures through FreeImageData.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/base/win_types.h"

// ImageData flags.
constexpr DWORD kImageTransparent = 0x1;    // the colour key applies
constexpr DWORD kImageGlobalPalette = 0x2;  // palette borrowed from the palette map
constexpr DWORD kImageOwnPalette = 0x4;     // the picture owns its palette
constexpr DWORD kImageAlpha = 0x8;          // pixels carry their own opacity
constexpr DWORD kImageFrameTimes = 0x10;    // several frames with frame times
constexpr DWORD kImageTrailer = 0x20;       // the sequence file had a trailer

// Colour key of a paletted picture in which no index is transparent.
constexpr DWORD kNoTransparentIndex = 256;
// Default colour key of 4-byte pictures (magenta as COLORREF).
constexpr DWORD kDefaultColourKey = 0xff00ff;

struct ImageData {
    DWORD resId = 0;            // the resource it belongs to, 0 for none
    WORD width = 0;             // of one frame
    WORD height = 0;
    BYTE* pixels = nullptr;
    DWORD bufferSize = 0;       // bytes in pixels
    DWORD colourKey = kDefaultColourKey;  // COLORREF, or a palette index when paletted
    WORD frameCount = 0;
    DWORD flags = 0;
    BYTE* palette = nullptr;    // colourCount entries of red, green, blue
    WORD colourCount = 0;
    int32_t* frameTimes = nullptr;  // one per frame, milliseconds
    WORD trailerHigh = 0;       // the sequence trailer's halves; nothing reads them
    WORD trailerLow = 0;
};

// Paletted: 1 byte per pixel (index), 2 with alpha (index, alpha).
// Otherwise 4 bytes: blue, green, red, alpha (255 opaque).
inline bool IsPaletted(const ImageData& image) { return (image.flags & (kImageGlobalPalette | kImageOwnPalette)) != 0; }
inline int PixelSize(const ImageData& image)
{
    if (!IsPaletted(image))
        return 4;
    return (image.flags & kImageAlpha) ? 2 : 1;
}
inline std::size_t FrameBytes(const ImageData& image)
{
    return std::size_t{image.width} * image.height * static_cast<std::size_t>(PixelSize(image));
}
// Frame k's first byte, or null when the buffer does not hold the whole frame.
inline BYTE* FramePixels(const ImageData& image, int k)
{
    std::size_t start = FrameBytes(image) * static_cast<std::size_t>(k);
    if (!image.pixels || k < 0 || start + FrameBytes(image) > image.bufferSize)
        return nullptr;
    return image.pixels + start;
}
// A global palette (flag 2) is borrowed even when flag 4 is set as well.
inline bool OwnsPalette(const ImageData& image)
{
    return (image.flags & kImageOwnPalette) && !(image.flags & kImageGlobalPalette);
}

// Frees what the picture owns (pixels, its own palette, frame times; all
// made with new[]) and clears every field.
void FreeImageData(ImageData& image);
