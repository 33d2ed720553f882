// Window creation, destruction, message dispatch and geometry.
#include <cstdint>
#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <QThread>
#include <QTimer>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/base/sync.h"
#include "platform/gui/app.h"
#include "platform/gui/controls.h"
#include "platform/gui/doc_view.h"
#include "platform/gui/message_box.h"
#include "platform/gui/window_state.h"

// Keeps a table from window handles to State records and runs each window's life around it.
// CreateEx fills a State, enters it in the table, gives it a Qt widget on the main thread and
// sends the creation messages. Later messages arrive at WindowSystem::Proc, which finds the State
// and calls WindowProc of the attached CWnd, while WM_DESTROY goes to the teardown in Destroy.
// Geometry, visibility and relations are read from the State, with the widget adjusted to follow.
// Handlers may destroy the window they run for, so state is looked up or checked again after
// sending messages.
IMPLEMENT_DYNAMIC(CWnd, CObject)

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // Walks from this class up the base links and compares addresses, so a class counts as derived
    // from itself. A null base yields false, since the loop stops before comparing null.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return true;
    return false;
}
// The root of the chain: its null base pointer is what ends the walk in IsDerivedFrom.
const CRuntimeClass CObject::classCObject{"CObject", nullptr, nullptr};
const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

namespace platform::gui {
namespace {

// Guards the window table and the class table. The fields of a State are not covered by it; they
// are read and written without the lock.
std::recursive_mutex g_lock;
// Shared, so that a lookup from another thread can keep a state alive while
// the owner destroys its window.
std::unordered_map<HWND, std::shared_ptr<CWnd::State>>& Windows()
{
    // Allocated once and not freed, so the table can still be searched while static objects are
    // being destroyed at exit.
    static auto* windows = new std::unordered_map<HWND, std::shared_ptr<CWnd::State>>;
    return *windows;
}

// Widgets of destroyed windows wait here until no widget event is running.
std::vector<QPointer<WindowWidget>>& Graveyard()
{
    static std::vector<QPointer<WindowWidget>> graveyard;
    return graveyard;
}
// Number of widget events now on the stack. Above zero, a widget may still be executing one of its
// own methods, so FlushGraveyard deletes nothing.
int g_widgetEventDepth = 0;

void FlushGraveyard();
void ScheduleFlush()
{
    // The zero timer runs the flush from the application's event loop, after the current call
    // stack has unwound. Without an application object nothing is scheduled and the widgets stay
    // in the list.
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), [] { FlushGraveyard(); });
}
void FlushGraveyard()
{
    if (g_widgetEventDepth > 0) {
        return;  // retried when the outermost event ends
    }
    // The list is taken out before anything is deleted, because deleting a widget may add entries
    // to it. A QPointer whose widget Qt has already deleted is null, and deleting null does
    // nothing.
    auto doomed = std::move(Graveyard());
    Graveyard().clear();
    for (auto& w : doomed)
        delete w.data();
}

struct ClassInfo {
    UINT style;
    HCURSOR cursor;
    HBRUSH brush;
};
std::map<std::string, ClassInfo>& Classes()
{
    static std::map<std::string, ClassInfo> classes;
    return classes;
}

}  // namespace

// The temporary shared pointer ends here, so the result is valid only while the table keeps the
// State. Use it on the window's own thread and fetch it again after sending a message; another
// thread should keep the result of HoldState.
CWnd::State* FindState(HWND hwnd)
{
    return HoldState(hwnd).get();
}

std::shared_ptr<CWnd::State> HoldState(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    auto it = Windows().find(hwnd);
    return it != Windows().end() ? it->second : nullptr;
}

bool HasWindowSystem() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

// Top-level windows are stacked by the window system, which the headless
// platform has not.
void RaiseWidget(QWidget* w)
{
    if (w && (w->parentWidget() || HasWindowSystem()))
        w->raise();
}

// False as long as no QApplication exists, so a window created before it gets no widget, just like
// one created on another thread.
bool IsGuiThread()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

void EnterWidgetEvent() { ++g_widgetEventDepth; }
// Must pair with EnterWidgetEvent. Even the outermost event only schedules the flush, because the
// widget that received it is still on the call stack.
void LeaveWidgetEvent()
{
    if (--g_widgetEventDepth == 0 && !Graveyard().empty())
        ScheduleFlush();
}

}  // namespace platform::gui

using platform::gui::FindState;

// Width of the border between a child's outer rectangle and its client area. WS_EX_CLIENTEDGE is
// tested first, so a child that also has WS_BORDER gets 2 and not 3.
int CWnd::State::Inset() const
{
    if (!parent)
        return 0;  // top-level frames are drawn by the window system
    if (exStyle & WS_EX_CLIENTEDGE)
        return 2;
    if ((style & WS_BORDER) || (exStyle & WS_EX_STATICEDGE))
        return 1;
    return 0;
}

