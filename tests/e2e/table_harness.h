// A whole table end to end: the stand-in game server (with a fixed deck and
// automatic players where a test asks), and for each client chair the
// stand-in lobby starting the game's program in a folder of its own (the
// program beside the generated table art, as an installation has it), with
// the program's test control linked back here. The programs run offscreen
// unless the environment names another Qt platform. Each lobby lists the
// table as it stands: the server's automatic players, and the programs'
// users, whom the server also knows by name.
#pragma once
#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/core/window_channel.h"
#include "tools/lobby/control_link.h"
#include "tests/tools/game_server_decks.h"
#include "tools/game_server/bot_users.h"
#include "tools/game_server/game_server.h"
#include "tools/lobby/lobby.h"

namespace e2e {

using lobby::Clock;
using lobby::ControlLink;
using lobby::ControlListener;
using lobby::MsLeft;

// Real time: other processes start and run, under the sanitizers too.
constexpr int kWaitMs = 60000;
constexpr int kTable = 5;
constexpr int kSeats = 3;

inline std::int32_t UserOf(int chair) { return 1001 + chair; }
inline const char* NameOf(int chair)
{
    static const char* const names[kSeats] = {"东家", "南家", "西家"};
    return names[chair];
}

inline std::string Lines(const std::vector<std::string>& lines)
{
    std::ostringstream out;
    for (const std::string& line : lines)
        out << line << "\n";
    return out.str();
}

inline int Count(const std::vector<std::string>& lines, const std::string& text)
{
    int n = 0;
    for (const std::string& line : lines)
        n += line.find(text) != std::string::npos;
    return n;
}

// The program in a folder of its own, which is then its program folder.
inline std::string InstallProgram(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    const fs::path built = ZIPAI_PROGRAM_PATH;
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path program = folder / "zipai";
    std::error_code linked;
    fs::create_hard_link(built, program, linked);
    if (linked)
        fs::copy_file(built, program, fs::copy_options::overwrite_existing);
    for (const char* art : {"skins", "sound"})
        fs::create_directory_symlink(built.parent_path() / art, folder / art);
    return program.string();
}

struct TablePlayer {
    int chair = -1;
    std::string folder;
    std::unique_ptr<lobby::StandInLobby> lobby;
    std::unique_ptr<ControlLink> control;
};

class TableHarness {
public:
    explicit TableHarness(gameserver::ServerOptions options = {})
        : server_(WithAccounts(options)), bots_(options.game.bots)
    {
        // Before the first window of this program: the clients reach the lobbies'.
        static const bool shared = platform::ShareWindowsWithOtherProcesses();
        shared_ = shared;
        ::setenv("ZIPAI_TEST_CONTROL", listener_.Name().c_str(), 1);
        // The programs' leak check (under the address sanitizer) leaves out
        // what libraries of theirs keep.
        ::setenv("LSAN_OPTIONS", "suppressions=" E2E_LSAN_SUPPRESSIONS, 1);
    }
    ~TableHarness() { Stop(); }

    static gameserver::ServerOptions WithDeck(const gstest::FixedDeck& deck, std::vector<int> botChairs)
    {
        const std::string path = (std::filesystem::current_path() / "deck.ini").string();
        gstest::WriteDeckFile(path, deck);
        gameserver::ServerOptions options;
        options.game.deckFile = path;
        options.game.botMoveMs = 200;
        for (int chair : botChairs)
            options.game.bots.push_back(gameserver::BotSeat{kTable, chair});
        return options;
    }

    gameserver::GameServer& Server() { return server_; }

    // A lobby and its program for each chair, seated there or looking on at
    // it; every program's control link said hello and every client entered
    // the server's table.
    ::testing::AssertionResult Start(const std::vector<int>& chairs, bool lookingOn = false)
    {
        if (!shared_ || !listener_.Listening())
            return ::testing::AssertionFailure() << "no window sharing or control socket";
        if (!server_.Start())
            return ::testing::AssertionFailure() << "the server did not start";
        for (int chair : chairs) {
            TablePlayer& player = players_[chair];
            player.chair = chair;
            player.folder = (std::filesystem::current_path() / ("chair" + std::to_string(chair))).string();
            lobby::LobbyOptions options;
            options.program = InstallProgram(player.folder);
            options.workingDir = player.folder;
            options.serverPort = server_.port();
            options.tableNo = kTable;
            options.chair = chair;
            options.userId = UserOf(chair);
            options.userName = NameOf(chair);
            options.lookerOn = lookingOn ? 1 : 0;
            options.others = OthersAt(chair, chairs, lookingOn);
            player.lobby = std::make_unique<lobby::StandInLobby>(options);
            if (!player.lobby->Start())
                return ::testing::AssertionFailure() << "the lobby of chair " << chair << " did not start";
        }
        const auto end = Clock::now() + std::chrono::milliseconds(kWaitMs);
        for (std::size_t linked = 0; linked < chairs.size(); ++linked) {
            auto link = listener_.Accept(MsLeft(end));
            if (!link)
                return ::testing::AssertionFailure() << "a program did not link\n" << Dump();
            std::istringstream hello(link->ReadLine(MsLeft(end)));
            std::string word;
            int user = 0, chair = -1;
            hello >> word >> user >> chair;
            if (word != "hello" || !players_.count(chair) || user != UserOf(chair))
                return ::testing::AssertionFailure() << "a link said " << word << " " << user << " " << chair;
            players_[chair].control = std::move(link);
        }
        for (int chair : chairs)
            if (!server_.WaitFor("enter user " + std::to_string(UserOf(chair)) + " table 5 chair " +
                                     std::to_string(chair) + (lookingOn ? " looking on" : " seated"),
                                 MsLeft(end)))
                return ::testing::AssertionFailure() << "chair " << chair << " did not enter\n" << Dump();
        return ::testing::AssertionSuccess();
    }

