/*
 * Drives message bodies through a codec of two stages and back. Encoding runs the zlib step first
 * and the AES step on its result, each putting a 20-byte header in front, where method 0 means
 * stored; decoding takes off the outer AES stage, then the inner one, and goes by the method in
 * each header. Encoded bodies are then cut into chunks with a 4-byte length, and DecodeMessage
 * undoes all of it from 24 context bytes followed by the chunk list. The one-pass encoder is held
 * to the bytes of the staged route.
 */
#include "brx/packet_codec.h"

#include "brx/aes_cipher.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

const BYTE kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

std::vector<BYTE> Bytes(const ByteBuffer& b)
{
    const BYTE* p = b.GetAt(0);
    return p ? std::vector<BYTE>(p, p + b.GetLength()) : std::vector<BYTE>{};
}

void Fill(ByteBuffer* b, const std::vector<BYTE>& v)
{
    b->Clear();
    if (!v.empty())
        b->Append(v.data(), unsigned(v.size()));
}

std::vector<BYTE> Random(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<BYTE> v(n);
    for (auto& b : v)
        b = BYTE(rng());
    return v;
}

// Offset 0 holds the outer header. The inner one can be read at 20 only while the outer stage is
// stored; once enciphered it is not readable there.
StageHeader HeaderAt(const ByteBuffer& b, unsigned offset) { return ReadStageHeader(b.GetAt(offset)); }

TEST(PacketCodec, StoredBodyGrowsByTwoHeadersAndComesBack)
{
    const auto body = Random(10, 1);
    ByteBuffer b;
    Fill(&b, body);
    // Without arguments both stages store: 10 bytes of body, 20 of inner header and 20 of outer
    // make 50. The outer stage counts the inner header as input, hence its 30.
    PacketCodec codec;
    ASSERT_EQ(codec.Transform(&b, kCodecEncode), 1);
    ASSERT_EQ(b.GetLength(), 50u);
    StageHeader outer = HeaderAt(b, 0), inner = HeaderAt(b, 20);
    EXPECT_EQ(outer.method, 0u);
    EXPECT_EQ(outer.inputLength, 30u);
    EXPECT_EQ(outer.encodedLength, 30u);
    EXPECT_EQ(inner.inputLength, 10u);
    EXPECT_EQ(inner.encodedLength, 10u);
    ASSERT_EQ(codec.Transform(&b, kCodecDecode), 1);
    EXPECT_EQ(Bytes(b), body);
}

TEST(PacketCodec, GameSettingsSizes)
{
    // The AES input is the body plus the 20-byte inner header. Its output is (input / 16 + 1) *
    // 16, so a whole number of blocks still gains one, and the outer header adds 20. A body of 12
    // gives 32, then 48, then 68; 28 gives 48, 64 and 84; 29 gives 49, 64 and 84 as well.
    struct Case {
        unsigned body;
        unsigned encoded;
    } cases[] = {{12, 68}, {0, 52}, {28, 84}, {29, 84}, {100, 148}};
    for (const auto& c : cases) {
        const auto body = Random(c.body, c.body);
        ByteBuffer b;
        Fill(&b, body);
        PacketCodec codec(kKey, 128, kMethodAes, 0);
        ASSERT_EQ(codec.Transform(&b, kCodecEncode), 1);
        ASSERT_EQ(b.GetLength(), c.encoded) << c.body;
        StageHeader outer = HeaderAt(b, 0);
        EXPECT_EQ(outer.method, unsigned(kMethodAes));
        // The length before padding travels in the header, since deciphering gives whole blocks
        // and could not tell where the body ends.
        EXPECT_EQ(outer.inputLength, c.body + 20);
        EXPECT_EQ(outer.encodedLength, c.encoded - 20);
        ASSERT_EQ(codec.Transform(&b, kCodecDecode), 1) << c.body;
        EXPECT_EQ(Bytes(b), body);
    }
}

