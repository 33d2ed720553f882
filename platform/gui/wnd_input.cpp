// The widget of a window: Qt's events become mouse and key messages, with
// Windows' capture, cursor, leave-tracking and focus rules.
#include <QApplication>
#include <QCursor>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QWheelEvent>
#include <cstdlib>

#include "platform/base/clock.h"
#include "platform/core/qt_text.h"
#include "platform/gui/dc.h"
#include "platform/gui/gdi_internal.h"
#include "platform/gui/window_state.h"

using platform::gui::FindState;

namespace platform::gui {
namespace {

// Feeds mouse and keyboard input from Qt widgets, or from the Simulate functions, through one path
// to the window procedures. MouseInput and KeyInput choose the target, WalkPreTranslate offers the
// message to the input filter and to the target and its parents, and what nobody takes is sent to
// the target. The globals here hold the current capture, focus, foreground and hovered windows as
// handles, not pointers. A handler may destroy a window at any step, so code that runs one looks
// the state up again with FindState before going on.
HWND g_capture = nullptr;
HWND g_focus = nullptr;
// Set through SetForeground; it answers both the active-window and the foreground-window queries.
HWND g_foreground = nullptr;
// The window that last had the mouse, even while another holds the capture. A change of this value
// is what triggers WM_MOUSELEAVE.
HWND g_underMouse = nullptr;
// Last known mouse position in screen coordinates, written by MouseInput and SetCursorPos, so it
// also follows simulated input.
QPoint g_cursor;
// Just the MK_ button bits of the last mouse input; GetKeyState reads them.
WPARAM g_buttons = 0;

CWnd* Object(HWND h)
{
    CWnd::State* st = FindState(h);
    return st ? st->object : nullptr;
}

// Screen position of the client area's top-left corner, or 0,0 when the handle has no window.
QPoint ClientOriginOf(HWND h)
{
    POINT p{0, 0};
    if (CWnd* w = Object(h))
        w->ClientToScreen(&p);
    return QPoint(p.x, p.y);
}

// A window takes mouse input only if neither it nor any of its parents is disabled. The final test
// makes an unknown handle count as disabled, since the loop would not run for it at all.
bool EnabledChain(HWND h)
{
    for (CWnd::State* st = FindState(h); st; st = FindState(st->parent))
        if (st->style & WS_DISABLED)
            return false;
    return FindState(h) != nullptr;
}

// SetCursor names no window, but Qt keeps a cursor per widget, so the cursor goes to the widget
// under the mouse. With no such widget the call does nothing.
void ShowCursorOn(HCURSOR cursor)
{
    CWnd::State* st = FindState(g_underMouse);
    if (st && st->widget)
        st->widget->setCursor(platform::gdi::ToQCursor(cursor));
}

// Its constructor does the work, so one static instance connects SetCursor to the widgets exactly
// once.
struct CursorSinkInstaller {
    CursorSinkInstaller() { platform::gdi::SetCursorSink([](HCURSOR c) { ShowCursorOn(c); }); }
};

void PostLeave(HWND h)
{
    CWnd::State* st = FindState(h);
    if (st && st->trackLeave) {
        // Tracking is good for one leave. The flag is cleared before posting, so a window must
        // call TrackMouseEvent again to hear of the next one.
        st->trackLeave = false;
        ::PostMessage(h, WM_MOUSELEAVE, 0, 0);
    }
}

}  // namespace

namespace {

// The last down, for making the next one a double click.
struct LastDown {
    HWND hwnd = nullptr;
    UINT message = 0;
    DWORD time = 0;
    QPoint at;
} g_lastDown;
UINT g_lastMouseMessage = 0;

bool IsDown(UINT m) { return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN; }
bool IsDoubleClick(UINT m) { return m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK; }

// A second down of the same button on the same window, within the double-click
// time and rectangle of the first, is a double click; the one after starts over.
UINT ClickKind(HWND target, UINT message, QPoint global)
{
    g_lastMouseMessage = message;
    if (IsDoubleClick(message)) {
        // A ready-made double click also clears the record, so the down after it starts a new
        // pair.
        g_lastDown = LastDown{};
        return message;
    }
    if (!IsDown(message))
        return message;
    DWORD now = GetTickCount();
    QPoint d = global - g_lastDown.at;
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 0x20, or
    // 32 ms. Half the metric is allowed to each side, so a width of 4 accepts a shift of up to 2
    // pixels.
    bool twice = g_lastDown.hwnd == target && g_lastDown.message == message &&
                 now - g_lastDown.time <= GetDoubleClickTime() &&
                 std::abs(d.x()) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                 std::abs(d.y()) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    if (twice) {
        // With the record empty, three quick downs give down, double click, down.
        g_lastDown = LastDown{};
        // Each button's messages run down, up, double click, so adding 2 turns WM_LBUTTONDOWN
        // (0x0201) into WM_LBUTTONDBLCLK (0x0203).
        return message + 2;
    }
    g_lastDown = LastDown{target, message, now, global};
    return message;
}

}  // namespace

// While set, only this window and its descendants get mouse and key input; null lifts the limit.
HWND g_inputOnly = nullptr;
void SetInputOnlyFor(HWND root) { g_inputOnly = root; }
bool InputAllowed(HWND h)
{
    if (!g_inputOnly)
        return true;
    for (CWnd::State* st = FindState(h); st; st = FindState(st->parent))
        if (st->hwnd == g_inputOnly)
            return true;
    return false;
}

// Drops the record without sending WM_KILLFOCUS, unlike SetFocus(nullptr).
void ClearFocus() { g_focus = nullptr; }
void SetForeground(HWND hwnd) { g_foreground = hwnd; }

WindowWidget::WindowWidget(HWND hwnd, QWidget* parent) : QWidget(parent), m_hwnd(hwnd)
{
    static CursorSinkInstaller installer;
    // Without tracking, Qt reports moves only while a button is held, and hover and cursor changes
    // would stop.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // paintEvent draws the frame and the surface itself, so Qt need not fill a background first.
    setAttribute(Qt::WA_NoSystemBackground, true);
    // An explicit hide keeps Qt from showing a child widget along with its parent.
    hide();
}

bool WindowWidget::event(QEvent* e)
{
    EnterWidgetEvent();
    // The depth and the enter/leave pair bracket each event, nested ones included. Both halves
    // must stay balanced, and no member is touched after LeaveWidgetEvent.
    ++eventDepth;
    bool r = QWidget::event(e);
    --eventDepth;
    LeaveWidgetEvent();
    return r;
}

void WindowWidget::paintEvent(QPaintEvent*)
{
    CWnd::State* st = FindState(m_hwnd);
    if (!st)
        return;
    PaintNow(st);
    // PaintNow can run the program's paint code, which may destroy the window, so the old pointer
    // is not used again.
    st = FindState(m_hwnd);
    if (!st)
        return;
    QPainter p(this);
    int inset = st->Inset();
    if (inset > 0) {
        QRect r = rect();
        if (st->exStyle & WS_EX_CLIENTEDGE) {
            QColor shadow = platform::gdi::ToQColor(GetSysColor(COLOR_3DSHADOW));
            QColor light = platform::gdi::ToQColor(GetSysColor(COLOR_3DHILIGHT));
            QColor dark = platform::gdi::ToQColor(GetSysColor(COLOR_3DDKSHADOW));
            QColor face = platform::gdi::ToQColor(GetSysColor(COLOR_3DLIGHT));
            // QRect's right() and bottom() are the last pixels inside, so for a width of 100 the
            // right edge is drawn at x = 99. The sunken edge is two rings, the second one pixel
            // further in.
            p.fillRect(QRect(r.left(), r.top(), r.width(), 1), shadow);
            p.fillRect(QRect(r.left(), r.top(), 1, r.height()), shadow);
            p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), light);
            p.fillRect(QRect(r.right(), r.top(), 1, r.height()), light);
            p.fillRect(QRect(r.left() + 1, r.top() + 1, r.width() - 2, 1), dark);
            p.fillRect(QRect(r.left() + 1, r.top() + 1, 1, r.height() - 2), dark);
            p.fillRect(QRect(r.left() + 1, r.bottom() - 1, r.width() - 2, 1), face);
            p.fillRect(QRect(r.right() - 1, r.top() + 1, 1, r.height() - 2), face);
        } else {
            p.setPen(platform::gdi::ToQColor(GetSysColor(COLOR_WINDOWFRAME)));
            // drawRect's outline reaches one pixel past the given size, so a 100 by 20 widget is
            // drawn as 99 by 19 to keep the right and bottom lines visible.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
    p.drawImage(inset, inset, st->surface);
}

namespace {

UINT ButtonMessage(Qt::MouseButton b, int kind)  // kind 0 down, 1 up, 2 double
{
    UINT base = b == Qt::RightButton ? WM_RBUTTONDOWN : b == Qt::MiddleButton ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
    return base + UINT(kind);
}

}  // namespace

// Translates Qt's state into MK_ bits. On a release Qt has already taken the released button out
// of buttons(), which matches the flags Windows sends with a button-up message.
WPARAM KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WPARAM k = 0;
    if (buttons & Qt::LeftButton)
        k |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        k |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        k |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        k |= MK_CONTROL;
    return k;
}

