// Three of the game's programs, each started by its own stand-in lobby in a
// folder of its own, at one table of the stand-in game server: they enter
// and show the table, close through their windows, and one whose
// connection the server cuts tells its player so and leaves. Read from
// the programs through their test control and from the peers' transcripts.
#include <gtest/gtest.h>

#include "tests/e2e/table_harness.h"

namespace {

using e2e::Count;
using e2e::kWaitMs;
using e2e::TableHarness;

const std::vector<int> kAllChairs{0, 1, 2};

class TableEntry : public ::testing::Test {
protected:
    TableHarness table;
};

TEST_F(TableEntry, EveryProgramWelcomesItsPlayerAndShowsThePlayersInChairOrder)
{
    ASSERT_TRUE(table.Start(kAllChairs));
    for (int chair : kAllChairs) {
        SCOPED_TRACE("chair " + std::to_string(chair));
        // The lobby notes its send once the send returned, which may be after
        // the program has already gone on: wait for the line, then count it.
        EXPECT_TRUE(table.LobbyOf(chair).WaitFor("sent kind 1 ", kWaitMs)) << table.Dump();
        EXPECT_EQ(Count(table.LobbyOf(chair).Transcript(), "sent kind 1 "), 1);
        EXPECT_EQ(table.AskUntil(chair, "players", "players 1001 1002 1003"), "players 1001 1002 1003")
            << table.Dump();
        // The welcome line with the lobby's area, then where the player sits.
        const std::string chat = table.AskUntil(chair, "chat", "您的位置");
        EXPECT_NE(chat.find("欢迎来到华东区"), std::string::npos) << chat;
        EXPECT_NE(chat.find("您的位置：新手房 第6桌"), std::string::npos) << chat;
    }
    const QImage window = table.Grab(1, "entered.png");
    EXPECT_FALSE(window.isNull());
}

TEST_F(TableEntry, AProgramClosedByItsPlayerAsksTheServerLeavesAndTellsItsLobby)
{
    ASSERT_TRUE(table.Start(kAllChairs));
    for (int chair : kAllChairs)
        ASSERT_EQ(table.AskUntil(chair, "players", "players 1001 1002 1003"), "players 1001 1002 1003");
    EXPECT_EQ(table.Ask(0, "close"), "ok");
    EXPECT_EQ(table.LobbyOf(0).WaitForClient(kWaitMs), 0) << table.Dump();
    const auto lobby = table.LobbyOf(0).Transcript();
    EXPECT_EQ(Count(lobby, "leave kind"), 1) << table.Dump();
    EXPECT_EQ(Count(lobby, "leave kind 2 "), 1);
    EXPECT_EQ(Count(lobby, "user 1001 table 5 chair 0 looker 0 lost 0 game 77"), 1);
    // First the question whether a hand runs, then the leave itself.
    const auto server = table.Server().Transcript();
    const auto asked = std::find_if(server.begin(), server.end(),
                                    [](const std::string& l) { return l.find("request 201130") != std::string::npos; });
    const auto left = std::find_if(asked, server.end(),
                                   [](const std::string& l) { return l.find("request 201120") != std::string::npos; });
    EXPECT_NE(asked, server.end()) << table.Dump();
    EXPECT_NE(left, server.end()) << table.Dump();
    // The others see the player go.
    for (int chair : {1, 2})
        EXPECT_EQ(table.AskUntil(chair, "players", "1001", false), "players 1002 1003") << table.Dump();
}

// Between hands the lost connection is no lost hand: the leave is kind 2.
TEST_F(TableEntry, AProgramWhoseConnectionIsCutBetweenHandsSaysSoAndLeavesThroughItsLobby)
{
    ASSERT_TRUE(table.Start(kAllChairs));
    for (int chair : kAllChairs)
        ASSERT_EQ(table.AskUntil(chair, "players", "players 1001 1002 1003"), "players 1001 1002 1003");
    table.Server().DropUser(e2e::UserOf(1));
    EXPECT_EQ(table.LobbyOf(1).WaitForClient(kWaitMs), 0) << table.Dump();
    // The player agreed to the notice, which closed the program.
    std::ifstream boxes(table.At(1).folder + "/test_boxes.txt");
    const std::string shown((std::istreambuf_iterator<char>(boxes)), std::istreambuf_iterator<char>());
    EXPECT_NE(shown.find("与服务器连接断开。"), std::string::npos) << shown;
    const auto lobby = table.LobbyOf(1).Transcript();
    EXPECT_EQ(Count(lobby, "leave kind"), 1) << table.Dump();
    EXPECT_EQ(Count(lobby, "leave kind 2 "), 1) << table.Dump();
    EXPECT_EQ(Count(lobby, "user 1002 table 5 chair 1 looker 0 lost 0 game 77"), 1);
    for (int chair : {0, 2})
        EXPECT_EQ(table.AskUntil(chair, "players", "1002", false), "players 1001 1003") << table.Dump();
}

}  // namespace
