// What the server tells a table's clients of its other members: the names
// of users who enter without a seat entry of their own, from the platform's
// accounts; and what its automatic players say to the table as a client of
// theirs would: a winner names the wall card it turns up after the hand.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/tools/game_server_fixture.h"

namespace gstest {
namespace {

constexpr std::int32_t kTurnedCard = 19840327;

std::string NameAt(const Bytes& data, std::size_t entry)
{
    const char* name = reinterpret_cast<const char*>(data.data() + entry + 36);
    return std::string(name, strnlen(name, 32));
}

TEST_F(GameServerTest, UsersWithoutASeatEntryGoByTheirAccountNames)
{
    gameserver::ServerOptions options;
    options.userNames = {{1001, "东家"}, {1002, "南家"}};
    Start(options);
    WireClient first, second, third;
    ASSERT_TRUE(first.Connect(server->port()) && second.Connect(server->port()) && third.Connect(server->port()));
    ASSERT_TRUE(first.Enter(1001, kTable, 0, "").has_value());
    // The seats as the next one to enter sees them, and its arrival as the others hear of it.
    const std::optional<Message> seats = second.Enter(1002, kTable, 1, "");
    ASSERT_TRUE(seats.has_value());
    ASSERT_GE(seats->data.size(), 60u + 2 * 136u);
    EXPECT_EQ(NameAt(seats->data, 60), "东家");
    const std::optional<Message> sat = first.NextOf(211011);
    ASSERT_TRUE(sat.has_value());
    EXPECT_EQ(NameAt(sat->data, 0), "南家");
    // Unknown to the accounts, or with a name of its own.
    ASSERT_TRUE(third.Enter(1003, kTable, 2, "").has_value());
    const std::optional<Message> unknown = first.NextOf(211011);
    ASSERT_TRUE(unknown.has_value());
    EXPECT_EQ(NameAt(unknown->data, 0), "user1003");
    WireClient named;
    ASSERT_TRUE(named.Connect(server->port()));
    ASSERT_TRUE(named.Enter(1001, kTable + 1, 0, "自带").has_value());
    WireClient watcher;
    ASSERT_TRUE(watcher.Connect(server->port()));
    const std::optional<Message> withOwn = watcher.Enter(1004, kTable + 1, 1, "");
    ASSERT_TRUE(withOwn.has_value());
    EXPECT_EQ(NameAt(withOwn->data, 60), "自带");
}

struct TurnUpCase {
    const char* name;
    const FixedDeck* deck;
    int turningChair;  // -1: no automatic player wins
};

class BotTurnUp : public GameServerTest, public ::testing::WithParamInterface<TurnUpCase> {};

TEST_P(BotTurnUp, OnlyAWinningAutomaticPlayerNamesTheCardItTurnsUp)
{
    const TurnUpCase& c = GetParam();
    gameserver::ServerOptions options = Options(*c.deck, {{kTable, 1}, {kTable, 2}});
    options.game.botTurnUpMs = 0;
    Start(options);
    WireClient player;
    EnterSeat(player, server->port(), kPlayerUser, 0);
    ScriptedPlayer scripted(player, *c.deck, 0, kUsers, true);
    const HandResult result = scripted.Play();
    ASSERT_EQ(result.end.size(), 1544u);
    const std::optional<Message> word = player.NextOf(229500, c.turningChair >= 0 ? 5000 : 500);
    if (c.turningChair < 0) {
        EXPECT_FALSE(word.has_value());
        return;
    }
    ASSERT_TRUE(word.has_value());
    EXPECT_EQ(WordAt(word->data, 0), BotUser(kTable, c.turningChair));
    EXPECT_EQ(WordAt(word->data, 12), c.turningChair);
    EXPECT_EQ(WordAt(word->data, 16), -2);  // to every seat
    EXPECT_EQ(WordAt(word->data, 24), kTurnedCard);
    ASSERT_EQ(word->data.size(), 44u);
    EXPECT_EQ(word->data[36], 4);
    EXPECT_EQ(WordAt(word->data, 38), 79);  // the last card, as a client's clock turns it
}

const TurnUpCase kTurnUpCases[] = {
    {"AnAutomaticWinner", &kFourWinsDeck, 1},
    {"TheClientWins", &kHuOnDiscardDeck, -1},
    {"ADrawnHand", &kDrawnDeck, -1},
};

INSTANTIATE_TEST_SUITE_P(Decks, BotTurnUp, ::testing::ValuesIn(kTurnUpCases),
                         [](const ::testing::TestParamInfo<TurnUpCase>& info) { return info.param.name; });

}  // namespace
}  // namespace gstest
