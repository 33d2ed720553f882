/*
 * Checks a client-side proxy connector from the inside out: first the bare handshake state machine
 * against literal request and answer bytes, then sockets against scripted fake proxies, then real
 * proxy programs where they are installed. The handshake tests need no network: Start queues a
 * request, TakeOutput collects it, and Feed consumes as many answer bytes as Wanted allows. The
 * socket tests run the proxy on a thread of its own, so values that thread records are mostly read
 * after its Join. The end-to-end tests go one step further: they detach the finished tunnel's
 * descriptor, attach it to a SocketEngine and exchange one encrypted request and reply with a
 * TestPeer behind the proxy.
 */
#include "brx/proxy_socket.h"

#include <arpa/inet.h>
#include <poll.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "brx/packet_codec.h"
#include "brx/socket_engine.h"
#include "platform/base/clock.h"
#include "platform/core/message_queue.h"
#include "tests/support/clock_steps.h"
#include "tests/support/net/fake_proxy.h"
#include "tests/support/net/loopback_server.h"
#include "tests/support/net/proxy_launcher.h"
#include "tests/support/net/test_peer.h"

namespace {

using nettest::Bytes;
using nettest::FakeProxy;
using nettest::TestPeer;

// The engine's codec and the TestPeer are both set up from these 16 bytes; if the two sides
// differed, neither could decode the other's messages.
const BYTE kKey[16] = {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x06, 0x17, 0x28, 0x39, 0x4A, 0x5B, 0x6C, 0x7D, 0x8E, 0x9F};
const char kGreeting[] = "Hello! Table Lounge.";

// Builds a string from byte values by appending one at a time, so embedded zeros and values above
// 127 survive. A literal passed as const char* would end at its first zero, which nearly all SOCKS
// messages contain.
std::string S(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s.push_back(char(b));
    return s;
}

DWORD Address(const char* dotted) { return inet_addr(dotted); }

TEST(Base64, Rfc4648Vectors)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"user:pass", "dXNlcjpwYXNz"}};
    for (const auto& c : cases)
        EXPECT_EQ(Base64Encode(c.in, std::string(c.in).size()), c.out) << c.in;
    // Covers the last two letters of the alphabet and bytes with the high bit set, which must not
    // be sign-extended. FB FF splits into 111110, 111111 and 1111 padded to 111100, that is 62, 63
    // and 60, giving "+", "/" and "8", then one "=" for the missing third byte.
    const BYTE high[] = {0xFB, 0xFF};
    EXPECT_EQ(Base64Encode(high, 2), "+/8=");
}

TEST(ProxyHandshake, FirstRequestsAreTheProtocolsBytes)
{
    struct Case {
        const char* what;
        int kind;
        std::string name;
        DWORD address;
        WORD port;
        bool credentials;
        std::string request;
    } cases[] = {
        {"SOCKS4 to an address", kProxySocks4, "", Address("10.0.0.5"), 21300, false,
         S({4, 1, 0x53, 0x34, 10, 0, 0, 5, 0})},
        {"SOCKS4A to a name", kProxySocks4a, "game.test", 0, 80, false,
         S({4, 1, 0, 80, 0, 0, 0, 1, 0}) + "game.test" + S({0})},
        {"SOCKS5 without credentials", kProxySocks5, "", Address("10.0.0.5"), 21300, false, S({5, 1, 0})},
        {"SOCKS5 with credentials", kProxySocks5, "", Address("10.0.0.5"), 21300, true, S({5, 2, 2, 0})},
        {"HTTP without credentials", kProxyHttp, "game.test", 0, 21300, false,
         "CONNECT game.test:21300 HTTP/1.1\r\nHost: game.test:21300\r\n\r\n"},
        {"HTTP with credentials, both headers in one block", kProxyHttp, "", Address("10.0.0.5"), 80, true,
         "CONNECT 10.0.0.5:80 HTTP/1.1\r\nHost: 10.0.0.5:80\r\nAuthorization: Basic dXNlcjpwYXNz\r\n"
         "Proxy-Authorization: Basic dXNlcjpwYXNz\r\n\r\n"},
    };
    for (const auto& c : cases) {
        ProxyHandshake h;
        ASSERT_TRUE(h.Start(c.kind, c.name, c.address, c.port, c.credentials, "user", "pass")) << c.what;
        EXPECT_EQ(h.TakeOutput(), c.request) << c.what;
    }
}

// Start has to reject these before anything is queued. A line break or a space would split the
// HTTP request line or add a header, 256 characters do not fit the single length byte of SOCKS5
// (255 at most), and an empty name with address 0 leaves no target at all.
TEST(ProxyHandshake, TargetsThatWouldChangeTheRequestAreRefused)
{
    const std::string names[] = {"evil\r\nX-Injected: 1", "a b", std::string(256, 'x'), std::string()};
    for (const std::string& name : names) {
        for (int kind : {kProxySocks4a, kProxySocks5, kProxyHttp}) {
            ProxyHandshake h;
            EXPECT_FALSE(h.Start(kind, name, 0, 80, false, "", "")) << kind << " " << name.size();
            EXPECT_EQ(h.error(), kProxyRefused);
        }
    }
    // Plain SOCKS4 has no field for a name, so a valid name without an address fails too, but with
    // its own error: the caller can tell that resolving the name first would help.
    ProxyHandshake socks4;
    EXPECT_FALSE(socks4.Start(kProxySocks4, "game.test", 0, 80, false, "", ""));
    EXPECT_EQ(socks4.error(), kProxyUnresolved);
}

