// ".pps" packages: round trips through the writer for every codec and flag,
// files written out byte by byte for each codec, and broken files.
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "engine/foundation/pps_decoder.h"
#include "engine/foundation/pps_planes.h"
#include "tests/engine/foundation/foundation_test_support.h"
#include "tools/pps/pps_encoder.h"

namespace {

using pps::Bytes;
using Decoded = foundation_test::DecodedPps;

// Pixels with long runs, short runs and noise, so that every run opcode and
// the literal forms are taken.
Bytes MakePixels(std::size_t count, int pixelSize, unsigned seed)
{
    // The standard fixes the mt19937 sequence, and the values are taken with plain remainders, so
    // a seed gives the same pixels on every platform.
    std::mt19937 random(seed);
    Bytes out;
    std::size_t i = 0;
    while (i < count) {
        // A third of the runs are 1 to 300 pixels long and the rest 1 to 3. The inner loop stops
        // at count, so a long run is cut and the result has exactly count * pixelSize bytes, none
        // for a count of 0.
        std::size_t run = (random() % 3 == 0) ? 1 + random() % 300 : 1 + random() % 3;
        if (random() % 17 == 0)
            run = 17000;  // longer than one long count
        Bytes unit(static_cast<std::size_t>(pixelSize));
        // Three bytes in four are held to 0, 1 or 2, so neighbouring units are sometimes equal by
        // chance and the writer meets runs that were not planned here.
        for (auto& b : unit)
            b = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : random() % 3);
        for (std::size_t r = 0; r < run && i < count; ++r, ++i)
            out.insert(out.end(), unit.begin(), unit.end());
    }
    return out;
}

// One base combination of picture flags. The test adds the time and trailer bits itself, so
// entries here leave out 0x10 and 0x20.
struct Kind {
    const char* name;
    std::uint32_t flags;
};

