// CWnd: a window in the platform core's window table, backed (on the main
// thread) by a Qt widget that turns Qt's events into window messages.
//
// Dispatch: WindowProc -> OnWndMsg, which calls the virtual handler of the
// message (OnPaint, OnTimer, OnLButtonDown, ...); a handler that is not
// overridden calls Default(), i.e. DefWindowProc with the message's own
// parameters, where the standard controls keep their behaviour. Messages
// without a handler (WM_APP + n and the like) reach WindowProc, which derived
// classes override, and then DefWindowProc.
//
// Control notifications: a WM_COMMAND or WM_NOTIFY from a child is first
// offered to that child's OnChildNotify (reflection); when it does not take it
// the parent's OnCommand/OnNotify runs. WM_CTLCOLOR, WM_DRAWITEM and
// WM_MEASUREITEM are reflected by the base handlers (CWnd::OnCtlColor, ...)
// as MFC does, so a parent that overrides OnCtlColor decides by itself.
//
// Input arrives as Windows delivers it: WM_SETCURSOR before mouse messages,
// down, up, double click (for classes with CS_DBLCLKS), up; while a window has
// the capture every mouse message goes to it. Input messages pass through
// PreTranslateMessage of the target and its parents first (dialogs use it for
// Enter, Escape and Tab).
//
// Windows created on a thread other than the main one have no widget: they
// receive messages and timers but never paint (hidden helper windows).
#pragma once
#include <string>

#include "platform/core/message_queue.h"
#include "platform/gui/dc.h"
#include "platform/gui/object.h"
#include "platform/gui/window_types.h"

class QWidget;
class CScrollBar;
class CMenu;

class CWnd : public CObject {
    DECLARE_DYNAMIC(CWnd)

public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }
    // The object of a live window (null for a dead or foreign handle).
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd) { return FromHandle(hwnd); }

    // Creation. className: null or a name from AfxRegisterWndClass for a
    // plain window; "STATIC", "BUTTON", "EDIT", "COMBOBOX" are honoured by
    // the control classes. rect is in the parent's client coordinates (screen
    // coordinates for top-level windows).
    virtual BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, void* context = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                          const RECT& rect, CWnd* parent, UINT id, void* param = nullptr);
    BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU idOrMenu, void* param = nullptr);
    virtual BOOL DestroyWindow();
    // Takes over a window created from a template (DDX_Control).
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual void PreSubclassWindow();
    virtual void PostNcDestroy();
    virtual BOOL PreTranslateMessage(MSG* msg);

    // Messages.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default();
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Reflected notifications and colours of this control (see above).
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The reflected WM_CTLCOLOR: a brush takes it, null leaves it to the parent.
    virtual HBRUSH CtlColor(CDC* dc, UINT ctlColor);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);
    const MSG* GetCurrentMessage() const { return &m_currentMsg; }

    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, void* unusedProc = nullptr);
    BOOL KillTimer(UINT_PTR id);

    // Handlers; each default calls Default().
    virtual int OnCreate(CREATESTRUCT* cs);
    virtual void OnDestroy();
    virtual void OnNcDestroy();
    virtual void OnClose();
    virtual void OnPaint();
    virtual BOOL OnEraseBkgnd(CDC* dc);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnMove(int x, int y);
    virtual void OnShowWindow(BOOL show, UINT status);
    virtual void OnWindowPosChanging(WINDOWPOS* pos);
    virtual void OnWindowPosChanged(WINDOWPOS* pos);
    virtual void OnGetMinMaxInfo(MINMAXINFO* info);
    virtual void OnSetFocus(CWnd* oldWnd);
    virtual void OnKillFocus(CWnd* newWnd);
    virtual void OnEnable(BOOL enable);
    virtual void OnActivate(UINT state, CWnd* other, BOOL minimized);
    virtual void OnCancelMode();
    virtual void OnSysColorChange();
    virtual void OnCaptureChanged(CWnd* newCapture);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnRButtonUp(UINT flags, CPoint point);
    virtual void OnRButtonDblClk(UINT flags, CPoint point);
    virtual void OnMButtonDown(UINT flags, CPoint point);
    virtual void OnMButtonUp(UINT flags, CPoint point);
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    virtual void OnMouseLeave();
    virtual void OnMouseHover(UINT flags, CPoint point);
    virtual void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT vk, UINT repeat, UINT flags);
    virtual void OnChar(UINT ch, UINT repeat, UINT flags);
    virtual void OnSysKeyDown(UINT vk, UINT repeat, UINT flags);
    virtual BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    virtual HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    virtual void OnDrawItem(int id, DRAWITEMSTRUCT* dis);
    virtual void OnMeasureItem(int id, MEASUREITEMSTRUCT* mis);
    virtual UINT OnGetDlgCode();
    virtual BOOL OnCopyData(CWnd* from, COPYDATASTRUCT* data);
    virtual void OnContextMenu(CWnd* wnd, CPoint point);
    virtual void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    virtual void OnVScroll(UINT code, UINT pos, CScrollBar* bar);

    // State.
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL IsWindowEnabled() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT* rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetWindowRect(RECT* rect) const;
    void GetClientRect(RECT* rect) const;
    void ClientToScreen(POINT* p) const;
    void ClientToScreen(RECT* r) const;
    void ScreenToClient(POINT* p) const;
    void ScreenToClient(RECT* r) const;
    void MapWindowPoints(CWnd* to, RECT* r) const;
    void MapWindowPoints(CWnd* to, POINT* points, UINT count) const;
    void CenterWindow(CWnd* alternateOwner = nullptr);
    BOOL IsIconic() const { return FALSE; }
    BOOL IsZoomed() const;
    BOOL SetForegroundWindow();
    void BringWindowToTop();

    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* newParent);
    CWnd* GetOwner() const;
    void SetOwner(CWnd* owner);
    CWnd* GetTopLevelParent() const;
    CWnd* GetParentFrame() const;
    CWnd* GetSafeOwner() const;
    CWnd* GetDlgItem(int id) const;
    void GetDlgItem(int id, HWND* out) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    CWnd* GetWindow(UINT command) const;
    CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    void SetDlgItemText(int id, const char* text);
    int GetDlgItemText(int id, std::string& out) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);

    void SetWindowText(const char* text);
    void SetWindowText(const std::string& text) { SetWindowText(text.c_str()); }
    int GetWindowText(char* out, int size) const;
    void GetWindowText(std::string& out) const;
    std::string GetWindowText() const;
    int GetWindowTextLength() const;
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    HICON SetIcon(HICON icon, BOOL big);

    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    static CWnd* GetActiveWindow();
    static CWnd* GetForegroundWindow();
    static CWnd* GetDesktopWindow();
    static CWnd* WindowFromPoint(POINT screenPoint);
    CWnd* ChildWindowFromPoint(POINT clientPoint) const;

    // Invalidation and painting.
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void InvalidateRgn(CRgn* region, BOOL erase = TRUE);
    void ValidateRect(const RECT* rect);
    void UpdateWindow();
    BOOL RedrawWindow(const RECT* rect = nullptr, CRgn* region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    BOOL GetUpdateRect(RECT* rect, BOOL erase = FALSE) const;
    void SetRedraw(BOOL redraw = TRUE);
    CDC* GetDC();
    CDC* GetWindowDC() { return GetDC(); }
    int ReleaseDC(CDC* dc);

    int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);
    BOOL IsChild(const CWnd* other) const;
    // The widget that shows this window (null without one). The layer's own
    // glue and tests use it; program code never does.
    QWidget* GetWidget() const;

    struct State;
    State* state() const { return m_state; }