// Feeds an answer byte by byte as the socket would, sending nothing back.
ProxyHandshake::Result FeedAll(ProxyHandshake& h, const std::string& answer, std::size_t* used = nullptr)
{
    // Continue is the only state that keeps the loop going, so feeding stops at Done, Failed or
    // Bound and leaves the rest of the answer unread.
    ProxyHandshake::Result r = ProxyHandshake::Result::Continue;
    std::size_t at = 0;
    while (at < answer.size() && r == ProxyHandshake::Result::Continue) {
        // Offers no more than the handshake asks for, which is how a socket must read so that
        // bytes behind the answer stay in its buffer. When the answer runs short, the remainder is
        // fed and the loop ends with Continue.
        unsigned n = std::min<unsigned>(h.Wanted(), unsigned(answer.size() - at));
        // Without this exit, a handshake that wants nothing while still reporting Continue would
        // make the loop spin forever, since the position would not advance.
        if (n == 0)
            break;
        r = h.Feed(reinterpret_cast<const BYTE*>(answer.data() + at), n);
        at += n;
        // Requests produced between answers are dropped here; tests that care about them call Feed
        // themselves.
        h.TakeOutput();
    }
    // The count of consumed bytes lets a caller check that the handshake did not read past its
    // answer.
    if (used)
        *used = at;
    return r;
}

// Each answer is the concatenation of what the proxy would send in turn: a two-byte method choice,
// a two-byte login result if method 2 was chosen, then the connect reply. For "user and password"
// that is 5 2, then 1 0, then the ten bytes of connectOk. The refusals stop early on purpose: the
// failure must be recognised from the bytes given, without waiting for a full reply.
TEST(ProxyHandshake, Socks5AnswersAndTheirErrors)
{
    const std::string connectOk = S({5, 0, 0, 1, 10, 0, 0, 5, 0x53, 0x34});
    struct Case {
        const char* what;
        bool credentials;
        std::string answer;
        ProxyHandshake::Result result;
        int error;
    } cases[] = {
        {"no authentication", false, S({5, 0}) + connectOk, ProxyHandshake::Result::Done, kProxyOk},
        {"user and password", true, S({5, 2, 1, 0}) + connectOk, ProxyHandshake::Result::Done, kProxyOk},
        {"no acceptable method", false, S({5, 0xFF}), ProxyHandshake::Result::Failed, kProxyBadMethod},
        {"wrong version", false, S({4, 0}), ProxyHandshake::Result::Failed, kProxyBadVersion},
        {"asks for credentials we lack", false, S({5, 2}), ProxyHandshake::Result::Failed, kProxyNeedsCredentials},
        {"credentials refused", true, S({5, 2, 1, 1}), ProxyHandshake::Result::Failed, kProxyAuthFailed},
        {"connect refused", false, S({5, 0, 5, 5, 0, 1, 0}), ProxyHandshake::Result::Failed, kProxyRefused},
        {"unknown address type", false, S({5, 0, 5, 0, 0, 9, 0}), ProxyHandshake::Result::Failed, kProxyRefused},
    };
    for (const auto& c : cases) {
        ProxyHandshake h;
        ASSERT_TRUE(h.Start(kProxySocks5, "", Address("10.0.0.5"), 21300, c.credentials, "user", "pass"));
        h.TakeOutput();
        EXPECT_EQ(FeedAll(h, c.answer), c.result) << c.what;
        EXPECT_EQ(h.error(), c.error) << c.what;
    }
}

// Checks the messages FeedAll throws away. The login message has its own version byte 1, then each
// text with its length in front: 1, 4, "user", 4, "pass". Only after the login is accepted with 1
// 0 may the connect request follow.
TEST(ProxyHandshake, Socks5RequestsAfterTheMethodAnswer)
{
    ProxyHandshake h;
    ASSERT_TRUE(h.Start(kProxySocks5, "", Address("10.0.0.5"), 21300, true, "user", "pass"));
    h.TakeOutput();
    const std::string method = S({5, 2});
    h.Feed(reinterpret_cast<const BYTE*>(method.data()), 2);
    EXPECT_EQ(h.TakeOutput(), S({1, 4}) + "user" + S({4}) + "pass");
    const std::string authOk = S({1, 0});
    h.Feed(reinterpret_cast<const BYTE*>(authOk.data()), 2);
    EXPECT_EQ(h.TakeOutput(), S({5, 1, 0, 1, 10, 0, 0, 5, 0x53, 0x34}));

    // With a name the address type is 3 and a length byte comes before the text: 9 for
    // "game.test", followed by port 80 as 0 80.
    ProxyHandshake named;
    ASSERT_TRUE(named.Start(kProxySocks5, "game.test", 0, 80, false, "", ""));
    named.TakeOutput();
    const std::string none = S({5, 0});
    named.Feed(reinterpret_cast<const BYTE*>(none.data()), 2);
    EXPECT_EQ(named.TakeOutput(), S({5, 1, 0, 3, 9}) + "game.test" + S({0, 80}));
}

