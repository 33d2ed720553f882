// End to end, headless: the stand-in lobby starts the framework's client
// program against the stand-in game server. The client registers, gets the
// enter data, enters its table, asks for a web signature, hears another
// player sit down and talk, passes a word to the lobby, takes a looker-on
// and a lobby message, and closes when a player leaves through the lobby,
// which then holds exactly one leave record. When the lobby vanishes
// instead, the client ends without a leave request.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "framework/game_connection.h"
#include "framework/request_records.h"
#include "platform/core/window_channel.h"
#include "tools/game_server/game_server.h"
#include "tools/lobby/lobby.h"

namespace {

// Before the first window of this program: the client reaches the lobby's.
const bool g_shared = platform::ShareWindowsWithOtherProcesses();

constexpr int kWaitMs = 30000;  // real time: another process starts and runs

std::string FreshFolder(const std::string& name)
{
    namespace fs = std::filesystem;
    const fs::path path = fs::current_path() / name;
    fs::remove_all(path);
    fs::create_directories(path);
    return path.string();
}

// Waits until the client's log holds a line with text.
bool ClientNoted(const std::string& folder, const std::string& text, int timeoutMs = kWaitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::ifstream log(folder + "/client.log");
        std::string line;
        while (std::getline(log, line))
            if (line.find(text) != std::string::npos)
                return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Lines holding text (and also, when given).
int Count(const std::vector<std::string>& lines, const std::string& text, const std::string& also = "")
{
    int n = 0;
    for (const std::string& line : lines)
        n += line.find(text) != std::string::npos && line.find(also) != std::string::npos;
    return n;
}

gameserver::Bytes Words(std::initializer_list<std::int32_t> words)
{
    gameserver::Bytes b;
    for (std::int32_t w : words)
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(std::uint32_t(w) >> (8 * i)));
    return b;
}

class LobbyEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_shared);
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override
    {
        if (other)
            other->Disconnect();
        if (lobby)
            lobby->Stop();
        server.Stop();
    }

    // The lobby, and through it the client, whose first steps are awaited.
    void StartClient(const std::string& name)
    {
        folder = FreshFolder(name);
        lobby::LobbyOptions options;
        options.program = FRAMEWORK_CLIENT_PATH;
        options.workingDir = folder;
        options.serverPort = server.port();
        options.others = {lobby::LobbyUser{2002, 0, "东家", 0, 5}};
        lobby = std::make_unique<lobby::StandInLobby>(options);
        ASSERT_TRUE(lobby->Start());
        ASSERT_TRUE(lobby->WaitFor("register frame", kWaitMs)) << Dump();
        ASSERT_TRUE(lobby->WaitFor("sent kind 1 ", kWaitMs));
        // Only the enter data's line: the answer to the client's signature
        // request may be sent by now too.
        const auto lines = lobby->Transcript();
        EXPECT_EQ(Count(lines, "sent kind 1 "), 1);
        EXPECT_EQ(Count(lines, "sent kind 1 ", "-> taken"), 1);
        ASSERT_TRUE(server.WaitFor("enter user 1001 table 5 chair 1", kWaitMs));
        ASSERT_TRUE(ClientNoted(folder, "entered"));
    }

    // Another player at the server's table, entering directly.
    void EnterOther()
    {
        other = std::make_unique<CGameConnection>(nullptr, 0, 0, 0);
        other->SetupCodec();
        int proxyFailed = 0;
        ASSERT_EQ(other->Connect("", "127.0.0.1", server.port(), &proxyFailed), 1);
        EnterRecord record{};
        record.userId = 2002;
        record.tableNo = 5;
        record.chair = 0;
        std::string text;
        int length = sizeof record, code = 0;
        BYTE* data = nullptr;
        ASSERT_EQ(other->Request(text, kReqEnter, &length, &record, &code, &data, 1), 1);
        FreeReplyData(data);
    }

    std::string Dump() const
    {
        std::ostringstream out;
        for (const std::string& line : lobby->Transcript())
            out << line << "\n";
        std::ifstream log(folder + "/client.log");
        out << log.rdbuf();
        return out.str();
    }

    gameserver::GameServer server;
    std::unique_ptr<lobby::StandInLobby> lobby;
    std::unique_ptr<CGameConnection> other;
    std::string folder;
};

TEST_F(LobbyEndToEnd, TheClientPlaysItsPartAndLeavesThroughTheLobby)
{
    StartClient("full");
    // The signature request went to the lobby and its answer came back.
    EXPECT_TRUE(lobby->WaitFor("sign request", kWaitMs));
    EXPECT_TRUE(ClientNoted(folder, "signature sig-0123456789")) << Dump();

    EnterOther();
    EXPECT_TRUE(ClientNoted(folder, "table.SatDown 2002")) << Dump();
    EXPECT_TRUE(ClientNoted(folder, "chat.SatDown 2002"));
    EXPECT_TRUE(ClientNoted(folder, "player.SatDown 2002"));
    EXPECT_EQ(other->SendTableChat("大家好"), 1);
    EXPECT_TRUE(ClientNoted(folder, "chat.TableChat 大家好")) << Dump();

    server.Notify(5, 211025, Words({42}));
    EXPECT_TRUE(lobby->WaitFor("word 42", kWaitMs)) << Dump();

    EXPECT_TRUE(lobby->SendLookerOnJoined(lobby::LobbyUser{4004, 0, "看客", 1, 5}));
    EXPECT_TRUE(ClientNoted(folder, "player.LookerJoined 4004"));
    EXPECT_TRUE(ClientNoted(folder, "chat.LookerJoined 4004"));
    EXPECT_TRUE(lobby->SendLobbyMessage(lobby::LobbyUser{5005, 2, "路人", 0, 6}));
    EXPECT_TRUE(ClientNoted(folder, "lobby message 5005"));

    // A player left through the lobby: the table ends and the client closes.
    EXPECT_TRUE(lobby->SendPlayerQuit(2002, 0));
    EXPECT_TRUE(ClientNoted(folder, "table.ServerClosed"));
    EXPECT_EQ(lobby->WaitForClient(kWaitMs), 0) << Dump();
    const auto lines = lobby->Transcript();
    EXPECT_EQ(Count(lines, "leave kind"), 1) << Dump();
    EXPECT_EQ(Count(lines, "leave kind 2 "), 1);
    EXPECT_EQ(Count(lines, "user 1001 table 5 chair 1 looker 0 lost 0 game 77"), 1);
    EXPECT_TRUE(ClientNoted(folder, "exit", 0));
    EXPECT_TRUE(server.WaitFor("request 201130"));  // the close asked whether a hand runs
}

TEST_F(LobbyEndToEnd, WhenTheLobbyVanishesTheClientEndsWithoutALeaveRequest)
{
    StartClient("vanish");
    lobby->Vanish();
    EXPECT_EQ(lobby->WaitForClient(kWaitMs), 0) << Dump();
    EXPECT_TRUE(ClientNoted(folder, "exit", 0));
    EXPECT_EQ(Count(lobby->Transcript(), "leave kind"), 0);
    EXPECT_EQ(Count(server.Transcript(), "request 201120"), 0) << Dump();
}

}  // namespace
