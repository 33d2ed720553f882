/*
 * Runs a SocketEngine over loopback against a TestPeer that plays the server, and checks
 * connecting, requests, notifications, link loss and closing. A test hands the peer a script with
 * Serve, calls the engine meanwhile, and calls Join before it reads what the script captured.
 * Incoming messages come back as WM_NET_NOTIFY, posted to the test thread or to an owner window,
 * and whoever takes one must free the context and record it carries. The thread's queue outlives a
 * single test, so leftovers are drained around each one. Timeout tests swap in a manual clock, so
 * that only the test decides when time passes.
 */
#include "brx/socket_engine.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <cstring>
#include <string>
#include <thread>

#include "brx/packet_codec.h"
#include "platform/base/clock.h"
#include "platform/core/message_queue.h"
#include "tests/support/clock_steps.h"
#include "tests/support/net/test_peer.h"

namespace {

using nettest::Bytes;
using nettest::PeerMessage;
using nettest::TestPeer;

// The peer and SetCodec must get the same bytes, or neither side can read the other's bodies. 16
// bytes are the 128 bits passed to SetCodec.
const BYTE kKey[16] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87, 0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};
// Sent with sizeof, so the closing zero belongs to the greeting: 20 characters make 21 bytes, and
// the peer's copy is compared with all of them.
const char kGreeting[] = "Hello! Table Lounge.";

// A copy of one notification that stays valid after TakeNotice has freed the posted original.
struct Notice {
    MessageContext context{};
    DWORD id = 0;
    Bytes data;
};

// Takes over both pointers in the message, so it must run exactly once per WM_NET_NOTIFY. A null
// out only frees them. Copying has to come before FreeDecodedMessage, which ends the life of
// context and record.
void TakeNotice(const MSG& msg, Notice* out)
{
    auto* context = reinterpret_cast<MessageContext*>(msg.wParam);
    auto* record = reinterpret_cast<MessageRecord*>(msg.lParam);
    if (out) {
        out->context = *context;
        out->id = MessageId(*record);
        out->data.assign(record->data, record->data + record->length);
    }
    FreeDecodedMessage(context, record);
}

// Waits for the next notification on this thread (real time, as an upper bound).
bool WaitNotice(Notice* out, UINT ms = 5000)
{
    // A timer without a window posts WM_TIMER to this thread's queue. Without it GetMessage would
    // block for good if no notification came.
    UINT_PTR timer = SetTimer(nullptr, 0, ms, nullptr);
    MSG msg;
    bool got = false;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_NET_NOTIFY) {
            TakeNotice(msg, out);
            got = true;
            break;
        }
        // The id is compared so that a tick of some other timer does not end the wait early.
        if (msg.message == WM_TIMER && msg.wParam == timer)
            break;
        DispatchMessage(&msg);
    }
    // Reached on success and on timeout alike. The timer repeats until killed, and would go on
    // posting ticks into later message loops.
    KillTimer(nullptr, timer);
    return got;
}

