/*
 * Turns picture files into a package of frames or a palette file. PackImages loads the pictures
 * before it builds anything, settles the flags and the palette, then rewrites each picture into
 * the byte layout that EncodePps expects. QuadFromImage takes the palette of one picture and
 * passes it to EncodeQuad. Unreadable files and unusable palettes throw EncodeError with the
 * file's name, so no partial result comes back.
 */
#include "tools/pps/image_frames.h"

#include <QImage>
#include <QImageReader>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/foundation/quad_palette.h"

namespace pps {
namespace {

// A null image alone carries no reason, so the picture goes through a reader whose error text can
// join the exception.
QImage Load(const std::string& file)
{
    QImageReader reader(QString::fromStdString(file));
    QImage image = reader.read();
    if (image.isNull())
        throw EncodeError("cannot read picture " + file + ": " + reader.errorString().toStdString());
    return image;
}

Bytes ReadFile(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw EncodeError("cannot read " + file);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

QuadPalette LoadQuad(const std::string& file)
{
    Bytes bytes = ReadFile(file);
    QuadPalette palette;
    std::string error;
    if (!palette.LoadMemory(bytes.data(), bytes.size(), &error))
        throw EncodeError(file + " is no palette: " + error);
    return palette;
}

// Copies the table as red, green, blue triplets without the alpha of its entries, so 16 entries
// give 48 bytes. A picture without a table, such as a true-colour PNG, is refused.
QuadPalette ColourTableOf(const QImage& image, const std::string& file)
{
    QList<QRgb> table = image.colorTable();
    if (table.isEmpty() || table.size() > 256)
        throw EncodeError(file + " has no colour table of up to 256 entries; give a palette file");
    Bytes triplets;
    for (QRgb c : table)
        triplets.insert(triplets.end(), {static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
                                         static_cast<std::uint8_t>(qBlue(c))});
    QuadPalette palette;
    palette.Set(triplets.data(), static_cast<int>(table.size()), "");
    return palette;
}

// Index of a colour in the palette: exact entries first, else the nearest.
class IndexMapper {
public:
    explicit IndexMapper(const QuadPalette& palette) : palette_(palette)
    {
        // Counts down so that the lowest index wins when a colour occurs twice: with the same
        // colour at 3 and 7, the value 7 is stored first and then overwritten by 3.
        for (int i = static_cast<int>(palette.count) - 1; i >= 0; --i) {
            const BYTE* c = palette.colours + i * 3;
            exact_[qRgb(c[0], c[1], c[2])] = i;
        }
    }
    std::uint8_t operator()(QRgb colour)
    {
        // qRgb makes opaque keys, so the alpha is forced to 255 before the lookup; otherwise a
        // half-transparent pixel would miss its exact entry. A nearest match is stored under its
        // key, so further pixels of that colour skip the search.
        QRgb key = colour | 0xff000000u;
        auto found = exact_.find(key);
        if (found == exact_.end())
            found = exact_.emplace(key, palette_.NearestIndex(qRed(colour), qGreen(colour), qBlue(colour))).first;
        return static_cast<std::uint8_t>(found->second);
    }

private:
    // Held by reference, so the palette must outlive the mapper.
    const QuadPalette& palette_;
    std::map<QRgb, int> exact_;
};

}  // namespace

Bytes PackImages(const std::vector<std::string>& files, const PackOptions& options)
{
    if (files.empty())
        throw EncodeError("no pictures given");
    std::vector<QImage> images;
    for (const auto& f : files)
        images.push_back(Load(f));
    const QSize size = images.front().size();
    for (std::size_t i = 0; i < images.size(); ++i)
        if (images[i].size() != size)
            throw EncodeError(files[i] + " differs in size from " + files.front());
    // Both sizes go into 16-bit fields below, where 65536 would turn into 0.
    if (size.width() > 65535 || size.height() > 65535)
        throw EncodeError("pictures are at most 65535 pixels wide and high");

    Picture picture;
    picture.codec = options.codec;
    picture.width = static_cast<std::uint16_t>(size.width());
    picture.height = static_cast<std::uint16_t>(size.height());
    picture.colourKey = options.colourKey;
    picture.zlibLevel = options.zlibLevel;
    picture.flags = (options.transparent ? 0x1u : 0u) | (options.alpha ? 0x8u : 0u);
    QuadPalette palette;
    if (options.kind == PixelKind::Index) {
        // The global file takes precedence when both palette files are given. Its name and entry
        // count travel in the package; the entries serve here just to map colours to indices.
        if (!options.globalPaletteFile.empty()) {
            palette = LoadQuad(options.globalPaletteFile);
            picture.flags |= 0x2;
            picture.paletteName = palette.name;
            picture.colourCount = static_cast<int>(palette.count);
        } else {
            palette = options.ownPaletteFile.empty() ? ColourTableOf(images.front(), files.front())
                                                     : LoadQuad(options.ownPaletteFile);
            picture.flags |= 0x4;
            picture.palette.assign(palette.colours, palette.colours + palette.count * 3);
        }
    }
    if (!options.times.empty()) {
        // Checked before the frame loop, which indexes times by frame when there is more than one.
        if (options.times.size() != 1 && options.times.size() != images.size())
            throw EncodeError("give one frame time, or one per frame");
        picture.flags |= 0x10;
    }
    if (options.trailer) {
        picture.flags |= 0x20;
        picture.trailer = options.trailerValue;
    }

    IndexMapper toIndex(palette);
    for (std::size_t k = 0; k < images.size(); ++k) {
        // Keeping indices needs the same table as the first picture's, since that is the one the
        // package carries; an index from a different table could name another colour. Other
        // pictures are mapped by colour, which also merges duplicate entries that kept indices
        // leave apart.
        const QImage& source = images[k];
        // An indexed picture that carries its own table keeps its indices.
        bool keepIndices = options.kind == PixelKind::Index && options.globalPaletteFile.empty() &&
                           options.ownPaletteFile.empty() && source.format() == QImage::Format_Indexed8 &&
                           source.colorTable() == images.front().colorTable();
        QImage argb = source.convertToFormat(QImage::Format_ARGB32);
        Frame frame;
        if (!options.times.empty())
            frame.time = options.times.size() == 1 ? options.times[0] : options.times[k];
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                QRgb c = argb.pixel(x, y);
                if (options.kind == PixelKind::Index) {
                    frame.pixels.push_back(keepIndices ? static_cast<std::uint8_t>(source.pixelIndex(x, y)) : toIndex(c));
                    if (options.alpha)
                        frame.pixels.push_back(static_cast<std::uint8_t>(qAlpha(c)));
                } else {
                    // The order is blue, green, red, alpha: opaque red becomes 0, 0, 255, 255. The
                    // fourth byte is there without alpha too, because the encoder counts four
                    // bytes for a colour pixel.
                    frame.pixels.insert(frame.pixels.end(),
                                        {static_cast<std::uint8_t>(qBlue(c)), static_cast<std::uint8_t>(qGreen(c)),
                                         static_cast<std::uint8_t>(qRed(c)),
                                         static_cast<std::uint8_t>(options.alpha ? qAlpha(c) : 255)});
                }
            }
        }
        picture.frames.push_back(std::move(frame));
    }
    return EncodePps(picture);
}

Bytes QuadFromImage(const std::string& name, const std::string& file)
{
    QImage image = Load(file);
    // An indexed picture gives its whole table in order, unused and repeated entries included, so
    // its indices stay valid for the palette.
    if (!image.colorTable().isEmpty()) {
        QuadPalette table = ColourTableOf(image, file);
        return EncodeQuad(name, Bytes(table.colours, table.colours + table.count * 3));
    }
    QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    Bytes triplets;
    std::map<QRgb, bool> seen;
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            QRgb c = rgb.pixel(x, y) | 0xff000000u;
            // The insertion succeeds just for a colour's first appearance: red, blue, red gives
            // two triplets. The size is tested afterwards, so 256 colours pass and the 257th
            // throws.
            if (seen.emplace(c, true).second) {
                if (seen.size() > 256)
                    throw EncodeError(file + " has more than 256 colours");
                triplets.insert(triplets.end(), {static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
                                                 static_cast<std::uint8_t>(qBlue(c))});
            }
        }
    }
    return EncodeQuad(name, triplets);
}

}  // namespace pps
