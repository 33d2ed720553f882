/*
 * Turns the bytes of a picture file into one ImageData, choosing the reader by extension and not
 * by content. DecodePictureFile loads the file and hands it to DecodePictureMemory, which collects
 * the frames as QImages through ReadFrames and asks SharedTable whether they can stay paletted. It
 * then writes one index byte or four colour bytes per pixel into a single stacked buffer. The
 * caller's image is replaced only after the last check has passed.
 */
#include "engine/foundation/picture_decoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/file_read.h"
#include "engine/foundation/name_hash.h"
#include "engine/foundation/pcx_reader.h"
#include "engine/foundation/picture_wmf.h"

namespace {

struct FormatName {
    const char* extension;
    PictureFormat format;
    const char* qtName;  // the Qt image reader's format, null for our own readers
};

constexpr FormatName kFormats[] = {
    {".gif", kPictureGif, "gif"},   {".bmp", kPictureBmp, "bmp"},   {".png", kPicturePng, "png"},
    {".jpg", kPictureJpg, "jpeg"},  {".ico", kPictureIco, "ico"},   {".tif", kPictureTif, "tiff"},
    {".tga", kPictureTga, "tga"},   {".mng", kPictureMng, "mng"},   {".pcx", kPicturePcx, nullptr},
    {".wbmp", kPictureWbmp, "wbmp"}, {".wmf", kPictureWmf, nullptr},
};

struct Frames {
    std::vector<QImage> images;
    std::vector<int> delays;  // milliseconds, as the file gives them
};

bool ReadFrames(const BYTE* bytes, std::size_t count, const FormatName& format, Frames& frames)
{
    if (format.format == kPicturePcx || format.format == kPictureWmf) {
        QImage image = format.format == kPicturePcx ? ReadPcx(bytes, count) : ReadWmf(bytes, count);
        if (image.isNull())
            return false;
        // Images and delays grow together, since the frame times are later looked up by frame
        // number.
        frames.images.push_back(image);
        frames.delays.push_back(0);
        return true;
    }
    // The 26 bytes leave room for the Targa footer added below: 8 zero bytes and the 18-byte
    // signature with its terminator.
    if (count > static_cast<std::size_t>(INT32_MAX) - 26)
        return false;
    // This wraps the caller's bytes without copying them, so they must stay alive while the reader
    // runs.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(count));
    // Qt reads only Targa files with the version-2 footer; older files get
    // an empty one (no extension or developer area).
    static const char kTargaSignature[] = "TRUEVISION-XFILE.";
    if (format.format == kPictureTga && !data.endsWith(QByteArray(kTargaSignature, sizeof kTargaSignature))) {
        data = QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(count));
        data.append(QByteArray(8, '\0'));
        data.append(kTargaSignature, sizeof kTargaSignature);
    }
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format.qtName);
    reader.setDecideFormatFromContent(false);
    // The limit keeps the number of frames within the WORD that frameCount is.
    while (frames.images.size() < 65535) {
        QImage image = reader.read();
        // A failed read ends the sequence; frames decoded before it are kept, and only an empty
        // list counts as failure.
        if (image.isNull())
            break;
        frames.images.push_back(image);
        frames.delays.push_back(reader.nextImageDelay());
        if (!reader.supportsAnimation())
            break;
    }
    return !frames.images.empty();
}

// One colour table shared by every frame, of 1 to 256 entries, whose
// entries are opaque or fully transparent: the picture stays paletted.
bool SharedTable(std::vector<QImage>& images)
{
    // Mono frames are widened in place to one byte per pixel, so that their rows can later be
    // copied as indices. If the answer turns out to be false, the converted frames still suit the
    // 4-byte path, which converts each frame again.
    for (auto& image : images) {
        if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB)
            image = image.convertToFormat(QImage::Format_Indexed8);
        if (image.format() != QImage::Format_Indexed8)
            return false;
    }
    const QList<QRgb> table = images.front().colorTable();
    if (table.isEmpty() || table.size() > 256)
        return false;
    // A paletted ImageData can mark one index as transparent but has no partial opacity per entry,
    // so a single entry with alpha 128 sends the picture to the 4-byte path.
    for (QRgb c : table)
        if (qAlpha(c) != 0 && qAlpha(c) != 255)
            return false;
    for (const auto& image : images)
        if (image.colorTable() != table)
            return false;
    return true;
}

