// Hands end to end: the game's program, started by the stand-in lobby, at a
// table with the stand-in game server's automatic players and a fixed deck,
// driven through its test control as a player would drive it: the hand's
// start, and whole hands to their end and the program's close.
#include <gtest/gtest.h>

#include <QColor>

#include "tests/e2e/hand_driver.h"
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

// Whole hands of the program on chair 0, the banker, beside the automatic
// players on chairs 1 and 2. The driver makes the server tests' scripted
// player's discards and passes; the program itself makes a four it is
// offered without a hu (it shows no pass for one), which the scripted player
// passes: on the deck that the server tests play to a drawn hand, the four
// on the program's peng lets chair 1 win on a discard of chair 2.
struct HandCase {
    const char* name;
    const gstest::FixedDeck* deck;
    const char* endLine;   // the chat's line at the end
    const char* serverEnd; // the server's line of the end
    int winner;            // -1 for a drawn hand
};

const HandCase kOneProgramHands[] = {
    {"HuOnADiscard", &gstest::kHuOnDiscardDeck, "【第1局】胡：东家", "table 5 hand 1 ends: outcome 0x100000, winner 0",
     0},
    {"HuOfAnotherSeat", &gstest::kDrawnDeck, "【第1局】胡：机器人2", "table 5 hand 1 ends: outcome 0x100000, winner 1",
     1},
};

// The halo's glow in a picture: just outside the open card's long side (a
// card is 32 pixels wide) it is much brighter than the felt further out.
// The halo lies across the card on the own side: either axis may be the
// card's short one.
bool HaloGlows(const QImage& picture, const TableHarness::Place& halo)
{
    const auto brightness = [&](int x, int y) {
        const QColor c = picture.pixelColor(x, y);
        return c.red() + c.green() + c.blue();
    };
    for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}})
        if (brightness(halo.x + 18 * dx, halo.y + 18 * dy) > brightness(halo.x + 44 * dx, halo.y + 44 * dy) + 60)
            return true;
    return false;
}

class WholeHandOfOneProgram : public ::testing::TestWithParam<HandCase> {};

TEST_P(WholeHandOfOneProgram, PlaysToItsEndShowsTheResultAndLeavesOnClose)
{
    const HandCase& c = GetParam();
    constexpr int kChair = 0;
    TableHarness table(TableHarness::WithDeck(*c.deck, {1, 2}));
    ASSERT_TRUE(table.Start({kChair}));
    e2e::HandDriver driver(table, {kChair});
    bool glowSeen = false;
    driver.AtMidHand(
        [&](int chair) {
            const std::string before = table.Ask(chair, "where halo") + table.Ask(chair, "cards 5");
            const QImage picture = table.Grab(chair, std::string(c.name) + "_mid_hand.png");
            const TableHarness::Place halo = table.Where(chair, "halo");
            if (picture.isNull() || before != table.Ask(chair, "where halo") + table.Ask(chair, "cards 5"))
                return false;  // the table moved on meanwhile: the next open card
            // A meld's stamp may lie over the seat's open card: the next one.
            glowSeen = HaloGlows(picture, halo);
            return glowSeen;
        },
        10);
    const auto started = e2e::Clock::now();
    ASSERT_TRUE(driver.PressStart());
    ASSERT_TRUE(driver.PlayHand([&](int chair) {
        const std::string chat = table.Ask(chair, "chat");
        EXPECT_NE(chat.find(c.endLine), std::string::npos) << chat;
        if (c.winner >= 0) {
            EXPECT_TRUE(table.Where(chair, "settlement").shown);
            const QImage picture = table.Grab(chair, std::string(c.name) + "_settlement.png");
            EXPECT_FALSE(picture.isNull());
        } else {
            EXPECT_TRUE(table.Where(chair, "drawn").shown);
        }
    }));
    const auto handMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(e2e::Clock::now() - started).count();
    ::testing::Test::RecordProperty("hand_ms", std::to_string(handMs));
    EXPECT_TRUE(table.Server().WaitFor(c.serverEnd, 0)) << table.Dump();

    const e2e::HandLog& log = driver.Log(kChair);
    EXPECT_GT(log.discards, 0);
    EXPECT_EQ(log.hus, c.winner == kChair ? 1 : 0);
    // The wall counter went down card by card from the nineteen after the deal.
    ASSERT_FALSE(log.wallCounts.empty());
    EXPECT_EQ(log.wallCounts.front(), 19);
    EXPECT_TRUE(std::is_sorted(log.wallCounts.rbegin(), log.wallCounts.rend())) << ::testing::PrintToString(log.wallCounts);
    EXPECT_GT(log.wallCounts.size(), 5u) << ::testing::PrintToString(log.wallCounts);
    EXPECT_GE(log.openCardsAtRest, 3);  // fewer lie still long enough on a loaded machine
    EXPECT_TRUE(log.haloMissing.empty()) << ::testing::PrintToString(log.haloMissing);
    EXPECT_TRUE(glowSeen) << "no glow around the open card in " << c.name << "_mid_hand.png";
    // Only the winner's program turns up the wall card and tells the others;
    // the others' clocks turn it when no word comes.
    const bool turnedUp = table.Server().WaitFor("table 5 chair 0 game message 19840327 length 4", 0);
    EXPECT_EQ(turnedUp, c.winner == kChair) << table.Dump();
    if (c.winner == kChair) {
        EXPECT_GT(log.fanXinClicks, 0);
    }

    // Closed between hands: the question whether a hand runs, the leave,
    // and the lobby's record of a leave between hands.
    EXPECT_EQ(table.Ask(kChair, "close"), "ok");
    EXPECT_EQ(table.LobbyOf(kChair).WaitForClient(kWaitMs), 0) << table.Dump();
    const auto server = table.Server().Transcript();
    const auto asked = std::find_if(server.begin(), server.end(), [](const std::string& l) {
        return l.find("request 201130") != std::string::npos;
    });
    const auto left = std::find_if(asked, server.end(), [](const std::string& l) {
        return l.find("request 201120") != std::string::npos;
    });
    EXPECT_NE(asked, server.end()) << table.Dump();
    EXPECT_NE(left, server.end()) << table.Dump();
    const auto lobby = table.LobbyOf(kChair).Transcript();
    EXPECT_EQ(e2e::Count(lobby, "leave kind"), 1) << table.Dump();
    EXPECT_EQ(e2e::Count(lobby, "leave kind 2 "), 1) << table.Dump();
}

