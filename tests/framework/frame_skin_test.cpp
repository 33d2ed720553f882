// The frame's skin menu and skin change on skins the test writes: a choice
// from the menu applies that skin a moment later (settings, product ini,
// skin library, wait window, the game's hook); the current skin, a skin that
// went and unknown commands change nothing; "more skins" opens the page.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "framework/skin_settings.h"
#include "framework/wait_dialog.h"
#include "platform/gui/menu.h"
#include "platform/gui/skin_library.h"
#include "tests/framework/frame_fixture.h"

namespace {

namespace fs = std::filesystem;

class SkinApp : public fwtest::NotifyApp {
public:
    CSkinSettings* GetSkinSettings() override { return &skins; }
    CSkinSettings skins;
};

class SkinFrame : public fwtest::TestFrame {
public:
    using TestFrame::TestFrame;
    void OnSkinChanged() override { ++changes; }
    int changes = 0;
};

class FrameSkin : public fwtest::FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        first = AddSkin("skin1");
        second = AddSkin("skin2");
        LaunchFields fields = fwtest::PlayerFields(0);
        fields.lobbyWnd = lobby.Value();
        app = std::make_unique<SkinApp>();
        app->OverrideModuleDir(programDir);
        app->SetCommandLine(FormatLaunchString(fields));
        ASSERT_EQ(app->ParseLaunchString(), 1);
        app->skins.Load();  // the first skin, as at start-up
        ASSERT_EQ(app->StartCommThread(), 1);
        frame = new SkinFrame(&calls);
        ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
        frameWnd = frame->m_hWnd;
        app->m_pMainWnd = frame;
    }
    void TearDown() override
    {
        platform::SetPopupMenuChooser(nullptr);
        if (IsWindow(frameWnd))
            frame->DestroyWindow();
        app->m_pMainWnd = nullptr;
        app->StopCommThread();
        SkinUnload();
        app.reset();
        FrameworkTest::TearDown();
    }
    std::string AddSkin(const std::string& folder)
    {
        fs::create_directories(programDir + "skins/" + folder);
        fwtest::WriteFile(programDir + "skins/" + folder + "/skin.ini", "[SKIN]\r\nName=" + folder + "\r\n");
        return programDir + "skins\\" + folder + "\\skin.ini";
    }
    int IndexOf(const std::string& skinIni) const
    {
        for (const auto& [index, path] : app->skins.GetSkinList())
            if (path == skinIni)
                return index;
        return -1;
    }
    std::string SavedPath() const
    {
        char text[300] = {};
        GetPrivateProfileString("SKIN", "Path", "", text, sizeof text, app->GetProductIniPath().c_str());
        return text;
    }

    fwtest::LobbyWindow lobby;
    fwtest::Calls calls;
    std::unique_ptr<SkinApp> app;
    SkinFrame* frame = nullptr;
    HWND frameWnd = nullptr;
    std::string first, second;
};

TEST_F(FrameSkin, AChosenSkinIsAppliedAMomentLater)
{
    ASSERT_EQ(app->skins.GetSkinPath(), first);
    ASSERT_GE(IndexOf(second), 0);
    // The operation bar's skin button: the menu's choice comes back as a command.
    platform::SetPopupMenuChooser([this](HMENU, UINT, int, int) { return kSkinCommandFirst + IndexOf(second); });
    const RECT button{0, 0, 20, 30};
    EXPECT_EQ(::SendMessage(frameWnd, WM_SKIN_POPUP, reinterpret_cast<WPARAM>(&button), 0), 1);
    platform::PumpMessages();  // the posted choice
    EXPECT_EQ(app->skins.GetChosenPath(), second);
    EXPECT_EQ(app->skins.GetSkinPath(), first);  // not yet
    platform::AdvanceManualClock(10);
    platform::PumpMessages();  // timer 4
    EXPECT_EQ(app->skins.GetSkinPath(), second);
    EXPECT_EQ(SavedPath(), second);
    EXPECT_EQ(platform::SkinCurrentIni(), second);
    EXPECT_EQ(app->GetWaitDialog()->GetSkinIniPath(), second);
    EXPECT_EQ(frame->changes, 1);
    EXPECT_TRUE(platform::SkinIsAttached(frameWnd));
}

TEST_F(FrameSkin, TheCurrentSkinAGoneSkinAndOtherCommandsChangeNothing)
{
    fs::remove(programDir + "skins/skin2/skin.ini");
    for (UINT command : {kSkinCommandFirst + IndexOf(first), kSkinCommandFirst + IndexOf(second),
                         kSkinCommandFirst + 64, 12345u}) {
        SCOPED_TRACE(command);
        ::SendMessage(frameWnd, WM_SKIN_SELECT, command, 0);
        EXPECT_EQ(app->skins.GetChosenPath(), "");
    }
    platform::AdvanceManualClock(10);
    platform::PumpMessages();
    EXPECT_EQ(frame->changes, 0);
    EXPECT_EQ(app->skins.GetSkinPath(), first);
}

TEST_F(FrameSkin, MoreSkinsOpensThePage)
{
    // No web address: the page job runs and comes back without starting a browser.
    WritePrivateProfileString("WEB", "Home", "file:///site/", app->GetProductIniPath().c_str());
    ::SendMessage(frameWnd, WM_SKIN_SELECT, kSkinCommandMoreSkins, 0);
    EXPECT_EQ(app->GetWaitDialog()->GetText(), "正在打开file:///site/skin/kwtb/...");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (app->GetWaitDialog()->IsWindowVisible() && std::chrono::steady_clock::now() < end)
        platform::PumpMessages();  // the job's thread is real
    EXPECT_FALSE(app->GetWaitDialog()->IsWindowVisible());
}

}  // namespace
