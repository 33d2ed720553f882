// ".quad" palettes: nearest colours, setting, reading files and memory.
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "engine/foundation/quad_palette.h"
#include "tools/pps/pps_encoder.h"

namespace {

// Checks the palette type through small palettes built from flat red, green, blue triplets that go
// in through Set. The search cases compare the index found, and the cutting case overfills both
// count and name. The loading cases take encoded bytes from the pps encoder, then damage copies of
// them to see that a refused load reports an error and leaves count and name as they were. The
// file case writes into the working directory and removes its files at the end.
QuadPalette Palette(std::initializer_list<BYTE> triplets)
{
    QuadPalette p;
    p.Set(std::data(triplets), static_cast<int>(triplets.size() / 3), "p");
    return p;
}

TEST(QuadPalette, NearestIndex)
{
    struct Case {
        const char* name;
        QuadPalette palette;
        int r, g, b, expected;
    };
    // In the tie case, entries 1 and 2 both lie 10 away from (10, 0, 0) and the lower index wins.
    // In the reach case, entry 1 is nearer than entry 0, yet 0 is expected: the search has a
    // distance limit and falls back to index 0.
    const Case cases[] = {
        {"nearest of two", Palette({0, 0, 0, 255, 0, 255}), 250, 5, 250, 1},
        {"exact match", Palette({1, 1, 1, 9, 9, 9, 9, 9, 9}), 9, 9, 9, 1},
        {"equal distance keeps the lower", Palette({255, 255, 255, 20, 0, 0, 0, 0, 0}), 10, 0, 0, 1},
        {"nothing within reach", Palette({0, 0, 0, 100, 100, 100}), 200, 200, 200, 0},
        {"empty palette", Palette({}), 1, 2, 3, 0},
        {"blue weighs like the others", Palette({0, 0, 60, 0, 50, 0}), 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.palette.NearestIndex(c.r, c.g, c.b), c.expected);
    }
}

TEST(QuadPalette, FindNearestTakesRedFromTheLowByte)
{
    // RGB puts red in the low byte, so RGB(255, 0, 0) is 0x0000FF. Reading the bytes in the
    // opposite order would swap the two answers.
    QuadPalette p = Palette({0, 0, 255, 255, 0, 0});
    EXPECT_EQ(p.FindNearest(RGB(255, 0, 0)), 1);
    EXPECT_EQ(p.FindNearest(RGB(0, 0, 255)), 0);
}

TEST(QuadPalette, SetCutsCountAndName)
{
    BYTE many[300 * 3] = {};
    // Entry 255 is the last one to survive the cut from 300 to 256, so its red value shows that
    // the copy runs right up to the limit.
    many[255 * 3] = 7;
    QuadPalette p;
    p.Set(many, 300, "a name that is far longer than thirty-one characters");
    EXPECT_EQ(p.count, 256u);
    EXPECT_EQ(p.colours[255 * 3], 7);
    EXPECT_EQ(std::string(p.name).size(), 31u);
}

TEST(QuadPalette, LoadMemory)
{
    pps::Bytes good = pps::EncodeQuad("pal", {1, 2, 3, 4, 5, 6});
    QuadPalette p;
    ASSERT_TRUE(p.LoadMemory(good.data(), good.size()));
    EXPECT_STREQ(p.name, "pal");
    EXPECT_EQ(p.count, 2u);
    EXPECT_EQ(p.colours[5], 6);

    // A count above 256 is cut to 256 when the file holds 256 entries.
    pps::Bytes big(32 + 2 + 300 * 3, 0);
    // The count is stored low byte first after the 32 name bytes: 300 is 0x012C, so 0x2C comes
    // before 0x01.
    big[32] = 300 & 0xff;
    big[33] = 300 >> 8;
    ASSERT_TRUE(p.LoadMemory(big.data(), big.size()));
    EXPECT_EQ(p.count, 256u);

    struct Broken {
        const char* name;
        pps::Bytes bytes;
    };
    pps::Bytes unterminated = good;
    // Overwrites the whole 32-byte name field, so no terminating zero is left inside it.
    std::fill(unterminated.begin(), unterminated.begin() + 32, 'x');
    pps::Bytes shortEntries = good;
    // The count still says 2 entries, which need 6 bytes, but only 5 remain.
    shortEntries.pop_back();
    const Broken broken[] = {
        {"shorter than the header", pps::Bytes(33, 0)},
        {"name without its zero", unterminated},
        {"fewer entries than the count", shortEntries},
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.name);
        // Starts from a filled palette; an empty one could not show whether a failed load had
        // changed anything.
        QuadPalette untouched = Palette({9, 9, 9});
        std::string error;
        EXPECT_FALSE(untouched.LoadMemory(b.bytes.data(), b.bytes.size(), &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(untouched.count, 1u);
        EXPECT_STREQ(untouched.name, "p");
    }
    EXPECT_FALSE(p.LoadMemory(nullptr, 0));
}

TEST(QuadPalette, LoadFileNeedsTheQuadExtension)
{
    pps::Bytes bytes = pps::EncodeQuad("file", {7, 8, 9});
    // Both files get the same valid bytes, so the extension alone decides the outcome, and its
    // case does not matter.
    for (const char* name : {"quad_test.QUAD", "quad_test.pal"}) {
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    QuadPalette p;
    EXPECT_TRUE(p.LoadFile("quad_test.QUAD"));
    EXPECT_STREQ(p.name, "file");
    QuadPalette other;
    EXPECT_FALSE(other.LoadFile("quad_test.pal"));
    EXPECT_EQ(other.count, 0u);
    EXPECT_FALSE(other.LoadFile("missing.quad"));
    std::remove("quad_test.QUAD");
    std::remove("quad_test.pal");
}

}  // namespace
