// The ".pps" decoder (layout in pps_format.h). Every length and count of the
// file is checked against the file and against the picture before it is
// used; a broken file is refused whole.
#pragma once
#include <cstddef>
#include <string>

#include "engine/foundation/image_data.h"

// Decodes a whole file into image and returns the total decoded size; 0
// when the file is refused, with image left as it was and error (when given)
// saying why. Fills size, frames, colour key, flags, colour count, the own
// palette (always 256 entries, so that any index stays inside), frame times,
// pixels and trailer; resId stays. With flag 2 the palette is left null and
// the global palette's name goes to paletteName for the caller to resolve.
DWORD DecodePps(const BYTE* bytes, std::size_t size, ImageData& image, std::string* paletteName,
                std::string* error = nullptr);

// Reads a 16- or 32-bit little-endian number.
inline WORD ReadLe16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
inline DWORD ReadLe32(const BYTE* p)
{
    return DWORD{p[0]} | (DWORD{p[1]} << 8) | (DWORD{p[2]} << 16) | (DWORD{p[3]} << 24);
}
