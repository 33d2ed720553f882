// A running hand broken off or paused by what happens around it: the server
// cuts a program's connection, the player saves a screenshot, the player
// closes the window. The game's programs sit on some chairs, the stand-in
// server's automatic players on the others, with a fixed deck; each program
// is read and driven through its test control as a player would drive it.
#include <gtest/gtest.h>

#include <QImageReader>
#include <regex>

#include "tests/e2e/hand_driver.h"

namespace {

using e2e::Count;
using e2e::kWaitMs;
using e2e::TableHarness;

// Every program of chairs presses its start button, and the hand runs on
// each of them: the deal is shown and the wall counted.
::testing::AssertionResult StartHand(TableHarness& table, const std::vector<int>& chairs)
{
    if (auto started = table.Start(chairs); !started)
        return started;
    if (auto pressed = e2e::HandDriver(table, chairs).PressStart(); !pressed)
        return pressed;
    const auto end = e2e::Clock::now() + std::chrono::milliseconds(kWaitMs);
    for (int chair : chairs) {
        while (!table.Where(chair, "wall").shown) {
            if (e2e::Clock::now() >= end)
                return ::testing::AssertionFailure() << "chair " << chair << " shows no deal\n" << table.Dump();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    return ::testing::AssertionSuccess();
}

std::string BoxesShown(TableHarness& table, int chair)
{
    std::ifstream boxes(table.At(chair).folder + "/test_boxes.txt");
    return std::string((std::istreambuf_iterator<char>(boxes)), std::istreambuf_iterator<char>());
}

// The mean difference of the colour channels of two pictures of one size.
double MeanDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 255.0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

// The program still sits in the running hand: its deal shown, no leave
// sent to the server or told to its lobby.
void ExpectStillInTheHand(TableHarness& table, int chair)
{
    EXPECT_TRUE(table.Where(chair, "wall").shown);
    EXPECT_EQ(Count(table.Server().Transcript(), "request 201120"), 0) << table.Dump();
    EXPECT_EQ(Count(table.LobbyOf(chair).Transcript(), "leave kind"), 0) << table.Dump();
}

// Waits until the program is gone; its exit code.
int Gone(TableHarness& table, int chair) { return table.LobbyOf(chair).WaitForClient(kWaitMs); }

// In a hand the cut is a lost hand: the player is asked to come back to the
// room, the lobby is told so (kind 5), and the other program, whose table
// the server ends, says who left and closes as well.
TEST(HandInterrupt, AConnectionCutDuringAHandAsksThePlayerToComeBackAndEndsTheTable)
{
    TableHarness table(TableHarness::WithDeck(gstest::kDrawnDeck, {2}));
    ASSERT_TRUE(StartHand(table, {0, 1}));
    table.Server().DropUser(e2e::UserOf(1));

    EXPECT_EQ(Gone(table, 1), 0) << table.Dump();
    EXPECT_NE(BoxesShown(table, 1).find("断线了！请尽快重入房间续玩。\\n\\n您的位置【华东区_新手房】。"), std::string::npos)
        << BoxesShown(table, 1);
    const auto cut = table.LobbyOf(1).Transcript();
    EXPECT_EQ(Count(cut, "leave kind"), 1) << table.Dump();
    EXPECT_EQ(Count(cut, "leave kind 5 "), 1) << table.Dump();
    EXPECT_EQ(Count(cut, "user 1002 table 5 chair 1 looker 0 lost 1 game 77"), 1) << table.Dump();

    EXPECT_EQ(Gone(table, 0), 0) << table.Dump();
    EXPECT_NE(BoxesShown(table, 0).find("南家 已经离开，游戏结束。"), std::string::npos) << BoxesShown(table, 0);
    const auto other = table.LobbyOf(0).Transcript();
    EXPECT_EQ(Count(other, "leave kind"), 1) << table.Dump();
    EXPECT_EQ(Count(other, "user 1001 table 5 chair 0 looker 0 lost 0 game 77"), 1) << table.Dump();
    EXPECT_TRUE(table.Server().WaitFor("chair 1 left the running hand", kWaitMs)) << table.Dump();
}

// The screenshot button in a hand writes the picture as a JPEG file in the
// program's temp folder, named by the product, the user and the time, and
// says where in the chat.
TEST(HandInterrupt, TheScreenshotButtonInAHandWritesTheTableAsAJpegAndSaysWhere)
{
    constexpr int kOwn = 1;
    TableHarness table(TableHarness::WithDeck(gstest::kDrawnDeck, {0, 2}));
    ASSERT_TRUE(StartHand(table, {kOwn}));
    const auto button = table.Where(kOwn, "screenshot");
    ASSERT_TRUE(button.clickable);
    EXPECT_EQ(table.Ask(kOwn, "click " + std::to_string(button.x) + " " + std::to_string(button.y)), "ok");
    const std::string chat = table.AskUntil(kOwn, "chat", "游戏截图已保存到 ");
    std::smatch said;
    ASSERT_TRUE(std::regex_search(chat, said, std::regex("游戏截图已保存到 (\\S+)/(\\S+)。"))) << chat;
    const std::string folder = table.At(kOwn).folder;
    EXPECT_EQ(said[1].str(), folder + "/temp");
    const std::string fileName = said[2].str();
    EXPECT_TRUE(std::regex_match(fileName, std::regex("kwtb_1002_20[0-9]{2}[1-9][0-9]{2,3}_[0-9]{1,6}\\.jpg")))
        << fileName;
    const std::string path = folder + "/temp/" + fileName;
    QImageReader reader(QString::fromStdString(path));
    EXPECT_EQ(reader.format().toStdString(), "jpeg") << path;
    // The whole screen, with the maximised window upright at its top left:
    // the window's own picture, but for the chat line that came after and
    // what the compression blurred.
    const QImage shot = reader.read().convertToFormat(QImage::Format_RGB32);
    const QImage window = table.Grab(kOwn, "screenshot_window.png").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull()) << path;
    ASSERT_FALSE(window.isNull());
    EXPECT_GE(shot.width(), window.width());
    EXPECT_GE(shot.height(), window.height());
    EXPECT_LT(MeanDifference(shot.copy(0, 0, window.width(), window.height()), window), 8.0);
    shot.save("screenshot_in_hand.png");  // to look at
}

// The cut comes while the player is still deciding whether to leave.
TEST(HandInterrupt, ACutWhileTheExitRequestDialogIsUpLeavesOnceAsALostHand)
{
    constexpr int kOwn = 1;
    TableHarness table(TableHarness::WithDeck(gstest::kDrawnDeck, {0, 2}));
    ASSERT_TRUE(StartHand(table, {kOwn}));
    EXPECT_EQ(table.Ask(kOwn, "close"), "ok");
    ASSERT_NE(table.AskUntil(kOwn, "dialog", "dialog 请求退出").find("dialog 请求退出"), std::string::npos);
    table.Server().DropUser(e2e::UserOf(kOwn));
    EXPECT_EQ(Gone(table, kOwn), 0) << table.Dump();
    const auto lobby = table.LobbyOf(kOwn).Transcript();
    EXPECT_EQ(Count(lobby, "leave kind"), 1) << table.Dump();
    EXPECT_EQ(Count(lobby, "leave kind 5 "), 1) << table.Dump();
}

// The close box in a hand asks first: the exit request dialog, whose
// buttons quit by force or go on playing.
struct CloseChoice {
    const char* name;
    int button;
    bool leaves;
};

class ClosingInAHand : public ::testing::TestWithParam<CloseChoice> {};

TEST_P(ClosingInAHand, TheExitRequestDialogDecides)
{
    constexpr int kOwn = 1;
    const CloseChoice& choice = GetParam();
    TableHarness table(TableHarness::WithDeck(gstest::kDrawnDeck, {0, 2}));
    ASSERT_TRUE(StartHand(table, {kOwn}));
    EXPECT_EQ(table.Ask(kOwn, "close"), "ok");
    const std::string dialog = table.AskUntil(kOwn, "dialog", "dialog 请求退出");
    for (const char* control : {"|1086 请求退出(2)", "|1 强行退出", "|2 继续游戏"})
        EXPECT_NE(dialog.find(control), std::string::npos) << control << " in " << dialog;
    EXPECT_TRUE(table.Server().WaitFor("request 201130", kWaitMs)) << table.Dump();
    const std::string picture = (std::filesystem::current_path() / "exit_request.png").string();
    EXPECT_EQ(table.Ask(kOwn, "grab " + picture + " dialog").rfind("grab ", 0), 0u);
    EXPECT_EQ(table.Ask(kOwn, "press " + std::to_string(choice.button)), "ok");
    if (choice.leaves) {
        EXPECT_EQ(Gone(table, kOwn), 0) << table.Dump();
        EXPECT_TRUE(table.Server().WaitFor("request 201120", kWaitMs)) << table.Dump();
        EXPECT_TRUE(table.Server().WaitFor("chair 1 left the running hand", kWaitMs)) << table.Dump();
        const auto lobby = table.LobbyOf(kOwn).Transcript();
        EXPECT_EQ(Count(lobby, "leave kind"), 1) << table.Dump();
        EXPECT_EQ(Count(lobby, "leave kind 2 "), 1) << table.Dump();
        EXPECT_EQ(Count(lobby, "user 1002 table 5 chair 1 looker 0 lost 0 game 77"), 1) << table.Dump();
        return;
    }
    EXPECT_EQ(table.AskUntil(kOwn, "dialog", "dialog 请求退出", false), "dialog");
    ExpectStillInTheHand(table, kOwn);
}

INSTANTIATE_TEST_SUITE_P(Choices, ClosingInAHand,
                         ::testing::Values(CloseChoice{"ForceQuit", 1, true}, CloseChoice{"GoOnPlaying", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Asking the others instead: the request with its reason reaches the other
// program as a notice with the asker's name, and the answer comes back to
// the chat of the one who asked, who stays at the table meanwhile.
TEST(HandInterrupt, AskingToLeaveReachesTheOtherPlayerAndTheAnswerComesBack)
{
    constexpr int kAsker = 1, kOther = 0;
    TableHarness table(TableHarness::WithDeck(gstest::kDrawnDeck, {2}));
    ASSERT_TRUE(StartHand(table, {kOther, kAsker}));
    EXPECT_EQ(table.Ask(kAsker, "close"), "ok");
    ASSERT_NE(table.AskUntil(kAsker, "dialog", "dialog 请求退出").find("dialog 请求退出"), std::string::npos);
    EXPECT_EQ(table.Ask(kAsker, "press 1085"), "ok");
    EXPECT_EQ(table.Ask(kAsker, "type 家里有事"), "ok");
    EXPECT_NE(table.Ask(kAsker, "dialog").find("|1085 家里有事"), std::string::npos) << table.Ask(kAsker, "dialog");
    EXPECT_EQ(table.Ask(kAsker, "press 1086"), "ok");
    EXPECT_NE(table.AskUntil(kAsker, "chat", "南家请求退出").find("南家请求退出"), std::string::npos);

    // The notice slides in for a while: it is answered first, read after.
    const std::string notice = table.AskUntil(kOther, "dialog", "|1087 家里有事");
    const std::string picture = (std::filesystem::current_path() / "exit_reply.png").string();
    // Risen in full: 200 by 105 pixels with its edge.
    EXPECT_EQ(table.AskUntil(kOther, "grab " + picture + " dialog", "grab 200 100"), "grab 200 100");
    EXPECT_EQ(table.Ask(kOther, "press 1083"), "ok");
    for (const char* control : {"|1082 南家", "|1083 同意", "|1084 拒绝", "|1087 家里有事"})
        EXPECT_NE(notice.find(control), std::string::npos) << control << " in " << notice;
    EXPECT_NE(table.AskUntil(kOther, "chat", "请求退出").find("南家请求退出"), std::string::npos)
        << table.Ask(kOther, "chat");

    EXPECT_NE(table.AskUntil(kAsker, "chat", "答应南家的退出请求").find("东家答应南家的退出请求"), std::string::npos)
        << table.Ask(kAsker, "chat");
    EXPECT_EQ(table.Ask(kAsker, "dialog"), "dialog");
    ExpectStillInTheHand(table, kAsker);
}

}  // namespace
