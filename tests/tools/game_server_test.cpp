// The stand-in game server: what it accepts on its wire, its table's seats
// and lookers-on, the seat notifications, relayed chat, and its transcript.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "brx/socket_engine.h"
#include "framework/game_connection.h"
#include "framework/request_records.h"
#include "framework/user_records.h"
#include "platform/core/message_queue.h"
#include "tools/game_server/game_server.h"

namespace {

using gameserver::Bytes;

// A client of the server on the library's connection; its notifications
// arrive on the test's thread.
class Client {
public:
    explicit Client(int port)
    {
        platform::EnsureMessageQueue();
        connection.SetupCodec();
        connection.SetNotifyThread(GetCurrentThreadId());
        int proxyFailed = 0;
        connected = connection.Connect("", "127.0.0.1", port, &proxyFailed) == 1;
    }
    ~Client() { connection.Disconnect(); }

    int Enter(int userId, int chair, bool looker = false, const char* name = nullptr)
    {
        struct {
            EnterRecord record;
            SeatEntry extension;
        } request{};
        request.record.userId = userId;
        request.record.tableNo = 5;
        request.record.chair = chair;
        request.record.lookerOn = looker ? 1 : 0;
        if (name)
            std::strcpy(request.extension.name, name);
        std::string text;
        int length = sizeof request, code = 0;
        BYTE* data = nullptr;
        connection.Request(text, kReqEnter, &length, &request, &code, &data, 1);
        reply.assign(data, data + (data ? length : 0));
        FreeReplyData(data);
        return code;
    }
    void Send(int id, const void* record, int length)
    {
        std::string text;
        connection.Request(text, id, &length, record, nullptr, nullptr, 0);
    }

    CGameConnection connection{nullptr, 0, 0, 0};
    bool connected = false;
    Bytes reply;
};

// Takes this thread's notifications until one with the id came (at most
// timeoutMs of real time); returns its data, or nothing.
struct Note {
    DWORD id = 0;
    Bytes data;
};
std::vector<Note> g_notes;

bool Arrived(DWORD id, Note* out, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message != WM_NET_NOTIFY)
                continue;
            auto* context = reinterpret_cast<MessageContext*>(msg.wParam);
            auto* record = reinterpret_cast<MessageRecord*>(msg.lParam);
            Note n{MessageId(*record), {}};
            if (record->data)
                n.data.assign(record->data, record->data + record->length);
            g_notes.push_back(n);
            FreeDecodedMessage(context, record);
        }
        for (auto it = g_notes.begin(); it != g_notes.end(); ++it) {
            if (it->id == id) {
                if (out)
                    *out = *it;
                g_notes.erase(it);
                return true;
            }
        }
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // network input, not time
    }
}

std::int32_t Word(const Bytes& b, std::size_t offset)
{
    std::int32_t v = 0;
    if (offset + 4 <= b.size())
        std::memcpy(&v, b.data() + offset, 4);
    return v;
}

class GameServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_notes.clear();
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override
    {
        Arrived(0, nullptr, 0);  // frees what is left
        g_notes.clear();
    }
    int RawConnection(const Bytes& bytes)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(server.port()));
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
        return fd;
    }
    gameserver::GameServer server;
};

TEST_F(GameServer, TakesOnlyTheGreetingAndWholeFrames)
{
    const std::pair<Bytes, const char*> cases[] = {
        {Bytes{5, 0, 0, 0, 'H', 'e', 'l', 'l', 'o'}, "wrong greeting"},
        {Bytes{0xFF, 0xFF, 0, 0}, "greeting too long"},
    };
    for (const auto& [bytes, why] : cases) {
        const int fd = RawConnection(bytes);
        EXPECT_TRUE(server.WaitFor(why)) << why;
        ::close(fd);
    }
    // The right greeting and then bytes that are no frame.
    Bytes stream{21, 0, 0, 0};
    const char greeting[] = "Hello! Table Lounge.";
    stream.insert(stream.end(), greeting, greeting + sizeof greeting);
    for (int i = 0; i < 8; ++i)
        stream.push_back(0xEE);
    const int fd = RawConnection(stream);
    EXPECT_TRUE(server.WaitFor("greeting Hello! Table Lounge."));
    EXPECT_TRUE(server.WaitFor("broken stream"));
    ::close(fd);
}

