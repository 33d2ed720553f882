// What the server's game tests share: a server on a free loopback port with
// a fixed deck and automatic players on chairs 1 and 2 of the test table, and
// scripted clients entering it.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "tests/tools/game_server_decks.h"
#include "tools/game_server/game_server.h"

namespace gstest {

constexpr int kPlayerUser = 1001;

// The user id the server gives the automatic player of a chair.
inline int BotUser(int tableNo, int chair)
{
    return 1900000000 + tableNo * 3 + chair;
}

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

    // Chair 0's user, then the automatic players'.
    static constexpr int kUsers[kSeats] = {kPlayerUser, 1900000000 + kTable * 3 + 1, 1900000000 + kTable * 3 + 2};

    std::unique_ptr<gameserver::GameServer> server;
};

}  // namespace gstest