// Packs 7 kinds x 4 extras x 5 codecs, 140 pictures, and compares each decoded picture with its
// source. A new kind must keep to the flag meanings the checks below branch on: 0x1 key, 0x2 named
// palette, 0x4 own palette, 0x8 alpha.
TEST(PpsRoundTrip, EveryCodecKindAndFlagComesBackExactly)
{
    const Kind kinds[] = {
        {"index own palette", 0x4},
        {"index own palette alpha", 0x4 | 0x8},
        {"index global palette", 0x2},
        {"index global palette alpha key", 0x2 | 0x8 | 0x1},
        {"colour", 0x0},
        {"colour key", 0x1},
        {"colour alpha", 0x8},
    };
    // 0x10 stores frame times and 0x20 a trailer. Taking them alone, together and not at all shows
    // that leaving one out does not shift the reading of the other.
    const std::uint32_t extras[] = {0x0, 0x10, 0x20, 0x10 | 0x20};
    // Codec 2 is absent because its pixels do not come back; it has a test of its own.
    const int codecs[] = {1, 3, 4, 5, 6};
    unsigned seed = 1;
    for (const Kind& kind : kinds) {
        for (std::uint32_t extra : extras) {
            for (int codec : codecs) {
                SCOPED_TRACE(std::string(kind.name) + " codec " + std::to_string(codec) + " extra " +
                             std::to_string(extra));
                pps::Picture picture;
                picture.codec = codec;
                picture.flags = kind.flags | extra;
                // 211 x 97 is 20467 pixels, enough for a whole 17000-pixel run from MakePixels to
                // fit in one frame.
                picture.width = 211;
                picture.height = 97;
                picture.colourKey = 0x00ff00;
                picture.trailer = 0x12345678;
                // 200 colours of 3 bytes give the 600 bytes compared further down. Having fewer
                // than 256 colours also shows that the count is carried in the file.
                if (kind.flags & 0x4)
                    picture.palette = MakePixels(200, 3, seed);
                if (kind.flags & 0x2)
                    picture.paletteName = "table palette";
                int pixelSize = pps::PixelSizeOf(picture.flags);
                for (int f = 0; f < 3; ++f) {
                    pps::Frame frame;
                    frame.pixels = MakePixels(std::size_t{picture.width} * picture.height, pixelSize, ++seed);
                    // The times come out as -30, 10 and 50; the negative one shows that the field
                    // is read as signed.
                    frame.time = 40 * (f + 1) - 70;
                    // The three frames ask for different first-plane storage. The decoded pixels
                    // must be the same whichever is used, so the checks do not look at this
                    // choice.
                    frame.firstPlane = f == 0 ? pps::FirstPlane::Zlib : f == 1 ? pps::FirstPlane::Runs
                                                                               : pps::FirstPlane::Smaller;
                    picture.frames.push_back(frame);
                }
                Decoded d(pps::EncodePps(picture));
                ASSERT_EQ(d.error, "");
                const std::size_t frameBytes = std::size_t{picture.width} * picture.height * pixelSize;
                EXPECT_EQ(d.size, frameBytes * 3);
                EXPECT_EQ(d.image.width, 211);
                EXPECT_EQ(d.image.height, 97);
                EXPECT_EQ(d.image.frameCount, 3);
                EXPECT_EQ(d.image.flags, picture.flags);
                EXPECT_EQ(PixelSize(d.image), pixelSize);
                // Codec 1 keeps the stored bytes as they stand, alpha included.
                Bytes expected;
                for (const auto& frame : picture.frames)
                    expected.insert(expected.end(), frame.pixels.begin(), frame.pixels.end());
                // MakePixels puts random values in the fourth byte too. Without flag 0x8 that byte
                // is not kept, so the expectation is rewritten to 255. Two-byte pixels need no
                // such step, as they exist only with alpha.
                if (pixelSize == 4 && !(picture.flags & 0x8) && codec != 1)
                    for (std::size_t i = 3; i < expected.size(); i += 4)
                        expected[i] = 255;  // no alpha plane: opaque
                ASSERT_TRUE(d.Pixels() == expected);
                // A paletted picture without flag 1 has no transparent index.
                bool paletted = kind.flags & 0x6;
                // 256 lies outside the range of a one-byte index, so no pixel can match it. A
                // colour picture gets its stored key back even when flag 0x1 is clear.
                EXPECT_EQ(d.image.colourKey, paletted && !(kind.flags & 0x1) ? 256u : 0x00ff00u);
                if (kind.flags & 0x4) {
                    EXPECT_EQ(d.image.colourCount, 200);
                    EXPECT_EQ(std::memcmp(d.image.palette, picture.palette.data(), 600), 0);
                }
                // With a named palette the file holds no colour table: the pointer stays null and
                // the name is handed back separately for the caller to look up. The picture's
                // colourCount is not set here, and 256 comes back.
                if (kind.flags & 0x2) {
                    EXPECT_EQ(d.image.palette, nullptr);
                    EXPECT_EQ(d.paletteName, "table palette");
                    EXPECT_EQ(d.image.colourCount, 256);
                }
                if (extra & 0x10) {
                    ASSERT_NE(d.image.frameTimes, nullptr);
                    EXPECT_EQ(d.image.frameTimes[0], -30);
                    EXPECT_EQ(d.image.frameTimes[2], 50);
                } else {
                    EXPECT_EQ(d.image.frameTimes, nullptr);
                }
                // The 32-bit trailer is split into halves, 0x12345678 into 0x1234 and 0x5678. The
                // picture sets it in every case, so the zeros show that flag 0x20 decides whether
                // it is kept.
                EXPECT_EQ(d.image.trailerHigh, (extra & 0x20) ? 0x1234 : 0);
                EXPECT_EQ(d.image.trailerLow, (extra & 0x20) ? 0x5678 : 0);
            }
        }
    }
}

// Each frame is 5 x 4 x 4 = 80 bytes. The source is filled with 0xAB, so zeros in the result
// cannot have come from it, and alpha is zero as well, not opaque.
TEST(PpsRoundTrip, CodecTwoStoresNothingAndDecodesToZero)
{
    pps::Picture picture;
    picture.codec = 2;
    picture.flags = 0x8;
    picture.width = 5;
    picture.height = 4;
    picture.frames.assign(2, pps::Frame{Bytes(80, 0xAB)});
    Decoded d(pps::EncodePps(picture));
    ASSERT_EQ(d.size, 160u);
    EXPECT_TRUE(d.Pixels() == Bytes(160, 0));
}

