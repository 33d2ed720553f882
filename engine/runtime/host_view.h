// The table pane that hosts the engine: it gives the engine core a window
// to draw in, the ticks that drive its frames (a frame timer that drains the
// engine's queue at every message and runs a frame whenever the frame
// interval has passed, and a 100 ms tick that tracks the cursor entering and
// leaving the view), the input, the size and the paint messages. The view
// refers to the core; it never owns or deletes it.
#pragma once
#include <array>
#include <cstdint>

#include "engine/runtime/engine_core_tools.h"
#include "framework/game_table_view.h"

class ZuzoZizoSystem;

class CQNGameTableView : public CGameTableView, public EngineHostView {
    DECLARE_DYNCREATE(CQNGameTableView)

public:
    static constexpr UINT kTemplateId = 140;
    static constexpr int kFrameRing = 100;
    // The frame timer asks for 1 ms; the window layer gives its minimum.
    static constexpr UINT kFrameTimerMs = 1;
    static constexpr UINT kTickMs = 100;

    CQNGameTableView();
    ~CQNGameTableView() override;

    // Attaches the core and initialises it; 0 when the core refuses.
    int AttachSystem(ZuzoZizoSystem* system);
    // 0: the screen is built when the engine starts; 1: at the initial
    // update, with one more layout at the start. Ignored once started.
    void SetStartMode(int mode);
    void BuildScreen();
    void KillTimers() override;
    // Keeps the duration in the ring of the last 100 frames and returns
    // their mean (frames not yet run count as 0).
    int FrameTimeAverage(int duration);

    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    ZuzoZizoSystem* GetSystem() const { return m_system; }
    int IsStarted() const { return m_started; }
    int GetStartMode() const { return m_startMode; }
    int IsMouseInside() const { return m_mouseInside; }
    UINT_PTR GetFrameTimerId() const { return m_frameTimerId; }
    UINT_PTR GetTickTimerId() const { return m_tickTimerId; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnStartEngine();
    void OnTimer(UINT_PTR id) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnMButtonDown(UINT flags, CPoint point) override;
    void OnMButtonUp(UINT flags, CPoint point) override;
    void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT vk, UINT repeat, UINT flags) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;

private:
    // The core that takes input: attached and with its screen built.
    ZuzoZizoSystem* InputCore() const;
    void RunFrame();
    void TrackCursor();

    ZuzoZizoSystem* m_system = nullptr;
    std::array<int32_t, kFrameRing> m_frameTimes{};
    uint32_t m_ringIndex = 0;
    int m_mouseInside = 0;
    UINT_PTR m_frameTimerId = 0;
    UINT_PTR m_tickTimerId = 0;
    int m_started = 0;
    int m_startMode = 0;
};
