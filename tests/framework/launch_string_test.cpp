// The launch string the lobby starts the client with: every field, cut host
// and name, bad chair and flag, missing and surplus fields, and what the
// application does with the outcome.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "framework/launch_string.h"
#include "tests/framework/framework_fixture.h"

namespace {

// The check is null for lines that must be refused, since the fields mean nothing then.
struct LaunchCase {
    const char* name;
    std::string line;
    LaunchResult result;
    std::function<void(const LaunchFields&)> check;
};

// Gives an empty string for a count of zero or less.
std::string Repeat(const std::string& piece, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += piece;
    return s;
}

// All 15 fields, with values that differ where it matters, so that two swapped fields are noticed.
// It is also in the very form that FormatLaunchString writes, which the round trip below compares
// letter by letter.
const std::string kFull = "77|game.example|300|4660|9|1001|5|2|0|0|大字牌|21400|4|64|12";

class LaunchTable : public testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchTable, Parses)
{
    const LaunchCase& c = GetParam();
    LaunchFields fields;
    // The parser writes just the fields it finds. The 99 shows that an absent field is left alone,
    // and the port set to 0 stands for no port given.
    fields.field9 = 99;  // absent fields keep what was there
    fields.serverPort = 0;
    const LaunchResult result = ParseLaunchFields(c.line, &fields);
    // Compared as numbers, so that a failure prints something readable. A wrong result ends the
    // test here, before the check looks at fields that may not have been filled.
    ASSERT_EQ(static_cast<int>(result), static_cast<int>(c.result));
    if (c.check)
        c.check(fields);
}

