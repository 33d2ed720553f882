// Nearest-neighbour resizing of a picture rectangle into a new buffer, for the
// blitter's work copies and the text canvas.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/base/win_types.h"

// Target pixel (j, i) takes source column min((j * stepX) >> 10, width - 1)
// and row min((i * stepY) >> 10, height - 1) of the rectangle, with step =
// (size * 1024) / target size. The new buffer is zero-filled, targetWidth x
// targetHeight pixels; null when a target size is 0 or less or the rectangle
// does not lie inside the picture.
std::unique_ptr<uint32_t[]> ScaleRect32(const uint32_t* pixels, int32_t pictureWidth, int32_t pictureHeight,
                                        int32_t sourceX, int32_t sourceY, int32_t width, int32_t height,
                                        int32_t targetWidth, int32_t targetHeight);

// The same for palette pixels: (index, alpha) pairs with picture flag 8, else
// one index byte. The buffer has room for two bytes per target pixel either way.
std::unique_ptr<uint8_t[]> ScaleRectIndexed(const uint8_t* pixels, int32_t pictureWidth, int32_t pictureHeight,
                                            int32_t sourceX, int32_t sourceY, int32_t width, int32_t height,
                                            int32_t targetWidth, int32_t targetHeight, DWORD pictureFlags);

// Sizes whose pixel count is above this are refused (a stray draw size must
// not ask for gigabytes).
constexpr int64_t kMaxScaledPixels = int64_t(1) << 26;
