// The game's application started by the stand-in lobby against the stand-in
// game server, in this process: its frame registers, takes the enter data and
// enters its table with every pane; the table pane runs the scene's engine,
// which runs the scripts it is handed; the end takes the frame before the scene.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "client/client_program.h"
#include "client/main_frame.h"
#include "client/operate_bar.h"
#include "engine/foundation/resource_manager.h"
#include "engine/runtime/engine_core_tools.h"
#include "engine/runtime/host_view.h"
#include "engine/script/script_engine.h"
#include "framework/game_player_view.h"
#include "platform/base/clock.h"
#include "platform/base/paths.h"
#include "platform/core/message_queue.h"
#include "platform/core/window_channel.h"
#include "tests/client/client_fixture.h"
#include "tests/tools/game_server_client.h"
#include "tools/game_server/game_server.h"
#include "tools/lobby/lobby.h"

// The advert pane's browser engine and the font library keep blocks until
// the process ends, which the leak checker would count; ours stay checked.
extern "C" const char* __lsan_default_suppressions() { return "leak:libQt6WebEngineCore\nleak:libfontconfig\n"; }
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }

namespace {

// Before the first window of this program: the client reaches the lobby's.
const bool g_shared = platform::ShareWindowsWithOtherProcesses();

constexpr int kWaitMs = 30000;  // real time: the lobby's and the server's threads answer

// The user ids of the player list's rows.
std::vector<int> Rows(CGamePlayerView& players)
{
    std::vector<int> ids;
    for (int row = 0; row < players.GetList().GetItemCount(); ++row)
        ids.push_back(static_cast<int>(static_cast<std::uint32_t>(players.GetList().GetItemData(row))));
    return ids;
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::ostringstream out;
    for (const std::string& line : lines)
        out << line << "\n";
    return out.str();
}

// The game's application, given the launch string as its command line.
class LaunchedApp : public CZiPaiApp {
public:
    void SetCommandLine(const std::string& line) { m_lpCmdLine = line; }
};

class ZiPaiProgram : public cltest::ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        ASSERT_TRUE(g_shared);
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override
    {
        other.Close();
        if (lobby)
            lobby->Stop();
        server.Stop();
        CoreTools().createScriptEngine = nullptr;
        ClientTest::TearDown();
    }

    lobby::LobbyOptions Options() const
    {
        lobby::LobbyOptions options;
        options.serverPort = server.port();
        options.others = {lobby::LobbyUser{2002, 0, "东家", 0, 5}};
        return options;
    }
    std::string Dump() const
    {
        return "lobby:\n" + (lobby ? Lines(lobby->Transcript()) : std::string()) + "server:\n" +
               Lines(server.Transcript());
    }
    // Another player at the server's table, entering directly.
    void EnterOther()
    {
        ASSERT_TRUE(other.Connect(server.port()));
        ASSERT_TRUE(other.Enter(2002, 5, 0, "东家").has_value());
    }

    gameserver::GameServer server;
    std::unique_ptr<lobby::StandInLobby> lobby;
    gstest::WireClient other;
};

TEST_F(ZiPaiProgram, TheEnteredFrameShowsEveryPaneAndItsEngineRunsScripts)
{
    PrepareClientProgram();
    CMainFrame::UsePanes(GameFramePanes());
    ASSERT_TRUE(cltest::WriteFrameSkin(programDir, QColor(70, 110, 70)));
    EnterOther();
    lobby = std::make_unique<lobby::StandInLobby>(Options());
    ASSERT_TRUE(lobby->Start());
    auto app = std::make_unique<LaunchedApp>();
    app->OverrideModuleDir(programDir);
    // The table's art that the build put beside the program, found from this executable's folder.
    const std::filesystem::path skin = std::filesystem::path(CLIENT_BUILD_DIR) / "skins" / "Common";
    app->GetScene()->SetSkinFolder(std::filesystem::relative(skin, platform::ExecutableFolder()).string().c_str());
    app->SetCommandLine(lobby->LaunchString());
    ASSERT_TRUE(app->InitInstance()) << Dump();
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);

    // The lobby's thread answers the registration; this one takes it and enters.
    auto* players = dynamic_cast<CGamePlayerView*>(frame->GetPlayerView());
    ASSERT_NE(players, nullptr);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (Rows(*players).size() < 2 && std::chrono::steady_clock::now() < end) {
        if (platform::PumpMessages() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(Rows(*players), (std::vector<int>{2002, 1001})) << Dump();
    EXPECT_TRUE(server.WaitFor("enter user 1001 table 5 chair 1 seated"));
    // The table pane runs the scene's engine, which runs the scripts it is handed.
    auto* table = dynamic_cast<CQNGameTableView*>(frame->GetTableView());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetSystem(), app->GetScene());
    EXPECT_EQ(table->IsStarted(), 1);
    auto* scripts = dynamic_cast<ScriptEngine*>(app->GetScene()->GetScriptEngine());
    ASSERT_NE(scripts, nullptr);
    std::ofstream("table.script", std::ios::binary) << "脚本开始 摆放();\n"
                                                       "    平面 = 创建平面(120, 60, 颜色(30, 60, 220));\n"
                                                       "    操作实体(平面, 坐标, 200, 150, 显示);\n"
                                                       "脚本结束;\n";
    ASSERT_NE(ResourceManager::Instance().RegisterFile("table.script", "table", ".script", TRUE, 0), 0u);
    EXPECT_EQ(scripts->RunScriptByName(ScriptValue::FromText("摆放"), ScriptValue()), SCRIPT_ENDED);
    for (int frameStep = 0; frameStep < 10; ++frameStep) {
        platform::AdvanceManualClock(40);
        platform::PumpMessages();
    }
    const QImage drawn = table->GetWidget()->grab().toImage();
    const QColor plane = drawn.pixelColor(200, 150);  // centred on its place, within the blend's rounding
    EXPECT_NEAR(plane.red(), 30, 1);
    EXPECT_NEAR(plane.green(), 60, 1);
    EXPECT_NEAR(plane.blue(), 220, 1);
    EXPECT_NE(drawn.pixelColor(20, 20), plane) << "the table around it";
    EXPECT_NE(frame->GetOperateView(), nullptr);
    EXPECT_NE(frame->GetAdPane(), nullptr);
    EXPECT_NE(frame->GetChatView(), nullptr);
    EXPECT_EQ(frame->GetWindowText(), "大字牌");
    platform::PumpMessages();
    EXPECT_TRUE(frame->GetWidget()->grab().save("zipai_program.png"));

    // The end takes the frame, and with it the engine's pane, before the scene.
    app->ExitInstance();
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    EXPECT_EQ(app->GetScene(), nullptr);
}

}  // namespace
