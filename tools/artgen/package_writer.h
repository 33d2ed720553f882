// Pictures and the palette in the engine's own file formats.
#pragma once
#include <QByteArray>

#include "tools/artgen/picture.h"

namespace artgen {

// The name "pal.quad" carries inside.
inline constexpr const char* kPaletteName = "pal";

// A ".pps" package: true colour, with alpha when any pixel is see-through,
// frame times when the picture has them. Throws pps::EncodeError for a
// picture whose frames differ in size.
QByteArray EncodePackage(const Picture& picture);
// "pal.quad": the palette of the skin.
QByteArray EncodePalette();

}  // namespace artgen
