// Contact sheets: every picture with its frames, name and size on one page, to
// look at what the generator painted.
#pragma once
#include <QImage>
#include <vector>

#include "tools/artgen/picture.h"

namespace artgen {

// Pictures in rows, each with all its frames side by side over a felt and a
// checker strip (so that both the look on the table and the transparency show),
// `zoom` times their size; a new page starts where a page would grow taller
// than pageHeight.
std::vector<QImage> ContactSheets(const std::vector<Picture>& pictures, int width, int pageHeight,
                                  int zoom = 1);

}  // namespace artgen
