// Pictures in the common formats, decoded into ImageData: paletted when the
// picture has one colour table of up to 256 entries, else 4 bytes a pixel;
// animated GIF and MNG pictures keep every frame with its time.
#pragma once
#include <cstddef>

#include "engine/foundation/image_data.h"

enum PictureFormat {
    kPictureNone = 0,
    kPictureBmp = 1,
    kPictureGif = 2,
    kPictureJpg = 3,
    kPicturePng = 4,
    kPictureIco = 5,
    kPictureTif = 6,
    kPictureTga = 7,
    kPicturePcx = 8,
    kPictureWbmp = 9,
    kPictureWmf = 10,
    kPictureMng = 17,
};

// The format of a lower-cased extension with its dot (exact comparison);
// kPictureNone for any other.
PictureFormat PictureFormatFromExtension(const char* extension);

// The picture extension whose HashRS is hash, else "".
const char* ExtensionFromHash(DWORD hash);

// Decodes bytes with the format of extension into image, which arrives
// with its resource id, colour key (COLORREF) and flags 1. 1 on success;
// 0 for another extension or a picture that does not decode, with image
// left as it was.
int DecodePictureMemory(const BYTE* bytes, std::size_t count, const char* extension, ImageData& image);

// Reads the file whole and decodes it.
int DecodePictureFile(const char* path, const char* extension, ImageData& image);

// Frames shown for 10 ms or less (a delay of 0 or 1 hundredths) are shown
// this long instead, as browsers do.
constexpr int kMinimumFrameTime = 100;
