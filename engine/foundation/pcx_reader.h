// A reader for PCX pictures: 8-bit paletted (one plane, the 256-colour table
// at the end) and 24-bit (three planes), run-length coded or plain.
#pragma once
#include <QImage>
#include <cstddef>

// Indexed8 or RGB32; a null image for anything else or a broken file.
QImage ReadPcx(const unsigned char* bytes, std::size_t size);
