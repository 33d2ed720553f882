#include "brx/aes_cipher.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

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
    void SetUp() override
    {
        if (GetParam() == AesEngine::Hardware && !AesHardwareAvailable())
            GTEST_SKIP() << "processor has no AES instructions";
    }
};

TEST_P(AesPaths, Fips197VectorsForEveryKeySize)
{
    const auto plain = Hex("00112233445566778899aabbccddeeff");
    for (const auto& c : kFips197) {
        AesCipher aes(GetParam());
        ASSERT_TRUE(aes.SetKey(Hex(c.key).data(), c.keyBits));
        EXPECT_EQ(aes.UsesHardware(), GetParam() == AesEngine::Hardware);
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
        aes.DecryptBlocks(work.data(), work.data(), work.size() / 16);
        EXPECT_EQ(work, data) << bits[k];
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, AesPaths, testing::Values(AesEngine::Portable, AesEngine::Hardware),
                         [](const auto& info) { return info.param == AesEngine::Portable ? "Portable" : "Hardware"; });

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

}  // namespace
