#include "tools/artgen/ani_writer.h"

#include <cstdint>

#include "tools/artgen/le_bytes.h"

namespace artgen {

namespace {

// A RIFF chunk: four-character id, length, data, padded to an even length.
QByteArray Chunk(const char* id, const QByteArray& data)
{
    QByteArray out(id, 4);
    Put32(out, static_cast<std::uint32_t>(data.size()));
    out += data;
    if (data.size() % 2)
        out.append('\0');
    return out;
}

}  // namespace

QByteArray EncodeCur(const QImage& source, QPoint hotspot)
{
    const QImage frame = source.convertToFormat(QImage::Format_ARGB32);
    const int w = frame.width(), h = frame.height();
    const int maskStride = ((w + 31) / 32) * 4;
    const std::uint32_t imageBytes = 40 + w * h * 4 + maskStride * h;

    QByteArray out;
    Put16(out, 0);   // reserved
    Put16(out, 2);   // a cursor
    Put16(out, 1);   // one image
    out.append(static_cast<char>(w == 256 ? 0 : w));
    out.append(static_cast<char>(h == 256 ? 0 : h));
    out.append('\0');   // no colour table
    out.append('\0');
    Put16(out, static_cast<std::uint16_t>(hotspot.x()));
    Put16(out, static_cast<std::uint16_t>(hotspot.y()));
    Put32(out, imageBytes);
    Put32(out, 22);   // the image follows the 22-byte directory

    // Bitmap header: the height counts the colour rows and the mask rows.
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(w));
    Put32(out, static_cast<std::uint32_t>(2 * h));
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0);   // no compression
    Put32(out, static_cast<std::uint32_t>(w * h * 4 + maskStride * h));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    // Colour rows bottom up, blue, green, red, alpha.
    for (int y = h - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            out.append(static_cast<char>(qBlue(row[x])));
            out.append(static_cast<char>(qGreen(row[x])));
            out.append(static_cast<char>(qRed(row[x])));
            out.append(static_cast<char>(qAlpha(row[x])));
        }
    }
    // Mask rows bottom up: a set bit leaves the screen as it is.
    for (int y = h - 1; y >= 0; --y) {
        QByteArray bits(maskStride, '\0');
        const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (qAlpha(row[x]) == 0)
                bits[x / 8] = static_cast<char>(bits[x / 8] | (0x80 >> (x % 8)));
        out += bits;
    }
    return out;
}

QByteArray EncodeAni(const Cursor& cursor)
{
    const int frames = static_cast<int>(cursor.frames.size());
    QByteArray header;
    Put32(header, 36);                 // header size
    Put32(header, static_cast<std::uint32_t>(frames));
    Put32(header, static_cast<std::uint32_t>(frames));   // steps: each frame once, in order
    Put32(header, 0);                  // width and height, bit count and planes:
    Put32(header, 0);                  // taken from the frames themselves
    Put32(header, 0);
    Put32(header, 0);
    Put32(header, static_cast<std::uint32_t>(cursor.jiffies));
    Put32(header, 1);                  // the frames are cursor images

    QByteArray list("fram", 4);
    for (const QImage& frame : cursor.frames)
        list += Chunk("icon", EncodeCur(frame, cursor.hotspot));

    QByteArray body("ACON", 4);
    body += Chunk("anih", header);
    body += Chunk("LIST", list);
    return Chunk("RIFF", body);
}

}  // namespace artgen
