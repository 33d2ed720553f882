// Looking on end to end: the game's program, started by the stand-in lobby as
// a looker-on at chair 1, beside three of the stand-in server's automatic
// players on a fixed deck, through the first hand's end into the second.
#include <gtest/gtest.h>

#include "tests/e2e/table_harness.h"

namespace {

using e2e::kWaitMs;
using e2e::TableHarness;

constexpr int kWatched = 1;

int OwnCards(TableHarness& table)
{
    std::istringstream in(table.Ask(kWatched, "hand"));
    std::string word;
    in >> word;
    int n = 0;
    for (std::string item; in >> item;)
        ++n;
    return n;
}

// The first hand's winner as the server's transcript says it; -1 for a
// drawn hand (and before the hand has ended).
int FirstWinner(TableHarness& table)
{
    for (const std::string& line : table.Server().Transcript()) {
        const auto at = line.find("hand 1 ends: ");
        const auto winner = line.find(", winner ");
        if (at != std::string::npos && winner != std::string::npos)
            return std::atoi(line.c_str() + winner + 9);
    }
    return -1;
}

// Waits until the place is shown (or hidden); its last reading.
TableHarness::Place WaitShown(TableHarness& table, const std::string& name, bool shown)
{
    const auto end = e2e::Clock::now() + std::chrono::milliseconds(kWaitMs);
    auto place = table.Where(kWatched, name);
    while (place.shown != shown && e2e::Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        place = table.Where(kWatched, name);
    }
    return place;
}

// How soon the automatic players go on to the next hand: once the looking-on
// program has shown the first hand's end, or while its hu display still runs.
struct Pace {
    const char* name;
    int readyMs;   // the pause before the automatic players get ready
    int turnUpMs;  // before the winner names its turned card
};

class LookerOn : public ::testing::TestWithParam<Pace> {};

TEST_P(LookerOn, SeesTheSeatedPlayersThroughTheFirstHandsEndIntoTheNextDeal)
{
    const gstest::FixedDeck& deck = gstest::kHuOnDiscardDeck;
    gameserver::ServerOptions options = TableHarness::WithDeck(deck, {0, 1, 2});
    options.game.botReadyMs = GetParam().readyMs;
    options.game.botTurnUpMs = GetParam().turnUpMs;
    TableHarness table(std::move(options));
    ASSERT_TRUE(table.Start({kWatched}, true));

    // The table as the lobby lists it: the three players by chair, then the looker-on.
    std::string players = "players";
    for (int chair = 0; chair < e2e::kSeats; ++chair)
        players += " " + std::to_string(gameserver::BotUserId(e2e::kTable, chair));
    players += " " + std::to_string(e2e::UserOf(kWatched));
    EXPECT_EQ(table.AskUntil(kWatched, "players", players), players) << table.Dump();
    EXPECT_EQ(table.Ask(kWatched, "names"), "names|机器人1|机器人2|机器人3");

    // The first hand, with its banker by name.
    std::string chat = table.AskUntil(kWatched, "chat", "【第1局】");
    EXPECT_NE(chat.find("【第1局】庄：" + gameserver::BotUserName(deck.banker)), std::string::npos) << chat;
    EXPECT_FALSE(table.Where(kWatched, "start").shown);
    const int wall = WaitShown(table, "wall", true).value;
    EXPECT_TRUE(wall > 0 && wall <= 19) << wall;
    table.Grab(kWatched, std::string(GetParam().name) + "_first_hand.png");

    // Its end, with the winner's name.
    ASSERT_TRUE(table.Server().WaitFor("table 5 hand 1 ends", kWaitMs)) << table.Dump();
    const int winner = FirstWinner(table);
    const std::string end = winner >= 0 ? "【第1局】胡：" + gameserver::BotUserName(winner) : "【第1局】荒庄。";
    chat = table.AskUntil(kWatched, "chat", end);
    EXPECT_NE(chat.find(end), std::string::npos) << chat;
    table.Grab(kWatched, std::string(GetParam().name) + "_first_hand_end.png");

    // The next hand clears the table and deals it.
    chat = table.AskUntil(kWatched, "chat", "【第2局】");
    ASSERT_NE(chat.find("【第2局】"), std::string::npos) << chat << table.Dump();
    EXPECT_FALSE(WaitShown(table, "fanxin", false).shown);
    EXPECT_FALSE(table.Where(kWatched, "settlement").shown);
    EXPECT_FALSE(table.Where(kWatched, "drawn").shown);
    EXPECT_GT(WaitShown(table, "wall", true).value, 0);
    EXPECT_GT(OwnCards(table), 0);
    EXPECT_EQ(table.Ask(kWatched, "names"), "names|机器人1|机器人2|机器人3");
    EXPECT_FALSE(table.Grab(kWatched, std::string(GetParam().name) + "_second_deal.png").isNull());
}

INSTANTIATE_TEST_SUITE_P(Paces, LookerOn,
                         ::testing::Values(Pace{"AfterTheEndWasShown", 3000, 9000}, Pace{"DuringTheHuDisplay", 300, 300}),
                         [](const ::testing::TestParamInfo<Pace>& info) { return std::string(info.param.name); });

}  // namespace