void WindowWidget::mousePressEvent(QMouseEvent* e)
{
    MouseInput(m_hwnd, ButtonMessage(e->button(), 0), e->globalPosition().toPoint(),
               KeyFlags(e->buttons(), e->modifiers()), true);
}
void WindowWidget::mouseReleaseEvent(QMouseEvent* e)
{
    MouseInput(m_hwnd, ButtonMessage(e->button(), 1), e->globalPosition().toPoint(),
               KeyFlags(e->buttons(), e->modifiers()), true);
}
void WindowWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Qt sends its press first, which the double-click rule above has judged
    // by our time and distance; a lone double click (its press went to a
    // widget that has gone) counts as a press.
    UINT down = ButtonMessage(e->button(), 0);
    if (g_lastMouseMessage == down || g_lastMouseMessage == down + 2)
        return;
    MouseInput(m_hwnd, down, e->globalPosition().toPoint(), KeyFlags(e->buttons(), e->modifiers()), true);
}
void WindowWidget::mouseMoveEvent(QMouseEvent* e)
{
    MouseInput(m_hwnd, WM_MOUSEMOVE, e->globalPosition().toPoint(), KeyFlags(e->buttons(), e->modifiers()), true);
}

void WindowWidget::wheelEvent(QWheelEvent* e)
{
    // The wheel goes to the focused window, wherever the mouse is. Without a focus it goes to the
    // widget that got the event.
    HWND target = g_focus ? g_focus : m_hwnd;
    QPoint g = e->globalPosition().toPoint();
    WPARAM keys = KeyFlags(e->buttons(), e->modifiers());
    ::SendMessage(target, WM_MOUSEWHEEL, MAKEWPARAM(int(keys), e->angleDelta().y()), MAKELPARAM(g.x(), g.y()));
}

