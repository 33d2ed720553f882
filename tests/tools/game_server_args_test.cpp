// The server program's command line: every option read into the settings,
// and anything it cannot read refused with the option named.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tools/game_server/server_args.h"

namespace {

using gameserver::ParseServerArgs;
using gameserver::ServerArgs;

// Puts a program name in front of the words, as main would receive them, so a test lists only the
// options. The vector is taken by value because the insert changes it. No null pointer follows the
// last word, so the parser has to stop at the count it is given.
bool Parse(std::vector<const char*> words, ServerArgs* args, std::string* error)
{
    words.insert(words.begin(), "game_server");
    return ParseServerArgs(static_cast<int>(words.size()), words.data(), args, error);
}

TEST(GameServerArgs, EveryOptionReachesTheSettings)
{
    ServerArgs args;
    std::string error;
    // The repeated --bots must add to the list, not replace it: "1:1,2" gives chairs 1 and 2 of
    // table 1, then "3:0" gives chair 0 of table 3. The ready time of 0 checks that zero is
    // accepted as a value.
    ASSERT_TRUE(Parse({"--port", "4321", "--version", "2.7", "--deck", "/tmp/hu.ini", "--bots", "1:1,2", "--bots",
                       "3:0", "--bot-move-ms", "50", "--bot-ready-ms", "0"},
                      &args, &error))
        << error;
    EXPECT_EQ(args.port, 4321);
    EXPECT_EQ(args.options.versionMajor, 2);
    EXPECT_EQ(args.options.versionMinor, 7);
    EXPECT_EQ(args.options.game.deckFile, "/tmp/hu.ini");
    // Fatal on a mismatch, because the loop below indexes three entries and a shorter list would
    // be read past its end.
    ASSERT_EQ(args.options.game.bots.size(), 3u);
    const int expected[3][2] = {{1, 1}, {1, 2}, {3, 0}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(args.options.game.bots[i].tableNo, expected[i][0]);
        EXPECT_EQ(args.options.game.bots[i].chair, expected[i][1]);
    }
    EXPECT_EQ(args.options.game.botMoveMs, 50);
    EXPECT_EQ(args.options.game.botReadyMs, 0);
    EXPECT_FALSE(args.help);
}

TEST(GameServerArgs, WithoutOptionsTheDefaultsStand)
{
    ServerArgs args;
    std::string error;
    ASSERT_TRUE(Parse({}, &args, &error));
    // Compared with a freshly built settings object, so a changed default does not need a second
    // edit here.
    const gameserver::ServerOptions defaults;
    EXPECT_EQ(args.port, 0);
    EXPECT_EQ(args.options.versionMajor, defaults.versionMajor);
    EXPECT_TRUE(args.options.game.deckFile.empty());
    EXPECT_TRUE(args.options.game.bots.empty());
    EXPECT_EQ(args.options.game.botMoveMs, defaults.game.botMoveMs);
}

// The rules take a bare file name for one in the system's settings folder,
// so the deck a shell names is the one in its working folder.
TEST(GameServerArgs, ARelativeDeckPathIsTakenFromTheWorkingFolder)
{
    ServerArgs args;
    std::string error;
    ASSERT_TRUE(Parse({"--deck", "deck.ini"}, &args, &error));
    EXPECT_EQ(args.options.game.deckFile, (std::filesystem::current_path() / "deck.ini").string());
}

TEST(GameServerArgs, HelpIsAskedFor)
{
    for (const char* word : {"--help", "-h"}) {
        // Fresh settings for each spelling, so the flag set by --help cannot make -h pass.
        ServerArgs args;
        std::string error;
        ASSERT_TRUE(Parse({word}, &args, &error));
        EXPECT_TRUE(args.help) << word;
    }
}

struct BadLine {
    const char* what;
    std::vector<const char*> words;
    const char* named;  // what the error must name
};

// Each row holds a single fault. Several sit right at a limit: 65536 is one past the highest port,
// and chair 3 is one past the last of chairs 0 to 2.
const BadLine kBadLines[] = {
    {"an unknown option", {"--seats", "3"}, "--seats"},
    {"a word that is no option", {"4321"}, "4321"},
    {"an option without its value", {"--port"}, "--port"},
    {"a port that is not a number", {"--port", "http"}, "--port"},
    {"a port past the last", {"--port", "65536"}, "--port"},
    {"a negative port", {"--port", "-1"}, "--port"},
    {"a port with more after it", {"--port", "80x"}, "--port"},
    {"a version without its minor", {"--version", "3"}, "--version"},
    {"a version with more after it", {"--version", "3.0.1"}, "--version"},
    {"bots without a table", {"--bots", "1,2"}, "--bots"},
    {"bots without chairs", {"--bots", "1:"}, "--bots"},
    {"bots on a chair past the table's", {"--bots", "1:1,3"}, "--bots"},
    {"bots on a chair that is not a number", {"--bots", "1:1,x"}, "--bots"},
    {"bots ending in a comma", {"--bots", "1:1,"}, "--bots"},
    {"bots on a negative table", {"--bots", "-1:0"}, "--bots"},
    {"an empty deck path", {"--deck", ""}, "--deck"},
    {"a negative move time", {"--bot-move-ms", "-5"}, "--bot-move-ms"},
    {"a ready time past an int", {"--bot-ready-ms", "99999999999"}, "--bot-ready-ms"},
};

TEST(GameServerArgs, WhatCannotBeReadIsRefusedWithTheOptionNamed)
{
    for (const BadLine& line : kBadLines) {
        ServerArgs args;
        std::string error;
        // Not fatal, so one accepted line does not hide the rows after it.
        EXPECT_FALSE(Parse(line.words, &args, &error)) << line.what;
        // Looks only for the option or stray word inside the error, which leaves the rest of the
        // wording free to change.
        EXPECT_NE(error.find(line.named), std::string::npos) << line.what << ": " << error;
    }
}

// A refused --bots seats nobody, not the chairs read before the fault.
TEST(GameServerArgs, ARefusedBotsListSeatsNobody)
{
    ServerArgs args;
    std::string error;
    // Chairs 0 and 1 are valid and only 9 fails, so a parser that stored seats as it read them
    // would leave two behind.
    EXPECT_FALSE(Parse({"--bots", "1:0,1,9"}, &args, &error));
    EXPECT_TRUE(args.options.game.bots.empty());
}

}  // namespace
