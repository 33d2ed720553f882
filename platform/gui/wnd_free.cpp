// Free-function forms of the window calls, and the desktop window.
#include "platform/gui/window_state.h"

using platform::gui::FindState;

namespace platform::gui {

// The desktop has a handle in the core's table but no widget; its DC shows
// the visible top-level windows.
HWND DesktopHandle()
{
    // A function-local static is initialised once even when several threads arrive together, so
    // all callers get the same handle. Its procedure answers 0 to any message.
    static HWND desktop = platform::CreateMessageWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    return desktop;
}

}  // namespace platform::gui

namespace {
// Returns the object behind a handle, or null. The functions below turn null into FALSE, 0 or a
// null handle, so a call on an unknown window has no effect.
CWnd* W(HWND h) { return CWnd::FromHandle(h); }
}  // namespace

CWnd* CWnd::GetDesktopWindow()
{
    // Made whole inside the static's own initialisation: windows are created
    // from several threads, and each of them may ask first.
    static CWnd* const desktop = [] {
        // The object lives until the program ends, so callers must neither delete nor destroy it.
        static CWnd wnd;
        // The handle is set before the outer static counts as initialised, so no thread can get
        // the object with an empty m_hWnd.
        wnd.m_hWnd = platform::gui::DesktopHandle();
        return &wnd;
    }();
    return desktop;
}

HWND GetDesktopWindow() { return platform::gui::DesktopHandle(); }

BOOL ShowWindow(HWND h, int command) { return W(h) ? W(h)->ShowWindow(command) : FALSE; }
BOOL IsWindowVisible(HWND h) { return W(h) ? W(h)->IsWindowVisible() : FALSE; }
BOOL IsWindowEnabled(HWND h) { return W(h) ? W(h)->IsWindowEnabled() : FALSE; }
BOOL EnableWindow(HWND h, BOOL enable) { return W(h) ? W(h)->EnableWindow(enable) : FALSE; }

BOOL MoveWindow(HWND h, int x, int y, int width, int height, BOOL repaint)
{
    if (!W(h))
        return FALSE;
    W(h)->MoveWindow(x, y, width, height, repaint);
    return TRUE;
}

BOOL SetWindowPos(HWND h, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    // Null stays null and a known window becomes its CWnd. A special value such as HWND_TOPMOST
    // has no CWnd and goes through as a bare pointer, which the member function may compare but
    // must never dereference.
    return W(h) ? W(h)->SetWindowPos(reinterpret_cast<const CWnd*>(insertAfter) == nullptr
                                         ? nullptr
                                         : (W(insertAfter) ? W(insertAfter) : reinterpret_cast<const CWnd*>(insertAfter)),
                                     x, y, cx, cy, flags)
                : FALSE;
}

BOOL GetWindowRect(HWND h, RECT* rect)
{
    // The desktop has no widget to measure, so its rectangle is the screen size from the system
    // metrics, starting at 0,0.
    if (h == GetDesktopWindow() && rect) {
        *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        return TRUE;
    }
    if (!W(h))
        return FALSE;
    W(h)->GetWindowRect(rect);
    return TRUE;
}

BOOL GetClientRect(HWND h, RECT* rect)
{
    // The desktop has no border, so its client area and its window rectangle are the same.
    if (h == GetDesktopWindow())
        return GetWindowRect(h, rect);
    if (!W(h))
        return FALSE;
    W(h)->GetClientRect(rect);
    return TRUE;
}

BOOL ClientToScreen(HWND h, POINT* p)
{
    if (!W(h))
        return FALSE;
    W(h)->ClientToScreen(p);
    return TRUE;
}

BOOL ScreenToClient(HWND h, POINT* p)
{
    if (!W(h))
        return FALSE;
    W(h)->ScreenToClient(p);
    return TRUE;
}

// A child gives its parent and a top-level window gives its owner, as Windows does. The stored
// handle may belong to a window already gone, so it is returned only while a CWnd still stands
// behind it.
HWND GetParent(HWND h)
{
    const std::shared_ptr<CWnd::State> st = platform::gui::HoldState(h);
    if (!st)
        return nullptr;
    const HWND parent = st->parent ? st->parent : st->owner;
    return CWnd::FromHandle(parent) ? parent : nullptr;
}

HWND GetDlgItem(HWND h, int id)
{
    CWnd* c = W(h) ? W(h)->GetDlgItem(id) : nullptr;
    return c ? c->m_hWnd : nullptr;
}

int GetDlgCtrlID(HWND h) { return W(h) ? W(h)->GetDlgCtrlID() : 0; }

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    CWnd* n = W(dialog) ? W(dialog)->GetNextDlgTabItem(W(control), previous) : nullptr;
    return n ? n->m_hWnd : nullptr;
}

// Other threads call these by handle: the state is held while it is read.
LONG GetWindowLong(HWND h, int index)
{
    const std::shared_ptr<CWnd::State> st = platform::gui::HoldState(h);
    if (!st)
        return 0;
    switch (index) {
    case GWL_STYLE: return LONG(st->style);
    case GWL_EXSTYLE: return LONG(st->exStyle);
    case GWL_ID: return st->id;
    case GWL_USERDATA: return st->userData;
    default: return 0;
    }
}

LONG SetWindowLong(HWND h, int index, LONG value)
{
    const std::shared_ptr<CWnd::State> st = platform::gui::HoldState(h);
    if (!st)
        return 0;
    // The old value is read before the switch writes the new one. For an index not listed,
    // GetWindowLong gives 0 and nothing is changed.
    LONG previous = GetWindowLong(h, index);
    switch (index) {
    case GWL_STYLE: {
        // Visibility cannot be changed through the style: the current WS_VISIBLE bit is kept
        // whatever the caller passes. A visible window given 0x40000000 ends with 0x50000000,
        // because WS_VISIBLE is 0x10000000. This stops the bit from parting from what is on
        // screen.
        DWORD visible = st->style & WS_VISIBLE;
        st->style = (DWORD(value) & ~WS_VISIBLE) | visible;
        break;
    }
    case GWL_EXSTYLE: st->exStyle = DWORD(value); break;
    case GWL_ID: st->id = value; break;
    case GWL_USERDATA: st->userData = value; break;
    default: break;
    }
    return previous;
}

BOOL SetWindowText(HWND h, const char* text)
{
    if (!W(h))
        return FALSE;
    W(h)->SetWindowText(text);
    return TRUE;
}

int GetWindowText(HWND h, char* out, int size) { return W(h) ? W(h)->GetWindowText(out, size) : 0; }

BOOL InvalidateRect(HWND h, const RECT* rect, BOOL erase)
{
    if (!W(h))
        return FALSE;
    W(h)->InvalidateRect(rect, erase);
    return TRUE;
}

BOOL UpdateWindow(HWND h)
{
    if (!W(h))
        return FALSE;
    W(h)->UpdateWindow();
    return TRUE;
}

BOOL RedrawWindow(HWND h, const RECT* rect, HRGN region, UINT flags)
{
    // A null region must stay null instead of being wrapped, so that the member function can tell
    // that no region was given.
    return W(h) ? W(h)->RedrawWindow(rect, region ? CRgn::FromHandle(region) : nullptr, flags) : FALSE;
}