// The length of a SOCKS5 reply depends on its address type, so it cannot be read as a fixed block.
// Type 1 takes 4+4+2 = 10 bytes, type 3 with nine characters 4+1+9+2 = 16, and type 4 takes 4+16+2
// = 22. The text appended behind each reply belongs to the tunnelled stream and must stay unread.
TEST(ProxyHandshake, ConnectRepliesAreReadToTheirRealLengthAndNoFurther)
{
    const std::string after = "GAME STREAM";
    struct Case {
        const char* what;
        std::string reply;
    } cases[] = {
        {"IPv4", S({5, 0, 0, 1, 1, 2, 3, 4, 0, 80})},
        {"name of nine characters", S({5, 0, 0, 3, 9}) + "proxy.box" + S({0, 80})},
        {"IPv6", S({5, 0, 0, 4}) + std::string(16, '\x01') + S({0, 80})},
    };
    for (const auto& c : cases) {
        ProxyHandshake h;
        ASSERT_TRUE(h.Start(kProxySocks5, "", Address("10.0.0.5"), 21300, false, "", ""));
        h.TakeOutput();
        std::size_t used = 0;
        EXPECT_EQ(FeedAll(h, S({5, 0}) + c.reply + after, &used), ProxyHandshake::Result::Done) << c.what;
        // The 2 is the method answer in front of the reply, so the IPv4 case has to stop after
        // exactly 12 bytes.
        EXPECT_EQ(used, 2 + c.reply.size()) << c.what;
    }
}

// An HTTP answer has no length, so the handshake must find the empty line itself. The limits are
// upper bounds on what may be consumed: the first answer is 35 characters plus two line ends, 39
// in total, so reaching Done within 39 means "BEHIND" was not touched. The 407 must fail on its
// 44-byte first line, within the limit of 45, and a header block without an end must be given up
// by byte 8193 instead of being collected forever.
TEST(ProxyHandshake, HttpAnswers)
{
    struct Case {
        const char* what;
        std::string answer;
        ProxyHandshake::Result result;
        std::size_t usedAtMost;
    } cases[] = {
        {"200 and an empty line", "HTTP/1.1 200 Connection established\r\n\r\nBEHIND", ProxyHandshake::Result::Done, 39},
        {"200 with headers", "HTTP/1.0 200 OK\r\nProxy-Agent: x\r\n\r\n", ProxyHandshake::Result::Done, 35},
        {"407 fails with its first line", "HTTP/1.1 407 Proxy Authentication Required\r\nX: y\r\n\r\n",
         ProxyHandshake::Result::Failed, 45},
        {"not HTTP", "SSH-2.0\r\n", ProxyHandshake::Result::Failed, 1},
        {"no status", "HTTP/1.1\r\n\r\n", ProxyHandshake::Result::Failed, 10},
        {"endless headers", "HTTP/1.1 200 OK\r\n" + std::string(9000, 'h'), ProxyHandshake::Result::Failed, 8193},
    };
    for (const auto& c : cases) {
        ProxyHandshake h;
        ASSERT_TRUE(h.Start(kProxyHttp, "game.test", 0, 80, false, "", ""));
        h.TakeOutput();
        std::size_t used = 0;
        EXPECT_EQ(FeedAll(h, c.answer, &used), c.result) << c.what;
        EXPECT_LE(used, c.usedAtMost) << c.what;
        if (c.result == ProxyHandshake::Result::Failed) {
            EXPECT_EQ(h.error(), kProxyRefused) << c.what;
        }
    }
}

// A bind yields two replies on the same connection: the first tells where the proxy listens and
// ends in Bound, the second reports the incoming connection and ends in Done. The handshake
// therefore has to accept further input after Bound. Ports are again big-endian: 1F 90 is
// 31*256+144 = 8080.
TEST(ProxyHandshake, BindAnswersTwiceFirstWithTheListeningAddress)
{
    struct Case {
        const char* what;
        int kind;
        std::string request;  // after any method exchange
        std::string method;
        std::string first;
        std::string second;
        DWORD bound;
        WORD port;
    } cases[] = {
        {"SOCKS4", kProxySocks4, S({4, 2, 0, 0, 10, 0, 0, 5, 0}), "", S({0, 90, 0x1F, 0x90, 10, 1, 1, 1}),
         S({0, 90, 0, 0, 0, 0, 0, 0}), Address("10.1.1.1"), 8080},
        {"SOCKS4 naming no address", kProxySocks4a, S({4, 2, 0, 0, 10, 0, 0, 5, 0}), "", S({0, 90, 0, 80, 0, 0, 0, 0}),
         S({0, 90, 0, 0, 0, 0, 0, 0}), 0, 80},
        {"SOCKS5", kProxySocks5, S({5, 2, 0, 1, 10, 0, 0, 5, 0, 0}), S({5, 0}), S({5, 0, 0, 1, 10, 2, 2, 2, 0x1F, 0x91}),
         S({5, 0, 0, 1, 10, 0, 0, 5, 4, 0}), Address("10.2.2.2"), 8081},
    };
    for (const auto& c : cases) {
        ProxyHandshake h;
        ASSERT_TRUE(h.Start(c.kind, "", Address("10.0.0.5"), 0, false, "", "", kProxyBind)) << c.what;
        // SOCKS4 sends the bind request at once, while SOCKS5 first offers its methods. In that
        // case the greeting taken here is replaced by the output that follows the method answer.
        std::string sent = h.TakeOutput();
        if (!c.method.empty()) {
            h.Feed(reinterpret_cast<const BYTE*>(c.method.data()), unsigned(c.method.size()));
            sent = h.TakeOutput();
        }
        EXPECT_EQ(sent, c.request) << c.what;
        EXPECT_EQ(FeedAll(h, c.first), ProxyHandshake::Result::Bound) << c.what;
        // The handshake reports a zero address as it came. Replacing it with the proxy's own
        // address is left to the socket, which knows whom it connected to; the ProxyBind test
        // checks that half.
        EXPECT_EQ(h.boundAddress(), c.bound) << c.what;
        EXPECT_EQ(h.boundPort(), c.port) << c.what;
        EXPECT_EQ(FeedAll(h, c.second), ProxyHandshake::Result::Done) << c.what;
    }
    // Reaching Bound is no promise of success: the second reply can still carry an error code and
    // must then end in Failed.
    ProxyHandshake failing;
    ASSERT_TRUE(failing.Start(kProxySocks5, "", Address("10.0.0.5"), 0, false, "", "", kProxyBind));
    failing.TakeOutput();
    EXPECT_EQ(FeedAll(failing, S({5, 0}) + S({5, 0, 0, 1, 1, 1, 1, 1, 0, 80})), ProxyHandshake::Result::Bound);
    EXPECT_EQ(FeedAll(failing, S({5, 1, 0, 1, 0})), ProxyHandshake::Result::Failed) << "the second answer refuses";
    // HTTP CONNECT has no counterpart to a bind, so Start turns the command down.
    ProxyHandshake http;
    EXPECT_FALSE(http.Start(kProxyHttp, "", Address("10.0.0.5"), 0, false, "", "", kProxyBind));
}