// Notifications still queued (after Close has joined the socket thread).
int DrainNotices()
{
    int count = 0;
    MSG msg;
    // The filter takes WM_NET_NOTIFY alone and leaves timers and other messages queued.
    // PeekMessage does not wait, so the count covers only what has been posted by now.
    while (PeekMessage(&msg, nullptr, WM_NET_NOTIFY, WM_NET_NOTIFY, PM_REMOVE)) {
        TakeNotice(msg, nullptr);
        ++count;
    }
    return count;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Gives each test a listening peer and an idle engine with matching codecs. A test connects by
// itself, mostly through ConnectAndGreet, because some need other Connect arguments or no
// connection at all.
struct SocketEngineTest : testing::Test {
    TestPeer peer{Bytes(kKey, kKey + 16)};
    SocketEngine engine{nullptr, 0, 0, 0, 1, 4000};

    void SetUp() override
    {
        // Connect is given this thread's id as the target of notifications, so the queue has to
        // exist before the engine can post to it.
        platform::EnsureMessageQueue();
        DrainNotices();
        engine.SetCodec(kKey, 128, kMethodAes, 0);
    }
    void TearDown() override
    {
        // Closing comes before the drain, so that notifications the test left unread are freed
        // here and not counted by the next test.
        engine.Close();
        peer.Join();
        DrainNotices();
    }

    // Connects with the greeting; the peer accepts and checks it.
    void ConnectAndGreet()
    {
        Bytes greeting;
        bool accepted = false;
        peer.Serve([&](TestPeer& p) { accepted = p.Accept() && p.ReadGreeting(&greeting); });
        ASSERT_EQ(engine.Connect("127.0.0.1", peer.port(), 10, nullptr, GetCurrentThreadId(), 0,
                                 reinterpret_cast<const BYTE*>(kGreeting), sizeof kGreeting, 10000, 0),
                  1);
        // The script writes accepted and greeting on its side, so they may be read only after
        // Join. It also leaves the peer free for the next Serve.
        peer.Join();
        ASSERT_TRUE(accepted);
        EXPECT_EQ(greeting, Bytes(kGreeting, kGreeting + sizeof kGreeting));
    }

    // Sends one message through the engine and returns SendRequest's result, which the tests
    // expect to be 1 on success and 0 on failure. The record only borrows data, so the bytes must
    // live until the call returns. After a successful call with a reply, the caller releases it
    // with FreeMessageData.
    int Request(DWORD id, const Bytes& data, bool replyExpected, MessageRecord* reply, int* timedOut,
                DWORD timeoutMs = 5000)
    {
        MessageContext context{};
        context.socket = DWORD(engine.GetSocket());
        context.replyExpected = replyExpected ? 1 : 0;
        MessageRecord request{};
        request.head[1] = id;
        request.length = int(data.size());
        request.data = const_cast<BYTE*>(data.data());
        return engine.SendRequest(&context, &request, reply, timedOut, timeoutMs, 0, 0, 1);
    }

    // Expects exactly one notification, of the given id, then none after Close.
    void ExpectOneLinkRecord(DWORD id)
    {
        // A link record is told from a peer message by its empty data and its serial of 0, as the
        // peer's own serials start at 1. The socket id must be compared before Close, which sets
        // GetSocketId back to 0.
        Notice n;
        ASSERT_TRUE(WaitNotice(&n));
        EXPECT_EQ(n.id, id);
        EXPECT_TRUE(n.data.empty());
        EXPECT_EQ(n.context.serial, 0u);
        EXPECT_EQ(LONG(n.context.socketId), engine.GetSocketId());
        engine.Close();
        EXPECT_EQ(DrainNotices(), 0) << "reported more than once";
    }
};

// The message carries serial 1 although the greeting went out before it, so the greeting uses up
// no serial. timedOut starts at -1 to show that the engine really writes the 0.
TEST_F(SocketEngineTest, RequestAndReplyAfterTheGreeting)
{
    ConnectAndGreet();
    EXPECT_EQ(engine.IsConnected(), 1);
    Bytes asked = Text("version 3.0");
    PeerMessage got;
    peer.Serve([&](TestPeer& p) {
        if (p.ReadMessage(&got))
            p.SendReply(got.serial, 10, Text("welcome"));
    });
    MessageRecord reply{};
    int timedOut = -1;
    ASSERT_EQ(Request(201001, asked, true, &reply, &timedOut), 1);
    peer.Join();
    EXPECT_EQ(timedOut, 0);
    EXPECT_EQ(got.head[1], 201001u);
    EXPECT_EQ(got.data, asked);
    EXPECT_EQ(got.serial, 1);
    EXPECT_TRUE(got.replyExpected);
    EXPECT_EQ(MessageId(reply), 10u);
    EXPECT_EQ(Bytes(reply.data, reply.data + reply.length), Text("welcome"));
    FreeMessageData(&reply);
}

TEST_F(SocketEngineTest, OneWayMessagesAndLargeMessagesInFragments)
{
    ConnectAndGreet();
    Bytes big(10000);
    // The pattern repeats only every 256 bytes, so fragments that were lost or joined in the wrong
    // order would show up in the comparison.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = BYTE(i * 7);
    PeerMessage oneWay, large;
    peer.Serve([&](TestPeer& p) {
        p.ReadMessage(&oneWay);
        if (p.ReadMessage(&large))
            p.SendReply(large.serial, 10, big);
    });
    MessageRecord untouched{};
    // 77 is a marker: it survives only if the engine does not write to the reply record of a
    // one-way message.
    untouched.head[1] = 77;
    int timedOut = -1;
    EXPECT_EQ(Request(229500, Text("chat"), false, &untouched, &timedOut), 1);
    EXPECT_EQ(MessageId(untouched), 77u) << "a one-way message leaves the reply alone";
    MessageRecord reply{};
    ASSERT_EQ(Request(221080, big, true, &reply, &timedOut), 1);
    peer.Join();
    EXPECT_FALSE(oneWay.replyExpected);
    EXPECT_EQ(oneWay.data, Text("chat"));
    EXPECT_EQ(large.fragments, 3);
    EXPECT_EQ(large.data, big);
    // One-way messages take a serial too, and a message takes a single one however many fragments
    // it needs: the three fragments here share oneWay.serial + 1.
    EXPECT_EQ(large.serial, oneWay.serial + 1);
    EXPECT_EQ(Bytes(reply.data, reply.data + reply.length), big);
    FreeMessageData(&reply);
}

// Covers a small body, one of 9000 bytes and a compressed one. The fixture's codec is set up
// without compression, so the last case shows that the engine unpacks what arrives whatever its
// own sending setting is.
TEST_F(SocketEngineTest, NotificationsArriveDecodedWithTheirContext)
{
    ConnectAndGreet();
    Bytes big(9000, 0x5C);
    peer.Serve([&](TestPeer& p) {
        p.SendNotification(221170, Text("discard"));
        p.SendNotification(229160, big);
        // Compressed on the inside, enciphered outside.
        std::uint32_t head[6] = {0, 201200, 0, 0, 0, 0};
        nettest::PeerFrame f;
        // The handmade frame has to take the peer's next serial, so that it follows the two
        // notifications sent before it.
        f.serial = p.nextSerial();
        p.SendRaw(nettest::FrameBody(nettest::EncodeBody(head, big, p.key(), true), f));
    });
    Notice a, b, c;
    ASSERT_TRUE(WaitNotice(&a));
    ASSERT_TRUE(WaitNotice(&b));
    ASSERT_TRUE(WaitNotice(&c));
    EXPECT_EQ(a.id, 221170u);
    EXPECT_EQ(a.data, Text("discard"));
    EXPECT_EQ(a.context.serial, 1u);
    EXPECT_EQ(LONG(a.context.socketId), engine.GetSocketId());
    EXPECT_EQ(a.context.socket, DWORD(engine.GetSocket()));
    EXPECT_EQ(b.id, 229160u);
    EXPECT_EQ(b.data, big);
    EXPECT_EQ(c.id, 201200u);
    EXPECT_EQ(c.data, big);
}

// Connect gets a window and a thread id of 0, so delivery runs through the window procedure. The
// peer sends right after accepting, so the notification may be there before Connect has returned;
// it is seen once the loop dispatches.
TEST_F(SocketEngineTest, AnOwnerWindowReceivesTheNotifications)
{
    Notice seen;
    bool got = false;
    HWND window = platform::CreateMessageWindow([&](HWND, UINT message, WPARAM w, LPARAM l) -> LRESULT {
        if (message == WM_NET_NOTIFY) {
            MSG msg{};
            msg.wParam = w;
            msg.lParam = l;
            TakeNotice(msg, &seen);
            got = true;
        }
        return 0;
    });
    bool accepted = false;
    peer.Serve([&](TestPeer& p) {
        accepted = p.Accept();
        p.SendNotification(201200, Text("to the window"));
    });
    ASSERT_EQ(engine.Connect("127.0.0.1", peer.port(), 10, window, 0, 0, nullptr, 0, 0, 0), 1);
    peer.Join();
    ASSERT_TRUE(accepted);
    UINT_PTR timer = SetTimer(nullptr, 0, 5000, nullptr);
    MSG msg;
    // WaitNotice would not do here: it would take a posted WM_NET_NOTIFY off the queue itself, and
    // the window would never see it.
    while (!got && GetMessage(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && msg.wParam == timer)
            break;
        DispatchMessage(&msg);
    }
    KillTimer(nullptr, timer);
    ASSERT_TRUE(got);
    EXPECT_EQ(seen.id, 201200u);
    EXPECT_EQ(seen.data, Text("to the window"));
    // The engine is closed first, so that it no longer has a window to report to when the window
    // is destroyed.
    engine.Close();
    DestroyWindow(window);
}

// Handing over single bytes makes the reader cope with a length word, header and body that come in
// pieces. TCP may still merge some of them, so the number of reads is not fixed.
TEST_F(SocketEngineTest, AFrameTricklingInByteByByte)
{
    ConnectAndGreet();
    peer.Serve([&](TestPeer& p) {
        std::uint32_t head[6] = {0, 211040, 0, 0, 0, 0};
        nettest::PeerFrame f;
        f.serial = p.nextSerial();
        Bytes wire = nettest::FrameBody(nettest::EncodeBody(head, Text("slowly"), p.key()), f);
        for (BYTE b : wire)
            p.SendRaw(Bytes{b});
    });
    Notice n;
    ASSERT_TRUE(WaitNotice(&n));
    EXPECT_EQ(n.id, 211040u);
    EXPECT_EQ(n.data, Text("slowly"));
}

// The notification and the close travel in one stream, so the order is fixed: first the data, then
// a single kMessageIdClosed record.
TEST_F(SocketEngineTest, PeerCloseIsReportedOnce)
{
    ConnectAndGreet();
    peer.Serve([](TestPeer& p) {
        p.SendNotification(221170, Text("last words"));
        p.CloseClient();
    });
    Notice last;
    ASSERT_TRUE(WaitNotice(&last));
    EXPECT_EQ(last.id, 221170u) << "data before the close is still delivered";
    ExpectOneLinkRecord(kMessageIdClosed);
}

// Unlike an orderly close, a reset is reported as kMessageIdError, again with just one record.
TEST_F(SocketEngineTest, ResetIsReportedOnceAsAnError)
{
    ConnectAndGreet();
    peer.Serve([](TestPeer& p) { p.ResetClient(); });
    ExpectOneLinkRecord(kMessageIdError);
}

TEST_F(SocketEngineTest, BadInputBreaksTheStreamWithOneErrorRecord)
{
    // Flipping all bits of the last byte guarantees a change, so the frame's content and its CRC
    // no longer agree.
    auto crcBroken = [] {
        nettest::PeerFrame f;
        Bytes frame = nettest::OneFrame(f, Bytes(30, 1));
        frame.back() ^= 0xFF;
        return frame;
    };
    // OneFrame builds the rest of the frame properly, so the chosen kind, serial or fragment is
    // the one thing for the engine to refuse.
    auto kind = [](std::int32_t k, std::int32_t serial, std::int32_t fragment) {
        nettest::PeerFrame f;
        f.kind = k;
        f.serial = serial;
        f.fragment = fragment;
        return nettest::OneFrame(f, Bytes(30, 1));
    };
    // Length words are little-endian: 00 00 00 80 is 0x80000000, which is 2147483648 unsigned and
    // negative as a signed 32-bit value, and 24 0 0 0 is 24. Both have to be refused before they
    // are used as a size.
    struct Case {
        const char* what;
        Bytes wire;
    } cases[] = {
        {"2 GB length word", {0x00, 0x00, 0x00, 0x80, 1, 2, 3, 4}},
        {"length below a header", {24, 0, 0, 0}},
        {"wrong CRC", crcBroken()},
        {"kind 3", kind(3, 1, 1)},
        {"serial 0", kind(1, 0, 1)},
        {"fragment 0", kind(1, 1, 0)},
        {"reply nobody awaits", kind(2, 1, 1)},
    };
    // The same engine and peer serve every case. ExpectOneLinkRecord ends with Close, so each
    // round starts idle, and a stream broken in one round must not spoil the next connection.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConnectAndGreet();
        Bytes wire = c.wire;
        peer.Serve([wire](TestPeer& p) {
            p.SendRaw(wire);
            // More garbage and a good frame behind it: all of it is ignored.
            p.SendRaw(Bytes(5000, 0xEE));
            p.SendNotification(221170, Text("ignored"));
        });
        ExpectOneLinkRecord(kMessageIdError);
        peer.Join();
    }
}