void WindowWidget::keyPressEvent(QKeyEvent* e)
{
    HWND target = g_focus ? g_focus : m_hwnd;
    // The key code makes the WM_KEYDOWN and the text supplies the WM_CHAR messages that follow it.
    KeyInput(target, WM_KEYDOWN, VirtualKeyOf(e->key()), platform::FromQString(e->text()));
}

void WindowWidget::keyReleaseEvent(QKeyEvent* e)
{
    HWND target = g_focus ? g_focus : m_hwnd;
    KeyInput(target, WM_KEYUP, VirtualKeyOf(e->key()), std::string());
}

void WindowWidget::leaveEvent(QEvent*)
{
    // Leaving a child widget is not handled here, because MouseInput notices when the window under
    // the mouse changes.
    if (!parentWidget()) {  // the mouse left the top-level window
        PostLeave(g_underMouse);
        g_underMouse = nullptr;
    }
}

void WindowWidget::closeEvent(QCloseEvent* e)
{
    e->ignore();  // the window decides through WM_CLOSE
    ::SendMessage(m_hwnd, WM_CLOSE, 0, 0);
}

void WindowWidget::resizeEvent(QResizeEvent*)
{
    // A top-level window resized by the window system (not by the program).
    CWnd::State* st = FindState(m_hwnd);
    // The comparison with st->rect skips sizes the state already holds, so a resize that is
    // already recorded does not start another SetWindowPos.
    if (st && !st->parent && st->object && geometry() != st->rect)
        st->object->SetWindowPos(nullptr, geometry().x(), geometry().y(), width(), height(), SWP_NOZORDER);
}

