// A scripted client of the stand-in game server on our own framing and codec:
// the greeting, requests with or without an awaited reply, the notifications
// in arrival order, and the client's records (enter, ready, the game's
// requests) built from their wire layout. Blocking, on 127.0.0.1; every wait
// is bounded by real milliseconds.
#pragma once
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "brx/frame.h"
#include "brx/message_record.h"
#include "brx/packet_codec.h"
#include "framework/request_records.h"
#include "framework/user_records.h"
#include "tools/game_server/server_wire.h"

namespace gstest {

using gameserver::Bytes;

struct Message {
    std::uint32_t id = 0;
    Bytes data;
};

using gameserver::PutWord;
using gameserver::WordAt;

// The identity head of a game request: user, room, table, chair.
inline Bytes Head(std::size_t size, int userId, int tableNo, int chair, int roomId = 300)
{
    Bytes b(size, 0);
    PutWord(b, 0, userId);
    PutWord(b, 4, roomId);
    PutWord(b, 8, tableNo);
    PutWord(b, 12, chair);
    return b;
}

class WireClient {
public:
    WireClient() : framing_(kMaxChunk) { std::memcpy(key_, kDefaultCodecKey, sizeof key_); }
    ~WireClient() { Close(); }
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    bool Connect(int port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return false;
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        static const char greeting[] = "Hello! Table Lounge.";
        Bytes block(4 + sizeof greeting);
        const std::uint32_t n = sizeof greeting;
        std::memcpy(block.data(), &n, 4);
        std::memcpy(block.data() + 4, greeting, sizeof greeting);
        return SendRaw(block);
    }

    void Close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    bool SendRaw(const Bytes& bytes)
    {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    // The frames of a request: head, length and data through the codec.
    Bytes Frames(std::uint32_t id, const Bytes& data, bool awaitReply, LONG* serial)
    {
        ByteBuffer chunks;
        gameserver::EncodeMessageChunks(id, data, key_, &chunks);
        ByteBuffer frames;
        framing_.ComposeFrames(chunks, awaitReply, true, &frames, serial);
        return Bytes(frames.GetAt(0), frames.GetAt(0) + frames.GetLength());
    }

    // A one-way request.
    bool Post(std::uint32_t id, const Bytes& data)
    {
        LONG serial = 0;
        return SendRaw(Frames(id, data, false, &serial));
    }

    // A request and its reply; the notifications that come first are kept.
    std::optional<Message> Request(std::uint32_t id, const Bytes& data, int timeoutMs = 5000)
    {
        LONG serial = 0;
        reply_.reset();
        if (!SendRaw(Frames(id, data, true, &serial)))
            return std::nullopt;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!reply_ && Pump(until)) {
        }
        std::optional<Message> reply = std::move(reply_);
        reply_.reset();
        return reply;
    }

    // Called whenever a wait for a notification has seen nothing for a few
    // milliseconds (a test steps its manual clock there, so that the
    // server's automatic players move only while the client waits).
    void OnIdle(std::function<void()> idle) { idle_ = std::move(idle); }

    // The next notification in arrival order.
    std::optional<Message> Next(int timeoutMs = 5000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (notes_.empty() && std::chrono::steady_clock::now() < until) {
            if (!idle_) {
                Pump(until);
                continue;
            }
            const auto slice = std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(kIdleMs));
            if (!Pump(slice) && !closed_)
                idle_();
            if (closed_)
                break;
        }
        if (notes_.empty())
            return std::nullopt;
        Message m = std::move(notes_.front());
        notes_.pop_front();
        return m;
    }

    // Notifications until one of the id (those before it are dropped).
    std::optional<Message> NextOf(std::uint32_t id, int timeoutMs = 5000)
    {
        for (;;) {
            std::optional<Message> m = Next(timeoutMs);
            if (!m || m->id == id)
                return m;
        }
    }

    // True once the server has closed the connection.
    bool WaitClosed(int timeoutMs = 5000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!closed_ && Pump(until)) {
        }
        return closed_;
    }

    // Enters table and chair as a seated player or a looker-on (the record
    // and its seat entry); the reply.
    std::optional<Message> Enter(int userId, int tableNo, int chair, const char* name = "player",
                                 bool looker = false)
    {
        EnterRecord record{};
        record.lookerOn = looker ? 1 : 0;
        record.userId = userId;
        record.gameId = 77;
        record.roomId = 300;
        record.tableNo = tableNo;
        record.chair = chair;
        SeatEntry entry{};
        entry.userId = userId;
        std::snprintf(entry.name, sizeof entry.name, "%s", name);
        Bytes body(sizeof record + sizeof entry);
        std::memcpy(body.data(), &record, sizeof record);
        std::memcpy(body.data() + sizeof record, &entry, sizeof entry);
        return Request(kReqEnter, body);
    }

    bool closed() const { return closed_; }

private:
    class Sink : public FrameSink {
    public:
        explicit Sink(WireClient& c) : c_(c) {}
        void DeliverMessage(const BYTE* bytes, unsigned length) override { c_.Take(bytes, length, false); }
        void DeliverReply(const BYTE* bytes, unsigned length) override { c_.Take(bytes, length, true); }

    private:
        WireClient& c_;
    };

    void Take(const BYTE* bytes, unsigned length, bool reply)
    {
        gameserver::ClientMessage decoded;
        if (!gameserver::DecodeClientMessage(bytes, length, key_, &decoded)) {
            ADD_FAILURE() << "a message from the server does not decode";
            return;
        }
        Message m{decoded.id, std::move(decoded.data)};
        if (reply)
            reply_ = std::move(m);
        else
            notes_.push_back(std::move(m));
    }

    // Reads what the socket has (waiting until the deadline); false when
    // nothing more can come by then.
    bool Pump(std::chrono::steady_clock::time_point until)
    {
        if (closed_ || fd_ < 0)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        BYTE buffer[16384];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        Sink sink(*this);
        EXPECT_EQ(framing_.Feed(buffer, static_cast<unsigned>(n), FrameOrigin{}, sink), FeedResult::Ok);
        return true;
    }

    static constexpr int kIdleMs = 3;
    int fd_ = -1;
    std::function<void()> idle_;
    BYTE key_[kCodecKeySize];
    FramingState framing_;
    std::deque<Message> notes_;
    std::optional<Message> reply_;
    bool closed_ = false;
};

}  // namespace gstest
