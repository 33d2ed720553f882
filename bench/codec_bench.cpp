// Message codec throughput (encode and decode of one body, AES-128 as the game
// sets it) against OpenSSL's AES-128-ECB enciphering and deciphering the same
// number of bytes.
#include <openssl/evp.h>

#include <benchmark/benchmark.h>

#include <vector>

#include "brx/packet_codec.h"

namespace {

const BYTE kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

void CodecRoundTrip(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    std::vector<BYTE> data(std::size_t(n), 0x5A);
    MessageRecord record{};
    record.head[1] = 221080;
    record.length = n;
    record.data = data.data();
    ByteBuffer body, chunks, wire;
    const BYTE context[kMessageContextSize] = {};
    for (auto _ : state) {
        WriteMessageBody(record, &body);
        PacketCodec codec(kKey, 128, kMethodAes, 0);
        codec.Transform(&body, kCodecEncode);
        ComposeChunks(&body, &chunks, kMaxChunk);
        wire.Clear();
        wire.Append(context, sizeof context);
        wire.Append(chunks.GetAt(0), chunks.GetLength());
        MessageContext* c = nullptr;
        MessageRecord* r = nullptr;
        DecodeMessage(wire.GetAt(0), int(wire.GetLength()), &c, &r, kKey, 128, kMethodAes, 0, kMaxChunk);
        benchmark::DoNotOptimize(r);
        FreeDecodedMessage(c, r);
    }
    state.SetBytesProcessed(state.iterations() * n);
}

void OpenSslEcbRoundTrip(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    // What the AES stage enciphers for such a body: head, length, stage header, padding.
    const int sealed = (n + 48) - (n + 48) % 16 + 16;
    std::vector<BYTE> plain(std::size_t(sealed), 0x5A), ciphered(std::size_t(sealed) + 16), back(std::size_t(sealed) + 16);
    EVP_CIPHER_CTX* enc = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* dec = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int out = 0;
        EVP_EncryptInit_ex(enc, EVP_aes_128_ecb(), nullptr, kKey, nullptr);
        EVP_CIPHER_CTX_set_padding(enc, 0);
        EVP_EncryptUpdate(enc, ciphered.data(), &out, plain.data(), sealed);
        EVP_DecryptInit_ex(dec, EVP_aes_128_ecb(), nullptr, kKey, nullptr);
        EVP_CIPHER_CTX_set_padding(dec, 0);
        EVP_DecryptUpdate(dec, back.data(), &out, ciphered.data(), sealed);
        benchmark::DoNotOptimize(back.data());
    }
    EVP_CIPHER_CTX_free(enc);
    EVP_CIPHER_CTX_free(dec);
    state.SetBytesProcessed(state.iterations() * n);
}

BENCHMARK(CodecRoundTrip)->Arg(64)->Arg(1024)->Arg(65536);
BENCHMARK(OpenSslEcbRoundTrip)->Arg(64)->Arg(1024)->Arg(65536);

}  // namespace
