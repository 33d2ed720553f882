// The table scene in the game's application, driven as the table pane
// drives it (attach, screen, start, frames on the manual clock) on a skin
// written for the test or on the one the build generated; screenshots of
// what the pane would paint.
#pragma once
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "client/card_entity.h"
#include "client/seat_entity.h"
#include "client/table_scene.h"
#include "client/zipai_app.h"
#include "engine/runtime/engine_clock.h"
#include "engine/runtime/engine_core_tools.h"
#include "framework/framework_messages.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_table_view.h"
#include "framework/launch_string.h"
#include "platform/base/paths.h"
#include "tests/client/test_skin.h"
#include "tests/framework/framework_fixture.h"
#include "tests/support/memory_canvas.h"

namespace scenetest {

// The scene with every step of the hand's flow written down when asked.
class RecordingScene : public TableScene {
public:
    bool record = false;
    std::vector<std::string> calls;

#define SCENE_STEP(name, args, base)       \
    void name args override                \
    {                                      \
        if (!record)                       \
            return base;                   \
        calls.push_back(#name);            \
    }
    SCENE_STEP(OnStartButton, (), TableScene::OnStartButton())
    SCENE_STEP(AskToSeeCards, (), TableScene::AskToSeeCards())
    SCENE_STEP(OnPassButton, (), TableScene::OnPassButton())
    SCENE_STEP(OnChiButton, (), TableScene::OnChiButton())
    SCENE_STEP(OnPengButton, (), TableScene::OnPengButton())
    SCENE_STEP(OnHuButton, (), TableScene::OnHuButton())
    SCENE_STEP(ToggleSort, (), TableScene::ToggleSort())
    SCENE_STEP(ToggleAutoPlay, (), TableScene::ToggleAutoPlay())
    SCENE_STEP(DealBankerCard, (), TableScene::DealBankerCard())
    SCENE_STEP(StartPlay, (), TableScene::StartPlay())
    SCENE_STEP(ShowTurn, (), TableScene::ShowTurn())
    SCENE_STEP(OnTurnTimeout, (), TableScene::OnTurnTimeout())
    SCENE_STEP(RequestDraw, (), TableScene::RequestDraw())
    SCENE_STEP(RequestFour512, (), TableScene::RequestFour512())
    SCENE_STEP(RequestFour256, (), TableScene::RequestFour256())
    SCENE_STEP(RequestFour1024, (), TableScene::RequestFour1024())
    SCENE_STEP(EnterFanXinPhase, (), TableScene::EnterFanXinPhase())
    SCENE_STEP(ShowSettlement, (), TableScene::ShowSettlement())
    SCENE_STEP(PrepareNextHand, (), TableScene::PrepareNextHand())
    SCENE_STEP(SetupHand, (), TableScene::SetupHand())
#undef SCENE_STEP
    // Every engine event that reaches the hook, recorded or not.
    std::vector<uint32_t> events;
    int OnEvent(ControlMessage& message) override
    {
        events.push_back(message.code);
        return TableScene::OnEvent(message);
    }
    void Discard(CardEntity* card, int forced) override
    {
        if (!record)
            return TableScene::Discard(card, forced);
        calls.push_back((forced ? "ForcedDiscard " : "Discard ") + std::to_string(card->GetIndex()));
    }
    void RequestChi(const int32_t combination[9]) override
    {
        if (!record)
            return TableScene::RequestChi(combination);
        calls.push_back("RequestChi " + std::to_string(combination[0]) + "," + std::to_string(combination[8]));
    }
    void TurnUpFanXin(CardEntity* card) override
    {
        if (!record)
            return TableScene::TurnUpFanXin(card);
        calls.push_back("TurnUpFanXin " + std::to_string(card->GetIndex()));
    }
#define SCENE_AUTO_MOVE(name)                                                                    \
    void name(int seat, int card, CardEntity* flown) override                                    \
    {                                                                                            \
        if (!record)                                                                             \
            return TableScene::name(seat, card, flown);                                          \
        calls.push_back(std::string(#name " ") + std::to_string(seat) + " " + std::to_string(card) + " " + \
                        std::to_string(flown ? flown->GetIndex() : -1));                         \
    }
    SCENE_AUTO_MOVE(AnimateSao)
    SCENE_AUTO_MOVE(AnimateGuoSao)
    SCENE_AUTO_MOVE(AnimateSaoChuan)
    SCENE_AUTO_MOVE(AnimateSaoChuanMeld)
#undef SCENE_AUTO_MOVE
};

// The application with the scene, seated as the launch fields say.
// The data store with the running hand's flag set by the test.
class SceneStore : public CZiPaiDataStore {
public:
    int handRunning = 0;
    int IsHandRunning() override { return handRunning; }
};

class SceneApp : public CZiPaiApp {
public:
    TableScene* GetScene() override { return &scene; }
    CZiPaiDataStore* GetDataStore() override { return &store; }
    // A test's own connection in place of the application's, when set.
    CGameConnection* GetConnection() override { return connection ? connection : CZiPaiApp::GetConnection(); }
    CGameConnection* connection = nullptr;
    void SetCommandLine(const std::string& line) { m_lpCmdLine = line; }
    SceneStore store;
    RecordingScene scene;
};

// The table pane as the engine core's clean-up finds it.
class ScenePane : public CGameTableView, public EngineHostView {
public:
    ScenePane() : CGameTableView(140) {}
    void KillTimers() override {}
    void PostNcDestroy() override {}
    void RequestWelfareClaim(int activity, int place) override
    {
        claims.push_back(std::to_string(activity) + "/" + std::to_string(place));
    }
    std::vector<std::string> claims;
};

class SceneChat : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CHAT_APPEND)
            lines.push_back(reinterpret_cast<const char*>(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void PostNcDestroy() override {}
    std::vector<std::string> lines;
};

class SceneFrame : public CGameFrameWnd {
public:
    CGameTableView* GetTableView() override { return pane.m_hWnd ? &pane : nullptr; }
    CWnd* GetChatView() override { return chat.m_hWnd ? &chat : nullptr; }
    int OnCreate(CREATESTRUCT* cs) override { return CFrameWnd::OnCreate(cs); }
    void OnDestroy() override { CFrameWnd::OnDestroy(); }
    ScenePane pane;
    SceneChat chat;
};

class SceneTest : public fwtest::FrameworkTest {
protected:
    static constexpr int kOwnChair = 0;
    static constexpr int kUserId = 123;

    void SetUp() override
    {
        FrameworkTest::SetUp();
        GetEngineTime();
        NewApp();
        frame = new SceneFrame;
        ASSERT_TRUE(frame->CreateEx(0, nullptr, "table", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1024, 768), nullptr, 0));
        ASSERT_TRUE(frame->pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1024, 768), frame,
                                       AFX_IDW_PANE_FIRST));
        ASSERT_TRUE(frame->chat.CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        app->m_pMainWnd = frame;
    }