    void Stop()
    {
        for (auto& [chair, player] : players_)
            if (player.lobby)
                player.lobby->Stop();
        server_.Stop();
    }

    TablePlayer& At(int chair) { return players_.at(chair); }
    lobby::StandInLobby& LobbyOf(int chair) { return *At(chair).lobby; }

    // The program's answer to a command ("" when it gave none).
    std::string Ask(int chair, const std::string& command)
    {
        TablePlayer& player = At(chair);
        return player.control ? player.control->Ask(command) : "";
    }

    // Asks until the answer holds text (or lacks it); the last answer.
    std::string AskUntil(int chair, const std::string& command, const std::string& text, bool holds = true,
                         int timeoutMs = kWaitMs)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            std::string answer = Ask(chair, command);
            if ((answer.find(text) != std::string::npos) == holds || Clock::now() >= end || answer.empty())
                return answer;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // "where NAME" read into its parts.
    struct Place {
        bool found = false;
        bool shown = false;
        bool clickable = false;
        int x = 0, y = 0, width = 0, height = 0, value = -1;
    };
    Place Where(int chair, const std::string& name)
    {
        std::istringstream in(Ask(chair, "where " + name));
        Place place;
        std::string word;
        int shown = 0, clickable = 0;
        place.found = static_cast<bool>(in >> word >> shown >> place.x >> place.y >> place.width >> place.height >>
                                        place.value >> clickable) &&
                      word == name;
        place.shown = shown != 0;
        place.clickable = clickable != 0;
        return place;
    }

    // The window's picture, written under the test's folder and read back.
    QImage Grab(int chair, const std::string& fileName)
    {
        const std::string path = (std::filesystem::current_path() / fileName).string();
        if (Ask(chair, "grab " + path).rfind("grab ", 0) != 0)
            return QImage();
        return QImage(QString::fromStdString(path));
    }

    // Everything the peers and the programs wrote, for a failure's message.
    std::string Dump()
    {
        std::ostringstream out;
        out << "server:\n" << Lines(server_.Transcript());
        for (auto& [chair, player] : players_) {
            if (player.lobby)
                out << "lobby of chair " << chair << ":\n" << Lines(player.lobby->Transcript());
        }
        return out.str();
    }

private:
    // The platform's accounts of the programs' users.
    static gameserver::ServerOptions WithAccounts(gameserver::ServerOptions options)
    {
        for (int chair = 0; chair < kSeats; ++chair)
            options.userNames.emplace(UserOf(chair), NameOf(chair));
        return options;
    }

    bool BotAt(int chair) const
    {
        for (const gameserver::BotSeat& bot : bots_)
            if (bot.tableNo == kTable && bot.chair == chair)
                return true;
        return false;
    }

    // Who else the lobby of the program at chair lists: the automatic
    // players on their chairs; the other programs' users looking on beside
    // a looker-on, else seated on every chair without an automatic player.
    std::vector<lobby::LobbyUser> OthersAt(int chair, const std::vector<int>& programs, bool lookingOn) const
    {
        std::vector<lobby::LobbyUser> others;
        for (int other = 0; other < kSeats; ++other) {
            if (BotAt(other))
                others.push_back(
                    lobby::LobbyUser{gameserver::BotUserId(kTable, other), other, gameserver::BotUserName(other), 0, kTable});
            else if (other != chair && !lookingOn)
                others.push_back(lobby::LobbyUser{UserOf(other), other, NameOf(other), 0, kTable});
        }
        if (lookingOn)
            for (int other : programs)
                if (other != chair)
                    others.push_back(lobby::LobbyUser{UserOf(other), other, NameOf(other), 1, kTable});
        return others;
    }

    gameserver::GameServer server_;
    std::vector<gameserver::BotSeat> bots_;
    ControlListener listener_;
    bool shared_ = false;
    std::map<int, TablePlayer> players_;
};

}  // namespace e2e
