/*
 * Turns painted pictures and the palette into the bytes of the engine's formats, without touching
 * the disk. EncodePackage settles the flags for the whole picture first, then flattens frame after
 * frame into plain pixel bytes and passes them to the pps encoder. EncodePalette does the same for
 * the colour table. WriteSkin calls both and writes the results out, and it is there that a thrown
 * EncodeError is caught.
 */
#include "tools/artgen/package_writer.h"

#include "tools/artgen/palette.h"
#include "tools/pps/pps_encoder.h"

namespace artgen {

namespace {

constexpr std::uint32_t kTransparent = 0x1, kAlpha = 0x8, kFrameTimes = 0x10;

// Reads the rows as 32-bit pixels and runs before EncodePackage converts the frames, so it relies
// on Picture holding ARGB32. One pixel with alpha below 255 in any frame settles the answer for
// the whole picture.
bool SeeThrough(const Picture& picture)
{
    for (const QImage& frame : picture.frames)
        for (int y = 0; y < frame.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            for (int x = 0; x < frame.width(); ++x)
                if (qAlpha(row[x]) != 255)
                    return true;
        }
    return false;
}

QByteArray ToBytes(const pps::Bytes& bytes)
{
    // This constructor copies, so the result does not depend on the life of the source bytes.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

QByteArray EncodePackage(const Picture& picture)
{
    pps::Picture out;
    out.codec = 6;
    out.width = static_cast<std::uint16_t>(picture.width());
    out.height = static_cast<std::uint16_t>(picture.height());
    if (SeeThrough(picture))
        out.flags |= kTransparent | kAlpha;
    if (!picture.frameTimes.isEmpty())
        out.flags |= kFrameTimes;
    for (qsizetype i = 0; i < picture.frames.size(); ++i) {
        const QImage frame = picture.frames[i].convertToFormat(QImage::Format_ARGB32);
        // The package has a single width and height, taken from the first frame, so each frame has
        // to match it.
        if (frame.size() != picture.frames.front().size())
            throw pps::EncodeError("frames of different sizes in " + picture.file.toStdString());
        pps::Frame f;
        f.pixels.reserve(static_cast<size_t>(frame.width()) * frame.height() * 4);
        for (int y = 0; y < frame.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            // Bytes go out as blue, green, red, alpha, picked by name and so independent of the
            // machine's byte order: opaque kCinnabar becomes 2a 22 c3 ff.
            for (int x = 0; x < frame.width(); ++x)
                f.pixels.insert(f.pixels.end(), {static_cast<std::uint8_t>(qBlue(row[x])),
                                                 static_cast<std::uint8_t>(qGreen(row[x])),
                                                 static_cast<std::uint8_t>(qRed(row[x])),
                                                 static_cast<std::uint8_t>(qAlpha(row[x]))});
        }
        // With fewer times than frames, the remaining frames keep the default time of pps::Frame.
        if (i < picture.frameTimes.size())
            f.time = picture.frameTimes[i];
        out.frames.push_back(std::move(f));
    }
    return ToBytes(pps::EncodePps(out));
}

QByteArray EncodePalette()
{
    pps::Bytes triplets;
    for (const QColor& c : PaletteColours())
        triplets.insert(triplets.end(), {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                                         static_cast<std::uint8_t>(c.blue())});
    return ToBytes(pps::EncodeQuad(kPaletteName, triplets));
}

}  // namespace artgen
