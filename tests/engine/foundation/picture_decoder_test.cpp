// Pictures in the common formats: each decoded from a small file a test
// writes (through Qt's writers, or by hand where Qt has none).
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zlib.h>

#include "engine/foundation/name_hash.h"
#include "engine/foundation/picture_decoder.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Encodes an image in memory and needs a Qt writer for the named format. A failed write is
// reported but doesn't stop the test; the caller then gets whatever bytes there are.
Bytes Written(const QImage& image, const char* format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return Bytes(data.begin(), data.end());
}

// A decoded picture that frees itself; it arrives as the registry makes it.
struct Picture {
    int result = 0;
    ImageData image;
    Picture(const Bytes& bytes, const char* extension)
    {
        // The decoder reads and fills the same record, so these values must be set before the
        // call. The tests rely on them afterwards: resId has to survive, and kImageTransparent
        // starts out set, so an opaque result shows that the decoder cleared it.
        image.resId = 5;
        image.colourKey = kDefaultColourKey;
        image.flags = kImageTransparent;
        result = DecodePictureMemory(bytes.data(), bytes.size(), extension, image);
    }
    ~Picture() { FreeImageData(image); }
    const BYTE* Pixel(int frame, int x, int y) const
    {
        // Rows follow each other without padding: with a width of 3, pixel (1, 1) is number 4. A
        // pixel takes one byte when paletted and four in true colour.
        return FramePixels(image, frame) + (std::size_t(y) * image.width + x) * PixelSize(image);
    }
};

// Each row starts two entries further on, modulo the table size, so with three entries
// neighbouring rows differ. In this format setPixel takes an index that must exist in the colour
// table, so the table is set first.
QImage Indexed(const QList<QRgb>& table, int w, int h)
{
    QImage image(w, h, QImage::Format_Indexed8);
    image.setColorTable(table);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, static_cast<uint>((x + 2 * y) % table.size()));
    return image;
}

TEST(Pictures, PalettedBmpTakesTheMagentaEntryAsTransparentIndex)
{
    Picture p(Written(Indexed({qRgb(1, 2, 3), qRgb(255, 0, 255), qRgb(9, 9, 9)}, 5, 3), "bmp"), ".bmp");
    ASSERT_EQ(p.result, 1);
    EXPECT_TRUE(p.image.flags & kImageOwnPalette);
    EXPECT_TRUE(p.image.flags & kImageTransparent);
    EXPECT_EQ(PixelSize(p.image), 1);
    // The key goes in as a colour and comes out as an index: entry 1 is the magenta one.
    EXPECT_EQ(p.image.colourKey, 1u);
    EXPECT_EQ(p.image.resId, 5u);
    // Indexed wrote (1 + 0) % 3 = 1 here; with the rows upside down this would be the last row's
    // (1 + 4) % 3 = 2.
    EXPECT_EQ(*p.Pixel(0, 1, 0), 1);
    EXPECT_EQ(*p.Pixel(0, 0, 1), 2);  // rows run top to bottom
    // The palette holds three bytes an entry, so offset 3 is the red of entry 1.
    EXPECT_EQ(p.image.palette[3], 255);
}

TEST(Pictures, PalettedBmpWithoutTheKeyColourIsNotTransparent)
{
    // The match has to be exact: a red of 254 isn't the key colour, so the flag set before
    // decoding is cleared and the key becomes the value for no index.
    Picture p(Written(Indexed({qRgb(1, 2, 3), qRgb(254, 0, 255)}, 4, 2), "bmp"), ".bmp");
    ASSERT_EQ(p.result, 1);
    EXPECT_FALSE(p.image.flags & kImageTransparent);
    EXPECT_EQ(p.image.colourKey, kNoTransparentIndex);
}

