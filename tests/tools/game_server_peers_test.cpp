// What the server's automatic players say to the table as a client of theirs
// would: a winner names the wall card it turns up after the hand.
#include <gtest/gtest.h>

#include "tests/tools/game_server_fixture.h"

namespace gstest {
namespace {

constexpr std::int32_t kTurnedCard = 19840327;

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
