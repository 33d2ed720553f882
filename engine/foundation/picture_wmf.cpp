#include "engine/foundation/picture_wmf.h"

#include <libwmf/api.h>
#include <libwmf/gd.h>
#include <libwmf/gd/gd.h>

#include <cstdlib>
#include <vector>

namespace {

// libwmf hands the rendered picture over and keeps no reference to it, but
// exports no way to free it: its true-colour picture is the image record,
// the row table and one block of all rows, each from malloc.
void FreeRendered(void* rendered)
{
    auto* image = static_cast<gdImagePtr>(rendered);
    if (!image || !image->trueColor || !image->tpixels || wmf_gd_image_pixels(image) != image->tpixels[0])
        return;  // not the layout known here: leave it rather than free wrongly
    std::free(image->tpixels[0]);
    std::free(image->tpixels);
    std::free(image);
}

constexpr double kScreenDpi = 96.0;
constexpr unsigned kMostPixels = 16u << 20;  // a bound for what the file asks to render

}  // namespace

QImage ReadWmf(const unsigned char* bytes, std::size_t size)
{
    if (!bytes || size == 0 || size > 0x7fffffff)
        return {};
    wmfAPI* api = nullptr;
    wmfAPI_Options options{};
    options.function = wmf_gd_function;
    // The library's own messages stay quiet: the caller logs a failed picture.
    const unsigned long flags = WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG | WMF_OPT_FUNCTION;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        if (api)
            wmf_api_destroy(api);
        return {};
    }
    QImage image;
    wmf_gd_t* device = WMF_GD_GetData(api);
    device->type = wmf_gd_image;
    // libwmf only reads the buffer, though its interface takes it writable.
    std::vector<unsigned char> copy(bytes, bytes + size);
    wmfD_Rect box;
    unsigned int width = 0, height = 0;
    if (wmf_mem_open(api, copy.data(), static_cast<long>(copy.size())) == wmf_E_None) {
        if (wmf_scan(api, 0, &box) == wmf_E_None &&
            wmf_display_size(api, &width, &height, kScreenDpi, kScreenDpi) == wmf_E_None && width > 0 &&
            height > 0 && width <= 65535 && height <= 65535 && width * height <= kMostPixels) {
            device->bbox = box;
            device->width = width;
            device->height = height;
            if (wmf_play(api, 0, &box) == wmf_E_None && device->gd_image) {
                // gd's pixels: 0x7f000000 transparency (0 opaque), then red, green, blue.
                const int* pixels = wmf_gd_image_pixels(device->gd_image);
                if (pixels) {
                    image = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
                    for (unsigned y = 0; y < height; ++y) {
                        auto* row = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
                        for (unsigned x = 0; x < width; ++x) {
                            auto p = static_cast<unsigned>(pixels[y * width + x]);
                            int alpha = 255 - static_cast<int>(((p >> 24) & 0x7f) * 255 / 127);
                            row[x] = qRgba((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, alpha);
                        }
                    }
                }
                FreeRendered(device->gd_image);
                device->gd_image = nullptr;
            }
        }
        wmf_mem_close(api);
    }
    wmf_api_destroy(api);
    return image;
}