// A COLORREF keeps red in its low byte, the reverse of QRgb, so the channels are compared one by
// one: key 0x0000ff matches pure red.
bool SameRgb(QRgb c, COLORREF key) { return qRed(c) == int(key & 0xff) && qGreen(c) == int((key >> 8) & 0xff) && qBlue(c) == int((key >> 16) & 0xff); }

}  // namespace

PictureFormat PictureFormatFromExtension(const char* extension)
{
    for (const auto& f : kFormats)
        if (extension && std::strcmp(extension, f.extension) == 0)
            return f.format;
    return kPictureNone;
}

const char* ExtensionFromHash(DWORD hash)
{
    static const char* const kNames[] = {".pps", ".bmp", ".png", ".gif", ".jpg", ".ico",
                                         ".tga", ".tif", ".mng", ".pcx", ".wbmp", ".wmf"};
    // HashRS clears its top bit, so a hash with bit 31 set matches no name. The list also holds
    // .pps, which kFormats lacks: DecodePictureMemory answers 0 for that extension.
    for (const char* name : kNames)
        if (HashRS(name) == hash)
            return name;
    return "";
}

int DecodePictureMemory(const BYTE* bytes, std::size_t count, const char* extension, ImageData& image)
{
    const FormatName* format = nullptr;
    for (const auto& f : kFormats)
        if (extension && std::strcmp(extension, f.extension) == 0)
            format = &f;
    if (!format || !bytes)
        return 0;
    Frames frames;
    if (!ReadFrames(bytes, count, *format, frames))
        return 0;
    // ImageData has one width and height for all frames, so a frame of another size refuses the
    // whole picture.
    const QSize size = frames.images.front().size();
    for (const auto& frame : frames.images)
        if (frame.size() != size)
            return 0;
    if (size.width() > 65535 || size.height() > 65535)
        return 0;

    // The copy carries the resource id over. Buffers that image already points to are replaced
    // without being freed, so it must not own any on entry.
    ImageData result = image;
    result.flags = kImageTransparent;
    result.width = static_cast<WORD>(size.width());
    result.height = static_cast<WORD>(size.height());
    result.frameCount = static_cast<WORD>(frames.images.size());
    // For these two formats transparency comes from the file itself, and the incoming colour key
    // is ignored.
    const bool ownKey = format->format == kPictureGif || format->format == kPicturePng;
    const bool paletted = SharedTable(frames.images);
    bool alpha = false;
    if (!paletted)
        for (const auto& frame : frames.images)
            alpha = alpha || frame.hasAlphaChannel();
    if (alpha)
        result.flags |= kImageAlpha;
    const std::size_t pixels = std::size_t{result.width} * result.height;
    // The factor has to agree with PixelSize for the final flags: 1 when paletted, because alpha
    // is then never set, and 4 otherwise. The product is taken in 64 bits since bufferSize is a
    // DWORD: one frame of 65535 by 65535 at 4 bytes needs 17179344900 bytes and is refused.
    const std::uint64_t total = std::uint64_t{pixels} * (paletted ? 1 : 4) * result.frameCount;
    if (total > 0xffffffffu)
        return 0;

    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[total]());
    std::unique_ptr<BYTE[]> palette;
    std::unique_ptr<std::int32_t[]> times;
    if (!buffer)
        return 0;
    std::size_t transparentPixels = 0;
    if (paletted) {
        const QList<QRgb> table = frames.images.front().colorTable();
        result.flags |= kImageOwnPalette;
        result.colourCount = static_cast<WORD>(table.size());
        // Room for 256 entries is made and zeroed whatever the table's size, so an index beyond
        // colourCount reads black instead of running past the buffer.
        palette.reset(new BYTE[256 * 3]());
        int transparentIndex = -1;
        for (int i = 0; i < table.size(); ++i) {
            palette[3 * i] = static_cast<BYTE>(qRed(table[i]));
            palette[3 * i + 1] = static_cast<BYTE>(qGreen(table[i]));
            palette[3 * i + 2] = static_cast<BYTE>(qBlue(table[i]));
            // GIF and PNG name their transparent entry; other formats take
            // the entry that equals the colour key exactly.
            bool transparent = ownKey ? qAlpha(table[i]) == 0 : SameRgb(table[i], image.colourKey);
            // The first match wins, as the picture can name only one transparent index.
            if (transparent && transparentIndex < 0)
                transparentIndex = i;
        }
        // From here on colourKey is an index and no longer a COLORREF; 256 lies above any index a
        // byte can hold.
        result.colourKey = transparentIndex >= 0 ? static_cast<DWORD>(transparentIndex) : kNoTransparentIndex;
        for (std::size_t k = 0; k < frames.images.size(); ++k) {
            const QImage& frame = frames.images[k];
            BYTE* out = buffer.get() + pixels * k;
            for (int y = 0; y < size.height(); ++y) {
                const uchar* row = frame.constScanLine(y);
                // QImage pads its rows to four bytes, so they are copied singly: a row 5 pixels
                // wide takes 8 bytes there and 5 here.
                std::memcpy(out + std::size_t(y) * size.width(), row, static_cast<std::size_t>(size.width()));
                for (int x = 0; x < size.width(); ++x)
                    transparentPixels += row[x] == transparentIndex;
            }
        }
    } else {
        for (std::size_t k = 0; k < frames.images.size(); ++k) {
            // One common format lets the loop below read each pixel as a QRgb with plain, not
            // premultiplied, colours.
            QImage frame = frames.images[k].convertToFormat(QImage::Format_ARGB32);
            BYTE* out = buffer.get() + pixels * 4 * k;
            for (int y = 0; y < size.height(); ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
                for (int x = 0; x < size.width(); ++x, out += 4) {
                    QRgb c = row[x];
                    out[0] = static_cast<BYTE>(qBlue(c));
                    out[1] = static_cast<BYTE>(qGreen(c));
                    out[2] = static_cast<BYTE>(qRed(c));
                    // When any frame has an alpha channel, the opacity of each pixel is stored as
                    // it is and the colour key is not consulted, whatever the format.
                    if (alpha) {
                        out[3] = static_cast<BYTE>(qAlpha(c));
                    } else if (!ownKey && SameRgb(c, image.colourKey)) {
                        // Formats without a transparent colour of their own
                        // take the colour key as theirs.
                        out[3] = 0;
                        ++transparentPixels;
                    } else {
                        out[3] = 255;
                    }
                }
            }
        }
    }
    // The flag was set in advance and goes when no pixel uses the transparency. A palette may name
    // index 7 as transparent while no pixel has it: the flag is cleared, though colourKey stays 7.
    if (!alpha && transparentPixels == 0)
        result.flags &= ~kImageTransparent;
    if (result.frameCount > 1) {
        result.flags |= kImageFrameTimes;
        times.reset(new std::int32_t[result.frameCount]);
        times[0] = kMinimumFrameTime;
        // From the second frame on, a delay of 10 becomes 100 while 20 stays 20.
        for (std::size_t k = 1; k < frames.delays.size(); ++k)
            times[k] = frames.delays[k] <= 10 ? kMinimumFrameTime : frames.delays[k];
    }
    result.bufferSize = static_cast<DWORD>(total);
    // Ownership leaves the smart pointers only here, after the last early return. A palette or
    // time table that was never made is released as null.
    result.pixels = buffer.release();
    result.palette = palette.release();
    result.frameTimes = times.release();
    image = result;
    return 1;
}

int DecodePictureFile(const char* path, const char* extension, ImageData& image)
{
    if (!path)
        return 0;
    // The reader gets a private copy of the path, so the caller's text cannot be changed.
    std::string copy = path;
    DWORD length = 0;
    // The file's bytes are freed with delete[] on every way out; the decoded picture keeps no
    // pointer into them.
    std::unique_ptr<char[]> bytes(ReadWholeFile(copy.data(), &length));
    if (!bytes)
        return 0;
    return DecodePictureMemory(reinterpret_cast<const BYTE*>(bytes.get()), length, extension, image);
}
