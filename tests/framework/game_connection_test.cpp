// The game-server connection against the stand-in server on loopback:
// connecting directly and through a real SOCKS5 proxy, the greeting,
// requests with their reply codes, texts, time-outs and statistics, a late
// reply, a lost link, and the proxy settings from the lobby's ini file.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "brx/log.h"
#include "tests/framework/framework_fixture.h"
#include "tests/support/clock_steps.h"
#include "tests/support/net/proxy_launcher.h"

namespace {

using fwtest::TestApp;

// Gives each test a running server, an app launched with its port, and a communication thread that
// passes notifications to the sink window. The link itself is not made here, because some tests
// need it closed or set up differently.
class Connection : public fwtest::FrameworkTest {
protected:
    // The server comes first because its port goes into the app's launch fields. The thread must
    // run before the target window can be posted to it by its id.
    void SetUp() override
    {
        FrameworkTest::SetUp();
        ASSERT_TRUE(server.Start());
        app = MakeApp(fwtest::PlayerFields(server.port()));
        ASSERT_EQ(app->StartCommThread(), 1);
        ::PostThreadMessage(app->GetCommThreadId(), WM_GAME_SETTARGET, reinterpret_cast<WPARAM>(sink.hwnd()), 0);
    }
    // The link is closed and the thread stopped before the app they belong to is destroyed. The
    // sink is a member and lives until after this, so the thread does not outlive its target
    // window.
    void TearDown() override
    {
        app->CloseConnection();
        app->StopCommThread();
        app.reset();
        server.Stop();
        FrameworkTest::TearDown();
    }

    // A request of the header's 32 bytes, awaiting its reply.
    int Ask(int id, std::string* text, int* code, std::vector<BYTE>* data = nullptr)
    {
        PaddedHeaderRecord record{};
        int length = sizeof record;
        BYTE* reply = nullptr;
        // The length works both ways: it goes in as the size of the record and comes back as the
        // size of the reply.
        const int result = app->connection.Request(*text, id, &length, &record, code, &reply, 1);
        if (data && reply)
            data->assign(reply, reply + length);
        // The reply buffer is the caller's to release, so its bytes are copied out first. After a
        // failed request the pointer may still be null here.
        FreeReplyData(reply);
        return result;
    }

    // Ask while the clock runs: a reply that never comes ends by the time-out.
    int AskToTheEnd(int id, std::string* text, int* code)
    {
        // The request blocks this thread and the clock is manual, so a second thread has to move
        // the time on or the time-out would never come. The flag is set before the join because
        // the stepper runs until it sees it.
        std::atomic<bool> done{false};
        std::thread stepper([&] { testclock::StepUntil(done, 100); });
        const int result = Ask(id, text, code);
        done = true;
        stepper.join();
        return result;
    }

