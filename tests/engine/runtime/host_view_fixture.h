// The engine inside its table pane, as the main frame sets it up: a frame
// whose table pane is the host view, an engine core attached to it, on the
// manual clock with the window layer's timers.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "engine/runtime/engine_clock.h"
#include "engine/runtime/host_view.h"
#include "engine/runtime/zuzo_zizo_system.h"
#include "framework/framework_messages.h"
#include "framework/game_frame_wnd.h"
#include "platform/base/clock.h"
#include "platform/gui/app.h"
#include "platform/gui/dialog.h"
#include "tests/engine/runtime/core_fixture.h"

namespace host_test {

// A core that counts what reaches its hooks; each frame may take a while.
class CountingCore : public ZuzoZizoSystem {
public:
    void OnScreenReady() override { ++screens; }
    void OnStart() override { ++starts; }
    void OnLayout() override { ++layouts; }
    void OnBeforeRender() override
    {
        ++frames;
        if (frameWork)
            platform::AdvanceManualClock(frameWork);
    }
    void OnTimer(UINT_PTR id) override { timers.push_back(id); }
    void OnMouseEnterView() override { ++enters; }
    void OnMouseLeaveView() override
    {
        ++leaves;
        ZuzoZizoSystem::OnMouseLeaveView();
    }
    void OnHoverTick(UINT_PTR id) override
    {
        ++hoverTicks;
        ZuzoZizoSystem::OnHoverTick(id);
    }
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override
    {
        keysDown.push_back(key);
        ZuzoZizoSystem::OnKeyDown(key, repeat, flags);
    }
    void OnLButtonDown(UINT flags, int32_t x, int32_t y) override
    {
        ++presses;
        ZuzoZizoSystem::OnLButtonDown(flags, x, y);
    }
    void OnLButtonUp(UINT flags, int32_t x, int32_t y) override
    {
        ++releases;
        ZuzoZizoSystem::OnLButtonUp(flags, x, y);
    }
    void OnResize(CDC* dc, int32_t width, int32_t height) override
    {
        ++resizes;
        ZuzoZizoSystem::OnResize(dc, width, height);
    }
    int OnEvent(ControlMessage& message) override
    {
        events.push_back(message.code);
        return 1;
    }

    uint32_t frameWork = 0;  // ms each frame takes
    int screens = 0, starts = 0, layouts = 0, frames = 0, enters = 0, leaves = 0, hoverTicks = 0, presses = 0,
        releases = 0, resizes = 0;
    std::vector<UINT_PTR> timers;
    std::vector<UINT> keysDown;
    std::vector<uint32_t> events;
};

class MainFrame : public CGameFrameWnd {
public:
    CGameTableView* GetTableView() override { return view; }
    CQNGameTableView* view = nullptr;
};

using core_test::TestApp;

class HostViewTest : public testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    void SetUp() override
    {
        platform::UseManualClock(5000);
        GetEngineTime();
        if (!platform::FindDialogTemplate(CQNGameTableView::kTemplateId))
            platform::RegisterDialogTemplate(CQNGameTableView::kTemplateId,
                                             DialogTemplate{WS_CHILD, 0, 0, 0, 100, 100, nullptr, "宋体", 9, {}});
        frame = new MainFrame;  // frames and views delete themselves when destroyed
        ASSERT_TRUE(frame->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(40, 30, 40 + kWidth + 20, 30 + kHeight + 20),
                                    nullptr, 0));
        frame->KillTimer(CGameFrameWnd::kLobbyTimer);  // no lobby to look for here
        TestApp().m_pMainWnd = frame;
        view = new CQNGameTableView;
        frame->view = view;
        ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 10 + kWidth, 10 + kHeight), frame, 1));
        ::SetCursorPos(2000, 2000);
    }
    void TearDown() override
    {
        if (frame)
            frame->DestroyWindow();
        TestApp().m_pMainWnd = nullptr;
        // The main frame's end asks the thread's loop to quit; left pending,
        // that quit would hold back every timer of the next case.
        MSG quit;
        while (::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        platform::UseSystemClock();
    }

    // Attached and started as the main frame does it.
    void Start(int mode = 1)
    {
        view->SetStartMode(mode);
        ASSERT_EQ(view->AttachSystem(&core), 1);
        view->OnInitialUpdate();
        view->SendMessage(WM_GAME_ENTERED);
    }
    // The clock moves by ms in steps of the window layer's shortest timer,
    // and every due timer message is handled.
    void Run(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 10) {
            platform::AdvanceManualClock(10);
            platform::PumpMessages();
        }
    }
    POINT ScreenPoint(int x, int y) const
    {
        POINT p{x, y};
        ::ClientToScreen(view->m_hWnd, &p);
        return p;
    }

    MainFrame* frame = nullptr;
    CQNGameTableView* view = nullptr;
    CountingCore core;
};

}  // namespace host_test
