/*
 * Hosts the engine in an MFC form view: it starts the attached system, drives it with two timers
 * and passes window input to it. AttachSystem comes first, then the screen is built, either at the
 * initial update or when the game-entered message arrives, depending on the start mode. That
 * message also starts the timers and the system. From then on one timer renders frames and
 * invalidates the view, whose drawing presents the result, while the other polls the cursor.
 * Mouse, key and size handlers reach the system only once it reports itself initialised.
 */
#include "engine/runtime/host_view.h"

#include <numeric>

#include "engine/foundation/resource_manager.h"
#include "engine/runtime/engine_clock.h"
#include "engine/runtime/engine_runtime_tools.h"
#include "engine/runtime/mouse_controller.h"
#include "engine/runtime/zuzo_zizo_system.h"
#include "framework/framework_messages.h"

IMPLEMENT_DYNCREATE(CQNGameTableView, CGameTableView)

namespace {

// WM_KEYDOWN to 0x108: the keyboard messages.
bool IsKeyboardMessage(UINT message) { return message >= WM_KEYDOWN && message <= 0x108; }

}  // namespace

CQNGameTableView::CQNGameTableView() : CGameTableView(kTemplateId) {}

CQNGameTableView::~CQNGameTableView() = default;

int CQNGameTableView::AttachSystem(ZuzoZizoSystem* system)
{
    // The engine's popups, debug commands and overlays are there before any
    // core runs.
    InstallEngineRuntimeTools();
    // The pointer is kept even if OnInit refuses, so a return of 0 does not mean the view is
    // detached.
    m_system = system;
    if (!system || !system->OnInit())
        return 0;
    system->InitDefaults();
    system->OnSetup();
    system->Init();
    return 1;
}

void CQNGameTableView::SetStartMode(int mode)
{
    // The mode decides who calls BuildScreen, so it is frozen once the engine has started. For
    // mode 1 it must be set before the initial update.
    if (!m_started)
        m_startMode = mode;
}

void CQNGameTableView::BuildScreen()
{
    // The screen needs both a system and a real window, so in mode 1 the system must be attached
    // before the initial update; otherwise this returns without building.
    if (m_started || !m_system || !m_hWnd)
        return;
    CDC* dc = GetWindowDC();
    // The device context is borrowed for the whole setup and given back at the end, so an early
    // return added in between would leak it.
    m_system->InitScreen(dc, GetViewWidth(), GetViewHeight());
    CRect window;
    GetWindowRect(&window);
    // The origin is in screen coordinates. It is set before OnScreenReady so that the system's own
    // code already finds it there.
    m_system->SetWindowOrigin(window.left, window.top);
    m_system->OnScreenReady();
    m_system->OnLoadResources();
    ReleaseDC(dc);
}

void CQNGameTableView::KillTimers()
{
    // The member KillTimer needs an existing window, so a call before creation or after
    // destruction does nothing.
    if (!m_hWnd)
        return;
    KillTimer(m_frameTimerId);
    KillTimer(m_tickTimerId);
}

int CQNGameTableView::FrameTimeAverage(int duration)
{
    // The index is wrapped before use, because the increment below may leave it one past the end.
    m_ringIndex %= kFrameRing;
    m_frameTimes[m_ringIndex++] = duration;
    const int64_t sum = std::accumulate(m_frameTimes.begin(), m_frameTimes.end(), int64_t{0});
    // The divisor is the full ring length from the first frame on, so early averages still include
    // the slots' starting values.
    return int(sum / kFrameRing);
}

void CQNGameTableView::OnInitialUpdate()
{
    CGameTableView::OnInitialUpdate();
    if (m_startMode == 1)
        BuildScreen();
}

