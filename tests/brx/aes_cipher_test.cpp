/*
 * Checks AesCipher against published FIPS-197 vectors and against OpenSSL, then checks its key
 * handling. The AesPaths tests run once for each engine and are skipped where the processor lacks
 * the instructions, so a skipped run says nothing about that engine. The remaining tests build
 * their own ciphers and cover accepted key sizes, use without a key and changing the key. Random
 * input comes from fixed seeds, so a failure can be repeated.
 */
#include "brx/aes_cipher.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Turns each pair of digits into one byte, so "69c4" gives 0x69 and 0xc4. A last digit without a
// partner is dropped.
std::vector<BYTE> Hex(const std::string& text)
{
    std::vector<BYTE> out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<BYTE>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

struct Fips197Case {
    int keyBits;
    const char* key;
    const char* cipher;
};

// FIPS-197 appendix C: plain text 00112233445566778899aabbccddeeff.
const Fips197Case kFips197[] = {
    {128, "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {192, "000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {256, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
};

class AesPaths : public testing::TestWithParam<AesEngine> {
protected:
    // A skip raised in SetUp keeps the test body from running, so an engine is never asked for on
    // a processor that cannot run it.
    void SetUp() override
    {
        if (GetParam() == AesEngine::Hardware && !AesHardwareAvailable())
            GTEST_SKIP() << "processor has no AES instructions";
        if (GetParam() == AesEngine::WideHardware && !AesWideHardwareAvailable())
            GTEST_SKIP() << "processor has no wide AES instructions";
    }
};

TEST_P(AesPaths, Fips197VectorsForEveryKeySize)
{
    const auto plain = Hex("00112233445566778899aabbccddeeff");
    for (const auto& c : kFips197) {
        AesCipher aes(GetParam());
        ASSERT_TRUE(aes.SetKey(Hex(c.key).data(), c.keyBits));
        // The wide engine must report ordinary hardware use as well, so this is false only for the
        // portable one.
        EXPECT_EQ(aes.UsesHardware(), GetParam() != AesEngine::Portable);
        EXPECT_EQ(aes.UsesWideHardware(), GetParam() == AesEngine::WideHardware);
        BYTE out[16];
        aes.EncryptBlock(plain.data(), out);
        EXPECT_EQ(std::vector<BYTE>(out, out + 16), Hex(c.cipher)) << c.keyBits;
        BYTE back[16];
        aes.DecryptBlock(out, back);
        EXPECT_EQ(std::vector<BYTE>(back, back + 16), plain) << c.keyBits;
    }
}

TEST_P(AesPaths, ManyBlocksMatchOpenSslInPlace)
{
    std::mt19937 rng(7);
    // The 37 blocks are two steps of 16 and five over, or four steps of 8 and five over, so full
    // steps and the remainder are both exercised. The shorter key sizes use the first 16 or 24
    // bytes of the same key.
    std::vector<BYTE> key(32), data(16 * 37);
    for (auto& b : key)
        b = BYTE(rng());
    for (auto& b : data)
        b = BYTE(rng());
    const EVP_CIPHER* kinds[] = {EVP_aes_128_ecb(), EVP_aes_192_ecb(), EVP_aes_256_ecb()};
    const int bits[] = {128, 192, 256};
    for (int k = 0; k < 3; ++k) {
        std::vector<BYTE> expected(data.size() + 16);
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(ctx, kinds[k], nullptr, key.data(), nullptr);
        // Without padding OpenSSL returns exactly the whole blocks it was given, so its output can
        // be compared directly.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        int n = 0;
        EVP_EncryptUpdate(ctx, expected.data(), &n, data.data(), int(data.size()));
        EVP_CIPHER_CTX_free(ctx);
        expected.resize(std::size_t(n));

        AesCipher aes(GetParam());
        ASSERT_TRUE(aes.SetKey(key.data(), bits[k]));
        std::vector<BYTE> work = data;
        aes.EncryptBlocks(work.data(), work.data(), work.size() / 16);
        EXPECT_EQ(work, expected) << bits[k];
        // Decrypts the cipher's own output in the same buffer, which must bring back the original
        // data.
        aes.DecryptBlocks(work.data(), work.data(), work.size() / 16);
        EXPECT_EQ(work, data) << bits[k];
    }
}

// Block counts around the step sizes of the hardware paths (8 and 16 blocks),
// with the output where the codec puts it: in place, or 20 bytes before the
// input over the bytes already read.
TEST_P(AesPaths, EveryBlockCountMatchesOpenSslInPlaceAndShiftedDown)
{
    std::mt19937 rng(11);
    std::vector<BYTE> key(16);
    for (auto& b : key)
        b = BYTE(rng());
    // These counts include zero blocks, the values on either side of 8, 16 and 32, and long runs.
    // For example, 15 blocks leave 7 after one step of 8.
    for (std::size_t blocks : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 24u, 31u, 32u, 33u, 250u, 4096u}) {
        std::vector<BYTE> data(16 * blocks);
        for (auto& b : data)
            b = BYTE(rng());
        std::vector<BYTE> expected(data.size() + 16);
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        int n = 0;
        EVP_EncryptUpdate(ctx, expected.data(), &n, data.data(), int(data.size()));
        EVP_CIPHER_CTX_free(ctx);
        expected.resize(std::size_t(n));

        AesCipher aes(GetParam());
        ASSERT_TRUE(aes.SetKey(key.data(), 128));
        // Output starts at byte 0 and input at byte 20. Output block 1 takes bytes 16 to 31 and so
        // overwrites part of input block 0 at 20 to 35. A path handling several blocks at once
        // must therefore load a whole step before storing any of it.
        std::vector<BYTE> area(20 + data.size());
        std::copy(data.begin(), data.end(), area.begin() + 20);
        aes.EncryptBlocks(area.data() + 20, area.data(), blocks);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), area.begin())) << blocks;
        // The shifted encryption has overwritten part of the input area. It is refilled from
        // OpenSSL's result, so decryption is tested independently of the encryption above.
        std::copy(expected.begin(), expected.end(), area.begin() + 20);
        aes.DecryptBlocks(area.data() + 20, area.data(), blocks);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), area.begin())) << blocks;
        std::vector<BYTE> work = data;
        aes.EncryptBlocks(work.data(), work.data(), blocks);
        EXPECT_EQ(work, expected) << blocks;
    }
}

