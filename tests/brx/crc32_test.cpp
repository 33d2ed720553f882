#include "brx/crc32.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TEST(Crc32, KnownValueAndEmptyInput)
{
    Crc32 crc;
    EXPECT_EQ(crc.Compute("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(crc.Compute("123456789", 0), 0u);
    EXPECT_EQ(crc.Compute(nullptr, 9), 0u);
}

TEST(Crc32, MatchesZlibOnRandomDataOfEveryAlignment)
{
    std::mt19937 rng(1234);
    std::vector<unsigned char> data(70000);
    for (auto& b : data)
        b = static_cast<unsigned char>(rng());
    Crc32 crc;
    for (unsigned offset = 0; offset < 8; ++offset)
        for (unsigned length : {1u, 7u, 8u, 9u, 63u, 4060u, 65536u}) {
            uLong expected = crc32(0L, data.data() + offset, length);
            EXPECT_EQ(crc.Compute(data.data() + offset, length), expected) << offset << "/" << length;
        }
    // Running updates give the same value as one pass.
    DWORD running = Crc32::Update(0, data.data(), 1000);
    running = Crc32::Update(running, data.data() + 1000, 3000);
    EXPECT_EQ(running, crc32(0L, data.data(), 4000));
}

}  // namespace