namespace {
platform::InputFilter g_inputFilter;

bool IsInput(UINT m) { return (m >= WM_KEYDOWN && m <= 0x0109) || (m >= WM_MOUSEMOVE && m <= 0x020E); }
}  // namespace

// True means someone consumed the message and it must not be sent. The input filter comes first,
// then the target, then each parent in turn. PreTranslateMessage gets a pointer and may rewrite
// the message.
bool WalkPreTranslate(MSG* msg)
{
    if (g_inputFilter && IsInput(msg->message)) {
        platform::InputFilter filter = g_inputFilter;  // it may replace itself
        if (filter(*msg))
            return true;
    }
    for (HWND h = msg->hwnd; h;) {
        CWnd::State* st = FindState(h);
        if (!st || !st->object)
            return false;
        // The parent is read first because PreTranslateMessage may destroy the window, and st with
        // it.
        HWND next = st->parent;
        if (st->object->PreTranslateMessage(msg))
            return true;
        h = next;
    }
    return false;
}

// Common entry for real and simulated mouse input; the position is in screen coordinates. It
// updates the shared mouse state before any check can reject the input, so cursor position and
// hover stay right even over disabled windows.
void MouseInput(HWND under, UINT message, QPoint global, WPARAM keys, bool judgeDoubleClicks)
{
    g_cursor = global;
    g_buttons = keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
    if (under != g_underMouse) {
        PostLeave(g_underMouse);
        g_underMouse = under;
    }
    // A window with the capture gets the message wherever the mouse is.
    HWND target = g_capture ? g_capture : under;
    if (judgeDoubleClicks)
        message = ClickKind(target, message, global);
    CWnd::State* ust = FindState(under);
    if (ust && !(ust->classStyle & CS_DBLCLKS)) {
        if (message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK)
            message -= 2;  // the class does not take double clicks: a second down
    }
    // Capture skips the disabled check, so the holder still receives its button-up, but the input
    // limit set by SetInputOnlyFor applies either way.
    if (!target || (!g_capture && !EnabledChain(target)) || !InputAllowed(target))
        return;
    // The window picks its cursor before it sees the move or press. During a capture this is left
    // out, so the cursor stays as the holder set it.
    if (!g_capture && (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
                       message == WM_MBUTTONDOWN || message == WM_LBUTTONDBLCLK)) {
        ::SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, int(message)));
        if (!FindState(target))
            return;
    }
    // A screen point of 110,60 over a client origin of 100,50 arrives as 10,10. It can turn
    // negative during a capture. The origin is taken after WM_SETCURSOR, whose handler may have
    // moved the window.
    QPoint client = global - ClientOriginOf(target);
    MSG msg{target, message, keys, MAKELPARAM(client.x(), client.y()), GetTickCount(), {global.x(), global.y()}};
    if (WalkPreTranslate(&msg))
        return;
    // The fields are sent from msg, not from the parameters, so changes made by
    // PreTranslateMessage take effect.
    if (FindState(target))
        ::SendMessage(target, msg.message, msg.wParam, msg.lParam);
}

// True means the message was consumed before reaching the window; false covers both delivery and a
// refused target. SimulateKey uses this to leave out the key-up after a consumed key-down.
bool KeyInput(HWND target, UINT message, UINT vk, const std::string& text)
{
    if (!target || !FindState(target) || !InputAllowed(target))
        return false;
    // The lParam of 1 is a repeat count of one.
    MSG msg{target, message, vk, 1, GetTickCount(), {g_cursor.x(), g_cursor.y()}};
    if (WalkPreTranslate(&msg))
        return true;
    if (!FindState(target))
        return false;
    ::SendMessage(target, msg.message, msg.wParam, msg.lParam);
    // Characters follow only after a key-down that was not consumed, so a key used by a dialog or
    // an accelerator leaves no stray text. Each byte becomes its own WM_CHAR and is offered to
    // WalkPreTranslate separately.
    if (message == WM_KEYDOWN) {
        for (unsigned char c : text) {
            if (!FindState(target))
                break;
            MSG ch{target, WM_CHAR, c, 1, GetTickCount(), {g_cursor.x(), g_cursor.y()}};
            if (!WalkPreTranslate(&ch) && FindState(target))
                ::SendMessage(target, WM_CHAR, c, 1);
        }
    }
    return false;
}

