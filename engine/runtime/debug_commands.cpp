/*
 * Matches a typed line against a table of commands and runs the one found, and draws the
 * diagnostic overlays of a frame. Most commands only flip a switch on the core or its screen, and
 * the drawing code reads such switches back later, as DrawEngineOverlays does for the dirty areas.
 * The two information commands format their figures into a local buffer and share one popup
 * helper.
 */
#include "engine/runtime/debug_commands.h"

#include <cstdio>
#include <cstring>

#include "engine/foundation/game_screen.h"
#include "engine/foundation/resource_manager.h"
#include "engine/foundation/script_loader.h"
#include "engine/runtime/zuzo_zizo_system.h"
#include "platform/gui/app.h"
#include "platform/gui/wnd.h"

namespace {

constexpr int kFigureColour = 255;
constexpr int kTextColour = 0xffffff;

void ShowInformation(ZuzoZizoSystem& core, const char* text)
{
    core.ShowMessagePopup(text, 1, 1000, -1000, -1000, 100, 80, 0, 0, 0);
}

// The quit message is posted, so the handler that ran the command finishes before the message loop
// ends. Without a main window nothing happens.
void EndProgram()
{
    // Ends the message loop; the lobby sees the window go without a leave.
    if (CWnd* main = AfxGetMainWnd())
        ::PostMessage(main->GetSafeHwnd(), WM_QUIT, 0, 0);
}

// The run member is a plain function pointer, so the lambdas in the table must capture nothing and
// get the core as their argument.
struct DebugCommand {
    const char* text;
    void (*run)(ZuzoZizoSystem& core);
};

const DebugCommand kCommands[] = {
    {"/showsystem", [](ZuzoZizoSystem& core) { ShowEngineStatistics(core); }},
    {"/logon", [](ZuzoZizoSystem& core) { core.SetLogging(1); }},
    {"/logoff", [](ZuzoZizoSystem& core) { core.SetLogging(0); }},
    {"/showfps", [](ZuzoZizoSystem& core) { core.SetShowFps(1); }},
    {"/hidefps", [](ZuzoZizoSystem& core) { core.SetShowFps(0); }},
    {"/invalidate need", [](ZuzoZizoSystem& core) { core.GetScreen()->SetFullRedraw(0); }},
    {"/invalidate fullscreen", [](ZuzoZizoSystem& core) { core.GetScreen()->SetFullRedraw(1); }},
    {"/show invalidatearea", [](ZuzoZizoSystem& core) { core.SetShowDirtyAreas(1); }},
    {"/hide invalidatearea", [](ZuzoZizoSystem& core) { core.SetShowDirtyAreas(0); }},
    {"/endgame", [](ZuzoZizoSystem&) { EndProgram(); }},
    {"/showgameset", [](ZuzoZizoSystem& core) { ShowScreenSettings(core); }},
    {"/mossglade", [](ZuzoZizoSystem& core) { core.OnEffectCommand(); }},
};

}  // namespace

int RunDebugCommand(ZuzoZizoSystem& core, const char* text)
{
    if (!text)
        return 0;
    for (const DebugCommand& command : kCommands) {
        // The whole text must match, including case and spaces: "/logon" runs, while "/LogOn" or
        // "/logon " falls through to 0.
        if (std::strcmp(text, command.text) == 0) {
            command.run(core);
            return 1;
        }
    }
    return 0;
}

void ShowEngineStatistics(ZuzoZizoSystem& core)
{
    EntityManager& world = core.World();
    ResourceManager& registry = ResourceManager::Instance();
    const ScriptLoader* scripts = core.GetScriptEngine();
    // The order is fixed by the labels in the format string below, which read the array by index.
    // Without a script engine the last two figures are 0.
    const int figures[11] = {
        world.GetEntityCount(),      world.GetControlCount(),     world.GetApplyCount(),
        registry.GetResourceCount(), registry.GetPaletteCount(),  world.GetObjectCount(),
        registry.GetMemResTotal(),   world.GetMessageCount(),     registry.GetSampleCount(),
        scripts ? scripts->GetLoadedCount() : 0, scripts ? scripts->GetRunningCount() : 0,
    };
    char text[1024];
    const auto f = [&](int i) { return figures[i]; };
    const int c = kFigureColour, w = kTextColour;
    // Each of the 11 figures takes three arguments: its colour, its value and the colour to return
    // to. A new figure needs a label, an array entry and all three arguments.
    std::snprintf(text, sizeof text,
                  "<rightmargin=20;leftmargin=20> 实体：<color=%d>%d<color=%d;break> 控件：<color=%d>%d<color=%d;break>"
                  " 动画申请：<color=%d>%d<color=%d;break> 资源：<color=%d>%d<color=%d;break>"
                  " 调色板：<color=%d>%d<color=%d;break> 核心类：<color=%d>%d<color=%d;break>"
                  " 系统内存：<color=%d>%d<color=%d;break> 消息：<color=%d>%d<color=%d;break>"
                  " 音效：<color=%d>%d<color=%d;break> 加载脚本：<color=%d>%d<color=%d;break>"
                  " 运行脚本：<color=%d>%d<color=%d;break>",
                  c, f(0), w, c, f(1), w, c, f(2), w, c, f(3), w, c, f(4), w, c, f(5), w, c, f(6), w, c, f(7), w, c,
                  f(8), w, c, f(9), w, c, f(10), w);
    ShowInformation(core, text);
}

void ShowScreenSettings(ZuzoZizoSystem& core)
{
    char text[512];
    const int c = kFigureColour, w = kTextColour;
    std::snprintf(text, sizeof text,
                  "屏幕逻辑宽度:/c(%d)%d/c(%d)/n 屏幕逻辑高度:/c(%d)%d/c(%d)/n\t"
                  "屏幕设备宽度:/c(%d)%d/c(%d)/n 屏幕设备高度:/c(%d)%d/c(%d)/n 鼠标移动速度:/c(%d)%d/c(%d)/n",
                  c, core.GetLogicalWidth(), w, c, core.GetLogicalHeight(), w, c, core.GetDeviceWidth(), w, c,
                  core.GetDeviceHeight(), w, c, core.GetMouseSpeed(), w);
    ShowInformation(core, text);
}

int DrawEngineOverlays(ZuzoZizoSystem& core)
{
    CDC* overlay = core.GetOverlayBuffer();
    CDC* logical = core.GetLogicalBuffer();
    if (!overlay || !logical)
        return 0;
    // The copy comes first because it covers the whole overlay buffer. Drawing on the copy leaves
    // the logical frame free of overlay marks.
    overlay->BitBlt(0, 0, core.GetLogicalWidth(), core.GetLogicalHeight(), logical, 0, 0, SRCCOPY);
    // The game's own overlay goes before the engine's, so the frame time and the outlines lie on
    // top of it.
    core.OnDrawOverlay();
    if (core.GetShowFrameTime()) {
        char text[32];
        std::snprintf(text, sizeof text, "FCT:%d", core.GetAverageFrameTime());
        overlay->TextOut(0, 0, text, int(std::strlen(text)));
    }
    if (core.GetShowDirtyAreas()) {
        for (const RECT& r : core.GetScreen()->DirtyRects()) {
            // LineTo leaves out its end point but moves the pen there, so the next side draws that
            // corner and the fourth side closes the outline.
            overlay->MoveTo(r.left, r.top);
            overlay->LineTo(r.right, r.top);
            overlay->LineTo(r.right, r.bottom);
            overlay->LineTo(r.left, r.bottom);
            overlay->LineTo(r.left, r.top);
        }
    }
    return 1;
}