// A port that is 0 or no number is accepted and read as 0, while 70000 doesn't fit a port and
// makes the string malformed. So do chairs -1 and 8, a negative table and a looker flag of 2. For
// the limit on fields, the 15 of the full string plus 15 more make 30, and the x and y after them
// must do no harm.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchTable,
    testing::Values(
        LaunchCase{"EveryField", kFull, LaunchResult::Ok,
                   [](const LaunchFields& f) {
                       EXPECT_EQ(f.gameId, 77);
                       EXPECT_STREQ(f.serverHost, "game.example");
                       EXPECT_EQ(f.roomId, 300);
                       EXPECT_EQ(f.lobbyWnd, 4660u);
                       EXPECT_EQ(f.field4, 9);
                       EXPECT_EQ(f.userId, 1001);
                       EXPECT_EQ(f.tableNo, 5);
                       EXPECT_EQ(f.chair, 2);
                       EXPECT_EQ(f.lookerOn, 0);
                       EXPECT_EQ(f.field9, 0);
                       EXPECT_STREQ(f.gameName, "大字牌");
                       EXPECT_EQ(f.serverPort, 21400);
                       // The optional fields at the end each have a flag of their own, so that a
                       // value of 0 can be told from a field that was not sent.
                       EXPECT_TRUE(f.hasRoomOptions && f.hasClientOptions && f.hasField14);
                       EXPECT_EQ(f.roomOptions, 4);
                       EXPECT_EQ(f.clientOptions, 64);
                       EXPECT_EQ(f.field14, 12);
                   }},
        LaunchCase{"NineFieldsInQuotes", "\"77|h|300|1|0|1001|5|2|1\"", LaunchResult::Ok,
                   [](const LaunchFields& f) {
                       // Nine fields are the fewest accepted, and one less gives TooFewFields. The
                       // quotes round the whole string are dropped; if the last one stayed it
                       // would end up in the looker flag's field.
                       EXPECT_STREQ(f.serverHost, "h");
                       EXPECT_EQ(f.lookerOn, 1);
                       EXPECT_EQ(f.serverPort, 0);  // the default port
                       EXPECT_STREQ(f.gameName, "");
                       EXPECT_EQ(f.field9, 99);
                       EXPECT_FALSE(f.hasRoomOptions || f.hasClientOptions || f.hasField14);
                   }},
        LaunchCase{"EightFields", "77|h|300|1|0|1001|5|2", LaunchResult::TooFewFields, nullptr},
        LaunchCase{"Empty", "", LaunchResult::TooFewFields, nullptr},
        LaunchCase{"PortZero", "77|h|300|1|0|1001|5|2|0|0|n|0", LaunchResult::Ok,
                   [](const LaunchFields& f) { EXPECT_EQ(f.serverPort, 0); }},
        LaunchCase{"PortNotNumeric", "77|h|300|1|0|1001|5|2|0|0|n|abc", LaunchResult::Ok,
                   [](const LaunchFields& f) { EXPECT_EQ(f.serverPort, 0); }},
        LaunchCase{"NumbersWithBlanksSignsAndTails", "  +77x|h| -3|1|0|1001z|5|2|0", LaunchResult::Ok,
                   [](const LaunchFields& f) {
                       // Numbers are read leniently: leading blanks and a sign are taken, and
                       // reading stops at the first character that is no digit. So "  +77x" gives
                       // 77 and "1001z" gives 1001. A negative room is let through, unlike a
                       // negative table or chair.
                       EXPECT_EQ(f.gameId, 77);
                       EXPECT_EQ(f.roomId, -3);
                       EXPECT_EQ(f.userId, 1001);
                   }},
        LaunchCase{"LobbyHandleAboveTwoToThe31", "77|h|300|4000000000|0|1001|5|2|0", LaunchResult::Ok,
                   [](const LaunchFields& f) { EXPECT_EQ(f.lobbyWnd, 4000000000u); }},
        LaunchCase{"FieldsAfterTheThirtiethIgnored", kFull + Repeat("|9", 15) + "|x|y", LaunchResult::Ok,
                   [](const LaunchFields& f) { EXPECT_EQ(f.field14, 12); }},
        LaunchCase{"LongHostCutTo31", "77|" + Repeat("h", 40) + "|300|1|0|1001|5|2|0", LaunchResult::Ok,
                   [](const LaunchFields& f) { EXPECT_EQ(std::string(f.serverHost), Repeat("h", 31)); }},
        // 15 two-byte characters and one more: 31 bytes would split the 16th.
        LaunchCase{"HostCutOnACharacterBoundary", "77|a" + Repeat("中", 16) + "|300|1|0|1001|5|2|0", LaunchResult::Ok,
                   [](const LaunchFields& f) { EXPECT_EQ(std::string(f.serverHost), "a" + Repeat("中", 15)); }},
        LaunchCase{"LongNameCutTo127OnABoundary", "77|h|300|1|0|1001|5|2|0|0|x" + Repeat("牌", 80) + "|1",
                   LaunchResult::Ok,
                   [](const LaunchFields& f) {
                       // The name sent is 1 + 80 * 2 = 161 bytes long. What stays is 1 + 63 * 2 =
                       // 127 bytes, which leaves no half character at the end. The port after it
                       // is still read properly, so cutting a field doesn't shift the ones that
                       // follow.
                       EXPECT_EQ(std::string(f.gameName), "x" + Repeat("牌", 63));
                       EXPECT_EQ(f.serverPort, 1);
                   }},
        LaunchCase{"ChairPastTheSeats", "77|h|300|1|0|1001|5|8|0", LaunchResult::Malformed, nullptr},
        LaunchCase{"ChairNegative", "77|h|300|1|0|1001|5|-1|0", LaunchResult::Malformed, nullptr},
        LaunchCase{"LookerFlagNotZeroOrOne", "77|h|300|1|0|1001|5|2|2", LaunchResult::Malformed, nullptr},
        LaunchCase{"TableNegative", "77|h|300|1|0|1001|-5|2|0", LaunchResult::Malformed, nullptr},
        LaunchCase{"PortOutOfRange", "77|h|300|1|0|1001|5|2|0|0|n|70000", LaunchResult::Malformed, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LaunchString, FormatsWhatItParses)
{
    LaunchFields in;
    ASSERT_EQ(ParseLaunchFields(kFull, &in), LaunchResult::Ok);
    EXPECT_EQ(FormatLaunchString(in), kFull);
    LaunchFields out;
    // The handle lies above 2147483647, so it has to be written and read as unsigned. Written as a
    // signed 32-bit number it would turn into -294967296.
    in.lobbyWnd = 4000000000u;
    ASSERT_EQ(ParseLaunchFields(FormatLaunchString(in), &out), LaunchResult::Ok);
    EXPECT_EQ(out.lobbyWnd, 4000000000u);
}

// The base fixture catches message boxes: their texts gather in boxes, and boxAnswer is the button
// pressed on them.
class LaunchApp : public fwtest::FrameworkTest {};

TEST_F(LaunchApp, FieldsReachTheGettersAndTheRoomBlock)
{
    fwtest::TestApp app;
    EXPECT_EQ(app.GetTableNo(), -1);  // until the launch string or a seat notification
    EXPECT_EQ(app.GetChairNo(), -1);
    app.SetCommandLine(kFull);
    ASSERT_EQ(app.ParseLaunchString(), 1);
    EXPECT_EQ(app.GetGameId(), 77);
    EXPECT_EQ(app.GetServerHost(), "game.example");
    EXPECT_EQ(app.GetServerPort(), 21400);
    EXPECT_EQ(app.GetRoomOptions(), 4);
    // Room options of 4 have the silver bit set, the same bit the player list looks at for the
    // order of its columns.
    EXPECT_TRUE(app.IsSilverRoom());
    EXPECT_EQ(app.GetClientOptions(), 64);
    EXPECT_TRUE(app.IsEnterExtended());
    // The last field has no getter used here, so it is read straight from its place in the room
    // block.
    EXPECT_EQ(app.RoomWord(308), 12);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(app.GetLobbyWnd()), 4660u);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LaunchApp, WithoutAPortTheDefaultPortIsUsed)
{
    fwtest::TestApp app;
    app.SetCommandLine("\"77|h|300|1|0|1001|5|2|0\"");
    ASSERT_EQ(app.ParseLaunchString(), 1);
    // The parser leaves the port at 0 when the string has none, and it is the application that
    // puts 21300 in its place.
    EXPECT_EQ(app.GetServerPort(), 21300);
    EXPECT_EQ(app.GetRoomOptions(), 0);
}