// The layer's part of the window system: the procedure that every window in
// the core's table calls.
struct WindowSystem {
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        CWnd::State* st = FindState(hwnd);
        if (!st)
            return 0;
        // WM_DESTROY is diverted before the object is looked at, so a window whose object is gone
        // is still fully torn down.
        if (message == WM_DESTROY)
            return Destroy(st);
        CWnd* w = st->object;
        if (!w)
            return 0;
        // Messages nest: a handler may send another message to its own window and then call
        // Default(), which reads m_currentMsg. Saving and restoring it gives the outer handler its
        // own parameters again.
        MSG saved = w->m_currentMsg;
        w->m_currentMsg = MSG{hwnd, message, wParam, lParam, 0, {0, 0}};
        LRESULT r = w->WindowProc(message, wParam, lParam);
        // The object may be gone (a handler destroyed its window and itself).
        if (FindState(hwnd) == st && st->object == w)
            w->m_currentMsg = saved;
        return r;
    }

    // Tears a window down in a fixed order: input, owned popups, WM_DESTROY, children, widget,
    // WM_NCDESTROY, table entry, object. During WM_DESTROY the children still exist, while by
    // WM_NCDESTROY they are gone.
    static LRESULT Destroy(CWnd::State* st)
    {
        // A handler may call DestroyWindow again during the teardown. The flag is set before any
        // message goes out, so the second call returns at once and no step runs twice.
        if (st->destroying)
            return 0;
        st->destroying = true;
        HWND hwnd = st->hwnd;
        if (::GetCapture() == hwnd)
            ::ReleaseCapture();
        if (::GetFocus() == hwnd)
            platform::gui::ClearFocus();
        // Owned popups (dialogs, boxes, notices) go first, as on Windows: a
        // modal loop whose owner is closed ends with it.
        std::vector<HWND> owned;
        {
            std::lock_guard<std::recursive_mutex> guard(platform::gui::g_lock);
            for (const auto& [other, state] : platform::gui::Windows())
                if (state->owner == hwnd && !state->destroying)
                    owned.push_back(other);
        }
        // Runs over the collected handles after the loop above, because each destruction erases an
        // entry from the table, which would upset an iteration still in progress.
        for (HWND popup : owned)
            ::DestroyWindow(popup);
        if (CWnd* w = st->object) {
            w->m_currentMsg = MSG{hwnd, WM_DESTROY, 0, 0, 0, {0, 0}};
            w->WindowProc(WM_DESTROY, 0, 0);
        }
        // A copy, since each child removes itself from st->children in its own Destroy.
        std::vector<HWND> children = st->children;
        for (HWND child : children)
            ::DestroyWindow(child);
        if (CWnd::State* parent = FindState(st->parent)) {
            auto& list = parent->children;
            list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
        }
        // Detaching the widget keeps the deletion of its Qt parent from deleting it too. It is
        // parked instead of deleted because this teardown may have been started from one of its
        // own events.
        if (st->widget) {
            st->widget->hide();
            st->widget->setParent(nullptr);
            platform::gui::Graveyard().push_back(st->widget);
            platform::gui::ScheduleFlush();
        }
        // Read again, because a handler may have deleted or detached the object since WM_DESTROY.
        // ~CWnd and UnsubclassWindow set st->object to null, and then the remaining object steps
        // are skipped.
        CWnd* w = st->object;
        if (w) {
            w->m_currentMsg = MSG{hwnd, WM_NCDESTROY, 0, 0, 0, {0, 0}};
            w->WindowProc(WM_NCDESTROY, 0, 0);
        }
        // The table lets go of the state; a holder on another thread keeps
        // it until it is done with it.
        std::shared_ptr<CWnd::State> last;
        {
            std::lock_guard<std::recursive_mutex> guard(platform::gui::g_lock);
            auto it = platform::gui::Windows().find(hwnd);
            if (it != platform::gui::Windows().end()) {
                last = std::move(it->second);
                platform::gui::Windows().erase(it);
            }
        }
        // Both values are copied out before last.reset(), which may free the State; st must not be
        // used after that.
        bool layerOwned = st->layerOwned;
        w = st->object;
        last.reset();
        // The main window of a thread takes the thread's message loop with it.
        if (CWinThread* thread = AfxGetThread(); thread && w && thread->m_pMainWnd == w) {
            thread->m_pMainWnd = nullptr;
            ::PostQuitMessage(0);
        }
        if (w) {
            // Cleared before the object is released, so that ~CWnd does not try to destroy the
            // window a second time. PostNcDestroy may delete the object, so w is not touched after
            // it.
            w->m_hWnd = nullptr;
            w->m_state = nullptr;
            if (layerOwned)
                delete w;
            else
                w->PostNcDestroy();
        }
        return 0;
    }

    // Sets the links in both directions, which must agree. It does not release an earlier object
    // of the window; SubclassWindow does that itself.
    static void Attach(CWnd* w, CWnd::State* st)
    {
        st->object = w;
        w->m_state = st;
        w->m_hWnd = st->hwnd;
    }
};

namespace platform::gui {

LRESULT DispatchToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowSystem::Proc(hwnd, message, wParam, lParam);
}

}  // namespace platform::gui

