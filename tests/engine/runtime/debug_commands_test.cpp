// The engine's chat commands (matched byte for byte over the whole line),
// the texts of its two information popups, and the overlays drawn over the
// frame: the average frame time and the outlines of the redrawn areas.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "engine/foundation/game_screen.h"
#include "engine/foundation/resource_manager.h"
#include "engine/foundation/script_loader.h"
#include "engine/runtime/engine_popups.h"
#include "engine/runtime/zuzo_zizo_system.h"
#include "platform/gui/wnd.h"
#include "tests/engine/runtime/control_fixture.h"

namespace {

using namespace control_test;

// A core that keeps the popups' texts and counts the hidden effect.
class ToolCore : public RecordingCore {
public:
    // Copies the text before the base class gets the record, so the checks do not depend on what
    // happens to the record afterwards.
    void ShowMessageBox(PopupRecord* record) override
    {
        popups.push_back(record->text);
        ZuzoZizoSystem::ShowMessageBox(record);
    }
    void OnEffectCommand() override { ++effects; }
    std::vector<std::string> popups;
    int effects = 0;
};

// Two cores exist here. The inherited one is never initialised and stays idle, while tools is the
// one under test; CoreTest still supplies the manual clock, the main window and the canvas.
class DebugCommands : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // The core tools are state shared by the whole test program. They are copied before the
        // runtime's own are installed and put back in TearDown.
        saved = CoreTools();
        InstallEngineRuntimeTools();
        ASSERT_EQ(tools.OnInit(), 1);
        tools.InitDefaults();
        tools.Init();
        tools.InitScreen(&window.dc, 320, 240);
    }
    void TearDown() override
    {
        // tools must be cleaned up while the window and the manual clock still exist, so this
        // comes before the base class's TearDown. The test for initialisation covers a SetUp that
        // stopped at its first assertion.
        if (tools.IsInitialised())
            tools.Cleanup();
        CoreTest::TearDown();
        CoreTools() = saved;
    }
    bool QuitPosted()
    {
        MSG msg;
        // The filter lets only WM_QUIT through, and PM_REMOVE takes it off the queue, so a quit
        // found here cannot leak into a later test.
        return ::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && msg.message == WM_QUIT;
    }
    // One pass of the host's frame loop. The clock moves first, since FrameDue decides by time
    // whether anything is drawn; pending work in the world is ticked before rendering so that it
    // shows in the same frame.
    void Frame()
    {
        platform::AdvanceManualClock(30);
        tools.PumpMessages();
        if (tools.FrameDue()) {
            if (tools.World().HasWork())
                tools.World().Tick();
            tools.Render();
        }
    }
    // Reads the buffer the last frame put out, which is the logical buffer or, with an overlay on,
    // the overlay buffer.
    COLORREF OutputAt(int x, int y) { return tools.GetOutput()->GetPixel(x, y); }

    EngineCoreTools saved;
    ToolCore tools;
};

TEST_F(DebugCommands, EachCommandDoesItsOneThing)
{
    // The order counts, because all commands run on one core. Each switch is turned on before it
    // is turned off, and the popup counts add up from 1 to 2.
    const struct {
        const char* text;
        std::function<bool(ToolCore&)> done;
    } commands[] = {
        {"/logon", [](ToolCore& c) { return c.IsLogging() == 1; }},
        {"/logoff", [](ToolCore& c) { return c.IsLogging() == 0; }},
        {"/showfps", [](ToolCore& c) { return c.GetShowFrameTime() == 1; }},
        {"/hidefps", [](ToolCore& c) { return c.GetShowFrameTime() == 0; }},
        {"/show invalidatearea", [](ToolCore& c) { return c.GetShowDirtyAreas() == 1; }},
        {"/hide invalidatearea", [](ToolCore& c) { return c.GetShowDirtyAreas() == 0; }},
        {"/showsystem", [](ToolCore& c) { return c.popups.size() == 1; }},
        {"/showgameset", [](ToolCore& c) { return c.popups.size() == 2; }},
        {"/mossglade", [](ToolCore& c) { return c.effects == 1; }},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.text);
        EXPECT_EQ(tools.OnChatCommand(command.text), 1);
        EXPECT_TRUE(command.done(tools));
    }
    // Checked before /endgame as well, to show that none of the earlier commands asked the program
    // to quit.
    EXPECT_FALSE(QuitPosted());
    EXPECT_EQ(tools.OnChatCommand("/endgame"), 1);
    EXPECT_TRUE(QuitPosted());
}