TEST(Pictures, SixteenColourPictureIsPalettedWithSixteenEntries)
{
    QList<QRgb> table;
    for (int i = 0; i < 16; ++i)
        table.push_back(qRgb(i * 16, 0, 0));
    // The indices x + 2y run from 0 to 21 and wrap at 16, so all sixteen entries are used, while a
    // pixel still takes a whole byte.
    Picture p(Written(Indexed(table, 8, 8), "png"), ".png");
    ASSERT_EQ(p.result, 1);
    EXPECT_EQ(p.image.colourCount, 16);
    EXPECT_EQ(PixelSize(p.image), 1);
}

TEST(Pictures, TrueColourKeyPixelsAreTransparentOutsideGifAndPng)
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    // This single pixel is enough to keep the transparency flag on the BMP; its alpha of 0 marks
    // the spot.
    image.setPixel(2, 1, qRgb(255, 0, 255));
    Picture bmp(Written(image, "bmp"), ".bmp");
    ASSERT_EQ(bmp.result, 1);
    EXPECT_EQ(PixelSize(bmp.image), 4);
    EXPECT_TRUE(bmp.image.flags & kImageTransparent);
    EXPECT_EQ(bmp.Pixel(0, 2, 1)[3], 0);
    const BYTE* plain = bmp.Pixel(0, 0, 0);
    EXPECT_EQ(plain[0], 30);  // blue, green, red, alpha
    EXPECT_EQ(plain[2], 10);
    EXPECT_EQ(plain[3], 255);
    // A PNG has no colour key of its own: the same picture stays opaque.
    Picture png(Written(image, "png"), ".png");
    ASSERT_EQ(png.result, 1);
    EXPECT_FALSE(png.image.flags & kImageTransparent);
    EXPECT_EQ(png.Pixel(0, 2, 1)[3], 255);
}

TEST(Pictures, TrueColourWithoutKeyPixelsEndsWithoutTransparencyAndOpaque)
{
    QImage image(3, 3, QImage::Format_RGB32);
    image.fill(qRgb(0, 128, 0));
    for (const char* format : {"bmp", "jpeg", "tiff"}) {
        SCOPED_TRACE(format);
        // Qt's format names differ from the extensions used here: jpeg becomes .jpg and tiff .tif.
        std::string extension = std::string(".") + (std::strcmp(format, "jpeg") == 0 ? "jpg" : std::strcmp(format, "tiff") == 0 ? "tif" : format);
        Picture p(Written(image, format), extension.c_str());
        ASSERT_EQ(p.result, 1);
        EXPECT_EQ(p.image.flags, 0u);
        // 3 x 3 pixels of 4 bytes make 36. The loop below starts at 3 and steps by 4, so it meets
        // just the alpha bytes, which the lossy colours of a JPEG can't disturb.
        EXPECT_EQ(p.image.bufferSize, 36u);
        for (std::size_t i = 3; i < p.image.bufferSize; i += 4)
            EXPECT_EQ(p.image.pixels[i], 255);
    }
}

TEST(Pictures, AlphaChannelIsKept)
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(qRgba(200, 100, 50, 255));
    image.setPixel(1, 1, qRgba(200, 100, 50, 77));
    for (const char* format : {"png", "ico"}) {
        SCOPED_TRACE(format);
        Picture p(Written(image, format), format[0] == 'p' ? ".png" : ".ico");
        ASSERT_EQ(p.result, 1);
        EXPECT_TRUE(p.image.flags & kImageAlpha);
        EXPECT_EQ(p.Pixel(0, 1, 1)[3], 77);
        EXPECT_EQ(p.Pixel(0, 0, 0)[3], 255);
    }
}

TEST(Pictures, WbmpIsTwoColours)
{
    QImage image(8, 2, QImage::Format_Mono);
    image.fill(0);
    image.setPixel(3, 1, 1);
    Picture p(Written(image, "wbmp"), ".wbmp");
    // Only success and size are checked; how the two colours are stored is left open.
    ASSERT_EQ(p.result, 1);
    EXPECT_EQ(p.image.width, 8);
    EXPECT_EQ(p.image.height, 2);
}