TEST(PacketCodec, WholeBlocksEndWithAZeroBlockAsItStands)
{
    // A 12-byte body: the AES stage's input is 32 bytes (two whole blocks), its
    // output 48 bytes whose last 16 are zero bytes on the wire.
    ByteBuffer b;
    const auto body = Random(12, 3);
    Fill(&b, body);
    PacketCodec codec(kKey, 128, kMethodAes, 0);
    ASSERT_EQ(codec.Transform(&b, kCodecEncode), 1);
    ASSERT_EQ(b.GetLength(), 68u);
    // The outer header takes bytes 0 to 19 and the two enciphered blocks 20 to 51, so the zero
    // block starts at 52. GetAt(68) is only the end of the range.
    EXPECT_EQ(std::vector<BYTE>(b.GetAt(52), b.GetAt(68)), std::vector<BYTE>(16, 0));
    // The one-pass encoder and the stage itself write the same bytes.
    MessageRecord record{};
    // The 48 are the inner header of 20 and the record head of 28.
    std::vector<BYTE> data(16, 0x5A);  // 48 + 16: whole blocks again
    record.length = 16;
    record.data = data.data();
    // The encoder is given no output size, so the buffer must have the length that EncodedBodySize
    // returns.
    std::vector<BYTE> fast(EncodedBodySize(16, kMethodAes));
    ASSERT_EQ(EncodeMessageBody(record, kKey, 128, kMethodAes, fast.data()), 1);
    EXPECT_EQ(std::vector<BYTE>(fast.end() - 16, fast.end()), std::vector<BYTE>(16, 0));
    std::vector<BYTE> plain(32, 0x11), out(48);
    unsigned m = 0;
    AesStage aes;
    ASSERT_EQ(aes.Transform(kKey, 128, plain.data(), 32, out.data(), &m, kMethodAes | kCodecEncode), 1);
    EXPECT_EQ(m, 48u);
    EXPECT_EQ(std::vector<BYTE>(out.begin() + 32, out.end()), std::vector<BYTE>(16, 0));
    // A partial last block is padded and enciphered: no zero block follows.
    ASSERT_EQ(aes.Transform(kKey, 128, plain.data(), 20, out.data(), &m, kMethodAes | kCodecEncode), 1);
    EXPECT_EQ(m, 32u);
    EXPECT_NE(std::vector<BYTE>(out.begin() + 16, out.begin() + 32), std::vector<BYTE>(16, 0));
    ASSERT_EQ(codec.Transform(&b, kCodecDecode), 1);
    EXPECT_EQ(Bytes(b), body);
}

TEST(PacketCodec, CompressedAndEncipheredRoundTripIsReadableByZlib)
{
    std::vector<BYTE> body(100000);
    // Runs of up to seven equal bytes, repeating every 251, compress well enough for the limit of
    // a quarter below.
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = BYTE(i % 251 / 7);
    ByteBuffer b;
    Fill(&b, body);
    const BYTE key256[32] = {7, 6, 5, 4, 3, 2, 1};
    PacketCodec codec(key256, 256, kMethodAes, kMethodZlib);
    ASSERT_EQ(codec.Transform(&b, kCodecEncode), 1);
    EXPECT_LT(b.GetLength(), body.size() / 4);
    ByteBuffer copy;
    Fill(&copy, Bytes(b));
    ASSERT_EQ(codec.Transform(&b, kCodecDecode), 1);
    EXPECT_EQ(Bytes(b), body);

    // zlib's own inflate with Z_SYNC_FLUSH reads the stage's stream.
    PacketCodec aesOnly(key256, 256, 0, 0);
    // AesStep takes off the outer stage alone, which leaves the zlib header at offset 0. It
    // deciphers although this codec was built with cipher 0, because the method comes from the
    // header.
    ASSERT_EQ(aesOnly.AesStep(&copy, kCodecDecode), 1);
    StageHeader z = HeaderAt(copy, 0);
    EXPECT_EQ(z.method, unsigned(kMethodZlib));
    EXPECT_EQ(z.inputLength, body.size());
    std::vector<BYTE> out(body.size() + 10);
    z_stream s{};
    inflateInit(&s);
    s.next_in = copy.GetAt(20);
    s.avail_in = z.encodedLength;
    s.next_out = out.data();
    s.avail_out = unsigned(out.size());
    // Z_OK and not Z_STREAM_END: the stream carries no end mark, so a reader must not wait for
    // one. The 10 spare bytes of output let total_out show that nothing follows the body.
    EXPECT_EQ(inflate(&s, Z_SYNC_FLUSH), Z_OK);
    EXPECT_EQ(s.total_out, body.size());
    inflateEnd(&s);
    out.resize(body.size());
    EXPECT_EQ(out, body);
}

