// A game-server stand-in for the network tests, on 127.0.0.1. It speaks the
// wire protocol from its description with its own framing, OpenSSL's AES and
// the system's zlib, so that it shares no code with what it tests.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/net/loopback_server.h"

namespace nettest {

using Bytes = std::vector<std::uint8_t>;

struct PeerMessage {
    std::uint32_t head[6] = {};
    Bytes data;
    std::int32_t serial = 0;
    bool replyExpected = false;
    int fragments = 0;
};

struct PeerFrame {
    std::int32_t kind = 1;
    std::int32_t serial = 1;
    std::int32_t fragment = 1;
    bool last = true;
    bool replyExpected = false;
    bool crc = true;
};

// Encoding as the protocol describes it: body (head, length, data), a stored
// compression header, then the AES stage (or a stored one without a key).
Bytes EncodeBody(const std::uint32_t head[6], const Bytes& data, const Bytes& key, bool compress = false);
// Cut an encoded body into chunks of at most maxChunk and frame them.
Bytes FrameBody(const Bytes& encoded, const PeerFrame& first, unsigned maxChunk = 4000);
Bytes OneFrame(const PeerFrame& frame, const Bytes& chunk);
bool DecodeBody(const Bytes& encoded, const Bytes& key, PeerMessage* out);

class TestPeer {
public:
    explicit TestPeer(Bytes key);
    ~TestPeer();
    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    int port() const { return server_.port(); }
    const Bytes& key() const { return key_; }

    // Runs script on the peer's own thread; Join waits for it.
    void Serve(std::function<void(TestPeer&)> script);
    void Join();

    // The calls below are for the script (or a test thread). Time-outs are
    // real milliseconds: an upper bound on a wait for the network, not a delay.
    bool Accept(int timeoutMs = 5000);
    bool ReadGreeting(Bytes* text, int timeoutMs = 5000);
    bool ReadMessage(PeerMessage* out, int timeoutMs = 5000);
    bool SendReply(std::int32_t serial, std::uint32_t code, const Bytes& data, unsigned maxChunk = 4000);
    bool SendNotification(std::uint32_t id, const Bytes& data, unsigned maxChunk = 4000);
    bool SendRaw(const Bytes& bytes);
    // True when the client closed its end (read returns 0) within the time.
    bool WaitClientClosed(int timeoutMs = 5000);
    void CloseClient();
    void ResetClient();  // an RST instead of a FIN
    int nextSerial() { return ++notifySerial_; }
    int clientSocket() const { return server_.client(); }

private:
    Bytes key_;
    std::int32_t notifySerial_ = 0;
    LoopbackServer server_;
};

}  // namespace nettest
