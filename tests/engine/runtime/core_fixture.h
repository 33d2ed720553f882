// An engine core attached and given a screen as the host view does it, on
// the manual clock, under a visible main window; pictures written as
// packages and registered with the resource registry.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/resource_manager.h"
#include "engine/runtime/engine_clock.h"
#include "engine/runtime/engine_core_tools.h"
#include "engine/runtime/mouse_controller.h"
#include "engine/runtime/zuzo_zizo_system.h"
#include "framework/framework_messages.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_table_view.h"
#include "platform/base/clock.h"
#include "platform/gui/app.h"
#include "tests/support/memory_canvas.h"
#include "tools/pps/pps_encoder.h"

namespace core_test {

// Canvas pixel (B, G, R, A as a little-endian word) of an opaque colour.
constexpr uint32_t Opaque(uint8_t r, uint8_t g, uint8_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }

inline void WriteFile(const std::string& path, const pps::Bytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A package of frames of 4-byte pixels, written under pictures/ and
// registered (loaded at once) under its stem; the resource id.
inline uint32_t AddPicture(const std::string& stem, int width, int height, int frames,
                           const std::function<uint32_t(int frame, int x, int y)>& pixel,
                           const std::vector<int32_t>& times = {})
{
    pps::Picture picture;
    picture.flags = 0x8 | (times.empty() ? 0u : 0x10u);
    picture.width = uint16_t(width);
    picture.height = uint16_t(height);
    for (int f = 0; f < frames; ++f) {
        pps::Frame frame;
        frame.pixels.resize(std::size_t(width) * height * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t p = pixel(f, x, y);
                std::memcpy(&frame.pixels[(std::size_t(y) * width + x) * 4], &p, 4);
            }
        frame.time = times.empty() ? 0 : times[std::size_t(f) % times.size()];
        picture.frames.push_back(std::move(frame));
    }
    std::filesystem::create_directories("pictures");
    const std::string path = "pictures/" + stem + ".pps";
    WriteFile(path, pps::EncodePps(picture));
    return ResourceManager::Instance().RegisterFile(path.c_str(), stem.c_str(), ".imge", TRUE, 0);
}

inline uint32_t AddPlainPicture(const std::string& stem, int width, int height, uint32_t colour, int frames = 1,
                                const std::vector<int32_t>& times = {})
{
    return AddPicture(stem, width, height, frames, [colour](int, int, int) { return colour; }, times);
}

// The main window's table pane, as the host view is to the core's clean-up.
class HostView : public CGameTableView, public EngineHostView {
public:
    HostView() : CGameTableView(140) {}
    void KillTimers() override { ++killed; }
    int killed = 0;
};

// The chat pane: the lines the framework appends to it.
class ChatPane : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CHAT_APPEND)
            lines.push_back(reinterpret_cast<const char*>(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::string> lines;
};

class MainFrame : public CGameFrameWnd {
public:
    CGameTableView* GetTableView() override { return view; }
    CWnd* GetChatView() override { return chat; }
    HostView* view = nullptr;
    ChatPane* chat = nullptr;
};

// One application object for the test program; the main window is made per test.
inline CWinApp& TestApp()
{
    static CWinApp app("engine core test");
    return app;
}

// A core that records what reaches its hooks.
class RecordingCore : public ZuzoZizoSystem {
public:
    int OnEvent(ControlMessage& message) override
    {
        events.push_back(message.code);
        if (const char* text = message.data.AsText())
            eventTexts.push_back(text);
        return 1;
    }
    int OnShowTip(const MessageData& data) override
    {
        tips.push_back(data.AsText() ? data.AsText() : "");
        return 7;
    }
    int OnHideTip() override { return 5; }
    std::vector<uint32_t> events;
    std::vector<std::string> eventTexts;
    std::vector<std::string> tips;
};

class CoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::UseManualClock(1000);
        GetEngineTime();
        frame = new MainFrame;  // a frame deletes itself when destroyed
        frame->view = &hostView;
        frame->chat = &chat;
        ASSERT_TRUE(frame->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 0));
        TestApp().m_pMainWnd = frame;
        ASSERT_TRUE(chat.CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    }
    void TearDown() override
    {
        if (core.IsInitialised())
            core.Cleanup();
        TestApp().m_pMainWnd = nullptr;
        chat.DestroyWindow();
        frame->DestroyWindow();
        platform::UseSystemClock();
    }

    // The host view's attach and screen build: a view of width x height,
    // with a fixed logical size when one is given.
    void Attach(int32_t width, int32_t height, int32_t logicalWidth = 0, int32_t logicalHeight = 0)
    {
        ASSERT_EQ(core.OnInit(), 1);
        core.InitDefaults();
        core.OnSetup();
        if (logicalWidth)
            core.SetLogicalSize(nullptr, logicalWidth, logicalHeight, 1);
        core.Init();
        core.InitScreen(&window.dc, width, height);
    }

    // Advances the manual clock and reads it, as a frame does.
    void Step(uint32_t ms)
    {
        platform::AdvanceManualClock(ms);
        GetEngineTime();
    }

    // Frames as the host view runs them, every frame interval, for ms.
    void RunFrames(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 30) {
            platform::AdvanceManualClock(30);
            core.PumpMessages();
            if (!core.FrameDue())
                continue;
            core.OnBeforeRender();
            if (core.World().HasWork())
                core.World().Tick();
            core.Render();
            core.OnAfterRender();
        }
        core.PumpMessages();
    }

    EntityManager& World() { return core.World(); }
    MouseController& Mouse() { return *core.GetMouseController(); }

    MemoryCanvas window{16, 16, RGB(0, 0, 0)};
    HostView hostView;
    ChatPane chat;
    MainFrame* frame = nullptr;
    RecordingCore core;
};

}  // namespace core_test