// Letters and digits use their ASCII capitals and figures as key codes: Qt::Key_C is 2 past Key_A
// and gives 'C'. Keys without a mapping give 0, but their text can still arrive as WM_CHAR.
UINT VirtualKeyOf(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return UINT('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return UINT('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VK_F1 + UINT(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; Windows has one Tab key, with Shift read through
    // GetKeyState.
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    default: return 0;
    }
}

// Inner Qt controls: their keys pass the dialog manager first, and a click
// or focus on them is the window's focus.
namespace {
class InnerFilter : public QObject {
public:
    InnerFilter(HWND hwnd, QObject* parent) : QObject(parent), m_hwnd(hwnd) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            MSG msg{m_hwnd, WM_KEYDOWN, VirtualKeyOf(k->key()), 1, GetTickCount(), {0, 0}};
            // Returning true keeps the key from the Qt control; otherwise the control handles it
            // as usual.
            return WalkPreTranslate(&msg);
        }
        case QEvent::FocusIn:
            // SetFocus records the handle before it moves Qt's focus, so the FocusIn it causes
            // finds them equal and does not call back.
            if (g_focus != m_hwnd && FindState(m_hwnd))
                ::SetFocus(m_hwnd);
            return false;
        default: return false;
        }
    }

private:
    HWND m_hwnd;
};
}  // namespace

void AdoptInnerWidget(HWND hwnd, QWidget* inner)
{
    // The inner widget is the filter's parent and deletes it along with itself.
    inner->installEventFilter(new InnerFilter(hwnd, inner));
    if (CWnd::State* st = FindState(hwnd); st && st->widget)
        st->widget->setFocusProxy(inner);
}

}  // namespace platform::gui

using namespace platform::gui;

// Focus, capture, cursor.
HWND SetFocus(HWND hwnd)
{
    HWND previous = g_focus;
    if (hwnd && !FindState(hwnd))
        return nullptr;
    if (hwnd == previous)
        return previous;
    // The new focus is recorded before any message goes out, so GetFocus gives the new window
    // inside the WM_KILLFOCUS handler.
    g_focus = hwnd;
    if (previous && FindState(previous))
        ::SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus elsewhere or destroyed the new window;
    // then this call sends no WM_SETFOCUS.
    if (hwnd && g_focus == hwnd && FindState(hwnd)) {
        if (CWnd::State* st = FindState(hwnd); st->widget) {
            // A window wrapping an inner Qt control gives the keyboard to that control.
            QWidget* w = st->widget->focusProxy() ? st->widget->focusProxy() : st->widget.data();
            if (w->focusPolicy() == Qt::NoFocus)
                w->setFocusPolicy(Qt::ClickFocus);
            w->setFocus(Qt::OtherFocusReason);
        }
        ::SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
        // Checked again because the WM_SETFOCUS handler can move the focus on, and the dialog
        // should not record a window that has lost it.
        if (g_focus == hwnd && FindState(hwnd))
            FocusMovedInDialog(hwnd);
    }
    return previous;
}

// A handle whose window is gone reads as no focus.
HWND GetFocus() { return g_focus && FindState(g_focus) ? g_focus : nullptr; }

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }

