/*
 * Plays the server end of a framed message protocol, with its own encoder and decoder. Outgoing
 * data is wrapped into a body, perhaps compressed, perhaps encrypted, and then cut into numbered
 * frames; ReadMessage goes the other way, collecting frames until the last one and unwrapping the
 * whole. The key given at construction serves both directions, and an empty one sends unencrypted.
 * A script accepts a client before it reads or sends, and runs on the server's thread.
 */
#include "tests/support/net/test_peer.h"

#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <zlib.h>

#include <cstring>

namespace nettest {
namespace {

// Lowest byte first, whatever the machine: 0x400 becomes 00 04 00 00.
void Put(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}

// The top byte is widened first, since shifting it as an int could reach the sign bit.
std::uint32_t Get(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }

bool Ecb(const Bytes& key, const Bytes& in, Bytes* out, bool encrypt)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    bool ok = EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) == 1;
    // Without padding the cipher takes whole blocks of 16 bytes only; the check of n below turns
    // an odd length into a failure.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    out->assign(in.size(), 0);
    int n = 0;
    ok = ok && EVP_CipherUpdate(ctx, out->data(), &n, in.data(), int(in.size())) == 1 && n == int(in.size());
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

}  // namespace

// Three layers, each with its length in front. The body is 24 bytes of head, 4 of length and the
// data; the inner and outer layers each add 20 bytes: method, input length, two zeros and output
// length. With 3 bytes of data and neither compression nor key that makes 31, 51 and 71 bytes.
Bytes EncodeBody(const std::uint32_t head[6], const Bytes& data, const Bytes& key, bool compress)
{
    Bytes body;
    for (int i = 0; i < 6; ++i)
        Put(body, head[i]);
    Put(body, std::uint32_t(data.size()));
    body.insert(body.end(), data.begin(), data.end());

    Bytes inner;
    if (compress) {
        // A sync-flushed, unfinished deflate stream, as the peer protocol has it.
        z_stream z{};
        deflateInit(&z, Z_DEFAULT_COMPRESSION);
        // Room beyond the input, as data that does not compress grows a little and the flush adds
        // its own bytes.
        Bytes packed(body.size() + 1024);
        z.next_in = body.data();
        z.avail_in = unsigned(body.size());
        z.next_out = packed.data();
        z.avail_out = unsigned(packed.size());
        deflate(&z, Z_SYNC_FLUSH);
        packed.resize(z.total_out);
        deflateEnd(&z);
        Put(inner, 0x400);
        Put(inner, std::uint32_t(body.size()));
        Put(inner, 0);
        Put(inner, 0);
        Put(inner, std::uint32_t(packed.size()));
        inner.insert(inner.end(), packed.begin(), packed.end());
    } else {
        for (std::uint32_t w : {0u, std::uint32_t(body.size()), 0u, 0u, std::uint32_t(body.size())})
            Put(inner, w);
        inner.insert(inner.end(), body.begin(), body.end());
    }

    Bytes outer;
    if (key.empty()) {
        for (std::uint32_t w : {0u, std::uint32_t(inner.size()), 0u, 0u, std::uint32_t(inner.size())})
            Put(outer, w);
        outer.insert(outer.end(), inner.begin(), inner.end());
        return outer;
    }
    Bytes padded = inner;
    // Adds 1 to 16 zeros, a full block when the length already fits: 51 and 48 bytes both become
    // 64. The true length goes into the header so that the reader can cut the zeros off.
    padded.resize(inner.size() - inner.size() % 16 + 16, 0);
    Bytes sealed;
    Ecb(key, padded, &sealed, true);
    for (std::uint32_t w : {0x100u, std::uint32_t(inner.size()), 0u, 0u, std::uint32_t(sealed.size())})
        Put(outer, w);
    outer.insert(outer.end(), sealed.begin(), sealed.end());
    return outer;
}