protected:
    MSG m_currentMsg{};

private:
    friend struct WindowSystem;
    State* m_state = nullptr;
};

// Window classes: AfxRegisterWndClass returns a class name that keeps the
// style (CS_DBLCLKS), cursor and background brush for windows created with it.
const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                HICON icon = nullptr);

// Named window classes, for a control whose class a dialog template names:
// the class style, cursor and background of the windows created with it.
// Every window runs the layer's own dispatch, so a class has no procedure.
struct WNDCLASS {
    UINT style;
    HINSTANCE hInstance;
    HCURSOR hCursor;
    HBRUSH hbrBackground;  // a brush, or COLOR_xxx + 1
    const char* lpszClassName;
};
BOOL GetClassInfo(HINSTANCE instance, const char* className, WNDCLASS* out);
// TRUE when the class is registered now or was already; FALSE without a name.
BOOL AfxRegisterClass(WNDCLASS* wndClass);

// Free-function forms of the window calls.
BOOL ShowWindow(HWND hwnd, int command);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* p);
BOOL ScreenToClient(HWND hwnd, POINT* p);
HWND GetParent(HWND hwnd);
HWND GetDlgItem(HWND hwnd, int id);
int GetDlgCtrlID(HWND hwnd);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
BOOL SetWindowText(HWND hwnd, const char* text);
int GetWindowText(HWND hwnd, char* out, int size);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND GetDesktopWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND WindowFromPoint(POINT screenPoint);
BOOL GetCursorPos(POINT* p);
BOOL SetCursorPos(int x, int y);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
BOOL TrackMouseEvent(TRACKMOUSEEVENT* request);
BOOL _TrackMouseEvent(TRACKMOUSEEVENT* request);
short GetKeyState(int vk);
short GetAsyncKeyState(int vk);
UINT GetDoubleClickTime();

namespace platform {

// Input for headless tests, delivered through Qt as a user's would be: the
// point is in the client coordinates of window; the message goes to the child
// window under it (or to the capture). WM_LBUTTONDBLCLK stands for the second
// press of a double click.
void SimulateMouse(CWnd* window, UINT message, POINT clientPoint, WPARAM keys = 0);
// A key press and release (WM_KEYDOWN, WM_CHAR for text keys, WM_KEYUP) to the
// focus window.
void SimulateKey(UINT vk);
// Types GBK text into the focus window (one WM_CHAR per byte).
void SimulateText(const char* gbk);
// Moves the simulated cursor out of every window (WM_MOUSELEAVE).
void SimulateMouseLeaveAll();
// The client area as last painted (32-bit, alpha 255 where painted).
bool GrabClientPixels(CWnd* window, int x, int y, COLORREF* out);

// Input seen as Windows keeps it in the queue, for a loop of one's own (an
// in-place editor that ends on a click elsewhere): while a filter is set,
// every mouse and key message meets it first, before PreTranslateMessage
// and the target; true means the filter took it and it goes no further.
// Returns the filter it replaces, which the caller puts back when done.
using InputFilter = std::function<bool(const MSG& msg)>;
InputFilter SetInputFilter(InputFilter filter);

}  // namespace platform