TEST_F(SocketEngineTest, RefusedConnectFailsAtOnceAndLeavesTheEngineIdle)
{
    // Binding to port 0 lets the kernel choose a free port, which getsockname then reads back. The
    // socket never listens, so once it is closed a connect to that port is refused.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(probe);  // nobody listens on this port now
    EXPECT_EQ(engine.Connect("127.0.0.1", ntohs(a.sin_port), 10, nullptr, GetCurrentThreadId(), 0, nullptr, 0,
                             10000, 0),
              0);
    EXPECT_EQ(engine.GetSocket(), kInvalidSocket);
    EXPECT_EQ(engine.GetSocketId(), 0);
    // The .invalid domain is reserved and does not resolve, so this fails at the name lookup,
    // before there is any address to connect to.
    EXPECT_EQ(engine.Connect("no.such.host.invalid", 1, 10, nullptr, GetCurrentThreadId(), 0, nullptr, 0, 0, 0), 0);
    MessageRecord reply{};
    int timedOut = -1;
    // Without a connection timedOut keeps its -1. That differs from a request refused for a bad
    // length on a live connection, where it becomes 0.
    EXPECT_EQ(Request(201001, {}, true, &reply, &timedOut), 0);
    EXPECT_EQ(timedOut, -1) << "no usable connection leaves the flag alone";
}