// Chair 9 is out of range, but the user id 1001 ahead of it is fine. The id still reads 0
// afterwards, so the application takes over nothing until the whole string has been accepted.
TEST_F(LaunchApp, AMalformedStringEndsStartUpWithAMessageAndChangesNothing)
{
    fwtest::TestApp app;
    app.SetCommandLine("77|h|300|1|0|1001|5|9|0");
    EXPECT_EQ(app.ParseLaunchString(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("参数"), std::string::npos);
    EXPECT_EQ(app.GetChairNo(), -1);
    EXPECT_EQ(app.GetUserId(), 0);
}

TEST_F(LaunchApp, TooFewFieldsAskToStartTheLobby)
{
    // The platform's lobby is a script here that leaves a mark when it runs.
    const std::string mark = lobbyDir + "started";
    // A shell script under the name of an executable: running it creates the mark file, which can
    // be seen from this process.
    fwtest::WriteFile(lobbyDir + "lobby.exe", "#!/bin/sh\ntouch '" + mark + "'\n");
    // The file has to be executable, or it could not be started as a program.
    std::filesystem::permissions(lobbyDir + "lobby.exe", std::filesystem::perms::owner_all);
    // The platform's ini names the file as Windows would, in any case of letters.
    for (const char* named : {"lobby.exe", "LOBBY.exe"}) {
        SCOPED_TRACE(named);
        // The mark of the first spelling must be gone, or the second would pass without starting
        // anything.
        std::filesystem::remove(mark);
        WritePrivateProfileString("SYSTEM", "ExePath", (lobbyDir + named).c_str(), (root + "system/mrgk.ini").c_str());
        // Both answers end start-up with 0, because even after a Yes it is the lobby that has to
        // start the client again with a full string. A new application is made for each answer, so
        // nothing carries over.
        for (int answer : {IDNO, IDYES}) {
            boxes.clear();
            boxAnswer = answer;
            fwtest::TestApp app;
            app.SetCommandLine("77|h|300|1|0|1001|5|2");
            EXPECT_EQ(app.ParseLaunchString(), 0);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], "该程序必须从游戏大厅中启动,是否启动游戏大厅？");
        }
        // Only the Yes started it; the mark comes from another process.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The script runs in a process of its own, so this wait uses real time and not the manual
        // clock. It gives up after ten seconds, and the check below then fails.
        while (!std::filesystem::exists(mark) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(std::filesystem::exists(mark));
    }
}

}  // namespace
