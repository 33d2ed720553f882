// Packages made from picture files by the packer library and its command.
#include <QColor>
#include <QImage>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "engine/foundation/pps_decoder.h"
#include "engine/foundation/quad_palette.h"
#include "tests/engine/foundation/foundation_test_support.h"
#include "tools/pps/image_frames.h"

namespace {

using pps::Bytes;

using Decoded = foundation_test::DecodedPps;
using foundation_test::ReadBytes;
using foundation_test::WriteBytes;

QImage Gradient(int w, int h, int shift)
{
    // ARGB32 keeps colours unmultiplied, so the pixels with alpha 60 still give back their exact
    // red, green and blue. Alpha alternates like a chessboard, and shift changes only red, which
    // tells two frames apart.
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba((x * 40 + shift) & 255, y * 50, 200, (x + y) % 2 ? 255 : 60));
    return image;
}

TEST(PackImages, ColourFramesWithAlphaAndTimes)
{
    ASSERT_TRUE(Gradient(6, 5, 0).save("pack_a.png"));
    ASSERT_TRUE(Gradient(6, 5, 7).save("pack_b.png"));
    pps::PackOptions options;
    options.alpha = true;
    // One time for each picture, in the same order. Giving times is what sets flag 0x10 in the
    // result.
    options.times = {120, 80};
    Decoded d(pps::PackImages({"pack_a.png", "pack_b.png"}, options));
    ASSERT_EQ(d.size, 2u * 6 * 5 * 4) << d.error;
    EXPECT_EQ(d.image.flags, 0x8u | 0x10u);
    EXPECT_EQ(d.image.frameTimes[1], 80);
    QImage second = Gradient(6, 5, 7);
    // Pixels are stored blue, green, red, alpha. At x 3, y 2 the second picture has red 3 * 40 + 7
    // = 127, while the first has 120, so reading the wrong frame would be noticed.
    const BYTE* p = FramePixels(d.image, 1) + (2 * 6 + 3) * 4;  // x 3, y 2
    QRgb c = second.pixel(3, 2);
    EXPECT_EQ(p[0], qBlue(c));
    EXPECT_EQ(p[1], qGreen(c));
    EXPECT_EQ(p[2], qRed(c));
    EXPECT_EQ(p[3], qAlpha(c));
}

TEST(PackImages, IndexedPictureKeepsItsTableAndIndices)
{
    QImage indexed(4, 2, QImage::Format_Indexed8);
    // Entry 1 is checked through palette[3], which must be its red value 10: palette entries are
    // red first, unlike colour pixels. Each pixel is (x + y) % 3, so x 2, y 1 gives index 0.
    indexed.setColorTable({qRgb(255, 0, 255), qRgb(10, 20, 30), qRgb(1, 2, 3)});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            indexed.setPixel(x, y, static_cast<uint>((x + y) % 3));
    ASSERT_TRUE(indexed.save("pack_indexed.png"));
    pps::PackOptions options;
    options.kind = pps::PixelKind::Index;
    // Sets flag 0x1, so index 0 is reported as the key. Without it the decoder would give 256.
    options.transparent = true;
    options.colourKey = 0;
    options.codec = 3;
    Decoded d(pps::PackImages({"pack_indexed.png"}, options));
    ASSERT_EQ(d.size, 8u) << d.error;
    EXPECT_EQ(d.image.flags, 0x1u | 0x4u);
    EXPECT_EQ(d.image.colourCount, 3);
    EXPECT_EQ(d.image.palette[3], 10);
    EXPECT_EQ(d.image.pixels[1], 1);
    EXPECT_EQ(d.image.pixels[4 + 2], 0);  // x 2, y 1
    EXPECT_EQ(d.image.colourKey, 0u);

    // The same table as a palette file of its own.
    WriteBytes("pack_table.quad", pps::QuadFromImage("table", "pack_indexed.png"));
    QuadPalette table;
    ASSERT_TRUE(table.LoadFile("pack_table.quad"));
    EXPECT_STREQ(table.name, "table");
    EXPECT_EQ(table.count, 3u);
}