// Flag 0x2 wins over 0x4: after the name the reader must go straight to the frames. If it also
// looked for a 16-colour table, it would take 48 bytes of frame data for colours.
TEST(PpsRoundTrip, BothPaletteFlagsReadTheNameOnly)
{
    pps::Picture picture;
    picture.codec = 5;
    picture.flags = 0x2 | 0x4;
    picture.width = 3;
    picture.height = 1;
    picture.paletteName = "pal";
    picture.colourCount = 16;
    picture.frames.push_back(pps::Frame{Bytes{1, 2, 3}});
    Decoded d(pps::EncodePps(picture));
    ASSERT_EQ(d.size, 3u);
    EXPECT_EQ(d.paletteName, "pal");
    EXPECT_EQ(d.image.palette, nullptr);
    EXPECT_FALSE(OwnsPalette(d.image));  // never freed by the picture
    EXPECT_EQ(d.image.colourCount, 16);
}

// ---- files written out byte by byte -------------------------------------

void Le16(Bytes& b, unsigned v) { b.insert(b.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}); }
// The low half goes first, so 0xBEEF0042 is written as 42 00 EF BE.
void Le32(Bytes& b, std::uint32_t v)
{
    Le16(b, v & 0xffff);
    Le16(b, v >> 16);
}

// Builds the fixed 32-byte header. The offsets matter to the damage cases below: flags at 4, frame
// count at 8, width at 10, height at 12, key at 16, total at 20, colour count at 28. The total is
// the decoded size of all frames together, not the length of the file.
Bytes Header(int codec, std::uint32_t flags, unsigned frames, unsigned w, unsigned h, std::uint32_t key,
             std::uint32_t total, unsigned colours)
{
    Bytes b = {'p', 'p', 's', static_cast<std::uint8_t>(codec)};
    Le32(b, flags);
    Le16(b, frames);
    Le16(b, w);
    Le16(b, h);
    Le16(b, 0);
    Le32(b, key);
    Le32(b, total);
    Le32(b, 0);
    Le16(b, colours);
    Le16(b, 0);
    return b;
}

// Builds the 20 bytes before a frame's planes: flags at 0, time at 4, stored length of the first
// plane at 8, of the second plane at 12, decoded frame size at 16. The caller must append exactly
// l1 + l2 bytes afterwards, or the next frame is read from the wrong place.
void FrameHead(Bytes& b, unsigned flags, std::int32_t time, std::uint32_t l1, std::uint32_t l2, std::uint32_t size)
{
    Le16(b, flags);
    Le16(b, 0);
    Le32(b, static_cast<std::uint32_t>(time));
    Le32(b, l1);
    Le32(b, l2);
    Le32(b, size);
}

// A zlib stream of one stored block, made without the library.
Bytes StoredZlib(const Bytes& data)
{
    Bytes z = {0x78, 0x01, 0x01};
    // A stored block gives its length and then the complement of it, here 2 and 0xFFFD for two
    // bytes. The length has 16 bits, so data may be at most 65535 bytes.
    Le16(z, static_cast<unsigned>(data.size()));
    Le16(z, static_cast<unsigned>(~data.size() & 0xffff));
    z.insert(z.end(), data.begin(), data.end());
    // Adler-32 of the data. For {100, 200}, a goes 1, 101, 301 and b goes 0, 101, 402, which makes
    // 0x0192012D.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t c : data) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    std::uint32_t adler = (b << 16) | a;
    // zlib stores the check sum with its high byte first, so Le32 cannot be used here.
    z.insert(z.end(), {static_cast<std::uint8_t>(adler >> 24), static_cast<std::uint8_t>(adler >> 16),
                       static_cast<std::uint8_t>(adler >> 8), static_cast<std::uint8_t>(adler)});
    return z;
}

void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// The header key is 0, yet 256 is reported because flag 0x1 is clear. Byte 3 of the palette is the
// first byte of entry 1, and entries past the two stored ones read as zero.
TEST(PpsHandMade, CodecOneIndexPictureKeepsTheStoredBytes)
{
    Bytes f = Header(1, 0x4, 1, 2, 2, 0, 4, 2);
    Append(f, {10, 20, 30, 40, 50, 60});  // two palette entries
    FrameHead(f, 0, 0, 4, 0, 4);          // frame flags are not read by codec 1
    Append(f, {1, 0, 0, 1});
    Decoded d(f);
    ASSERT_EQ(d.size, 4u) << d.error;
    EXPECT_EQ(PixelSize(d.image), 1);
    EXPECT_TRUE(d.Pixels() == (Bytes{1, 0, 0, 1}));
    EXPECT_EQ(d.image.colourKey, 256u);
    EXPECT_EQ(d.image.palette[3], 40);
    EXPECT_EQ(d.image.palette[255 * 3], 0);  // the table always has 256 entries
}

