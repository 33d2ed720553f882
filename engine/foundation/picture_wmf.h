// Windows metafiles rendered to a picture at screen resolution (96 dpi)
// through libwmf.
#pragma once
#include <QImage>
#include <cstddef>

// ARGB32; a null image for a metafile libwmf cannot play.
QImage ReadWmf(const unsigned char* bytes, std::size_t size);
