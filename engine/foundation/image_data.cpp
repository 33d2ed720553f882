/*
 * Releases a picture's buffers, testing palette ownership before the flags are reset.
 */
#include "engine/foundation/image_data.h"

void FreeImageData(ImageData& image)
{
    delete[] image.frameTimes;
    if (OwnsPalette(image))
        delete[] image.palette;
    delete[] image.pixels;
    image = ImageData{};
    image.colourKey = 0;
}