Bytes OneFrame(const PeerFrame& f, const Bytes& chunk)
{
    Bytes frame;
    // The length word does not count itself: 13 words and the chunk's own length make 56 bytes, so
    // the chunk starts at byte 60 of the frame.
    Put(frame, 56 + std::uint32_t(chunk.size()));
    const std::uint32_t words[13] = {std::uint32_t(f.kind), 1, 0, 0, 0, 0, std::uint32_t(f.serial),
                                     std::uint32_t(f.fragment), f.last ? 1u : 0u, 0, f.replyExpected ? 1u : 0u,
                                     0, 0};
    for (std::uint32_t w : words)
        Put(frame, w);
    Put(frame, std::uint32_t(chunk.size()));
    frame.insert(frame.end(), chunk.begin(), chunk.end());
    if (f.crc) {
        // Taken while the flag at byte 12 and the sum at byte 16 are still zero; the reader has to
        // zero both again before it compares.
        std::uint32_t crc = std::uint32_t(crc32(0L, frame.data(), unsigned(frame.size())));
        frame[12] = 1;
        std::memcpy(frame.data() + 16, &crc, 4);
    }
    return frame;
}

// A body of 2500 bytes with maxChunk 1000 becomes frames of 1000, 1000 and 500, numbered on from
// the first frame's fragment, with only the third marked last. maxChunk must not be 0, or the loop
// would not move on.
Bytes FrameBody(const Bytes& encoded, const PeerFrame& first, unsigned maxChunk)
{
    Bytes out;
    PeerFrame f = first;
    for (std::size_t at = 0; at < encoded.size(); at += maxChunk, ++f.fragment) {
        std::size_t n = std::min<std::size_t>(maxChunk, encoded.size() - at);
        f.last = at + n == encoded.size();
        Bytes frame = OneFrame(f, Bytes(encoded.begin() + long(at), encoded.begin() + long(at + n)));
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

// Undoes EncodeBody from the outside in and checks each length before using it. The result may be
// partly filled when it returns false, so it counts only after true.
bool DecodeBody(const Bytes& encoded, const Bytes& key, PeerMessage* out)
{
    if (encoded.size() < 20)
        return false;
    std::uint32_t method = Get(encoded.data()), inputLength = Get(encoded.data() + 4);
    Bytes inner(encoded.begin() + 20, encoded.end());
    if (method == 0x100) {
        Bytes plain;
        // Only whole blocks can be decrypted, and the announced length may not exceed what came
        // out; cutting to it removes the zero padding.
        if (inner.size() % 16 || !Ecb(key, inner, &plain, false) || inputLength > plain.size())
            return false;
        plain.resize(inputLength);
        inner = plain;
    } else if (method != 0) {
        return false;
    }
    if (inner.size() < 20)
        return false;
    std::uint32_t innerMethod = Get(inner.data());
    Bytes body(inner.begin() + 20, inner.end());
    if (innerMethod == 0x400) {
        Bytes plain(Get(inner.data() + 4));
        z_stream z{};
        inflateInit(&z);
        z.next_in = body.data();
        z.avail_in = unsigned(body.size());
        z.next_out = plain.data();
        z.avail_out = unsigned(plain.size());
        int rc = inflate(&z, Z_SYNC_FLUSH);
        inflateEnd(&z);
        // The sender leaves its stream unfinished, so Z_OK is as good as Z_STREAM_END. What proves
        // it complete is that the output has exactly the announced size.
        if ((rc != Z_OK && rc != Z_STREAM_END) || z.total_out != plain.size())
            return false;
        body = plain;
    } else if (innerMethod != 0) {
        return false;
    }
    if (body.size() < 28)
        return false;
    for (int i = 0; i < 6; ++i)
        out->head[i] = Get(body.data() + 4 * i);
    std::uint32_t length = Get(body.data() + 24);
    // The subtraction cannot wrap, since at least 28 bytes were checked for above.
    if (length > body.size() - 28)
        return false;
    out->data.assign(body.begin() + 28, body.begin() + 28 + length);
    return true;
}

TestPeer::TestPeer(Bytes key) : key_(std::move(key)) {}

TestPeer::~TestPeer()
{
    // The script works on this object, so it ends before any member goes.
    Join();
}

void TestPeer::Serve(std::function<void(TestPeer&)> script)
{
    server_.Serve([this, script = std::move(script)] { script(*this); });
}

void TestPeer::Join() { server_.Join(); }

bool TestPeer::Accept(int timeoutMs) { return server_.Accept(timeoutMs); }

bool TestPeer::ReadGreeting(Bytes* text, int timeoutMs)
{
    std::uint8_t word[4];
    if (!server_.ReadExact(word, 4, timeoutMs))
        return false;
    std::uint32_t n = Get(word);
    // The length comes from the client, so it is limited before memory is taken for it.
    if (n > 4096)
        return false;
    text->assign(n, 0);
    return server_.ReadExact(text->data(), n, timeoutMs);
}

// Each read has its own time-out, so a message of many frames may take longer in all. Any broken
// rule ends the reading with false and leaves the rest of the stream unread.
bool TestPeer::ReadMessage(PeerMessage* out, int timeoutMs)
{
    Bytes encoded;
    out->fragments = 0;
    for (;;) {
        std::uint8_t word[4];
        if (!server_.ReadExact(word, 4, timeoutMs))
            return false;
        std::uint32_t L = Get(word);
        // At least 56 bytes of header and 1 of data, at most 4000 of data.
        if (L < 57 || L > 4056)
            return false;
        Bytes frame(4 + L);
        std::memcpy(frame.data(), word, 4);
        if (!server_.ReadExact(frame.data() + 4, L, timeoutMs))
            return false;
        // A frame whose flag is zero carries no checksum and is taken without one.
        if (Get(frame.data() + 12)) {
            std::uint32_t kept = Get(frame.data() + 16);
            std::memset(frame.data() + 12, 0, 8);
            if (std::uint32_t(crc32(0L, frame.data(), unsigned(frame.size()))) != kept)
                return false;
        }
        const std::uint8_t* h = frame.data() + 4;
        // Only kind 1 is taken here, and the chunk's length must agree with the frame's.
        if (Get(h) != 1 || Get(frame.data() + 56) != L - 56)
            return false;
        ++out->fragments;
        // Fragments count from 1 without gaps; after the last one the counter is the number of
        // frames.
        if (std::int32_t(Get(h + 28)) != out->fragments)
            return false;
        out->serial = std::int32_t(Get(h + 24));
        out->replyExpected = Get(h + 40) != 0;
        encoded.insert(encoded.end(), frame.begin() + 60, frame.end());
        if (Get(h + 32))
            break;
    }
    return DecodeBody(encoded, key_, out);
}

bool TestPeer::SendRaw(const Bytes& bytes) { return server_.SendAll(bytes.data(), bytes.size()); }

// The client's serial is sent back so that it can match the answer to its request. The code
// travels in the second head word, where a notification has its id.
bool TestPeer::SendReply(std::int32_t serial, std::uint32_t code, const Bytes& data, unsigned maxChunk)
{
    std::uint32_t head[6] = {0, code, 0, 0, 0, 0};
    PeerFrame f;
    f.kind = 2;
    f.serial = serial;
    return SendRaw(FrameBody(EncodeBody(head, data, key_), f, maxChunk));
}

bool TestPeer::SendNotification(std::uint32_t id, const Bytes& data, unsigned maxChunk)
{
    std::uint32_t head[6] = {0, id, 0, 0, 0, 0};
    PeerFrame f;
    // Nothing was asked, so the serial comes from the peer's own count.
    f.serial = nextSerial();
    return SendRaw(FrameBody(EncodeBody(head, data, key_), f, maxChunk));
}

// Data still on its way is read and thrown away, and the time-out starts again after each piece.
// An error such as a reset counts as closed too.
bool TestPeer::WaitClientClosed(int timeoutMs)
{
    std::uint8_t b[256];
    for (;;) {
        pollfd p{server_.client(), POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1)
            return false;
        ssize_t r = recv(server_.client(), b, sizeof b, 0);
        if (r <= 0)
            return true;
    }
}

void TestPeer::CloseClient() { server_.CloseClient(); }

void TestPeer::ResetClient() { server_.ResetClient(); }

}  // namespace nettest
