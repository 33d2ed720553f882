// Message codec throughput (encode and decode of one body, AES-128 as the game
// sets it) against OpenSSL's AES-128-ECB enciphering and deciphering the same
// number of bytes.
#include <openssl/evp.h>

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <vector>

#include "brx/aes_cipher.h"
#include "brx/crc32.h"
#include "brx/packet_codec.h"

namespace {

// Sixteen bytes to match the 128 bits passed with it; the codec and OpenSSL arms share it.
const BYTE kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

void CodecRoundTrip(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    std::vector<BYTE> data(std::size_t(n), 0x5A);
    MessageRecord record{};
    record.head[1] = 221080;
    record.length = n;
    // The record only borrows data's storage, so the vector must stay alive and unresized through
    // the loop.
    record.data = data.data();
    ByteBuffer body, chunks, wire;
    const BYTE context[kMessageContextSize] = {};
    for (auto _ : state) {
        WriteMessageBody(record, &body);
        // Built inside the loop so that setting up the codec is part of each message's cost; the
        // OpenSSL arm likewise sets its key again every time.
        PacketCodec codec(kKey, 128, kMethodAes, 0);
        codec.Transform(&body, kCodecEncode);
        // Chunking follows the transform, since it is the encoded body that is divided;
        // DecodeMessage gets the same chunk limit, key and method to undo both steps.
        ComposeChunks(&body, &chunks, kMaxChunk);
        // Append adds to what is there, so without this the wire would grow by a message per
        // iteration.
        wire.Clear();
        wire.Append(context, sizeof context);
        wire.Append(chunks.GetAt(0), chunks.GetLength());
        MessageContext* c = nullptr;
        MessageRecord* r = nullptr;
        DecodeMessage(wire.GetAt(0), int(wire.GetLength()), &c, &r, kKey, 128, kMethodAes, 0, kMaxChunk);
        benchmark::DoNotOptimize(r);
        // The decoded context and record are released every iteration, inside the timing, or
        // memory would grow with the iteration count.
        FreeDecodedMessage(c, r);
    }
    state.SetBytesProcessed(state.iterations() * n);
}

void OpenSslEcbRoundTrip(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    // What the AES stage enciphers for such a body: head, length, stage header, padding.
    const int sealed = (n + 48) - (n + 48) % 16 + 16;
    // For n = 64 sealed is 112 - 0 + 16 = 128, and for n = 1024 it is 1088: always a multiple of
    // 16, and a whole extra block when n + 48 is already one. The outputs get 16 spare bytes
    // because an update call may write beyond its input length.
    std::vector<BYTE> plain(std::size_t(sealed), 0x5A), ciphered(std::size_t(sealed) + 16), back(std::size_t(sealed) + 16);
    EVP_CIPHER_CTX* enc = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* dec = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int out = 0;
        EVP_EncryptInit_ex(enc, EVP_aes_128_ecb(), nullptr, kKey, nullptr);
        EVP_CIPHER_CTX_set_padding(enc, 0);
        EVP_EncryptUpdate(enc, ciphered.data(), &out, plain.data(), sealed);
        EVP_DecryptInit_ex(dec, EVP_aes_128_ecb(), nullptr, kKey, nullptr);
        // With padding on, decryption would hold back the last block until a final call, which is
        // not made here; with it off, whole blocks come out of the update at once.
        EVP_CIPHER_CTX_set_padding(dec, 0);
        EVP_DecryptUpdate(dec, back.data(), &out, ciphered.data(), sealed);
        benchmark::DoNotOptimize(back.data());
    }
    EVP_CIPHER_CTX_free(enc);
    EVP_CIPHER_CTX_free(dec);
    // Counts the n payload bytes rather than sealed, so the rate compares directly with
    // CodecRoundTrip's.
    state.SetBytesProcessed(state.iterations() * n);
}

// The codec's parts on their own, each beside its reference.
void CipherBlocks(benchmark::State& state)
{
    const auto n = std::size_t(state.range(0));
    std::vector<BYTE> data(n, 0x5A);
    for (auto _ : state) {
        AesCipher cipher;
        cipher.SetKey(kKey, 128);
        // Works in place, and the decryption below restores the bytes, so every iteration starts
        // from the same data. The third argument is a count of blocks: 64 bytes make 4.
        cipher.EncryptBlocks(data.data(), data.data(), n / AesCipher::kBlockSize);
        cipher.DecryptBlocks(data.data(), data.data(), n / AesCipher::kBlockSize);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(n));
}

