// Packages and palettes made from picture files (PNG or any format Qt
// reads), for the command-line packer and the art build.
#pragma once
#include <string>
#include <vector>

#include "tools/pps/pps_encoder.h"

namespace pps {

enum class PixelKind { Colour, Index };

struct PackOptions {
    int codec = 6;
    PixelKind kind = PixelKind::Colour;
    bool alpha = false;              // keep the pictures' alpha (flag 8)
    bool transparent = false;        // flag 1 with colourKey
    std::uint32_t colourKey = 0xff00ff;  // COLORREF, or a palette index for index pictures
    // Index pictures: a ".quad" to name as the global palette (flag 2), or
    // one to carry as the own palette (flag 4); with neither the first
    // picture's own colour table is carried.
    std::string globalPaletteFile;
    std::string ownPaletteFile;
    std::vector<std::int32_t> times;  // one per frame, or one for all; empty: no frame times
    bool trailer = false;
    std::uint32_t trailerValue = 0;
    int zlibLevel = 9;
};

// The package of the files as frames, in order; all of one size. Colours
// that a palette lacks take its nearest entry. Throws EncodeError.
Bytes PackImages(const std::vector<std::string>& files, const PackOptions& options);

// A ".quad" palette of a picture: the colour table of an indexed picture,
// else its distinct colours in reading order (at most 256). Throws EncodeError.
Bytes QuadFromImage(const std::string& name, const std::string& file);

}  // namespace pps