TEST(PacketCodec, DecodeTakesMethodsFromHeadersNotFromItsFlags)
{
    const auto body = Random(40, 9);
    ByteBuffer b;
    Fill(&b, body);
    PacketCodec stored;
    ASSERT_EQ(stored.Transform(&b, kCodecEncode), 1);
    // This codec would encode with AES and zlib, yet both headers say stored and the body passes
    // through undeciphered.
    PacketCodec game(kKey, 128, kMethodAes, kMethodZlib);
    ASSERT_EQ(game.Transform(&b, kCodecDecode), 1);
    EXPECT_EQ(Bytes(b), body);
}

// Builds outer stored header + given inner stage bytes.
std::vector<BYTE> Staged(StageHeader h, const std::vector<BYTE>& rest)
{
    std::vector<BYTE> v(20);
    WriteStageHeader(h, v.data());
    v.insert(v.end(), rest.begin(), rest.end());
    return v;
}

TEST(PacketCodec, MalformedStageHeadersAreRefused)
{
    // In the first case the 20 zero bytes behind the header are themselves a stored header of
    // length 0; the 999 is not looked at.
    struct Case {
        const char* what;
        // The members are method, input length, a pair left at 0, and encoded length.
        StageHeader aes;  // outer header
        unsigned rest;
        bool decodes;
    } cases[] = {
        {"stored with a wrong encoded length still decodes", {0, 20, {0, 0}, 999}, 20, true},
        {"AES rest not whole blocks", {kMethodAes, 20, {0, 0}, 33}, 33, false},
        {"AES encoded length differs", {kMethodAes, 20, {0, 0}, 48}, 32, false},
        {"AES input length beyond the rest", {kMethodAes, 40, {0, 0}, 32}, 32, false},
        {"unknown method", {0x200, 20, {0, 0}, 32}, 32, false},
    };
    for (const auto& c : cases) {
        // The rest deciphers to a stored inner header, so only the outer one decides.
        std::vector<BYTE> inner(c.rest, 0);
        // Encrypting in place needs whole blocks, so the 33-byte rest stays zero; it has to be
        // refused by its length alone.
        if (c.aes.method == unsigned(kMethodAes) && c.rest % 16 == 0) {
            StageHeader stored{0, 0, {0, 0}, 0};
            WriteStageHeader(stored, inner.data());
            AesCipher aes;
            aes.SetKey(kKey, 128);
            aes.EncryptBlocks(inner.data(), inner.data(), c.rest / 16);
        }
        ByteBuffer b;
        Fill(&b, Staged(c.aes, inner));
        PacketCodec codec(kKey, 128, kMethodAes, 0);
        EXPECT_EQ(codec.Transform(&b, kCodecDecode) == 1, c.decodes) << c.what;
    }
}

TEST(PacketCodec, CompressedHeaderMustMatchTheBytesBehindIt)
{
    ByteBuffer b;
    // Random bytes hardly compress, but the stage still marks them as zlib and does not fall back
    // to stored.
    Fill(&b, Random(500, 4));
    PacketCodec codec(nullptr, 0, 0, kMethodZlib);
    ASSERT_EQ(codec.ZlibStep(&b, kCodecEncode), 1);
    auto bytes = Bytes(b);
    StageHeader h = ReadStageHeader(bytes.data());
    ASSERT_EQ(h.method, unsigned(kMethodZlib));
    h.encodedLength += 1;
    WriteStageHeader(h, bytes.data());
    Fill(&b, bytes);
    EXPECT_EQ(codec.ZlibStep(&b, kCodecDecode), 0);
}