void OpenSslEcbBlocks(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    std::vector<BYTE> data(std::size_t(n), 0x5A), out(std::size_t(n) + 16);
    EVP_CIPHER_CTX* enc = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* dec = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int done = 0;
        EVP_EncryptInit_ex(enc, EVP_aes_128_ecb(), nullptr, kKey, nullptr);
        EVP_CIPHER_CTX_set_padding(enc, 0);
        EVP_EncryptUpdate(enc, out.data(), &done, data.data(), n);
        EVP_DecryptInit_ex(dec, EVP_aes_128_ecb(), nullptr, kKey, nullptr);
        EVP_CIPHER_CTX_set_padding(dec, 0);
        // Decrypts back into data, which has no spare room: n must be a multiple of 16 with
        // padding off, so that exactly n bytes are written.
        EVP_DecryptUpdate(dec, data.data(), &done, out.data(), n);
        benchmark::DoNotOptimize(data.data());
    }
    EVP_CIPHER_CTX_free(enc);
    EVP_CIPHER_CTX_free(dec);
    state.SetBytesProcessed(state.iterations() * n);
}

void FrameCrc(benchmark::State& state)
{
    const auto n = unsigned(state.range(0));
    std::vector<BYTE> data(n, 0x5A);
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc32::Update(0, data.data(), n));
    state.SetBytesProcessed(state.iterations() * std::int64_t(n));
}

void ZlibCrc(benchmark::State& state)
{
    const auto n = unsigned(state.range(0));
    std::vector<BYTE> data(n, 0x5A);
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, data.data(), n));
    state.SetBytesProcessed(state.iterations() * std::int64_t(n));
}

// A 16 MiB compressed stage: the codec's decompression beside zlib's own
// inflate into a buffer of the right size, on the same stream.
constexpr unsigned kLargeStage = 16u * 1024 * 1024;

const std::vector<BYTE>& LargeStream()
{
    // Built once, on the first call, and then shared, so both large arms read the same stream.
    // They call this before their loops, which keeps the compression out of the timing.
    static const std::vector<BYTE> stream = [] {
        std::vector<BYTE> plain(kLargeStage);
        unsigned x = 12345;
        for (unsigned i = 0; i < kLargeStage; ++i) {
            x = x * 1103515245 + 12345;
            // Of every 64 bytes, 40 are letters a to m and 24 are generator values 0 to 31. At i =
            // 64 the letter is 'a' + 12 = 'm', so the runs start at shifting letters.
            plain[i] = BYTE((i % 64 < 40) ? 'a' + i % 13 : (x >> 24) % 32);  // text with noise
        }
        ByteBuffer packed;
        ZlibStage().Process(plain.data(), kLargeStage, &packed, kMethodZlib | kCodecEncode);
        return std::vector<BYTE>(packed.GetAt(0), packed.GetAt(0) + packed.GetLength());
    }();
    return stream;
}

void ZlibStageLarge(benchmark::State& state)
{
    const std::vector<BYTE>& stream = LargeStream();
    ZlibStage stage;
    for (auto _ : state) {
        // A fresh buffer each time, so the cost of obtaining its memory is timed along with the
        // decompression.
        ByteBuffer out;
        stage.Process(stream.data(), unsigned(stream.size()), &out, kMethodZlib | kCodecDecode, kMaxMessageBody,
                      kLargeStage);
        // SkipWithError reports the failure and ends the loop, but the rest of this iteration
        // still runs.
        if (out.GetLength() != kLargeStage)
            state.SkipWithError("wrong length");
        benchmark::DoNotOptimize(out.GetAt(0));
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kLargeStage));
}

void ZlibInflateReadyBuffer(benchmark::State& state)
{
    const std::vector<BYTE>& stream = LargeStream();
    for (auto _ : state) {
        // Allocating and zero-filling the 16 MiB is part of the time measured here.
        std::vector<BYTE> out(kLargeStage);
        // Zeroed fields make zlib use its default allocator and start with no input.
        z_stream z{};
        inflateInit(&z);
        z.next_in = const_cast<BYTE*>(stream.data());
        z.avail_in = unsigned(stream.size());
        z.next_out = out.data();
        z.avail_out = kLargeStage;
        // One call is enough because the whole stream and the full output space are supplied; the
        // total below is checked instead of the return code.
        inflate(&z, Z_SYNC_FLUSH);
        if (z.total_out != kLargeStage)
            state.SkipWithError("wrong length");
        inflateEnd(&z);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kLargeStage));
}

BENCHMARK(ZlibStageLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibInflateReadyBuffer)->Unit(benchmark::kMillisecond);

// All the sizes are multiples of 16, as the block arms require.
BENCHMARK(CipherBlocks)->Arg(64)->Arg(1024)->Arg(65536);
BENCHMARK(OpenSslEcbBlocks)->Arg(64)->Arg(1024)->Arg(65536);
BENCHMARK(FrameCrc)->Arg(64)->Arg(4000)->Arg(65536);
BENCHMARK(ZlibCrc)->Arg(64)->Arg(4000)->Arg(65536);
BENCHMARK(CodecRoundTrip)->Arg(64)->Arg(1024)->Arg(65536);
BENCHMARK(OpenSslEcbRoundTrip)->Arg(64)->Arg(1024)->Arg(65536);

}  // namespace