// The generator gives each engine a readable suffix in the test names; the default branch stands
// for the wide engine.
INSTANTIATE_TEST_SUITE_P(Engines, AesPaths,
                         testing::Values(AesEngine::Portable, AesEngine::Hardware, AesEngine::WideHardware),
                         [](const auto& info) {
                             switch (info.param) {
                             case AesEngine::Portable:
                                 return "Portable";
                             case AesEngine::Hardware:
                                 return "Hardware";
                             default:
                                 return "WideHardware";
                             }
                         });

// The cases fit a size rounded up to 32-bit words, where only 4, 6 or 8 words are accepted and the
// rounds are the words plus 6. So 97 bits give 4 words and 10 rounds, while 129 bits give 5 words
// and are refused.
TEST(AesCipher, KeySizesSelectTheRoundsAndOthersAreRefused)
{
    const BYTE key[32] = {};
    struct Case {
        int bits;
        bool accepted;
        int rounds;
    } cases[] = {{97, true, 10}, {128, true, 10}, {161, true, 12}, {192, true, 12}, {225, true, 14},
                 {256, true, 14}, {0, false, 0},  {96, false, 0},  {129, false, 0}, {257, false, 0}};
    for (const auto& c : cases) {
        AesCipher aes;
        EXPECT_EQ(aes.SetKey(key, c.bits), c.accepted) << c.bits;
        if (c.accepted) {
            EXPECT_EQ(aes.Rounds(), c.rounds) << c.bits;
        }
    }
}

TEST(AesCipher, WithoutAKeyBlocksAreCopiedUnchanged)
{
    for (AesEngine engine : {AesEngine::Portable, AesEngine::Automatic}) {
        AesCipher aes(engine);
        // Twenty blocks are one step of 16 and four more, so the unkeyed copy has to cover a
        // remainder too.
        std::vector<BYTE> data(16 * 20);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = BYTE(i);
        std::vector<BYTE> out(data.size());
        aes.EncryptBlocks(data.data(), out.data(), 20);
        EXPECT_EQ(out, data);
        aes.DecryptBlock(data.data(), out.data());
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + 16, data.begin()));
    }
}

// A 256-bit key uses 14 rounds and a 128-bit key 10. Setting the shorter one must leave nothing of
// the longer schedule in use, for enciphering or deciphering.
TEST(AesCipher, AShorterKeyAfterALongerOneEnciphersAsAFreshCipher)
{
    // The 17th byte is nonzero and lies beyond a 128-bit key, so the two key sizes differ in key
    // material as well as in length.
    const BYTE key[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    const BYTE plain[16] = {42};
    for (AesEngine engine : {AesEngine::Portable, AesEngine::Automatic}) {
        AesCipher reused(engine), fresh(engine);
        ASSERT_TRUE(reused.SetKey(key, 256));
        ASSERT_TRUE(reused.SetKey(key, 128));
        ASSERT_TRUE(fresh.SetKey(key, 128));
        BYTE a[16], b[16];
        reused.EncryptBlock(plain, a);
        fresh.EncryptBlock(plain, b);
        EXPECT_TRUE(std::equal(a, a + 16, b));
        // This overwrites the fresh cipher's output in b, so it has to follow the comparison
        // above.
        reused.DecryptBlock(a, b);
        EXPECT_TRUE(std::equal(b, b + 16, plain));
    }
}

}  // namespace
