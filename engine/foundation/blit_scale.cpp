/*
 * Resizes by walking the source in steps of 1/1024 pixel and copying whole pixels, without
 * blending. Both public functions first ask ScalingFits, then allocate the target and pass it to
 * Scale with the bytes per pixel. Scale checks nothing itself, so that order must stay. A null
 * result means either a refused size or no memory.
 */
#include "engine/foundation/blit_scale.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/foundation/image_data.h"

namespace {

bool ScalingFits(int32_t pictureWidth, int32_t pictureHeight, int32_t sx, int32_t sy, int32_t w, int32_t h,
                 int32_t tw, int32_t th)
{
    // The products and sums are 64-bit, so huge sizes or offsets fail the test instead of wrapping
    // past it.
    return tw > 0 && th > 0 && int64_t(tw) * th <= kMaxScaledPixels && w > 0 && h > 0 && sx >= 0 && sy >= 0 &&
           int64_t(sx) + w <= pictureWidth && int64_t(sy) + h <= pictureHeight;
}

// Copies the rectangle's pixels of `bytes` bytes each into the target.
template <int bytes>
void Scale(const uint8_t* pixels, int32_t pictureWidth, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t tw,
           int32_t th, uint8_t* out)
{
    // Widening 3 columns to 5 gives a step of 3072 / 5 = 614, and the target columns read source
    // columns 0, 0, 1, 1, 2.
    const int64_t stepX = (int64_t(w) * 1024) / tw;
    const int64_t stepY = (int64_t(h) * 1024) / th;
    for (int32_t i = 0; i < th; ++i) {
        const int64_t row = std::min<int64_t>((i * stepY) >> 10, h - 1);
        const uint8_t* src = pixels + ((sy + row) * pictureWidth + sx) * bytes;
        uint8_t* dst = out + int64_t(i) * tw * bytes;
        // At equal widths the step is exactly 1024, so each column maps to itself and the row can
        // be copied whole.
        if (tw == w) {
            std::memcpy(dst, src, size_t(w) * bytes);
            continue;
        }
        for (int32_t j = 0; j < tw; ++j) {
            const int64_t column = std::min<int64_t>((j * stepX) >> 10, w - 1);
            std::memcpy(dst + int64_t(j) * bytes, src + column * bytes, bytes);
        }
    }
}

}  // namespace

std::unique_ptr<uint32_t[]> ScaleRect32(const uint32_t* pixels, int32_t pictureWidth, int32_t pictureHeight,
                                        int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t tw, int32_t th)
{
    if (!pixels || !ScalingFits(pictureWidth, pictureHeight, sx, sy, w, h, tw, th))
        return nullptr;
    std::unique_ptr<uint32_t[]> out(new (std::nothrow) uint32_t[size_t(tw) * th]());
    if (out)
        Scale<4>(reinterpret_cast<const uint8_t*>(pixels), pictureWidth, sx, sy, w, h, tw, th,
                 reinterpret_cast<uint8_t*>(out.get()));
    return out;
}

std::unique_ptr<uint8_t[]> ScaleRectIndexed(const uint8_t* pixels, int32_t pictureWidth, int32_t pictureHeight,
                                            int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t tw, int32_t th,
                                            DWORD pictureFlags)
{
    if (!pixels || !ScalingFits(pictureWidth, pictureHeight, sx, sy, w, h, tw, th))
        return nullptr;
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[size_t(tw) * th * 2]());
    if (!out)
        return out;
    // Without alpha the pixels are packed one byte each into the first half of the buffer, and the
    // rest stays 0.
    if (pictureFlags & kImageAlpha)
        Scale<2>(pixels, pictureWidth, sx, sy, w, h, tw, th, out.get());
    else
        Scale<1>(pixels, pictureWidth, sx, sy, w, h, tw, th, out.get());
    return out;
}