    gameserver::GameServer server;
    fwtest::NotifySink sink;
    // Created in SetUp and not with the fixture, since it needs the port of a started server.
    std::unique_ptr<TestApp> app;
};

TEST_F(Connection, GreetsTheServerAndConfirmsTheVersion)
{
    ASSERT_TRUE(Connect(*app));
    EXPECT_TRUE(server.WaitFor("greeting Hello! Table Lounge."));
    std::string text;
    int major = 0, minor = 0;
    EXPECT_EQ(app->connection.CheckVersion(text, &major, &minor), 1);
    EXPECT_EQ(app->connection.GetConnectedPort(), server.port());
    EXPECT_EQ(app->connection.GetConnectedHost(), "127.0.0.1");
    // Only the version check counts as a reply; the greeting before it does not.
    EXPECT_EQ(app->connection.GetStatistics().replies, 1u);
}

// Never connects, so the request has to be refused on the spot.
TEST_F(Connection, ARequestOnAClosedLinkFailsAtOnceWithItsCode)
{
    std::string text;
    int code = 0;
    EXPECT_EQ(Ask(kReqHandRunning, &text, &code), 0);
    EXPECT_EQ(code, kReplyNotConnected);
    EXPECT_EQ(text, "与服务器连接断开。");
    EXPECT_EQ(GetTickCount(), 100000u);  // no time passed: nothing waited
}

// A known failure code still returns 1, because the server did answer, and only replaces the text.
// Codes without a text of their own, 10 and 54321 here, leave the caller's text alone. Only
// kReplyText returns 0, with the reply's bytes as the text.
TEST_F(Connection, ReplyCodesGiveTheirTextsAndAReplyTextIsTheServersOwn)
{
    ASSERT_TRUE(Connect(*app));
    struct Case {
        std::uint32_t code;
        std::string data;
        int result;
        std::string text;
    };
    const Case cases[] = {
        {10, "", 1, "caller's"},
        {1000, "", 1, "对象不存在。"},
        {1001, "", 1, "对象已存在。"},
        {1010, "", 1, "请求处理失败。"},
        {10000, "", 1, "不支持的请求。"},
        {210008, "", 1, "用户认证失败。"},
        {210010, "", 1, "游戏还没有准备好,请稍候再旁观。"},
        {210020, "", 1, "没有空余的旁观位置。"},
        {210060, "", 1, "进入游戏失败，请重新开始。"},
        {210070, "", 1, "进入游戏失败，请重新开始。"},
        {210078, "", 1, "进入游戏失败，请重新开始。"},
        {54321, "", 1, "caller's"},
        // A text without its terminator, bounded by its length.
        {kReplyText, "服务器维护中", 0, "服务器维护中"},
        {kReplyText, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        server.SetReply(kReqTableState, c.code, gameserver::Bytes(c.data.begin(), c.data.end()));
        // Filled beforehand so that a row can tell a text left alone from one set to empty.
        std::string text = "caller's";
        int code = 0;
        PaddedHeaderRecord record{};
        int length = sizeof record;
        // A value that is no buffer, to show that Request sets the pointer itself. The release at
        // the end of the loop relies on that in every row.
        BYTE* data = reinterpret_cast<BYTE*>(1);
        EXPECT_EQ(app->connection.Request(text, kReqTableState, &length, &record, &code, &data, 1), c.result);
        EXPECT_EQ(code, int(c.code));
        EXPECT_EQ(text, c.text);
        // The bytes have gone into the text, so no buffer is left for the caller to release.
        if (c.code == kReplyText) {
            EXPECT_EQ(data, nullptr);
            EXPECT_EQ(length, 0);
        }
        FreeReplyData(data);
    }
}

// The link is up, so this failure differs from a closed one: the code is put back from 77 to 0 and
// is not kReplyNotConnected.
TEST_F(Connection, ARequestThatCannotBeSentSaysSoAndSetsItsCode)
{
    ASSERT_TRUE(Connect(*app));
    std::string text;
    int code = 77, length = 10;  // a length that no data backs
    BYTE* data = nullptr;
    EXPECT_EQ(app->connection.Request(text, kReqTableState, &length, nullptr, &code, &data, 1), 0);
    EXPECT_EQ(text, "请求发送失败。");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(data, nullptr);
}

// The last argument is 0 where Ask passes 1, and there is no pointer for a reply. The call
// succeeds without waiting, so nothing is added to the reply count.
TEST_F(Connection, AOneWayRequestReturnsAtOnceAndIsNotCounted)
{
    ASSERT_TRUE(Connect(*app));
    std::string text;
    int code = 77;
    ValueRecord record{};
    int length = sizeof record;
    EXPECT_EQ(app->connection.Request(text, kReqValue, &length, &record, &code, nullptr, 0), 1);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(app->connection.GetStatistics().replies, 0u);
    EXPECT_TRUE(server.WaitFor("request 201180 length 36 one-way"));
}

// Looks up the seconds only, which needs no connection.
TEST_F(Connection, EachRequestWaitsItsOwnTime)
{
    const std::pair<int, int> table[] = {{200110, 30}, {214000, 30}, {214010, 30}, {201001, 15},
                                         {201125, 5},  {201130, 5},  {201140, 10}, {229000, 10}};
    for (auto [id, seconds] : table)
        EXPECT_EQ(app->connection.GetRequestTimeout(id), seconds) << id;
}

TEST_F(Connection, ARequestTimesOutOnTheClockAndItsLateReplyIsIgnored)
{
    ASSERT_TRUE(Connect(*app));
    // The server still reads the request but keeps the answer back, so it can be released after
    // the client has given up.
    server.HoldReplies(kReqHandRunning);
    const DWORD before = GetTickCount();
    std::string text;
    int code = 0;
    const int result = AskToTheEnd(kReqHandRunning, &text, &code);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(code, kReplyTimedOut);
    EXPECT_EQ(text, "请求处理超时。");
    // At least, not exactly, 5000 ms: the clock moves in steps and may go past the limit.
    EXPECT_GE(GetTickCount() - before, 5000u);
    EXPECT_EQ(app->connection.GetStatistics().replies, 0u);

    // The held reply arrives late; the next request takes only its own. The
    // manual clock can run out the time-out before the server has even read
    // the request, so release only what it holds.
    ASSERT_TRUE(server.WaitFor("held reply"));
    server.ReleaseHeld();
    ASSERT_TRUE(server.WaitFor("released reply 10 serial"));
    int major = 0, minor = 0;
    // Had the late answer been taken for this request's own, the check would have read the wrong
    // reply.
    EXPECT_EQ(app->connection.CheckVersion(text, &major, &minor), 1);
    EXPECT_EQ(major, 0);
    EXPECT_FALSE(sink.WaitFor(kMessageIdError, 50));  // the stream did not break
}

// The request ends with the code of a time-out, not with kReplyNotConnected, which appears only
// once the app has closed its side. That is why the clock has to run here too.
TEST_F(Connection, ALinkLostDuringARequestEndsItAsTimedOutAndTellsTheFrame)
{
    ASSERT_TRUE(Connect(*app));
    server.DropOn(kReqTableState);
    std::string text;
    int code = 0;
    const int result = AskToTheEnd(kReqTableState, &text, &code);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(code, kReplyTimedOut);
    const fwtest::NotifySink::Note* closed = sink.WaitFor(kMessageIdClosed);
    ASSERT_NE(closed, nullptr);
    // Compared before CloseConnection, while the connection still holds the socket the notice is
    // about.
    EXPECT_EQ(closed->socketId, DWORD(app->connection.GetSocketId()));
    // The frame disconnects; requests then fail at once.
    app->CloseConnection();
    EXPECT_EQ(Ask(kReqTableState, &text, &code), 0);
    EXPECT_EQ(code, kReplyNotConnected);
}

TEST_F(Connection, NotificationsReachTheTargetWindowThroughTheCommunicationThread)
{
    ASSERT_TRUE(Connect(*app));
    // Makes sure the server knows the client before it sends something unasked.
    ASSERT_TRUE(server.WaitFor("greeting"));
    server.Notify(-1, 211920, {1, 2, 3, 4});
    const fwtest::NotifySink::Note* note = sink.WaitFor(211920);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->data, (std::vector<BYTE>{1, 2, 3, 4}));
}

// The first attempt goes directly to a port where nobody listens, so the proxy is not to blame.
// The second aims at the live server through a proxy on that dead port, so only the proxy can have
// failed.
TEST_F(Connection, AFailedConnectReportsWhetherTheProxyFailed)
{
    const int closedPort = nettest::FreePort();
    int proxyFailed = 0;
    EXPECT_EQ(app->connection.Connect("", "127.0.0.1", closedPort, &proxyFailed), 0);
    EXPECT_EQ(proxyFailed, 0);
    fwtest::WriteFile(lobbyDir + "RuvoZavu.ini", "[PROXY]\nNeed=1\nHost=127.0.0.1\nPort=" +
                                                     std::to_string(closedPort) + "\n");
    app->connection.ReadProxySettings(app->GetRuvoZavuIniPath().c_str());
    EXPECT_EQ(app->connection.Connect("", "127.0.0.1", server.port(), &proxyFailed), 0);
    EXPECT_EQ(proxyFailed, 1);
    EXPECT_EQ(app->connection.GetProxyHost(), "127.0.0.1");
}

// Without a file entry the proxy is off, with port 1080, kind 3 and no host. Need=1 alone switches
// it on and keeps the other defaults.
TEST_F(Connection, ProxySettingsComeFromTheLobbysIniFile)
{
    struct Case {
        const char* ini;
        int need, port, kind;
        const char* host;
    };
    const Case cases[] = {
        {"", 0, 1080, 3, ""},
        {"[PROXY]\nNeed=1\n", 1, 1080, 3, ""},
        {"[PROXY]\nNeed=1\nHost=proxy.example\nPort=8080\nSock=4\nUser=u\npwd=p\n", 1, 8080, 4, "proxy.example"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        fwtest::WriteFile(lobbyDir + "RuvoZavu.ini", c.ini);
        // A new connection for each row, so that values read for one cannot pass for the defaults
        // of the next.
        CGameConnection connection(nullptr, 0, 0, 0);
        connection.ReadProxySettings(app->GetRuvoZavuIniPath().c_str());
        EXPECT_EQ(connection.GetProxySettings().useProxy, c.need);
        EXPECT_EQ(connection.GetProxySettings().port, c.port);
        EXPECT_EQ(connection.GetProxySettings().kind, c.kind);
        EXPECT_STREQ(connection.GetProxySettings().host, c.host);
    }
}

// Opened as binary so that the bytes are compared just as they were logged.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The proxy demands a name and password, so reaching the server shows that both were read from the
// ini file and sent. The test is skipped where microsocks is not installed.
TEST_F(Connection, RequestsGoThroughARealSocks5ProxyAndItsPasswordStaysOutOfTheLog)
{
    if (!nettest::Executable("/usr/bin/microsocks"))
        GTEST_SKIP() << "microsocks is not installed";
    nettest::ProxyProcess proxy;
    const int port = nettest::FreePort();
    const std::string folder = nettest::MakeTempFolder();
    ASSERT_TRUE(proxy.Start({"/usr/bin/microsocks", "-i", "127.0.0.1", "-p", std::to_string(port), "-u", "gamer",
                             "-P", "s3cret-pass"},
                            port, folder + "/microsocks.log"));
    fwtest::WriteFile(lobbyDir + "RuvoZavu.ini", "[PROXY]\nNeed=1\nHost=127.0.0.1\nPort=" + std::to_string(port) +
                                                     "\nSock=3\nUser=gamer\npwd=s3cret-pass\n");
    // Logging starts before the connection is made, so that whatever connecting writes is caught,
    // and is shut down before the file is read, so that it is complete.
    LogInit("Game", 0xA001D);
    ASSERT_TRUE(Connect(*app));
    EXPECT_TRUE(server.WaitFor("greeting"));
    std::string text;
    int major = 0, minor = 0;
    EXPECT_EQ(app->connection.CheckVersion(text, &major, &minor), 1);
    LogShutdown();
    char folderOfLog[MAX_PATH];
    GetProgramFolder(folderOfLog);
    SYSTEMTIME now;
    GetLocalTime(&now);
    char name[64];
    // The log is named after the local date, with month and day padded to two digits.
    std::snprintf(name, sizeof name, "Game%04d%02d%02d.log", now.wYear, now.wMonth, now.wDay);
    const std::string log = ReadAll(std::string(folderOfLog) + name);
    EXPECT_EQ(log.find("s3cret-pass"), std::string::npos);
}

TEST_F(Connection, TheCodecKeyComesFromItsSetting)
{
    // A server under another key cannot read the client until both agree.
    gameserver::ServerOptions options;
    // Byte i is 0x10 + i, the same sequence that the ini file below spells out in hex digits.
    for (std::size_t i = 0; i < options.key.size(); ++i)
        options.key[i] = BYTE(0x10 + i);
    gameserver::GameServer other(options);
    ASSERT_TRUE(other.Start());
    // The app was built for the fixture's own server; parsing a new launch string points it at the
    // other one.
    app->SetCommandLine(FormatLaunchString(fwtest::PlayerFields(other.port())));
    ASSERT_EQ(app->ParseLaunchString(), 1);
    // The setting has to be on disk before connecting, because both ends need the same key from
    // the first message on.
    fwtest::WriteFile(programDir + "kwtb.ini", "[NETWORK]\nCodecKey=101112131415161718191A1B1C1D1E1F\n");
    ASSERT_TRUE(Connect(*app));
    std::string text;
    int major = 0, minor = 0;
    EXPECT_EQ(app->connection.CheckVersion(text, &major, &minor), 1);
    // Closed here because the other server is local to this test and stops before TearDown, which
    // then closes the connection once more.
    app->CloseConnection();
    other.Stop();
}

}  // namespace