TEST(PacketCodec, DecompressionStopsAtTheAnnouncedLength)
{
    // 1 MiB of zeros announced as 1000 bytes: a bomb, not a body.
    std::vector<BYTE> zeros(1 << 20, 0);
    ByteBuffer b;
    Fill(&b, zeros);
    PacketCodec codec(nullptr, 0, 0, kMethodZlib);
    ASSERT_EQ(codec.ZlibStep(&b, kCodecEncode), 1);
    auto bytes = Bytes(b);
    StageHeader h = ReadStageHeader(bytes.data());
    // The stream would yield 1048576 bytes, so the announced length acts as a limit: going past it
    // is a refusal, not a cut.
    h.inputLength = 1000;
    WriteStageHeader(h, bytes.data());
    Fill(&b, bytes);
    EXPECT_EQ(codec.ZlibStep(&b, kCodecDecode), 0);
    // A garbage stream is refused too.
    StageHeader g{kMethodZlib, 100, {0, 0}, 64};
    // The encoded length agrees with the bytes here, so the refusal has to come from the stream
    // itself.
    Fill(&b, Staged(g, Random(64, 5)));
    EXPECT_EQ(codec.ZlibStep(&b, kCodecDecode), 0);
}

TEST(PacketCodec, DecompressionSizedByTheHeaderStillTakesWhatTheStreamHolds)
{
    // The output is sized from the announced length, but the stream decides:
    // one that holds less than it claims, or more than one first guess, comes
    // back whole (the input length is not compared).
    struct Case {
        const char* name;
        std::size_t bytes;
        DWORD announced;
    } cases[] = {
        {"small stage claiming the whole cap", 10, kMaxMessageBody},
        {"announced exactly", 300000, 300000},
        {"grows past a short first guess", 300000, 0x7FFFFFFF},
    };
    // Announced lengths at or above the real one decode: 10 bytes claimed as kMaxMessageBody and
    // 300000 claimed as 0x7FFFFFFF both come back at their true size.
    for (const Case& c : cases) {
        std::vector<BYTE> body(c.bytes);
        for (std::size_t i = 0; i < body.size(); ++i)
            body[i] = BYTE(i * 7 / 3);
        ByteBuffer b;
        Fill(&b, body);
        PacketCodec codec(nullptr, 0, 0, kMethodZlib);
        ASSERT_EQ(codec.ZlibStep(&b, kCodecEncode), 1) << c.name;
        auto bytes = Bytes(b);
        StageHeader h = ReadStageHeader(bytes.data());
        h.inputLength = c.announced;
        WriteStageHeader(h, bytes.data());
        Fill(&b, bytes);
        ASSERT_EQ(codec.ZlibStep(&b, kCodecDecode), 1) << c.name;
        EXPECT_EQ(Bytes(b), body) << c.name;
    }
}

TEST(AesStage, LengthsAndRefusals)
{
    AesStage aes;
    unsigned m = 0;
    // With null buffers the stage just reports the output length. Encoding gives 16 for 15 bytes
    // and 32 for 16, decoding keeps the length, and 33 bytes to decode or flags without a method
    // are refused.
    struct Case {
        unsigned in;
        int flags;
        int result;
        unsigned out;
    } cases[] = {
        {0, kMethodAes | kCodecEncode, 1, 16},   {15, kMethodAes | kCodecEncode, 1, 16},
        {16, kMethodAes | kCodecEncode, 1, 32},  {17, kMethodAes | kCodecEncode, 1, 32},
        {32, kMethodAes | kCodecDecode, 1, 32},  {48, 0x102, 1, 48},
        {33, kMethodAes | kCodecDecode, 0, 0},   {16, kCodecEncode, 0, 0},
    };
    for (const auto& c : cases) {
        m = 0;
        EXPECT_EQ(aes.Transform(kKey, 128, nullptr, c.in, nullptr, &m, c.flags), c.result) << c.in;
        EXPECT_EQ(m, c.out) << c.in;
    }
    BYTE block[16] = {};
    EXPECT_EQ(aes.Transform(kKey, 140, block, 16, block, &m, kMethodAes | kCodecEncode), 0) << "bad key size";
}

