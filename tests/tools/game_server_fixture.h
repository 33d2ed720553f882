// What the server's game tests share: a server on a free loopback port with
// a fixed deck and automatic players on chairs 1 and 2 of the test table, and
// scripted clients entering it; or a scripted player on every chair.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "tests/tools/game_server_decks.h"
#include "tools/game_server/bot_users.h"
#include "tools/game_server/game_server.h"

namespace gstest {

constexpr int kPlayerUser = 1001;

// The user id the server gives the automatic player of a chair.
constexpr int BotUser(int tableNo, int chair) { return gameserver::BotUserId(tableNo, chair); }

class GameServerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (server)
            server->Stop();
    }

    gameserver::ServerOptions Options(const FixedDeck& deck, std::vector<gameserver::BotSeat> bots)
    {
        const std::string path = (std::filesystem::current_path() / "deck.ini").string();
        WriteDeckFile(path, deck);
        gameserver::ServerOptions options;
        options.game.deckFile = path;
        options.game.bots = std::move(bots);
        options.game.botMoveMs = 0;
        options.game.dealShowMs = 0;
        return options;
    }

    void Start(const gameserver::ServerOptions& options)
    {
        server = std::make_unique<gameserver::GameServer>(options);
        ASSERT_TRUE(server->Start());
    }

    // The deck with automatic players on chairs 1 and 2 of the test table.
    void StartWithBots(const FixedDeck& deck) { Start(Options(deck, {{kTable, 1}, {kTable, 2}})); }

    static void EnterSeat(WireClient& client, int port, int userId, int chair)
    {
        ASSERT_TRUE(client.Connect(port));
        const std::optional<Message> reply = client.Enter(userId, kTable, chair);
        ASSERT_TRUE(reply.has_value());
        ASSERT_EQ(reply->id, 200510u);
    }

    // Scripted players' connections on chairs 0, 1 and 2 of the test table.
    void EnterThreeScripted(WireClient (&clients)[kSeats])
    {
        for (int chair = 0; chair < kSeats; ++chair)
            EnterSeat(clients[chair], server->port(), kScriptedUsers[chair], chair);
    }

    // Plays one hand with a scripted player on each chair, each on its
    // connection and a thread of its own (so that they answer in whatever
    // order the machine lets them; the hooks run on the player's thread); the
    // players' results by chair.
    static std::vector<HandResult> PlayThreeScripted(WireClient (&clients)[kSeats], const FixedDeck& deck,
                                                     const PlayerHooks& hooks = {}, bool takePengs = false)
    {
        std::vector<std::unique_ptr<ScriptedPlayer>> players;
        for (int chair = 0; chair < kSeats; ++chair) {
            players.push_back(
                std::make_unique<ScriptedPlayer>(clients[chair], deck, chair, kScriptedUsers, true, hooks));
            if (takePengs)
                players.back()->TakePengs();
        }
        std::vector<HandResult> results(kSeats);
        std::vector<std::thread> threads;
        for (int chair = 0; chair < kSeats; ++chair)
            threads.emplace_back([&, chair] { results[chair] = players[chair]->Play(); });
        for (std::thread& t : threads)
            t.join();
        return results;
    }

    // Chair 0's user, then the automatic players'.
    static constexpr int kUsers[kSeats] = {kPlayerUser, BotUser(kTable, 1), BotUser(kTable, 2)};
    // The users of three scripted players.
    static constexpr int kScriptedUsers[kSeats] = {kPlayerUser, kPlayerUser + 1, kPlayerUser + 2};

    std::unique_ptr<gameserver::GameServer> server;
};

}  // namespace gstest