    void TearDown() override
    {
        if (Scene().IsInitialised())
            Scene().Cleanup();
        app->m_pMainWnd = nullptr;
        frame->chat.DestroyWindow();
        frame->pane.DestroyWindow();
        frame->DestroyWindow();
        app.reset();
        FrameworkTest::TearDown();
    }

    // The application, seated at the own chair with three named users; the
    // main window (once made) stays its main window.
    void NewApp()
    {
        // One application at a time: the old one goes first.
        if (app) {
            app->m_pMainWnd = nullptr;
            app.reset();
        }
        app = std::make_unique<SceneApp>();
        app->OverrideModuleDir(programDir);
        LaunchFields fields = fwtest::PlayerFields(0, kUserId, kOwnChair);
        app->SetCommandLine(FormatLaunchString(fields));
        ASSERT_EQ(app->ParseLaunchString(), 1);
        const char* names[] = {"东风", "南风", "西风"};
        for (int chair = 0; chair < kTableSeats; ++chair) {
            UserRecord* seat = app->GetSeatRecord(chair);
            ASSERT_NE(seat, nullptr);
            std::memset(seat, 0, sizeof *seat);
            seat->userId = chair == kOwnChair ? kUserId : 500 + chair;
            seat->chair = chair;
            seat->silver = 800;
            std::strcpy(seat->name, names[chair]);
        }
        if (frame)
            app->m_pMainWnd = frame;
    }

    RecordingScene& Scene() { return app->scene; }
    EntityManager& World() { return Scene().World(); }

    // The test's own skin under the program folder, as a folder the engine
    // finds from the executable's.
    void UseTestSkin()
    {
        const std::filesystem::path skin = std::filesystem::path(programDir) / "skins" / "Common";
        testskin::WriteSkin(skin);
        UseSkinAt(skin);
    }
    void UseSkinAt(const std::filesystem::path& folder)
    {
        const std::filesystem::path exe = platform::ExecutableFolder();
        Scene().SetSkinFolder(std::filesystem::relative(folder, exe).string().c_str());
    }

    // Attach, screen and start as the table pane runs them, on a view of
    // width x height.
    void StartScene(int32_t width = 1024, int32_t height = 768)
    {
        window = std::make_unique<MemoryCanvas>(width, height, RGB(0, 0, 0));
        TableScene& scene = Scene();
        ASSERT_EQ(scene.OnInit(), 1);
        scene.InitDefaults();
        scene.OnSetup();
        scene.Init();
        scene.InitScreen(&window->dc, width, height);
        scene.OnScreenReady();
        scene.OnLoadResources();
        scene.OnGlobalInit();
        scene.OnStart();
        scene.OnLayout();
    }

    // Frames as the pane runs them, every frame interval, for ms.
    void RunFrames(uint32_t ms)
    {
        TableScene& scene = Scene();
        for (uint32_t t = 0; t < ms; t += 30) {
            platform::AdvanceManualClock(30);
            scene.PumpMessages();
            if (!scene.FrameDue())
                continue;
            scene.OnBeforeRender();
            if (scene.World().HasWork())
                scene.World().Tick();
            scene.Render();
            scene.OnAfterRender();
        }
        scene.PumpMessages();
    }

    // What the pane paints, as a picture; saved under the working folder.
    QImage Shot(const std::string& file)
    {
        RunFrames(60);
        const int32_t w = Scene().GetDeviceWidth(), h = Scene().GetDeviceHeight();
        MemoryCanvas view(w, h, RGB(0, 0, 0));
        Scene().Present(&view.dc);
        QImage shot(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const COLORREF c = view.At(x, y);
                shot.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
            }
        EXPECT_TRUE(shot.save(file.c_str()));
        return shot;
    }

    std::unique_ptr<SceneApp> app;
    SceneFrame* frame = nullptr;
    std::unique_ptr<MemoryCanvas> window;
};

}  // namespace scenetest