// Drives a proxy socket from its readiness until pred holds (or 5 s pass).
template <typename Pred>
bool Drive(ProxySocket& s, Pred pred)
{
    // Gives up after 500 polls of at most 10 ms each, and sooner if the socket closes, because a
    // closed descriptor can bring no further progress.
    for (int i = 0; i < 500 && !pred() && s.socket() >= 0; ++i) {
        // Waits for writability only while there is something to finish or send. An idle connected
        // socket is nearly always writable, so asking for POLLOUT then would return at once each
        // time and use up the 500 rounds.
        pollfd p{s.socket(), short(s.connecting() || s.hasOutput() ? POLLOUT : POLLIN), 0};
        if (poll(&p, 1, 10) <= 0)
            continue;
        // While connecting, OnWritable is called whatever poll reported, since a failed connect
        // may show up as an error flag alone. Once connected, a hang-up without POLLOUT goes to
        // OnReceive, where the end of the stream is noticed.
        if (s.connecting() || (p.revents & POLLOUT))
            s.OnWritable();
        else
            s.OnReceive();
    }
    // The condition is evaluated once more so that a callback made just before the socket closed,
    // such as an error report, still counts.
    return pred();
}

// Records the callbacks of a bind so that Drive's condition can watch them; failedCommand stays 0
// until an error names the command that failed.
struct BindingSocket : ProxySocket {
    DWORD boundAddress = 0;
    WORD boundPort = 0;
    bool bound = false;
    bool accepted = false;
    int failedCommand = 0;
    void OnProxyBound(DWORD address, WORD port) override
    {
        bound = true;
        boundAddress = address;
        boundPort = port;
    }
    void OnAccept() override { accepted = true; }
    void OnProxyError(int command) override { failedCommand = command; }
};

