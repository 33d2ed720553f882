/*
 * Holds the CRC-32 code against zlib, which serves as the reference, on fixed, random and
 * patterned data. The parameterised tests run the same checks for each engine, skipping those the
 * processor lacks. Fixed random seeds make a failure repeatable. A running checksum must be
 * interchangeable between engines, so that data may be fed in pieces of any size.
 */
#include "brx/crc32.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

TEST(Crc32, KnownValueAndEmptyInput)
{
    Crc32 crc;
    EXPECT_EQ(crc.Compute("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(crc.Compute("123456789", 0), 0u);
    // A null pointer counts as no data, whatever the length says.
    EXPECT_EQ(crc.Compute(nullptr, 9), 0u);
}

TEST(Crc32, MatchesZlibOnRandomDataOfEveryAlignment)
{
    std::mt19937 rng(1234);
    std::vector<unsigned char> data(70000);
    for (auto& b : data)
        b = static_cast<unsigned char>(rng());
    Crc32 crc;
    // Eight offsets cover each position within an 8-byte word, and the lengths 7, 8 and 9 sit on
    // both sides of one. The furthest read ends at 7 + 65536 = 65543, inside the buffer.
    for (unsigned offset = 0; offset < 8; ++offset)
        for (unsigned length : {1u, 7u, 8u, 9u, 63u, 4060u, 65536u}) {
            uLong expected = crc32(0L, data.data() + offset, length);
            EXPECT_EQ(crc.Compute(data.data() + offset, length), expected) << offset << "/" << length;
        }
    // Running updates give the same value as one pass.
    DWORD running = Crc32::Update(0, data.data(), 1000);
    // The finished value of one call is the seed of the next, as in zlib; the caller need not
    // invert anything in between.
    running = Crc32::Update(running, data.data() + 1000, 3000);
    EXPECT_EQ(running, crc32(0L, data.data(), 4000));
}

// Every engine against zlib and the table code: random lengths (short ones
// often, as frames and their tails are), random alignments, and running
// updates split at random points across engines.
class Crc32Engines : public testing::TestWithParam<Crc32Engine> {
protected:
    // A skip in SetUp keeps the test body from running, so an unsupported engine is never called.
    void SetUp() override
    {
        if (!Crc32EngineAvailable(GetParam()))
            GTEST_SKIP() << "processor lacks this engine";
    }
};

TEST_P(Crc32Engines, MatchesZlibAndTheTablesAtRandomLengthsAndAlignments)
{
    std::mt19937 rng(99);
    // The 64 spare bytes make room for the largest offset, 63, in front of the largest length,
    // 70000.
    std::vector<unsigned char> data(70000 + 64);
    for (auto& b : data)
        b = static_cast<unsigned char>(rng());
    for (int round = 0; round < 400; ++round) {
        // Odd rounds take up to 70000 bytes, even rounds fewer than 600.
        const unsigned length = round % 2 ? rng() % 70001 : rng() % 600;
        const unsigned offset = rng() % 64;
        const unsigned char* p = data.data() + offset;
        // Every third round starts from a random seed, which tests continuing a checksum as well
        // as beginning one.
        const DWORD seed = round % 3 ? 0 : DWORD(rng());
        const auto expected = DWORD(crc32(seed, p, length));
        EXPECT_EQ(Crc32::Update(seed, p, length, GetParam()), expected) << length << "@" << offset;
        EXPECT_EQ(Crc32::Update(seed, p, length, Crc32Engine::Portable), expected) << length << "@" << offset;
    }
}

TEST_P(Crc32Engines, EveryLengthUpToAFewFoldsAndEveryByteValue)
{
    std::vector<unsigned char> data(1100);
    // 131 is odd, so any 256 bytes in a row hold each byte value once.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 131 + 7);
    for (unsigned length = 0; length <= data.size(); ++length)
        ASSERT_EQ(Crc32::Update(0, data.data(), length, GetParam()), DWORD(crc32(0, data.data(), length))) << length;
    // Zeros are a case of their own: the CRC register starts inverted, so even their number must
    // change the result.
    const std::vector<unsigned char> ones(4096, 0xFF), zeros(4096, 0);
    EXPECT_EQ(Crc32::Update(0, ones.data(), 4096, GetParam()), DWORD(crc32(0, ones.data(), 4096)));
    EXPECT_EQ(Crc32::Update(0, zeros.data(), 4096, GetParam()), DWORD(crc32(0, zeros.data(), 4096)));
}

TEST_P(Crc32Engines, RunningUpdatesGiveTheValueOfOnePass)
{
    std::mt19937 rng(5);
    std::vector<unsigned char> data(70000);
    for (auto& b : data)
        b = static_cast<unsigned char>(rng());
    // Changing the engine from piece to piece works only if all of them hand over the running
    // value in the same form.
    const Crc32Engine engines[] = {GetParam(), Crc32Engine::Portable, Crc32Engine::Automatic};
    for (int round = 0; round < 50; ++round) {
        const unsigned length = rng() % 70001;
        DWORD running = 0;
        int step = 0;
        for (unsigned at = 0; at < length; ++step) {
            // A piece may be empty. It must then leave the running value as it is, and the next
            // turn goes to another engine. The minimum keeps the last piece from passing the end.
            const unsigned piece = std::min<unsigned>(length - at, rng() % (round % 2 ? 5000 : 300));
            running = Crc32::Update(running, data.data() + at, piece, engines[step % 3]);
            at += piece;
        }
        EXPECT_EQ(running, DWORD(crc32(0, data.data(), length))) << length;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Crc32Engines,
                         testing::Values(Crc32Engine::Portable, Crc32Engine::Folding, Crc32Engine::WideFolding,
                                         Crc32Engine::Automatic),
                         [](const auto& info) {
                             // The test framework needs names that are unique and made of letters,
                             // digits or underscores.
                             switch (info.param) {
                             case Crc32Engine::Portable:
                                 return "Portable";
                             case Crc32Engine::Folding:
                                 return "Folding";
                             case Crc32Engine::WideFolding:
                                 return "WideFolding";
                             default:
                                 return "Automatic";
                             }
                         });

}  // namespace