TEST(Chunks, ComposeTable)
{
    // 9000 bytes under a maximum of 4000 become 4000, 4000 and 1000, each behind a 4-byte length:
    // 9012 in all. Empty input makes no chunk, so the 0 that joining returns for it is the same as
    // for a refusal.
    struct Case {
        unsigned input;
        unsigned maximum;
        std::vector<unsigned> chunks;
    } cases[] = {
        {9000, 4000, {4000, 4000, 1000}}, {4000, 4000, {4000}}, {4001, 4000, {4000, 1}}, {0, 4000, {}}, {5, 2, {2, 2, 1}},
    };
    for (const auto& c : cases) {
        const auto data = Random(c.input, c.input);
        ByteBuffer in, out;
        Fill(&in, data);
        ASSERT_EQ(ComposeChunks(&in, &out, c.maximum), int(c.chunks.size()));
        unsigned total = 0;
        for (unsigned n : c.chunks)
            total += 4 + n;
        ASSERT_EQ(out.GetLength(), total);
        unsigned at = 0;
        for (unsigned n : c.chunks) {
            DWORD word;
            // memcpy because chunks are packed without padding: with chunks of 2 the second length
            // sits at offset 6.
            std::memcpy(&word, out.GetAt(at), 4);
            EXPECT_EQ(word, n);
            at += 4 + n;
        }
        ByteBuffer joined;
        EXPECT_EQ(JoinChunks(&out, &joined, int(c.maximum)), int(c.chunks.size()));
        EXPECT_EQ(Bytes(joined), data);
    }
}

TEST(Chunks, JoinRefusesOversizedNegativeAndShortChunks)
{
    // Lengths have their low byte first, and a refusal returns 0. The last two lists hold three
    // and four bytes behind the only chunk with data, and the count stays 1 for both.
    struct Case {
        std::vector<BYTE> list;
        int chunks;
    } cases[] = {
        {{0xA1, 0x0F, 0, 0, 1}, 0},                   // 4001 under a maximum of 4000
        {{0xFF, 0xFF, 0xFF, 0xFF, 1}, 0},             // negative
        {{10, 0, 0, 0, 1, 2, 3}, 0},                  // fewer bytes than announced
        {{2, 0, 0, 0, 7, 8, 0, 0, 0}, 1},             // up to 4 trailing bytes ignored
        {{2, 0, 0, 0, 7, 8, 0, 0, 0, 0}, 1},
    };
    for (const auto& c : cases) {
        ByteBuffer in, out;
        Fill(&in, c.list);
        EXPECT_EQ(JoinChunks(&in, &out, 4000), c.chunks);
    }
}

// A reassembled message: context words, then the chunk list of an encoded body.
std::vector<BYTE> Reassembled(const MessageRecord& record, const BYTE* key, int cipher, int compress)
{
    ByteBuffer body, chunks;
    WriteMessageBody(record, &body);
    PacketCodec codec(key, 128, cipher, compress);
    EXPECT_EQ(codec.Transform(&body, kCodecEncode), 1);
    ComposeChunks(&body, &chunks, kMaxChunk);
    std::vector<BYTE> v(24, 0);
    v[0] = 9;   // socket
    v[4] = 77;  // serial
    auto c = Bytes(chunks);
    v.insert(v.end(), c.begin(), c.end());
    return v;
}

