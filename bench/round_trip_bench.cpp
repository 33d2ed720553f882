// A request's round trip through the socket engine over loopback, against a
// bare TCP exchange of the same bytes with the same peer, which answers each
// whole request with a reply of the same frames, CRC on.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>
#include <vector>

#include "brx/crc32.h"
#include "brx/frame.h"
#include "brx/packet_codec.h"
#include "brx/socket_engine.h"

namespace {

const BYTE kKey[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
const char kGreeting[] = "Hello! Table Lounge.";

bool ReadExact(int fd, BYTE* out, std::size_t n)
{
    for (std::size_t got = 0; got < n;) {
        ssize_t r = recv(fd, out + got, n - got, 0);
        if (r <= 0)
            return false;
        got += std::size_t(r);
    }
    return true;
}

bool WriteAll(int fd, const BYTE* data, std::size_t n)
{
    for (std::size_t sent = 0; sent < n;) {
        ssize_t r = send(fd, data + sent, n - sent, MSG_NOSIGNAL);
        if (r <= 0)
            return false;
        sent += std::size_t(r);
    }
    return true;
}

struct Listener {
    int fd = -1;
    int port = 0;
    Listener()
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd, 1);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() { close(fd); }
    int Accept() const
    {
        int c = accept(fd, nullptr, nullptr);
        int one = 1;
        setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return c;
    }
};

// The peer both arms talk to: it takes the greeting, then reads each request
// whole (every frame up to the last fragment) and answers with the same
// frames as a reply, each with its CRC-32, as a server does.
void ReplyingPeer(const Listener& listener)
{
    int c = listener.Accept();
    BYTE word[4];
    std::vector<BYTE> frames;
    if (ReadExact(c, word, 4)) {
        DWORD n;
        std::memcpy(&n, word, 4);
        std::vector<BYTE> greeting(n);
        if (!ReadExact(c, greeting.data(), n))
            n = 0;
    }
    for (;;) {
        frames.clear();
        bool last = false;
        while (!last) {
            if (!ReadExact(c, word, 4))
                goto done;
            DWORD L;
            std::memcpy(&L, word, 4);
            const std::size_t at = frames.size();
            frames.resize(at + 4 + L);
            std::memcpy(frames.data() + at, word, 4);
            if (!ReadExact(c, frames.data() + at + 4, L))
                goto done;
            BYTE* frame = frames.data() + at;
            DWORD lastFragment;
            std::memcpy(&lastFragment, frame + 4 + 32, 4);
            last = lastFragment != 0;
            // The reply: kind 2, the CRC over the frame with its CRC fields 0.
            const DWORD kind = 2, flag = 1;
            std::memcpy(frame + 4, &kind, 4);
            std::memset(frame + 12, 0, 8);
            const DWORD crc = Crc32::Update(0, frame, 4 + L);
            std::memcpy(frame + 12, &flag, 4);
            std::memcpy(frame + 16, &crc, 4);
        }
        if (!WriteAll(c, frames.data(), frames.size()))
            break;
    }
done:
    close(c);
}

void EngineRequest(benchmark::State& state)
{
    const auto n = std::size_t(state.range(0));
    Listener listener;
    std::thread peer([&] { ReplyingPeer(listener); });
    SocketEngine engine(kKey, 128, kMethodAes, 0, 1, 4000);
    if (!engine.Connect("127.0.0.1", listener.port, 10, nullptr, 0, 0, reinterpret_cast<const BYTE*>(kGreeting),
                        sizeof kGreeting, 10000, 0)) {
        state.SkipWithError("no connection");
        peer.join();
        return;
    }
    std::vector<BYTE> data(n, 0x33);
    MessageRecord request{};
    request.head[1] = 221080;
    request.length = int(n);
    request.data = data.data();
    MessageContext context{};
    context.replyExpected = 1;
    for (auto _ : state) {
        MessageRecord reply{};
        int timedOut = 0;
        if (!engine.SendRequest(&context, &request, &reply, &timedOut, 10000, 0, 0, 1)) {
            state.SkipWithError("request failed");
            break;
        }
        FreeMessageData(&reply);
    }
    engine.Close();
    peer.join();
    state.SetBytesProcessed(state.iterations() * std::int64_t(n));
}

// One request of n data bytes as the engine puts it on the wire: the game's
// codec, CRC on, a reply expected.
std::vector<BYTE> RequestWire(std::size_t n)
{
    std::vector<BYTE> data(n, 0x33);
    MessageRecord record{};
    record.head[1] = 221080;
    record.length = int(n);
    record.data = data.data();
    ByteBuffer body, chunks, frames;
    WriteMessageBody(record, &body);
    PacketCodec codec(kKey, 128, kMethodAes, 0);
    codec.Transform(&body, kCodecEncode);
    ComposeChunks(&body, &chunks, kMaxChunk);
    FramingState framing(kMaxChunk);
    LONG serial = 0;
    framing.ComposeFrames(chunks, true, true, &frames, &serial);
    return std::vector<BYTE>(frames.GetAt(0), frames.GetAt(0) + frames.GetLength());
}

// The same bytes over a bare socket to the same peer: what the network and
// the peer cost without the engine.
void BareTcpRoundTrip(benchmark::State& state)
{
    const auto n = std::size_t(state.range(0));
    const std::vector<BYTE> wire = RequestWire(n);
    Listener listener;
    std::thread peer([&] { ReplyingPeer(listener); });
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(std::uint16_t(listener.port));
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const DWORD length = sizeof kGreeting;
    WriteAll(fd, reinterpret_cast<const BYTE*>(&length), 4);
    WriteAll(fd, reinterpret_cast<const BYTE*>(kGreeting), sizeof kGreeting);
    std::vector<BYTE> in(wire.size());
    for (auto _ : state) {
        if (!WriteAll(fd, wire.data(), wire.size()) || !ReadExact(fd, in.data(), in.size())) {
            state.SkipWithError("round trip failed");
            break;
        }
    }
    close(fd);
    peer.join();
    state.SetBytesProcessed(state.iterations() * std::int64_t(n));
}

BENCHMARK(EngineRequest)->Arg(64)->Arg(1024)->Arg(65536)->UseRealTime();
BENCHMARK(BareTcpRoundTrip)->Arg(64)->Arg(1024)->Arg(65536)->UseRealTime();

}  // namespace