// ---- formats written by hand -----------------------------------------------

void Le16(Bytes& b, unsigned v) { b.insert(b.end(), {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)}); }

// An animated GIF of 2 x 2 frames over four colours; every pixel is sent as
// its own code after a clear code, so no code table builds up.
Bytes Gif(const std::vector<int>& delays, const std::vector<int>& colours)
{
    // colours needs at least as many entries as delays, each from 0 to 3, because 4 and 5 serve as
    // the clear and end codes below.
    Bytes g = {'G', 'I', 'F', '8', '9', 'a'};
    Le16(g, 2);
    Le16(g, 2);
    g.insert(g.end(), {0xF1, 0, 0});
    g.insert(g.end(), {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    const char loop[] = "NETSCAPE2.0";
    g.insert(g.end(), {0x21, 0xFF, 0x0B});
    // The array also holds a terminator, so exactly eleven characters are copied, to match the
    // length byte 0x0B.
    g.insert(g.end(), loop, loop + 11);
    g.insert(g.end(), {0x03, 0x01, 0x00, 0x00, 0x00});
    for (std::size_t f = 0; f < delays.size(); ++f) {
        g.insert(g.end(), {0x21, 0xF9, 0x04, 0x04});
        Le16(g, static_cast<unsigned>(delays[f]));
        g.insert(g.end(), {0x00, 0x00, 0x2C});
        Le16(g, 0);
        Le16(g, 0);
        Le16(g, 2);
        Le16(g, 2);
        g.push_back(0);
        g.push_back(2);  // minimum code size: clear 4, end 5, three-bit codes
        std::vector<int> codes;
        for (int i = 0; i < 4; ++i)
            codes.insert(codes.end(), {4, colours[f]});
        codes.push_back(5);
        Bytes packed;
        unsigned bits = 0, count = 0;
        // Codes are packed from the low bit up. For colour 1 the first three codes 4, 1, 4 give 4
        // + 8 + 256 = 268: the byte 12 goes out and one bit stays behind. A frame has nine codes,
        // 27 bits, so three full bytes leave 3 bits that must still be written after the loop.
        for (int c : codes) {
            bits |= static_cast<unsigned>(c) << count;
            count += 3;
            while (count >= 8) {
                packed.push_back(static_cast<unsigned char>(bits));
                bits >>= 8;
                count -= 8;
            }
        }
        if (count)
            packed.push_back(static_cast<unsigned char>(bits));
        // The length, 4 for these frames, has a single byte, so one block can hold at most 255;
        // the zero after the data ends the blocks.
        g.push_back(static_cast<unsigned char>(packed.size()));
        g.insert(g.end(), packed.begin(), packed.end());
        g.push_back(0);
    }
    g.push_back(0x3B);
    return g;
}

// The red, green and blue of a pixel whatever its kind.
std::array<int, 3> Rgb(const Picture& p, int frame, int x, int y)
{
    const BYTE* px = p.Pixel(frame, x, y);
    if (PixelSize(p.image) == 4)
        return {px[2], px[1], px[0]};
    // Palette entries are stored red first, true-colour pixels blue first, hence the opposite
    // order of the two returns.
    const BYTE* entry = p.image.palette + px[0] * 3;
    return {entry[0], entry[1], entry[2]};
}

TEST(Pictures, AnimatedGifKeepsItsFramesAndDelays)
{
    Picture p(Gif({7, 20, 0, 1, 35}, {1, 2, 3, 1, 2}), ".gif");
    ASSERT_EQ(p.result, 1);
    EXPECT_EQ(p.image.frameCount, 5);
    EXPECT_TRUE(p.image.flags & kImageFrameTimes);
    // The frames share one buffer, 2 x 2 pixels each. PixelSize keeps the check valid whether the
    // result is paletted or true colour.
    EXPECT_EQ(p.image.bufferSize, 5u * 4 * PixelSize(p.image));
    ASSERT_NE(p.image.frameTimes, nullptr);
    // Frame 0 shows 100 ms; the others ten times their hundredths, and a
    // delay of 0 or 1 the usual minimum.
    const int expected[] = {100, 200, 100, 100, 350};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(p.image.frameTimes[k], expected[k]) << k;
    EXPECT_EQ(Rgb(p, 0, 1, 1), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(Rgb(p, 1, 0, 0), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(Rgb(p, 2, 1, 0), (std::array<int, 3>{0, 0, 255}));
}

Bytes Tga32(int w, int h)
{
    Bytes t = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Le16(t, static_cast<unsigned>(w));
    Le16(t, static_cast<unsigned>(h));
    t.insert(t.end(), {32, 0x28});  // 8 alpha bits, rows top to bottom
    // Pixel i carries i as blue and 40i as alpha, so pixel 4 must come back with 4 and 160. From i
    // = 7 on the alpha would wrap: 280 becomes 24.
    for (int i = 0; i < w * h; ++i)
        t.insert(t.end(), {static_cast<unsigned char>(i), 20, 30, static_cast<unsigned char>(i * 40)});
    return t;
}

// A Targa file of the first version, without the footer of the second.
TEST(Pictures, TargaWithAlpha)
{
    Picture p(Tga32(3, 2), ".tga");
    ASSERT_EQ(p.result, 1);
    EXPECT_TRUE(p.image.flags & kImageAlpha);
    const BYTE* px = p.Pixel(0, 1, 1);  // pixel 4
    EXPECT_EQ(px[0], 4);
    EXPECT_EQ(px[2], 30);
    EXPECT_EQ(px[3], 160);
}

// PCX head: version 5, run-length coded, 8 bits a plane.
Bytes PcxHead(int w, int h, int planes, int bytesPerLine)
{
    Bytes p(128, 0);
    p[0] = 0x0A;
    p[1] = 5;
    p[2] = 1;
    p[3] = 8;
    // PCX stores the last column and row instead of the size. Just the low bytes are set, so w and
    // h can go up to 256. bytesPerLine counts one plane and may exceed the width, which leaves
    // padding.
    p[8] = static_cast<unsigned char>(w - 1);
    p[10] = static_cast<unsigned char>(h - 1);
    p[65] = static_cast<unsigned char>(planes);
    p[66] = static_cast<unsigned char>(bytesPerLine);
    return p;
}

TEST(Pictures, PcxPalettedAndTrueColour)
{
    // 3 x 2 paletted: a run of three 1s, then 2, 0xC5 (a value that must be
    // sent as a run of one), 2.
    Bytes paletted = PcxHead(3, 2, 1, 4);
    paletted.insert(paletted.end(), {0xC4, 1, 2, 0xC1, 0xC5, 2, 0});
    // This marker comes before the 256 three-byte entries that end the file. Entry i has red i, so
    // offset 0xC5 * 3 must hold 0xC5.
    paletted.push_back(0x0C);
    for (int i = 0; i < 256; ++i)
        paletted.insert(paletted.end(), {static_cast<unsigned char>(i), 0, 0});
    Picture p(paletted, ".pcx");
    ASSERT_EQ(p.result, 1);
    EXPECT_EQ(PixelSize(p.image), 1);
    EXPECT_EQ(*p.Pixel(0, 2, 0), 1);
    EXPECT_EQ(*p.Pixel(0, 1, 1), 0xC5);
    EXPECT_EQ(*p.Pixel(0, 2, 1), 2);
    EXPECT_EQ(p.image.palette[0xC5 * 3], 0xC5);

    // 2 x 1 true colour: a run crosses from the red plane into the green.
    Bytes colour = PcxHead(2, 1, 3, 2);
    // The line is two bytes each of red, green and blue, and unpacks to 9 9, 9 8, 7 6. Pixel 1
    // takes the second of each pair: 9, 8, 6. A decoder that ended runs at a plane's edge would
    // get the green wrong.
    colour.insert(colour.end(), {0xC3, 9, 8, 7, 6});
    Picture c(colour, ".pcx");
    ASSERT_EQ(c.result, 1);
    EXPECT_EQ(PixelSize(c.image), 4);
    const BYTE* px = c.Pixel(0, 1, 0);
    EXPECT_EQ(px[2], 9);  // red
    EXPECT_EQ(px[1], 8);  // green
    EXPECT_EQ(px[0], 6);  // blue
}

// An MNG of two frames: the chunks of two PNG files (as Qt writes them)
// between an MNG head and end.
Bytes Mng(const QImage& first, const QImage& second)
{
    auto chunk = [](Bytes& out, const char* type, const Bytes& data) {
        auto be32 = [&](std::uint32_t v) {
            for (int shift = 24; shift >= 0; shift -= 8)
                out.push_back(static_cast<unsigned char>(v >> shift));
        };
        // The length counts the data alone, while the checksum runs over type and data together,
        // hence the joined copy.
        be32(static_cast<std::uint32_t>(data.size()));
        Bytes typed(type, type + 4);
        typed.insert(typed.end(), data.begin(), data.end());
        out.insert(out.end(), typed.begin(), typed.end());
        be32(static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
    };
    Bytes m = {0x8A, 'M', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes head(28, 0);
    // The sizes are four-byte numbers, highest byte first. Just the lowest byte is filled, which
    // limits the images to 255 a side.
    head[3] = static_cast<unsigned char>(first.width());
    head[7] = static_cast<unsigned char>(first.height());
    head[11] = 100;  // ticks a second
    chunk(m, "MHDR", head);
    for (const QImage* image : {&first, &second}) {
        Bytes png = Written(*image, "png");
        // What is left of each PNG is itself a row of chunks, from its header to its end chunk,
        // and so can stand in the MNG as a frame.
        m.insert(m.end(), png.begin() + 8, png.end());  // without the PNG signature
    }
    chunk(m, "MEND", {});
    return m;
}

TEST(Pictures, MngKeepsItsFrames)
{
    QImage red(3, 2, QImage::Format_RGB32), green(3, 2, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    green.fill(qRgb(0, 255, 0));
    Picture p(Mng(red, green), ".mng");
    ASSERT_EQ(p.result, 1);
    EXPECT_EQ(p.image.frameCount, 2);
    EXPECT_TRUE(p.image.flags & kImageFrameTimes);
    EXPECT_EQ(Rgb(p, 0, 1, 1), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(Rgb(p, 1, 2, 0), (std::array<int, 3>{0, 255, 0}));
}

// A placeable metafile of 100 x 50 units at 96 a inch: a white window with
// a blue rectangle over its left half.
Bytes Metafile()
{
    std::vector<unsigned> words = {0xCDD7, 0x9AC6, 0, 0, 0, 100, 50, 96, 0, 0};
    // The checksum is the XOR of the ten words above, so it has to be formed before it is appended
    // to them.
    unsigned sum = 0;
    for (unsigned w : words)
        sum ^= w;
    words.push_back(sum);
    std::vector<std::vector<unsigned>> records = {
        {0x020B, 0, 0},                      // window origin
        {0x020C, 50, 100},                   // window extent (y, x)
        {0x02FC, 0, 0x0000, 0x00FF, 0},      // solid brush, blue (COLORREF 0x00ff0000)
        {0x012D, 0},                         // select it
        {0x041B, 50, 50, 0, 0},              // rectangle: bottom, right, top, left
        {0x0000},                            // end
    };
    std::vector<unsigned> body;
    unsigned largest = 0;
    for (const auto& r : records) {
        // Sizes count 16-bit words and include the two words of the size itself: the rectangle has
        // 5 + 2 = 7, which is also the largest. The six records come to 5 + 5 + 7 + 4 + 7 + 3 = 31
        // words, and the nine of the head make the total 40.
        unsigned size = static_cast<unsigned>(r.size()) + 2;
        largest = std::max(largest, size);
        body.insert(body.end(), {size & 0xffff, size >> 16});
        body.insert(body.end(), r.begin(), r.end());
    }
    unsigned total = 9 + static_cast<unsigned>(body.size());
    std::vector<unsigned> head = {1, 9, 0x0300, total & 0xffff, total >> 16, 1, largest & 0xffff, largest >> 16, 0};
    words.insert(words.end(), head.begin(), head.end());
    words.insert(words.end(), body.begin(), body.end());
    Bytes out;
    for (unsigned w : words)
        Le16(out, w);
    return out;
}

TEST(Pictures, MetafileIsRenderedAtScreenResolution)
{
    Picture p(Metafile(), ".wmf");
    ASSERT_EQ(p.result, 1);
    // 100 units at 96 an inch give 100 pixels at 96 dots an inch; another rendering resolution
    // would change both sizes.
    EXPECT_EQ(p.image.width, 100);
    EXPECT_EQ(p.image.height, 50);
    EXPECT_EQ(PixelSize(p.image), 4);
    // Column 20 lies inside the blue half, which ends at column 50.
    const BYTE* inside = p.Pixel(0, 20, 25);
    EXPECT_EQ(inside[0], 255);  // blue
    EXPECT_EQ(inside[2], 0);
}

TEST(Pictures, BrokenOrUnknownInputIsRefusedAndLeavesTheRecordAlone)
{
    Bytes png = Written(Indexed({qRgb(1, 1, 1)}, 2, 2), "png");
    // The signature takes 8 bytes and the header chunk 25, so a cut at 30 falls inside that
    // chunk's checksum.
    Bytes cutPng(png.begin(), png.begin() + 30);
    Bytes cutPcx = PcxHead(3, 2, 1, 4);
    // The run of four fills the first line; the second line has no data at all.
    cutPcx.insert(cutPcx.end(), {0xC4, 1});
    Bytes wrongPcxPlanes = PcxHead(3, 2, 2, 4);
    struct Case {
        const char* name;
        Bytes bytes;
        const char* extension;
    };
    // The extension chooses the decoder, and its spelling must match exactly: the bytes of png are
    // a valid picture, yet .PNG and .webp are both refused.
    const Case cases[] = {
        {"cut png", cutPng, ".png"},     {"garbage jpg", Bytes(64, 0x55), ".jpg"},
        {"cut pcx", cutPcx, ".pcx"},     {"two-plane pcx", wrongPcxPlanes, ".pcx"},
        {"unknown extension", png, ".PNG"}, {"other extension", png, ".webp"},
        {"broken metafile", Bytes(64, 0), ".wmf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p(c.bytes, c.extension);
        EXPECT_EQ(p.result, 0);
        // A refusal leaves no pixels behind, and the values set in Picture's constructor must
        // still stand. A decoder that changed the flags before it failed would be caught here.
        EXPECT_EQ(p.image.pixels, nullptr);
        EXPECT_EQ(p.image.resId, 5u);
        EXPECT_EQ(p.image.flags, kImageTransparent);
    }
}

TEST(Pictures, ExtensionFromHash)
{
    // Each name is hashed and looked up again; an unknown hash gives an empty string, not a null
    // pointer. The extension .pps can be looked up this way but isn't a format of this decoder, so
    // below it maps to kPictureNone.
    for (const char* name : {".pps", ".bmp", ".gif", ".wmf", ".wbmp"})
        EXPECT_STREQ(ExtensionFromHash(HashRS(name)), name);
    EXPECT_STREQ(ExtensionFromHash(HashRS(".wav")), "");
    EXPECT_EQ(PictureFormatFromExtension(".mng"), kPictureMng);
    EXPECT_EQ(PictureFormatFromExtension(".pps"), kPictureNone);
}

}  // namespace