// The one-pass encoder must give exactly the staged encoder's bytes.
TEST(EncodeMessageBody, MatchesTheStagedEncode)
{
    // The third cipher carries the encode flag as well, which must not change size or bytes.
    const int ciphers[] = {0, kMethodAes, kMethodAes | kCodecEncode};
    // The AES input is 48 + n bytes, so multiples of 16 end in the zero block while 15 and 17 fall
    // on either side of it.
    const unsigned lengths[] = {0, 1, 15, 16, 17, 31, 32, 4000, 65536, 65541};
    for (int cipher : ciphers) {
        for (unsigned n : lengths) {
            const std::vector<BYTE> data = Random(n, n + 7);
            MessageRecord record{};
            record.head[0] = 3;
            record.head[1] = 221080;
            record.head[5] = 0xA5A5A5A5u;
            record.length = int(n);
            record.data = n ? const_cast<BYTE*>(data.data()) : nullptr;
            ByteBuffer staged;
            WriteMessageBody(record, &staged);
            PacketCodec codec(kKey, 128, cipher, 0);
            ASSERT_TRUE(codec.Transform(&staged, kCodecEncode));
            const unsigned size = EncodedBodySize(n, cipher);
            ASSERT_EQ(size, staged.GetLength()) << cipher << " " << n;
            std::vector<BYTE> direct(size);
            ASSERT_TRUE(EncodeMessageBody(record, kKey, 128, cipher, direct.data()));
            EXPECT_EQ(direct, Bytes(staged)) << cipher << " " << n;
        }
    }
    EXPECT_EQ(EncodedBodySize(10, kMethodZlib), 0u);  // not a cipher
    std::vector<BYTE> out(EncodedBodySize(0, kMethodAes));
    MessageRecord empty{};
    EXPECT_FALSE(EncodeMessageBody(empty, kKey, 100 - 99, kMethodAes, out.data()));  // key refused
}

TEST(DecodeMessage, RecordAndContextComeBack)
{
    auto data = Random(9000, 11);
    MessageRecord rec{};
    rec.head[1] = 221080;
    rec.head[5] = 0xABCDEF;
    rec.length = int(data.size());
    rec.data = data.data();
    // DecodeMessage is told compression 0 both times; the zlib body still decodes by its header.
    for (int compress : {0, kMethodZlib}) {
        auto wire = Reassembled(rec, kKey, kMethodAes, compress);
        MessageContext* ctx = nullptr;
        MessageRecord* out = nullptr;
        ASSERT_EQ(DecodeMessage(wire.data(), int(wire.size()), &ctx, &out, kKey, 128, kMethodAes, 0, 4000), 1);
        EXPECT_EQ(ctx->socket, 9u);
        EXPECT_EQ(ctx->serial, 77u);
        EXPECT_EQ(out->head[1], 221080u);
        EXPECT_EQ(out->head[5], 0xABCDEFu);
        ASSERT_EQ(out->length, rec.length);
        EXPECT_EQ(std::vector<BYTE>(out->data, out->data + out->length), data);
        FreeDecodedMessage(ctx, out);
    }
    MessageRecord empty{};
    empty.head[1] = 5;
    auto wire = Reassembled(empty, kKey, kMethodAes, 0);
    MessageContext* ctx = nullptr;
    MessageRecord* out = nullptr;
    ASSERT_EQ(DecodeMessage(wire.data(), int(wire.size()), &ctx, &out, kKey, 128, 0, 0, 4000), 1);
    EXPECT_EQ(out->length, 0);
    EXPECT_EQ(out->data, nullptr);
    FreeDecodedMessage(ctx, out);
}