HWND SetCapture(HWND hwnd)
{
    HWND previous = g_capture;
    // An unknown handle changes nothing; the capture is given up through ReleaseCapture instead.
    if (!FindState(hwnd))
        return previous;
    g_capture = hwnd;
    // With a real window system the mouse must also reach us outside our widgets.
    if (CWnd::State* st = FindState(hwnd); st->widget && HasWindowSystem() && st->widget->isVisible())
        st->widget->grabMouse();
    if (previous && previous != hwnd)
        ::SendMessage(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return previous;
}

BOOL ReleaseCapture()
{
    HWND previous = g_capture;
    // Cleared before WM_CAPTURECHANGED goes out, so the handler sees no capture and may take it
    // again.
    g_capture = nullptr;
    if (CWnd::State* st = FindState(previous); st && st->widget && HasWindowSystem())
        st->widget->releaseMouse();
    if (previous && FindState(previous))
        ::SendMessage(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return g_capture && FindState(g_capture) ? g_capture : nullptr; }

CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(g_foreground); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(g_foreground); }

HWND GetForegroundWindow() { return g_foreground && FindState(g_foreground) ? g_foreground : nullptr; }
BOOL SetForegroundWindow(HWND hwnd)
{
    CWnd* w = CWnd::FromHandle(hwnd);
    return w ? w->SetForegroundWindow() : FALSE;
}

BOOL GetCursorPos(POINT* p)
{
    if (!p)
        return FALSE;
    *p = POINT{g_cursor.x(), g_cursor.y()};
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    // The position is stored even without a window system, so GetCursorPos returns what was set.
    g_cursor = QPoint(x, y);
    if (HasWindowSystem())
        QCursor::setPos(x, y);
    return TRUE;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* request)
{
    if (!request)
        return FALSE;
    CWnd::State* st = FindState(request->hwndTrack);
    if (!st)
        return FALSE;
    if (request->dwFlags & TME_CANCEL) {
        st->trackLeave = false;
        return TRUE;
    }
    if (request->dwFlags & TME_LEAVE) {
        // The mouse is not over the window, so no later leave would come; the message is posted at
        // once instead of being awaited.
        if (g_underMouse != request->hwndTrack)
            ::PostMessage(request->hwndTrack, WM_MOUSELEAVE, 0, 0);  // already outside
        else
            st->trackLeave = true;
    }
    return TRUE;
}

BOOL _TrackMouseEvent(TRACKMOUSEEVENT* request) { return TrackMouseEvent(request); }

// The result is negative while the key is down, so both a test against 0x8000 and a test for less
// than zero work. Mouse buttons come from the last mouse input, Shift and Ctrl from Qt; other keys
// read as up.
short GetKeyState(int vk)
{
    switch (vk) {
    case 0x01: return (g_buttons & MK_LBUTTON) ? short(0x8000) : 0;
    case 0x02: return (g_buttons & MK_RBUTTON) ? short(0x8000) : 0;
    case VK_SHIFT: return (QApplication::keyboardModifiers() & Qt::ShiftModifier) ? short(0x8000) : 0;
    case VK_CONTROL: return (QApplication::keyboardModifiers() & Qt::ControlModifier) ? short(0x8000) : 0;
    default: return 0;
    }
}

short GetAsyncKeyState(int vk) { return GetKeyState(vk); }
UINT GetDoubleClickTime() { return 500; }

// The window under a screen point: the deepest visible child.
HWND WindowFromPoint(POINT screen)
{
    // A std::function is used because the lambda calls itself by name.
    std::function<HWND(HWND)> deepest = [&](HWND h) -> HWND {
        CWnd* w = CWnd::FromHandle(h);
        if (!w)
            return h;
        CWnd::State* st = w->state();
        // Children are searched from the back of the list, where the topmost ones stand, so the
        // upper of two overlapping children wins. Hidden ones are passed over with all they
        // contain.
        for (auto it = st->children.rbegin(); it != st->children.rend(); ++it) {
            CWnd* c = CWnd::FromHandle(*it);
            if (!c || !(c->GetStyle() & WS_VISIBLE))
                continue;
            RECT r;
            c->GetWindowRect(&r);
            if (CRect(r).PtInRect(screen))
                return deepest(*it);
        }
        return h;
    };
    QWidget* top = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->geometry().contains(QPoint(screen.x, screen.y)))
            if (dynamic_cast<WindowWidget*>(w))
                top = w;
    QWidget* active = QApplication::activeWindow();
    // Top-level windows can overlap, so the active one is preferred when it contains the point.
    if (active && active->isVisible() && active->geometry().contains(QPoint(screen.x, screen.y)) &&
        dynamic_cast<WindowWidget*>(active))
        top = active;
    return top ? deepest(static_cast<WindowWidget*>(top)->hwnd()) : nullptr;
}

