// Invalidation, the paint cycle and the window DCs.
#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "platform/gui/dc_impl.h"
#include "platform/gui/window_state.h"
#include "platform/gui/window_surface.h"

using platform::gui::FindState;

namespace {

// A null state, a missing widget or a detached window object each count as not paintable, so
// PaintNow can be handed m_state as it is. The visibility question comes last because it needs the
// object pointer.
bool Paintable(const CWnd::State* st) { return st && st->widget && st->object && st->object->IsWindowVisible(); }

// The desktop: a screen-sized picture of the visible top-level windows.
QImage& DesktopSurface()
{
    // Being static, the picture outlives the call, so the pointer WindowSurface returns stays
    // valid; the next request for the desktop replaces its contents.
    static QImage screen;
    return screen;
}

}  // namespace

namespace platform::gui {

HWND DesktopHandle();

// Gives the image that drawing on hwnd goes to. The desktop is composed afresh on each call, so
// earlier drawing on it is lost, while an ordinary window keeps its surface in its state. The
// result is null for an unknown handle or a window without a widget.
QImage* WindowSurface(HWND hwnd)
{
    if (hwnd && hwnd == DesktopHandle()) {
        QImage& screen = DesktopSurface();
        screen = QImage(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), QImage::Format_ARGB32_Premultiplied);
        screen.fill(platform::gdi::ToQColor(GetSysColor(COLOR_BACKGROUND)));
        QPainter p(&screen);
        // Top-level widgets of other classes fail the cast and are left out. Both geometry() and
        // grab() leave out the window frame, so position and picture agree.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                if (auto* ww = dynamic_cast<WindowWidget*>(w))
                    p.drawPixmap(ww->geometry().topLeft(), ww->grab());
        return &screen;
    }
    CWnd::State* st = FindState(hwnd);
    return st && st->widget ? &st->surface : nullptr;
}

// The area is in client coordinates, while the widget also includes the border. With an inset of
// 2, an area starting at (0,0) becomes a widget update starting at (2,2).
void SurfaceDrawn(HWND hwnd, const QRect& area)
{
    CWnd::State* st = FindState(hwnd);
    if (st && st->widget && !area.isEmpty()) {
        int inset = st->Inset();
        st->widget->update(area.translated(inset, inset));
    }
}

// Hands over the invalid region and clears it in one step, so that whatever is invalidated during
// painting starts a new region instead of being lost when painting ends.
QRegion TakeUpdateRegion(HWND hwnd, bool* erase)
{
    CWnd::State* st = FindState(hwnd);
    if (!st) {
        *erase = false;
        return QRegion();
    }
    // The window may have shrunk since the area was invalidated, so it is cut to the present
    // client rectangle.
    QRegion r = st->invalid & QRegion(st->ClientRect());
    *erase = st->erase;
    st->invalid = QRegion();
    st->erase = false;
    return r;
}

// Sends WM_PAINT directly instead of waiting for Qt. With redraw switched off the invalid region
// is kept, and SetRedraw picks it up later.
void PaintNow(CWnd::State* st)
{
    if (!Paintable(st) || st->invalid.isEmpty() || !st->redraw)
        return;
    // The handle is copied first because a WM_PAINT handler may destroy the window, after which st
    // must not be read.
    HWND hwnd = st->hwnd;
    DispatchToWindow(hwnd, WM_PAINT, 0, 0);
    // Only the address of st is compared here; it is used again once the lookup shows that the
    // handle still has this state.
    if (CWnd::State* again = FindState(hwnd); again == st) {
        // A handler that painted nothing still validates, as DefWindowProc would.
        st->invalid = QRegion();
        st->erase = false;
    }
}

}  // namespace platform::gui

// A null rect means the whole client area. The erase wish accumulates: a call with erase followed
// by one without still erases at the next paint.
void CWnd::InvalidateRect(const RECT* rect, BOOL erase)
{
    State* st = m_state;
    if (!st || !st->widget)
        return;
    QRect client = st->ClientRect();
    QRegion area = rect ? QRegion(platform::gdi::ToQRect(*rect)) & client : QRegion(client);
    if (area.isEmpty())
        return;
    st->invalid |= area;
    st->erase = st->erase || erase;
    // Qt is given only the bounding rectangle; the exact shape stays in st->invalid and becomes
    // the clip of the next CPaintDC.
    if (st->redraw)
        st->widget->update(area.boundingRect().translated(st->Inset(), st->Inset()));
}

void CWnd::Invalidate(BOOL erase) { InvalidateRect(nullptr, erase); }

void CWnd::InvalidateRgn(CRgn* region, BOOL erase)
{
    auto* r = region ? platform::gdi::FindRegion(region->m_hObject) : nullptr;
    if (!r) {
        Invalidate(erase);
        return;
    }
    // Going rectangle by rectangle keeps the shape of the region. An empty region invalidates
    // nothing, unlike a null one, which stands for the whole client area.
    for (const QRect& rect : r->region) {
        RECT rc = platform::gdi::FromQRect(rect);
        InvalidateRect(&rc, erase);
    }
}

void CWnd::ValidateRect(const RECT* rect)
{
    if (!m_state)
        return;
    if (!rect)
        m_state->invalid = QRegion();
    else
        m_state->invalid -= QRegion(platform::gdi::ToQRect(*rect));
}

void CWnd::UpdateWindow() { platform::gui::PaintNow(m_state); }