const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON)
{
    // The name is built from the style, cursor and brush, so equal arguments find the same entry
    // and add none. The icon has no part in it.
    char name[96];
    std::snprintf(name, sizeof name, "Afx:%x:%p:%p", classStyle, static_cast<void*>(cursor),
                  static_cast<void*>(background));
    std::lock_guard<std::recursive_mutex> guard(platform::gui::g_lock);
    auto it = platform::gui::Classes().find(name);
    if (it == platform::gui::Classes().end())
        it = platform::gui::Classes().emplace(name, platform::gui::ClassInfo{classStyle, cursor, background}).first;
    // Points to the key inside the map. Map nodes do not move when others are added and this code
    // erases none, so callers can keep the pointer.
    return it->first.c_str();
}

// hInstance in the result is simply the caller's argument, as no instance is stored with a class.
// lpszClassName refers to the stored key and not to the caller's string.
BOOL GetClassInfo(HINSTANCE instance, const char* className, WNDCLASS* out)
{
    if (!className || !out)
        return FALSE;
    std::lock_guard<std::recursive_mutex> guard(platform::gui::g_lock);
    auto it = platform::gui::Classes().find(className);
    if (it == platform::gui::Classes().end())
        return FALSE;
    *out = WNDCLASS{it->second.style, instance, it->second.cursor, it->second.brush, it->first.c_str()};
    return TRUE;
}

BOOL AfxRegisterClass(WNDCLASS* wndClass)
{
    if (!wndClass || !wndClass->lpszClassName || !*wndClass->lpszClassName)
        return FALSE;
    std::lock_guard<std::recursive_mutex> guard(platform::gui::g_lock);
    // emplace leaves an existing entry alone: registering a name again with another style returns
    // TRUE, but the first style, cursor and brush stay in force.
    platform::gui::Classes().emplace(wndClass->lpszClassName,
                                     platform::gui::ClassInfo{wndClass->style, wndClass->hCursor, wndClass->hbrBackground});
    return TRUE;
}

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    if (m_hWnd && m_state) {
        // Too late for virtual handlers: the window goes without its object.
        m_state->object = nullptr;
        // The links are cut first, so messages sent during the destruction find no object and Proc
        // answers 0. Children and owned popups are still destroyed with the window.
        m_state = nullptr;
        HWND h = m_hWnd;
        m_hWnd = nullptr;
        ::DestroyWindow(h);
    }
}

// Null also for a live window without an object, for example after UnsubclassWindow, so a null
// result does not prove that the handle is dead.
CWnd* CWnd::FromHandle(HWND hwnd)
{
    CWnd::State* st = FindState(hwnd);
    return st ? st->object : nullptr;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, void* context)
{
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, context);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU idOrMenu, void* param)
{
    return CreateEx(exStyle, className, windowName, style, RECT{x, y, x + width, y + height}, FromHandle(parent),
                    UINT(reinterpret_cast<UINT_PTR>(idOrMenu)), param);
}