CWnd* CWnd::WindowFromPoint(POINT screenPoint) { return FromHandle(::WindowFromPoint(screenPoint)); }

// Looks at direct children only, hidden ones skipped. A point over none of them gives this window
// if it lies in the client area, and null outside it.
CWnd* CWnd::ChildWindowFromPoint(POINT clientPoint) const
{
    if (!m_state)
        return nullptr;
    for (auto it = m_state->children.rbegin(); it != m_state->children.rend(); ++it) {
        CWnd::State* cs = FindState(*it);
        if (cs && (cs->style & WS_VISIBLE) && cs->rect.contains(QPoint(clientPoint.x, clientPoint.y)))
            return cs->object;
    }
    CRect client;
    GetClientRect(&client);
    return client.PtInRect(clientPoint) ? const_cast<CWnd*>(this) : nullptr;
}

// Simulated input for tests.
namespace platform {

void SimulateMouse(CWnd* window, UINT message, POINT clientPoint, WPARAM keys)
{
    if (!window || !window->m_hWnd)
        return;
    // The point is converted to screen coordinates once, and each level below converts it back for
    // its own children.
    POINT screen = clientPoint;
    window->ClientToScreen(&screen);
    // The deepest visible child of the window under the point.
    HWND under = window->m_hWnd;
    for (;;) {
        CWnd* w = CWnd::FromHandle(under);
        POINT local = screen;
        w->ScreenToClient(&local);
        CWnd* child = w->ChildWindowFromPoint(local);
        // Getting the same window back means no child lies there, so the search is complete.
        if (!child || child == w)
            break;
        under = child->m_hWnd;
    }
    // Windows counts a button as held in its own down message, so the flag is added for callers
    // who pass no keys.
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)
        keys |= MK_LBUTTON;
    if (message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK)
        keys |= MK_RBUTTON;
    gui::MouseInput(under, message, QPoint(screen.x, screen.y), keys);
}

void SimulateKey(UINT vk)
{
    HWND target = ::GetFocus();
    std::string text;
    // Letters are typed in lower case: 'C' is 67, less 65 plus 97 gives 99, which is 'c'. Keys
    // without text here send no WM_CHAR.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        text = std::string(1, char(vk >= 'A' && vk <= 'Z' ? vk - 'A' + 'a' : vk));
    else if (vk == VK_SPACE)
        text = " ";
    else if (vk == VK_BACK)
        text = "\b";
    else if (vk == VK_RETURN)
        text = "\r";
    else if (vk == VK_ESCAPE)
        text = "\x1b";
    // The focus is read again, because the key-down may have moved it, and the key-up belongs to
    // whichever window has it now.
    if (!gui::KeyInput(target, WM_KEYDOWN, vk, text))
        gui::KeyInput(::GetFocus(), WM_KEYUP, vk, std::string());
}

void SimulateText(const char* gbk)
{
    // Goes byte by byte, so a two-byte character arrives as two WM_CHAR messages. The focus is
    // looked up for each one, since a character may move it; a null text sends nothing.
    for (const char* p = gbk; p && *p; ++p) {
        HWND target = ::GetFocus();
        if (!target)
            return;
        // The unsigned cast keeps bytes above 0x7F positive: 0xB0 stays 176 instead of being
        // sign-extended.
        MSG ch{target, WM_CHAR, static_cast<unsigned char>(*p), 1, GetTickCount(), {0, 0}};
        if (!gui::WalkPreTranslate(&ch) && gui::FindState(target))
            ::SendMessage(target, WM_CHAR, ch.wParam, 1);
    }
}

// Hands back the filter that was in place so the caller can restore it later. An empty filter
// turns filtering off.
InputFilter SetInputFilter(InputFilter filter)
{
    InputFilter previous = std::move(gui::g_inputFilter);
    gui::g_inputFilter = std::move(filter);
    return previous;
}

// Acts as if the mouse had left the program: the hovered window gets its leave message if it asked
// for one, and the next move counts as entering anew.
void SimulateMouseLeaveAll()
{
    gui::PostLeave(gui::g_underMouse);
    gui::g_underMouse = nullptr;
}

}  // namespace platform