INSTANTIATE_TEST_SUITE_P(Decks, WholeHandOfOneProgram, ::testing::ValuesIn(kOneProgramHands),
                         [](const ::testing::TestParamInfo<HandCase>& info) { return info.param.name; });

}  // namespace

namespace {

// Three programs at one table, each driven as its player would drive it;
// the server tests' three scripted players end these decks the same way.
struct TableCase {
    const char* name;
    const gstest::FixedDeck* deck;
    const char* endLine;  // the chat's line at the end, on every program
    const char* serverEnd;
    int winner;  // -1 for a drawn hand
};

const TableCase kThreeProgramHands[] = {
    {"HuOnADiscard", &gstest::kThreeSeatsHuDeck, "【第1局】胡：南家",
     "table 5 hand 1 ends: outcome 0x100000, winner 1", 1},
    {"DrawnHand", &gstest::kThreeSeatsDrawnDeck, "【第1局】荒庄。",
     "table 5 hand 1 ends: outcome 0x2, winner -1", -1},
};

class WholeHandOfThreePrograms : public ::testing::TestWithParam<TableCase> {};

TEST_P(WholeHandOfThreePrograms, PlayToItsEndShowTheResultAndLeaveOnClose)
{
    const TableCase& c = GetParam();
    const std::vector<int> chairs{0, 1, 2};
    TableHarness table(TableHarness::WithDeck(*c.deck, {}));
    ASSERT_TRUE(table.Start(chairs));
    e2e::HandDriver driver(table, chairs);
    const auto started = e2e::Clock::now();
    // The first seat ready: every program shows its mark and its line.
    const TableHarness::Place start = table.Where(0, "start");
    ASSERT_TRUE(start.shown && start.clickable);
    table.Ask(0, "click " + std::to_string(start.x) + " " + std::to_string(start.y));
    ASSERT_TRUE(table.Server().WaitFor("table 5 chair 0 ready", kWaitMs)) << table.Dump();
    for (int chair : chairs) {
        const std::string chat = table.AskUntil(chair, "chat", "东家 已经开始");
        EXPECT_NE(chat.find("东家 已经开始"), std::string::npos) << "chair " << chair << ": " << chat;
        EXPECT_TRUE(table.Where(chair, "ready0").shown) << "chair " << chair;
    }
    ASSERT_TRUE(driver.PressStart());
    ASSERT_TRUE(driver.PlayHand([&](int chair) {
        const std::string chat = table.Ask(chair, "chat");
        EXPECT_NE(chat.find(c.endLine), std::string::npos)
            << "chair " << chair << ": " << chat;
        EXPECT_TRUE(table.Where(chair, c.winner >= 0 ? "settlement" : "drawn").shown) << chair;
        if (chair == 0) {
            EXPECT_FALSE(table.Grab(chair, std::string("three_") + c.name + "_end.png").isNull());
        }
    }));
    const auto handMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(e2e::Clock::now() - started).count();
    ::testing::Test::RecordProperty("hand_ms", std::to_string(handMs));
    EXPECT_TRUE(table.Server().WaitFor(c.serverEnd, 0)) << table.Dump();
    for (int chair : chairs) {
        SCOPED_TRACE("chair " + std::to_string(chair));
        const e2e::HandLog& log = driver.Log(chair);
        EXPECT_EQ(log.hus, chair == c.winner ? 1 : 0);
        ASSERT_FALSE(log.wallCounts.empty());
        EXPECT_TRUE(std::is_sorted(log.wallCounts.rbegin(), log.wallCounts.rend()))
            << ::testing::PrintToString(log.wallCounts);
        EXPECT_TRUE(log.haloMissing.empty()) << ::testing::PrintToString(log.haloMissing);
        const bool turnedUp =
            table.Server().WaitFor("table 5 chair " + std::to_string(chair) + " game message 19840327 length 4", 0);
        EXPECT_EQ(turnedUp, chair == c.winner);
    }
    for (int chair : chairs) {
        EXPECT_EQ(table.Ask(chair, "close"), "ok");
        EXPECT_EQ(table.LobbyOf(chair).WaitForClient(kWaitMs), 0) << table.Dump();
        EXPECT_EQ(e2e::Count(table.LobbyOf(chair).Transcript(), "leave kind 2 "), 1) << table.Dump();
    }
}

INSTANTIATE_TEST_SUITE_P(Decks, WholeHandOfThreePrograms, ::testing::ValuesIn(kThreeProgramHands),
                         [](const ::testing::TestParamInfo<TableCase>& info) { return info.param.name; });

}  // namespace