TEST_F(GameServer, SeatsPlayersAndLookersOnByTheTablesRules)
{
    Client a(server.port()), b(server.port()), c(server.port()), d(server.port());
    ASSERT_TRUE(a.connected && b.connected && c.connected && d.connected);
    EXPECT_EQ(a.Enter(10, 3), 210060);            // the table has three chairs
    EXPECT_EQ(a.Enter(10, 1, true), 210010);      // nobody at that chair to look on at
    EXPECT_EQ(a.Enter(10, 1, false, "甲"), 200510);
    // The seats by chair, then no state: no hand runs.
    EXPECT_EQ(Word(a.reply, 8), 3);
    ASSERT_EQ(a.reply.size(), 60 + 3 * sizeof(SeatEntry));
    SeatEntry second;
    std::memcpy(&second, a.reply.data() + 60 + sizeof(SeatEntry), sizeof second);
    EXPECT_EQ(second.userId, 10);
    EXPECT_STREQ(second.name, "甲");
    EXPECT_EQ(b.Enter(20, 1), 210070);            // taken
    EXPECT_EQ(b.Enter(20, 0), 200510);
    Note sat;
    ASSERT_TRUE(Arrived(211011, &sat));           // the first player is told of the second
    SeatEntry entry;
    ASSERT_EQ(sat.data.size(), sizeof entry);
    std::memcpy(&entry, sat.data.data(), sizeof entry);
    EXPECT_EQ(entry.userId, 20);
    EXPECT_EQ(entry.chair, 0);
    EXPECT_STREQ(entry.name, "user20");           // no extension name: made up
    EXPECT_EQ(c.Enter(30, 0, true), 200500);      // looking on
    EXPECT_TRUE(c.reply.empty());
    d.connection.Disconnect();                    // a connection that never entered leaves nothing

    // A looker-on and a player leave as their connections close.
    c.connection.Disconnect();
    Note left;
    ASSERT_TRUE(Arrived(211020, &left));
    EXPECT_EQ(Word(left.data, 0), 30);
    b.connection.Disconnect();
    ASSERT_TRUE(Arrived(211010, &left));
    EXPECT_EQ(Word(left.data, 0), 20);
    EXPECT_EQ(Word(left.data, 4), 0);
    EXPECT_EQ(Word(left.data, 28), 5);
    EXPECT_TRUE(server.WaitFor("leave user 20 table 5 chair 0 (connection closed)"));
}

TEST_F(GameServer, ALeaveRequestCountsOnlyForTheConnectionsOwnUser)
{
    Client a(server.port()), b(server.port());
    ASSERT_EQ(a.Enter(10, 0), 200510);
    ASSERT_EQ(b.Enter(20, 1), 200510);
    LeaveRecord record{};
    record.userId = 20;  // not a's user
    record.tableNo = 5;
    a.Send(kReqLeave, &record, sizeof record);
    record.userId = 10;
    a.Send(kReqLeave, &record, sizeof record);
    EXPECT_TRUE(server.WaitFor("leave user 10 table 5 chair 0 (leave request)"));
    for (const std::string& line : server.Transcript())
        EXPECT_EQ(line.find("leave user 20"), std::string::npos) << line;
    Client c(server.port());
    EXPECT_EQ(c.Enter(30, 1), 210070);  // b is still seated
    EXPECT_EQ(c.Enter(30, 0), 200510);  // a's chair is free again
}

TEST_F(GameServer, AConnectionTakesOnePlaceOnly)
{
    Client a(server.port()), b(server.port());
    ASSERT_EQ(a.Enter(10, 0), 200510);
    EXPECT_EQ(a.Enter(10, 1), 1001);        // a second chair
    EXPECT_EQ(a.Enter(11, 2), 1001);        // under another user
    EXPECT_EQ(a.Enter(10, 0, true), 1001);  // looking on at its own chair
    EXPECT_EQ(b.Enter(20, 1), 200510);      // chair 1 stayed free
    a.connection.Disconnect();
    EXPECT_TRUE(server.WaitFor("leave user 10 table 5 chair 0 (connection closed)"));
    Client c(server.port());
    EXPECT_EQ(c.Enter(30, 0), 200510);      // and the one place it had is free again
}

TEST_F(GameServer, ChatIsRelayedUnderTheSendersOwnUser)
{
    Client a(server.port()), b(server.port());
    ASSERT_EQ(a.Enter(10, 0), 200510);
    ASSERT_EQ(b.Enter(20, 1), 200510);
    ChatRecord chat{};
    chat.header.userId = 20;  // claims to be b
    std::strcpy(chat.text, "你好");
    a.Send(kReqChat, &chat, sizeof chat);
    Note got;
    ASSERT_TRUE(Arrived(kReqChat, &got));
    EXPECT_EQ(Word(got.data, 0), 10);
    EXPECT_STREQ(reinterpret_cast<const char*>(got.data.data() + 48), "你好");
    // Table chat reaches everybody at the table, the sender too.
    a.Send(kReqTableChat, &chat, sizeof chat);
    ASSERT_TRUE(Arrived(211200, &got));
    ASSERT_TRUE(Arrived(211200, &got));
    EXPECT_EQ(Word(got.data, 0), 10);
    EXPECT_EQ(Word(got.data, 8), 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(got.data.data() + 36), "你好");
}

TEST_F(GameServer, ARunningHandsStateGoesWithTheEnterReply)
{
    Client a(server.port()), b(server.port());
    server.StartHand(5);
    ASSERT_TRUE(server.WaitFor("hand started at table 5"));
    ASSERT_EQ(a.Enter(10, 0), 200510);
    EXPECT_EQ(a.reply.size(), 60 + 3 * sizeof(SeatEntry) + kGameStateSize);
    ASSERT_EQ(b.Enter(20, 0, true), 200500);
    EXPECT_EQ(b.reply.size(), std::size_t(kGameStateSize));
    PaddedHeaderRecord header{};
    std::string text;
    int length = sizeof header, code = 0;
    BYTE* data = nullptr;
    ASSERT_EQ(a.connection.Request(text, kReqHandRunning, &length, &header, &code, &data, 1), 1);
    EXPECT_EQ(code, kReplyHandRunning);
    FreeReplyData(data);
    ASSERT_EQ(a.connection.Request(text, kReqAskLeave, &length, &header, &code, &data, 1), 1);
    EXPECT_EQ(code, kReplyKeepPlaying);  // a seated player of a running hand stays
    FreeReplyData(data);
}

}  // namespace