// Both plane lengths are 0 and the file ends after the frame head. The head still gives a decoded
// size of 4, and the fourth byte is 0 rather than 255 although the picture has no alpha flag.
TEST(PpsHandMade, CodecTwoColourFrameStaysEmpty)
{
    Bytes f = Header(2, 0, 1, 1, 1, 0xff00ff, 4, 0);
    FrameHead(f, 0, 0, 0, 0, 4);
    Decoded d(f);
    ASSERT_EQ(d.size, 4u) << d.error;
    EXPECT_TRUE(d.Pixels() == (Bytes{0, 0, 0, 0}));
}

// The low two bits of a control byte choose the form and the rest is the count: 0x08 is a copy
// with count 2, 0x05 a literal with count 1. Counts are in pixels, so each literal unit takes
// three bytes, and the decoder adds the 255.
TEST(PpsHandMade, CodecThreeColourWithoutAlphaIsOpaque)
{
    Bytes f = Header(3, 0, 1, 3, 1, 0xff00ff, 12, 0);
    // Pixel runs: two copies of (1,2,3), then one literal pixel (7,8,9).
    Bytes plane = {0x08, 1, 2, 3, 0x05, 7, 8, 9};
    FrameHead(f, 0, 0, static_cast<std::uint32_t>(plane.size()), 0, 12);
    Append(f, plane);
    Decoded d(f);
    ASSERT_EQ(d.size, 12u) << d.error;
    EXPECT_TRUE(d.Pixels() == (Bytes{1, 2, 3, 255, 1, 2, 3, 255, 7, 8, 9, 255}));
}

TEST(PpsHandMade, CodecThreeIndexWithAlphaUsesTheWorkedRuns)
{
    // 70 pixels: index plane 0x0C 0x41 (3 x 0x41), 0x06 0x01 0x7F (65 x 0x7F),
    // 0x09 a b (2 literal); alpha plane 0x1B 0x01 (6 + 64) then 70 literal bytes.
    Bytes index = {0x0C, 0x41, 0x06, 0x01, 0x7F, 0x09, 0x11, 0x22};
    Bytes alpha = {0x1B, 0x01};
    for (int i = 0; i < 70; ++i)
        alpha.push_back(static_cast<std::uint8_t>(i));
    // The total is 70 pixels x 2 bytes. The palette has a single entry while the indices go up to
    // 0x7F, so this also shows that indices are not checked against the colour count.
    Bytes f = Header(3, 0x4 | 0x8 | 0x1, 1, 70, 1, 5, 140, 1);
    Append(f, {9, 9, 9});
    FrameHead(f, 0x1 | 0x4, 0, static_cast<std::uint32_t>(index.size()), static_cast<std::uint32_t>(alpha.size()), 140);
    Append(f, index);
    Append(f, alpha);
    Decoded d(f);
    ASSERT_EQ(d.size, 140u) << d.error;
    // The planes are stored one after the other but come out interleaved, index then alpha for
    // each pixel. The index runs cover 3 + 65 + 2 = 70 pixels, so position 68 is the first
    // literal.
    Bytes expected;
    for (int i = 0; i < 70; ++i) {
        expected.push_back(i < 3 ? 0x41 : i < 68 ? 0x7F : i == 68 ? 0x11 : 0x22);
        expected.push_back(static_cast<std::uint8_t>(i));
    }
    EXPECT_TRUE(d.Pixels() == expected);
    EXPECT_EQ(d.image.colourKey, 5u);  // flag 1 keeps the key as transparent index
}