// Returns TRUE only if the window survived all its creation messages. On FALSE a handler may
// already have deleted this object, so the caller should not assume that it still exists.
BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, void* param)
{
    if (m_hWnd)
        return FALSE;
    // The desktop as parent means a top-level window, so it is treated like no parent.
    if (parent == GetDesktopWindow())
        parent = nullptr;
    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hwndParent = parent ? parent->m_hWnd : nullptr;
    cs.hMenu = reinterpret_cast<HMENU>(UINT_PTR(id));
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.style = LONG(style);
    cs.dwExStyle = exStyle;
    cs.lpszName = windowName;
    cs.lpszClass = className;
    // The hook may change cs, and style, position, title, class and id are read from cs
    // afterwards. The parent is still taken from the argument, so editing cs.hwndParent does not
    // move the window elsewhere.
    if (!PreCreateWindow(cs))
        return FALSE;
    if (parent && !parent->m_hWnd)
        return FALSE;

    auto shared = std::make_shared<State>();
    State* st = shared.get();
    // WS_CHILD decides what the parent argument becomes: the parent of a child, or the owner of a
    // popup. One of the two fields stays null.
    st->parent = parent && (cs.style & WS_CHILD) ? parent->m_hWnd : nullptr;
    st->owner = parent && !(cs.style & WS_CHILD) ? parent->m_hWnd : nullptr;
    // WS_VISIBLE is held back until the end. If it were set now, ShowWindow would take the window
    // for visible already and return without WM_SHOWWINDOW and without showing the widget.
    st->style = DWORD(cs.style) & ~WS_VISIBLE;
    st->exStyle = cs.dwExStyle;
    st->id = (cs.style & WS_CHILD) ? int(reinterpret_cast<UINT_PTR>(cs.hMenu)) : 0;
    st->text = cs.lpszName ? cs.lpszName : "";
    st->threadId = GetCurrentThreadId();
    st->rect = QRect(cs.x, cs.y, std::max(0, cs.cx), std::max(0, cs.cy));
    // A small integer can be passed in place of a class name; it must not be read as a string. An
    // unknown name is no error and leaves the class fields at their defaults.
    if (cs.lpszClass && !IS_INTRESOURCE(cs.lpszClass)) {
        std::lock_guard<std::recursive_mutex> guard(platform::gui::g_lock);
        auto it = platform::gui::Classes().find(cs.lpszClass);
        if (it != platform::gui::Classes().end()) {
            st->classStyle = it->second.style;
            st->classCursor = it->second.cursor;
            st->classBrush = it->second.brush;
        }
    }
    HWND hwnd = platform::CreateWindowHandle(&WindowSystem::Proc);
    if (!hwnd)
        return FALSE;
    st->hwnd = hwnd;
    {
        // The table takes over the shared pointer, and st stays valid as a plain pointer to the
        // same record. Until this entry exists, Proc finds no state and answers 0.
        std::lock_guard<std::recursive_mutex> guard(platform::gui::g_lock);
        platform::gui::Windows()[hwnd] = std::move(shared);
    }
    WindowSystem::Attach(this, st);
    if (CWnd::State* ps = FindState(st->parent))
        ps->children.push_back(hwnd);
    if (platform::gui::IsGuiThread()) {
        CWnd::State* ps = FindState(st->parent);
        QWidget* parentWidget = ps ? static_cast<QWidget*>(ps->widget.data()) : nullptr;
        st->widget = new platform::gui::WindowWidget(hwnd, parentWidget);
        platform::gui::PlaceWidget(st);
        // At least 1 x 1, because a QImage without size is null and cannot be painted on. Filling
        // with 0 makes it fully transparent.
        st->surface = QImage(st->ClientRect().size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        st->surface.fill(0);
    }
    // A handler may destroy the window (and with it this object): look the
    // handle up after every message instead of touching members.
    if (::SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        ::DestroyWindow(hwnd);
        return FALSE;
    }
    if (!FindState(hwnd))
        return FALSE;
    // Sizes and positions go out after WM_CREATE, so handlers find the children that OnCreate
    // made. WM_SIZE carries the client size, without the border: a child 100 wide with WS_BORDER
    // reports 98.
    QRect client = st->ClientRect();
    ::SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.width(), client.height()));
    if (CWnd::State* now = FindState(hwnd))
        ::SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(now->rect.x(), now->rect.y()));
    if (!FindState(hwnd))
        return FALSE;
    if (DWORD(cs.style) & WS_VISIBLE)
        ::ShowWindow(hwnd, (cs.style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
    return FindState(hwnd) ? TRUE : FALSE;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

// Moves a live window to this object without recreating it, so its styles, text and children stay.
// Fails when the handle is unknown or this object already has a window.
BOOL CWnd::SubclassWindow(HWND hwnd)
{
    CWnd::State* st = FindState(hwnd);
    if (!st || m_hWnd)
        return FALSE;
    CWnd* previous = st->object;
    bool previousLayerOwned = st->layerOwned;
    st->layerOwned = false;
    WindowSystem::Attach(this, st);
    if (previous && previous != this) {
        // The old object is unlinked before a possible delete; otherwise its destructor would
        // destroy the window being taken over. Objects that the layer does not own are only
        // unlinked.
        previous->m_hWnd = nullptr;
        previous->m_state = nullptr;
        if (previousLayerOwned)
            delete previous;
    }
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    CWnd* item = parent ? parent->GetDlgItem(int(id)) : nullptr;
    return item ? SubclassWindow(item->m_hWnd) : FALSE;
}

// The window stays alive without an object: Proc answers 0 to its messages until SubclassWindow
// attaches another one. The caller gets the handle and becomes responsible for it.
HWND CWnd::UnsubclassWindow()
{
    HWND h = m_hWnd;
    if (m_state) {
        m_state->object = nullptr;
        m_state = nullptr;
    }
    m_hWnd = nullptr;
    return h;
}

// Messages.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::Default()
{
    // Uses the message as it arrived, so arguments that a handler changed before calling the base
    // handler have no effect here. To pass on changed values, call DefWindowProc directly.
    MSG m = m_currentMsg;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_hWnd ? ::SendMessage(m_hWnd, message, wParam, lParam) : 0;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_hWnd ? ::PostMessage(m_hWnd, message, wParam, lParam) : FALSE;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep)
{
    if (!m_state)
        return;
    // A copy, because a handler may create or destroy children. Each child gets the message before
    // its own descendants, and it is looked up again before descending in case the message
    // destroyed it.
    std::vector<HWND> children = m_state->children;
    for (HWND child : children) {
        ::SendMessage(child, message, wParam, lParam);
        if (deep)
            if (CWnd* c = FromHandle(child))
                c->SendMessageToDescendants(message, wParam, lParam, deep);
    }
}

// The callback argument is ignored: timers report through WM_TIMER and OnTimer. Without a window
// no timer is set and the result is 0.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void*)
{
    return m_hWnd ? ::SetTimer(m_hWnd, id, elapseMs, nullptr) : 0;
}

BOOL CWnd::KillTimer(UINT_PTR id) { return m_hWnd ? ::KillTimer(m_hWnd, id) : FALSE; }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Geometry.
namespace platform::gui {

// st->rect is relative to the parent's client area, but Qt counts from the parent widget's outer
// corner. With a parent inset of 2, a child at (10, 10) gets its widget at (12, 12).
void PlaceWidget(CWnd::State* st)
{
    if (!st->widget)
        return;
    QRect r = st->rect;
    if (CWnd::State* ps = FindState(st->parent))
        r.translate(ps->Inset(), ps->Inset());
    st->widget->setGeometry(r);
}

}  // namespace platform::gui

// Works in a fixed order: ask with WM_WINDOWPOSCHANGING, store the rectangle, rebuild the surface,
// place and restack the widget, then report move, size and change. Handlers of the reports already
// see the new geometry.
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    State* st = m_state;
    if (!st)
        return FALSE;
    // HWND_BOTTOM, HWND_TOPMOST and HWND_NOTOPMOST come as their handle values.
    const auto raw = reinterpret_cast<std::intptr_t>(insertAfter);
    const HWND after = raw == 1 || raw == -1 || raw == -2 ? reinterpret_cast<HWND>(raw)
                       : insertAfter                      ? insertAfter->m_hWnd
                                                          : nullptr;
    WINDOWPOS wp{m_hWnd, after, x, y, cx, cy, flags};
    // Excluded parts get the current values, so the handler sees a complete rectangle, and a part
    // it leaves alone compares as unchanged below.
    if (flags & SWP_NOMOVE)
        wp.x = st->rect.x(), wp.y = st->rect.y();
    if (flags & SWP_NOSIZE)
        wp.cx = st->rect.width(), wp.cy = st->rect.height();
    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE) || (flags & SWP_FRAMECHANGED))
        SendMessage(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!m_state)
        return FALSE;
    QRect old = st->rect;
    QRect now(wp.x, wp.y, std::max(0, wp.cx), std::max(0, wp.cy));
    // SWP_FRAMECHANGED counts as a new size, because a changed border style alters the client area
    // while the outer rectangle stays the same.
    bool sized = now.size() != old.size() || (flags & SWP_FRAMECHANGED);
    bool moved = now.topLeft() != old.topLeft();
    st->rect = now;
    if (sized && st->widget) {
        // Copies the old picture to the top left corner of a new surface: a larger one is
        // transparent in the added area, a smaller one cuts the picture off. Source mode copies
        // the alpha values as they are.
        QImage grown(st->ClientRect().size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        grown.fill(0);
        {
            QPainter p(&grown);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, st->surface);
        }
        st->surface = grown;
    }
    platform::gui::PlaceWidget(st);
    // Restacks the widget only. The parent's child list keeps its order, so tab order and
    // GetWindow are not affected.
    if (!(flags & SWP_NOZORDER) && st->widget) {
        if (!insertAfter || insertAfter == reinterpret_cast<const CWnd*>(HWND_TOPMOST))
            platform::gui::RaiseWidget(st->widget);
        else if (insertAfter == reinterpret_cast<const CWnd*>(HWND_BOTTOM))
            st->widget->lower();
        else if (raw != -2 && insertAfter->m_state && insertAfter->m_state->widget)  // -2: HWND_NOTOPMOST
            st->widget->stackUnder(insertAfter->m_state->widget);
    }
    if (moved)
        SendMessage(WM_MOVE, 0, MAKELPARAM(now.x(), now.y()));
    if (sized && m_state)
        SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(st->ClientRect().width(), st->ClientRect().height()));
    if (!m_state)
        return TRUE;
    if (moved || sized)
        SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    if (flags & SWP_SHOWWINDOW)
        ShowWindow((flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    if (sized && !(flags & SWP_NOREDRAW))
        Invalidate(TRUE);
    return TRUE;
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    // Zero size and position are taken literally here, as neither SWP_NOMOVE nor SWP_NOSIZE is
    // passed. Without repaint, SWP_NOREDRAW suppresses the invalidation after a size change.
    SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

void CWnd::MoveWindow(const RECT* rect, BOOL repaint)
{
    if (rect)
        MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

void CWnd::GetClientRect(RECT* rect) const
{
    if (!rect)
        return;
    *rect = m_state ? RECT{0, 0, m_state->ClientRect().width(), m_state->ClientRect().height()} : RECT{0, 0, 0, 0};
}

namespace {
// Screen position of the window's client origin.
QPoint ClientOrigin(const CWnd::State* st)
{
    QPoint p;
    while (st) {
        // Adds up the levels to the top: a child at (10, 20) with inset 1 in a top-level window at
        // (100, 100) gives (11, 21) + (100, 100) = (111, 121).
        p += st->rect.topLeft() + QPoint(st->Inset(), st->Inset());
        st = FindState(st->parent);
    }
    return p;
}
}  // namespace

void CWnd::GetWindowRect(RECT* rect) const
{
    if (!rect)
        return;
    if (!m_state) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    // The origin found is that of the client area, so the window's own border is taken off again
    // to reach the outer corner; an origin of (111, 121) with inset 1 gives (110, 120).
    QPoint o = ClientOrigin(m_state) - QPoint(m_state->Inset(), m_state->Inset());
    *rect = RECT{o.x(), o.y(), o.x() + m_state->rect.width(), o.y() + m_state->rect.height()};
}

void CWnd::ClientToScreen(POINT* p) const
{
    if (!p || !m_state)
        return;
    QPoint o = ClientOrigin(m_state);
    p->x += o.x(), p->y += o.y();
}

void CWnd::ClientToScreen(RECT* r) const
{
    if (!r)
        return;
    // Treats left/top and right/bottom as two points, which relies on RECT storing its four values
    // in that order and with the same type as POINT.
    ClientToScreen(reinterpret_cast<POINT*>(&r->left));
    ClientToScreen(reinterpret_cast<POINT*>(&r->right));
}

void CWnd::ScreenToClient(POINT* p) const
{
    if (!p || !m_state)
        return;
    QPoint o = ClientOrigin(m_state);
    p->x -= o.x(), p->y -= o.y();
}

void CWnd::ScreenToClient(RECT* r) const
{
    if (!r)
        return;
    ScreenToClient(reinterpret_cast<POINT*>(&r->left));
    ScreenToClient(reinterpret_cast<POINT*>(&r->right));
}

// Goes through screen coordinates; a null target leaves the points there. The rectangle form below
// passes its two corners as an array of two points.
void CWnd::MapWindowPoints(CWnd* to, POINT* points, UINT count) const
{
    for (UINT k = 0; k < count; ++k) {
        ClientToScreen(&points[k]);
        if (to)
            to->ScreenToClient(&points[k]);
    }
}

void CWnd::MapWindowPoints(CWnd* to, RECT* r) const { MapWindowPoints(to, reinterpret_cast<POINT*>(r), 2); }

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    if (!m_state)
        return;
    RECT area{};
    CWnd* owner = alternateOwner ? alternateOwner : (m_state->parent ? GetParent() : GetOwner());
    if (owner && owner->IsWindowVisible()) {
        // A child is placed in its parent's client coordinates and a top-level window in screen
        // coordinates, so the area has to be taken in the matching system.
        if (m_state->parent)
            owner->GetClientRect(&area);
        else
            owner->GetWindowRect(&area);
    } else {
        SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    }
    // Half of the spare room goes to each side: 300 wide in an area 800 wide starts at 250. A
    // window larger than the area gets a negative offset and sticks out equally on both sides.
    int w = m_state->rect.width(), h = m_state->rect.height();
    SetWindowPos(nullptr, area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2, 0,
                 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::IsZoomed() const { return m_state && (m_state->style & WS_MAXIMIZE) ? TRUE : FALSE; }

// Relations.
CWnd* CWnd::GetParent() const { return m_state ? FromHandle(m_state->parent ? m_state->parent : m_state->owner) : nullptr; }

// Changes the list, the parent handle and the widget together, but leaves WS_CHILD and the owner
// as they are. The result comes from GetParent, so for a window without a parent it is the owner.
CWnd* CWnd::SetParent(CWnd* newParent)
{
    if (!m_state)
        return nullptr;
    CWnd* previous = GetParent();
    if (CWnd::State* ps = FindState(m_state->parent)) {
        auto& list = ps->children;
        list.erase(std::remove(list.begin(), list.end(), m_hWnd), list.end());
    }
    m_state->parent = newParent ? newParent->m_hWnd : nullptr;
    if (newParent && newParent->m_state) {
        newParent->m_state->children.push_back(m_hWnd);
        if (m_state->widget)
            m_state->widget->setParent(newParent->m_state->widget);
    } else if (m_state->widget) {
        m_state->widget->setParent(nullptr);
    }
    // Placed after the change, since the same rectangle now counts from the new parent. Qt hides a
    // widget when its parent changes, so a visible window has to be shown again.
    platform::gui::PlaceWidget(m_state);
    if (m_state->widget && (m_state->style & WS_VISIBLE))
        m_state->widget->show();
    return previous;
}

// Prefers the owner and falls back to the parent; GetParent does the reverse.
CWnd* CWnd::GetOwner() const { return m_state ? FromHandle(m_state->owner ? m_state->owner : m_state->parent) : nullptr; }
void CWnd::SetOwner(CWnd* owner)
{
    if (m_state)
        m_state->owner = owner ? owner->m_hWnd : nullptr;
}

// Climbs through parents only. An owned dialog is therefore its own top-level window and does not
// lead to its owner.
CWnd* CWnd::GetTopLevelParent() const
{
    const CWnd* w = this;
    while (w && w->m_state && w->m_state->parent)
        w = FromHandle(w->m_state->parent);
    return const_cast<CWnd*>(w);
}

CWnd* CWnd::GetParentFrame() const
{
    // Starts above this window, so a frame does not find itself. GetParent falls back to the
    // owner, so the search also leads from a dialog to the frame that owns it.
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (dynamic_cast<CFrameWnd*>(w))
            return w;
    return nullptr;
}

CWnd* CWnd::GetSafeOwner() const
{
    CWnd* owner = GetOwner();
    return owner ? owner->GetTopLevelParent() : nullptr;
}

CWnd* CWnd::GetDlgItem(int id) const
{
    if (!m_state)
        return nullptr;
    // Searches direct children only, in list order: with duplicate ids the first match wins. The
    // result is null if that child has no object attached.
    for (HWND child : m_state->children)
        if (CWnd::State* cs = FindState(child); cs && cs->id == id)
            return cs->object;
    return nullptr;
}

void CWnd::GetDlgItem(int id, HWND* out) const
{
    if (out) {
        CWnd* w = GetDlgItem(id);
        *out = w ? w->m_hWnd : nullptr;
    }
}

int CWnd::GetDlgCtrlID() const { return m_state ? m_state->id : 0; }
int CWnd::SetDlgCtrlID(int id)
{
    if (!m_state)
        return 0;
    int previous = m_state->id;
    m_state->id = id;
    return previous;
}

CWnd* CWnd::GetWindow(UINT command) const
{
    if (!m_state)
        return nullptr;
    if (command == GW_CHILD)
        return m_state->children.empty() ? nullptr : FromHandle(m_state->children.front());
    if (command == GW_OWNER)
        return FromHandle(m_state->owner);
    CWnd::State* ps = FindState(m_state->parent);
    if (!ps)
        return nullptr;
    // Siblings follow the child list, where new and reparented windows are added at the end;
    // raising a widget does not change this order. Top-level windows have no such list and get
    // null.
    auto& list = ps->children;
    auto it = std::find(list.begin(), list.end(), m_hWnd);
    switch (command) {
    case GW_HWNDFIRST: return FromHandle(list.front());
    case GW_HWNDLAST: return FromHandle(list.back());
    case GW_HWNDNEXT: return it != list.end() && it + 1 != list.end() ? FromHandle(*(it + 1)) : nullptr;
    case GW_HWNDPREV: return it != list.begin() && it != list.end() ? FromHandle(*(it - 1)) : nullptr;
    default: return nullptr;
    }
}

// The order is that of the child list and wraps at both ends: with stops A, B, C the next after C
// is A, and the one before A is C. A single stop yields itself.
CWnd* CWnd::GetNextDlgTabItem(CWnd* control, BOOL previous) const
{
    if (!m_state)
        return nullptr;
    std::vector<CWnd*> stops;
    for (HWND child : m_state->children) {
        CWnd::State* cs = FindState(child);
        // The control's own styles count, so that a dialog not yet shown has tab stops.
        if (cs && cs->object && (cs->style & WS_TABSTOP) && (cs->style & WS_VISIBLE) && !(cs->style & WS_DISABLED))
            stops.push_back(cs->object);
    }
    if (stops.empty())
        return nullptr;
    auto it = std::find(stops.begin(), stops.end(), control);
    if (it == stops.end()) {
        // A control that is no tab stop: start from its place in the child list.
        if (control && control->m_state) {
            auto& list = m_state->children;
            auto pos = std::find(list.begin(), list.end(), control->m_hWnd);
            if (pos != list.end()) {
                if (!previous) {
                    // Looks for the first tab stop behind the control: with children A, label, B
                    // the label leads to B. If none follows, the search wraps to the first stop.
                    for (auto k = pos + 1; k != list.end(); ++k)
                        if (auto f = std::find(stops.begin(), stops.end(), FromHandle(*k)); f != stops.end())
                            return *f;
                    return stops.front();
                }
                for (auto k = pos; k != list.begin();) {
                    // Decremented before use, because the loop starts at the control itself and
                    // must not step before the beginning of the list.
                    --k;
                    if (auto f = std::find(stops.begin(), stops.end(), FromHandle(*k)); f != stops.end())
                        return *f;
                }
                return stops.back();
            }
        }
        return previous ? stops.back() : stops.front();
    }
    if (previous)
        return it == stops.begin() ? stops.back() : *(it - 1);
    return it + 1 == stops.end() ? stops.front() : *(it + 1);
}

DWORD CWnd::GetStyle() const
{
    return m_state ? m_state->style : 0;
}
DWORD CWnd::GetExStyle() const { return m_state ? m_state->exStyle : 0; }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    if (!m_state)
        return FALSE;
    DWORD old = m_state->style;
    DWORD now = (old & ~remove) | add;
    // Visibility goes through ShowWindow, so that messages and the widget follow the bit. The
    // final bit is then copied from the state, because a handler may have changed it in the
    // meantime.
    if ((remove | add) & WS_VISIBLE) {
        ShowWindow((now & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
        now = (now & ~WS_VISIBLE) | (m_state ? (m_state->style & WS_VISIBLE) : 0);
    }
    if (!m_state)
        return FALSE;
    m_state->style = now;
    // With flags of 0 just the bits change. A style that alters the border needs SWP_FRAMECHANGED
    // here, so that the surface is rebuilt for the new client size.
    if (flags)
        SetWindowPos(nullptr, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    return old != now;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags)
{
    if (!m_state)
        return FALSE;
    DWORD old = m_state->exStyle;
    m_state->exStyle = (old & ~remove) | add;
    if (flags)
        SetWindowPos(nullptr, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    return old != m_state->exStyle;
}

void CWnd::SetWindowText(const char* text) { SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")); }

int CWnd::GetWindowText(char* out, int size) const
{
    // size counts the terminating zero, so a buffer of 3 holds at most two characters of text.
    if (!out || size <= 0)
        return 0;
    return int(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(out)));
}

void CWnd::GetWindowText(std::string& out) const
{
    int n = GetWindowTextLength();
    // One byte more than the text for the terminating zero, which the resize removes again: "OK"
    // has length 2, is read into 3 bytes and is cut back to 2.
    std::string buffer(size_t(n) + 1, '\0');
    int got = GetWindowText(buffer.data(), n + 1);
    buffer.resize(size_t(std::max(0, got)));
    out = buffer;
}

std::string CWnd::GetWindowText() const
{
    std::string s;
    GetWindowText(s);
    return s;
}

int CWnd::GetWindowTextLength() const
{
    return int(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXTLENGTH));
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    // Sends the font handle and not the CFont object. A null font sends a null handle.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}

CFont* CWnd::GetFont() const
{
    auto f = reinterpret_cast<HFONT>(const_cast<CWnd*>(this)->SendMessage(WM_GETFONT));
    return f ? CFont::FromHandle(f) : nullptr;
}

HICON CWnd::SetIcon(HICON icon, BOOL big)
{
    if (!m_state)
        return nullptr;
    // Stores the handle in the chosen slot and returns the one it replaces. Neither icon is freed
    // here.
    HICON& slot = big ? m_state->bigIcon : m_state->smallIcon;
    HICON previous = slot;
    slot = icon;
    return previous;
}

BOOL CWnd::IsChild(const CWnd* other) const
{
    // Steps through GetParent, so a popup owned by this window, or by one of its children, counts
    // as its child too. A window is not its own child.
    for (const CWnd* w = other ? other->GetParent() : nullptr; w; w = w->GetParent())
        if (w == this)
            return TRUE;
    return FALSE;
}

QWidget* CWnd::GetWidget() const { return m_state ? m_state->widget.data() : nullptr; }

BOOL CWnd::ShowWindow(int command)
{
    State* st = m_state;
    if (!st)
        return FALSE;
    // The result of every path is the earlier visibility and not success, so FALSE is normal when
    // a hidden window is shown.
    BOOL wasVisible = (st->style & WS_VISIBLE) ? TRUE : FALSE;
    bool show = command != SW_HIDE;
    if (command == SW_SHOWMAXIMIZED && !st->parent) {
        RECT area{};
        SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
        st->style |= WS_MAXIMIZE;
        // Maximizing resizes before the visibility test below, so it also works on a window
        // already shown, and a hidden one appears at its full size.
        SetWindowPos(nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top, SWP_NOZORDER);
        if (!m_state)
            return wasVisible;
    } else if (command == SW_RESTORE || command == SW_SHOWNORMAL) {
        st->style &= ~WS_MAXIMIZE;
    }
    if (bool(wasVisible) == show)
        return wasVisible;
    // Sent before the style bit changes, so a handler that calls IsWindowVisible still sees the
    // old state.
    SendMessage(WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!m_state)
        return wasVisible;
    if (show)
        st->style |= WS_VISIBLE;
    else
        st->style &= ~WS_VISIBLE;
    if (st->widget)
        st->widget->setVisible(show);
    if (show) {
        // Showing asks for a full repaint. Activation goes only to top-level windows and is
        // skipped for the commands that promise to leave the active window alone.
        Invalidate(TRUE);
        if (!st->parent && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_SHOWMINIMIZED)
            SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    } else if (CWnd::State* ps = FindState(st->parent)) {
        // What the window covered shows the parent again.
        if (ps->object)
            ps->object->InvalidateRect(nullptr, TRUE);
    }
    // Focus must not stay in a window that can no longer be seen, so it is dropped when this
    // window or one below it holds it.
    if (!show && ::GetFocus() && (::GetFocus() == m_hWnd || IsChild(FromHandle(::GetFocus()))))
        platform::gui::ClearFocus();
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    // A window counts as visible only if it and all its parents have WS_VISIBLE: a button shown in
    // a hidden dialog gives FALSE. The owner of a popup is not asked.
    for (const State* st = m_state; st; st = FindState(st->parent))
        if (!(st->style & WS_VISIBLE))
            return FALSE;
    return m_state ? TRUE : FALSE;
}

BOOL CWnd::IsWindowEnabled() const { return m_state && !(m_state->style & WS_DISABLED); }

BOOL CWnd::EnableWindow(BOOL enable)
{
    if (!m_state)
        return FALSE;
    BOOL wasDisabled = (m_state->style & WS_DISABLED) ? TRUE : FALSE;
    // Returns without WM_ENABLE when nothing changes. Enabling an enabled window compares true ==
    // !FALSE and returns FALSE, as the result tells whether the window was disabled before.
    if (bool(enable) == !wasDisabled)
        return wasDisabled;
    if (enable)
        m_state->style &= ~WS_DISABLED;
    else
        m_state->style |= WS_DISABLED;
    // A disabled window must not keep receiving input, so it gives up focus and capture. Only this
    // window's own are tested; a child holding the focus keeps it.
    if (!enable && ::GetFocus() == m_hWnd)
        platform::gui::ClearFocus();
    if (!enable && ::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    SendMessage(WM_ENABLE, enable, 0);
    Invalidate(TRUE);
    return wasDisabled;
}

BOOL CWnd::SetForegroundWindow()
{
    CWnd* top = GetTopLevelParent();
    // Raising and activating need a real window system, but the layer's own foreground record is
    // set in either case, so headless runs follow the same path.
    if (top && top->m_state && top->m_state->widget && platform::gui::HasWindowSystem()) {
        top->m_state->widget->raise();
        top->m_state->widget->activateWindow();
    }
    platform::gui::SetForeground(top ? top->m_hWnd : nullptr);
    return top ? TRUE : FALSE;
}

void CWnd::BringWindowToTop()
{
    if (m_state && m_state->widget)
        platform::gui::RaiseWidget(m_state->widget);
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type) { return ::MessageBox(m_hWnd, text, caption, type); }
