// A hand end to end: the game's program on chair 1, started by the stand-in
// lobby, at a table with the stand-in game server's automatic players on
// chairs 0 and 2 and a fixed deck, driven through its test control as a
// player would drive it.
#include <gtest/gtest.h>

#include "tests/e2e/table_harness.h"

namespace {

using e2e::kWaitMs;
using e2e::TableHarness;

constexpr int kOwn = 1;

struct HandCard {
    int id, x, y;
};

std::vector<HandCard> OwnHand(TableHarness& table)
{
    std::istringstream in(table.Ask(kOwn, "hand"));
    std::string word;
    in >> word;
    std::vector<HandCard> cards;
    for (std::string item; in >> item;) {
        HandCard c{};
        if (std::sscanf(item.c_str(), "%d,%d,%d", &c.id, &c.x, &c.y) == 3)
            cards.push_back(c);
    }
    return cards;
}

std::string Click(TableHarness& table, int x, int y)
{
    return table.Ask(kOwn, "click " + std::to_string(x) + " " + std::to_string(y));
}

// The start button, the ready seats, the deal: the program shows what the
// server dealt it and what is left in the wall.
TEST(WholeHand, TheStartButtonReadiesTheSeatAndTheDealShowsTheOwnCards)
{
    const gstest::FixedDeck& deck = gstest::kDrawnDeck;
    TableHarness table(TableHarness::WithDeck(deck, {0, 2}));
    ASSERT_TRUE(table.Start({kOwn}));
    const auto start = table.Where(kOwn, "start");
    ASSERT_TRUE(start.shown);
    EXPECT_EQ(Click(table, start.x, start.y), "ok");
    EXPECT_TRUE(table.Server().WaitFor("table 5 chair 1 ready", kWaitMs)) << table.Dump();
    EXPECT_FALSE(table.Where(kOwn, "start").shown);
    // Each seat's ready line, then the hand's banner with the banker.
    const std::string chat = table.AskUntil(kOwn, "chat", "舵：");
    for (const char* line : {"南家 已经开始", "机器人1 已经开始", "机器人3 已经开始", "【第1局】庄：机器人1"})
        EXPECT_NE(chat.find(line), std::string::npos) << line << " in " << chat;
    // The own twenty cards as dealt, once they have flown in.
    std::vector<int> dealt;
    for (int position : gstest::DealtPositions(deck.banker, kOwn))
        dealt.push_back(deck.ids[static_cast<std::size_t>(position)]);
    std::sort(dealt.begin(), dealt.end());
    std::vector<int> shown;
    const auto end = e2e::Clock::now() + std::chrono::milliseconds(kWaitMs);
    do {
        shown.clear();
        for (const HandCard& card : OwnHand(table))
            shown.push_back(card.id);
        std::sort(shown.begin(), shown.end());
    } while (shown != dealt && e2e::Clock::now() < end &&
             (std::this_thread::sleep_for(std::chrono::milliseconds(50)), true));
    EXPECT_EQ(shown, dealt);
    // The wall after the deal and the banker's 21st card.
    const auto wallEnd = e2e::Clock::now() + std::chrono::milliseconds(kWaitMs);
    auto wall = table.Where(kOwn, "wall");
    while (!wall.shown && e2e::Clock::now() < wallEnd) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        wall = table.Where(kOwn, "wall");
    }
    EXPECT_TRUE(wall.shown);
    EXPECT_EQ(wall.value, 19);
    const QImage window = table.Grab(kOwn, "hand_started.png");
    EXPECT_FALSE(window.isNull());
}

}  // namespace