// Codec 4 treats the two planes differently: the colours are pixel runs and the alpha is a zlib
// stream. Picture flag 0x10 makes the 250 in the frame head appear as a frame time.
TEST(PpsHandMade, CodecFourColourPixelRunsWithZlibAlpha)
{
    Bytes f = Header(4, 0x8 | 0x10, 1, 2, 1, 0, 8, 0);
    Bytes colour = {0x09, 4, 5, 6, 7, 8, 9};  // two literal pixels
    Bytes alpha = StoredZlib({100, 200});
    FrameHead(f, 0x4, 250, static_cast<std::uint32_t>(colour.size()), static_cast<std::uint32_t>(alpha.size()), 8);
    Append(f, colour);
    Append(f, alpha);
    Decoded d(f);
    ASSERT_EQ(d.size, 8u) << d.error;
    EXPECT_TRUE(d.Pixels() == (Bytes{4, 5, 6, 100, 7, 8, 9, 200}));
    EXPECT_EQ(d.image.frameTimes[0], 250);
}

TEST(PpsHandMade, CodecFiveIndexZlibAndTrailer)
{
    Bytes f = Header(5, 0x4 | 0x20, 1, 4, 1, 0, 4, 1);
    Append(f, {1, 2, 3});
    Bytes plane = StoredZlib({0, 0, 0, 0});
    FrameHead(f, 0x1, 0, static_cast<std::uint32_t>(plane.size()), 0, 4);
    Append(f, plane);
    // The trailer follows the planes of the last frame. Its low half is stored first, which is why
    // 0x0042 comes first in the file but is reported as trailerLow.
    Le32(f, 0xBEEF0042);
    Decoded d(f);
    ASSERT_EQ(d.size, 4u) << d.error;
    EXPECT_EQ(d.image.trailerHigh, 0xBEEF);
    EXPECT_EQ(d.image.trailerLow, 0x0042);
}

// In codec 6 each frame states how its first plane is stored: frame flag 0x20 means zlib, and
// without it the plane is pixel runs. Alpha is zlib in both frames, so the flag must not affect
// the second plane.
TEST(PpsHandMade, CodecSixMixesZlibAndRunFrames)
{
    Bytes f = Header(6, 0x8, 2, 2, 1, 0, 16, 0);
    Bytes zcolour = StoredZlib({1, 2, 3, 4, 5, 6});
    Bytes zalpha1 = StoredZlib({10, 11});
    FrameHead(f, 0x4 | 0x20, 0, static_cast<std::uint32_t>(zcolour.size()), static_cast<std::uint32_t>(zalpha1.size()), 8);
    Append(f, zcolour);
    Append(f, zalpha1);
    Bytes runs = {0x08, 9, 8, 7};  // two copies of (9,8,7)
    Bytes zalpha2 = StoredZlib({20, 21});
    FrameHead(f, 0x4, 0, static_cast<std::uint32_t>(runs.size()), static_cast<std::uint32_t>(zalpha2.size()), 8);
    Append(f, runs);
    Append(f, zalpha2);
    Decoded d(f);
    ASSERT_EQ(d.size, 16u) << d.error;
    EXPECT_TRUE(d.Pixels() == (Bytes{1, 2, 3, 10, 4, 5, 6, 11, 9, 8, 7, 20, 9, 8, 7, 21}));
}

TEST(PpsHandMade, TimesAreSkippedWithoutTheirFlag)
{
    Bytes f = Header(1, 0, 1, 1, 1, 0, 4, 0);
    // The time field takes up its four bytes even when the picture has no times. A reader that
    // left it out would take 999 for the first plane's length.
    FrameHead(f, 0, 999, 4, 0, 4);
    Append(f, {1, 2, 3, 4});
    Decoded d(f);
    ASSERT_EQ(d.size, 4u) << d.error;
    EXPECT_EQ(d.image.frameTimes, nullptr);
}

// ---- broken files ---------------------------------------------------------

// A valid two-frame codec-3 picture with palette, alpha, times and trailer.
Bytes ValidFile()
{
    pps::Picture picture;
    picture.codec = 3;
    picture.flags = 0x4 | 0x8 | 0x10 | 0x20;
    picture.width = 9;
    picture.height = 7;
    // Four colours take 12 bytes, which puts the first frame head at offset 44.
    // DamagedFieldsAreRefused relies on that, so change both together.
    picture.palette = MakePixels(4, 3, 5);
    for (int f = 0; f < 2; ++f)
        picture.frames.push_back(pps::Frame{MakePixels(63, 2, 11 + f), 30});
    return pps::EncodePps(picture);
}