TEST_F(DebugCommands, ALineThatIsNotExactlyACommandIsLeftToTheChat)
{
    // Near misses of real commands: added spaces, tabs or line ends, other letter case, a missing
    // slash, and names cut short or extended. A result of 0 leaves the line to the chat, where 1
    // means it was consumed.
    for (const char* text : {"/logon ", " /logon", "/LOGON", "/Logon", "logon", "/log", "/logonx", "",
                             "/invalidate", "/invalidate  need", "/show  invalidatearea", "/endgame\r\n",
                             "/showfps\t"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(tools.OnChatCommand(text), 0);
    }
    EXPECT_EQ(tools.OnChatCommand(nullptr), 0);
    EXPECT_EQ(tools.IsLogging(), 0);
    EXPECT_EQ(tools.GetShowFrameTime(), 0);
    EXPECT_FALSE(QuitPosted());
    EXPECT_TRUE(tools.popups.empty());
}

TEST_F(DebugCommands, TheRedrawModeCommandsRedrawTheWholeScreenOrOnlyWhatChanged)
{
    Entity* mark = tools.CreateTextEntity(1, 50, 50, 10, 10, RGB(200, 0, 0), "");
    tools.ShowEntity(mark, 1);
    // Draws the mark once, so that the next frame's dirty areas come from the move alone.
    Frame();
    ASSERT_EQ(tools.OnChatCommand("/invalidate fullscreen"), 1);
    mark->MoveBy(1, 0);
    mark->Redraw();
    Frame();
    // A 10 x 10 mark moved by one pixel, yet the one dirty area covers all 320 x 240.
    ASSERT_EQ(tools.GetScreen()->DirtyRects().size(), 1u);
    EXPECT_EQ(tools.GetScreen()->DirtyRects()[0].right, 320);
    EXPECT_EQ(tools.GetScreen()->DirtyRects()[0].bottom, 240);
    ASSERT_EQ(tools.OnChatCommand("/invalidate need"), 1);
    mark->MoveBy(1, 0);
    mark->Redraw();
    Frame();
    ASSERT_FALSE(tools.GetScreen()->DirtyRects().empty());
    // The mark sits near x = 50, so an area limited to its old and new places ends well before
    // 100.
    EXPECT_LT(tools.GetScreen()->DirtyRects()[0].right, 100);
}

TEST_F(DebugCommands, TheInformationPopupsShowTheEnginesFigures)
{
    tools.SetMouseSpeed(7);
    tools.OnChatCommand("/showgameset");
    ASSERT_EQ(tools.popups.size(), 1u);
    // The logical and device sizes agree because no separate logical size was set; both come from
    // the 320 x 240 given to InitScreen. The 7 is the mouse speed set above.
    EXPECT_EQ(tools.popups[0],
              "屏幕逻辑宽度:/c(255)320/c(16777215)/n 屏幕逻辑高度:/c(255)240/c(16777215)/n\t"
              "屏幕设备宽度:/c(255)320/c(16777215)/n 屏幕设备高度:/c(255)240/c(16777215)/n "
              "鼠标移动速度:/c(255)7/c(16777215)/n");

    // Read before the command, since opening the popup may itself add entities and controls.
    const int entities = tools.World().GetEntityCount(), controls = tools.World().GetControlCount();
    tools.OnChatCommand("/showsystem");
    ASSERT_EQ(tools.popups.size(), 2u);
    const std::string& text = tools.popups[1];
    char expected[256];
    std::snprintf(expected, sizeof expected,
                  "<rightmargin=20;leftmargin=20> 实体：<color=255>%d<color=16777215;break> 控件：<color=255>%d"
                  "<color=16777215;break> 动画申请：<color=255>",
                  entities, controls);
    // rfind from position 0 can match only at the start, so this is a prefix test. The later
    // figures vary, so only their labels are looked for.
    EXPECT_EQ(text.rfind(expected, 0), 0u) << text;
    for (const char* label : {" 资源：", " 调色板：", " 核心类：", " 系统内存：", " 消息：", " 音效：", " 加载脚本：",
                              " 运行脚本："})
        EXPECT_NE(text.find(std::string(label) + "<color=255>"), std::string::npos) << label;
    // 22 is the length of the closing tag compared here.
    EXPECT_EQ(text.substr(text.size() - 22), "<color=16777215;break>");
}

TEST_F(DebugCommands, TheStatisticsCountTheScriptEnginesScripts)
{
    struct CountingScripts : ScriptLoader {
        int LoadScripts(const ScriptValue&) override { return 0; }
        int GetLoadedCount() const override { return 12; }
        int GetRunningCount() const override { return 3; }
    } scripts;
    ResourceManager& registry = ResourceManager::Instance();
    // The registry is shared and keeps a bare pointer, while scripts lives only in this test.
    ScriptLoader* const saved = registry.GetScriptEngine();
    registry.SetScriptEngine(&scripts);
    tools.OnChatCommand("/showsystem");
    // Put back before the assertions, because a failing ASSERT returns at once and would leave the
    // registry pointing at a destroyed object.
    registry.SetScriptEngine(saved);
    ASSERT_EQ(tools.popups.size(), 1u);
    const std::string& text = tools.popups[0];
    EXPECT_NE(text.find(" 加载脚本：<color=255>12<color=16777215;break>"), std::string::npos) << text;
    EXPECT_NE(text.find(" 运行脚本：<color=255>3<color=16777215;break>"), std::string::npos) << text;
}

TEST_F(DebugCommands, TheFrameTimeOverlayIsDrawnInRedOverTheFrame)
{
    Frame();
    // With no overlay on, the logical buffer itself is the output and no second buffer is
    // involved.
    EXPECT_EQ(tools.GetOutput(), tools.GetLogicalBuffer());
    tools.OnChatCommand("/showfps");
    tools.SetAverageFrameTime(17);
    // Marks the whole screen for redrawing, so the frame has something to draw although no entity
    // changed.
    tools.InvalidateScreen();
    Frame();
    ASSERT_EQ(tools.GetOutput(), tools.GetOverlayBuffer());
    // Counts clearly red pixels in the top left 50 x 16, 800 in all. More than 20 means that text
    // is there, and fewer than 400 that it is not a filled block.
    int red = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 50; ++x) {
            const COLORREF c = OutputAt(x, y);
            red += GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60;
        }
    EXPECT_GT(red, 20);
    EXPECT_LT(red, 16 * 50 / 2);
    // Far from the text, the overlay buffer must still carry the picture of the frame.
    EXPECT_EQ(GetRValue(OutputAt(200, 200)), GetRValue(tools.GetLogicalBuffer()->GetPixel(200, 200)));
    tools.OnChatCommand("/hidefps");
    tools.InvalidateScreen();
    Frame();
    EXPECT_EQ(tools.GetOutput(), tools.GetLogicalBuffer());
}

TEST_F(DebugCommands, TheRedrawnAreasAreOutlinedInGreen)
{
    // Makes the redrawn area the whole screen, which puts its outline on the screen's edges, where
    // the checks look for it.
    tools.OnChatCommand("/invalidate fullscreen");
    tools.OnChatCommand("/show invalidatearea");
    tools.InvalidateScreen();
    Frame();
    ASSERT_EQ(tools.GetOutput(), tools.GetOverlayBuffer());
    const auto green = [&](int x, int y) {
        const COLORREF c = OutputAt(x, y);
        return GetGValue(c) > 240 && GetRValue(c) < 60 && GetBValue(c) < 60;
    };
    EXPECT_TRUE(green(0, 120));   // the left edge
    EXPECT_TRUE(green(160, 0));   // the top edge
    // The centre must keep the picture: the area is outlined, not filled.
    EXPECT_FALSE(green(160, 120));
}

}  // namespace
