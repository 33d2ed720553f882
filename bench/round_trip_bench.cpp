// A request's round trip through the socket engine over loopback, against a
// bare TCP ping-pong of the same bytes on the same machine. The peer echoes
// every frame back as a reply frame.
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

#include "brx/frame.h"
#include "brx/packet_codec.h"
#include "brx/socket_engine.h"

namespace {

const BYTE kKey[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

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

// Echoes the frames back as replies (kind 2, no CRC), as many as each read
// brought in at once, so that the peer costs what the bare echo costs.
void FrameEchoPeer(const Listener& listener)
{
    int c = listener.Accept();
    std::vector<BYTE> in;
    bool greeted = false;
    BYTE chunk[65536];
    for (;;) {
        ssize_t r = recv(c, chunk, sizeof chunk, 0);
        if (r <= 0)
            break;
        in.insert(in.end(), chunk, chunk + r);
        std::size_t at = 0;
        std::size_t out = 0;
        for (;;) {
            if (in.size() - at < 4)
                break;
            DWORD L;
            std::memcpy(&L, in.data() + at, 4);
            if (in.size() - at < 4 + L)
                break;
            if (!greeted) {
                greeted = true;
                in.erase(in.begin() + long(at), in.begin() + long(at + 4 + L));
                continue;
            }
            BYTE* frame = in.data() + at;
            frame[4] = 2;
            std::memset(frame + 12, 0, 8);
            at += 4 + L;
            out = at;
        }
        if (out && !WriteAll(c, in.data(), out))
            break;
        in.erase(in.begin(), in.begin() + long(out));
    }
    close(c);
}

void EngineRequest(benchmark::State& state)
{
    const auto n = std::size_t(state.range(0));
    Listener listener;
    std::thread peer([&] { FrameEchoPeer(listener); });
    SocketEngine engine(kKey, 128, kMethodAes, 0, 1, 4000);
    const char greeting[] = "Hello! Table Lounge.";
    if (!engine.Connect("127.0.0.1", listener.port, 10, nullptr, 0, 0, reinterpret_cast<const BYTE*>(greeting),
                        sizeof greeting, 10000, 0)) {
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

// The wire size of one request of n data bytes under the game's codec.
std::size_t WireSize(std::size_t n)
{
    std::vector<BYTE> data(n, 0x33);
    MessageRecord record{};
    record.length = int(n);
    record.data = data.data();
    ByteBuffer body, chunks, frames;
    WriteMessageBody(record, &body);
    PacketCodec codec(kKey, 128, kMethodAes, 0);
    codec.Transform(&body, kCodecEncode);
    ComposeChunks(&body, &chunks, kMaxChunk);
    FramingState framing(kMaxChunk);
    LONG serial = 0;
    framing.ComposeFrames(chunks, false, true, &frames, &serial);
    return frames.GetLength();
}

void BareTcpPingPong(benchmark::State& state)
{
    const auto n = std::size_t(state.range(0));
    const std::size_t wire = WireSize(n);
    Listener listener;
    std::thread peer([&] {
        int c = listener.Accept();
        std::vector<BYTE> b(wire);
        while (ReadExact(c, b.data(), wire) && WriteAll(c, b.data(), wire)) {
        }
        close(c);
    });
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(std::uint16_t(listener.port));
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<BYTE> out(wire, 0x33), in(wire);
    for (auto _ : state) {
        if (!WriteAll(fd, out.data(), wire) || !ReadExact(fd, in.data(), wire)) {
            state.SkipWithError("ping-pong failed");
            break;
        }
    }
    close(fd);
    peer.join();
    state.SetBytesProcessed(state.iterations() * std::int64_t(n));
}

BENCHMARK(EngineRequest)->Arg(64)->Arg(1024)->Arg(65536)->UseRealTime();
BENCHMARK(BareTcpPingPong)->Arg(64)->Arg(1024)->Arg(65536)->UseRealTime();

}  // namespace