// Tries every length from 0 to one byte short of the file, so the cuts fall inside the header,
// palette, frame heads, planes and trailer in turn.
TEST(PpsBroken, EveryCutFileIsRefusedAndLeavesThePictureAlone)
{
    Bytes file = ValidFile();
    for (std::size_t cut = 0; cut < file.size(); ++cut) {
        Bytes part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
        ImageData image;
        image.resId = 77;
        // A width no package here has. If a failed decode wrote its header values into the picture
        // before finding the cut, this would change to 9.
        image.width = 5;
        std::string error;
        ASSERT_EQ(DecodePps(part.data(), part.size(), image, nullptr, &error), 0u) << cut;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(image.width, 5);
        EXPECT_EQ(image.pixels, nullptr);
    }
    // The uncut file must decode, or the refusals above would prove nothing. 252 is 2 frames x 63
    // pixels x 2 bytes.
    Decoded whole(file);
    EXPECT_EQ(whole.size, 252u);
    EXPECT_EQ(whole.image.resId, 0u);
}

// A plain function pointer is enough because the lambdas in the table capture nothing. Each one
// edits a valid file in place.
struct Damage {
    const char* name;
    void (*apply)(Bytes&);
};

// Builds a 2 x 2 picture with a single plane and no stored colours, even when flag 0x4 is set. One
// size serves as both picture total and frame size, so decoded must be 4 times the pixel size for
// the plane to be the only thing wrong.
Bytes OneFrame(int codec, std::uint32_t flags, unsigned frameFlags, const Bytes& plane, std::uint32_t decoded)
{
    Bytes f = Header(codec, flags, 1, 2, 2, 0, decoded, 0);
    FrameHead(f, frameFlags, 0, static_cast<std::uint32_t>(plane.size()), 0, decoded);
    Append(f, plane);
    return f;
}