// An idle engine reports socket id 0 and a connected one a positive id. The second connection must
// get a larger id than the first, so that a late notification of the old one can be told apart by
// its context.
TEST_F(SocketEngineTest, CloseIsHarmlessWhenIdleAndSocketIdsMoveOn)
{
    engine.Close();
    engine.Close();
    ConnectAndGreet();
    LONG first = engine.GetSocketId();
    EXPECT_GT(first, 0);
    engine.Close();
    engine.Close();
    EXPECT_EQ(engine.GetSocketId(), 0);
    EXPECT_EQ(engine.GetSocket(), kInvalidSocket);
    TestPeer second(Bytes(kKey, kKey + 16));
    bool accepted = false;
    second.Serve([&](TestPeer& p) { accepted = p.Accept(); });
    ASSERT_EQ(engine.Connect("127.0.0.1", second.port(), 10, nullptr, GetCurrentThreadId(), 0, nullptr, 0, 0, 0), 1);
    second.Join();
    EXPECT_TRUE(accepted);
    EXPECT_GT(engine.GetSocketId(), first);
    engine.Close();
}

// The sixth argument, 1, makes Connect take the peer's greeting: a little-endian length of 5, then
// five bytes. Were it left in the stream, it would be read as a frame with a length below a
// header, and the first notice would be an error record instead of 221170.
TEST_F(SocketEngineTest, AwaitedGreetingIsTakenAndThrownAway)
{
    peer.Serve([](TestPeer& p) {
        if (p.Accept())
            p.SendRaw(Bytes{5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'});
    });
    ASSERT_EQ(engine.Connect("127.0.0.1", peer.port(), 10, nullptr, GetCurrentThreadId(), 1, nullptr, 0, 5000, 0), 1);
    peer.Join();
    peer.Serve([](TestPeer& p) { p.SendNotification(221170, Text("after")); });
    Notice n;
    ASSERT_TRUE(WaitNotice(&n));
    EXPECT_EQ(n.id, 221170u);
}

// Timeouts here run on a clock that stands still until a test steps it. The system clock is put
// back before the base TearDown, so closing the engine does not depend on anyone stepping time.
struct ManualClockEngine : SocketEngineTest {
    void SetUp() override
    {
        SocketEngineTest::SetUp();
        platform::UseManualClock(1000);
    }
    void TearDown() override
    {
        platform::UseSystemClock();
        SocketEngineTest::TearDown();
    }
};

// Replies are matched by serial. A late reply to a serial that was really sent is dropped quietly,
// whereas a reply on a fresh connection that has sent nothing breaks the stream, as the bad input
// test shows.
TEST_F(ManualClockEngine, LateRepliesNeitherWakeNorStealTheNextRequest)
{
    ConnectAndGreet();
    // Request 1 times out; its reply comes before request 2 is sent.
    // Request 2 times out as well; its late reply comes right before
    // request 3's. Each request gets only its own reply.
    PeerMessage m1, m2, m3;
    int r1 = -1, t1 = -1;
    MessageRecord reply1{};
    std::atomic<bool> firstEnded{false};
    // The request blocks until time runs out, so it needs its own thread while this one plays the
    // peer and moves the clock. The flag is set after r1, and r1 is read only after join.
    std::thread first([&] {
        r1 = Request(214000, Text("one"), true, &reply1, &t1, 1000);
        firstEnded = true;
    });
    // Reading the message before stepping makes sure that the request is out, and yields the
    // serial needed for the late reply.
    ASSERT_TRUE(peer.ReadMessage(&m1));
    testclock::StepUntil(firstEnded);
    first.join();
    EXPECT_EQ(r1, 0);
    EXPECT_EQ(t1, 1);
    ASSERT_TRUE(peer.SendReply(m1.serial, 111, Text("late one")));

    int r2 = -1, t2 = -1;
    MessageRecord reply2{};
    std::atomic<bool> secondEnded{false};
    std::thread second([&] {
        r2 = Request(214010, Text("two"), true, &reply2, &t2, 1000);
        secondEnded = true;
    });
    ASSERT_TRUE(peer.ReadMessage(&m2));
    testclock::StepUntil(secondEnded);
    second.join();
    EXPECT_EQ(r2, 0) << "the first request's late reply must not answer the second";
    EXPECT_EQ(t2, 1);

    peer.Serve([&](TestPeer& p) {
        if (p.ReadMessage(&m3)) {
            // The stale reply goes first on the wire, so the engine meets it while request 3 is
            // waiting. Taking it would give 222 instead of 333.
            p.SendReply(m2.serial, 222, Text("late two"));
            p.SendReply(m3.serial, 333, Text("three"));
        }
    });
    MessageRecord reply3{};
    int t3 = -1;
    // Nobody steps the clock during this call, so its 1000 ms cannot run out and only a reply can
    // end it.
    ASSERT_EQ(Request(201001, Text("three"), true, &reply3, &t3, 1000), 1);
    peer.Join();
    EXPECT_EQ(MessageId(reply3), 333u);
    EXPECT_EQ(Bytes(reply3.data, reply3.data + reply3.length), Text("three"));
    FreeMessageData(&reply3);
    EXPECT_EQ(DrainNotices(), 0) << "late replies do not break the stream";
}

// The clock is never stepped, so the 30000 ms cannot pass and only Close can end the wait. The
// caller gets 0 with timedOut 1, the same as for a real timeout.
TEST_F(ManualClockEngine, CloseEndsAWaitingRequest)
{
    ConnectAndGreet();
    int result = -1, timedOut = -1;
    MessageRecord reply{};
    PeerMessage m;
    std::thread waiting([&] { result = Request(200110, Text("enter"), true, &reply, &timedOut, 30000); });
    ASSERT_TRUE(peer.ReadMessage(&m));
    engine.Close();
    waiting.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(timedOut, 1);
}

// The record's data pointer stays null, so a length of 5 has nothing behind it. Both requests fail
// without using up a serial, which is why the next message still carries 1.
TEST_F(SocketEngineTest, ARequestWhoseLengthItsDataCannotBackSendsNothing)
{
    ConnectAndGreet();
    struct Case {
        const char* what;
        int length;
    } cases[] = {{"data missing", 5}, {"negative length", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MessageContext context{};
        context.replyExpected = 0;
        MessageRecord request{};
        request.head[1] = 229500;
        request.length = c.length;
        int timedOut = -1;
        EXPECT_EQ(engine.SendRequest(&context, &request, nullptr, &timedOut, 1000, 0, 0, 1), 0);
        EXPECT_EQ(timedOut, 0);
    }
    // The stream is intact: the next message is the first the peer sees.
    PeerMessage got;
    peer.Serve([&](TestPeer& p) { p.ReadMessage(&got); });
    int timedOut = -1;
    EXPECT_EQ(Request(229500, Text("fine"), false, nullptr, &timedOut), 1);
    peer.Join();
    EXPECT_EQ(got.data, Text("fine"));
    EXPECT_EQ(got.serial, 1);
}

TEST_F(SocketEngineTest, CloseEndsARequestStuckSendingBeforeTheSocketGoes)
{
    ConnectAndGreet();
    // The peer reads nothing, so a large message fills the socket and its
    // sender waits for room, on another thread, while Close runs.
    const int small = 4096;
    // A small send buffer keeps the kernel from taking in much of the 16 MB message, so the sender
    // soon has to wait.
    setsockopt(engine.GetSocket(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    const int fd = engine.GetSocket();
    Bytes big(16u * 1024 * 1024, 0xA5);
    int result = -1, timedOut = -1;
    MessageRecord reply{};
    std::thread sending([&] { result = Request(221080, big, true, &reply, &timedOut, 30000); });
    int queued = 0;
    for (int i = 0; i < 50000000 && queued == 0; ++i) {
        // SIOCOUTQ tells how many bytes the socket's send queue holds. A value above 0 proves that
        // the send has begun, so Close hits it midway. A failed call counts as 0 and is tried
        // again.
        if (ioctl(fd, SIOCOUTQ, &queued) != 0)
            queued = 0;
        std::this_thread::yield();
    }
    ASSERT_GT(queued, 0) << "the message never started to go out";
    engine.Close();
    sending.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(timedOut, 0) << "the send gave up; no reply was awaited yet";
    EXPECT_EQ(engine.GetSocket(), kInvalidSocket);
}

// An engine that counts what its socket thread reads.
struct CountingEngine : SocketEngine {
    CountingEngine() : SocketEngine(nullptr, 0, 0, 0, 1, 4000) {}
    // Counts bytes as they come off the wire, before decoding, so the total can be compared with
    // the size of the frames sent.
    int FilterReceived(SocketConnection*, const BYTE*, int count) override
    {
        received += count;
        return 0;
    }
    // Atomic because the socket thread adds to it while the test polls it.
    std::atomic<long> received{0};
};

TEST(SocketEngineClose, ReturnsWhileTheThreadDecodesAndLeavesItWhatItUses)
{
    platform::EnsureMessageQueue();
    DrainNotices();
    TestPeer peer(Bytes(kKey, kKey + 16));
    // Close comes right when the last bytes of a large message are in: the
    // thread is at its decode (the largest piece of work it has).
    Bytes data(kMaxMessageBody - 64);
    unsigned x = 7;
    for (auto& b : data) {
        // The fixed seed gives the same data on each run. The multiplication wraps as unsigned
        // arithmetic may, and the top byte is used because the low bits of such a generator repeat
        // after short cycles.
        x = x * 1103515245 + 12345;
        b = BYTE(x >> 24);  // no compression to speak of: every stage does full work
    }
    const std::uint32_t head[6] = {0, 221170, 0, 0, 0, 0};
    nettest::PeerFrame first;
    first.serial = 1;
    // Encoded before the connection is made, so this work falls outside the measured time. The
    // serial is 1 by hand, as it is the first message on the connection.
    const Bytes wire = nettest::FrameBody(nettest::EncodeBody(head, data, Bytes(kKey, kKey + 16), true), first);
    std::chrono::steady_clock::duration closing{};
    {
        auto engine = std::make_unique<CountingEngine>();
        engine->SetCodec(kKey, 128, kMethodAes, kMethodZlib);
        peer.Serve([](TestPeer& p) { p.Accept(); });
        ASSERT_EQ(engine->Connect("127.0.0.1", peer.port(), 10, nullptr, GetCurrentThreadId(), 0, nullptr, 0, 0, 0),
                  1);
        peer.Join();
        peer.Serve([&](TestPeer& p) { p.SendRaw(wire); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Spinning with yield instead of sleeping lets Close follow the last byte closely, while
        // the decode is likely still going on. The deadline keeps a stalled transfer from hanging
        // the test.
        while (engine->received < long(wire.size()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_EQ(engine->received, long(wire.size()));
        const auto start = std::chrono::steady_clock::now();
        engine->Close();
        closing = std::chrono::steady_clock::now() - start;
        // The engine goes at once; a thread still decoding must not need it.
    }
    peer.Join();
    // The thread's wait is 200 ms; the rest is slack for a loaded machine.
    EXPECT_LT(closing, std::chrono::milliseconds(1000));
    EXPECT_EQ(DrainNotices(), 0) << "a closed engine's thread still posted";
}

// Binds its socket to a chosen local port before connecting.
struct BindingEngine : SocketEngine {
    explicit BindingEngine(int localPort) : SocketEngine(nullptr, 0, 0, 0, 1, 4000), port(localPort) {}
    // Connect calls this once the socket exists, which is why BindSocket works here but returns 0
    // on an idle engine. The bind has to come before the base call, since connecting would
    // otherwise pick a local port by itself.
    int ConnectSocket(const char* host, int p, int timeoutSeconds, int attach) override
    {
        bound = BindSocket("127.0.0.1", port);
        return SocketEngine::ConnectSocket(host, p, timeoutSeconds, attach);
    }
    int port;
    // Stays -1 if the override never ran, which tells that apart from a bind that failed with 0.
    int bound = -1;
};

TEST(SocketEngineBind, TheSocketLeavesFromTheBoundAddress)
{
    platform::EnsureMessageQueue();
    // A free local port: taken and given back.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    const int localPort = ntohs(a.sin_port);
    // The probe was never connected, so closing it frees the port at once for the engine to bind.
    close(probe);

    TestPeer peer(Bytes(kKey, kKey + 16));
    int seenPort = 0;
    peer.Serve([&](TestPeer& p) {
        if (!p.Accept())
            return;
        sockaddr_in from{};
        socklen_t n = sizeof from;
        // On the accepted socket the remote address is the engine's local one, so this port shows
        // whether the bind took effect.
        getpeername(p.clientSocket(), reinterpret_cast<sockaddr*>(&from), &n);
        seenPort = ntohs(from.sin_port);
    });
    BindingEngine engine(localPort);
    EXPECT_EQ(engine.BindSocket("127.0.0.1", localPort), 0) << "no socket to bind while idle";
    ASSERT_EQ(engine.Connect("127.0.0.1", peer.port(), 10, nullptr, GetCurrentThreadId(), 0, nullptr, 0, 0, 0), 1);
    peer.Join();
    EXPECT_EQ(engine.bound, 1);
    EXPECT_EQ(seenPort, localPort);
    engine.Close();
    DrainNotices();
}

}  // namespace