// Blocks that straddle chunks, chunks of no bytes and every tail length.
TEST(DecodeMessage, EncipheredBodiesComeBackWhateverTheChunking)
{
    for (unsigned n : {0u, 1u, 15u, 16u, 17u, 4000u, 65541u}) {
        const auto data = Random(n, n + 3);
        MessageRecord rec{};
        rec.head[1] = 7;
        rec.length = int(n);
        rec.data = n ? const_cast<BYTE*>(data.data()) : nullptr;
        // Chunks of 5 split every 16-byte block and the headers; 4000 can hold a small body whole.
        for (unsigned chunk : {5u, 16u, 1000u, 4000u}) {
            ByteBuffer body, chunks;
            WriteMessageBody(rec, &body);
            PacketCodec codec(kKey, 128, kMethodAes, 0);
            ASSERT_EQ(codec.Transform(&body, kCodecEncode), 1);
            ComposeChunks(&body, &chunks, chunk);
            std::vector<BYTE> wire(24, 0);
            auto c = Bytes(chunks);
            // End of the first chunk in the list: its 4-byte length and its bytes. min covers a
            // list of one chunk; with n = 0 the encoded body is 84 bytes, so chunk 1000 gives 4 +
            // 84 = 88 and the empty chunk comes last.
            const unsigned first = 4 + std::min(chunk, unsigned(c.size()) - 4);
            wire.insert(wire.end(), c.begin(), c.begin() + first);
            wire.insert(wire.end(), 4, 0);  // a chunk of no bytes
            wire.insert(wire.end(), c.begin() + first, c.end());
            MessageContext* ctx = nullptr;
            MessageRecord* out = nullptr;
            ASSERT_EQ(DecodeMessage(wire.data(), int(wire.size()), &ctx, &out, kKey, 128, 0, 0, 4000), 1)
                << n << " " << chunk;
            ASSERT_EQ(out->length, int(n));
            EXPECT_EQ(out->head[1], 7u);
            EXPECT_EQ(std::vector<BYTE>(out->data, out->data + n), data) << n << " " << chunk;
            FreeDecodedMessage(ctx, out);
        }
    }
}

TEST(DecodeMessage, FailuresAllocateNothing)
{
    auto data = Random(100, 12);
    MessageRecord rec{};
    rec.length = int(data.size());
    rec.data = data.data();
    auto good = Reassembled(rec, kKey, kMethodAes, 0);
    const BYTE otherKey[16] = {9};

    // The second list ends one byte short of what its last chunk announces. The third passes the
    // outer checks, and the other key turns the inner header into noise.
    struct Case {
        const char* what;
        std::vector<BYTE> wire;
        const BYTE* key;
    } cases[] = {
        {"shorter than a context", std::vector<BYTE>(good.begin(), good.begin() + 10), kKey},
        {"chunk cut short", std::vector<BYTE>(good.begin(), good.end() - 1), kKey},
        {"wrong key gives a bad inner header", good, otherKey},
    };
    for (auto& c : cases) {
        // Made-up pointers that are never followed: if a failure stored a context, the comparison
        // after the call would show it.
        MessageContext* ctx = reinterpret_cast<MessageContext*>(1);
        MessageRecord* out = reinterpret_cast<MessageRecord*>(1);
        EXPECT_EQ(DecodeMessage(c.wire.data(), int(c.wire.size()), &ctx, &out, c.key, 128, 0, 0, 4000), 0) << c.what;
        EXPECT_EQ(ctx, reinterpret_cast<MessageContext*>(1)) << c.what;
    }
    // Build a body by hand whose length field exceeds its bytes.
    ByteBuffer body, chunks;
    BYTE head[28] = {};
    // Byte 24 is the low byte of the record's length. The layers around it are well formed, so
    // only the check of the length against the bytes present can refuse it.
    head[24] = 200;  // length 200, no data behind
    body.Append(head, 28);
    PacketCodec stored;
    stored.Transform(&body, kCodecEncode);
    ComposeChunks(&body, &chunks, 4000);
    std::vector<BYTE> wire(24, 0);
    auto c = Bytes(chunks);
    wire.insert(wire.end(), c.begin(), c.end());
    MessageContext* ctx = nullptr;
    MessageRecord* out = nullptr;
    EXPECT_EQ(DecodeMessage(wire.data(), int(wire.size()), &ctx, &out, kKey, 128, 0, 0, 4000), 0);
    EXPECT_EQ(ctx, nullptr);
}

}  // namespace