TEST(PpsBroken, DamagedFieldsAreRefused)
{
    const std::size_t frame0 = 32 + 12;  // header + 4-colour palette
    // The offsets are those of Header and FrameHead. At frame0 + 11 lies the top byte of the first
    // plane's length, so 0x40 claims at least a gigabyte. At frame0 + 20 the plane itself starts:
    // 0xF2 with 9 is a long copy of 60 + 9 * 64 = 636 indices into a plane of 63.
    const Damage cases[] = {
        {"wrong magic", [](Bytes& f) { f[0] = 'q'; }},
        {"frame count 0", [](Bytes& f) { f[8] = f[9] = 0; }},
        {"width 0", [](Bytes& f) { f[10] = f[11] = 0; }},
        {"total size above the frames", [](Bytes& f) { f[20] += 1; }},
        {"palette of 300 colours", [](Bytes& f) { f[28] = 300 & 0xff, f[29] = 300 >> 8; }},
        {"frame decoded size differs", [](Bytes& f) { f[frame0 + 16] += 2; }},
        {"index frame in a picture with alpha", [](Bytes& f) { f[frame0] = 0x1; }},
        {"colour frame in a paletted picture", [](Bytes& f) { f[frame0] = 0x4; }},
        {"first plane longer than the file", [](Bytes& f) { f[frame0 + 11] = 0x40; }},
        {"alpha plane shorter than its runs", [](Bytes& f) { f[frame0 + 12] -= 1; }},
        {"run longer than the plane", [](Bytes& f) { f[frame0 + 20] = 0x02 | (60 << 2), f[frame0 + 21] = 9; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new valid file, so one kind of damage cannot hide behind
        // another.
        Bytes file = ValidFile();
        c.apply(file);
        ImageData image;
        std::string error;
        EXPECT_EQ(DecodePps(file.data(), file.size(), image, nullptr, &error), 0u);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(image.pixels, nullptr);
    }
}

TEST(PpsBroken, SizesAndPlanesThatCannotFit)
{
    // 65535 x 65535 colour pixels in two frames overflow any 32-bit total.
    Bytes huge = Header(1, 0, 2, 65535, 65535, 0, 0xfffffffcu, 0);
    // Codec 1 with fewer stored bytes than the frame needs.
    Bytes shortRaw = OneFrame(1, 0, 0, Bytes(15, 1), 16);
    // A zlib plane that inflates to less than the plane.
    Bytes shortZlib = OneFrame(5, 0x4, 0x1, StoredZlib({1, 2, 3}), 4);
    // A zlib plane with a damaged check sum.
    Bytes badZlib = OneFrame(5, 0x4, 0x1, StoredZlib({1, 2, 3, 4}), 4);
    // Flips one bit in the last byte of the check sum. The four inflated bytes are still right and
    // fill the plane, so a refusal can come only from the sum.
    badZlib.back() ^= 1;
    // Byte runs that stop short of the plane, and a run control cut off.
    Bytes shortRuns = OneFrame(3, 0x4, 0x1, {0x0C, 7}, 4);
    // Three of the four bytes are filled, then a long copy begins whose second count byte lies
    // beyond the plane. The decoder must notice before it reads that byte.
    Bytes cutControl = OneFrame(3, 0x4, 0x1, {0x0C, 7, 0x02}, 4);
    // A palette name without its zero.
    Bytes name = Header(1, 0x2, 1, 1, 1, 0, 1, 16);
    // 32 bytes without a zero among them. A complete one-pixel frame follows, so the missing end
    // of the name is what must be refused, not a file that is too short.
    Append(name, Bytes(32, 'n'));
    FrameHead(name, 1, 0, 1, 0, 1);
    name.push_back(0);
    const std::pair<const char*, Bytes*> cases[] = {{"overflowing size", &huge},   {"short raw", &shortRaw},
                                                    {"short zlib", &shortZlib},    {"bad zlib", &badZlib},
                                                    {"short runs", &shortRuns},    {"cut control", &cutControl},
                                                    {"unterminated name", &name}};
    for (const auto& [what, file] : cases) {
        SCOPED_TRACE(what);
        ImageData image;
        std::string error;
        EXPECT_EQ(DecodePps(file->data(), file->size(), image, nullptr, &error), 0u);
        EXPECT_FALSE(error.empty());
    }
}

TEST(PpsPlanes, RunFormsDecodeAsDocumented)
{
    struct Case {
        const char* name;
        Bytes data;
        Bytes expected;
    };
    // Long forms take a second byte worth 64 each: 0x06 0x01 is 1 + 64 = 65 copies. A copy with
    // count 0 still uses up its value byte, so after 0x00 9 the next control is 0x04, one copy of
    // 3.
    const Case cases[] = {
        {"three copies", {0x0C, 0x41}, {0x41, 0x41, 0x41}},
        {"two literals", {0x09, 1, 2}, {1, 2}},
        {"long copies", {0x06, 0x01, 0x7F}, Bytes(65, 0x7F)},
        {"long literal of one", {0x07, 0x00, 5}, {5}},
        {"zero count is a no-op", {0x00, 9, 0x04, 3}, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The output size is the plane length the runs must fill exactly, so each expected value
        // also sets how far the decoder may write.
        Bytes out(c.expected.size());
        EXPECT_TRUE(DecodeByteRuns(c.data.data(), c.data.size(), out.data(), out.size()));
        EXPECT_TRUE(out == c.expected);
    }
}

TEST(PpsPlanes, WriterRunsAreTheInverseAtEveryLengthBoundary)
{
    // A short count ends at 63 and a long one at 63 + 255 * 64 = 16383. The lengths sit on and
    // beside those limits; 16447 is one full long run with 64 left over, which again needs the
    // long form.
    for (std::size_t n : {0u, 1u, 2u, 3u, 63u, 64u, 65u, 16383u, 16384u, 16447u, 40000u}) {
        SCOPED_TRACE(n);
        Bytes same(n, 9);
        Bytes mixed = MakePixels(n, 1, static_cast<unsigned>(n));
        for (const Bytes* data : {&same, &mixed}) {
            Bytes coded = pps::EncodeByteRuns(data->data(), data->size());
            Bytes out(data->size());
            EXPECT_TRUE(DecodeByteRuns(coded.data(), coded.size(), out.data(), out.size()));
            EXPECT_TRUE(out == *data);
        }
        Bytes pixels = MakePixels(n, 3, 3);
        // The writer takes the number of pixels, while the reader takes the output size in bytes,
        // three times as many.
        Bytes coded = pps::EncodePixelRuns(pixels.data(), n);
        Bytes out(pixels.size());
        EXPECT_TRUE(DecodePixelRuns(coded.data(), coded.size(), out.data(), out.size()));
        EXPECT_TRUE(out == pixels);
    }
}

}  // namespace