void CQNGameTableView::OnStartEngine()
{
    if (!m_system)
        return;
    // Mode 0 builds the screen this late, but still before the timers and OnStart, which can then
    // rely on it.
    if (m_startMode == 0)
        BuildScreen();
    // Timer messages arrive through the message loop, so no frame runs between here and OnStart
    // unless one of these calls pumps messages itself.
    SetTimer(m_frameTimerId, kFrameTimerMs);
    m_tickTimerId = ResourceManager::Instance().NewTimerId();
    SetTimer(m_tickTimerId, kTickMs);
    m_system->OnGlobalInit();
    m_system->OnStart();
    m_started = 1;
    // OnSize skips the layout until m_started is set, so in mode 1, where the screen was built
    // earlier, the layout is requested here.
    if (m_startMode == 1)
        m_system->OnLayout();
}

LRESULT CQNGameTableView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GAME_ENTERED) {
        // The message ends here and is not passed to the base class.
        OnStartEngine();
        return 0;
    }
    return CGameTableView::WindowProc(message, wParam, lParam);
}

void CQNGameTableView::RunFrame()
{
    ZuzoZizoSystem& core = *m_system;
    // Messages are pumped on every timer tick, even when no frame is due, so their delivery does
    // not depend on the frame rate.
    core.PumpMessages();
    if (!core.FrameDue())
        return;
    const uint32_t start = GetEngineTime();
    core.OnBeforeRender();
    if (core.World().HasWork())
        core.World().Tick();
    core.Render();
    core.OnAfterRender();
    const RECT device{0, 0, core.GetDeviceWidth(), core.GetDeviceHeight()};
    // FALSE keeps Windows from erasing the background first, which would flicker. The finished
    // picture reaches the window later, through OnDraw.
    InvalidateRect(&device, FALSE);
    // The measured time runs from OnBeforeRender to the invalidation; message pumping and
    // presenting are not part of it.
    core.SetAverageFrameTime(FrameTimeAverage(int(GetEngineTime() - start)));
}

void CQNGameTableView::TrackCursor()
{
    // The cursor is polled because a window gets no ordinary mouse moves once the pointer has left
    // it. Position and window rectangle are both in screen coordinates, so they compare directly.
    POINT cursor{};
    ::GetCursorPos(&cursor);
    CRect window;
    GetWindowRect(&window);
    // PtInRect leaves out the right and bottom edges: for a window from 100 to 900, x 899 is
    // inside and 900 is not.
    const bool inside = window.PtInRect(cursor);
    // Enter and leave are sent only when the state changes, while the hover tick below repeats on
    // every tick inside.
    if (!inside && m_mouseInside) {
        m_mouseInside = 0;
        m_system->OnMouseLeaveView();
    } else if (inside && !m_mouseInside) {
        m_mouseInside = 1;
        m_system->OnMouseEnterView();
    }
    if (inside)
        m_system->OnHoverTick(m_tickTimerId);
}

void CQNGameTableView::OnTimer(UINT_PTR id)
{
    if (!m_system)
        return;
    if (id == m_frameTimerId)
        RunFrame();
    else if (id == m_tickTimerId)
        TrackCursor();
    else
        m_system->OnTimer(id);
}

ZuzoZizoSystem* CQNGameTableView::InputCore() const
{
    // Input can arrive before AttachSystem or before initialisation is complete; the handlers that
    // ask here then drop it.
    return m_system && m_system->IsInitialised() ? m_system : nullptr;
}

BOOL CQNGameTableView::OnSetCursor(CWnd*, UINT, UINT)
{
    if (MouseController* mouse = m_system ? m_system->GetMouseController() : nullptr)
        mouse->ApplyCursor();
    // The base class is not called, so default handling cannot put the window class's cursor back
    // over the one just applied.
    return FALSE;
}

void CQNGameTableView::OnMouseMove(UINT flags, CPoint point)
{
    if (ZuzoZizoSystem* core = InputCore())
        core->OnMouseMove(flags, point.x, point.y);
}

BOOL CQNGameTableView::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // Windows gives the wheel's point in screen coordinates, unlike the other mouse messages, and
    // it is passed on unchanged.
    if (ZuzoZizoSystem* core = InputCore())
        core->OnMouseWheel(flags, delta, point.x, point.y);
    // TRUE marks the wheel as handled whether or not a core took it.
    return TRUE;
}