// The first pixel is off entry 1 by 10, 5 and 0, the second is off entry 2 by 10, 10 and 5, and
// the other entries are much further away. The package carries just the palette's name, taken from
// inside the file and not from its file name.
TEST(PackImages, GlobalPaletteTakesNearestEntriesAndNamesThePalette)
{
    WriteBytes("pack_global.quad", pps::EncodeQuad("global", {0, 0, 0, 250, 250, 250, 200, 0, 0}));
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(240, 245, 250));
    image.setPixel(1, 0, qRgb(190, 10, 5));
    ASSERT_TRUE(image.save("pack_rgb.png"));
    pps::PackOptions options;
    options.kind = pps::PixelKind::Index;
    options.globalPaletteFile = "pack_global.quad";
    Decoded d(pps::PackImages({"pack_rgb.png"}, options));
    ASSERT_EQ(d.size, 2u) << d.error;
    EXPECT_EQ(d.paletteName, "global");
    EXPECT_EQ(d.image.colourCount, 3);
    EXPECT_EQ(d.image.pixels[0], 1);
    EXPECT_EQ(d.image.pixels[1], 2);
}

// Failures are thrown as EncodeError. The pictures differ in width alone, 6 against 5, and the
// last case sets no global palette, so there is nothing to turn colours into indices with.
TEST(PackImages, RefusesWhatCannotBePacked)
{
    ASSERT_TRUE(Gradient(6, 5, 0).save("pack_a.png"));
    ASSERT_TRUE(Gradient(5, 5, 0).save("pack_small.png"));
    pps::PackOptions options;
    EXPECT_THROW(pps::PackImages({"pack_a.png", "pack_small.png"}, options), pps::EncodeError);
    EXPECT_THROW(pps::PackImages({"pack_missing.png"}, options), pps::EncodeError);
    options.kind = pps::PixelKind::Index;  // a true-colour picture has no table
    EXPECT_THROW(pps::PackImages({"pack_a.png"}, options), pps::EncodeError);
}

// Runs the command and waits for it. Returns its exit code, or -1 when it could not be started or
// was ended by a signal.
int RunPacker(std::vector<std::string> args)
{
    // The program path must go in before the pointers are collected, because inserting moves the
    // strings and would leave argv pointing at old storage.
    args.insert(args.begin(), PPS_PACK_PATH);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The child inherits the working directory, so plain file names mean the same files as in the
    // test.
    if (posix_spawn(&pid, PPS_PACK_PATH, nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PackCommand, WritesAPackageTheDecoderReads)
{
    ASSERT_TRUE(Gradient(6, 5, 0).save("pack_a.png"));
    ASSERT_TRUE(Gradient(6, 5, 7).save("pack_b.png"));
    // Removes the result of an earlier run, which could otherwise be read back as if this run had
    // written it.
    std::remove("pack_out.pps");
    ASSERT_EQ(RunPacker({"--codec", "4", "--alpha", "--times", "50", "--trailer", "0x10002", "-o", "pack_out.pps",
                         "pack_a.png", "pack_b.png"}),
              0);
    // One time on the command line serves both frames, and 0x10002 splits into trailer halves 1
    // and 2. The size is 2 frames x 6 x 5 pixels x 4 bytes = 240.
    Decoded d(ReadBytes("pack_out.pps"));
    ASSERT_EQ(d.size, 240u) << d.error;
    EXPECT_EQ(d.image.frameTimes[0], 50);
    EXPECT_EQ(d.image.frameTimes[1], 50);
    EXPECT_EQ(d.image.trailerHigh, 1);
    EXPECT_EQ(d.image.trailerLow, 2);
    // An unsupported codec number and a call without pictures must both end in failure.
    EXPECT_NE(RunPacker({"--codec", "9", "-o", "pack_bad.pps", "pack_a.png"}), 0);
    EXPECT_NE(RunPacker({"-o", "pack_bad.pps"}), 0);
}

}  // namespace
