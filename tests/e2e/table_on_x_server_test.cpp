// The game's program once more under a real X server (Xvfb, Qt's xcb
// platform) instead of the offscreen platform: started by the stand-in
// lobby beside two automatic players, its window stands on the X server and
// shows the table and the welcome; its picture goes under the test's folder.
#include <gtest/gtest.h>

#include "tests/e2e/table_harness.h"
#include "tests/e2e/xvfb_server.h"

namespace {

TEST(TableOnXServer, TheProgramShowsItsTableInAWindowOfTheXServer)
{
    e2e::XvfbServer x(e2e::kWaitMs);
    ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
    // For the programs the lobby starts; this one stays offscreen.
    ::setenv("DISPLAY", x.Display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The X platform's plugins keep blocks of their own (the bus library,
    // modules unloaded at exit): the programs' leak check is the offscreen
    // tests' here, not this one's.
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    e2e::TableHarness table(e2e::TableHarness::WithDeck(gstest::kDrawnDeck, {0, 2}));
    ASSERT_TRUE(table.Start({1}));
    EXPECT_NE(table.AskUntil(1, "chat", "您的位置").find("欢迎来到华东区"), std::string::npos) << table.Dump();
    EXPECT_EQ(table.Ask(1, "platform"), "platform xcb");
    const QImage window = table.Grab(1, "x_server_table.png");
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(table.Ask(1, "close"), "ok");
    EXPECT_EQ(table.LobbyOf(1).WaitForClient(e2e::kWaitMs), 0) << table.Dump();
}

}  // namespace
