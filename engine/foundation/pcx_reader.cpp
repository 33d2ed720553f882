/*
 * Decodes a PCX picture held in memory into a QImage, one scan line at a time. ReadPcx checks the
 * header and takes the size and layout from it, then calls ReadLine once per row. The read
 * position is shared between those calls, so rows must be read in order. A decoded line holds its
 * planes one after another.
 */
#include "engine/foundation/pcx_reader.h"

#include <vector>

namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kPaletteSize = 769;  // 0x0C and 256 triplets

int Le16(const unsigned char* p) { return p[0] | (p[1] << 8); }

// One scan line of all planes; runs may cross plane boundaries, so the
// line is decoded as one stream. False when the data ends first.
bool ReadLine(const unsigned char* bytes, std::size_t end, std::size_t& at, bool coded, std::vector<unsigned char>& line)
{
    std::size_t filled = 0;
    while (filled < line.size()) {
        if (at >= end)
            return false;
        unsigned char b = bytes[at++];
        std::size_t count = 1;
        // Two set top bits mark a run whose length is the low six bits: 0xC5 0x07 writes five
        // bytes of 7.
        if (coded && (b & 0xC0) == 0xC0) {
            count = b & 0x3F;
            if (at >= end)
                return false;
            b = bytes[at++];
        }
        // A run longer than the rest of the line is cut there; nothing carries over to the next
        // row.
        for (std::size_t i = 0; i < count && filled < line.size(); ++i)
            line[filled++] = b;
    }
    return true;
}

}  // namespace

QImage ReadPcx(const unsigned char* bytes, std::size_t size)
{
    if (!bytes || size < kHeaderSize || bytes[0] != 0x0A || bytes[2] > 1)
        return {};
    const bool coded = bytes[2] == 1;
    const int bitsPerPixel = bytes[3];
    // Both corners are inclusive: 0 to 319 gives a width of 320.
    const int width = Le16(bytes + 8) - Le16(bytes + 4) + 1;
    const int height = Le16(bytes + 10) - Le16(bytes + 6) + 1;
    const int planes = bytes[65];
    const int bytesPerLine = Le16(bytes + 66);
    const bool paletted = planes == 1 && bitsPerPixel == 8;
    const bool trueColour = planes == 3 && bitsPerPixel == 8;
    if ((!paletted && !trueColour) || width <= 0 || height <= 0 || bytesPerLine < width)
        return {};
    std::size_t end = size;
    if (paletted) {
        if (size < kHeaderSize + kPaletteSize || bytes[size - kPaletteSize] != 0x0C)
            return {};
        // Pixel data must stop before the table, or a short file would have its colours read as
        // pixels.
        end = size - kPaletteSize;
    }
    QImage image(width, height, paletted ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    if (paletted) {
        QList<QRgb> table;
        const unsigned char* p = bytes + size - 768;
        for (int i = 0; i < 256; ++i)
            table.push_back(qRgb(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
        image.setColorTable(table);
    }
    std::vector<unsigned char> line(static_cast<std::size_t>(bytesPerLine) * planes);
    std::size_t at = kHeaderSize;
    for (int y = 0; y < height; ++y) {
        if (!ReadLine(bytes, end, at, coded, line))
            return {};
        uchar* row = image.scanLine(y);
        if (paletted) {
            std::copy(line.begin(), line.begin() + width, row);
            continue;
        }
        auto* pixels = reinterpret_cast<QRgb*>(row);
        for (int x = 0; x < width; ++x)
            pixels[x] = qRgb(line[x], line[bytesPerLine + x], line[2 * bytesPerLine + x]);
    }
    return image;
}
