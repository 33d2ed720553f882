#include "tests/support/net/test_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>

namespace nettest {
namespace {

void Put(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}

std::uint32_t Get(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }

bool Ecb(const Bytes& key, const Bytes& in, Bytes* out, bool encrypt)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    bool ok = EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) == 1;
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    out->assign(in.size(), 0);
    int n = 0;
    ok = ok && EVP_CipherUpdate(ctx, out->data(), &n, in.data(), int(in.size())) == 1 && n == int(in.size());
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

}  // namespace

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
    Put(frame, 56 + std::uint32_t(chunk.size()));
    const std::uint32_t words[13] = {std::uint32_t(f.kind), 1, 0, 0, 0, 0, std::uint32_t(f.serial),
                                     std::uint32_t(f.fragment), f.last ? 1u : 0u, 0, f.replyExpected ? 1u : 0u,
                                     0, 0};
    for (std::uint32_t w : words)
        Put(frame, w);
    Put(frame, std::uint32_t(chunk.size()));
    frame.insert(frame.end(), chunk.begin(), chunk.end());
    if (f.crc) {
        std::uint32_t crc = std::uint32_t(crc32(0L, frame.data(), unsigned(frame.size())));
        frame[12] = 1;
        std::memcpy(frame.data() + 16, &crc, 4);
    }
    return frame;
}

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

bool DecodeBody(const Bytes& encoded, const Bytes& key, PeerMessage* out)
{
    if (encoded.size() < 20)
        return false;
    std::uint32_t method = Get(encoded.data()), inputLength = Get(encoded.data() + 4);
    Bytes inner(encoded.begin() + 20, encoded.end());
    if (method == 0x100) {
        Bytes plain;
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
    if (length > body.size() - 28)
        return false;
    out->data.assign(body.begin() + 28, body.begin() + 28 + length);
    return true;
}

TestPeer::TestPeer(Bytes key) : key_(std::move(key))
{
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener_, 4);
    socklen_t len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
}

TestPeer::~TestPeer()
{
    Join();
    if (client_ >= 0)
        close(client_);
    if (listener_ >= 0)
        close(listener_);
}

void TestPeer::Serve(std::function<void(TestPeer&)> script)
{
    Join();
    thread_ = std::thread([this, script = std::move(script)] { script(*this); });
}

void TestPeer::Join()
{
    if (thread_.joinable())
        thread_.join();
}

bool TestPeer::Accept(int timeoutMs)
{
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1)
        return false;
    client_ = accept(listener_, nullptr, nullptr);
    return client_ >= 0;
}

bool TestPeer::ReadExact(std::uint8_t* out, std::size_t n, int timeoutMs)
{
    std::size_t got = 0;
    while (got < n) {
        pollfd p{client_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1)
            return false;
        ssize_t r = recv(client_, out + got, n - got, 0);
        if (r <= 0)
            return false;
        got += std::size_t(r);
    }
    return true;
}

bool TestPeer::ReadGreeting(Bytes* text, int timeoutMs)
{
    std::uint8_t word[4];
    if (!ReadExact(word, 4, timeoutMs))
        return false;
    std::uint32_t n = Get(word);
    if (n > 4096)
        return false;
    text->assign(n, 0);
    return ReadExact(text->data(), n, timeoutMs);
}

bool TestPeer::ReadMessage(PeerMessage* out, int timeoutMs)
{
    Bytes encoded;
    out->fragments = 0;
    for (;;) {
        std::uint8_t word[4];
        if (!ReadExact(word, 4, timeoutMs))
            return false;
        std::uint32_t L = Get(word);
        if (L < 57 || L > 4056)
            return false;
        Bytes frame(4 + L);
        std::memcpy(frame.data(), word, 4);
        if (!ReadExact(frame.data() + 4, L, timeoutMs))
            return false;
        if (Get(frame.data() + 12)) {
            std::uint32_t kept = Get(frame.data() + 16);
            std::memset(frame.data() + 12, 0, 8);
            if (std::uint32_t(crc32(0L, frame.data(), unsigned(frame.size()))) != kept)
                return false;
        }
        const std::uint8_t* h = frame.data() + 4;
        if (Get(h) != 1 || Get(frame.data() + 56) != L - 56)
            return false;
        ++out->fragments;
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

bool TestPeer::SendRaw(const Bytes& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t r = send(client_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (r <= 0)
            return false;
        sent += std::size_t(r);
    }
    return true;
}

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
    f.serial = nextSerial();
    return SendRaw(FrameBody(EncodeBody(head, data, key_), f, maxChunk));
}

bool TestPeer::WaitClientClosed(int timeoutMs)
{
    std::uint8_t b[256];
    for (;;) {
        pollfd p{client_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1)
            return false;
        ssize_t r = recv(client_, b, sizeof b, 0);
        if (r <= 0)
            return true;
    }
}

void TestPeer::CloseClient()
{
    if (client_ >= 0)
        close(client_);
    client_ = -1;
}

void TestPeer::ResetClient()
{
    if (client_ < 0)
        return;
    linger l{1, 0};
    setsockopt(client_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    close(client_);
    client_ = -1;
}

}  // namespace nettest