// Follows a bind through to data: the listener learns the address, sees the accept, and gives its
// descriptor to a second ProxySocket. A SOCKS4 proxy uses one connection for both replies and for
// the peer's data, so there is no new descriptor to accept, only a change of owner.
TEST(ProxyBind, TheAcceptedConnectionMovesToTheOtherSocket)
{
    FakeProxy fake;
    fake.Serve([](FakeProxy& f) {
        if (!f.Accept())
            return;
        // The SOCKS4 bind request is 9 bytes: version, command, two of port, four of address and
        // the zero that ends the empty user id.
        f.Read(9);
        f.Send(S({0, 90, 0x30, 0x39, 0, 0, 0, 0}));  // no address: the proxy's own
        // Reply and peer data leave in one send, so they may arrive together; a listener that read
        // beyond the eight reply bytes would swallow the text meant for the new owner.
        f.Send(S({0, 90, 0, 0, 0, 0, 0, 0}) + "from the peer");
        f.Read(1, 2000);  // until the client hangs up
    });
    BindingSocket listener;
    listener.SetProxy(kProxySocks4, "127.0.0.1", fake.port());
    ASSERT_EQ(listener.RequestBind(Address("10.0.0.5")), 1);
    ASSERT_TRUE(Drive(listener, [&] { return listener.accepted; }));
    EXPECT_TRUE(listener.bound);
    EXPECT_EQ(listener.boundAddress, Address("127.0.0.1"));
    EXPECT_EQ(listener.boundPort, 12345);
    ProxySocket peer;
    ASSERT_EQ(listener.AcceptConnection(peer), 1);
    // The listener must let go of the descriptor, or both objects would hold it and the first to
    // close would cut off the other.
    EXPECT_EQ(listener.socket(), -1);
    char text[32] = {};
    pollfd p{peer.socket(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    // One byte of the zeroed buffer is held back so the text stays terminated for the string
    // comparison; "from the peer" has 13 characters.
    EXPECT_EQ(peer.Receive(text, sizeof text - 1), 13);
    EXPECT_STREQ(text, "from the peer");
    // Closed before the join, because the proxy thread's last Read is waiting for this hang-up.
    peer.Close();
    fake.Join();

    FakeProxy refusing;
    refusing.Serve([](FakeProxy& f) {
        if (f.Accept()) {
            f.Read(9);
            // 90 grants a SOCKS4 request and 91 rejects it; the rejection must arrive through
            // OnProxyError with the bind command, not as a bound address.
            f.Send(S({0, 91, 0, 0, 0, 0, 0, 0}));
        }
    });
    BindingSocket failed;
    failed.SetProxy(kProxySocks4, "127.0.0.1", refusing.port());
    ASSERT_EQ(failed.RequestBind(Address("10.0.0.5")), 1);
    EXPECT_TRUE(Drive(failed, [&] { return failed.failedCommand != 0; }));
    EXPECT_EQ(failed.failedCommand, kProxyBind);
    EXPECT_EQ(failed.error(), kProxyRefused);
    refusing.Join();
}

// Passing a sockaddr must not turn it into text for the proxy to resolve, so SOCKS4A falls back to
// the plain SOCKS4 form and SOCKS5 uses address type 1. Only HTTP, whose request is text, writes
// it in dotted form.
TEST(ProxyConnectAddr, AnAddressGoesToTheProxyAsAnAddressNeverAsAName)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(21300);
    target.sin_addr.s_addr = Address("10.0.0.5");
    struct Case {
        int kind;
        std::string request;  // the connect request, after any method exchange
    } cases[] = {
        {kProxySocks4, S({4, 1, 0x53, 0x34, 10, 0, 0, 5, 0})},
        {kProxySocks4a, S({4, 1, 0x53, 0x34, 10, 0, 0, 5, 0})},
        {kProxySocks5, S({5, 1, 0, 1, 10, 0, 0, 5, 0x53, 0x34})},
        {kProxyHttp, "CONNECT 10.0.0.5:21300 HTTP/1.1\r\nHost: 10.0.0.5:21300\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        FakeProxy fake;
        std::string request;
        fake.Serve([&](FakeProxy& f) {
            if (!f.Accept())
                return;
            if (c.kind == kProxySocks5) {
                f.Read(3);
                f.Send(S({5, 0}));
            }
            // Reads exactly the expected length; the comparison waits until after Join, when the
            // proxy thread can no longer be writing the string.
            request = f.Read(c.request.size());
            if (c.kind == kProxyHttp)
                f.Send("HTTP/1.1 200 OK\r\n\r\n");
            else if (c.kind == kProxySocks5)
                f.Send(S({5, 0, 0, 1, 10, 0, 0, 5, 0x53, 0x34}));
            else
                f.Send(S({0, 90, 0, 0, 0, 0, 0, 0}));
            f.Read(1, 2000);  // until the client hangs up
        });
        ProxySocket socket;
        socket.SetProxy(c.kind, "127.0.0.1", fake.port());
        ASSERT_EQ(socket.ConnectAddr(reinterpret_cast<const sockaddr*>(&target), sizeof target), 1);
        EXPECT_TRUE(Drive(socket, [&] { return socket.tunnelReady(); }));
        socket.Close();
        fake.Join();
        EXPECT_EQ(request, c.request);
    }
    // Directly, the address is the peer itself; an address of another family is refused.
    nettest::LoopbackServer server;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(std::uint16_t(server.port()));
    local.sin_addr.s_addr = Address("127.0.0.1");
    server.Serve([&] { server.Accept(5000); });
    // No SetProxy call is made, so the tunnel counts as ready as soon as the TCP connection
    // stands, with no handshake in between.
    ProxySocket direct;
    ASSERT_EQ(direct.ConnectAddr(reinterpret_cast<const sockaddr*>(&local), sizeof local), 1);
    EXPECT_TRUE(Drive(direct, [&] { return direct.tunnelReady(); }));
    server.Join();
    sockaddr other = {};
    other.sa_family = AF_UNIX;
    EXPECT_EQ(direct.ConnectAddr(&other, sizeof other), 0);
    EXPECT_EQ(direct.error(), kProxyNotStarted);
}

// Joins the pieces for a full run: the peer plays the game server behind the proxy and answers a
// single request with reply id 10 and "ok". It accepts one connection only, so a test that needs a
// second tunnel must bring its own peer.
struct ProxyEndToEnd : testing::Test {
    TestPeer peer{Bytes(kKey, kKey + 16)};
    SocketEngine engine{nullptr, 0, 0, 0, 1, 4000};
    nettest::PeerMessage asked;
    Bytes greeting;

    void SetUp() override
    {
        // The engine is given this thread's id when a tunnel is attached and posts its
        // notifications there, so the queue has to exist beforehand.
        platform::EnsureMessageQueue();
        engine.SetCodec(kKey, 128, kMethodAes, 0);
        peer.Serve([this](TestPeer& p) {
            if (p.Accept() && p.ReadGreeting(&greeting) && p.ReadMessage(&asked))
                p.SendReply(asked.serial, 10, Bytes{'o', 'k'});
        });
    }
    void TearDown() override
    {
        // Closing the engine first ends the connection, so a peer thread still reading from it can
        // finish and be joined.
        engine.Close();
        peer.Join();
        // Link records the proxies' hang-ups left behind are ours to free.
        MSG msg;
        while (PeekMessage(&msg, nullptr, WM_NET_NOTIFY, WM_NET_NOTIFY, PM_REMOVE))
            FreeDecodedMessage(reinterpret_cast<MessageContext*>(msg.wParam),
                               reinterpret_cast<MessageRecord*>(msg.lParam));
    }

    // Hands the tunnel to the engine and runs one request through it.
    void RequestThrough(BlockingProxySocket& proxy)
    {
        // Detach hands over ownership: from here the engine closes the descriptor, and the proxy
        // object must no longer refer to it.
        int fd = proxy.Detach();
        ASSERT_GE(fd, 0);
        EXPECT_EQ(proxy.socket(), -1) << "the descriptor now belongs to the engine alone";
        // sizeof counts the terminating zero, so 21 bytes are sent for the 20 visible characters;
        // the peer's copy is compared at the same length.
        ASSERT_EQ(engine.Attach(fd, nullptr, GetCurrentThreadId(), 0, reinterpret_cast<const BYTE*>(kGreeting),
                                sizeof kGreeting, 10000, nullptr, 0, 5),
                  1);
        MessageContext context{};
        context.replyExpected = 1;
        MessageRecord request{}, reply{};
        request.head[1] = 201001;
        int timedOut = -1;
        ASSERT_EQ(engine.SendRequest(&context, &request, &reply, &timedOut, 10000, 0, 0, 1), 1);
        // asked and greeting are written on the peer's thread, so they are read only after it has
        // ended.
        peer.Join();
        EXPECT_EQ(greeting, Bytes(kGreeting, kGreeting + sizeof kGreeting));
        EXPECT_EQ(asked.head[1], 201001u);
        EXPECT_EQ(MessageId(reply), 10u);
        EXPECT_EQ(Bytes(reply.data, reply.data + reply.length), (Bytes{'o', 'k'}));
        // The reply's data belongs to the caller once SendRequest has succeeded.
        FreeMessageData(&reply);
    }
};

// Names under .invalid are reserved and never resolve, so the connect can succeed only if the
// client passes the name on instead of insisting on an address. The fake ignores the name and
// relays to the local peer.
TEST_F(ProxyEndToEnd, Socks4aSendsAnUnresolvedNameToTheProxy)
{
    FakeProxy fake;
    std::string request;
    const int target = peer.port();
    fake.Serve([&](FakeProxy& f) {
        if (!f.Accept())
            return;
        request = f.Read(8);
        // Two zero-terminated fields follow the 8 fixed bytes: the user id, empty here, and then
        // the host name.
        request += f.ReadUntil(std::string(1, '\0'));
        request += f.ReadUntil(std::string(1, '\0'));
        f.Send(S({0, 90, 0, 0, 0, 0, 0, 0}));
        f.RelayTo(target);
    });
    BlockingProxySocket proxy;
    ASSERT_EQ(proxy.BlockingConnect("game.server.invalid", 21300, kProxySocks4a, "127.0.0.1", fake.port(), "", "", 10), 1);
    EXPECT_EQ(request, S({4, 1, 0x53, 0x34, 0, 0, 0, 1, 0}) + "game.server.invalid" + S({0}));
    RequestThrough(proxy);
    // The fake is local to the test and gone before TearDown runs, so the engine is closed and the
    // proxy thread joined here.
    engine.Close();
    fake.Join();
}

// A server may speak first, and its frame can share a packet with the proxy's reply. The handshake
// must stop at the reply's 22nd byte, so that the engine finds the frame's start as the first
// thing in the stream; even one byte too many would break the framing.
TEST_F(ProxyEndToEnd, BytesBehindTheProxysAnswerStayForTheGameStream)
{
    FakeProxy fake;
    const int target = peer.port();
    Bytes notice;
    {
        // The message id sits in the second head word, the same place RequestThrough uses for its
        // request.
        std::uint32_t head[6] = {0, 221170, 0, 0, 0, 0};
        nettest::PeerFrame f;
        f.serial = 1;
        notice = nettest::FrameBody(nettest::EncodeBody(head, Bytes{'h', 'i'}, Bytes(kKey, kKey + 16)), f);
    }
    fake.Serve([&](FakeProxy& f) {
        if (!f.Accept())
            return;
        f.Read(3);
        f.Send(S({5, 0}));
        f.Read(10);
        // An IPv6 bound address, and the server's first frame in the same packet.
        f.Send(S({5, 0, 0, 4}) + std::string(16, '\x02') + S({0x10, 0x20}) + std::string(notice.begin(), notice.end()));
        f.RelayTo(target);
    });
    BlockingProxySocket proxy;
    ASSERT_EQ(proxy.BlockingConnect("127.0.0.1", unsigned(target), kProxySocks5, "127.0.0.1", fake.port(), "", "", 10), 1);
    RequestThrough(proxy);
    MSG msg;
    bool got = false;
    // PeekMessage does not wait, but the notice is ahead of the reply in the stream and the reply
    // has already been received. The loop goes on after a match because each queued record has to
    // be freed.
    while (PeekMessage(&msg, nullptr, WM_NET_NOTIFY, WM_NET_NOTIFY, PM_REMOVE)) {
        auto* record = reinterpret_cast<MessageRecord*>(msg.lParam);
        got = got || MessageId(*record) == 221170u;
        FreeDecodedMessage(reinterpret_cast<MessageContext*>(msg.wParam), record);
    }
    EXPECT_TRUE(got) << "the frame that came with the proxy's answer was lost";
    engine.Close();
    fake.Join();
}

// Runs on a clock that moves only when told to, which separates failures that must be immediate
// from those that must wait for the deadline. TearDown restores the system clock for the tests
// that follow.
struct ProxyFailures : testing::Test {
    void SetUp() override { platform::UseManualClock(5000); }
    void TearDown() override { platform::UseSystemClock(); }
};

TEST_F(ProxyFailures, ARefusedProxyFailsAtOnce)
{
    // Under the manual clock a wait for the time-out would never end.
    const int closedPort = nettest::FreePort();
    BlockingProxySocket proxy;
    EXPECT_EQ(proxy.BlockingConnect("127.0.0.1", 21300, kProxySocks5, "127.0.0.1", closedPort, "", "", 10), 0);
    EXPECT_EQ(proxy.error(), kProxyNotStarted);
    EXPECT_EQ(proxy.socket(), -1);
}

// The error tells the order of the checks: an attempt to reach a proxy that is not there would
// give kProxyNotStarted, as in the test above, whereas kProxyUnresolved shows the target was
// judged unusable.
TEST_F(ProxyFailures, Socks4WithAnUnresolvedTargetFailsAtOnce)
{
    BlockingProxySocket proxy;
    EXPECT_EQ(proxy.BlockingConnect("game.server.invalid", 21300, kProxySocks4, "127.0.0.1", 1, "", "", 10), 0);
    EXPECT_EQ(proxy.error(), kProxyUnresolved);
}

TEST_F(ProxyFailures, ASilentProxyRunsIntoTheDeadline)
{
    FakeProxy fake;
    fake.Serve([](FakeProxy& f) {
        if (f.Accept())
            f.Read(3);  // and never answer
    });
    int result = -1;
    // Atomic because the stepping loop polls it while the connecting thread sets it; result is a
    // plain int and is read only after the join.
    std::atomic<bool> ended{false};
    BlockingProxySocket proxy;
    std::thread connecting([&] {
        result = proxy.BlockingConnect("127.0.0.1", 80, kProxySocks5, "127.0.0.1", fake.port(), "", "", 10);
        ended = true;
    });
    fake.Join();  // the greeting has arrived
    // The clock has stood still until now, so the whole time-out is ahead. In steps of 500, the 10
    // seconds passed to BlockingConnect need at least 20 steps, or 10000 ms.
    const DWORD advanced = testclock::StepUntil(ended, 500);
    connecting.join();
    EXPECT_GE(advanced, 10000u) << "the handshake gave up before its deadline";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(proxy.socket(), -1);
}

// One byte of the two-byte method answer arrives before the end of the stream. The clock is never
// advanced here, so the hang-up itself must end the wait.
TEST_F(ProxyFailures, AProxyThatHangsUpMidAnswerFails)
{
    FakeProxy fake;
    fake.Serve([](FakeProxy& f) {
        if (f.Accept()) {
            f.Read(3);
            f.Send(S({5}));
            f.CloseClient();
        }
    });
    BlockingProxySocket proxy;
    EXPECT_EQ(proxy.BlockingConnect("127.0.0.1", 80, kProxySocks5, "127.0.0.1", fake.port(), "", "", 10), 0);
    EXPECT_EQ(proxy.error(), kProxyRefused);
    fake.Join();
}

// The connect waits on the calling thread (the user-interface thread), which
// keeps handling its messages meanwhile; a quit ends the wait.
TEST(ProxyWait, TheThreadsMessagesAreHandledAndAQuitEndsTheConnect)
{
    struct Outcome {
        int result = -1;
        int dispatched = 0;
        bool quitLeft = false;
        int socket = 0;
    };
    // Plays one connect on a thread with its own message queue and returns what was seen. With
    // answer false the proxy reads the greeting and says nothing, so only the quit can end the
    // connect before its time-out.
    auto run = [](bool quit, bool answer) {
        FakeProxy fake;
        fake.Serve([answer](FakeProxy& f) {
            if (!f.Accept() || f.Read(3).size() != 3 || !answer)
                return;
            f.Send(S({5, 0}));
            if (f.Read(10).size() == 10)
                f.Send(S({5, 0, 0, 1, 127, 0, 0, 1, 0x10, 0x20}));
        });
        Outcome out;
        std::thread ui([&] {
            platform::EnsureMessageQueue();
            // The window must be created on this thread, because its messages are delivered to the
            // queue of the thread that made it.
            HWND window = platform::CreateMessageWindow([&](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
                if (message == WM_USER + 5)
                    ++out.dispatched;
                return 0;
            });
            // Posted ahead of the quit, so it is still dispatched in both runs; that is why the
            // count is 1 even when the connect is abandoned.
            PostMessage(window, WM_USER + 5, 0, 0);
            if (quit)
                PostQuitMessage(0);
            BlockingProxySocket proxy;
            out.result = proxy.BlockingConnect("127.0.0.1", 21300, kProxySocks5, "127.0.0.1", fake.port(), "", "", 10);
            out.socket = proxy.socket();
            MSG msg;
            // Looks for a quit still in the queue. The connect consumes it, so a caller learns of
            // it only through the failed result and must not expect its own message loop to see
            // it.
            out.quitLeft = PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
            DestroyWindow(window);
        });
        ui.join();
        fake.Join();
        return out;
    };
    Outcome answered = run(false, true);
    EXPECT_EQ(answered.result, 1);
    EXPECT_EQ(answered.dispatched, 1) << "a message posted before the connect waited until it was over";
    EXPECT_GE(answered.socket, 0);

    Outcome quit = run(true, false);
    EXPECT_EQ(quit.result, 0);
    EXPECT_EQ(quit.dispatched, 1);
    EXPECT_FALSE(quit.quitLeft) << "the connect takes the quit";
    EXPECT_EQ(quit.socket, -1);
}

// Real proxies installed on the machine, each on a free port of its own.
struct RealProxy : ProxyEndToEnd {
    nettest::ProxyProcess process;
    std::string folder;
    int port = 0;

    void TearDown() override
    {
        // The engine and the peer are shut down while the proxy still runs; only then is the
        // process stopped.
        ProxyEndToEnd::TearDown();
        process.Stop();
    }
    bool StartDante()
    {
        port = nettest::FreePort();
        folder = nettest::MakeTempFolder();
        const std::string conf = folder + "/danted.conf";
        nettest::WriteTextFile(conf, "logoutput: stderr\n"
                                     "internal: 127.0.0.1 port = " + std::to_string(port) + "\n"
                                     "external: 127.0.0.1\n"
                                     "clientmethod: none\nsocksmethod: none\n"
                                     "user.privileged: root\nuser.unprivileged: nobody\n"
                                     "client pass {\n from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n"
                                     "socks pass {\n from: 127.0.0.0/8 to: 0.0.0.0/0\n command: connect\n protocol: tcp\n}\n");
        return process.Start({"/usr/sbin/danted", "-f", conf, "-p", folder + "/danted.pid", "-N", "1"}, port,
                             folder + "/danted.log");
    }
    bool StartMicrosocks()
    {
        port = nettest::FreePort();
        folder = nettest::MakeTempFolder();
        return process.Start({"/usr/bin/microsocks", "-i", "127.0.0.1", "-p", std::to_string(port), "-u", "gamer",
                              "-P", "s3cret"},
                             port, folder + "/microsocks.log");
    }
    bool StartTinyproxy()
    {
        port = nettest::FreePort();
        folder = nettest::MakeTempFolder();
        const std::string conf = folder + "/tinyproxy.conf";
        // ConnectPort limits CONNECT to the port listed, so the peer's port, known only at run
        // time, has to be written into the configuration.
        nettest::WriteTextFile(conf, "Port " + std::to_string(port) + "\nListen 127.0.0.1\nTimeout 30\n"
                                     "BasicAuth gamer s3cret\nConnectPort " + std::to_string(peer.port()) + "\n"
                                     "Allow 127.0.0.1\nLogLevel Error\nUser nobody\nGroup nogroup\n");
        return process.Start({"/usr/bin/tinyproxy", "-d", "-c", conf}, port, folder + "/tinyproxy.log");
    }
};

TEST_F(RealProxy, Socks4AndSocks5ThroughDante)
{
    if (!nettest::Executable("/usr/sbin/danted"))
        GTEST_SKIP() << "danted is not installed";
    ASSERT_TRUE(StartDante());
    BlockingProxySocket socks4;
    ASSERT_EQ(socks4.BlockingConnect("127.0.0.1", unsigned(peer.port()), kProxySocks4, "127.0.0.1", port, "", "", 10), 1);
    RequestThrough(socks4);

    // The same through SOCKS5 without authentication, to a fresh peer.
    engine.Close();
    TestPeer second(Bytes(kKey, kKey + 16));
    nettest::PeerMessage got;
    second.Serve([&](TestPeer& p) {
        Bytes g;
        if (p.Accept() && p.ReadGreeting(&g) && p.ReadMessage(&got))
            p.SendReply(got.serial, 12, {});
    });
    BlockingProxySocket socks5;
    ASSERT_EQ(socks5.BlockingConnect("127.0.0.1", unsigned(second.port()), kProxySocks5, "127.0.0.1", port, "", "", 10), 1);
    ASSERT_EQ(engine.Attach(socks5.Detach(), nullptr, GetCurrentThreadId(), 0, reinterpret_cast<const BYTE*>(kGreeting),
                            sizeof kGreeting, 10000, nullptr, 0, 5),
              1);
    MessageContext context{};
    context.replyExpected = 1;
    MessageRecord request{}, reply{};
    int timedOut = 0;
    ASSERT_EQ(engine.SendRequest(&context, &request, &reply, &timedOut, 10000, 0, 0, 1), 1);
    EXPECT_EQ(MessageId(reply), 12u);
    second.Join();
}

TEST_F(RealProxy, Socks5WithUserAndPasswordThroughMicrosocks)
{
    if (!nettest::Executable("/usr/bin/microsocks"))
        GTEST_SKIP() << "microsocks is not installed";
    ASSERT_TRUE(StartMicrosocks());
    // Both failing attempts end during the login, before a connect request is sent, so the peer's
    // single accept is still free for the correct attempt.
    BlockingProxySocket wrong;
    EXPECT_EQ(wrong.BlockingConnect("127.0.0.1", unsigned(peer.port()), kProxySocks5, "127.0.0.1", port, "gamer", "guess", 10), 0);
    EXPECT_EQ(wrong.error(), kProxyAuthFailed);
    BlockingProxySocket none;
    EXPECT_EQ(none.BlockingConnect("127.0.0.1", unsigned(peer.port()), kProxySocks5, "127.0.0.1", port, "", "", 10), 0);
    // Without credentials only method 0 is offered. The test requires a failure but leaves open
    // which error the proxy's answer leads to.
    EXPECT_NE(none.error(), kProxyOk);
    BlockingProxySocket proxy;
    ASSERT_EQ(proxy.BlockingConnect("127.0.0.1", unsigned(peer.port()), kProxySocks5, "127.0.0.1", port, "gamer", "s3cret", 10), 1);
    RequestThrough(proxy);
}

TEST_F(RealProxy, HttpConnectWithBasicCredentialsThroughTinyproxy)
{
    if (!nettest::Executable("/usr/bin/tinyproxy"))
        GTEST_SKIP() << "tinyproxy is not installed";
    ASSERT_TRUE(StartTinyproxy());
    BlockingProxySocket wrong;
    EXPECT_EQ(wrong.BlockingConnect("127.0.0.1", unsigned(peer.port()), kProxyHttp, "127.0.0.1", port, "gamer", "guess", 10), 0);
    // Unlike SOCKS5, which has kProxyAuthFailed, an HTTP refusal gives the same error whatever its
    // status, so a wrong password cannot be told from another refusal by the error alone.
    EXPECT_EQ(wrong.error(), kProxyRefused);
    BlockingProxySocket proxy;
    ASSERT_EQ(proxy.BlockingConnect("127.0.0.1", unsigned(peer.port()), kProxyHttp, "127.0.0.1", port, "gamer", "s3cret", 10), 1);
    RequestThrough(proxy);
}

}  // namespace