BOOL CWnd::RedrawWindow(const RECT* rect, CRgn* region, UINT flags)
{
    if (!m_state)
        return FALSE;
    if (flags & RDW_INVALIDATE) {
        if (region)
            InvalidateRgn(region, (flags & RDW_ERASE) != 0);
        else
            InvalidateRect(rect, (flags & RDW_ERASE) != 0);
    }
    if (flags & RDW_VALIDATE)
        ValidateRect(rect);
    if (flags & RDW_ALLCHILDREN) {
        // The list is copied because painting a child runs its handlers, which may add or remove
        // children while the loop goes on.
        std::vector<HWND> children = m_state->children;
        for (HWND child : children)
            if (CWnd* c = FromHandle(child))
                c->RedrawWindow(nullptr, nullptr, flags);
    }
    // The state is tested again because the children's handlers may have destroyed this window.
    // Children have painted by now, before their parent.
    if (m_state && (flags & (RDW_UPDATENOW | RDW_ERASENOW)))
        UpdateWindow();
    return TRUE;
}

BOOL CWnd::GetUpdateRect(RECT* rect, BOOL) const
{
    if (!m_state)
        return FALSE;
    QRect r = m_state->invalid.boundingRect();
    if (rect)
        *rect = m_state->invalid.isEmpty() ? RECT{0, 0, 0, 0} : platform::gdi::FromQRect(r);
    return !m_state->invalid.isEmpty();
}

void CWnd::SetRedraw(BOOL redraw)
{
    if (!m_state)
        return;
    m_state->redraw = redraw != FALSE;
    // Switching redraw on only schedules a repaint, and only when something became invalid in the
    // meantime.
    if (redraw && m_state->widget && !m_state->invalid.isEmpty())
        m_state->widget->update();
}

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* dc) { return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0; }

// Window DCs.
namespace {
// The caller owns the result. It ends through ReleaseDC or, for the DC classes below, through the
// handle they mark as owned.
CDC::Impl* NewWindowDc(HWND hwnd)
{
    auto* impl = new CDC::Impl;
    impl->window = hwnd;
    return impl;
}
}  // namespace

HDC GetDC(HWND hwnd)
{
    if (!hwnd)
        hwnd = platform::gui::DesktopHandle();  // the screen
    if (hwnd != platform::gui::DesktopHandle() && !FindState(hwnd))
        return nullptr;
    return NewWindowDc(hwnd)->Handle();
}

HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

int ReleaseDC(HWND, HDC dc)
{
    CDC::Impl* impl = CDC::Impl::FromHandle(dc);
    // Memory DCs do not come from GetDC, so they are turned down here and stay alive.
    if (!impl || impl->memory)
        return 0;
    delete impl;
    return 1;
}

// The order matters: the background handler draws through m_hDC, so the clip must be set and the
// old pixels cleared before WM_ERASEBKGND is sent.
CPaintDC::CPaintDC(CWnd* window) : m_window(window)
{
    HWND hwnd = window ? window->m_hWnd : nullptr;
    CDC::Impl* impl = NewWindowDc(hwnd);
    m_hDC = m_hAttribDC = impl->Handle();
    m_ownsHandle = true;
    bool erase = false;
    QRegion update = platform::gui::TakeUpdateRegion(hwnd, &erase);
    // Set even for an empty update region, so that it is recorded as a clip of nothing and not as
    // the absence of a clip.
    impl->hasBaseClip = true;
    impl->baseClip = update;
    m_ps.hdc = m_hDC;
    m_ps.rcPaint = update.isEmpty() ? RECT{0, 0, 0, 0} : platform::gdi::FromQRect(update.boundingRect());
    // The painter lives only in this block, since an image takes one active painter at a time and
    // the handlers draw on the same surface afterwards.
    if (QImage* surface = platform::gui::WindowSurface(hwnd); surface && !update.isEmpty()) {
        // What is not painted again shows the parent through.
        QPainter p(surface);
        p.setClipRegion(update);
        // With the default mode, filling with a transparent colour would leave the pixels as they
        // were; Clear sets them to fully transparent.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(surface->rect(), Qt::transparent);
    }
    // A handler that returns zero did not erase, so fErase then tells the painting code that the
    // background is still its task.
    if (erase && !update.isEmpty())
        m_ps.fErase = window->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(m_hDC)) ? FALSE : TRUE;
    // This only queues a repaint, so it can be asked for before the caller has drawn anything.
    platform::gui::SurfaceDrawn(hwnd, update.boundingRect());
}

CPaintDC::~CPaintDC() = default;

// Unlike CPaintDC, this sets no base clip and leaves the invalid region alone, so a later WM_PAINT
// still happens.
CClientDC::CClientDC(CWnd* window)
{
    CDC::Impl* impl = NewWindowDc(window ? window->m_hWnd : nullptr);
    m_hDC = m_hAttribDC = impl->Handle();
    m_ownsHandle = true;
}

CClientDC::~CClientDC() = default;

bool platform::GrabClientPixels(CWnd* window, int x, int y, COLORREF* out)
{
    CWnd::State* st = window ? window->state() : nullptr;
    if (!st || !st->widget || !out)
        return false;
    // Pending painting is done first so that the pixel read is up to date. Coordinates outside the
    // surface give false and leave *out untouched.
    platform::gui::PaintNow(st);
    if (!st->surface.rect().contains(x, y))
        return false;
    *out = platform::gdi::FromQRgb(st->surface.pixel(x, y));
    return true;
}