void CQNGameTableView::OnLButtonDown(UINT flags, CPoint point)
{
    if (ZuzoZizoSystem* core = InputCore())
        core->OnLButtonDown(flags, point.x, point.y);
}

// The second press of a double click is a press like the first; the mouse
// controller tells double clicks itself.
void CQNGameTableView::OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }

void CQNGameTableView::OnLButtonUp(UINT flags, CPoint point)
{
    if (ZuzoZizoSystem* core = InputCore())
        core->OnLButtonUp(flags, point.x, point.y);
}

void CQNGameTableView::OnRButtonDown(UINT flags, CPoint point)
{
    if (ZuzoZizoSystem* core = InputCore())
        core->OnRButtonDown(flags, point.x, point.y);
}

void CQNGameTableView::OnRButtonUp(UINT flags, CPoint point)
{
    if (ZuzoZizoSystem* core = InputCore())
        core->OnRButtonUp(flags, point.x, point.y);
}

void CQNGameTableView::OnMButtonDown(UINT flags, CPoint point)
{
    if (ZuzoZizoSystem* core = InputCore())
        core->OnMButtonDown(flags, point.x, point.y);
}

void CQNGameTableView::OnMButtonUp(UINT flags, CPoint point)
{
    if (ZuzoZizoSystem* core = InputCore())
        core->OnMButtonUp(flags, point.x, point.y);
}

void CQNGameTableView::OnKeyDown(UINT vk, UINT repeat, UINT flags)
{
    if (ZuzoZizoSystem* core = InputCore())
        core->OnKeyDown(vk, repeat, flags);
    // Default handling follows in any case, with the original message, so the system cannot
    // swallow a key here.
    Default();
}

void CQNGameTableView::OnKeyUp(UINT vk, UINT repeat, UINT flags)
{
    if (ZuzoZizoSystem* core = InputCore())
        core->OnKeyUp(vk, repeat, flags);
    Default();
}

BOOL CQNGameTableView::PreTranslateMessage(MSG* msg)
{
    if (msg && IsKeyboardMessage(msg->message)) {
        // Keys of the form's child windows reach the view's handlers too. A
        // key for the view itself is dispatched to it anyway: sending it as
        // well would handle it twice.
        if (msg->hwnd != m_hWnd)
            SendMessage(msg->message, msg->wParam, msg->lParam);
        // FALSE lets the key go on to its own window, so a Tab in a child edit box reaches the
        // view first and the box afterwards. Returning here also bypasses the form view's dialog
        // key handling, which could otherwise use the key up.
        return FALSE;
    }
    return CFormView::PreTranslateMessage(msg);
}

void CQNGameTableView::OnSize(UINT type, int cx, int cy)
{
    // The scroll view's handler is called directly, passing over the handlers of the classes
    // between it and this one.
    CScrollView::OnSize(type, cx, cy);
    // The size is recorded even without a core, so it is current before the system is ready.
    m_lastWidth = cx;
    m_lastHeight = cy;
    ZuzoZizoSystem* core = InputCore();
    if (!core)
        return;
    CDC* dc = GetDC();
    // The resize and the new origin come before the layout, which can then work with the new
    // measurements.
    core->OnResize(dc, cx, cy);
    CRect window;
    GetWindowRect(&window);
    core->SetWindowOrigin(window.left, window.top);
    if (m_started)
        core->OnLayout();
    ReleaseDC(dc);
}

void CQNGameTableView::OnDraw(CDC* dc)
{
    if (m_system)
        m_system->Present(dc);
}

void CQNGameTableView::OnDestroy()
{
    // Cleanup runs before the base handler, while the window handle still exists for anything the
    // system has to release.
    if (m_system)
        m_system->Cleanup();
    CGameTableView::OnDestroy();
}
