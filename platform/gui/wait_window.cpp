// Keeps the status window painted and its timers running while the
// user-interface thread waits, without dispatching anything else.
#include "platform/gui/wait_window.h"

#include <vector>

#include "platform/base/clock.h"
#include "platform/base/sync.h"
#include "platform/gui/window_state.h"

namespace {

HWND g_status = nullptr;

// The status window may belong to another thread: its states are held while
// they are read.
void Collect(HWND h, std::vector<HWND>& out)
{
    const std::shared_ptr<CWnd::State> st = platform::gui::HoldState(h);
    if (!st)
        return;
    out.push_back(h);
    for (HWND child : st->children)
        Collect(child, out);
}

}  // namespace

namespace platform {

void SetWaitStatusWindow(CWnd* window) { g_status = window ? window->m_hWnd : nullptr; }

CWnd* GetWaitStatusWindow() { return CWnd::FromHandle(g_status); }

void ServiceWaitStatusWindow()
{
    if (!g_status || !gui::FindState(g_status))
        return;
    std::vector<HWND> windows;
    Collect(g_status, windows);
    // Qt's events run inside PeekMessage: input meanwhile reaches no window,
    // and what other threads send waits, except to the status window (which
    // takes the answers that end the wait).
    gui::SetInputOnlyFor(g_status);
    HoldSentMessagesExcept(windows);
    // Only the timers of the status window and its children are taken off the
    // queue; every other message waits for the wait to end.
    for (HWND h : windows) {
        MSG msg;
        while (gui::FindState(h) && ::PeekMessage(&msg, h, WM_TIMER, WM_TIMER, PM_REMOVE))
            ::DispatchMessage(&msg);
    }
    gui::SetInputOnlyFor(nullptr);
    for (HWND h : windows)
        if (const std::shared_ptr<CWnd::State> st = gui::HoldState(h)) {
            gui::PaintNow(st.get());
            if (st->widget && st->object && st->object->IsWindowVisible())
                st->widget->repaint();
        }
    ReleaseSentMessages();
}

DWORD WaitRepaintingStatus(DWORD count, const HANDLE* handles, DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        DWORD left = milliseconds == INFINITE ? INFINITE : (elapsed >= milliseconds ? 0 : milliseconds - elapsed);
        DWORD slice = left == INFINITE ? 50 : std::min<DWORD>(left, 50);
        DWORD r = WaitForMultipleObjects(count, handles, FALSE, slice);
        if (r != WAIT_TIMEOUT)
            return r;
        if (left != INFINITE && GetTickCount() - start >= milliseconds)
            return WAIT_TIMEOUT;
        ServiceWaitStatusWindow();
    }
}

}  // namespace platform
