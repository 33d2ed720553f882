// The finished frame out to a bitmap, and a target's picture read back in,
// for 32-bit, 24-bit and 16-bit (5-6-5) displays.
#include <algorithm>
#include <cstring>

#include "engine/foundation/game_screen.h"

// The low bits are cut off, not rounded, and alpha is dropped: 0x00FF8040 becomes 0xFC08.
uint16_t GameScreen::PackPixel16(uint32_t p)
{
    return uint16_t((((p >> 16) & 0xF8) << 8) | (((p >> 8) & 0xFC) << 3) | ((p & 0xF8) >> 3));
}

// The bits lost in packing come back as 0, so 0xFC08 gives 0x00F88040 and white, 0xFFFF, gives
// 0x00F8FCF8.
uint32_t GameScreen::UnpackPixel16(uint16_t v)
{
    const uint32_t b = (v & 0x1Fu) << 3, g = (v & 0x7E0u) >> 3, r = (v & 0xF800u) >> 8;
    return b | (g << 8) | (r << 16);  // alpha 0
}

void GameScreen::WriteOut(HBITMAP bitmap)
{
    const size_t pixels = m_canvasPixels.size();
    // The packed buffers must already match the canvas in size; they are filled here, not resized.
    if (m_bytesPerPixel == 2 && m_out16.size() == pixels * 2) {
        for (size_t i = 0; i < pixels; ++i) {
            const uint16_t v = PackPixel16(m_canvasPixels[i]);
            std::memcpy(&m_out16[2 * i], &v, 2);
        }
        SetBitmapBits(bitmap, DWORD(m_out16.size()), m_out16.data());
    } else if (m_bytesPerPixel == 3 && m_out24.size() == pixels * 3) {
        // The first three bytes of a pixel in memory are blue, green and red; the alpha byte is
        // left behind.
        for (size_t i = 0; i < pixels; ++i)
            std::memcpy(&m_out24[3 * i], &m_canvasPixels[i], 3);
        SetBitmapBits(bitmap, DWORD(m_out24.size()), m_out24.data());
    } else {
        SetBitmapBits(bitmap, DWORD(pixels * 4), m_canvasPixels.data());
    }
}

// Relies on Render having just copied the target into the memory DC.
void GameScreen::ReadBackTarget()
{
    if (m_readBack != 2)
        return;
    const int32_t width = m_camera.viewWidth, height = m_camera.viewHeight;
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    // GetBitmapBits writes straight into this vector, so it must have the view's size first. The
    // canvas is rebuilt with it because assign may move the pixels.
    if (m_canvas.width != width || m_canvas.height != height || m_canvasPixels.size() != pixels) {
        m_canvasPixels.assign(pixels, 0);
        m_canvas = CanvasBuffer{m_canvasPixels.data(), width, height, 4, kDefaultColourKey};
    }
    const int bytes = m_bytesPerPixel;
    if (bytes == 4 || (bytes != 2 && bytes != 3)) {
        GetBitmapBits(m_bitmap, LONG(pixels * 4), m_canvasPixels.data());
    } else {
        std::vector<uint8_t> raw(pixels * size_t(bytes), 0);
        GetBitmapBits(m_bitmap, LONG(raw.size()), raw.data());
        for (size_t i = 0; i < pixels; ++i) {
            if (bytes == 2) {
                uint16_t v;
                std::memcpy(&v, &raw[2 * i], 2);
                m_canvasPixels[i] = UnpackPixel16(v);
            } else {
                m_canvasPixels[i] = uint32_t(raw[3 * i]) | uint32_t(raw[3 * i + 1]) << 8 | uint32_t(raw[3 * i + 2]) << 16;
            }
        }
    }
    // Render set the pixel size to that of the display; the canvas now holds 32-bit pixels again.
    m_canvas.pixelSize = 4;
}
